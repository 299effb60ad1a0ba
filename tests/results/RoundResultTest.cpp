// The won hand's display: every line of the result window's columns for a coin table and a
// gold-bar table, the settling of coins, points, counts and levels, the prize block, the
// hand list and the history file, and how the window is shown, held or kept hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "anigif/BombPlayer.h"
#include "core/IniFile.h"
#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "platform/Text.h"
#include "results/HandHistory.h"
#include "results/ResultWindows.h"
#include "support/RecordingPlugin.h"
#include "table/TableTestSupport.h"

namespace hovk::test {
namespace {

using Lines = std::vector<std::string>;

// Checks how ShowRoundResult turns the settlement state of a finished hand into window text,
// player totals and an archived record. A test fills that state, sets the hand number, calls
// ShowRoundResult and then reads the lists, profiles and history file. Lists 0 to 3 of the result
// window are the seats' columns, and 4 to 7 their final scores. The call uses up the box prizes
// and adds to coins, counts and totals, so loops restore the values they compare before calling it
// again.
const std::string Blank6 = "      ";
// Parentheses are needed here: with braces, 26 and the hyphen would be taken as two characters of
// the string instead of a count and a character.
const std::string Hyphens26(26, '-');
const std::string Hyphens30(30, '-');

// Rows of a seat's settlement words.
constexpr int RowStake = 0, RowCurrency = 1, RowFlags = 4, RowOutcome = 8, RowPaysAll = 9, RowOpen = 14,
              RowReady = 15, RowDealer = 17, RowScore = 22, RowScoreSign = 30, RowLevel = 31;

// Settlement rows that a test leaves at zero describe a gold-bar table, because only a low byte of
// 1 in RowCurrency means coins. Tests that skip CoinHand therefore expect amounts in 金条.
class RoundResultTest : public TableTest {
protected:
    void SetUp() override {
        LayOutTable(FullScale);
        // The names include Latin letters and an inner space so that both are carried through the
        // windows and the file. The second value, 0, 3, 6 or 9, is the index by which the seat's
        // portrait is later looked up.
        const std::string names[] = {"东家", "Lee", "西 家", "北"};
        for (int s = 0; s < 4; ++s) state().ResultSeats[s] = {names[s], std::to_string(s * 3)};
        state().HandNumber = 1;
    }

    ScoreForm& score() { return Score(client_); }
    HeroForm& hero() { return Hero(client_); }
    Lines Column(int k) { return score().State(k).Items(); }
    // Returned by reference, so that a test writing to a row changes the client's own settlement
    // table.
    FixedTable<int16_t, 101>& Rows(int seat) { return state().SettlementDetail[seat]; }

    // The seat's final score as the score detail carries it: the magnitude in eight bytes,
    // least significant first, and 2 in the sign row when negative.
    void SetScore(int seat, int64_t value) {
        // The sign is taken off before the value is split, so INT64_MIN cannot be passed: its
        // negation does not fit. For -300 the magnitude 0x12C puts 44 in row 22 and 1 in row 23,
        // zeros in the six rows after them, and 2 in the sign row.
        uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
        for (int b = 0; b < 8; ++b, magnitude >>= 8) Rows(seat)[RowScore + b] = static_cast<int16_t>(magnitude & 0xFF);
        Rows(seat)[RowScoreSign] = value < 0 ? 2 : 0;
    }

    // All sixteen rows are written, with zeros after the text, so a short name leaves nothing of a
    // longer one. The cast through uint8_t keeps bytes such as 0xC8 positive where char is signed.
    void SetLevelBytes(int seat, const std::string& gbk) {
        for (size_t j = 0; j < 16; ++j)
            Rows(seat)[RowLevel + static_cast<int>(j)] = j < gbk.size() ? static_cast<uint8_t>(gbk[j]) : 0;
    }

    void SetProfile(int seat, double coins, double points) {
        state().PlayerProfiles[seat].Coins = coins;
        state().PlayerProfiles[seat].Points = points;
    }

