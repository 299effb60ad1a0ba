// The small shared routines: waits on virtual time, wrapping into a list box, blank-filling,
// the lowest wealth rate and the directory-search test.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Client.h"
#include "core/LobbyWindow.h"
#include "core/SharedRoutines.h"
#include "platform/Controls.h"
#include "platform/Errors.h"
#include "support/TempFolder.h"

namespace hovk {
namespace {

using Lines = std::vector<std::string>;

TEST(AddWrappedLinesTest, WrapsByDisplayColumns) {
    struct Case {
        const char* name;
        std::string text;
        int16_t width;
        Lines expected;
    };
    // A line closes once its columns exceed the width, so it may run over by its last character:
    // at 4, "abcde" stays whole. Later lines begin with a blank, which counts. For the six Chinese
    // characters the first line closes at 6 columns; the second counts the blank (1), the third
    // character again (2) and the fourth (2), reaches 5 and closes after one character. The third
    // line does not recount the fourth character, so two fit.
    const Case cases[] = {
        {"empty", "", 44, {}},
        {"NUL first", std::string("\0abc", 4), 44, {}},
        {"shorter than the width", "你好 all", 44, {"你好 all"}},
        {"exactly the width", "abcd", 4, {"abcd"}},
        {"one beyond the width", "abcde", 4, {"abcde"}},
        {"a to j at width 4", "abcdefghij", 4, {"abcde", " fgh", " ij"}},
        {"two-byte characters take 2 columns", "中文abc", 4, {"中文a", " bc"}},
        {"the first line's last character counts again", "一二三四五六", 4, {"一二三", " 四", " 五六"}},
        {"a NUL ends the text", std::string("abcdefg\0hij", 11), 4, {"abcde", " fg"}},
        {"one-byte euro takes 1 column", "€€€€€x", 4, {"€€€€€", " x"}},
        {"a character outside GBK takes 2", "😀😀abc", 4, {"😀😀a", " bc"}},
        {"a chat line at 46",
         "张三说道: 今天手气不错，连着和了三把，大家加油啊！哈哈哈哈哈哈",
         46,
         {"张三说道: 今天手气不错，连着和了三把，大家加油啊", " ！哈哈哈哈哈哈"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form("Talk");
        ListBox list(&form, "Text1");
        // An item already in the box shows that wrapping appends and leaves earlier entries in
        // place; for empty text it must remain the sole item.
        list.AddItem("earlier line");
        AddWrappedLines(list, c.text, c.width);
        Lines expected = c.expected;
        expected.insert(expected.begin(), "earlier line");
        EXPECT_EQ(list.Items(), expected);
    }
}

TEST(IsSingleByteCharTest, TellsOneByteCharactersOfGbk) {
    struct Case {
        const char* text;
        bool expected;
    };
    // The first character decides, whatever follows it: "a中" is true and "中a" false. The euro sign
    // counts as one byte here although it takes three in UTF-8, and a lone lead byte such as C3 is
    // not accepted as a single-byte character.
    for (const Case& c : {Case{"a", true}, Case{" ", true}, Case{"a中", true}, Case{"中", false}, Case{"中a", false},
                          Case{"，", false}, Case{"€", true}, Case{"😀", false}, Case{"\xC3", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsSingleByteChar(c.text), c.expected);
    }
    // Empty text has no first character to judge, so it is an error and not false; callers must
    // check for it beforehand.
    EXPECT_THROW(IsSingleByteChar(""), RuntimeError);
}

TEST(PadRightTest, PutsBlanksInFrontUpToTheWidthInCharacters) {
    struct Case {
        const char* name;
        std::string text;
        int16_t width;
        std::string expected;
    };
    // Despite the name the blanks go in front, which right-aligns the text. The width counts
    // characters: "金币" is 2 characters, so width 4 adds 2 blanks, though it already fills 4
    // display columns. Text longer than the width is returned uncut, which also covers zero and
    // negative widths.
    const Case cases[] = {
        {"three to six", "abc", 6, "   abc"},
        {"seven to six", "abcdefg", 6, "abcdefg"},
        {"already the width", "-12000", 6, "-12000"},
        {"characters, not columns", "金币", 4, "  金币"},
        {"empty", "", 3, "   "},
        {"hand number", "7", 12, "           7"},
        {"zero width", "x", 0, "x"},
        {"negative width", "x", -5, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PadRight(c.text, c.width), c.expected);
    }
}

TEST(NumberTextTest, WholeValuesKeepEveryDigitOthersFifteenSignificant) {
    struct Case {
        const char* name;
        double value;
        const char* expected;
    };
    // 2^64 - 1 has no exact double and is rounded to 2^64, hence the final 6. The sum 0.1 + 0.2 is
    // slightly above 0.3, and fifteen significant digits drop that excess. Negative zero loses its
    // sign, and a NaN reads as "0".
    const Case cases[] = {
        {"zero", 0.0, "0"},
        {"negative zero", -0.0, "0"},
        {"coins", 12500, "12500"},
        {"a loss", -3000, "-3000"},
        {"2^31 - 1", 2147483647.0, "2147483647"},
        {"2^64 - 1 as a double", 18446744073709551615.0, "18446744073709551616"},
        {"1e20, no exponent", 1e20, "100000000000000000000"},
        {"a half", 2.5, "2.5"},
        {"no trailing zeros", 0.1 + 0.2, "0.3"},
        {"fifteen significant", 1234.56789012345678, "1234.56789012346"},
        {"small fraction", -0.000012345, "-0.000012345"},
        {"not a number", std::nan(""), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NumberText(c.value), c.expected);
    }
}

struct ClientFixture : ::testing::Test {
    explicit ClientFixture(std::unique_ptr<VirtualClock> clock = std::make_unique<VirtualClock>())
        : platform(std::move(clock), 1) {}
    // Must stay declared before the client and the start time, since members are initialised in
    // this order and both use the platform.
    Platform platform;
    Client client{platform};
    // Taken from the loop because a clock may begin far from zero, as the wrap fixture's does;
    // tests therefore compare elapsed time, not absolute counts.
    const int64_t start = platform.loop().NowMs();
    int64_t Elapsed() { return platform.loop().NowMs() - start; }
};

TEST_F(ClientFixture, LowestWealthRateIsTheSmallestPositiveOne) {
    struct Case {
        std::array<int32_t, 4> rates;
        int32_t expected;
    };
    // Zero and negative rates are skipped, not treated as the minimum: {-3, 4, 1, 9} gives 1. With
    // no positive rate the result is 0.
    for (const Case& c : {Case{{0, 3, 2, 0}, 2}, Case{{5, 0, 7, 0}, 5}, Case{{0, 0, 0, 0}, 0}, Case{{-1, -5, 0, -2}, 0},
                          Case{{-3, 4, 1, 9}, 1}, Case{{7, 7, 7, 7}, 7}, Case{{0, 0, 0, 2000000000}, 2000000000}}) {
        SCOPED_TRACE(::testing::PrintToString(c.rates));
        client.state.SeatWealthRates = c.rates;
        EXPECT_EQ(GetLowestWealthRate(client), c.expected);
    }
}

TEST(TimeOfDayTextTest, HoursMinutesAndSecondsWithoutLeadingZeros) {
    struct Case {
        const char* name;
        double seconds_since_midnight;
        const char* expected;
    };
    // Fractions of a second are cut off, not rounded: 7.75 gives 7, and 86399.999 stays at
    // 23:59:59 and does not roll over to a new day.
    const Case cases[] = {
        {"midnight", 0, "0:0:0"},
        {"single digits", 9 * 3600 + 5 * 60 + 7.75, "9:5:7"},
        {"two digits each", 13 * 3600 + 45 * 60 + 30, "13:45:30"},
        {"the last second", 86399.999, "23:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform platform(std::make_unique<VirtualClock>(0, c.seconds_since_midnight), 1);
        Client client(platform);
        EXPECT_EQ(TimeOfDayText(client), c.expected);
    }
}

// A heartbeat and a posted event, to see what runs inside a wait.
struct WaitFixture : ClientFixture {
    using ClientFixture::ClientFixture;
    Timer heartbeat{platform.loop(), 50, true};
    int ticks = 0;
    int posted = 0;
    void SetUp() override {
        heartbeat.OnTimer = [this] { ++ticks; };
        // The event stays queued until something runs the loop, so the counter shows whether a
        // wait served the loop or just let time pass.
        platform.loop().Post([this] { ++posted; });
    }
};

TEST_F(WaitFixture, ResponsiveWaitsRunTimersAndPostedEvents) {
    WaitMilliseconds(client, 200);
    EXPECT_EQ(Elapsed(), 200);
    EXPECT_EQ(posted, 1);
    // Beats fall at 50, 100, 150 and 200 ms; the one due at the very end of the wait still runs.
    EXPECT_EQ(ticks, 4);

    WaitSeconds(client, 0.5f);
    // A wait in seconds ends just after its deadline, 200 + 500 = 700 ms, and not on it, so the
    // test allows up to one millisecond more.
    EXPECT_GT(Elapsed(), 700);
    EXPECT_LE(Elapsed(), 701);
    EXPECT_EQ(ticks, 14);
}

TEST_F(WaitFixture, ABlockingPauseRunsNothing) {
    // Eight heartbeats fall due in these 400 ms, yet none runs, because the pause moves the clock
    // without serving the loop.
    PauseSeconds(client, 0.4f);
    EXPECT_EQ(Elapsed(), 400);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(ticks, 0);
}

TEST_F(WaitFixture, PausesAreRoundedToTheNearestMillisecond) {
    struct Case {
        float seconds;
        int64_t expected_ms;
    };
    // 12.6 ms rounds up to 13 and 12.4 down to 12. Negative and NaN lengths count as no pause.
    for (const Case& c : {Case{0.0126f, 13}, Case{0.0124f, 12}, Case{2.5f, 2500}, Case{0, 0}, Case{-1, 0},
                          Case{std::nanf(""), 0}}) {
        SCOPED_TRACE(c.seconds);
        // The cases share one clock, so each is measured from where the previous one stopped.
        const int64_t before = Elapsed();
        PauseSeconds(client, c.seconds);
        EXPECT_EQ(Elapsed() - before, c.expected_ms);
    }
    EXPECT_EQ(ticks, 0);
}

TEST_F(WaitFixture, ZeroAndNegativeWaits) {
    // Zero means different things to the two waits: in milliseconds it returns without touching
    // the loop, while zero seconds still serves it once. Negative and NaN lengths return at once
    // in both.
    WaitMilliseconds(client, 0);
    WaitMilliseconds(client, -5);
    WaitSeconds(client, -1);
    WaitSeconds(client, std::nanf(""));
    EXPECT_EQ(Elapsed(), 0);
    EXPECT_EQ(posted, 0);

    WaitSeconds(client, 0);  // handles what is pending once
    EXPECT_EQ(posted, 1);
    EXPECT_LE(Elapsed(), 1);
}

// Half a second before midnight and 100 ms before a 32-bit millisecond count turns negative:
// the two moments at which a wait on the time of day or on a 32-bit count would not end.
struct WaitAcrossWrapFixture : WaitFixture {
    static constexpr int64_t Start = (int64_t{1} << 31) - 100;
    // Start is about 24.86 days in milliseconds. Subtracting it in seconds makes the time of day
    // come out at 86399.5 once the clock has counted that far, and the 25 whole days keep the
    // argument positive without changing the time of day.
    WaitAcrossWrapFixture() : WaitFixture(std::make_unique<VirtualClock>(Start, 86399.5 - Start / 1000.0 + 25 * 86400.0)) {}
};

TEST_F(WaitAcrossWrapFixture, WaitsEndOnTimeAcrossMidnightAndTheMillisecondWrap) {
    const double before_midnight = platform.clock().SecondsSinceMidnight();
    ASSERT_NEAR(before_midnight, 86399.5, 1e-6);

    // The 32-bit wrap comes 100 ms into this wait and midnight at its end, so the time of day
    // afterwards is smaller than before.
    WaitMilliseconds(client, 500);
    EXPECT_EQ(Elapsed(), 500);
    EXPECT_LT(platform.clock().SecondsSinceMidnight(), before_midnight);

    WaitSeconds(client, 2);
    EXPECT_GT(Elapsed(), 2500);
    EXPECT_LE(Elapsed(), 2501);
    // 2500 ms at one beat per 50 ms: no beat is lost or doubled at either wrap.
    EXPECT_EQ(ticks, 50);
}

TEST_F(ClientFixture, LobbyWindowCallsDoNothingWithoutALobbyLink) {
    EXPECT_NO_THROW(RestoreLobbyWindow(client));
    EXPECT_NO_THROW(MinimizeLobbyWindow(client));
}

TEST(IsFileExistTest, ComparesTheFirstNameADirectorySearchYields) {
    testing::TempFolder temp;
    const std::string& folder = temp.Path();
    // Chat.ini comes first in a search of the whole folder, as "C" (0x43) sorts before "a" (0x61)
    // and "i" (0x69).
    for (const char* name : {"info.bw", "Chat.ini", "a[1].txt"}) testing::WriteBytes(temp.File(name), "x");
    std::filesystem::create_directory(folder + "/sub");

    struct Case {
        const char* name;
        std::string path;
        std::string file_name;
        bool expected;
    };
    // The path drives the search and the first name found is compared with the second argument, so
    // a wildcard path can match a plain name. A search that finds nothing is false even when the
    // name asked for is empty.
    const Case cases[] = {
        {"the file itself", folder + "/info.bw", "info.bw", true},
        {"names compare with case", folder + "/info.bw", "INFO.BW", false},
        {"missing file", folder + "/history.bw", "history.bw", false},
        {"wildcard", folder + "/*.bw", "info.bw", true},
        {"question mark", folder + "/Chat.in?", "Chat.ini", true},
        {"whole folder yields the first name", folder + "/", "Chat.ini", true},
        {"whole folder, a later name", folder + "/", "info.bw", false},
        {"folders are not files", folder + "/sub", "sub", false},
        {"brackets are plain characters", folder + "/a[1].txt", "a[1].txt", true},
        {"nothing found and an empty name", folder + "/none", "", false},
        {"empty path", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainForm::Is_File_Exist(c.path, c.file_name), c.expected);
    }
}

}  // namespace
}  // namespace hovk
