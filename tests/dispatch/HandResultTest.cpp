// The end of a hand through the decoder and the dispatcher: each seat's result read and
// clamped, the fourth deciding a drawn hand, shown by the client or handed to the plug-in, the
// bao tile turned up; the reveal's wall tiles and the countdown it stops; the settlement detail
// rows and the fourth detail that shows a won hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "connection/PluginPolling.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "platform/Text.h"
#include "results/HandHistory.h"
#include "results/ResultWindows.h"
#include "support/RecordingPlugin.h"

namespace hovk::test {
namespace {

using Lines = std::vector<std::string>;

// Sends the client the messages that end a hand, namely results (9), reveals (15) and settlement
// details (17), and checks the stored numbers and what the score window, hand list, history file
// and countdown then show. The fourth result decides: if no score differs from zero the hand is
// drawn and is shown at once or goes to the plug-in's box phase, otherwise it waits for four
// details, which end in the same two ways. Both stages count messages, not seats, so a test that
// loops on one table has to mind how many it has sent.
constexpr int32_t Most = 2147483647;
// The blanks are part of the line: it is compared whole, both in the score lists and in the
// history file.
const std::string DrawnLine = "      黄  庄";
// Names the window's design captions do not hold.
const std::string Names[] = {"甲", "Lee", "张 三", "丁"};

// Copies a table into a vector so that all five places can be compared with a written-out list in
// one check.
std::vector<int16_t> Entries(const FixedTable<int16_t, 5>& table) { return {table.begin(), table.end()}; }

// Gives the seats distinct names and the portrait numbers 0, 5, 10 and 15, so that a value put at
// the wrong seat shows up. The helpers each send one message, apart from DrawnHand, which sends
// the four that decide a hand.
class HandResultTest : public HandsTest {
protected:
    void SetUp() override {
        NewTable();
        for (int j = 0; j < 4; ++j) state().ResultSeats[j] = {Names[j], std::to_string(j * 5)};
    }

    // Both checks run after every message, so a test fails at the message that was not handled or
    // that ended the program, not only at its own later checks.
    void Dispatch(const std::string& fields) {
        EXPECT_EQ(DecodeAndDispatch(fields), Disposition::Handled);
        EXPECT_FALSE(ended_);
    }
    // The result of the seat with `seat_bit`: a score of 0 unless the fields say otherwise.
    void Result(uint8_t seat_bit, const std::string& fields = "p1=1 @25=01") {
        // In the default fields p1=1 and byte 25 = 1 mean that the score and the coin change keep
        // their signs; any amount not given is 0.
        Dispatch("cmd=9 seat=" + std::to_string(seat_bit) + " " + fields);
    }
    // Four results of 0: a drawn hand.
    void DrawnHand() {
        // The order of SeatBits is own, left, opposite, right, and the right seat's message is the
        // one that decides.
        for (uint8_t bit : SeatBits) Result(bit);
    }
    void Detail(uint8_t seat_bit, const std::string& fields = "") {
        Dispatch("cmd=17 seat=" + std::to_string(seat_bit) + " " + fields);
    }
    void Reveal(uint8_t seat_bit, const std::string& fields) {
        Dispatch("cmd=15 seat=" + std::to_string(seat_bit) + " " + fields);
    }

    // Prizes of an earlier hand that the next box phase must not see.
    void LeaveOldPrizes() {
        state().BoxPrizes[1] = 50;
        state().BoxPrizeTexts[2] = "old prize";
        state().BoxAwards[0][3] = "old award";
    }
    // Compares whole tables with empty ones, so a value left at a place other than the three
    // filled by LeaveOldPrizes is caught too.
    void ExpectPrizesCleared() {
        EXPECT_EQ(state().BoxPrizes, (FixedTable<double, 4>{}));
        EXPECT_EQ(state().BoxPrizeTexts, (FixedTable<std::string, 4>{}));
        EXPECT_EQ(state().BoxAwards, BoxAwardTable{});
    }