    // A coin table with a stake of 100, dice and wealth multipliers and the note shown. Seat 0,
    // the dealer, wins 300 on seat 1's discard, capped; seat 2 has an open hand, seat 3 was
    // ready; seat 0 also wins a box prize of 50 whose text colours its column.
    void CoinHand() {
        // May be called again before each display: it restores the prize, coins and running totals
        // that ShowRoundResult changes. It leaves the hand number alone, so a test sets that
        // itself.
        for (int s = 0; s < 4; ++s) {
            Rows(s)[RowStake] = 100;
            Rows(s)[RowCurrency] = 1;
        }
        // Outcome 1 marks the winner on a discard and 3 the seat that dealt in; a self-drawn win,
        // used in the gold-bar test, is 2.
        Rows(0)[RowOutcome] = 1;
        Rows(0)[RowDealer] = 1;
        Rows(1)[RowOutcome] = 3;
        Rows(2)[RowOpen] = 1;
        Rows(3)[RowReady] = 2;
        SetScore(0, 300);
        SetScore(1, -300);
        const int32_t points[] = {12, -12, 0, 0};
        // These feed the subtotal line only: the column shows 150 there and the final score of 300
        // further down.
        const int32_t change[] = {150, -150, 0, 0};
        for (int s = 0; s < 4; ++s) {
            state().SeatHands[s].ResultScore = points[s];
            state().HandCoinChange[s] = change[s];
            SetProfile(s, 1000.0 * (s + 1), 500);
        }
        state().HandWinnerFlags[0] = 1;
        state().TotalScore[0] = 100;
        state().TotalScore[1] = -100;
        state().WinnerSeat = 0;
        state().HandNoteShown = 1;
        state().HandResultNote = "杠上开花";
        state().DiceMultiplier = 1;
        // The dice line is expected to read ×7 while DiceMultiplier is 1, which shows that the
        // displayed number comes from this caption.
        main().lblDifen.SetCaption("7");
        state().WealthRate = 2;
        state().WealthCaption = "2";
        // Each piece between bars ends in eight colour digits. The first leaves 金币+50 with colour
        // 255, the second 宝石 with colour 65280, and the later colour is the one the column takes.
        state().BoxPrizeTexts[0] = "金币+5000000255|宝石00065280";
        state().BoxPrizes[0] = 50;
        state().BoxAwards[1][0] = "宝箱";
    }

    // The columns CoinHand leaves, top to bottom.
    static std::vector<Lines> CoinColumns() {
        const Lines multipliers_and_blank = {"骰子加倍 ×7", "财富加倍 ×2", " "};
        // Between the dealer line and the two-space line the winner has five lines, starting with
        // the hand type and 吃炮. The other seats have six, in the order seen below: two blanks, 放炮,
        // pays-all, open hand, ready.
        Lines own = {"房间底金:  100", "初始金币： 1000", " ", "庄家", "穷和    ", "吃炮", Blank6, Blank6, Blank6,
                     "  ", Hyphens26, Hyphens30, "小计:150金币"};
        own.insert(own.end(), multipliers_and_blank.begin(), multipliers_and_blank.end());
        for (const char* line : {"胡牌总分：12金币", "", "灵活封顶", "杠上开花", "最终分：300金币", "", "金币+50", "宝石", ""})
            own.emplace_back(line);
        Lines dealt_in = {"房间底金:  100", "初始金币： 2000", " ", " ", Blank6, Blank6, "放炮", Blank6, Blank6, Blank6,
                          "  ", Hyphens26, Hyphens30, "小计:-150金币"};
        dealt_in.insert(dealt_in.end(), multipliers_and_blank.begin(), multipliers_and_blank.end());
        // A seat that did not gain keeps the places of the cap and the note as an empty line and
        // four spaces, so its column still ends in the final score.
        for (const char* line : {"胡牌总分：-12金币", "", "", "    ", "最终分：-300金币"}) dealt_in.emplace_back(line);
        auto other = [&](const std::string& coins, const std::string& open, const std::string& ready) {
            Lines column = {"房间底金:  100", "初始金币： " + coins, " ", " ", Blank6, Blank6, Blank6, Blank6, open,
                            ready, "  ", Hyphens26, Hyphens30, "小计:0金币"};
            column.insert(column.end(), multipliers_and_blank.begin(), multipliers_and_blank.end());
            for (const char* line : {"胡牌总分：0金币", "", "", "    ", "最终分：0金币"}) column.emplace_back(line);
            return column;
        };
        return {own,
                dealt_in,
                other("3000", "开门", Blank6),
                other("4000", Blank6, "听牌"),
                {"最终分：350金币"},
                {"最终分：-300金币"},
                {"最终分：0金币"},
                {"最终分：0金币"}};
    }

