// The practice table's own reading and writing of the 272-byte messages, from the server's
// side. It shares no code with the client's encoder or decoder, so a fault in one is not
// mirrored by the other.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hovk::practice {

enum Command : int {
    CmdDeal = 1,
    CmdDiscard = 2,
    CmdSeatName = 3,
    CmdNewHand = 4,
    CmdDrawTile = 5,
    CmdTurn = 6,
    CmdClaim = 7,
    CmdNoop = 8,
    CmdHandResult = 9,
    CmdBaoTile = 14,
    CmdRevealTiles = 15,
    CmdTableState = 16,
    CmdScoreDetail = 17,
    CmdLogin = 18,
    CmdChat = 19,
    CmdPlayerInfo = 20,
    CmdPlayerLeft = 21,
    CmdPlayerReady = 23,
    CmdKeepAlive = 24,
    CmdRelogin = 28,
    CmdReloginResult = 29,
    CmdOwnCoins = 91,
    CmdPlayerCoins = 92,
};

const char* CommandName(int command);

struct Wire {
    static constexpr int Size = 272;
    std::array<uint8_t, Size> bytes{};

    // Writing (the server's messages).
    Wire& Cmd(int command);
    Wire& Seat(int seat_bit);
    Wire& Param(int i, int value);  // big-endian 16 bits at 8 + 2i
    Wire& Byte(int offset, int value);
    Wire& Le32(int offset, uint32_t value);
    Wire& Le64(int offset, int64_t value);
    Wire& Text(int offset, const std::string& utf8, int max_bytes);  // GBK, zero-ended when it fits
    Wire& Raw(int offset, const std::string& bytes, int max_bytes);  // as they came, zero-ended when it fits
    Wire& Stamp(uint16_t stamp);     // 260, high byte first
    Wire& Ticket(uint32_t ticket);   // 268, little-endian

    // Reading (the client's messages).
    int Command() const { return bytes[3]; }
    int SeatBit() const { return bytes[6]; }
    int ParamWord(int i) const { return bytes[8 + 2 * i] << 8 | bytes[9 + 2 * i]; }
    int ParamLow(int i) const { return bytes[9 + 2 * i]; }
    uint32_t TicketValue() const;
    // Bytes from `offset` up to the first zero, at most `max_bytes`: as they are, and as
    // readable text (GBK read as such).
    std::string RawName(int offset, int max_bytes) const;
    std::string Name(int offset, int max_bytes) const;

    // One readable line: the command's name and the fields it uses.
    std::string Describe() const;
};

}  // namespace hovk::practice
