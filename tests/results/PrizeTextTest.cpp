// The prop label: display widths, the prize count-up and its final amounts in the label, the
// chat history and the ticker, the plug-in's own messages and their lifetime, and a result
// held for the plug-in when a refused player stops it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "chat/ChatWindows.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using Lines = std::vector<std::string>;

// Drives the prop label through three routes and reads back what the label, chat history, ticker
// and timer hold afterwards. The count-up goes through ShowPrizeText, where step -1 lays the label
// out and steps 1 to PrizeSteps fill it. Plug-in messages go through ShowPropMessage and are aged
// by PropMessageTick. The last fixture sends a player-arrival message that the recording plug-in
// refuses, and checks whether a held hand result appears. The routes share the client state, so
// loops over cases put back the fields an earlier pass changed.
class PrizeTextTest : public test::ClientTest {
protected:
    // The first number is the middle of the label and the second its top edge: a label 196 wide
    // ends up with Left 402 and Top 300. Ten steps make the expected captions easy to work out, a
    // prize of 1000 rising by 100.
    PrizeTextTest() {
        state().PropBoxInfo.PrizeLabelCentre = {500, 300};
        state().PrizeSteps = 10;
    }

    Label& label() { return main().LbProp; }
    Lines History() { return Talk(client_).Text1.Items(); }

    // The count-up from its layout to its final amounts, as the prop timer runs it.
    std::vector<std::string> CountUp() {
        // Step -1 has to come first, since it sizes the label and empties its caption. One caption
        // is taken after each later step, so captions[0] belongs to step 1 and captions.back() to
        // the final amounts.
        std::vector<std::string> captions;
        ShowPrizeText(client_, -1);
        for (int16_t step = 1; step <= state().PrizeSteps; ++step) {
            ShowPrizeText(client_, step);
            captions.push_back(label().Caption());
        }
        return captions;
    }
};

// Units are display columns, not bytes or characters: the nine Chinese characters of the prompt
// take 27 bytes in UTF-8 but measure 18. A character GBK lacks still counts two, so the letter and
// the emoji give 1 + 2 = 3.
TEST_F(PrizeTextTest, DoubleByteCharactersMeasureTwoUnits) {
    struct Case {
        const char* name;
        std::string text;
        int units;
    };
    const Case cases[] = {
        {"the box prompt", "请选择一个宝箱打开", 18},
        {"plain letters", "abc", 3},
        {"empty", "", 0},
        {"mixed", "a金b", 4},
        {"a character GBK cannot hold counts as wide", "a😀", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MeasureTextUnits(c.text), c.units);
    }
}

// Step k shows (k - 1) * 100 up to step 9, which shows 800; step 10 then jumps to the exact 1000.
// The amounts are padded to the four digits of the final one, so the text keeps its length while
// it counts.
TEST_F(PrizeTextTest, OnePrizeCountsUpInEqualStepsAndEndsExact) {
    state().BoxPrizes[0] = 1000;
    state().BoxAwards[0][0] = "你获得";
    const std::vector<std::string> captions = CountUp();
    const std::vector<std::string> expected = {"你获得   0金币", "你获得 100金币", "你获得 200金币", "你获得 300金币",
                                               "你获得 400金币", "你获得 500金币", "你获得 600金币", "你获得 700金币",
                                               "你获得 800金币", "你获得1000金币"};
    EXPECT_EQ(captions, expected);
    EXPECT_TRUE(label().Visible());
    EXPECT_EQ(label().ForeColor(), RGB(255, 255, 0));
    EXPECT_EQ(label().GetAlignment(), Alignment::Center);
    EXPECT_EQ(History(), Lines{"你获得1000金币"});
    EXPECT_EQ(main().Sysmsg(0).Items(), Lines{"你获得1000金币"});
}

