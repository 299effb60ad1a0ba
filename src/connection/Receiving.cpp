// Receiving and decoding.
#include "connection/Receiving.h"

#include <algorithm>

#include "chat/IncomingChat.h"
#include "connection/LobbyMessages.h"
#include "connection/Socks5.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace hovk {

namespace {

constexpr int SeatNameOffset = 16;
constexpr int SeatNameEnd = 31;
constexpr int TingCountOffset = 16;
constexpr int MaxTingCandidates = 14;

[[noreturn]] void RingOverflow(Client& client) {
    RestoreLobbyWindow(client);
    EndProgram("the receive buffer overflowed");
}

// The header fields the client reads: the command from offset 3 alone, the seat's low four
// bits, and of each parameter only its low byte unless the command carries signed numbers.
// Params(4) and (5) never travel and keep what the handlers left there.
void DecodeHeader(GameState& state) {
    const CommandRecord read = ReadReceivedHeader(state.CurrentMessage);
    CommandRecord& header = state.ReceivedHeader;
    header.Command = read.Command;
    header.ByteA = read.ByteA;
    header.SeatBit = read.SeatBit;
    header.ByteC = read.ByteC;
    for (int i = 0; i < ParamsOnWire; ++i) header.Params[i] = read.Params[i];
}

void TakeTingOffer(GameState& state) {
    const CommandRecord& header = state.ReceivedHeader;
    if (header.Params[3] == 3 && state.TingMode == 2 && state.TingChosen) {
        // The ting discard that follows a chi-ting.
        state.TingAfterChi = True;
        state.TingMode = 1;
    } else {
        state.TingMode = header.Params[3];
    }
    // Only 14 fit; the count says how many are there, so no reader walks past them.
    const int count = std::min<int>(state.CurrentMessage[TingCountOffset], MaxTingCandidates);
    state.TingCandidates[0] = static_cast<int16_t>(count);
    for (int i = 1; i <= count; ++i) state.TingCandidates[i] = state.CurrentMessage[TingCountOffset + i];
}

// Account names are GBK like every other text on the wire.
void TakeSeatName(GameState& state) {
    const auto begin = state.CurrentMessage.begin() + SeatNameOffset;
    const auto end = std::find(begin, state.CurrentMessage.begin() + SeatNameEnd + 1, 0);
    state.SeatNames[BitIndex(state.ReceivedHeader.SeatBit)] += GbkToUtf8(std::string(begin, end));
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
    ProxyConnectionLost(client);
}

void Winsock1_Error(Client& client, int, const std::string&) { ProxyConnectionLost(client); }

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

void DecodeReceivedMessage(Client& client) {
    GameState& state = client.state;
    const int32_t start = state.ReceiveReadIndex;
    int32_t read = start;
    state.CurrentMessage = TakeMessage(state.ReceiveRing, read);
    DecodeHeader(state);
    state.ReceiveReadIndex = (start + WireOffset::Body) % RingSize;
    // A step that cannot be carried out ends the handling of this message here; the message
    // is consumed whole all the same and still reaches the dispatcher.
    try {
        switch (state.ReceivedHeader.Command) {
            case CmdTurn:
                if (state.ReceivedHeader.Params[3] > 0) TakeTingOffer(state);
                break;
            case CmdSeatName:
                TakeSeatName(state);
                break;
            case CmdChat:
                ReceiveChat(client);
                break;
            default:
                break;
        }
    } catch (const RuntimeError&) {
    }
    state.ReceiveReadIndex = (start + MessageSize) % RingSize;
}

}  // namespace hovk