    ScoreForm& score() { return Score(client_); }
    HeroForm& hero() { return Hero(client_); }
    // The history file is written in GBK; it is converted here so that the tests can search it for
    // their own UTF-8 text.
    std::string History() { return GbkToUtf8(testing::ReadBytes(HistoryFilePath(client_))); }
    Picture Avatar(int index) { return ResourcePicture(PictureId(state().AvatarPictures[index])); }
};

// Seat bit 8 is the opposite seat, RelativeSeat 2.
TEST_F(HandResultTest, AResultIsReadAsTheServerWritesIt) {
    struct Case {
        const char* name;
        std::string fields;
        int32_t score, coins;
        int16_t capped;
    };
    // The score is the eight bytes from 16, lowest first, and is negated when p1 is 0; the coin
    // change from byte 26 goes by byte 25 in the same way. So 2c 01 is 0x012c = 300, and 100 with
    // byte 25 = 0 becomes -100.
    const Case cases[] = {
        {"a negative score", "p1=1 @16=\"fb ff ff ff ff ff ff ff\" @25=01", -5, 0, 0},
        {"the same score negated", "p1=0 @16=\"fb ff ff ff ff ff ff ff\" @25=01", 5, 0, 0},
        {"a positive score, a coin change negated", "p1=1 @16=\"2c 01 00 00 00 00 00 00\" @25=00 le64@26=100", 300, -100,
         0},
        {"a coin change kept", "p1=1 le64@16=300 @25=01 le64@26=100", 300, 100, 0},
        {"a capped win", "p1=1 @24=01 @25=01", 0, 0, 1},
        {"any other cap byte is no cap", "p1=1 @24=02 @25=01", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither 0 nor 1, so the check also fails if the handler leaves the flag alone when the
        // hand is not capped.
        state().HandWinnerFlags[2] = 7;
        Result(8, c.fields);
        EXPECT_EQ(state().SeatHands[2].ResultScore, c.score);
        EXPECT_EQ(state().HandCoinChange[2], c.coins);
        EXPECT_EQ(state().HandWinnerFlags[2], c.capped);
    }
}

// The range kept is symmetric, from -2147483647 to 2147483647. The lowest 32-bit number is
// therefore never stored, and a stored amount can be negated without overflow.
TEST_F(HandResultTest, AmountsBeyondThirtyTwoBitsAreClamped) {
    struct Case {
        const char* name;
        std::string bytes;  // eight bytes, lowest first
        int32_t kept, negated;
    };
    // The sign is read from the top byte, and only values above 128 are negative. That is why a
    // top byte of 80 gives the upper limit and 81 the lower one.
    const Case cases[] = {
        {"the largest kept", "ff ff ff 7f 00 00 00 00", Most, -Most},
        {"one above", "00 00 00 80 00 00 00 00", Most, -Most},
        {"the most negative kept", "01 00 00 80 ff ff ff ff", -Most, Most},
        {"the smallest 32-bit number", "00 00 00 80 ff ff ff ff", -Most, Most},
        {"the smallest 64-bit number", "00 00 00 00 00 00 00 80", Most, -Most},  // a top byte of 128 counts positive
        {"a top byte of 129", "00 00 00 00 00 00 00 81", -Most, Most},
        {"all ones", "ff ff ff ff ff ff ff ff", -1, 1},
        {"the largest 64-bit number", "ff ff ff ff ff ff ff 7f", Most, -Most},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same eight bytes go in as score and as coin change, so each row tests both amounts,
        // first kept and then negated.
        Result(4, "p1=1 @16=\"" + c.bytes + "\" @25=01 @26=\"" + c.bytes + "\"");
        EXPECT_EQ(state().SeatHands[3].ResultScore, c.kept);
        EXPECT_EQ(state().HandCoinChange[3], c.kept);
        Result(4, "p1=0 @16=\"" + c.bytes + "\" @25=00 @26=\"" + c.bytes + "\"");
        EXPECT_EQ(state().SeatHands[3].ResultScore, c.negated);
        EXPECT_EQ(state().HandCoinChange[3], c.negated);
    }
}

TEST_F(HandResultTest, TheNoteComesFromTheFourthResultWithZeroBytesAsBlanks) {
    struct Case {
        const char* name;
        std::string note_fields;
        std::string note;
    };
    // The note is the 20 bytes from byte 46. Zero bytes turn into blanks and the blanks at the
    // ends are cut: text that starts at byte 48 has two zero bytes before it and still comes out
    // as x.
    const Case cases[] = {
        {"a zero byte inside", "@46=\"61 62 00 63\"", "ab c"},
        {"blanks around", "@48=\"20 78 20\"", "x"},
        {"double-byte text", "text@46=\"自摸 宝中宝\"", "自摸 宝中宝"},
        {"the whole field", "text@46=\"12345678901234567890\"", "12345678901234567890"},
        {"no note", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().HandResultNote = "old";
        // A score of 10 makes this a won hand, so the fourth result stores the note without going
        // on to show a drawn hand. The notes sent with the first three results must be ignored.
        for (int k = 0; k < 3; ++k) Result(SeatBits[k], "p1=1 le64@16=10 @25=01 text@46=\"not this\"");
        EXPECT_EQ(state().HandResultNote, "old");
        Result(SeatBits[3], "p1=1 @25=01 " + c.note_fields);
        EXPECT_EQ(state().HandResultNote, c.note);
    }
}

TEST_F(HandResultTest, EveryResultHoldsThePluginsRelaysAndMarksTheHandOver) {
    // The held messages get some leftover bytes, so that finding them empty afterwards means the
    // result cleared them.
    state().HeldMessage1[3] = 45;
    state().HeldMessage2[100] = 1;
    state().HandResultAwaited = True;
    for (int k = 0; k < 8; ++k) score().State(k).AddItem("older hand");

    Result(1);

    EXPECT_EQ(state().HoldFlag1, True);
    EXPECT_EQ(state().HoldFlag2, True);
    EXPECT_EQ(state().HeldMessage1, WireMessage{});
    EXPECT_EQ(state().HeldMessage2, WireMessage{});
    EXPECT_EQ(state().HandOver, True);
    EXPECT_EQ(state().HandResultAwaited, False);
    // Seat bit 1 is the left seat: its two lists only.
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("list " + std::to_string(k));
        // Seat j owns lists j and j + 4, so a result for seat 1 empties lists 1 and 5 and must
        // leave the other six to their own seats' results.
        EXPECT_EQ(score().State(k).Items(), k == 1 || k == 5 ? Lines{} : Lines{"older hand"});
    }
}

TEST_F(HandResultTest, ThreeResultsDecideNothingAndTheFourthDecidesWhicheverSeatItIsAbout) {
    for (int k = 0; k < 3; ++k) Result(SeatBits[k]);
    // The count runs up to 3 and goes back to 0 with the fourth message, ready for the next hand.
    EXPECT_EQ(state().ResultMessageCount, 3);
    EXPECT_TRUE(hero().Num.Items().empty());
    EXPECT_TRUE(main().Sysmsg(0).Items().empty());
    EXPECT_FALSE(score().Visible());

    // The server sends a seat twice and another never: the fourth message still decides.
    Result(SeatBits[0]);
    EXPECT_EQ(state().ResultMessageCount, 0);
    EXPECT_EQ(hero().Num.ListCount(), 1);
    EXPECT_TRUE(score().Visible());
}

TEST_F(HandResultTest, AWonHandWaitsForTheSettlementDetails) {
    state().HandInProgress = True;
    Result(SeatBits[0]);
    // A single score other than zero, -20 here, is enough to make the hand a won one.
    Result(SeatBits[1], "p1=0 le64@16=20 @25=01");
    Result(SeatBits[2]);
    Result(SeatBits[3]);

    EXPECT_EQ(state().ResultMessageCount, 0);
    // The hand is over but still in progress: the fourth result of a won hand shows nothing,
    // writes nothing to the hand list and starts no countdown.
    EXPECT_EQ(state().HandOver, True);
    EXPECT_EQ(state().HandInProgress, True);
    EXPECT_TRUE(hero().Num.Items().empty());
    EXPECT_TRUE(main().Sysmsg(0).Items().empty());
    EXPECT_FALSE(state().ReadyCountdownOn);
    EXPECT_FALSE(score().Visible());
    // Even the names are not in the score window yet. The check means something only because the
    // test names differ from the captions the window starts with.
    for (int j = 0; j < 4; ++j) EXPECT_NE(score().ID[j].Caption(), state().ResultSeats[j].Name);
}

// The plug-in gets its box phase before anything is shown. Names and portraits are already in the
// score window at that point, but the window stays hidden, its lists stay empty and the hand is
// not archived.
TEST_F(HandResultTest, ADrawnHandWithThePluginGoesToItsBoxPhase) {
    RecordingPlugin& plugin = RunRecordingPlugin(state());
    LeaveOldPrizes();
    state().HandInProgress = True;
    state().ResultSeats[3].PicIndex = "20";  // outside the pictures: the portrait stays

    DrawnHand();

    EXPECT_EQ(plugin.calls, Lines{"InitShowEnd"});
    EXPECT_EQ(state().ResultDisplayPending, True);
    EXPECT_EQ(state().ResultStage, ResultPhase::InBoxPhase);
    EXPECT_EQ(state().DrawnHand, True);
    ExpectPrizesCleared();
    // The heartbeat shows the hand after the box phase; until then a leaving player waits.
    EXPECT_EQ(state().HandOver, True);
    EXPECT_EQ(state().HandInProgress, True);
    EXPECT_TRUE(main().Sysmsg(0).Items().empty());
    EXPECT_TRUE(main().Sysmsg(1).Items().empty());
    EXPECT_FALSE(state().ReadyCountdownOn);
    EXPECT_FALSE(score().Visible());
    EXPECT_TRUE(hero().Num.Items().empty());
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE("seat " + std::to_string(j));
        EXPECT_EQ(score().ID[j].Caption(), Names[j]);
        // Seat 3 was given number 20, which has no picture, so its portrait must still be the
        // empty one it started with.
        EXPECT_EQ(score().Tou[j].GetPicture(), j == 3 ? Picture{} : Avatar(j * 5));
        EXPECT_TRUE(score().State(j).Items().empty());
    }
}

// Without a plug-in the fourth result does the whole job at once: fill and show the window, add
// the hand to the list and the history file, free the start button and begin the countdown.
TEST_F(HandResultTest, ADrawnHandWithoutThePluginIsShownArchivedAndCountedDown) {
    state().HandNumber = 3;
    state().HandInProgress = True;
    state().TableResetDone = True;
    state().BarButtonDisabled[BarStart] = True;
    // An empty portrait number must leave the portrait empty and not fall back on number 0.
    state().ResultSeats[1].PicIndex = "";

    DrawnHand();

    EXPECT_EQ(state().HandInProgress, False);
    EXPECT_EQ(hero().Num.Items(), Lines{"           3"});
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE("seat " + std::to_string(j));
        EXPECT_EQ(score().State(j).Items(), Lines{DrawnLine});
        EXPECT_TRUE(score().State(j + 4).Items().empty());
        EXPECT_EQ(score().ID[j].ForeColor(), RGB(255, 0, 0));
        EXPECT_EQ(score().State(j).ForeColor(), RGB(0, 0, 0));
        EXPECT_EQ(score().ID[j].Caption(), Names[j]);
        EXPECT_EQ(score().Tou[j].GetPicture(), j == 1 ? Picture{} : Avatar(j * 5));
        EXPECT_EQ(hero().Grade(j).Items(), Lines{"        0金币"});
    }
    EXPECT_TRUE(score().Visible());
    const std::string history = History();
    EXPECT_NE(history.find("[juNum:3]\r\n"), std::string::npos);
    // In the history the first number is the list and the second the row: list 3 has the drawn
    // line in row 0, and list 4 has no rows.
    EXPECT_NE(history.find("count( 3 )( 0 )=" + DrawnLine + "\r\n"), std::string::npos);
    EXPECT_NE(history.find("count( 4 )=0\r\n"), std::string::npos);
    // The colour is stored as one number with red in the lowest byte, so RGB(255, 0, 0) is written
    // as 255.
    EXPECT_NE(history.find("count( 2 ) IDColor=255\r\n"), std::string::npos);

