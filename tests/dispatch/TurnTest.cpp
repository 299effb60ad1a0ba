// The turn offer, each taken through the real decode and dispatch: which claim buttons light,
// the countdown and its 8 s and 1 s rules, the discard permission, the win sent at once after
// the own ting, and the answers the client gives by itself when it holds no tile.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "connection/Heartbeat.h"
#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

// Thirteen tiles of a hand, and more or fewer as a case needs.
std::vector<TileCode> Tiles(int count) {
    const std::vector<TileCode> hand = {0x81, 0x82, 0x83, 0x45, 0x46, 0x47, 0x22, 0x22, 0x25, 0x26, 0x27, 0x11, 0x11, 0x13};
    return {hand.begin(), hand.begin() + count};
}

using OnTurnTest = TurnTest;

TEST_F(OnTurnTest, AnOfferLightsTheOfferedButtonsStartsTheCountdownAndGrantsTheDiscard) {
    struct Case {
        const char* name;
        std::string fields;  // after "cmd=6 seat=2"
        int concealed = 13;
        bool bao = false;          // the own ready hand has seen the bao tile
        bool hidden = false;       // the hide key hid the game
        int16_t seconds_left = 10;  // of the previous countdown
        // Expected:
        std::vector<std::string> sent = {};
        std::string buttons = "-----";  // per button: E shown and enabled, v shown, - hidden
        std::string offered = "00000";
        bool countdown = true;
        int16_t seconds = 0;
        bool discard_turn = false;
        int kong_adjust = 0;  // added to KongAdjust(0)
    };
    const std::string pass = "cmd=7 seat=2 p0=1";
    const Case cases[] = {
        {.name = "pass and peng on another seat's discard",
         .fields = "p0=9 @100=0f", .buttons = "vEvvE", .offered = "01001", .seconds = 15},
        {.name = "only the meaningless bit 2: five grey buttons, the countdown runs",
         .fields = "p0=2 @100=09", .buttons = "vvvvv", .seconds = 9},
        {.name = "chi, peng, and the three kongs at once",
         .fields = "p0=0x7d @100=0a", .buttons = "EEEvE", .offered = "11101", .seconds = 10},
        {.name = "14 tiles: the discard is due by hand size",
         .fields = "p0=0 @100=0a", .concealed = 14, .buttons = "vvvvv", .seconds = 10, .discard_turn = true},
        {.name = "13 tiles but the offer grants the discard",
         .fields = "p0=0 p2=1 @100=0a", .buttons = "vvvvv", .seconds = 10, .discard_turn = true},
        {.name = "ting offered",
         .fields = "p0=0x81 p3=1 @16=01 @17=22 @100=0a", .concealed = 14, .buttons = "vvvEE", .offered = "00011",
         .seconds = 10, .discard_turn = true},
        {.name = "the previous countdown below 2 s: 8 s whatever the offer says",
         .fields = "p0=1 @100=14", .seconds_left = 1, .buttons = "vvvvE", .offered = "00001", .seconds = 8},
        {.name = "the previous countdown at 2 s: the offer's time",
         .fields = "p0=1 @100=14", .seconds_left = 2, .buttons = "vvvvE", .offered = "00001", .seconds = 20},
        {.name = "a turn time of 0 counts out at the next second",
         .fields = "p0=1 @100=00", .buttons = "vvvvE", .offered = "00001", .seconds = 0},
        {.name = "hidden by the hide key: 1 s",
         .fields = "p0=1 @100=14", .hidden = true, .buttons = "vvvvE", .offered = "00001", .seconds = 1},
        {.name = "hidden with the countdown below 2 s: still 1 s",
         .fields = "p0=1 @100=14", .hidden = true, .seconds_left = 0, .buttons = "vvvvE", .offered = "00001", .seconds = 1},
        {.name = "after the own ting, hu offered: the win goes out at once, nothing shows",
         .fields = "p0=0x80 @100=0a", .concealed = 14, .bao = true, .sent = {"cmd=7 seat=2 p0=128"},
         .buttons = "---h-", .countdown = false},
        {.name = "after the own ting without kong or hu: countdown at 0, no discard by hand or offer",
         .fields = "p0=1 p2=1 @100=0a", .concealed = 14, .bao = true, .buttons = "vvvvE", .offered = "00001",
         .seconds = 0},
        {.name = "after the own ting, kong offered: the full time",
         .fields = "p0=0x20 @100=0a", .concealed = 14, .bao = true, .buttons = "vvEvv", .offered = "00100",
         .seconds = 10},
        {.name = "no tile left, peng offered: a pass, no tile-less discard",
         .fields = "p0=9 @100=0a", .concealed = 0, .sent = {pass}, .buttons = "-----", .offered = "00001",
         .countdown = false},
        {.name = "no tile left, nothing offered: a pass, then a discard without a tile",
         .fields = "p0=0 @100=0a", .concealed = 0, .sent = {pass, "cmd=2 seat=2"}, .countdown = false,
         .kong_adjust = 1},
        {.name = "no tile left, chi offered: the grey chi button still shows",
         .fields = "p0=4 @100=0a", .concealed = 0, .sent = {pass, "cmd=2 seat=2"}, .buttons = "v----",
         .offered = "10000", .countdown = false, .kong_adjust = 1},
        {.name = "no tile left but a kong offered: the countdown runs",
         .fields = "p0=0x20 @100=0a", .concealed = 0, .buttons = "vvEvv", .offered = "00100", .seconds = 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        OwnHand(Tiles(c.concealed));
        state().BaoRevealedToOwn = c.bao ? True : False;
        state().HiddenByHideKey = c.hidden ? True : False;
        state().CountdownSeconds = c.seconds_left;
        state().TurnCountdownOn = false;
        state().TurnTimeoutArmed = False;
        state().ClaimAnswered = True;
        state().TurnInputState = TurnInput::TimedOut;
        state().OwnDiscardTurn = False;
        state().KongAdjust[0] = 5;
        Offer(c.fields);
        ExpectSent(c.sent);
        EXPECT_EQ(Buttons(), c.buttons);
        EXPECT_EQ(Offered(), c.offered);
        EXPECT_EQ(state().TurnCountdownOn, c.countdown);
        EXPECT_EQ(state().TurnInputState, TurnInput::PromptOpen);
        EXPECT_EQ(state().OwnDiscardTurn, c.discard_turn ? True : False);
        EXPECT_EQ(state().KongAdjust[0], 5 + c.kong_adjust);
        // Only the win and the own automatic pass leave the offer answered.
        EXPECT_EQ(state().ClaimAnswered, c.sent.empty() || c.bao ? False : True);
        if (!c.countdown) continue;
        EXPECT_EQ(state().CountdownSeconds, c.seconds);
        EXPECT_EQ(state().TurnTimeoutArmed, True);
        EXPECT_TRUE(main().Number.Visible());
        EXPECT_TRUE(main().Time_Img.Visible());
        EXPECT_EQ(main().Number.Caption(), std::to_string(c.seconds));
        EXPECT_EQ(main().Number.ForeColor(), Green);
    }
}

// After a reconnection the table may offer again a discard turn that the own discard, sent
// after the reconnect login, has answered already. The table's word that it has the own discard
// closes that turn: a claim offer after it that the time-out answers gets a pass and no second
// discard, and a click on a tile discards nothing.
TEST_F(OnTurnTest, TheOwnDiscardOnTheTableClosesADiscardTurnOfferedAgain) {
    OwnHand(Tiles(13));
    Offer("p0=0 p2=1 @100=0a");
    ASSERT_EQ(state().OwnDiscardTurn, True);
    DecodeAndDispatch("cmd=2 seat=2 p3=0x13");
    EXPECT_EQ(state().OwnDiscardTurn, False);
    Offer("p0=9 @100=0a");
    ExpectSent({});
    AutoPlayOnTimeout(client_);
    ExpectSent({"cmd=7 seat=2 p0=1"});
    EXPECT_EQ(state().SeatHands[0].ConcealedCount, 13);
}

TEST_F(OnTurnTest, AnOfferForAnotherSeatChangesNothingNotEvenAnEarlierOffersButtons) {
    for (const char* seat : {"1", "4", "8", "15", "0"}) {
        SCOPED_TRACE(std::string("seat ") + seat);
        NewTurn();
        OwnHand(Tiles(13));
        Offer("p0=9 @100=0a");
        const std::string buttons = Buttons(), offered = Offered();
        state().TurnInputState = TurnInput::ClaimAnswered;
        state().ClaimAnswered = True;
        state().CountdownSeconds = 3;
        state().SeatHands[0].ConcealedCount = 0;
        DecodeAndDispatch(std::string("cmd=6 p0=0xff p2=1 @100=05 seat=") + seat);
        ExpectSent({});
        EXPECT_EQ(Buttons(), buttons);
        EXPECT_EQ(Offered(), offered);
        EXPECT_EQ(state().TurnInputState, TurnInput::ClaimAnswered);
        EXPECT_EQ(state().ClaimAnswered, True);
        EXPECT_EQ(state().CountdownSeconds, 3);
        EXPECT_EQ(state().KongAdjust[0], 0);
    }
}

TEST_F(OnTurnTest, TheOfferedMaskIsKeptOnlyFromAnOfferWithAKong) {
    OwnHand(Tiles(13));
    Offer("p0=0x19 @100=0a");
    EXPECT_EQ(state().OfferedOps, 0x19);
    Offer("p0=0x0d @100=0a");
    EXPECT_EQ(state().OfferedOps, 0x19);
    Offer("p0=0x60 @100=0a");
    EXPECT_EQ(state().OfferedOps, 0x60);
}

TEST_F(OnTurnTest, EachTileLessOfferAddsOneToTheHandSizeCorrectionAndItSurvivesTheNextHand) {
    OwnHand({});
    for (int i = 1; i <= 3; ++i) {
        Offer("p0=0 @100=0a");
        ExpectSent({"cmd=7 seat=2 p0=1", "cmd=2 seat=2"});
        EXPECT_EQ(state().KongAdjust[0], i);
    }
    NewTable();
    EXPECT_EQ(state().KongAdjust[0], 3);
}

TEST_F(OnTurnTest, TheTingDiscardAfterAChiTingOpensAtOnceAndTheTingButtonStaysOff) {
    OwnHand(Tiles(14));
    state().TingMode = 2;
    state().TingChosen = True;
    // Params(3) = 3 after a chi-ting turns into the ting discard the server now asks for.
    Offer("p0=0x81 p3=3 @16=02 @17=\"22 81\" @100=0a");
    EXPECT_EQ(state().TingMode, 1);
    EXPECT_EQ(state().TingAfterChi, False);
    EXPECT_EQ(state().TingAfterChiShown, True);
    EXPECT_FALSE(main().Operation[3].Enabled());
    EXPECT_EQ(Offered(), "00001");
    // The buttons stay off and a hand of 14 is not granted the discard: the chooser does it.
    EXPECT_EQ(state().OwnDiscardTurn, False);

    // Later offers of the hand show the buttons only with the ting or hu button: the others
    // are lit but stay off the table.
    Offer("p0=0x09 @100=0a");
    EXPECT_EQ(Buttons(), "-h--h");
    Offer("p0=0x09 p2=1 @100=0a");
    EXPECT_EQ(state().OwnDiscardTurn, True);
    Offer("p0=0x88 @100=0a");
    EXPECT_EQ(Buttons(), "vEvEv");
}

// Once the ting discard that completes a chi-ting has gone out, the hand's later offers light
// their buttons but leave them off the table: neither a click nor a right release can answer
// them, and the time-out passes.
TEST_F(OnTurnTest, AfterAChiTingsTingDiscardLaterOffersLeaveTheirLitButtonsHidden) {
    OwnHand(Tiles(11), 7);
    state().TingMode = 2;
    state().TingChosen = True;
    Offer("p0=0x81 p3=3 @16=02 @17=\"22 27\" @100=0a");
    ASSERT_TRUE(main().Chi[1].Visible());
    ClickOn(main().Chi[1]);
    ExpectSent({"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p1=1 p3=0x4027"});
    WireTileInput(client_);
    main().TimerBong.OnTimer = [this] { MainForm::TimerBong_Timer(client_); };
    main().TimerBong.SetInterval(50);
    main().TimerBong.SetEnabled(true);

    // Peng or pass on another seat's discard.
    Offer("p0=0x09 @100=0a");
    EXPECT_EQ(Buttons(), "-h--h");
    EXPECT_EQ(Offered(), "01001");
    EXPECT_EQ(state().OwnDiscardTurn, False);
    EXPECT_TRUE(state().TurnCountdownOn);
    MainForm::Pic1_MouseUp(client_, MouseButton::Right, 0, 100, 100);
    MainForm::MJ_Image_MouseDown(client_, 100, MouseButton::Right, 0, 0, 0);
    ExpectSent({});
    EXPECT_EQ(state().TurnInputState, TurnInput::PromptOpen);

    Advance(11100);
    ExpectSent({"cmd=7 seat=2 p0=1"});
    EXPECT_EQ(state().TurnInputState, TurnInput::TimedOut);
}

TEST_F(OnTurnTest, AChiTingModeOfferWithoutTheTingBitIsDropped) {
    OwnHand(Tiles(13));
    state().TingMode = 2;
    state().TingChosen = True;
    Offer("p0=0x09 p3=3 @16=01 @17=22 @100=0a");
    EXPECT_EQ(state().TingAfterChi, False);
    EXPECT_EQ(state().TingAfterChiShown, False);
    EXPECT_EQ(Offered(), "01001");
}

TEST_F(OnTurnTest, ASingleTingDiscardAfterAChiTingHidesTheCountdownWhichRunsOn) {
    OwnHand(Tiles(14));
    state().TingMode = 2;
    state().TingChosen = True;
    Offer("p0=0x80 p3=3 @16=01 @17=22 @100=0a");
    EXPECT_TRUE(state().TurnCountdownOn);
    EXPECT_FALSE(main().Number.Visible());
    EXPECT_FALSE(main().Time_Img.Visible());
}

class ClockPlaceTest : public TurnTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override { NewTurn(GetParam()); }
};

