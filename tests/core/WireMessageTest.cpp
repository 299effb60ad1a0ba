// The 272-byte message layout: header encoding, the client's header decoding, stamp and ticket.
#include "core/WireMessage.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/Commands.h"

namespace hovk {
namespace {

// Both ends are included, so offsets 2 to 15 give 14 bytes.
std::vector<uint8_t> Slice(const WireMessage& m, int from, int to) {
    return std::vector<uint8_t>(m.begin() + from, m.begin() + to + 1);
}

TEST(WireMessageTest, WriteHeaderPutsEveryFieldAtItsOffset) {
    struct Case {
        const char* name;
        CommandRecord record;
        std::vector<uint8_t> bytes_2_to_15;
    };
    // Numbers travel high byte first: the command at 2 and 3, the three header bytes at 5 to 7,
    // then four parameters from 8 to 15. So 0x2011 becomes 20 11 and -2 becomes FF FE. Command 300
    // is 0x012C and keeps its 01, whereas -300, FED4 in 16 bits, sends just D4 after a zero.
    const Case cases[] = {
        {"claim with a negative parameter",
         {CmdClaim, 0, 0, 0, {8, 0x2011, 0, -2, 0, 0}},
         {0x00, 0x07, 0, 0, 0, 0, 0x00, 0x08, 0x20, 0x11, 0x00, 0x00, 0xFF, 0xFE}},
        {"header bytes and the extreme parameters",
         {CmdChat, 0xAB, 0x04, 0xCD, {-32768, 32767, -1, 256, 0, 0}},
         {0x00, 0x13, 0, 0xAB, 0x04, 0xCD, 0x80, 0x00, 0x7F, 0xFF, 0xFF, 0xFF, 0x01, 0x00}},
        {"command above 255 carries its high byte", {300, 0, 0, 0, {}},
         {0x01, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative command has no high byte", {-300, 0, 0, 0, {}},
         {0x00, 0xD4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"params 4 and 5 never travel", {CmdKeepAlive, 0, 1, 0, {0, 0, 0, 0, 999, -5}},
         {0x00, 0x18, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireMessage m{};
        // A nonzero fill exposes stray writes outside the header and proves that offset 4 is
        // actually cleared.
        m.fill(0x5A);
        WriteHeader(m, c.record);
        EXPECT_EQ(Slice(m, 2, 15), c.bytes_2_to_15);
        // Bytes outside the header belong to the caller.
        EXPECT_EQ(m[0], 0x5A);
        EXPECT_EQ(m[1], 0x5A);
        EXPECT_EQ(m[4], 0x00) << "offset 4 is written as zero";
        EXPECT_EQ(m[16], 0x5A);
        EXPECT_EQ(m[271], 0x5A);
    }
}

TEST(WireMessageTest, ReceivedHeaderTakesLowBytesExceptForTheTwoSignedCommands) {
    struct Case {
        const char* name;
        uint8_t command, hi, lo, seat_byte;
        int16_t expected_param0;
        uint8_t expected_seat;
    };
    // The same bytes 01 2C read as 44 for command 6, which takes the low byte 2C, and as 300 for
    // command 17. FF 38 is -200 when read as signed 16 bits and 56 from its low byte. The seat is
    // masked to four bits, so 0x31 gives 1 and 0xF0 gives 0.
    const Case cases[] = {
        {"turn reads only the low byte", 6, 0x01, 0x2C, 0x01, 44, 1},
        {"score detail reads the whole number", 17, 0x01, 0x2C, 0x02, 300, 2},
        {"reveal reads a negative number", 15, 0xFF, 0x38, 0x04, -200, 4},
        {"turn ignores a high byte of FF", 6, 0xFF, 0x38, 0x08, 56, 8},
        {"seat keeps its low four bits", 3, 0x00, 0x00, 0x31, 0, 1},
        {"seat of F0 reads as no seat", 3, 0x00, 0x07, 0xF0, 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireMessage m{};
        m[2] = 0x7F;  // a high command byte is not looked at
        m[3] = c.command;
        m[6] = c.seat_byte;
        m[8] = c.hi;
        m[9] = c.lo;
        const CommandRecord r = ReadReceivedHeader(m);
        EXPECT_EQ(r.Command, c.command);
        EXPECT_EQ(r.Params[0], c.expected_param0);
        EXPECT_EQ(r.SeatBit, c.expected_seat);
    }
}

TEST(WireMessageTest, SignedCommandsRoundTripEveryParameterBoundary) {
    const int16_t values[] = {-32768, -32767, -256, -255, -1, 0, 1, 127, 128, 255, 256, 32767};
    // Other commands could not pass this test, because the receiver drops the high byte of their
    // parameters.
    for (int16_t command : {CmdRevealTiles, CmdScoreDetail}) {
        for (int16_t v : values) {
            SCOPED_TRACE(::testing::Message() << "command " << command << " value " << v);
            // -v - 1 mirrors the value without leaving 16 bits: -32768 becomes 32767, where plain
            // negation would give 32768. The last two parameters must be 0 because they are not
            // sent, and the seat, 2, must fit in four bits to compare equal.
            CommandRecord sent{command, 1, 2, 3, {v, static_cast<int16_t>(-v - 1), v, 0, 0, 0}};
            WireMessage m{};
            WriteHeader(m, sent);
            EXPECT_EQ(ReadReceivedHeader(m), sent);
        }
    }
}

TEST(WireMessageTest, StampAndTicketKeepTheirBytes) {
    WireMessage m{};
    WriteSessionStamp(m, {0x9C, 0x01});
    // The ticket fills the last four bytes, 268 to 271, in the opposite byte order to the header's
    // numbers. The stamp sits at 260 and 261, and the six bytes between them stay zero.
    WriteRejoinTicket(m, 0x80FF7F01u);
    // Least significant first, and no byte of 128 or more spills into its neighbour.
    EXPECT_EQ(Slice(m, 260, 271), (std::vector<uint8_t>{0x9C, 0x01, 0, 0, 0, 0, 0, 0, 0x01, 0x7F, 0xFF, 0x80}));
    EXPECT_EQ(ReadSessionStamp(m), (std::array<uint8_t, 2>{0x9C, 0x01}));
    EXPECT_EQ(ReadRejoinTicket(m), 0x80FF7F01u);
}

}  // namespace
}  // namespace hovk
