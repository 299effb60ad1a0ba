/*
 * Fills in and reads back the byte fields of a practice-table message, and renders a message as
 * one line of text. The setters write at fixed offsets in `bytes` and return the message itself,
 * so calls can be chained into one expression. Byte order depends on the field: command,
 * parameters and stamp go high byte first, while the ticket and the 32- and 64-bit values go low
 * byte first. Describe picks its fields by command, so the offsets it reads must stay in step with
 * whatever fills that command's message.
 */
#include "Wire.h"

#include <algorithm>
#include <cstdio>

#include "Tiles.h"
#include "WireFields.h"
#include "platform/Text.h"

namespace hovk::practice {

// A number without a case gives "unknown"; Describe prints the number beside the name, so such a
// message can still be told apart in its line.
const char* CommandName(int command) {
    switch (command) {
        case CmdDeal: return "CmdDeal";
        case CmdDiscard: return "CmdDiscard";
        case CmdSeatName: return "CmdSeatName";
        case CmdNewHand: return "CmdNewHand";
        case CmdDrawTile: return "CmdDrawTile";
        case CmdTurn: return "CmdTurn";
        case CmdClaim: return "CmdClaim";
        case CmdNoop: return "CmdNoop";
        case CmdHandResult: return "CmdHandResult";
        case CmdBaoTile: return "CmdBaoTile";
        case CmdRevealTiles: return "CmdRevealTiles";
        case CmdTableState: return "CmdTableState";
        case CmdScoreDetail: return "CmdScoreDetail";
        case CmdLogin: return "CmdLogin";
        case CmdChat: return "CmdChat";
        case CmdPlayerInfo: return "CmdPlayerInfo";
        case CmdPlayerLeft: return "CmdPlayerLeft";
        case CmdPlayerReady: return "CmdPlayerReady";
        case CmdKeepAlive: return "CmdKeepAlive";
        case CmdRelogin: return "CmdRelogin";
        case CmdReloginResult: return "CmdReloginResult";
        case CmdOwnCoins: return "CmdOwnCoins";
        case CmdPlayerCoins: return "CmdPlayerCoins";
        default: return "unknown";
    }
}

Wire& Wire::Cmd(int command) {
    bytes[2] = static_cast<uint8_t>(command >> 8);
    bytes[3] = static_cast<uint8_t>(command);
    return *this;
}
Wire& Wire::Seat(int seat_bit) { return Byte(6, seat_bit); }
// Parameter i takes bytes 8 + 2i (high) and 9 + 2i (low), so parameter 3 is bytes 14 and 15.
// Describe often reads the two halves as separate values. The index is not range-checked here,
// unlike the offset in Byte.
Wire& Wire::Param(int i, int value) {
    bytes[8 + 2 * i] = static_cast<uint8_t>(value >> 8);
    bytes[9 + 2 * i] = static_cast<uint8_t>(value);
    return *this;
}
Wire& Wire::Byte(int offset, int value) {
    bytes.at(offset) = static_cast<uint8_t>(value);
    return *this;
}
Wire& Wire::Le32(int offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
    return *this;
}
// Going through the unsigned type keeps a negative value's two's complement bits: -1 is written as
// eight 0xff bytes.
Wire& Wire::Le64(int offset, int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes.at(offset + i) = static_cast<uint8_t>(bits >> (8 * i));
    return *this;
}
// `max_bytes` counts GBK bytes, not characters. With room for 5, three two-byte characters become
// two, 4 bytes, and the fifth byte is the terminator.
Wire& Wire::Text(int offset, const std::string& utf8, int max_bytes) {
    const std::vector<uint8_t> gbk = tools::GbkBytes(utf8);
    int n = 0;
    // A two-byte character that does not fit whole is left out.
    for (size_t i = 0; i < gbk.size();) {
        const int width = gbk[i] >= 0x80 ? 2 : 1;
        // The second test drops a lead byte that ends the text without its partner, which would
        // otherwise be read past the end of `gbk`.
        if (n + width > max_bytes || i + width > gbk.size()) break;
        for (int k = 0; k < width; ++k) bytes.at(offset + n++) = gbk[i + k];
        i += width;
    }
    // A text that fills the field exactly has no terminator, so a reader must stop at the field's
    // width as RawName does.
    if (n < max_bytes) bytes.at(offset + n) = 0;
    return *this;
}
// For text already in the wire's encoding: the bytes are copied without conversion, and the cut is
// by bytes alone.
Wire& Wire::Raw(int offset, const std::string& raw, int max_bytes) {
    const int n = std::min(static_cast<int>(raw.size()), max_bytes);
    for (int i = 0; i < n; ++i) bytes.at(offset + i) = static_cast<uint8_t>(raw[i]);
    if (n < max_bytes) bytes.at(offset + n) = 0;
    return *this;
}
Wire& Wire::Stamp(uint16_t stamp) {
    bytes[260] = static_cast<uint8_t>(stamp >> 8);
    bytes[261] = static_cast<uint8_t>(stamp);
    return *this;
}
Wire& Wire::Ticket(uint32_t ticket) { return Le32(268, ticket); }

uint32_t Wire::TicketValue() const {
    // The top byte is widened to unsigned before its shift, because 0x80 or more shifted by 24
    // would not fit the int it is promoted to.
    return static_cast<uint32_t>(bytes[268]) | bytes[269] << 8 | bytes[270] << 16 | static_cast<uint32_t>(bytes[271]) << 24;
}

std::string Wire::RawName(int offset, int max_bytes) const {
    std::string name;
    for (int i = offset; i < offset + max_bytes && i < Size && bytes[i] != 0; ++i) name += static_cast<char>(bytes[i]);
    return name;
}

std::string Wire::Name(int offset, int max_bytes) const {
    std::string name;
    for (char ch : GbkToUtf8(RawName(offset, max_bytes)))
        name += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f ? '?' : ch;
    return name;
}

namespace {

uint64_t Le64At(const Wire& m, int offset) {
    uint64_t value = 0;
    // Starts at the highest byte, the reverse of Le64: bytes 2, 1 and six zeros give 1, then 1 *
    // 256 + 2 = 258.
    for (int i = 7; i >= 0; --i) value = value << 8 | m.bytes[offset + i];
    return value;
}

// A coin field of a sign and a 64-bit magnitude, as a signed amount.
std::string Amount(const Wire& m, int offset, bool negative) {
    const uint64_t magnitude = Le64At(m, offset);
    // Zero prints as "0" even when the sign says negative.
    return (negative && magnitude != 0 ? "-" : "") + std::to_string(magnitude);
}

std::string Hex(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", value);
    return buffer;
}

}  // namespace

std::string Wire::Describe() const {
    std::string line = std::string(CommandName(Command())) + "(" + std::to_string(Command()) + ")";
    line += " seat=" + std::to_string(SeatBit());
    const auto tile = [&](int byte) { return TileName(static_cast<Tile>(byte)); };
    switch (Command()) {
        case CmdDiscard:
            line += " tile=" + tile(bytes[15]) + " flags=" + Hex(bytes[14]) + " ting=" + std::to_string(ParamLow(1)) +
                    " bubble=" + std::to_string(ParamLow(0));
            break;
        case CmdClaim:
            line += " op=" + std::to_string(ParamLow(0)) + " tiles=" + tile(bytes[11]) + "," + tile(bytes[15]) + "," +
                    tile(bytes[13]) + " extra=" + std::to_string(bytes[17]);
            break;
        case CmdDrawTile: line += " tile=" + tile(bytes[15]); break;
        case CmdDeal:
            line += " tiles=";
            // Twelve tiles in the low bytes of parameters 4 to 15, that is every second byte from
            // 17 to 39.
            for (int i = 0; i < 12; ++i) line += (i ? "," : "") + tile(bytes[17 + 2 * i]);
            break;
        case CmdNewHand:
            line += " dice=" + std::to_string(ParamLow(0)) + "," + std::to_string(ParamLow(1)) + "," +
                    std::to_string(ParamLow(2)) + "," + std::to_string(ParamLow(3));
            break;
        case CmdTurn: {
            line += " ops=" + std::to_string(ParamLow(0)) + " discard=" + std::to_string(ParamLow(2)) +
                    " ting_mode=" + std::to_string(ParamLow(3)) + " seconds=" + std::to_string(bytes[100]);
            if (ParamLow(3) > 0) {
                line += " candidates=";
                // Here the tiles are packed one to a byte from 17 on, with their count in byte 16;
                // the cap of 14 bounds the list whatever count arrives.
                for (int i = 0; i < bytes[16] && i < 14; ++i) line += (i ? "," : "") + tile(bytes[17 + i]);
            }
            break;
        }
        case CmdBaoTile: line += " kind=" + std::to_string(ParamLow(1)) + " tile=" + tile(bytes[13]); break;
        case CmdTableState: line += " state=" + std::to_string(ParamLow(3)); break;
        case CmdLogin:
        case CmdRelogin:
            line += " user=" + Name(16, 16) + " p3=" + std::to_string(ParamLow(3)) + " ticket=" + Hex(static_cast<int>(TicketValue()));
            break;
        case CmdSeatName:
        case CmdPlayerLeft: line += " name=" + Name(16, 16); break;
        case CmdHandResult:
            // Both amounts are plain signed 64-bit values, unlike the coin fields that go through
            // Amount with their sign in a separate byte.
            line += " score=" + std::to_string(static_cast<int64_t>(Le64At(*this, 16))) +
                    " coins=" + std::to_string(static_cast<int64_t>(Le64At(*this, 26)));
            break;
        case CmdRevealTiles:
            line += " tiles=" + tile(bytes[15]) + "," + tile(bytes[13]) + "," + tile(bytes[11]) + "," + tile(bytes[9]);
            break;
        case CmdScoreDetail:
            line += " flags=" + std::to_string(bytes[18]) + " outcome=" + std::to_string(bytes[22]) +
                    " negative=" + std::to_string(bytes[44] == 2) + " coins=" + Amount(*this, 36, bytes[44] == 2);
            break;
        case CmdPlayerInfo: line += " account=" + Name(168, 16) + " coins=" + std::to_string(static_cast<int64_t>(Le64At(*this, 96))); break;
        case CmdOwnCoins: line += " coins=" + Amount(*this, 17, bytes[16] != 0); break;
        // The sign is byte 16, the magnitude bytes 17 to 24, and the account follows directly at
        // 25.
        case CmdPlayerCoins: line += " coins=" + Amount(*this, 17, bytes[16] != 0) + " account=" + Name(25, 17); break;
        case CmdReloginResult: line += " result=" + std::to_string(ParamLow(3)); break;
        default: break;
    }
    return line;
}

}  // namespace hovk::practice