TEST_P(ClockPlaceTest, TheClockStandsBelowTheWealthPicture) {
    const float scale = GetParam();
    OwnHand(Tiles(13));
    Offer("p0=1 @100=0a");
    const Image& wealth = main().Imgwealth;
    EXPECT_EQ(main().Time_Img.Left(), wealth.Left());
    EXPECT_EQ(main().Time_Img.Top(), std::nearbyint(wealth.Top() + 200 * scale));
    EXPECT_EQ(main().Number.Left(), std::nearbyint(main().Time_Img.Left() + 48 * scale));
    EXPECT_EQ(main().Number.Top(), std::nearbyint(main().Time_Img.Top() + 5 * scale));
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ClockPlaceTest, ::testing::Values(FullScale, SmallScale),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return info.param == FullScale ? std::string("Large") : std::string("Small");
                         });

TEST_F(OnTurnTest, TheHeartbeatCountsTheOfferedTimeDownAndPlaysTheTurnWhenItRunsOut) {
    OwnHand(Tiles(13));
    state().TurnTimeLimit = 10;
    Offer("p0=1 @100=03");
    main().TimerBong.OnTimer = [this] { MainForm::TimerBong_Timer(client_); };
    main().TimerBong.SetInterval(50);
    main().TimerBong.SetEnabled(true);
    Advance(2950);
    EXPECT_EQ(state().CountdownSeconds, 1);
    EXPECT_EQ(state().TurnInputState, TurnInput::PromptOpen);
    Advance(1100);
    EXPECT_EQ(state().TurnInputState, TurnInput::TimedOut);
    EXPECT_EQ(state().CountdownSeconds, 3);
}

