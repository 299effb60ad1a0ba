// The received message: its header decoding, every typed read at the last offset it fits and
// one past it, text fields cut by the field, a missing 0, a lone lead byte or bytes that are
// not GBK, raw account names, and runs whose length comes from the wire.
#include "core/ReceivedMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Commands.h"

namespace hovk {
namespace {

const std::string Bad = "\xEF\xBF\xBD";  // U+FFFD

// Byte i holds i + 1 (mod 256), so every read shows which bytes it took and in what order.
WireMessage Counting() {
    WireMessage m{};
    // The message is longer than 256 bytes, so the values wrap: byte 255 holds 0, byte 256 holds 1
    // and the last one, 271, holds 0x10.
    for (int i = 0; i < MessageSize; ++i) m[i] = static_cast<uint8_t>(i + 1);
    return m;
}

// The rest of the message stays 0, which ends any text laid in it. The copy is not bounds-checked,
// so offset plus length must stay within the message.
WireMessage WithBytes(int offset, const std::string& bytes) {
    WireMessage m{};
    std::copy(bytes.begin(), bytes.end(), m.begin() + offset);
    return m;
}

TEST(ReceivedMessageTest, HeaderIsDecodedIntoTheGivenRecordAndParams4And5AreLeftAlone) {
    WireMessage m{};
    m[WireOffset::Command] = CmdTurn;
    // 0x31 has to come out as seat bit 1, so the upper half of the byte does not count.
    m[WireOffset::SeatBit] = 0x31;
    // Read as a full 16-bit figure these two bytes would be 0xFF38, or -200. For CmdTurn the high
    // byte is left out and 0x38 remains.
    m[8] = 0xFF;
    m[9] = 0x38;
    CommandRecord header;
    // These two are filled beforehand so that a decoder clearing the whole record would show.
    header.Params[4] = 99;
    header.Params[5] = -7;
    ReceivedMessage message(m, header);
    // The message hands back the caller's own record and not a copy, so the record has to outlive
    // the message.
    EXPECT_EQ(&message.Header(), &header);
    EXPECT_EQ(header.Command, CmdTurn);
    EXPECT_EQ(header.SeatBit, 1);
    EXPECT_EQ(header.Params[0], 0x38) << "only the low byte for this command";
    EXPECT_EQ(header.Params[4], 99);
    EXPECT_EQ(header.Params[5], -7);
    EXPECT_EQ(message.Bytes(), m);
}

// One row for each type and byte order. Every result is widened to int64_t so that one function
// type fits them all, and size gives the last valid offset as MessageSize - size.
struct TypedRead {
    const char* name;
    int size;
    std::function<int64_t(const ReceivedMessage&, int)> read;
    // The value at the last offset it fits (264..271 hold 0x09..0x10, 256..263 hold 0x01..0x08).
    int64_t last;
};

// Two tests share this table, one reading at the last offset that fits and one just beyond it. No
// top bit is set in these bytes, so signed and unsigned rows expect the same value and the casts
// from uint64_t lose nothing. Signs have their own test below.
std::vector<TypedRead> TypedReads() {
    return {
        {"byte", 1, [](const ReceivedMessage& m, int at) { return m.Byte(at); }, 0x10},
        {"u16 big-endian", 2, [](const ReceivedMessage& m, int at) { return m.BigEndian<uint16_t>(at); }, 0x0F10},
        {"i16 big-endian", 2, [](const ReceivedMessage& m, int at) { return m.BigEndian<int16_t>(at); }, 0x0F10},
        {"u16 little-endian", 2, [](const ReceivedMessage& m, int at) { return m.LittleEndian<uint16_t>(at); }, 0x100F},
        {"i16 little-endian", 2, [](const ReceivedMessage& m, int at) { return m.LittleEndian<int16_t>(at); }, 0x100F},
        {"u32 big-endian", 4, [](const ReceivedMessage& m, int at) { return m.BigEndian<uint32_t>(at); }, 0x0D0E0F10},
        {"i32 big-endian", 4, [](const ReceivedMessage& m, int at) { return m.BigEndian<int32_t>(at); }, 0x0D0E0F10},
        {"u32 little-endian", 4, [](const ReceivedMessage& m, int at) { return m.LittleEndian<uint32_t>(at); }, 0x100F0E0D},
        {"i32 little-endian", 4, [](const ReceivedMessage& m, int at) { return m.LittleEndian<int32_t>(at); }, 0x100F0E0D},
        {"u64 big-endian", 8,
         [](const ReceivedMessage& m, int at) { return static_cast<int64_t>(m.BigEndian<uint64_t>(at)); },
         0x090A0B0C0D0E0F10},
        {"i64 big-endian", 8, [](const ReceivedMessage& m, int at) { return m.BigEndian<int64_t>(at); },
         0x090A0B0C0D0E0F10},
        {"u64 little-endian", 8,
         [](const ReceivedMessage& m, int at) { return static_cast<int64_t>(m.LittleEndian<uint64_t>(at)); },
         0x100F0E0D0C0B0A09},
        {"i64 little-endian", 8, [](const ReceivedMessage& m, int at) { return m.LittleEndian<int64_t>(at); },
         0x100F0E0D0C0B0A09},
    };
}

TEST(ReceivedMessageTest, EveryTypedReadWorksAtTheLastOffsetItFits) {
    CommandRecord header;
    const ReceivedMessage message(Counting(), header);
    for (const TypedRead& r : TypedReads()) {
        SCOPED_TRACE(r.name);
        // A four-byte read starts at 268 and takes 0D 0E 0F 10, which is 0x0D0E0F10 big-endian and
        // 0x100F0E0D little-endian.
        EXPECT_EQ(r.read(message, MessageSize - r.size), r.last);
    }
}

TEST(ReceivedMessageTest, SignedReadsTakeTheTopBitAsTheSign) {
    WireMessage m{};
    for (int i = 0; i < 8; ++i) m[100 + i] = 0xFF;
    // With FE as the last of eight bytes, big-endian reads of 2, 4 and 8 bytes that end at 107 all
    // give -2, each through its own sign bit.
    m[107] = 0xFE;
    CommandRecord header;
    const ReceivedMessage message(m, header);
    EXPECT_EQ(message.BigEndian<int16_t>(106), -2);
    EXPECT_EQ(message.BigEndian<uint16_t>(106), 0xFFFE);
    EXPECT_EQ(message.BigEndian<int32_t>(104), -2);
    EXPECT_EQ(message.BigEndian<int64_t>(100), -2);
    EXPECT_EQ(message.LittleEndian<int16_t>(106), -257) << "FF then FE, low byte first: 0xFEFF";
    EXPECT_EQ(message.LittleEndian<uint32_t>(100), 0xFFFFFFFFu);
}

using ReceivedMessageDeathTest = ::testing::Test;

TEST_F(ReceivedMessageDeathTest, EveryTypedReadOnePastTheLastOffsetStopsTheProgram) {
    // In this style the child process starts the test program afresh and runs just this test,
    // which also holds up when threads are running. It is slower than a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CommandRecord header;
    const ReceivedMessage message(Counting(), header);
    for (const TypedRead& r : TypedReads()) {
        SCOPED_TRACE(r.name);
        // Here the first bytes are still inside the message and just the final one would be at
        // 272. For the one-byte read, the offset itself is 272.
        EXPECT_DEATH(r.read(message, MessageSize - r.size + 1), "runs outside the 272-byte message");
        EXPECT_DEATH(r.read(message, -1), "runs outside the 272-byte message");
    }
    EXPECT_DEATH(message.Text(MessageSize, 1), "runs outside");
    EXPECT_DEATH(message.AccountName(-1, 4), "runs outside");
    EXPECT_DEATH(message.RawText(-1, 4), "runs outside");
    // A start outside the message stops the program even for a run of length 0. A length that is
    // too long or negative is no such error as long as the start is inside; the tests below expect
    // it to be cut or to give nothing.
    EXPECT_DEATH(message.Run(MessageSize, 0), "runs outside");
}

// Account names are read as any text: the ones the seat names, the profiles, the departures, the
// ready marks and the coin changes carry compare with each other.
TEST(ReceivedMessageTest, TextFieldsAndAccountNamesEndAtTheFieldTheirFirstZeroOrTheirLastWholeCharacter) {
    const std::string zhong = "\xD6\xD0";  // 中
    struct Case {
        const char* name;
        WireMessage message;
        int offset, max_length;
        std::string text;
    };
    WireMessage full{};
    std::fill(full.begin(), full.end(), 'x');
    // With a field of 3 at offset 16, the lead byte D6 is at 18 and its trail D0 at 19, outside
    // the field; it is taken all the same so that the character stays whole. At 260 there are 12
    // bytes left, so a length of 100 gives 12. The literal "\x81" is kept apart from "0z" because
    // the hex escape would otherwise take in the 0.
    const Case cases[] = {
        {"ends at the first 0", WithBytes(16, "abc\0def"), 16, 200, "abc"},
        {"no terminating 0: the field's length", WithBytes(16, "abcdefgh"), 16, 5, "abcde"},
        {"no 0 up to the message's end: clamped", full, 260, 100, std::string(12, 'x')},
        {"two-byte characters", WithBytes(16, "a" + zhong + "b"), 16, 10, "a中b"},
        {"a lead byte that is the field's last byte takes its trail from past the field",
         WithBytes(16, "ab" + zhong), 16, 3, "ab中"},
        {"a lone lead byte at the end (followed by 0) is dropped", WithBytes(16, "ab\xD6"), 16, 3, "ab"},
        {"a lone lead byte in the message's last byte is dropped", WithBytes(269, "ab\xD6"), 269, 3, "ab"},
        {"bytes that are not GBK become U+FFFD each, and reading goes on", WithBytes(16, "\xFF\xFFx"), 16, 10,
         Bad + Bad + "x"},
        {"a lead byte with a trail outside GBK's trail range", WithBytes(16, "\x81" "0z"), 16, 10, Bad + "0z"},
        {"a length from the wire below 0 reads nothing", WithBytes(16, "abc"), 16, -5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandRecord header;
        const ReceivedMessage message(c.message, header);
        EXPECT_EQ(message.Text(c.offset, c.max_length), c.text);
        EXPECT_EQ(message.AccountName(c.offset, c.max_length), c.text);
        // The free function works on the bare bytes without a header record, and has to agree with
        // both member reads in every case.
        EXPECT_EQ(AccountNameText(c.message, c.offset, c.max_length), c.text);
    }
}

TEST(ReceivedMessageTest, RawTextIsTheBytesUpToTheirFirstZero) {
    WireMessage m = WithBytes(16, "Lee\xD6\xD0\x80");
    // No 0 is left between 200 and the end, so nothing but the clamp can stop the read there,
    // after 272 - 200 = 72 bytes.
    std::fill(m.begin() + 200, m.end(), 'n');
    CommandRecord header;
    const ReceivedMessage message(m, header);
    EXPECT_EQ(message.RawText(16, 16), "Lee\xD6\xD0\x80") << "nothing decoded";
    EXPECT_EQ(message.RawText(16, 4), "Lee\xD6") << "cut at the field, even inside a character";
    EXPECT_EQ(message.RawText(200, 1000), std::string(72, 'n')) << "clamped at the message's end";
    EXPECT_EQ(message.RawText(30, 16), "");
}

TEST(ReceivedMessageTest, RunsTakeWhatTheMessageHolds) {
    CommandRecord header;
    const ReceivedMessage message(Counting(), header);
    const auto run = message.Run(17, 3);
    // Byte i holds i + 1, so offsets 17 to 19 hold 18 to 20.
    EXPECT_EQ(std::vector<uint8_t>(run.begin(), run.end()), (std::vector<uint8_t>{18, 19, 20}));
    // From 270 there are two bytes left. The negative length below must give an empty run and not
    // turn into a huge unsigned size.
    EXPECT_EQ(message.Run(270, 200).size(), 2u);
    EXPECT_EQ(message.Run(100, -1).size(), 0u);
}

}  // namespace
}  // namespace hovk
