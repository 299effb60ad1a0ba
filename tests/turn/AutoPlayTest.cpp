// The time-out play: the claim controls closed, the offer passed once, the last tile of the run
// thrown away when a discard is due; and the heartbeat's countdown that runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "connection/Heartbeat.h"
#include "turn/TileInputTestSupport.h"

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

TEST_F(TimeOutTest, ADiscardByClickStopsTheCountdown) {
    LayHand(Fourteen);
    OpenOffer(true);
    CountdownAtOne();
    PressOn(Tile(OwnImage(0)));
    ExpectSent({"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p3=0x4081"});

    Advance(3100);

    ExpectSent({});
    EXPECT_EQ(state().TurnInputState, TurnInput::OwnAction);
}

}  // namespace
}  // namespace hovk::test
