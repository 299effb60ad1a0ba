// The message layout shared by the client and the tools.
#include "core/WireMessage.h"

#include "core/Commands.h"

namespace hovk {

void WriteHeader(WireMessage& message, const CommandRecord& record) {
    message[WireOffset::CommandHigh] = record.Command >= 0 ? static_cast<uint8_t>(record.Command >> 8) : 0;
    message[WireOffset::Command] = static_cast<uint8_t>(record.Command & 0xFF);
    message[WireOffset::Command + 1] = 0;
    message[WireOffset::ByteA] = record.ByteA;
    message[WireOffset::SeatBit] = record.SeatBit;
    message[WireOffset::ByteC] = record.ByteC;
    for (int i = 0; i < ParamsOnWire; ++i) WriteParamOnWire(message, i, record.Params[i]);
}

CommandRecord ReadReceivedHeader(const WireMessage& message) {
    CommandRecord record;
    record.Command = message[WireOffset::Command];
    record.ByteA = message[WireOffset::ByteA];
    record.SeatBit = message[WireOffset::SeatBit] & 0x0F;
    record.ByteC = message[WireOffset::ByteC];
    // Only these two commands carry numbers above 255 or below 0; for every other command the
    // high byte is not part of the value, whatever the server put there.
    const bool whole_params = record.Command == CmdRevealTiles || record.Command == CmdScoreDetail;
    // The low byte comes second in each big-endian pair: bytes 01 2C read as 44, or as 300 for the
    // two whole-number commands.
    for (int i = 0; i < ParamsOnWire; ++i)
        record.Params[i] = whole_params ? ParamOnWire(message, i) : message[WireOffset::Params + 2 * i + 1];
    return record;
}

int16_t ParamOnWire(const WireMessage& message, int i) {
    const int at = WireOffset::Params + 2 * i;
    // The sign comes back through the 16-bit casts: FF FE joins to 65534 and becomes -2.
    return static_cast<int16_t>(static_cast<uint16_t>(message[at] << 8 | message[at + 1]));
}

void WriteParamOnWire(WireMessage& message, int i, int16_t value) {
    const int at = WireOffset::Params + 2 * i;
    const auto bits = static_cast<uint16_t>(value);
    message[at] = static_cast<uint8_t>(bits >> 8);
    message[at + 1] = static_cast<uint8_t>(bits & 0xFF);
}

std::array<uint8_t, 2> ReadSessionStamp(const WireMessage& message) {
    return {message[WireOffset::SessionStamp], message[WireOffset::SessionStamp + 1]};
}

void WriteSessionStamp(WireMessage& message, const std::array<uint8_t, 2>& stamp) {
    message[WireOffset::SessionStamp] = stamp[0];
    message[WireOffset::SessionStamp + 1] = stamp[1];
}

uint32_t ReadRejoinTicket(const WireMessage& message) {
    uint32_t ticket = 0;
    // Starts at the highest offset because each shift pushes the earlier bytes up: 78 56 34 12 in
    // the message gives 0x12345678.
    for (int i = 3; i >= 0; --i) ticket = ticket << 8 | message[WireOffset::RejoinTicket + i];
    return ticket;
}

void WriteRejoinTicket(WireMessage& message, uint32_t ticket) {
    for (int i = 0; i < 4; ++i) message[WireOffset::RejoinTicket + i] = static_cast<uint8_t>(ticket >> (8 * i));
}

}  // namespace hovk
