// Building and queuing outgoing messages; the ring arithmetic.
#include "core/Rings.h"

#include "core/Commands.h"
#include "platform/Text.h"

namespace hovk {

namespace {

constexpr int ChatTextOffset = WireOffset::Body;
constexpr size_t ChatMaxCharacters = 100;
constexpr int ClaimExtraOffset = 17;

// Equal indexes mean an empty ring, so a ring never holds more than 127 messages: a message
// that would fill the last slot is dropped rather than turning every queued one into
// "nothing waiting". The refused send still asks the heartbeat to send, so that a full ring
// queued while the socket was down drains once it is up.
void AppendToSendRing(GameState& state, const WireMessage& message) {
    if (RingBytesWaiting(state.SendReadIndex, state.SendWriteIndex) + MessageSize < RingSize) {
        for (uint8_t byte : message) {
            state.SendRing[static_cast<size_t>(state.SendWriteIndex)] = byte;
            state.SendWriteIndex = (state.SendWriteIndex + 1) % RingSize;
        }
    }
    state.SendPending = true;
    state.SendTicks = 0;
}

std::string FirstCharacters(const std::string& utf8, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < utf8.size(); ++n) pos += Utf8CharLength(utf8, pos);
    return utf8.substr(0, pos);
}

}  // namespace

int32_t RingBytesWaiting(int32_t read_index, int32_t write_index) {
    return ((write_index - read_index) % RingSize + RingSize) % RingSize;
}

WireMessage TakeMessage(const ByteRing& ring, int32_t& read_index) {
    WireMessage message{};
    for (uint8_t& byte : message) {
        byte = ring[static_cast<size_t>(read_index)];
        read_index = (read_index + 1) % RingSize;
    }
    return message;
}

uint8_t CommandBehind(const ByteRing& ring, int32_t read_index, int n) {
    return ring[static_cast<size_t>((read_index + n * MessageSize + WireOffset::Command) % RingSize)];
}

void MoveToHead(ByteRing& ring, int32_t read_index, int n) {
    const auto at = [&](int message, int byte) -> uint8_t& {
        return ring[static_cast<size_t>((read_index + message * MessageSize + byte) % RingSize)];
    };
    int32_t from = (read_index + n * MessageSize) % RingSize;
    const WireMessage moved = TakeMessage(ring, from);
    for (int k = n; k > 0; --k)
        for (int byte = 0; byte < MessageSize; ++byte) at(k, byte) = at(k - 1, byte);
    for (int byte = 0; byte < MessageSize; ++byte) at(0, byte) = moved[static_cast<size_t>(byte)];
}

void SendCommand(Client& client, CommandRecord& record) {
    GameState& state = client.state;
    WireMessage message{};
    WriteHeader(message, record);
    for (int i = 0; i < ParamsOnWire; ++i)
        if (record.Params[i] < 0) record.Params[i] = static_cast<int16_t>(record.Params[i] & 0x7FFF);

    if (message[WireOffset::Command] == CmdChat) {
        if (state.OutgoingChat.empty()) return;
        state.OutgoingChat = FirstCharacters(state.OutgoingChat, ChatMaxCharacters);
        // 100 characters of at most two bytes each end at offset 215, well inside the body.
        const std::string gbk = TruncateGbk(Utf8ToGbk(state.OutgoingChat), 2 * ChatMaxCharacters);
        std::copy(gbk.begin(), gbk.end(), message.begin() + ChatTextOffset);
        state.OutgoingChat.clear();
    }
    if (message[WireOffset::Command] == CmdClaim) {
        message[ClaimExtraOffset] = state.ClaimExtra;
        state.ClaimExtra = 0;
    }
    WriteSessionStamp(message, state.SessionStamp);
    AppendToSendRing(state, message);
}

void QueueRawMessage(Client& client, WireMessage& message) {
    WriteSessionStamp(message, client.state.SessionStamp);
    AppendToSendRing(client.state, message);
}

void ResetRingIndexes(Client& client) {
    GameState& state = client.state;
    state.ReceiveReadIndex = state.ReceiveWriteIndex = 0;
    state.SendReadIndex = state.SendWriteIndex = 0;
}

void ResetRingsKeepingWholeMessages(Client& client) {
    GameState& state = client.state;
    // Messages are taken whole from the read index, so what follows the last whole one is the
    // cut-off part.
    const int32_t waiting = RingBytesWaiting(state.ReceiveReadIndex, state.ReceiveWriteIndex);
    state.ReceiveWriteIndex = (state.ReceiveReadIndex + waiting - waiting % MessageSize) % RingSize;
}

}  // namespace hovk