    void ExpectColumns(const std::vector<Lines>& expected) {
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE("list " + std::to_string(k));
            EXPECT_EQ(Column(k), expected[static_cast<size_t>(k)]);
        }
    }

    // The hand number selects the section, so tests that archive several hands can read each one
    // by itself.
    std::string Stored(int16_t hand, const std::string& key) {
        return classIniFile{HistoryFilePath(client_)}.GetIniKey("juNum:" + std::to_string(hand), key);
    }

    // The last check confirms that the animation is really running. Without it, a failed start
    // would make the result window appear at once and the caller would be testing another case.
    void PlayBaoChange() {
        ucAniGIF& player = BombPlayer(client_);
        ASSERT_TRUE(player.LoadAnimatedGIF_Array(ResourceBytes(585)));
        player.Setloops(1);
        ASSERT_NE(BombPlayerAction(client_), 0);
    }
};

TEST_F(RoundResultTest, AWonHandOnACoinTableFillsEveryColumnLineByLine) {
    CoinHand();
    ShowRoundResult(client_);

    ExpectColumns(CoinColumns());
    EXPECT_EQ(score().State(0).ForeColor(), 65280u) << "the last piece's colour";
    for (int s = 1; s < 4; ++s) EXPECT_EQ(score().State(s).ForeColor(), 0u) << s;
    // Seat 0 goes from 1000 by 300 and the prize of 50 to 1350 coins, seat 1 from 2000 to 1700.
    // The running totals start at 100 and -100 and become 450 and -400. In the hand list the
    // number is padded to nine places before the unit.
    const char* cash[] = {"1350金币", "1700金币", "3000金币", "4000金币"};
    const char* grades[] = {"      350金币", "     -300金币", "        0金币", "        0金币"};
    const char* totals[] = {"450金币", "-400金币", "0金币", "0金币"};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("seat " + std::to_string(s));
        EXPECT_EQ(main().Cash[s].Caption(), cash[s]);
        EXPECT_EQ(hero().Grade(s).Items(), Lines{grades[s]});
        EXPECT_EQ(hero().sumScore[s].Caption(), totals[s]);
        EXPECT_EQ(score().ID[s].Caption(), state().ResultSeats[s].Name);
        // The portrait is found through the index stored as text in ResultSeats, so seats 0 to 3
        // use entries 0, 3, 6 and 9 of AvatarPictures.
        EXPECT_EQ(score().Tou[s].GetPicture(), ResourcePicture(PictureId(state().AvatarPictures[s * 3])));
    }
    EXPECT_EQ(hero().Num.Items(), Lines{"           1"});
    // The prize has been taken in once.
    EXPECT_EQ(state().HandScore[0], 350);
    // Amount, text and extra line are emptied once used, so that another display cannot pay the
    // prize again. The split pieces stay in BoxPrizeLines with their colour digits still attached.
    EXPECT_EQ(state().BoxPrizes[0], 0);
    EXPECT_EQ(state().BoxPrizeTexts[0], "");
    EXPECT_EQ(state().BoxAwards[1][0], "");
    EXPECT_EQ(state().BoxPrizeLines, (Lines{"金币+5000000255", "宝石00065280"}));
}

