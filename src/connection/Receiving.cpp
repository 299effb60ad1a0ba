// Receiving and decoding. A message from the server takes one path: the heartbeat hands the
// message at the head of the receive ring to DecodeReceivedMessage, which decodes it and runs
// the steps that come before any handler (seat names, the ting offer, chat lines), and then to
// DispatchServerMessage (dispatch/Dispatch.cpp), which keeps the session stamp and runs the
// command's handler.
#include "connection/Receiving.h"

#include <algorithm>

#include "chat/IncomingChat.h"
#include "connection/Heartbeat.h"
#include "connection/LobbyMessages.h"
#include "connection/Socks5.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "platform/Errors.h"

namespace hovk {

namespace {

// CmdSeatName: 6 the seat's bit; 16..31 its account name, ended by the first 0 byte or the
// field's end.
constexpr int SeatNameLength = 16;
// CmdTurn, when Params(3) offers ting: 16 the number of candidates; 17.. one tile code each.
constexpr int MaxTingCandidates = 14;

[[noreturn]] void RingOverflow(Client& client) {
    RestoreLobbyWindow(client);
    EndProgram("the receive buffer overflowed");
}

void TakeTingOffer(GameState& state, const ReceivedMessage& message) {
    const CommandRecord& header = message.Header();
    if (header.Params[3] == 3 && state.TingMode == 2 && state.TingChosen) {
        // The ting discard that follows a chi-ting.
        state.TingAfterChi = True;
        state.TingMode = 1;
    } else {
        state.TingMode = header.Params[3];
    }
    // Only 14 fit; the count says how many are there, so no reader walks past them.
    const int count = std::min<int>(message.Byte(WireOffset::Body), MaxTingCandidates);
    state.TingCandidates[0] = static_cast<int16_t>(count);
    int i = 1;
    for (uint8_t tile : message.Run(WireOffset::Body + 1, count)) state.TingCandidates[i++] = tile;
}

// Account names are GBK like every other text on the wire; the own one, from the command line,
// is compared with them as text.
void TakeSeatName(GameState& state, const ReceivedMessage& message) {
    state.SeatNames[BitIndex(message.Header().SeatBit)] += message.AccountName(WireOffset::Body, SeatNameLength);
}

// The game server's connection is gone while its login is under way (a direct attempt, or a
// login out and unanswered): the client stays at its table as it always has, and one line
// says why nothing happens. No login is under way any more, so the lobby's "leave if
// possible" finds the client free to leave. A proxy's handshake says its own failures.
void SayLostBeforeLoginAnswer(Client& client, const std::string& what) {
    GameState& state = client.state;
    if (state.ProxyHandshakeDone == False || !(state.LoginPending || state.AwaitingLoginReply)) return;
    client.Main().TimerLoginAnswer.SetEnabled(false);
    state.AwaitingLoginReply = False;
    ReportLine(ServerAddressText(state) + ": " + what);
}

}  // namespace

namespace MainForm {

void Winsock1_DataArrival(Client& client) {
    GameState& state = client.state;
    const std::vector<uint8_t> bytes = client.Main().Winsock1.GetData();
    if (!state.ProxyHandshakeDone) {
        TakeProxyReplyBytes(client, bytes);
        return;
    }
    AppendToReceiveRing(client, bytes);
}

void Winsock1_Close(Client& client) {
    client.Main().Winsock1.Close();
    SayLostBeforeLoginAnswer(client, "the connection closed before the login was answered");
    ProxyConnectionLost(client);
}

void Winsock1_Error(Client& client, int, const std::string& description) {
    // A direct attempt whose login is not out yet failed to connect (or lost the connection
    // at once): the reason alone says it.
    const bool attempt = client.state.LoginPending;
    SayLostBeforeLoginAnswer(client,
                             attempt ? description : "the connection failed before the login was answered: " + description);
    ProxyConnectionLost(client, description);
}

}  // namespace MainForm

void AppendToReceiveRing(Client& client, const std::vector<uint8_t>& bytes) {
    GameState& state = client.state;
    // Only a ring without a whole message starts the receive step's count again: a message
    // that is whole already keeps its turn, or a server sending one message per tick would
    // hold every decode off until the ring overflowed.
    const bool whole_waiting = WholeMessageWaiting(state.ReceiveReadIndex, state.ReceiveWriteIndex);
    for (uint8_t byte : bytes) {
        state.ReceiveRing[static_cast<size_t>(state.ReceiveWriteIndex)] = byte;
        state.ReceiveWriteIndex = (state.ReceiveWriteIndex + 1) % RingSize;
        if (state.ReceiveWriteIndex == state.ReceiveReadIndex) RingOverflow(client);
    }
    state.ReceivePending = true;
    if (!whole_waiting) state.ReceiveTicks = 0;
}

ReceivedMessage DecodeReceivedMessage(Client& client) {
    GameState& state = client.state;
    const int32_t start = state.ReceiveReadIndex;
    int32_t read = start;
    state.CurrentMessage = TakeMessage(state.ReceiveRing, read);
    ReceivedMessage message(state.CurrentMessage, state.ReceivedHeader);
    state.ReceiveReadIndex = (start + WireOffset::Body) % RingSize;
    // A step that cannot be carried out ends the handling of this message here; the message
    // is consumed whole all the same and still reaches the dispatcher.
    try {
        switch (message.Header().Command) {
            case CmdTurn:
                if (message.Header().Params[3] > 0) TakeTingOffer(state, message);
                break;
            case CmdSeatName:
                TakeSeatName(state, message);
                break;
            case CmdChat:
                ReceiveChat(client, message);
                break;
            default:
                break;
        }
    } catch (const RuntimeError&) {
    }
    state.ReceiveReadIndex = (start + MessageSize) % RingSize;
    return message;
}

}  // namespace hovk
