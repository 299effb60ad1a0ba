// The fixed 272-byte message of the game-server protocol, its header record, and the field
// layout that the client, the table server and the lobby stand-in all read and write.
#pragma once

#include <array>
#include <cstdint>

namespace hovk {

inline constexpr int MessageSize = 272;
using WireMessage = std::array<uint8_t, MessageSize>;

// Where each field sits. Header numbers are big-endian (high byte first); the rejoin ticket
// alone is little-endian. There is no length field and no checksum: the stream is cut into
// messages by counting MessageSize bytes.
namespace WireOffset {
inline constexpr int CommandHigh = 2;
inline constexpr int Command = 3;
inline constexpr int ByteA = 5;
inline constexpr int SeatBit = 6;
inline constexpr int ByteC = 7;
inline constexpr int Params = 8;  // Params(i) at 8 + 2i for i = 0..3
inline constexpr int Body = 16;
inline constexpr int SessionStamp = 260;
inline constexpr int RejoinTicket = 268;
}  // namespace WireOffset

inline constexpr int BodySize = WireOffset::SessionStamp - WireOffset::Body;
inline constexpr int ParamsOnWire = 4;

// The in-memory header of one message. Params(4) and Params(5) are working space of the
// handlers and never travel.
struct CommandRecord {
    int16_t Command = 0;
    uint8_t ByteA = 0;
    uint8_t SeatBit = 0;
    uint8_t ByteC = 0;
    std::array<int16_t, 6> Params{};

    bool operator==(const CommandRecord&) const = default;
};

// Writes offsets 2..15 from `record`; every other byte of `message` is left as it is.
// Offset 2 carries Command \ 256 and offset 3 Command And 255; a negative Command has no
// high byte that fits, so offset 2 stays 0. Params travel as their two's-complement bytes.
void WriteHeader(WireMessage& message, const CommandRecord& record);

// The header as the client takes it from a server message: Command from offset 3 alone,
// SeatBit's low four bits, and of each parameter only its low byte (0..255), except for
// the two commands whose parameters are whole signed numbers (CmdRevealTiles and
// CmdScoreDetail). Params(4) and Params(5) come back 0.
CommandRecord ReadReceivedHeader(const WireMessage& message);

// Params(i), i = 0..3, as it travels: the signed big-endian 16-bit value at 8 + 2i.
int16_t ParamOnWire(const WireMessage& message, int i);
void WriteParamOnWire(WireMessage& message, int i, int16_t value);

// The two stamp bytes at 260 and 261, kept from the server's messages and sent back.
std::array<uint8_t, 2> ReadSessionStamp(const WireMessage& message);
void WriteSessionStamp(WireMessage& message, const std::array<uint8_t, 2>& stamp);

// The rejoin ticket at 268..271, least significant byte first.
uint32_t ReadRejoinTicket(const WireMessage& message);
void WriteRejoinTicket(WireMessage& message, uint32_t ticket);

}  // namespace hovk