TEST_F(RoundResultTest, AWonHandOnAGoldBarTableHasNoMultipliersCapOrNote) {
    for (int s = 0; s < 4; ++s) {
        Rows(s)[RowStake] = 5;
        Rows(s)[RowCurrency] = 0x102;  // only the low byte counts: not a coin table
        SetProfile(s, 80, 10);
        // On a coin table this flag brings the cap line. It is set for all four seats here to show
        // that a gold-bar table leaves the line out regardless.
        state().HandWinnerFlags[s] = 1;
    }
    // Seat 2 wins by self-draw with the "摸夹" hand; every other seat pays 20.
    Rows(2)[RowOutcome] = 2;
    // The same value 4 reads 夹 in the test without a recorded winner; the self-drawn outcome of
    // seat 2 puts 摸 in front of it.
    Rows(2)[RowFlags] = 4;
    Rows(1)[RowPaysAll] = 1;
    SetScore(2, 60);
    for (int s : {0, 1, 3}) SetScore(s, -20);
    state().SeatHands[2].ResultScore = 3;
    state().WinnerSeat = 2;
    state().HandResultNote = "不显示";
    state().HandNoteShown = 0;

    ShowRoundResult(client_);

    // A column without multipliers has a single space where the coin table puts its subtotal. The
    // cap line is missing altogether, so one empty line and the four spaces stand before the final
    // score.
    auto loser = [](const std::string& pays_all) {
        return Lines{"房间底金:  5", "初始金币： 80", " ", " ", Blank6, Blank6, Blank6, pays_all, Blank6, Blank6, "  ",
                     Hyphens26, Hyphens30, " ", "胡牌总分：0金条", "", "    ", "最终分：-20金条"};
    };
    const Lines winner = {"房间底金:  5", "初始金币： 80", " ", " ", "摸夹", Blank6, Blank6, Blank6, Blank6, "  ",
                          Hyphens26, Hyphens30, " ", "胡牌总分：3金条", "", "最终分：60金条"};
    ExpectColumns({loser(Blank6), loser("包牌"), winner, loser(Blank6),
                   {"最终分：-20金条"}, {"最终分：-20金条"}, {"最终分：60金条"}, {"最终分：-20金条"}});
    EXPECT_EQ(main().Cash[2].Caption(), "140金条");
    EXPECT_EQ(hero().Grade(1).Items(), Lines{"      -20金条"});
    EXPECT_EQ(hero().sumScore[2].Caption(), "60金条");
}