// A prize line measures its caption plus the digits of its amount, an extra line just its text;
// the widest plus 4, times 14, is the width. With 12345 and "bb" that is 5 + 2 + 4 = 11 units, or
// 154. For the height a prize counts as two lines and an extra line as one, giving 50, 90 or 120
// for two, three or four lines.
TEST_F(PrizeTextTest, TheLabelIsSizedByItsWidestLineAndItsLineCount) {
    struct Case {
        const char* name;
        std::vector<double> prizes;
        std::vector<std::string> names, extras;
        float width, height;
    };
    const std::vector<Case> cases = {
        // 4 digits + 6 units of caption, 4 units to spare.
        {"one prize: two lines", {1000, 0, 0, 0}, {"你获得", "", "", ""}, {"", "", "", ""}, 14 * 14, 50},
        {"a prize and an extra line: three", {1000, 0, 0, 0}, {"你获得", "", "", ""}, {"钥匙一把", "", "", ""}, 14 * 14, 90},
        {"a wide extra line sets the width", {5, 0, 0, 0}, {"", "", "", ""}, {"", "", "abcdefghijklmnopqrst", ""}, 24 * 14,
         90},
        {"extra lines alone", {0, 0, 0, 0}, {"", "", "", ""}, {"", "a|b", "", ""}, 5 * 14, 50},
        {"two prizes: four lines", {7, 0, 12345, 0}, {"a", "", "bb", ""}, {"", "", "", ""}, 11 * 14, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four seats are rewritten in each pass, so that no prize or extra line of the case
        // before can widen the label.
        for (int s = 0; s < 4; ++s) {
            state().BoxPrizes[s] = c.prizes[s];
            state().BoxAwards[0][s] = c.names[s];
            state().BoxAwards[1][s] = c.extras[s];
        }
        // The old caption makes the final check mean something: the layout step must empty the
        // label before the first amount is drawn.
        label().SetCaption("old");
        ShowPrizeText(client_, -1);
        EXPECT_EQ(label().Width(), c.width);
        EXPECT_EQ(label().Height(), c.height);
        EXPECT_EQ(label().Left(), 500 - c.width / 2);
        EXPECT_EQ(label().Top(), 300);
        EXPECT_EQ(label().Caption(), "");
    }
}

// The history names the coins on the first line only; each seat's extra lines follow its prize
// line, and a seat with extra lines but no prize has no prize line at all.
TEST_F(PrizeTextTest, FinalAmountsGoToTheHistoryAndTheTickerAsOneEntry) {
    // Seat 1 has a prize and two extra lines split at the bar, seat 2 an extra line without a
    // prize, and seat 3 a prize only. Both amounts are padded to the four digits of 1200, which is
    // why 50 appears with two spaces before it.
    state().BoxPrizes[1] = 50;
    state().BoxAwards[0][1] = "下家";
    state().BoxAwards[1][1] = "宝石|钥匙";
    state().BoxAwards[1][2] = "对家的奖励";
    state().BoxPrizes[3] = 1200;
    state().BoxAwards[0][3] = "上家";
    const std::vector<std::string> captions = CountUp();

    EXPECT_EQ(captions[0], "下家   0金币\r\n上家   0金币") << "only prize lines count up";
    EXPECT_EQ(captions.back(), "下家  50金币\r\n宝石\r\n钥匙\r\n对家的奖励\r\n上家1200金币");
    EXPECT_EQ(History(), (Lines{"下家  50金币", "宝石", "钥匙", "对家的奖励", "上家1200"}));
    // The ticker joins the lines with spaces into one entry and keeps the coin word on both
    // prizes, unlike the history, where the second prize line ends at its number.
    EXPECT_EQ(main().Sysmsg(0).Items(), Lines{"下家  50金币 宝石 钥匙 对家的奖励 上家1200金币"});
    EXPECT_TRUE(main().Sysmsg(1).Items().empty());
    EXPECT_TRUE(state().BoxPrizeLines.empty());
}

// NaN and infinity are treated as no prize at all, so neither seat gets a prize line or affects
// the padding. Seat 2 still shows its extra line, because extra lines do not depend on the amount.
TEST_F(PrizeTextTest, APrizeThatIsNoNumberCountsNothing) {
    state().BoxPrizes[0] = std::numeric_limits<double>::quiet_NaN();
    state().BoxPrizes[2] = std::numeric_limits<double>::infinity();
    state().BoxAwards[1][2] = "一把钥匙";
    const std::vector<std::string> captions = CountUp();
    EXPECT_EQ(captions.back(), "一把钥匙");
    EXPECT_EQ(History(), Lines{"一把钥匙"});
}

class PropMessageTest : public PrizeTextTest {
protected:
    // The order of the values matters: layout is width, height, left and top; params is timer
    // interval, ticks to live, font size, colour and alignment.
    void Show(std::vector<int32_t> params, std::vector<int32_t> layout = {200, 40, 10, 20}) {
        ShowPropMessage(client_, "道具消息", layout, params);
    }
};

// With three ticks to live, the first two leave the label up and arm the timer again; the third
// hides it, empties the caption and leaves the timer off.
TEST_F(PropMessageTest, AMessageLivesItsTicksAndThenLeavesTheTable) {
    Show({80, 3, 12, RGB(0, 128, 255), 1});
    EXPECT_EQ(label().Caption(), "道具消息");
    EXPECT_TRUE(label().Visible());
    EXPECT_EQ(label().Width(), 200);
    EXPECT_EQ(label().Height(), 40);
    EXPECT_EQ(label().Left(), 10);
    EXPECT_EQ(label().Top(), 20);
    EXPECT_EQ(label().Font().size, 12);
    EXPECT_EQ(label().ForeColor(), RGB(0, 128, 255));
    EXPECT_EQ(label().GetAlignment(), Alignment::Right);
    EXPECT_EQ(main().TimerProp.Interval(), 80);
    EXPECT_TRUE(main().TimerProp.Enabled());
    EXPECT_TRUE(state().PropMessageOn);

    for (int tick = 1; tick <= 2; ++tick) {
        SCOPED_TRACE(tick);
        // PropMessageTick has to turn the timer back on itself while ticks remain, or the message
        // would stay on the table for good.
        main().TimerProp.SetEnabled(false);  // every tick of the prop timer starts so
        PropMessageTick(client_);
        EXPECT_TRUE(label().Visible());
        EXPECT_TRUE(main().TimerProp.Enabled());
    }
    main().TimerProp.SetEnabled(false);
    PropMessageTick(client_);
    EXPECT_FALSE(label().Visible());
    EXPECT_EQ(label().Caption(), "");
    EXPECT_FALSE(main().TimerProp.Enabled());
    EXPECT_FALSE(state().PropMessageOn);
    EXPECT_EQ(state().PropMessageTicks, 0);
}

// A lifetime needs both an interval and a tick count above zero. With either at zero or below, the
// message is still shown, but no timer starts and PropMessageOn stays off, so nothing counts it
// down.
TEST_F(PropMessageTest, AMessageWithoutIntervalOrTicksStays) {
    const std::vector<std::vector<int32_t>> params = {{0, 3, 12, 0, 0}, {80, 0, 12, 0, 0}, {-5, -1, 12, 0, 0}};
    for (const auto& p : params) {
        SCOPED_TRACE(::testing::PrintToString(p));
        main().TimerProp.SetEnabled(false);
        state().PropMessageOn = False;
        Show(p);
        EXPECT_TRUE(label().Visible());
        EXPECT_EQ(label().Caption(), "道具消息");
        EXPECT_FALSE(main().TimerProp.Enabled());
        EXPECT_FALSE(state().PropMessageOn);
    }
}

// Font sizes are held between 6 and 72, and sizes below zero become 0, while a negative left
// position is kept. Alignment 0 is left, 1 right and 2 centre, and other values fall back to left.
// A colour outside 0 to 0xFFFFFF is dropped and the label keeps the one it had.
TEST_F(PropMessageTest, ThePluginsValuesAreKeptInBounds) {
    const Color before = RGB(1, 2, 3);
    struct Case {
        const char* name;
        std::vector<int32_t> layout, params;
        float width, height, font;
        Color colour;
        Alignment alignment;
    };
    const std::vector<Case> cases = {
        {"a tiny font", {200, 40, 10, 20}, {0, 0, 1, 0xFF, 2}, 200, 40, 6, 0xFF, Alignment::Center},
        {"a huge font", {200, 40, 10, 20}, {0, 0, 500, 0xFF, 0}, 200, 40, 72, 0xFF, Alignment::Left},
        {"an alignment that is none", {200, 40, 10, 20}, {0, 0, 12, 0xFF, 3}, 200, 40, 12, 0xFF, Alignment::Left},
        {"a negative alignment", {200, 40, 10, 20}, {0, 0, 12, 0xFF, -1}, 200, 40, 12, 0xFF, Alignment::Left},
        {"a colour beyond white keeps the label's", {200, 40, 10, 20}, {0, 0, 12, 0x1000000, 1}, 200, 40, 12, before,
         Alignment::Right},
        {"a negative colour keeps the label's", {200, 40, 10, 20}, {0, 0, 12, -1, 1}, 200, 40, 12, before,
         Alignment::Right},
        {"negative sizes", {-200, -40, -10, -20}, {0, 0, 12, 0, 1}, 0, 0, 12, 0, Alignment::Right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The colour is put back for each case because the two bad-colour cases expect the label's
        // previous colour, which an earlier case would have changed.
        label().SetForeColor(before);
        ShowPropMessage(client_, "道具消息", c.layout, c.params);
        EXPECT_EQ(label().Width(), c.width);
        EXPECT_EQ(label().Height(), c.height);
        EXPECT_EQ(label().Left(), c.layout[2]);
        EXPECT_EQ(label().Font().size, c.font);
        EXPECT_EQ(label().ForeColor(), c.colour);
        EXPECT_EQ(label().GetAlignment(), c.alignment);
    }
}

// The first call is one layout value short and the second one parameter short. Each must be
// dropped as a whole, before the caption, the visibility or the timer is touched.
TEST_F(PropMessageTest, AnItemWithTooFewValuesIsIgnored) {
    label().SetCaption("before");
    label().SetVisible(false);
    ShowPropMessage(client_, "道具消息", {200, 40, 10}, {80, 3, 12, 0, 0});
    ShowPropMessage(client_, "道具消息", {200, 40, 10, 20}, {80, 3, 12, 0});
    EXPECT_EQ(label().Caption(), "before");
    EXPECT_FALSE(label().Visible());
    EXPECT_FALSE(main().TimerProp.Enabled());
}

// A refused player stops the plug-in; a hand result it held must not be lost with it.
class HeldResultTest : public test::ClientTest {
protected:
    // The seat bits are deliberately not in seat order: the arriving message carries seat value 4,
    // which is the bit of seat 3. Coins run from 1000 to 4000, so a prize credited to the wrong
    // seat would show.
    void SetUp() override {
        Start(DirectLine(test::RefusingPort()));
        const uint8_t bits[] = {2, 1, 8, 4};
        for (int seat = 0; seat < 4; ++seat) {
            state().SeatHands[seat].SeatBit = bits[seat];
            state().PlayerProfiles[seat].Coins = 1000 * (seat + 1);
        }
        state().HandNumber = 3;
        state().HandInProgress = True;
        state().DrawnHand = True;
        state().HandOver = True;
        state().PropsSwitch = 1;
    }

    // Runs a new plug-in that answers no to the player's data, then delivers that player. The
    // closing assertion confirms that the refusal took effect, but a failure there leaves only
    // this helper, and the calling test goes on.
    void RefusedPlayerArrives() {
        test::RecordingPlugin& plugin = test::RunRecordingPlugin(state());
        plugin.userinfo_answer = false;
        main().TimerBong.SetEnabled(false);
        DecodeAndDispatch("cmd=20 seat=4 text@16=p3-name text@48=w3 text@168=p3 @96=e8 @97=03");
        ASSERT_EQ(state().PropPluginState, PluginState::Unavailable);
    }
};

// The result can be held in two ways: waiting for prizes, with the count-up and its timer off, or
// in the box phase, with both running. After the refusal both must end alike, with the window
// shown and the timer and count-up off.
TEST_F(HeldResultTest, AStopByARefusedPlayerShowsTheHeldResultWithItsPrizes) {
    struct Case {
        const char* name;
        bool waiting_for_prizes;
    };
    const Case cases[] = {{"waiting for the prizes", true}, {"in the box phase", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().ResultDisplayPending = c.waiting_for_prizes ? True : False;
        state().ResultStage = ResultPhase::InBoxPhase;
        // Showing the result clears HandOver and raises the coins, so the second case needs these
        // fields set again. From 2000 coins the reported prize of 100 gives 2100 in both passes.
        state().HandOver = True;
        state().PrizeCountUpOn = c.waiting_for_prizes ? False : True;
        main().TimerProp.SetEnabled(!c.waiting_for_prizes);
        state().BoxPrizes[1] = 100;
        state().BoxPrizeTexts[1] = "开出宝箱00000000";
        state().PlayerProfiles[1].Coins = 2000;
        Score(client_).SetVisible(false);

        RefusedPlayerArrives();
        EXPECT_TRUE(Score(client_).Visible());
        EXPECT_EQ(state().ResultStage, ResultPhase::Shown);
        EXPECT_FALSE(state().ResultDisplayPending);
        EXPECT_FALSE(state().HandOver) << "messages held behind the result go on";
        EXPECT_EQ(state().PlayerProfiles[1].Coins, 2100) << "the prize already reported";
        EXPECT_FALSE(main().TimerProp.Enabled());
        EXPECT_FALSE(state().PrizeCountUpOn);
    }
}

// A table that stopped allowing the plug-in marks it unavailable while its box phase runs on;
// a refusal then has no plug-in left to stop, yet the result shows at once, and the countdown
// must not show it a second time when it runs out.
TEST_F(HeldResultTest, ARefusalAfterThePlugInWasMarkedUnavailableShowsTheResultOnce) {
    test::RecordingPlugin& plugin = test::RunRecordingPlugin(state());
    plugin.userinfo_answer = false;
    state().PropPluginState = PluginState::Unavailable;
    state().PluginPollOn = True;
    state().ResultStage = ResultPhase::InBoxPhase;
    state().BoxAwards[0][0] = "宝箱";
    state().BoxPrizes[0] = 100;
    state().BoxCountdownOn = True;
    state().BoxCountdownTicks = 0;
    state().BoxCountdownSeconds = 5;
    // Each display of a hand adds a row to the history window's number list. Counting rows reveals
    // a second display, which the already visible result window could not.
    const int rows = Hero(client_).Num.ListCount();
    main().TimerBong.SetEnabled(false);
    DecodeAndDispatch("cmd=20 seat=4 text@16=p3-name text@48=w3 text@168=p3 @96=e8 @97=03");
    EXPECT_TRUE(Score(client_).Visible());
    EXPECT_EQ(Hero(client_).Num.ListCount(), rows + 1);

    main().TimerBong.SetEnabled(true);
    // The clock runs well past the 5-second countdown. One more row would mean that the end of the
    // countdown had settled the same hand again.
    Advance(10000);
    EXPECT_EQ(Hero(client_).Num.ListCount(), rows + 1) << "the hand was shown and counted again";
    EXPECT_FALSE(state().PrizeCountUpOn);
}

// Here ResultStage is still None when the refusal comes, so there is no result to bring forward.
// HandOver stays set, since it is the display of a result that clears it.
TEST_F(HeldResultTest, WithNoResultHeldTheStopShowsNothing) {
    RefusedPlayerArrives();
    EXPECT_FALSE(Score(client_).Visible());
    EXPECT_EQ(state().ResultStage, ResultPhase::None);
    EXPECT_TRUE(state().HandOver);
}

}  // namespace
}  // namespace hovk
