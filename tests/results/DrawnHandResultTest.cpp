// A drawn hand's result after the plug-in's treasure-box phase: the columns, the box prize of a
// seat, the history row and file, the countdown, the plug-in's stop, and what an older hand
// left in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "connection/PluginPolling.h"
#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "core/IniFile.h"
#include "results/HandHistory.h"
#include "table/TableLayout.h"
#include "results/ResultWindows.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using Lines = std::vector<std::string>;
using test::RecordingPlugin;

// The window's line keeps these six leading blanks, but a value read back through Stored comes
// without them. The history checks below therefore spell the text out and do not use this
// constant.
const std::string Drawn = "      黄  庄";

// Every test starts at the same moment: hand 3 was drawn, the box phase is still running and no
// result is shown yet. A test then adds its own prize, flag or leftover and triggers the display,
// directly or through the heartbeat.
class DrawnHandResultTest : public test::ClientTest {
protected:
    // Each seat gets its own figures, so a value booked to the wrong seat shows up: coins run
    // 1000, 2000, 3000, 4000 and totals 0, -50, -100, -150.
    DrawnHandResultTest() {
        state().ScaleX = state().ScaleY = 1;
        BuildPictureTables(client_);
        LayoutTablePanels(client_);
        MainWindow& m = client_.Main();
        m.Move(0, 0, 15360, 11520);
        m.Pic1.Move(120, 300, 15120, 11100);
        state().HandNumber = 3;
        for (int seat = 0; seat < 4; ++seat) {
            state().PlayerProfiles[seat].Coins = 1000 * (seat + 1);
            state().TotalScore[seat] = -50 * seat;
            // Left from the hand before; a drawn hand scores nothing.
            state().HandScore[seat] = 70;
        }
        // These flags start at the opposite of what the finished display must leave, so the checks
        // prove that each was really written and did not just happen to be right.
        state().HandInProgress = True;
        state().TableResetDone = True;
        state().BarButtonDisabled[BarStart] = True;
        state().ResultStage = ResultPhase::InBoxPhase;
        state().DrawnHand = True;
    }

    ScoreForm& score() { return Score(client_); }
    HeroForm& hero() { return Hero(client_); }
    MainWindow& main() { return client_.Main(); }

    RecordingPlugin& RunPlugin() { return test::RunRecordingPlugin(state()); }

    // Opens the file anew for each key and so tells what is on disk, whatever the window shows.
    // The section is fixed to hand 3, the number set in the constructor.
    std::string Stored(const std::string& key) {
        return classIniFile{HistoryFilePath(client_)}.GetIniKey("juNum:3", key);
    }
};

TEST_F(DrawnHandResultTest, WithoutAPrizeEveryColumnIsDrawnAndNothingChanges) {
    ShowDrawnHandResult(client_);

    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        // Lists 0 to 3 are the seats' long columns and lists 4 to 7 their final-score lines, so
        // seat 2 owns lists 2 and 6.
        EXPECT_EQ(score().State(seat).Items(), Lines{Drawn});
        EXPECT_EQ(score().State(seat + 4).Items(), Lines{"最终分：0金币"});
        EXPECT_EQ(state().HandScore[seat], 0);
        EXPECT_EQ(state().PlayerProfiles[seat].Coins, 1000 * (seat + 1));
        EXPECT_EQ(state().TotalScore[seat], -50 * seat);
        EXPECT_EQ(main().Cash[seat].Caption(), std::to_string(1000 * (seat + 1)) + "金币");
        // The amount is right-aligned in nine places before its unit: eight blanks and 0 here, six
        // blanks and 100 in the prize test.
        EXPECT_EQ(hero().Grade(seat).Items(), Lines{"        0金币"});
        EXPECT_EQ(hero().sumScore[seat].Caption(), std::to_string(-50 * seat) + "金币");
    }
    EXPECT_EQ(hero().Num.Items(), Lines{"           3"});

    EXPECT_TRUE(score().Visible());
    // The window is 9600 by 7200 and is centred on Pic1, not on the main window: 120 + 2760 gives
    // 2880 from the left, 300 + 1950 gives 2250 from the top.
    EXPECT_EQ(score().Left(), 120 + (15120 - 9600) / 2) << "over the table";
    EXPECT_EQ(score().Top(), 300 + (11100 - 7200) / 2);

    // "count( k )" holds the number of lines in list k and "count( k )( j )" its line j, so these
    // three keys cover a long column, its text and a final score.
    EXPECT_EQ(Stored("count( 0 )"), "1");
    EXPECT_EQ(Stored("count( 2 )( 0 )"), "黄  庄");
    EXPECT_EQ(Stored("count( 7 )( 0 )"), "最终分：0金币");

    EXPECT_EQ(state().HandInProgress, False);
    EXPECT_EQ(state().TableResetDone, False);
    EXPECT_EQ(state().BarButtonDisabled[BarStart], False);
    EXPECT_EQ(state().ResultStage, ResultPhase::Shown);
    EXPECT_EQ(main().Sysmsg(0).Items(), Lines{"请点击【继续】按钮继续游戏！"});
    EXPECT_EQ(main().Sysmsg(1).Items(), Lines{"游戏将在15秒内开始"});
    EXPECT_TRUE(state().ReadyCountdownOn);
    EXPECT_EQ(state().CountdownSeconds, 10);
    EXPECT_EQ(main().Number.Caption(), "10");
    EXPECT_TRUE(main().Number.Visible());
}

