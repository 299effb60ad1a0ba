// GBK at the boundary: round trips, damaged input and the byte-wise splitting rule.
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace hovk {
namespace {

// Checks conversion between UTF-8 and GBK with tables of byte strings: intact text has to survive
// both directions, damaged text has to turn into fixed replacements, and cuts have to fall between
// characters. The three tests share no state, but the first two share this row type, whose fields
// change their role in the encoding table.
struct RoundTrip {
    const char* name;
    std::string utf8;
    std::string gbk;
};

TEST(GbkTest, TextRoundTripsBothWays) {
    const RoundTrip cases[] = {
        {"empty", "", ""},
        {"ascii", "Score 123 [juNum:1]", "Score 123 [juNum:1]"},
        {"two-byte only", "英雄榜", "\xD3\xA2\xD0\xDB\xB0\xF1"},
        {"mixed", "玩家a说道: 穷和 8金币", "\xCD\xE6\xBC\xD2" "a" "\xCB\xB5\xB5\xC0" ": " "\xC7\xEE\xBA\xCD" " 8" "\xBD\xF0\xB1\xD2"},
        {"trail bytes that look like ascii", "丄乤乚", "\x81\x41\x81\x61\x81\x5D"},
        {"euro is one byte", "€5", "\x80" "5"},
        {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
        // The length is in GBK bytes, not characters: the three characters of the "two-byte only"
        // row give 6.
        EXPECT_EQ(GbkLength(c.utf8), c.gbk.size());
    }
}

TEST(GbkTest, DamagedInputBecomesADefinedReplacementAndDecodingGoesOn) {
    const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
    // The input is the last field and the expected text the middle one. In the second row "0" is
    // 0x30, too low for a trail byte, so just the lead byte is replaced and "0" survives.
    const RoundTrip decode[] = {
        {"lead byte cut off at the end", "ab" + bad, "ab\xB0"},
        {"lead byte with a trail below 0x40", bad + "0中", "\x81" "0" "\xD6\xD0"},
        {"byte that starts nothing", bad + bad + "x", "\xFF\xFF" "x"},
        {"lone lead byte", bad, "\x81"},
    };
    for (const RoundTrip& c : decode) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
    }
    // The fields swap roles here: gbk holds the damaged UTF-8 input and utf8 the expected GBK
    // bytes.
    const RoundTrip encode[] = {
        {"broken utf-8 byte", "?(", "\xC3("},
        {"utf-8 cut off at the end: one per byte", "a??", "a\xE4\xB8"},
        {"character outside GBK", "a?b", "a😀b"},
    };
    for (const RoundTrip& c : encode) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToGbk(c.gbk), c.utf8);
    }
}

TEST(GbkTest, TruncationNeverSplitsATwoByteCharacter) {
    const std::string gbk = Utf8ToGbk("ab中文c");  // 2 + 2 + 2 + 1 bytes
    struct Case {
        size_t max_bytes;
        std::string expected_utf8;
    };
    // With a limit of 3 the cut would fall inside the first two-byte character, so 2 bytes remain;
    // a limit of 4 lets it in whole.
    for (const Case& c : {Case{0, ""}, Case{2, "ab"}, Case{3, "ab"}, Case{4, "ab中"}, Case{5, "ab中"},
                          Case{6, "ab中文"}, Case{7, "ab中文c"}, Case{100, "ab中文c"}}) {
        SCOPED_TRACE(c.max_bytes);
        EXPECT_EQ(GbkToUtf8(TruncateGbk(gbk, c.max_bytes)), c.expected_utf8);
    }
    // A dangling lead byte at the end is dropped rather than kept half.
    EXPECT_EQ(TruncateGbk("ab\xB0", 10), "ab");
    // 0x80 counts as a lead byte here, although the round trips decode it alone as the euro sign.
    EXPECT_TRUE(IsGbkLeadByte(0x80));
    EXPECT_FALSE(IsGbkLeadByte(0x7F));
}

}  // namespace
}  // namespace hovk