    EXPECT_EQ(main().Sysmsg(0).Items(), Lines{"请点击【继续】按钮继续游戏！"});
    EXPECT_EQ(main().Sysmsg(1).Items(), Lines{"游戏将在15秒内开始"});
    EXPECT_EQ(state().BarButtonDisabled[BarStart], False);
    EXPECT_EQ(state().TableResetDone, False);
    EXPECT_TRUE(state().ReadyCountdownOn);
    EXPECT_EQ(state().CountdownSeconds, 10);
    EXPECT_EQ(main().Number.Caption(), "10");
    EXPECT_TRUE(main().Number.Visible());
    EXPECT_TRUE(main().Time_Img.Visible());
    // Cleared once the hand has been shown, so that a player-left message held back until then can
    // go on.
    EXPECT_EQ(state().HandOver, False);
}

TEST_F(HandResultTest, ADrawnHandIsShownWatchingOrHiddenWithoutWhatThoseLeaveOut) {
    struct Case {
        const char* name;
        Flag watching, hidden;
        bool shown, counted_down;
    };
    // The two conditions are independent: watching leaves out the countdown but shows the window,
    // and the hide key does the opposite. The hand is archived in all three cases.
    const Case cases[] = {
        {"playing", False, False, true, true},
        {"watching", True, False, true, false},
        {"hidden by the hide key", False, True, false, true},
    };
    int16_t hand = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one table, so whatever the case before may have shown or started is put
        // back first. The new hand number lets the history search find this case's entry and not
        // an earlier one.
        score().Hide();
        main().Time_Img.SetVisible(false);
        state().ReadyCountdownOn = false;
        state().SpectatorMode = c.watching;
        state().HiddenByHideKey = c.hidden;
        state().HandNumber = ++hand;

        DrawnHand();

        EXPECT_EQ(score().Visible(), c.shown);
        EXPECT_EQ(state().ReadyCountdownOn, c.counted_down);
        EXPECT_EQ(main().Time_Img.Visible(), c.counted_down);
        EXPECT_EQ(main().Sysmsg(1).Items(), Lines{"游戏将在15秒内开始"});
        EXPECT_EQ(state().HandOver, False);
        EXPECT_NE(History().find("[juNum:" + std::to_string(hand) + "]"), std::string::npos);
    }
}