// The plug-in's prize texts of a drawn hand carry the colour ending a won hand's do.
TEST_F(DrawnHandResultTest, APrizeForOneSeatJoinsItsColumnCoinsAndTotal) {
    // Pieces are separated by "|" and each ends in eight digits for its colour. The digits are cut
    // off before display, and the last piece's 00000255 becomes the colour of the whole list: 255
    // is pure red.
    state().BoxPrizeTexts[2] = "开出宝箱00000000|奖励100金币00000255";
    state().BoxPrizes[2] = 100;
    // This award stands under another index than the seat with the prize, yet the display has to
    // clear it as well.
    state().BoxAwards[1][0] = "award";
    ShowDrawnHandResult(client_);

    EXPECT_EQ(score().State(2).Items(), (Lines{Drawn, "", "开出宝箱", "奖励100金币", ""}));
    EXPECT_EQ(score().State(2).ForeColor(), RGB(255, 0, 0)) << "the last piece's colour";
    EXPECT_EQ(score().State(6).Items(), Lines{"最终分：100金币"});
    // The prize is added to the coins and to the running total alike: seat 2 goes from 3000 to
    // 3100 and from -100 to 0.
    EXPECT_EQ(state().PlayerProfiles[2].Coins, 3100);
    EXPECT_EQ(state().TotalScore[2], 0);
    EXPECT_EQ(main().Cash[2].Caption(), "3100金币");
    EXPECT_EQ(hero().Grade(2).Items(), Lines{"      100金币"});
    EXPECT_EQ(hero().sumScore[2].Caption(), "0金币");
    // Amount, text and award are emptied once they are booked; left standing, they would still be
    // there when a later hand's result is made.
    EXPECT_EQ(state().BoxPrizes[2], 0) << "consumed";
    EXPECT_EQ(state().BoxPrizeTexts[2], "");
    EXPECT_EQ(state().BoxAwards[1][0], "");
    for (int seat : {0, 1, 3}) {
        SCOPED_TRACE(seat);
        EXPECT_EQ(score().State(seat).Items(), Lines{Drawn});
        EXPECT_EQ(score().State(seat + 4).Items(), Lines{"最终分：0金币"});
        EXPECT_EQ(state().PlayerProfiles[seat].Coins, 1000 * (seat + 1));
    }
    // Five lines are stored because the prize adds four to the drawn line: a blank, its two pieces
    // and a closing blank. The blanks count as lines of their own.
    EXPECT_EQ(Stored("count( 2 )"), "5");
    EXPECT_EQ(Stored("count( 2 ) ForeColor"), "255");
}

