// The time-out play: the claim controls closed, the offer passed once, the last tile of the run
// thrown away when a discard is due; and the heartbeat's countdown that runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "connection/Heartbeat.h"
#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

using AutoPlayTest = TileInputTest;

TEST_F(AutoPlayTest, ATimedOutTurnPassesAndThrowsAwayTheLastTile) {
    struct Case {
        const char* name;
        std::vector<TileCode> hand;
        bool discard_granted = false;  // the offer said the own seat discards
        bool answered = false;
        bool bao = false;
        std::vector<TileCode> barred = {};  // barred codes, their images disabled
        // Expected:
        std::vector<std::string> sent = {};
    };
    const std::vector<TileCode> no_hand;
    const Case cases[] = {
        {.name = "another seat's discard: only the pass", .hand = Thirteen, .sent = {"cmd=7 seat=2 p0=1"}},
        {.name = "the own turn, answered: only the discard", .hand = Fourteen, .answered = true,
         .sent = {"cmd=2 seat=2 p3=0x4085"}},
        {.name = "the own turn with the offer open: the pass first", .hand = Fourteen,
         .sent = {"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p3=0x4085"}},
        {.name = "a discard the offer granted", .hand = Thirteen, .discard_granted = true, .answered = true,
         .sent = {"cmd=2 seat=2 p3=0x4013"}},
        {.name = "a barred tile goes out all the same", .hand = Fourteen, .answered = true, .barred = {0x85, 0x22},
         .sent = {"cmd=2 seat=2 p3=0x4085"}},
        {.name = "a ready hand", .hand = Fourteen, .answered = true, .bao = true, .barred = {0x22},
         .sent = {"cmd=2 seat=2 p3=0x4085"}},
        {.name = "a discard granted to an empty hand: only the pass", .hand = no_hand, .discard_granted = true,
         .sent = {"cmd=7 seat=2 p0=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        LayHand(c.hand);
        OpenOffer(c.discard_granted);
        state().ClaimAnswered = c.answered ? True : False;
        state().BaoRevealedToOwn = c.bao ? True : False;
        state().BarredDiscardsOn = c.barred.empty() ? False : True;
        state().BarredDiscards.fill(0);
        if (!c.barred.empty()) {
            for (size_t k = 0; k < c.barred.size(); ++k) {
                state().BarredDiscards[static_cast<long>(k)] = c.barred[k];
                for (size_t slot = 0; slot < c.hand.size(); ++slot)
                    if (c.hand[slot] == c.barred[k]) Tile(OwnImage(static_cast<int>(slot))).SetEnabled(false);
            }
        }
        for (int i = 0; i < 5; ++i) main().Gang[i].SetVisible(true);
        for (int i = 0; i < 10; ++i) main().Chi[i].SetVisible(true);
        std::vector<int16_t> images;
        for (size_t slot = 0; slot < c.hand.size(); ++slot) images.push_back(OwnImage(static_cast<int>(slot)));
        std::vector<float> lefts;
        for (int16_t image : images) lefts.push_back(Tile(image).Left());
        state().TurnInputState = TurnInput::TimedOut;

        AutoPlayOnTimeout(client_);

        ExpectSent(c.sent);
        ExpectClaimButtonsClosed();
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(main().Gang[i].Visible() || main().Gang[i].Enabled()) << i;
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(main().Chi[i].Visible() || main().Chi[i].Enabled()) << i;
        EXPECT_EQ(state().ClaimAnswered, True);
        EXPECT_EQ(state().TurnInputState, TurnInput::TimedOut);
        const bool discarded = c.sent.back().starts_with("cmd=2");
        const std::vector<TileCode> left(c.hand.begin(), c.hand.end() - (discarded ? 1 : 0));
        EXPECT_EQ(OwnCodes(), left) << "nothing is sorted";
        for (size_t slot = 0; slot < left.size(); ++slot) {
            EXPECT_EQ(Tile(images[slot]).Left(), lefts[slot]) << slot;
            // A ready hand takes its tiles back; otherwise the bars keep theirs off.
            const bool barred = std::find(c.barred.begin(), c.barred.end(), left[slot]) != c.barred.end();
            EXPECT_EQ(Tile(images[slot]).Enabled(), c.bao || !barred) << slot;
        }
        EXPECT_EQ(state().BarredDiscardsOn, c.barred.empty() ? False : True);
        if (!c.barred.empty()) {
            EXPECT_EQ(state().BarredDiscards[0], c.barred[0]);
        }
        if (!discarded) continue;
        const int16_t out = images.back();
        EXPECT_EQ(Tile(out).Left(), 488);
        EXPECT_EQ(Tile(out).Top(), 345);
        EXPECT_EQ(Tile(out).Width(), 36);
        EXPECT_EQ(Tile(out).Height(), 50);
        EXPECT_EQ(PictureIndex(out), TilePictureIndex(ViewOwnLying, c.hand.back()));
        EXPECT_EQ(state().DiscardImage, out);
        EXPECT_EQ(state().OwnDiscardTurn, False);
    }
}

class TimeOutTest : public AutoPlayTest {
protected:
    // The heartbeat runs, and the turn countdown stands at one second of an armed turn.
    void CountdownAtOne() {
        main().TimerBong.OnTimer = [this] { MainForm::TimerBong_Timer(client_); };
        main().TimerBong.SetInterval(50);
        main().TimerBong.SetEnabled(true);
        state().TurnTimeoutArmed = True;
        state().CountdownSeconds = 1;
        state().TurnCountdownOn = true;
        state().LastTurnSecond = client_.clock().NowMs();
    }
};

TEST_F(TimeOutTest, TheCountdownPlaysTheTurnAndLaterPressesAreRefused) {
    LayHand(Fourteen);
    OpenOffer(true);
    CountdownAtOne();

    Advance(2100);

    ExpectSent({"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p3=0x4085"});
    EXPECT_EQ(state().TurnInputState, TurnInput::TimedOut);
    PressOn(Tile(OwnImage(0)));
    ExpectSent({});
    EXPECT_EQ(OwnCodes(), Thirteen);
}

// A discard by click stops the countdown and gives it back the full turn time, also once the
// own ready hand has seen the bao tile, where the passes leave it at 0 for the time-out play.
TEST_F(TimeOutTest, ADiscardByClickStopsTheCountdownAtTheFullTurnTime) {
    for (const bool bao : {false, true}) {
        SCOPED_TRACE(bao ? "the bao tile shown" : "no bao tile");
        Prepare(FullScale);
        LayHand(Fourteen);
        OpenOffer(true);
        state().BaoRevealedToOwn = bao ? True : False;
        CountdownAtOne();
        PressOn(Tile(OwnImage(0)));
        ExpectSent({"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p3=0x4081"});
        EXPECT_EQ(state().CountdownSeconds, 10);

        Advance(3100);

        ExpectSent({});
        EXPECT_EQ(state().TurnInputState, TurnInput::OwnAction);
        EXPECT_EQ(state().CountdownSeconds, 10);
        EXPECT_FALSE(state().TurnCountdownOn);
    }
}

// A ting chooser left open to the time-out takes its first image in place of the time-out play:
// the ting button opened it on the offer's countdown, the chooser's half of it runs out, and
// what goes out is that image's claim, byte for byte, and nothing of the fixed rule.
TEST_F(TimeOutTest, ATingChooserOpenAtTheTimeOutTakesItsFirstImage) {
    struct Case {
        const char* name;
        std::vector<TileCode> hand;
        std::string offer;  // after "cmd=6 seat=2"
        std::vector<std::string> sent;
        std::vector<TileCode> left;  // the concealed run afterwards
    };
    const std::vector<TileCode> chi_hand = {0x81, 0x82, 0x83, 0x45, 0x46, 0x47, 0x22, 0x23, 0x25, 0x26, 0x11, 0x11, 0x11};
    const Case cases[] = {
        {"ting by discard: the pass the offer still wants, then the first candidate declaring ting", Fourteen,
         "p0=0x81 p3=1 @16=02 @17=\"13 85\" @100=0a",
         {"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p1=1 p3=0x4013"},
         {0x81, 0x82, 0x83, 0x85, 0x45, 0x46, 0x47, 0x22, 0x22, 0x25, 0x26, 0x27, 0x11}},
        {"ting by discard: a candidate without a tile has no image, so the first image is the next", Fourteen,
         "p0=0x81 p3=1 @16=03 @17=\"19 85 13\" @100=0a",
         {"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p1=1 p3=0x4085"},
         {0x81, 0x82, 0x83, 0x45, 0x46, 0x47, 0x22, 0x22, 0x25, 0x26, 0x27, 0x11, 0x13}},
        {"chi-ting: the first pair in the order offered, and no pass or discard after it", chi_hand,
         "p0=0x85 p3=2 @16=06 @17=\"23 22 23 25 25 26\" @100=0a",
         {"cmd=7 seat=2 p0=65 p1=0x2023 p2=0x2022 p3=0x2024"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        LayHand(c.hand);
        state().LastDiscardCode = 0x24;
        state().MiddleTileImage = 100;
        main().TimerBong.OnTimer = [this] { MainForm::TimerBong_Timer(client_); };
        main().TimerBong.SetInterval(50);
        main().TimerBong.SetEnabled(true);
        Offer(c.offer);
        ClickOn(main().Operation[3]);
        ASSERT_GT(state().TingChooserKind, TingChooser::None);
        ASSERT_TRUE(main().Chi[0].Visible());
        ASSERT_EQ(state().CountdownSeconds, 5);

        Advance(4900);
        ExpectSent({});
        Advance(1200);

        ExpectSent(c.sent);
        EXPECT_EQ(state().TingChooserKind, TingChooser::None);
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(main().Chi[i].Visible()) << i;
        EXPECT_FALSE(state().TurnCountdownOn);
        if (!c.left.empty()) {
            EXPECT_EQ(OwnCodes(), c.left);
        }
        // Nothing more follows: the countdown is over.
        Advance(3000);
        ExpectSent({});
    }
}

}  // namespace
}  // namespace hovk::test