// A hand reloaded from the history while the results come in must not end up in the new one.
TEST_F(HandResultTest, AHandReloadedBetweenTheResultsLeavesNoLinesInTheDrawnHand) {
    for (int k = 0; k < 8; ++k) {
        score().State(k).AddItem("房间底金:  100");
        score().State(k).AddItem("older " + std::to_string(k));
    }
    // Stores the lines as hand 1 and then empties the lists, so that the older lines can only come
    // back through the reload below.
    SaveRoundHistory(client_, 1);
    for (int k = 0; k < 8; ++k) score().State(k).Clear();
    state().HandNumber = 2;

    for (int k = 0; k < 3; ++k) Result(SeatBits[k]);
    // Loading comes after three results have each emptied their seat's lists and puts old lines
    // back into them. The fourth result therefore has to clear all eight lists, not just those of
    // its own seat.
    LoadRoundHistory(client_, 1);
    Result(SeatBits[3]);

    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("list " + std::to_string(k));
        EXPECT_EQ(score().State(k).Items(), k < 4 ? Lines{DrawnLine} : Lines{});
    }
    const std::string history = History();
    // Cuts the text from the entry of hand 2 onward, since hand 1 rightly contains the older
    // lines. If hand 2 were not there, substr would throw and the test would fail here.
    const std::string second = history.substr(history.find("[juNum:2]"));
    EXPECT_EQ(second.find("older"), std::string::npos);
    EXPECT_NE(second.find("count( 0 )=1\r\n"), std::string::npos);
}