// The offer's seconds are whole seconds from the offer, wherever in a second of the clock it
// comes: a 2-second offer shows 2, 1 and 0 a second each and runs out 3 s after it.
TEST_F(OnTurnTest, AnOfferRunsOutWholeSecondsAfterItWhereverInASecondItComes) {
    OwnHand(Tiles(13));
    int64_t timed_out_at = -1;
    main().TimerBong.OnTimer = [&] {
        MainForm::TimerBong_Timer(client_);
        if (timed_out_at < 0 && state().TurnInputState == TurnInput::TimedOut) timed_out_at = client_.clock().NowMs();
    };
    main().TimerBong.SetInterval(50);
    main().TimerBong.SetEnabled(true);
    for (const int64_t into_second : {0, 500, 650, 800, 999}) {
        SCOPED_TRACE("offered " + std::to_string(into_second) + " ms into a second");
        Advance(1000 - client_.clock().NowMs() % 1000 + into_second);
        timed_out_at = -1;
        Offer("p0=1 @100=02");
        const int64_t offered = client_.clock().NowMs();
        Advance(4000);
        EXPECT_GE(timed_out_at - offered, 3000);
        EXPECT_LT(timed_out_at - offered, 3050);
        ExpectSent({"cmd=7 seat=2 p0=1"});
    }
}

}  // namespace
}  // namespace hovk::test
