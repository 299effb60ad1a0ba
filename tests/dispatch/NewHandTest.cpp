// The new hand, dispatched as the heartbeat dispatches it, on virtual time: the held plug-in
// messages, the dealer and the wall break, the hand's dice, the multiplier displays, the start
// state of the marks and claim buttons, the lobby's hand-start message and the watcher's reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "connection/Receiving.h"
#include "core/Commands.h"
#include "core/LobbyWindow.h"
#include "core/Rings.h"
#include "dispatch/Dispatch.h"
#include "media/PictureResources.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

// Seat bits as the seating leaves them for the own seat index 1: own 2, left 1, opposite 8,
// right 4.
constexpr std::array<uint8_t, 4> SeatBits = {2, 1, 8, 4};
constexpr uint8_t NoSuchSeat = 3;  // two bits: no seat has it

using Dice = std::array<int16_t, 4>;

WireMessage NewHandMessage(uint8_t dealer_bit, Dice dice, uint8_t dice_multiplier = 0) {
    WireMessage message = test::ServerMessage(CmdNewHand, dealer_bit, {0x5a, 0x01});
    for (int i = 0; i < 4; ++i) WriteParamOnWire(message, i, dice[i]);
    message[18] = dice_multiplier;
    return message;
}

class NewHandTest : public test::ClientTest {
protected:
    void SetUp() override {
        Start(DirectLine(test::RefusingPort()));
        for (int r = 0; r < 4; ++r) state().SeatHands[r].SeatBit = SeatBits[r];
    }

    // Decodes and dispatches one server message inside a heartbeat tick (the heartbeat timer
    // is off meanwhile); returns the virtual milliseconds it took.
    int64_t Handle(const WireMessage& message) {
        main().TimerBong.SetEnabled(false);
        const int64_t start = Now();
        DecodeAndDispatch(message);
        return Now() - start;
    }

    int64_t Now() { return platform_.clock().NowMs(); }

    // The messages queued for the server from `read_index` on.
    std::vector<WireMessage> QueuedFrom(int32_t read_index) { return test::TakeQueued(state(), read_index); }

    bool LobbyReceived(uint32_t message) {
        return std::count(lobby_.messages.begin(), lobby_.messages.end(), message) > 0;
    }

    // Where each control stands in the table's painting order (higher is in front).
    int PaintPosition(const Control& control) {
        const std::vector<Control*> order = main().Pic1.PaintOrder();
        return static_cast<int>(std::find(order.begin(), order.end(), &control) - order.begin());
    }
};

