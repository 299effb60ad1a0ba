// The mouse over the table: the own tile under the pointer lifted, and the pass by a right
// release on the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

// Mouse moves and releases are fed to the main window, and the tests compare the own hand, the
// messages sent, the claim buttons and the countdown afterwards. Moves check which own tile stands
// lifted; releases on bare table check when an open offer is passed. Each test relies on the base
// fixture having wired the handlers, then lays a hand, opens the offer, and only after that
// overrides single state fields, because opening the offer resets several of them. The small
// table's release handler is called directly instead of through the window.
class TablePointerTest : public TileInputTest {
protected:
    // The pointer moves to the middle of `control`.
    void MoveOver(const Control& control) {
        main().MouseInput(MouseAction::Move, 0, 0, control.PixelLeft() + control.PixelWidth() / 2,
                          control.PixelTop() + control.PixelHeight() / 2);
    }

    // Which own concealed tiles stand lifted, by slot of the run ('^' lifted, '_' on the base line).
    std::string Lifted() {
        // The run is read from the hand on every call, so the string has one character per
        // concealed tile. A lifted tile sits exactly 10 above HandY; a '?' marks any other height,
        // so a half-done or doubled lift fails the comparison.
        const SeatHand& own = state().SeatHands[0];
        std::string row;
        for (int slot = 0; slot < own.ConcealedCount; ++slot) {
            const float top = Tile(OwnImage(slot)).Top();
            row += top == own.HandY ? '_' : top == own.HandY - 10 ? '^' : '?';
        }
        return row;
    }

    // A right (or other) press and release on the bare table, in window pixels.
    void ReleaseOnTable(int button) {
        float x = 0, y = 0;
        // ASSERT_TRUE returns only from this helper. If no bare point is found, the test is marked
        // failed but its remaining lines still run, without any mouse input from here.
        ASSERT_TRUE(BareTablePoint(x, y));
        main().MouseInput(MouseAction::Down, button, 0, x, y);
        main().MouseInput(MouseAction::Up, button, 0, x, y);
    }

    // A point of the table that no control covers.
    bool BareTablePoint(float& x, float& y) {
        // HitTest takes points relative to the table, while MouseInput takes window points, so the
        // table's own offset is added before returning. The scan runs row by row in steps of 7 and
        // takes the first point at which the table itself, not a child control, is hit.
        PictureBox& table = main().Pic1;
        for (float ty = 200; ty < 500; ty += 7)
            for (float tx = 300; tx < 700; tx += 7)
                if (table.HitTest(tx, ty) == &table) {
                    x = table.PixelLeft() + tx;
                    y = table.PixelTop() + ty;
                    return true;
                }
        return false;
    }
};

TEST_F(TablePointerTest, TheOwnTileUnderThePointerStandsLifted) {
    LayHand(Thirteen);
    MoveOver(Tile(OwnImage(3)));
    EXPECT_EQ(Lifted(), "___^_________");
    EXPECT_EQ(Tile(OwnImage(3)).MousePointer(), CustomMousePointer);

    // Lifting the next tile must also put the previous one back: slot 3 returns to the base line
    // in the same move that raises slot 4.
    MoveOver(Tile(OwnImage(4)));
    EXPECT_EQ(Lifted(), "____^________");
    // Tiles stand at HandX plus 48 per hand slot, and the run of thirteen begins at hand slot 4,
    // so run slot 4 stands in hand slot 8.
    EXPECT_EQ(Tile(OwnImage(4)).Left(), state().SeatHands[0].HandX + 48 * 8) << "only the height changes";

    // Over the lifted tile, and then off the hand onto a other seat's tile: the last tile stays up.
    MoveOver(Tile(OwnImage(4)));
    Image& other = OtherSeatTile();
    // The custom pointer is set beforehand so that the 0 expected below proves the move reset it,
    // rather than finding it never set.
    other.SetMousePointer(CustomMousePointer);
    MoveOver(other);
    EXPECT_EQ(Lifted(), "____^________");
    EXPECT_EQ(other.MousePointer(), 0);
    EXPECT_EQ(other.Top(), 300);
}