// Runs at the scale given as parameter. Its SetUp replaces the one of the base class, so it has to
// fill in the seats itself.
class DrawnHandCountdownTest : public HandResultTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        NewTable(GetParam());
        for (int j = 0; j < 4; ++j) state().ResultSeats[j] = {Names[j], "0"};
    }
};

// The clock at (938, 240) of the design, its digits 48 and 5 pixels into it, both scaled and
// rounded halves to even.
TEST_P(DrawnHandCountdownTest, TheClockStandsAtTheTablesRight) {
    // Moves the clock away from its place, so that the position found afterwards has to come from
    // the drawn hand.
    main().Time_Img.Move(1, 1);
    DrawnHand();
    const bool full = GetParam() == FullScale;
    EXPECT_EQ(main().Time_Img.Left(), full ? 938 : 733);
    EXPECT_EQ(main().Time_Img.Top(), full ? 240 : 188);
    EXPECT_EQ(main().Number.Left(), full ? 986 : 770);
    EXPECT_EQ(main().Number.Top(), full ? 245 : 192);
}

// The last argument names the two runs Full and Small in the test output instead of numbering
// them.
INSTANTIATE_TEST_SUITE_P(BothScales, DrawnHandCountdownTest, ::testing::Values(FullScale, SmallScale),
                         [](const auto& info) { return info.param == FullScale ? "Full" : "Small"; });