TEST_F(NewHandTest, HeldRelayMessagesGoOutWithTheOwnSeatOnceTheirHoldIsUsed) {
    // A relay as the heartbeat diverted it: command 45, its group in Params(0), a body byte.
    auto relay = [](uint8_t group_high, uint8_t body) {
        WireMessage message = test::ServerMessage(CmdPropRelay);
        message[WireOffset::Params] = group_high;
        message[WireOffset::Body] = body;
        return message;
    };
    const WireMessage relay1 = relay(0x04, 0x11), relay2 = relay(0x0C, 0x22);
    struct Case {
        const char* name;
        bool held1, held2;
        Flag flag1, flag2;  // still set: nothing was diverted into that buffer
        std::vector<int> sent;  // which buffers go out, in order
    };
    const Case cases[] = {
        {"one held message goes out", true, false, False, False, {1}},
        {"both go out, the first buffer first", true, true, False, False, {1, 2}},
        {"a buffer whose flag is still set stays held", true, true, False, True, {1}},
        {"nothing held, nothing sent", false, false, False, False, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().HeldMessage1 = c.held1 ? relay1 : WireMessage{};
        state().HeldMessage2 = c.held2 ? relay2 : WireMessage{};
        state().HoldFlag1 = c.flag1;
        state().HoldFlag2 = c.flag2;
        const int32_t queued_from = state().SendWriteIndex;
        Handle(NewHandMessage(SeatBits[0], {1, 2, 3, 4}));

        std::vector<WireMessage> expected;
        for (int buffer : c.sent) {
            WireMessage message = buffer == 1 ? relay1 : relay2;
            message[WireOffset::SeatBit] = SeatBits[0];
            WriteSessionStamp(message, {0x5a, 0x01});  // the stamp of the new hand's message
            expected.push_back(message);
        }
        std::vector<WireMessage> relays;
        for (const WireMessage& message : QueuedFrom(queued_from))
            if (message[WireOffset::Command] == CmdPropRelay) relays.push_back(message);
        EXPECT_EQ(relays, expected);

        const bool keeps2 = c.held2 && c.flag2 != False;
        EXPECT_EQ(state().HeldMessage1[WireOffset::Command], 0) << "sent or never held: empty";
        EXPECT_EQ(state().HeldMessage2[WireOffset::Command], keeps2 ? CmdPropRelay : 0);
        EXPECT_EQ(state().HoldFlag1, False);
        EXPECT_EQ(state().HoldFlag2, c.flag2) << "only the heartbeat and the login clear it";
    }
}

TEST_F(NewHandTest, StartsTheHandsStateAndCountsIt) {
    GameState& s = state();
    s.HandOver = True;
    s.FirstHandDealt = False;
    s.SeatShuffleAnnounced = True;
    s.LeaveOnStart = True;
    s.BlinkOn = false;
    s.BlinkTicks = 6;
    s.HandInProgress = False;
    s.HandResultAwaited = False;
    s.HandNumber = 4;
    for (int seat = 0; seat < 4; ++seat) main().OK[seat].SetVisible(true);

    Handle(NewHandMessage(SeatBits[2], {1, 2, 3, 4}));
    EXPECT_FALSE(ended_);
    EXPECT_EQ(s.HandOver, False);
    EXPECT_NE(s.FirstHandDealt, False);
    EXPECT_EQ(s.SeatShuffleAnnounced, False);
    EXPECT_EQ(s.TableInPlay, True);
    EXPECT_EQ(s.LeaveOnStart, False);
    EXPECT_TRUE(s.BlinkOn);
    EXPECT_EQ(s.BlinkTicks, 0);
    EXPECT_EQ(s.HandInProgress, True);
    EXPECT_EQ(s.HandResultAwaited, True);
    EXPECT_EQ(s.HandNumber, 5);
    for (int seat = 0; seat < 4; ++seat) EXPECT_FALSE(main().OK[seat].Visible()) << seat;
}

TEST_F(NewHandTest, DealerThrowsTheDiceAndTheWallBreaksWhereTheyCount) {
    struct Case {
        const char* name;
        uint8_t dealer_bit;
        Dice dice;
        int dealer;  // RelativeSeat marked, -1 none
        int16_t front, back;
        std::array<int16_t, 2> hand_dice;
    };
    const Case cases[] = {
        {"own seat, all ones", SeatBits[0], {1, 1, 1, 1}, 0, 110, 108, {1, 1}},
        {"right seat, all sixes", SeatBits[3], {6, 6, 6, 6}, 3, 48, 46, {6, 6}},
        {"left seat, 2 3 4 5", SeatBits[1], {2, 3, 4, 5}, 1, 62, 60, {2, 3}},
        {"opposite seat, 3 5 2 6", SeatBits[2], {3, 5, 2, 6}, 2, 22, 20, {3, 5}},
        {"own seat, the count wraps past image 111", SeatBits[0], {1, 1, 1, 5}, 0, 6, 4, {1, 1}},
        // The throw turns a 0 into 1, and the break and the hand's dice count the 1.
        {"a die of 0 counts as 1", SeatBits[0], {0, 4, 0, 1}, 0, 14, 12, {1, 4}},
        // Values the server never sends must still leave the cursors on one of the 112 images:
        // the count itself would give -2 here.
        {"dice of 7 and 7 for the own seat", SeatBits[0], {7, 7, 1, 1}, 0, 110, 108, {7, 7}},
        {"dice of 9 and 9 for the right seat", SeatBits[3], {9, 9, 1, 1}, 3, 84, 82, {9, 9}},
        {"dice of 255", SeatBits[0], {255, 255, 255, 255}, 0, 102, 100, {255, 255}},
        // Nobody is dealer: no dice, the cursors as they were, the dice kept as they came.
        {"no seat has the dealer's bit", NoSuchSeat, {0, 4, 2, 2}, -1, 34, 32, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (SeatHand& seat : state().SeatHands) seat.IsDealer = False;
        state().WallFront = 34;
        state().WallBack = 32;
        state().HandDice.fill(9);
        bool dice_shown = false;
        Timer sampler(platform_.loop(), 1);
        sampler.OnTimer = [&] { dice_shown = dice_shown || main().Sai_Image[0].Visible(); };
        sampler.SetEnabled(true);

        const int64_t took = Handle(NewHandMessage(c.dealer_bit, c.dice));
        EXPECT_FALSE(ended_);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(state().SeatHands[r].IsDealer, r == c.dealer ? True : False) << r;
        EXPECT_EQ(dice_shown, c.dealer >= 0);
        if (c.dealer >= 0) {
            EXPECT_GE(took, 1800) << "two throws and three blocking pauses of 0.6 s";
        } else {
            EXPECT_LT(took, 1000) << "the walls alone";
        }
        EXPECT_EQ(state().WallFront, c.front);
        EXPECT_EQ(state().WallBack, c.back);
        EXPECT_EQ(state().WallFront % 2, 0) << "a top tile";
        EXPECT_EQ(state().HandDice[0], c.hand_dice[0]);
        EXPECT_EQ(state().HandDice[1], c.hand_dice[1]);
        EXPECT_FALSE(main().Sai_Image[0].Visible()) << "the table dice are put away";
    }
}

TEST_F(NewHandTest, DiceMultiplierShowsTheFirstTwoDiceOrHidesItsDisplay) {
    const Picture face = ResourcePicture(161);
    ASSERT_TRUE(face) << "the die faces are compiled in";
    struct Case {
        const char* name;
        uint8_t dealer_bit;
        Dice dice;
        uint8_t multiplier;
        std::string caption;  // of lblDifen, when shown
        std::array<int16_t, 2> small_dice_ids;  // resource ids of the small dice, when shown
    };
    const Case cases[] = {
        {"on: 3 and 5", SeatBits[0], {3, 5, 1, 1}, 1, "8", {163, 165}},
        {"any non-zero byte turns it on", SeatBits[1], {6, 1, 1, 1}, 200, "7", {166, 161}},
        {"a die of 0 thrown as 1", SeatBits[0], {0, 2, 1, 1}, 1, "3", {161, 162}},
        // Without a dealer nothing corrects the dice: a 0 or a 9 shows the nearest face.
        {"no dealer: 0 and 9", NoSuchSeat, {0, 9, 1, 1}, 1, "9", {161, 166}},
        {"off hides what the last hand showed", SeatBits[0], {3, 5, 1, 1}, 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow& m = main();
        for (int i = 0; i < 3; ++i) m.lbfont[i].SetVisible(true);
        Handle(NewHandMessage(c.dealer_bit, c.dice, c.multiplier));
        EXPECT_FALSE(ended_);
        const bool on = c.multiplier != 0;
        EXPECT_EQ(state().DiceMultiplier, c.multiplier);
        EXPECT_EQ(m.lblDifen.Visible(), on);
        EXPECT_EQ(m.imgBeishu.Visible(), on);
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(m.lbfont[i].Visible()) << i;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(m.imgsezi[i].Visible(), on) << i;
            EXPECT_EQ(m.imgsezi[i].Width(), 24) << "the faces shrink to the small dice";
            EXPECT_EQ(m.imgsezi[i].Height(), 24);
        }
        if (on) {
            EXPECT_EQ(m.lblDifen.Caption(), c.caption);
            EXPECT_EQ(m.imgsezi[0].GetPicture(), ResourcePicture(c.small_dice_ids[0]));
            EXPECT_EQ(m.imgsezi[1].GetPicture(), ResourcePicture(c.small_dice_ids[1]));
        } else {
            // The tips come to the front, behind only the dealer's wind, which follows them.
            int last_wall = 0;
            for (int i = 0; i < 112; ++i) last_wall = std::max(last_wall, PaintPosition(m.MJ_Image[i]));
            EXPECT_LT(last_wall, PaintPosition(m.lbfont[0]));
            EXPECT_LT(PaintPosition(m.lbfont[0]), PaintPosition(m.lbfont[1]));
            EXPECT_LT(PaintPosition(m.lbfont[1]), PaintPosition(m.lbfont[2]));
        }
    }
}

TEST_F(NewHandTest, WealthMultiplierKeepsItsCaptionForTheHand) {
    struct Case {
        const char* name;
        int32_t wealth_rate;
        std::string caption_before;
        bool shown;
        std::string kept;
    };
    const Case cases[] = {
        {"a wealth multiplier in force", 12, "12", true, "12"},
        {"none: hidden, nothing kept", 0, "5", false, "earlier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().WealthRate = c.wealth_rate;
        state().WealthCaption = "earlier";
        main().lbwealth.SetCaption(c.caption_before);
        main().lbwealth.SetVisible(!c.shown);
        main().Imgwealth.SetVisible(!c.shown);
        Handle(NewHandMessage(SeatBits[0], {1, 2, 3, 4}));
        EXPECT_EQ(main().lbwealth.Visible(), c.shown);
        EXPECT_EQ(main().Imgwealth.Visible(), c.shown);
        EXPECT_EQ(state().WealthCaption, c.kept);
    }
}

TEST_F(NewHandTest, MarksTheDealerAndPutsTheClaimButtonsBack) {
    MainWindow& m = main();
    // Before any hand the dealer marks stand hidden in their places.
    EXPECT_FALSE(m.Host.Visible());
    EXPECT_FALSE(m.Zhuang.Visible());
    EXPECT_FLOAT_EQ(m.Host.Left(), 6);
    EXPECT_FLOAT_EQ(m.Zhuang.Left(), 45);
    EXPECT_FLOAT_EQ(m.Zhuang.Top(), 200);

    // The last hand left the buttons lit and live.
    for (int i = 0; i < 5; ++i) {
        m.Operation[i].SetVisible(true);
        m.Operation[i].SetEnabled(true);
        m.Operation[i].SetPicture(ResourcePicture(PictureId(state().ActionPictures[3 * i + 1])));
    }
    Handle(NewHandMessage(SeatBits[3], {2, 2, 2, 2}));

    EXPECT_TRUE(m.ZhiNan.Visible());
    EXPECT_TRUE(m.Host.Visible());
    EXPECT_TRUE(m.Zhuang.Visible());
    for (int i = 0; i < 112; ++i) EXPECT_LT(PaintPosition(m.MJ_Image[i]), PaintPosition(m.Zhuang)) << i;
    EXPECT_LT(PaintPosition(m.lbfont[2]), PaintPosition(m.Zhuang));
    const int16_t normal_ids[] = {141, 144, 147, 153, 156};  // chi, peng, kong, ting, pass
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(m.Operation[i].Visible());
        EXPECT_FALSE(m.Operation[i].Enabled());
        ASSERT_TRUE(ResourcePicture(normal_ids[i]));
        EXPECT_EQ(m.Operation[i].GetPicture(), ResourcePicture(normal_ids[i]));
    }
}

TEST_F(NewHandTest, TellsTheLobbyOnceTheWallsStandBeforeTheDice) {
    bool walls_up_at_message = false;
    bool message_before_dice = false;
    bool dice_seen = false;
    Timer sampler(platform_.loop(), 1);
    sampler.OnTimer = [&] {
        const bool received = LobbyReceived(LobbyMsgHandStart);
        if (received && !walls_up_at_message) {
            walls_up_at_message = true;
            for (int i = 0; i < 112; ++i) walls_up_at_message = walls_up_at_message && main().MJ_Image[i].Visible();
        }
        if (!dice_seen && main().Sai_Image[0].Visible()) {
            dice_seen = true;
            message_before_dice = received;
        }
    };
    sampler.SetEnabled(true);
    lobby_.messages.clear();
    Handle(NewHandMessage(SeatBits[0], {4, 4, 4, 4}));
    EXPECT_TRUE(dice_seen);
    EXPECT_TRUE(message_before_dice) << "the lobby has the message by the first frame of the dice";
    EXPECT_TRUE(walls_up_at_message) << "all four walls stand when it arrives";
    EXPECT_EQ(std::count(lobby_.messages.begin(), lobby_.messages.end(), LobbyMsgHandStart), 1);
}

TEST_F(NewHandTest, OnlyAWatcherResetsTheTableFirst) {
    struct Case {
        const char* name;
        Flag spectator;
        Flag reset_done_after;
        Flag stale_dealer_after;  // the left seat, dealer of the last hand
    };
    const Case cases[] = {
        {"playing: the ready step reset the table", False, False, True},
        {"watching: the table is reset here", True, True, False},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameState& s = state();
        s.SpectatorMode = c.spectator;
        s.TableResetDone = False;
        s.SeatHands[1].IsDealer = True;
        s.BaoTile = 0x25;
        Handle(NewHandMessage(SeatBits[2], {1, 2, 3, 4}));
        EXPECT_EQ(s.TableResetDone, c.reset_done_after);
        EXPECT_EQ(s.SeatHands[1].IsDealer, c.stale_dealer_after);
        EXPECT_EQ(s.BaoTile, c.spectator ? -1 : 0x25) << "the seat records";
        EXPECT_EQ(s.SeatHands[2].IsDealer, True);
        EXPECT_EQ(s.HandInProgress, True) << "set after the seat records' reset clears it";
        for (int i = 0; i < 112; ++i) EXPECT_TRUE(main().MJ_Image[i].Visible()) << "the walls stand: " << i;
    }
}

}  // namespace
}  // namespace hovk