// Hidden by the hide key the hand is settled and archived unseen; a watcher's is shown but no
// ready countdown starts.
TEST_F(DrawnHandResultTest, HiddenOrWatching) {
    struct Case {
        const char* name;
        bool hidden, watching;
        // What is expected after the display: whether the result window is visible, and whether
        // the ready countdown runs with its number showing. The two are independent, as a hidden
        // result still starts the countdown.
        bool shown, countdown;
    };
    const Case cases[] = {
        {"hidden by the hide key", true, false, false, true},
        {"watching", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases settle hand 3, so the window, the file and the countdown are put back first.
        // Otherwise the second case could pass its "archived" check on the file of the first.
        score().Hide();
        std::filesystem::remove(HistoryFilePath(client_));
        state().HiddenByHideKey = c.hidden ? True : False;
        state().SpectatorMode = c.watching ? True : False;
        state().ReadyCountdownOn = false;
        main().Number.SetVisible(false);

        ShowDrawnHandResult(client_);
        EXPECT_EQ(score().Visible(), c.shown);
        EXPECT_EQ(Stored("count( 1 )( 0 )"), "黄  庄") << "archived";
        EXPECT_EQ(state().ReadyCountdownOn, c.countdown);
        EXPECT_EQ(main().Number.Visible(), c.countdown);
        // In the second case the list still holds the first one's line, so a single line here also
        // shows that the column is refilled and not added to.
        EXPECT_EQ(score().State(0).Items(), Lines{Drawn});
    }
}

// A hand reloaded from the history between the results and this display stays out of it.
TEST_F(DrawnHandResultTest, AnOlderHandInTheWindowIsReplacedNotContinued) {
    // Two old lines go into each of the eight lists. If the display only appended, a list would
    // end up with three lines, and the stored counts below would be 3 instead of 1.
    for (int k = 0; k < 8; ++k) {
        score().State(k).AddItem("房间底金:  100");
        score().State(k).AddItem("最终分：-300金币");
    }
    ShowDrawnHandResult(client_);
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        EXPECT_EQ(score().State(seat).Items(), Lines{Drawn});
        EXPECT_EQ(score().State(seat + 4).Items(), Lines{"最终分：0金币"});
    }
    EXPECT_EQ(Stored("count( 0 )"), "1");
    EXPECT_EQ(Stored("count( 4 )"), "1");
}

// After the box phase the heartbeat shows the drawn hand; a player's leaving held behind the
// hand must not stay held, nor a turn's countdown run on.
TEST_F(DrawnHandResultTest, TheHeartbeatsDrawnHandEndsTheHandsHolds) {
    RecordingPlugin& plugin = RunPlugin();
    state().PluginPollOn = True;
    state().ResultDisplayPending = True;
    state().HandOver = True;
    state().TurnCountdownOn = true;
    // One heartbeat with polling on and a display pending has to reach the same result as a direct
    // call, and in addition release the hold and stop the turn's countdown.
    ServePlugin(client_);

    EXPECT_EQ(score().State(0).Items(), Lines{Drawn});
    EXPECT_EQ(state().HandOver, False);
    EXPECT_FALSE(state().TurnCountdownOn);
    EXPECT_EQ(state().ResultStage, ResultPhase::Shown);
    // The call is searched for anywhere in the record, so the plug-in may get other calls in the
    // same heartbeat.
    EXPECT_NE(std::find(plugin.calls.begin(), plugin.calls.end(), "InitShowNext(false)"), plugin.calls.end());
}

// The own coins ran short during the box phase: the plug-in is stopped once the result shows.
TEST_F(DrawnHandResultTest, AnExitAskedForDuringTheBoxPhaseStopsThePlugin) {
    struct Case {
        const char* name;
        // A stop is expected only where an exit is pending and the plug-in still runs. The stage,
        // however, depends on the pending exit alone: it falls to None even when the plug-in is
        // already gone.
        bool exit_pending, running;
        bool stopped;
        ResultPhase stage;
    };
    const Case cases[] = {
        {"exit pending, plug-in running", true, true, true, ResultPhase::None},
        {"exit pending, plug-in gone", true, false, false, ResultPhase::None},
        {"no exit pending", false, true, false, ResultPhase::Shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The plug-in is run again for each case, since the first one leaves it off and the
        // InitExit(0) recorded there must not count in the third.
        RecordingPlugin& plugin = RunPlugin();
        if (!c.running) state().PropPluginState = PluginState::Off;
        state().PluginExitPending = c.exit_pending ? True : False;
        state().ResultStage = ResultPhase::InBoxPhase;

        ShowDrawnHandResult(client_);
        const bool stopped = std::find(plugin.calls.begin(), plugin.calls.end(), "InitExit(0)") != plugin.calls.end();
        EXPECT_EQ(stopped, c.stopped);
        // A state above Off means running. Only the third case ends that way: the first is stopped
        // by the display and the second was off before it.
        EXPECT_EQ(state().PropPluginState > PluginState::Off, c.running && !c.stopped);
        EXPECT_EQ(state().ResultStage, c.stage);
        EXPECT_EQ(state().PluginExitPending, c.exit_pending ? True : False) << "left for the next hand";
    }
}

}  // namespace
}  // namespace hovk