// The bytes 0x10 and 0x27 make 0x2710, or 10000. A top byte of 0x80 must give 2 to the 63rd and
// not a negative number, so the sign can come from row 30 alone, and there only from the value 2.
TEST_F(RoundResultTest, ScoresAreReadAsEightUnsignedBytesAndTheirSign) {
    struct Case {
        const char* name;
        std::vector<int16_t> bytes;  // rows 22..29
        int16_t sign;
        double expected;
    } cases[] = {
        {"one byte", {200}, 0, 200},
        {"two bytes", {0x10, 0x27}, 0, 10000},
        {"negative", {0x10, 0x27}, 2, -10000},
        {"a sign row other than 2 is positive", {5}, 1, 5},
        {"top byte set is a large positive", {0, 0, 0, 0, 0, 0, 0, 0x80}, 0, 9223372036854775808.0},
        {"every byte", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 2, -18446744073709551615.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All eight rows are filled, with zeros beyond the listed bytes, so the large values of
        // one case cannot leak into the next. The total is cleared below because each display adds
        // to it.
        for (int r = 0; r < 8; ++r) Rows(3)[RowScore + r] = r < static_cast<int>(c.bytes.size()) ? c.bytes[r] : 0;
        Rows(3)[RowScoreSign] = c.sign;
        state().TotalScore[3] = 0;
        ShowRoundResult(client_);
        EXPECT_DOUBLE_EQ(state().HandScore[3], c.expected);
        EXPECT_DOUBLE_EQ(state().TotalScore[3], c.expected);
    }
}

// Both take the same score but have different floors. From 100 coins and 50 points a loss of 300
// leaves 0 coins and 1 point, while 300 of each leaves exactly 0 and 0: the 1 applies only when
// the points would fall below zero.
TEST_F(RoundResultTest, CoinsStopAtNothingAndPointsThatWouldGoBelowNothingBecomeOne) {
    struct Case {
        const char* name;
        double coins, points;
        int64_t score;
        double expected_coins, expected_points;
    } cases[] = {
        {"a gain", 100, 50, 300, 400, 350},
        {"a loss within both", 500, 400, -300, 200, 100},
        {"a loss down to exactly nothing", 300, 300, -300, 0, 0},
        {"a loss beyond both", 100, 50, -300, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetProfile(1, c.coins, c.points);
        SetScore(1, c.score);
        ShowRoundResult(client_);
        EXPECT_EQ(state().PlayerProfiles[1].Coins, c.expected_coins);
        EXPECT_EQ(state().PlayerProfiles[1].Points, c.expected_points);
        EXPECT_EQ(main().Cash[1].Caption(), NumberText(c.expected_coins) + "金条");
    }
}

// An outcome of 3 on some seat decides the rule. Then only the recorded winner gains a win and
// only that seat a loss, even if others lost 100 each. Without it, a positive score is a win, a
// negative one a loss, and zero counts as neither.
TEST_F(RoundResultTest, WinsAndLossesFollowTheSeatThatDealtInOrElseTheSignOfTheScore) {
    struct Case {
        const char* name;
        int16_t outcomes[4];
        int64_t scores[4];
        int16_t winner;
        Flag dealt_in;
        int32_t wins[4], losses[4];
    } cases[] = {
        {"dealt in: the winner and the seat that dealt in", {1, 3, 0, 0}, {300, -300, 0, 0}, 0, True, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {"dealt in: other losing seats count nothing", {1, 3, 0, 0}, {300, -100, -100, -100}, 0, True, {1, 0, 0, 0}, {0, 1, 0, 0}},
        {"dealt in without a recorded winner", {0, 3, 0, 0}, {100, -100, 0, 0}, -1, True, {0, 0, 0, 0}, {0, 1, 0, 0}},
        {"self-drawn: every sign counts", {2, 0, 0, 0}, {300, -100, -100, -100}, 0, False, {1, 0, 0, 0}, {0, 1, 1, 1}},
        {"no winner recorded: the signs count", {0, 0, 0, 0}, {0, 50, -50, 0}, -1, False, {0, 1, 0, 0}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int s = 0; s < 4; ++s) {
            Rows(s)[RowOutcome] = c.outcomes[s];
            SetScore(s, c.scores[s]);
            // The counts grow with each display, so they start again from 10 and 20 and the
            // expected values can be given as plain increments.
            state().PlayerProfiles[s].WinCount = 10;
            state().PlayerProfiles[s].LossCount = 20;
        }
        state().WinnerSeat = c.winner;
        ShowRoundResult(client_);
        EXPECT_EQ(state().HandDealtIn, c.dealt_in);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(state().PlayerProfiles[s].WinCount, 10 + c.wins[s]) << "seat " << s;
            EXPECT_EQ(state().PlayerProfiles[s].LossCount, 20 + c.losses[s]) << "seat " << s;
        }
    }
}

// One more than INT32_MAX would overflow a signed integer, which is undefined behaviour. No seat
// dealt in here, so the signs of the scores drive both counts to that limit.
TEST_F(RoundResultTest, ACountAtItsLargestStaysThere) {
    state().PlayerProfiles[0].WinCount = INT32_MAX;
    state().PlayerProfiles[1].LossCount = INT32_MAX;
    SetScore(0, 10);
    SetScore(1, -10);
    ShowRoundResult(client_);
    EXPECT_EQ(state().PlayerProfiles[0].WinCount, INT32_MAX);
    EXPECT_EQ(state().PlayerProfiles[1].LossCount, INT32_MAX);
}

// With winner -1 no column is singled out, so the fifth line holds the hand type for all four
// seats. The four-space line before the final score appears for seats 0, 2 and 3: a score of zero
// counts as not gaining.
TEST_F(RoundResultTest, WithoutARecordedWinnerEverySeatGetsAHandTypeAndEveryNonGainerTheBlankLine) {
    for (int s = 0; s < 4; ++s) Rows(s)[RowFlags] = 4;
    SetScore(1, 100);
    SetScore(2, -100);
    state().WinnerSeat = -1;
    ShowRoundResult(client_);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("seat " + std::to_string(s));
        const Lines column = Column(s);
        EXPECT_EQ(column[4], "夹");
        ASSERT_GE(column.size(), 2u);
        EXPECT_EQ(column[column.size() - 2] == "    ", s != 1);
    }
}

// The field is sixteen bytes, read two at a time, and a pair whose first byte is zero adds
// nothing. A pair that is no GBK character becomes one replacement mark, so the two letters AB
// together give a single mark and the following 王 is still read correctly.
TEST_F(RoundResultTest, TheLevelNameIsReadAsGbkPairsIntoTheProfileAndTheTableLabel) {
    // These three bytes are the UTF-8 form of the replacement character U+FFFD.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string gbk;
        std::string expected;
    } cases[] = {
        {"two characters", Utf8ToGbk("雀圣"), "雀圣"},
        {"a leading zero byte", std::string("\0\xC8", 2), ""},
        {"eight characters fill the field", Utf8ToGbk("一二三四五六七八"), "一二三四五六七八"},
        {"a pair that starts with a single-byte character", "AB" + Utf8ToGbk("王"), replacement + "王"},
        {"a lead byte without its pair", std::string("\xC8\0", 2), replacement},
        {"a pair outside the code page", Utf8ToGbk("王") + "\xFF\xFF", "王" + replacement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLevelBytes(2, c.gbk);
        ShowRoundResult(client_);
        EXPECT_EQ(state().PlayerProfiles[2].LevelName, c.expected);
        EXPECT_EQ(main().Level[2].Caption(), c.expected);
    }
}

// The eight are characters, not bytes: eight Chinese characters are cut to nothing and nine leave
// the first. The digits count as a colour up to 16777215, so 16777216 is passed over and the
// earlier 255 stays. A shorter piece such as 12345 is kept as text and gives no colour.
TEST_F(RoundResultTest, PrizePiecesLoseTheirLastEightCharactersAndTheLastValidColourColoursTheColumn) {
    struct Case {
        const char* name;
        std::string text;
        Lines pieces;
        Color colour;
    } cases[] = {
        {"two colours: the second wins", "甲00000255|乙00065280", {"甲", "乙"}, 65280},
        {"a colour out of range is passed over", "甲00000255|乙16777216", {"甲", "乙"}, 255},
        {"eight characters that are no number", "甲00000255|谢谢惠顾谢谢惠顾", {"甲", ""}, 255},
        {"a piece shorter than eight characters stays whole", "谢谢惠顾|12345", {"谢谢惠顾", "12345"}, 0},
        {"nine Chinese characters keep the first", "一二三四五六七八九", {"一"}, 0},
        {"an empty piece", "甲00000255||", {"甲", "", ""}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().BoxPrizeTexts[3] = c.text;
        state().BoxPrizes[3] = 7;
        // The prize of 7 is added on each pass, so the coins go back to zero for the check at the
        // end to hold.
        state().PlayerProfiles[3].Coins = 0;
        ShowRoundResult(client_);
        Lines expected = {"    ", "最终分：0金条", ""};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        expected.emplace_back("");
        const Lines column = Column(3);
        ASSERT_GE(column.size(), expected.size());
        // Only the tail of the column is compared: the final score without the prize, an empty
        // line, the pieces and a closing empty line. List 7 below carries the score with the
        // prize.
        EXPECT_EQ(Lines(column.end() - static_cast<long>(expected.size()), column.end()), expected);
        EXPECT_EQ(score().State(3).ForeColor(), c.colour);
        EXPECT_EQ(Column(7), Lines{"最终分：7金条"});
        EXPECT_EQ(state().PlayerProfiles[3].Coins, 7);
    }
}

TEST_F(RoundResultTest, TheWindowIsShownInTheMiddleAndTheNextHandIsCalled) {
    // All of these start in the opposite state to the one expected, so each check below proves
    // that the display itself changed the value.
    for (Flag* flag : {&state().HandOver, &state().HandInProgress, &state().TableResetDone}) *flag = True;
    state().TurnCountdownOn = true;
    state().BarButtonDisabled[BarStart] = True;
    CoinHand();
    state().HandNumber = 4;

    ShowRoundResult(client_);

    EXPECT_TRUE(score().Visible());
    EXPECT_EQ(score().Left(), main().Left() + (main().Width() - score().Width()) / 2);
    EXPECT_EQ(score().Top(), main().Top() + (main().Height() - score().Height()) / 2);
    EXPECT_EQ(state().ScoreFormPending, False);
    EXPECT_EQ(state().HandOver, False);
    EXPECT_EQ(state().HandInProgress, False);
    EXPECT_EQ(state().TableResetDone, False);
    EXPECT_FALSE(state().TurnCountdownOn);
    EXPECT_EQ(state().BarButtonDisabled[BarStart], False);
    EXPECT_EQ(main().Sysmsg(0).Items(), Lines{"请点击【继续】按钮继续游戏！"});
    EXPECT_EQ(main().Sysmsg(1).Items(), Lines{"游戏将在15秒内开始"});
    EXPECT_TRUE(state().ReadyCountdownOn);
    EXPECT_EQ(state().CountdownSeconds, 15);
    EXPECT_EQ(main().Number.Caption(), "15");
    EXPECT_TRUE(main().Number.Visible());
    EXPECT_TRUE(main().Time_Img.Visible());
    EXPECT_EQ(state().ResultStage, ResultPhase::Shown);

    // The archive holds the window as shown, under the hand's number.
    const std::vector<Lines> columns = CoinColumns();
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("list " + std::to_string(k));
        const Lines& column = columns[static_cast<size_t>(k)];
        ASSERT_EQ(Stored(4, "count( " + std::to_string(k) + " )"), std::to_string(column.size()));
        // Lines are stored under a zero-based index, so the last one of a column with 25 lines is
        // number 24. Comparing the count and the last line catches a column that was cut short or
        // archived too early.
        const std::string last = "count( " + std::to_string(k) + " )( " + std::to_string(column.size() - 1) + " )";
        EXPECT_EQ(Stored(4, last), column.back());
    }
    EXPECT_EQ(Stored(4, "count( 0 ) ForeColor"), "65280");
    EXPECT_EQ(Stored(4, "name( 2 )"), "西 家");
}

// The hide key suppresses the window for good, while a running animation only postpones it and
// leaves ScoreFormPending set. A spectator sees the window but gets no countdown. In all three
// cases the columns are filled, the hand is archived and the stage becomes Shown.
TEST_F(RoundResultTest, HiddenWatchingAndAnimationPlayingEachFillArchiveAndCountAsTheyShould) {
    enum class Variant { HiddenByHideKey, Watching, AnimationPlaying };
    struct Case {
        const char* name;
        Variant variant;
        bool shown, pending, countdown;
    } cases[] = {
        {"hidden by the hide key", Variant::HiddenByHideKey, false, false, true},
        {"watching", Variant::Watching, true, false, false},
        {"the bao-change animation still plays", Variant::AnimationPlaying, false, true, true},
    };
    int16_t hand = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The watching case leaves the window visible, so it is hidden again before each pass.
        score().Hide();
        state().HiddenByHideKey = c.variant == Variant::HiddenByHideKey ? True : False;
        state().SpectatorMode = c.variant == Variant::Watching ? True : False;
        // This case stands last in the table because nothing in the loop stops the animation
        // again.
        if (c.variant == Variant::AnimationPlaying) PlayBaoChange();
        state().ReadyCountdownOn = false;
        // A number of its own for each case keeps the archive check from reading the record
        // written by the case before.
        state().HandNumber = ++hand;
        CoinHand();

        ShowRoundResult(client_);

        EXPECT_EQ(score().Visible(), c.shown);
        EXPECT_EQ(state().ScoreFormPending, c.pending ? True : False);
        EXPECT_EQ(state().ReadyCountdownOn, c.countdown);
        ExpectColumns(CoinColumns());
        EXPECT_EQ(Stored(hand, "count( 0 )"), std::to_string(CoinColumns()[0].size()));
        EXPECT_EQ(state().ResultStage, ResultPhase::Shown);
    }
}