TEST_F(TablePointerTest, NothingIsLiftedWhileWatchingOrBetweenHandsNorAMeldTile) {
    // Each row switches on one reason for not lifting. The first two aim at the first concealed
    // tile, which would otherwise rise; the third aims at a tile outside the concealed run.
    struct Case {
        const char* name;
        bool start_enabled;
        bool watching;
        bool meld;  // the pointer is over an own peng tile
    };
    const Case cases[] = {
        {"the Start button enabled", true, false, false},
        {"watching a table", false, true, false},
        {"an own meld tile", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        // The field stores "disabled", hence the inversion. NewTurn runs for every row, so this
        // has to be set again each time.
        state().BarButtonDisabled[BarStart] = c.start_enabled ? False : True;
        state().SpectatorMode = c.watching ? True : False;
        OwnPeng(0x22);
        LayHand({0x81, 0x82, 0x83, 0x45, 0x46, 0x47, 0x25, 0x26, 0x27, 0x11});
        const SeatHand& own = state().SeatHands[0];
        // The peng lies in slots 1 to 3 on the hand's base line.
        for (int slot = 1; slot <= 3; ++slot) {
            PaintTile(client_, own.Slots[slot].TileImage, TilePictureIndex(ViewOwnLying, 0x22));
            Tile(own.Slots[slot].TileImage).Move(own.HandX + 48 * slot, own.HandY, 45, 60);
        }
        Image& target = c.meld ? Tile(own.Slots[2].TileImage) : Tile(OwnImage(0));
        // Bringing the target to the front makes sure the pointer hits it and not a tile drawn
        // over it.
        target.ZOrder(0);
        target.SetMousePointer(CustomMousePointer);

        MoveOver(target);

        EXPECT_EQ(Lifted(), "__________");
        // Lifted() reads only the concealed run, so the peng tile needs this height check of its
        // own.
        EXPECT_EQ(target.Top(), own.HandY);
        EXPECT_EQ(target.MousePointer(), 0);
    }
}

TEST_F(TablePointerTest, ARightReleaseOnTheTablePassesAnOpenOffer) {
    enum Table { Full, Small };  // Pic1, or Pic2 called directly
    struct Case {
        const char* name;
        // The hand size alone decides the discard turn here, since OpenOffer(false) leaves
        // OwnDiscardTurn False in every row. After a pass, 13 tiles stop the countdown and reset
        // it to 10, while 14 let it run on at 7.
        int concealed = 13;  // 14: the own discard turn
        Table table = Full;
        int button = MouseButton::Right;
        TurnInput input = TurnInput::PromptOpen;
        bool logged_in = true;
        bool pass_shown = true;
        bool answered = false;
        bool bao = false;
        // Expected:
        bool passes;
        bool countdown_runs = false;
        int16_t seconds = 10;
    };
    const Case cases[] = {
        {.name = "another seat's discard on offer", .passes = true},
        {.name = "the own discard turn: the countdown runs on", .concealed = 14, .passes = true,
         .countdown_runs = true, .seconds = 7},
        {.name = "a ready hand in its discard turn", .concealed = 14, .bao = true, .passes = true,
         .countdown_runs = true, .seconds = 0},
        {.name = "a ready hand outside its discard turn", .bao = true, .passes = true, .seconds = 0},
        {.name = "the small table leaves a ready hand its countdown", .concealed = 14, .table = Small, .bao = true,
         .passes = true, .countdown_runs = true, .seconds = 7},
        {.name = "the small table passes as the full one", .table = Small, .passes = true},
        {.name = "an offer passed already sends nothing more", .answered = true, .passes = true},
        {.name = "answered by a claim button", .input = TurnInput::ClaimAnswered, .passes = false,
         .countdown_runs = true, .seconds = 7},
        {.name = "an own action under way", .input = TurnInput::OwnAction, .passes = false, .countdown_runs = true,
         .seconds = 7},
        {.name = "after the time-out", .input = TurnInput::TimedOut, .passes = false, .countdown_runs = true,
         .seconds = 7},
        {.name = "the pass button hidden", .pass_shown = false, .passes = false, .countdown_runs = true,
         .seconds = 7},
        {.name = "a left release", .button = MouseButton::Left, .passes = false, .countdown_runs = true,
         .seconds = 7},
        {.name = "a middle release", .button = MouseButton::Middle, .passes = false, .countdown_runs = true,
         .seconds = 7},
        {.name = "small table, answered", .table = Small, .input = TurnInput::ClaimAnswered, .passes = false,
         .countdown_runs = true, .seconds = 7},
        {.name = "before the login", .logged_in = false, .passes = false, .countdown_runs = true, .seconds = 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        LayHand(c.concealed == 14 ? Fourteen : Thirteen);
        OpenOffer(false);
        // These overrides must follow OpenOffer, which sets PromptOpen, clears ClaimAnswered and
        // shows every button.
        state().TurnInputState = c.input;
        state().LoggedIn = c.logged_in ? True : False;
        state().ClaimAnswered = c.answered ? True : False;
        state().BaoRevealedToOwn = c.bao ? True : False;
        main().Operation[4].SetVisible(c.pass_shown);
        // Taken after the pass button may have been hidden, so a refused release is compared with
        // the row's real starting state.
        const std::string buttons = Buttons();

        if (c.table == Full)
            ReleaseOnTable(c.button);
        else
            MainForm::Pic2_MouseUp(client_, static_cast<int16_t>(c.button), 0, 400, 300);

        ExpectSent(c.passes && !c.answered ? std::vector<std::string>{"cmd=7 seat=2 p0=1"} : std::vector<std::string>{});
        if (c.passes) {
            ExpectClaimButtonsClosed();
            EXPECT_EQ(state().TurnInputState, TurnInput::ClaimAnswered);
            EXPECT_EQ(state().ClaimAnswered, True);
        } else {
            EXPECT_EQ(Buttons(), buttons);
            EXPECT_EQ(state().TurnInputState, c.input);
        }
        // The number's visibility has to agree with the running flag in every row, including
        // refused releases, where both stay as OpenOffer left them.
        EXPECT_EQ(state().TurnCountdownOn, c.countdown_runs);
        EXPECT_EQ(state().CountdownSeconds, c.seconds);
        EXPECT_EQ(main().Number.Visible(), c.countdown_runs);
        EXPECT_EQ(OwnCodes().size(), static_cast<size_t>(c.concealed));
    }
}

TEST_F(TablePointerTest, ASecondRightClickSendsNoSecondPass) {
    LayHand(Thirteen);
    OpenOffer(false);
    ReleaseOnTable(MouseButton::Right);
    // The first pass hid the button. Showing it again leaves the recorded answer, not the hidden
    // button, as what stops the next two presses.
    main().Operation[4].SetVisible(true);
    ReleaseOnTable(MouseButton::Right);
    // This press goes through the tile's handler instead of the table's, and must respect the same
    // recorded answer. The single expected message covers all three presses.
    PressOn(OtherSeatTile(), MouseButton::Right);
    ExpectSent({"cmd=7 seat=2 p0=1"});
}

TEST_F(TablePointerTest, ARightReleaseOnABarredTileReachesTheTableAndPasses) {
    LayHand(Fourteen);
    OpenOffer(true);
    state().BarredDiscardsOn = True;
    state().BarredDiscards[0] = 0x22;
    Image& barred = Tile(OwnImage(6));
    // A disabled image takes no mouse input, so the press lands on the table beneath it.
    barred.SetEnabled(false);

    PressOn(barred, MouseButton::Right);

    ExpectSent({"cmd=7 seat=2 p0=1"});
    // This tells the two routes apart: a pass by the table moves the state to ClaimAnswered,
    // whereas a pass by a tile press leaves it at PromptOpen.
    EXPECT_EQ(state().TurnInputState, TurnInput::ClaimAnswered);
    EXPECT_EQ(OwnCodes(), Fourteen);
}

}  // namespace
}  // namespace hovk::test