TEST_F(HandResultTest, TheBaoTileIsTurnedUpUnlessTheOwnSeatHasSeenIt) {
    constexpr int16_t BaoImage = 30;
    const int16_t back = StandingBack(ViewOwnLying);
    struct Case {
        const char* name;
        TileCode bao;
        Flag seen;
        int picture;
    };
    const Case cases[] = {
        {"not seen yet", 0x16, False, TilePictureIndex(ViewOwnStanding, 0x16)},
        {"seen after the own ting", 0x16, True, back},
        {"no bao tile this hand", -1, False, back},
    };
    // Each case sends one result on the same table, three in all. A fourth case would make its
    // message the deciding one and show a drawn hand, unless the count is put back or a new table
    // is set up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The image is painted with its back again for every case, because the first case turns it
        // up.
        PaintTile(client_, BaoImage, back);
        state().BaoWallSlot = BaoImage;
        state().BaoTile = c.bao;
        state().BaoRevealedToOwn = c.seen;
        Result(SeatBits[2]);
        EXPECT_EQ(PictureIndex(BaoImage), c.picture);
    }
}

TEST_F(HandResultTest, TheFirstRevealWithWallTilesPlacesThemAtTheEndsOfTheWall) {
    struct Case {
        const char* name;
        int16_t back, front;
        std::string codes;
        uint8_t count;
        std::vector<int16_t> images;
    };
    // The first two tiles come from the back of the wall and the rest from its front. From an even
    // image the back goes on to the next one, 0 to 1; from an odd one it goes three down, 111 to
    // 108. The front moves up and wraps after 111, so a front of 111 gives 111, 0, 1.
    const Case cases[] = {
        {"an odd back image", 111, 40, "21 47 00 00 00", 2, {111, 108}},
        {"an even back image", 0, 40, "21 47 00 00 00", 2, {0, 1}},
        {"five tiles, the front wrapping", 50, 111, "21 47 11 12 13", 5, {50, 51, 111, 0, 1}},
        {"three tiles", 20, 7, "21 47 11 00 00", 3, {20, 21, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        // What the new hand's wall building clears.
        static_cast<WallBuildTables&>(state()) = WallBuildTables{};
        state().WallBack = c.back;
        state().WallFront = c.front;
        // The own seat's tiles stay as they are, and its reveal still names the wall's.
        Reveal(SeatBits[0], "@16=\"" + c.codes + "\"");
        // Zero codes are not counted, so 21 47 00 00 00 makes 2.
        EXPECT_EQ(state().EndWallCount, c.count);
        for (size_t k = 0; k < c.images.size(); ++k) EXPECT_EQ(state().EndWallImages[k], c.images[k]) << k;
        EXPECT_EQ(state().EndWallCodes[0], 0x21);
        EXPECT_EQ(state().EndWallCodes[1], 0x47);
    }
}

TEST_F(HandResultTest, OnlyTheFirstRevealThatNamesWallTilesIsKept) {
    state().WallBack = 60;
    state().WallFront = 10;
    Reveal(SeatBits[1], "p3=0x0121");
    // A reveal without wall tiles still writes the two images at the back, 60 and 61, but leaves
    // the count at 0, and so a later reveal can still replace them.
    EXPECT_EQ(state().EndWallCount, 0);
    EXPECT_EQ(state().EndWallImages[0], 60);
    EXPECT_EQ(state().EndWallImages[1], 61);

    state().WallBack = 70;
    Reveal(SeatBits[2], "p3=0x0122 @16=\"21 00 11 12 00\"");
    // The codes that are not zero, 0x21, 0x11 and 0x12, give the count of 3, while the table keeps
    // the zero between them in its place.
    EXPECT_EQ(state().EndWallCount, 3);
    EXPECT_EQ(Entries(state().EndWallImages), (std::vector<int16_t>{70, 71, 10, 0, 0}));

    state().WallBack = 80;
    Reveal(SeatBits[3], "p3=0x0123 @16=\"29 29 29 29 29\"");
    // With the count no longer 0, neither the new codes nor the new wall back of 80 may change
    // anything.
    EXPECT_EQ(state().EndWallCount, 3);
    EXPECT_EQ(Entries(state().EndWallCodes), (std::vector<int16_t>{0x21, 0, 0x11, 0x12, 0}));
    EXPECT_EQ(state().EndWallImages[0], 70);
}

TEST_F(HandResultTest, ARevealStopsTheTurnCountdownWhileItsClockShows) {
    for (bool clock_shown : {true, false}) {
        SCOPED_TRACE(clock_shown ? "the clock shows" : "no clock");
        state().TurnTimeLimit = 15;
        state().CountdownSeconds = 3;
        state().TurnCountdownOn = true;
        main().Time_Img.SetVisible(clock_shown);
        main().Number.SetVisible(true);

        Reveal(SeatBits[1], "p3=0x0121");

        // With the clock showing, the seconds go back to the turn limit of 15 and the countdown
        // stops. Without it the reveal leaves the running countdown, its 3 seconds and its digits
        // alone.
        EXPECT_EQ(state().CountdownSeconds, clock_shown ? 15 : 3);
        EXPECT_EQ(state().TurnCountdownOn, !clock_shown);
        EXPECT_FALSE(main().Time_Img.Visible());
        EXPECT_EQ(main().Number.Visible(), !clock_shown);
    }
}

TEST_F(HandResultTest, ADetailFillsItsSeatsRows) {
    struct Case {
        const char* name;
        int p0, p1, p3;
        int16_t stake, currency;
    };
    // The stake is p0 * 256 + p1, both signed: 256 + 44 = 300 and 256 - 56 = 200. It is held to 16
    // bits, so 200 * 256 = 51200 is stored as 32767 and -51201 as -32768.
    const Case cases[] = {
        {"a stake of 300", 1, 44, 1, 300, 1},
        {"a negative low word subtracts", 1, -56, 1, 200, 1},
        {"a negative high word", -1, 0, -2, -256, -2},
        {"above 16 bits", 200, 0, 0, 32767, 0},
        {"below 16 bits", -200, -1, 0, -32768, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Detail(8, "p0=" + std::to_string(c.p0) + " p1=" + std::to_string(c.p1) + " p3=" + std::to_string(c.p3) +
                      " @16=\"07 ff\" @114=fe");
        const FixedTable<int16_t, 101>& rows = state().SettlementDetail[2];
        EXPECT_EQ(rows[0], c.stake);
        EXPECT_EQ(rows[1], c.currency);
        // Rows 2 to 100 hold message bytes 16 to 114 one to one, as unsigned values: ff is stored
        // as 255, and byte 114 lands in row 100.
        EXPECT_EQ(rows[2], 7);
        EXPECT_EQ(rows[3], 255);
        EXPECT_EQ(rows[4], 0);
        EXPECT_EQ(rows[100], 254);
        // Without this the fourth case would be the fourth detail and would set off the showing of
        // a won hand.
        state().ScoreDetailCount = 0;
    }
}

TEST_F(HandResultTest, ASecondDetailForOneSeatOverwritesItAndStillCounts) {
    Detail(1, "p0=1 p1=44 @16=\"01 02 03\" @50=09");
    Detail(1, "p0=0 p1=5 @16=\"04\"");
    const FixedTable<int16_t, 101>& rows = state().SettlementDetail[1];
    EXPECT_EQ(rows[0], 5);
    EXPECT_EQ(rows[2], 4);
    EXPECT_EQ(rows[3], 0);
    // The first detail put 9 here, from byte 50. The second one does not mention that byte, so it
    // arrives as 0 and has to overwrite the row.
    EXPECT_EQ(rows[36], 0);
    EXPECT_EQ(state().ScoreDetailCount, 2);
}

TEST_F(HandResultTest, TheFourthDetailShowsTheWonHandOrHandsItToThePlugin) {
    // The round without the plug-in has to come first, because nothing in the loop takes the
    // recording plug-in out again.
    for (bool with_plugin : {false, true}) {
        SCOPED_TRACE(with_plugin ? "with the plug-in" : "without");
        RecordingPlugin* plugin = with_plugin ? &RunRecordingPlugin(state()) : nullptr;
        LeaveOldPrizes();
        state().ResultDisplayPending = False;
        state().ResultStage = ResultPhase::None;

        for (int k = 0; k < 3; ++k) Detail(SeatBits[k]);
        EXPECT_EQ(state().ScoreDetailCount, 3);
        EXPECT_EQ(state().ResultDisplayPending, False);
        if (plugin) {
            EXPECT_TRUE(plugin->calls.empty());
        }

        // Repeats a seat and leaves the fourth one out: as with the results, the fourth message
        // decides, whichever seat it is about.
        Detail(SeatBits[1]);
        EXPECT_EQ(state().ScoreDetailCount, 0);
        EXPECT_EQ(state().DrawnHand, False);
        if (plugin) {
            EXPECT_EQ(plugin->calls, Lines{"InitShowEnd"});
            EXPECT_EQ(state().ResultDisplayPending, True);
            EXPECT_EQ(state().ResultStage, ResultPhase::InBoxPhase);
            ExpectPrizesCleared();
        } else {
            EXPECT_EQ(state().ResultDisplayPending, False) << "shown already";
            EXPECT_NE(state().ResultStage, ResultPhase::InBoxPhase);
        }
    }
}

// A won hand the client shows itself is settled there and then. The plug-in object can outlive
// its use (a profile that switches it off leaves it loaded and polled), and what serves a result
// held for it must find nothing left to show.
TEST_F(HandResultTest, AWonHandShownAtOnceIsNotShownOrSettledAgain) {
    struct Case {
        const char* name;
        std::function<void(RecordingPlugin&)> serve;
    };
    // Each entry is a different way of reaching a result that is still waiting for the plug-in.
    // Neither may find one here, because the hand has already been shown.
    const Case cases[] = {
        {"the heartbeat's plug-in part", [&](RecordingPlugin&) { ServePlugin(client_); }},
        {"a player the plug-in refuses",
         [&](RecordingPlugin& plugin) {
             plugin.userinfo_answer = false;
             Dispatch("cmd=20 seat=4 text@16=p3 text@168=p3 @96=e8 @97=03 @255=01");
         }},
    };
    int16_t hand = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlugin& plugin = RunRecordingPlugin(state());
        // The object is there and is polled, but its state is not Running, so the client has to
        // show the hand itself.
        state().PropPluginState = PluginState::Unavailable;
        state().PluginPollOn = True;
        state().HandNumber = ++hand;
        for (int j = 0; j < 4; ++j) state().PlayerProfiles[j].Coins = 1000;

        // The own seat gains 300 coins and the three others lose 100 each, so a second settlement
        // would show in the own coins.
        Result(SeatBits[0], "p1=1 le64@16=20 @25=01 le64@26=300");
        for (int k = 1; k < 4; ++k) Result(SeatBits[k], "p1=0 le64@16=20 @25=00 le64@26=100");
        for (uint8_t bit : SeatBits) Detail(bit, "p0=0 p1=100 @28=01 le64@36=300");
        // The hand list grows by one per case, so it has as many entries as the hand number. If
        // this fails the test stops, since the comparisons below only make sense for a hand that
        // was shown.
        ASSERT_EQ(hero().Num.ListCount(), hand) << "shown at once";
        // Coins, grades and history are copied before the second attempt, so that they can be
        // compared with what it leaves.
        const auto coins = state().PlayerProfiles[0].Coins;
        const auto own_grades = hero().Grade(0).Items();
        const std::string history = History();

        c.serve(plugin);

        EXPECT_EQ(hero().Num.ListCount(), hand);
        EXPECT_EQ(hero().Grade(0).Items(), own_grades);
        EXPECT_EQ(state().PlayerProfiles[0].Coins, coins);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both histories in full.
        EXPECT_TRUE(History() == history) << "the hand was archived again";
    }
}

// Whether the note is shown is the fourth detail's to say, not the message that happens to come
// last before the result is shown.
TEST_F(HandResultTest, TheFourthDetailDecidesWhetherTheNoteIsShown) {
    struct Case {
        const char* name;
        int earlier, fourth;
    };
    const Case cases[] = {{"shown by the fourth", 0, 1}, {"not by the earlier ones", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plug-in keeps the result waiting after the fourth detail, which leaves room for
        // another message before the hand is shown.
        RunRecordingPlugin(state());
        for (int k = 0; k < 3; ++k) Detail(SeatBits[k], "p2=" + std::to_string(c.earlier));
        Detail(SeatBits[3], "p2=" + std::to_string(c.fourth));
        // Carries the opposite value in the same field. Code that read p2 from the latest message,
        // and not the value kept from the fourth detail, would fail in both cases.
        Dispatch("cmd=46 seat=2 p2=" + std::to_string(c.earlier));
        EXPECT_EQ(state().HandNoteShown, c.fourth);
    }
}

}  // namespace
}  // namespace hovk::test