// Byte 13 of the current message is set against the stored flag in both cases. The flag must win,
// because other messages can arrive between the score detail and the display and replace the
// current one.
TEST_F(RoundResultTest, TheNoteFollowsTheFourthScoreDetailNotTheLastMessage) {
    struct Case {
        const char* name;
        uint8_t note_shown;
        uint8_t last_message_byte13;
        bool note_expected;
    } cases[] = {
        {"a chat line after the detail does not hide the note", 1, 0, true},
        {"a message after the detail does not show the note", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CoinHand();
        state().HandNoteShown = c.note_shown;
        state().CurrentMessage = ServerMessage(19);
        state().CurrentMessage[13] = c.last_message_byte13;
        ShowRoundResult(client_);
        const Lines winner = Column(0), loser = Column(1);
        EXPECT_EQ(std::count(winner.begin(), winner.end(), "杠上开花"), c.note_expected ? 1 : 0);
        // Only a seat that gained shows it.
        EXPECT_EQ(std::count(loser.begin(), loser.end(), "杠上开花"), 0);
    }
}

// Looking at an older hand puts its lines into the same lists that the new result will fill. The
// display has to empty them first, or the old three lines would remain in the window and be
// archived under hand 2.
TEST_F(RoundResultTest, AHandReloadedBeforeTheResultLeavesNoOlderLines) {
    for (int k = 0; k < 8; ++k) {
        score().State(k).Clear();
        for (const char* line : {"旧的一局", "      黄  庄", "最终分：0金币"}) score().State(k).AddItem(line);
    }
    SaveRoundHistory(client_, 1);
    CoinHand();
    state().HandNumber = 2;
    for (int k = 0; k < 8; ++k) score().State(k).Clear();  // as the hand's result messages leave it
    LoadRoundHistory(client_, 1);
    // Makes sure that the reload really put the old lines back; with empty lists the rest of the
    // test would prove nothing.
    ASSERT_EQ(Column(0).size(), 3u);

    ShowRoundResult(client_);

    ExpectColumns(CoinColumns());
    EXPECT_EQ(Stored(2, "count( 0 )"), std::to_string(CoinColumns()[0].size()));
    EXPECT_EQ(Stored(2, "count( 0 )( 0 )"), "房间底金:  100");
}

// The stop has to wait until the result is shown, and it also takes ResultStage back from Shown to
// None. Without a pending exit the same display leaves the plug-in running and the stage at Shown.
TEST_F(RoundResultTest, APendingPluginExitStopsThePluginOnceTheResultIsShown) {
    for (const bool exit_pending : {true, false}) {
        SCOPED_TRACE(exit_pending ? "exit pending" : "no exit pending");
        // Each pass needs a newly started plug-in, since the first one ends with it stopped and
        // its recorded calls would be counted again.
        RecordingPlugin& plugin = RunRecordingPlugin(state());
        state().PluginExitPending = exit_pending ? True : False;
        state().ResultStage = ResultPhase::InBoxPhase;
        ShowRoundResult(client_);
        const bool stopped = std::count(plugin.calls.begin(), plugin.calls.end(), "InitExit(0)") == 1;
        EXPECT_EQ(stopped, exit_pending);
        EXPECT_EQ(state().PropPluginState, exit_pending ? PluginState::Off : PluginState::Running);
        EXPECT_EQ(state().ResultStage, exit_pending ? ResultPhase::None : ResultPhase::Shown);
        EXPECT_EQ(state().PluginExitPending, exit_pending ? True : False) << "left for the next hand to clear";
    }
}

// Seat 0 ends at 300 - 40 + 0 = 260 and seat 1 at -300 - 40 = -340. The third hand, in which
// nobody gains or loses, must still add its row, or the hand numbers and the scores beside them
// would no longer line up.
TEST_F(RoundResultTest, EachHandAddsARowToTheHandListAndGrowsTheTotals) {
    const int64_t hands[][4] = {{300, -300, 0, 0}, {-40, -40, 120, -40}, {0, 0, 0, 0}};
    const Lines numbers = {"           1", "           2", "           3"};
    const Lines grades[] = {{"      300金条", "      -40金条", "        0金条"},
                            {"     -300金条", "      -40金条", "        0金条"},
                            {"        0金条", "      120金条", "        0金条"},
                            {"        0金条", "      -40金条", "        0金条"}};
    const char* totals[] = {"260金条", "-340金条", "120金条", "-40金条"};
    for (int h = 0; h < 3; ++h) {
        state().HandNumber = static_cast<int16_t>(h + 1);
        for (int s = 0; s < 4; ++s) SetScore(s, hands[h][s]);
        ShowRoundResult(client_);
    }
    EXPECT_EQ(hero().Num.Items(), numbers);
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE("seat " + std::to_string(s));
        EXPECT_EQ(hero().Grade(s).Items(), grades[s]);
        EXPECT_EQ(hero().sumScore[s].Caption(), totals[s]);
    }
    // Looks for all three records after the last hand, so a later hand that overwrote or dropped
    // an earlier one would be noticed.
    for (int16_t hand = 1; hand <= 3; ++hand) EXPECT_NE(Stored(hand, "count( 4 )"), "") << hand;
}

}  // namespace
}  // namespace hovk::test
