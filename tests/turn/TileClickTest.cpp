// The tile click: the own discard with its exact messages, the tile laid in the middle and the
// hand closed up; the presses it refuses; and the pass by a right press on another tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

using TileClickTest = TileInputTest;

// Each row presses one tile of a fourteen-tile hand and follows the discard through messages,
// hand, picture, position and turn state. The discard's p3 is the tile code plus 0x4000, so 0x81
// goes out as 0x4081. If the offer is still unanswered, a pass must precede it.
TEST_F(TileClickTest, AnOwnTileInTheDiscardTurnGoesOutAndTheHandClosesUp) {
    struct Case {
        const char* name;
        int slot;  // of the concealed run
        int button;
        bool answered;  // a claim or pass went out for the offer already
        std::vector<std::string> sent;
        // The remaining codes are sorted again, so the drawn 0x85 at the end moves in behind 0x83
        // when the first tile goes out. Discarding the drawn tile itself leaves the order as it
        // was.
        std::vector<TileCode> left;  // the run afterwards
    };
    const Case cases[] = {
        {"the first slot with the offer open: the pass goes first", 0, MouseButton::Left, false,
         {"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p3=0x4081"},
         {0x82, 0x83, 0x85, 0x45, 0x46, 0x47, 0x22, 0x22, 0x25, 0x26, 0x27, 0x11, 0x13}},
        {"the last slot, the drawn tile, by a right press on an answered offer", 13, MouseButton::Right, true,
         {"cmd=2 seat=2 p3=0x4085"}, Thirteen},
        {"a middle slot by the middle button", 7, MouseButton::Middle, true, {"cmd=2 seat=2 p3=0x4022"},
         {0x81, 0x82, 0x83, 0x85, 0x45, 0x46, 0x47, 0x22, 0x25, 0x26, 0x27, 0x11, 0x13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        LayHand(Fourteen);
        OpenOffer(true);
        state().ClaimAnswered = c.answered ? True : False;
        // A non-zero start value makes the later check for 0 show that an own discard clears the
        // count.
        state().TimeoutCount = 2;
        // Image numbers are collected before the press, because OwnImage reads the current hand
        // and would give different images once it has closed up.
        const int16_t pressed = OwnImage(c.slot);
        std::vector<int16_t> kept;
        for (int slot = 0; slot < 14; ++slot)
            if (slot != c.slot) kept.push_back(OwnImage(slot));

        PressOn(Tile(pressed), c.button);

        ExpectSent(c.sent);
        EXPECT_EQ(OwnCodes(), c.left);
        // The images after the pressed one each moved one cell to the left; the sort moves
        // only codes.
        const SeatHand& own = state().SeatHands[0];
        // Images and codes are checked separately because they part ways. With slot 0 discarded,
        // the image that showed 0x45 in slot 3 moves to slot 2 and must be repainted as 0x85.
        for (int slot = 0; slot < 13; ++slot) {
            const int j = own.ConcealedStart + slot;
            EXPECT_EQ(own.Slots[j].TileImage, kept[slot]) << slot;
            EXPECT_EQ(Tile(kept[slot]).Left(), own.HandX + 48 * j) << slot;
            EXPECT_EQ(Tile(kept[slot]).Top(), own.HandY) << slot;
            EXPECT_EQ(PictureIndex(kept[slot]), TilePictureIndex(ViewOwnStanding, c.left[slot])) << slot;
        }
        // The tile lies in the middle: centred from its standing size, then lying.
        const Image& discard = Tile(pressed);
        // The place comes from the standing size on a 1024 x 768 table: (1024 - 48) / 2 = 488 and
        // (768 - 78) / 2 = 345. Shrinking to 36 x 50 afterwards keeps that corner, so the lying
        // tile is not centred on its own size.
        EXPECT_EQ(discard.Left(), 488);
        EXPECT_EQ(discard.Top(), 345);
        EXPECT_EQ(discard.Width(), 36);
        EXPECT_EQ(discard.Height(), 50);
        EXPECT_EQ(PictureIndex(pressed), TilePictureIndex(ViewOwnLying, Fourteen[c.slot]));
        // The discard must have the lowest stacking value of all 112 tile images, whatever order
        // the hand was laid in.
        const std::vector<int> stacking = TileStacking();
        for (int image = 0; image < 112; ++image) {
            if (image != pressed) {
                EXPECT_LT(stacking[pressed], stacking[image]) << image;
            }
        }
        EXPECT_EQ(state().DiscardImage, pressed);
        EXPECT_EQ(state().LastDiscarder, 0);
        // The turn is over: no countdown, no buttons, nothing more to discard.
        EXPECT_EQ(state().OwnDiscardTurn, False);
        EXPECT_EQ(state().ClaimAnswered, True);
        // OwnAction is what closes the turn to further presses until a new offer sets PromptOpen.
        EXPECT_EQ(state().TurnInputState, TurnInput::OwnAction);
        EXPECT_EQ(state().TimeoutCount, 0);
        EXPECT_FALSE(state().TurnCountdownOn);
        EXPECT_EQ(state().CountdownSeconds, 10);
        EXPECT_FALSE(main().Number.Visible());
        EXPECT_FALSE(main().Time_Img.Visible());
        ExpectClaimButtonsClosed();
        // The standing cell is left for whoever lays the hand next.
        EXPECT_EQ(state().SeatTileWidth[0], 48);
        EXPECT_EQ(state().SeatTileHeight[0], 78);
    }
}

TEST_F(TileClickTest, ASecondPressAfterTheDiscardIsQuiet) {
    LayHand(Fourteen);
    OpenOffer(true);
    PressOn(Tile(OwnImage(2)));
    ExpectSent({"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p3=0x4083"});
    // The snapshot is taken after the first discard, so it holds the thirteen closed-up tiles that
    // the later presses must leave alone.
    const std::vector<TileCode> hand = OwnCodes();

    PressOn(Tile(OwnImage(2)));
    PressOn(Tile(OwnImage(0)), MouseButton::Right);

    // ExpectSent covers only what was sent since the previous check, so the first discard's two
    // messages do not count here.
    ExpectSent({});
    EXPECT_EQ(OwnCodes(), hand);
}

// Each row closes the turn by one condition while the rest would allow a discard. Both buttons are
// tried, since a right press must not turn into a pass either.
TEST_F(TileClickTest, PressesOnAClosedTurnChangeNothingAndRevealNothing) {
    struct Case {
        const char* name;
        bool logged_in;
        TurnInput input;
        bool barred;  // the pressed tile's code is barred after a claim
    };
    const Case cases[] = {
        {"after the turn timed out", true, TurnInput::TimedOut, false},
        {"before the login was accepted", false, TurnInput::PromptOpen, false},
        {"on a tile the claim barred", true, TurnInput::PromptOpen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        LayHand(Fourteen);
        OpenOffer(true);
        state().LoggedIn = c.logged_in ? True : False;
        state().TurnInputState = c.input;
        if (c.barred) {
            state().BarredDiscardsOn = True;
            state().BarredDiscards[0] = 0x47;
            // The pressed code is in the second entry, so a check of the first entry alone would
            // let the tile out. Its image stays enabled, so the press reaches the tile and is
            // refused there instead of falling through to the table.
            state().BarredDiscards[1] = 0x22;
        }
        const int16_t pressed = OwnImage(6);  // 0x22
        // The pressed tile doubles as a hidden kong tile, so a refused press that ran on into the
        // after-hand reveal would overwrite the entry with -1 and be noticed.
        HideKongTileUnder(pressed);

        PressOn(Tile(pressed));
        PressOn(Tile(pressed), MouseButton::Right);

        ExpectSent({});
        EXPECT_EQ(OwnCodes(), Fourteen);
        EXPECT_EQ(Tile(pressed).Top(), state().SeatHands[0].HandY);
        EXPECT_EQ(state().OwnDiscardTurn, True);
        EXPECT_EQ(state().TurnInputState, c.input);
        // All five buttons stay lit: the refused presses leave the offer open.
        EXPECT_EQ(Buttons(), "EEEEE");
        EXPECT_FALSE(RevealRan());
    }
}

TEST_F(TileClickTest, AnUnbarredTileGoesOutAndLiftsTheBar) {
    LayHand(Fourteen);
    OpenOffer(true);
    // With the offer already answered, the discard is the only message expected.
    state().ClaimAnswered = True;
    state().BarredDiscardsOn = True;
    state().BarredDiscards[0] = 0x22;
    // The confirmed claim disabled the barred tiles' images.
    Tile(OwnImage(6)).SetEnabled(false);
    // Slots 6 and 7 hold the two 0x22 tiles. Both stay in the hand after the discard, so they must
    // become usable again.
    Tile(OwnImage(7)).SetEnabled(false);

    PressOn(Tile(OwnImage(8)));  // 0x25

    ExpectSent({"cmd=2 seat=2 p3=0x4025"});
    EXPECT_EQ(state().BarredDiscardsOn, False);
    // Clearing the flag is not enough; the stored codes must go too, or they would still be there
    // when a later claim sets the flag.
    EXPECT_EQ(state().BarredDiscards[0], 0);
    EXPECT_EQ(state().BarredDiscards[1], 0);
    for (int slot = 0; slot < 13; ++slot) EXPECT_TRUE(Tile(OwnImage(slot)).Enabled()) << slot;
}

TEST_F(TileClickTest, AnOwnTileOutsideTheDiscardTurnStaysInTheHand) {
    LayHand(Thirteen);
    OpenOffer(false);
    PressOn(Tile(OwnImage(0)));
    // A right press on an own tile is no pass, even with the pass button showing; only another
    // seat's tile or the table gives one.
    PressOn(Tile(OwnImage(12)), MouseButton::Right);
    ExpectSent({});
    EXPECT_EQ(OwnCodes(), Thirteen);
    EXPECT_EQ(Buttons(), "EEEEE");
    EXPECT_EQ(state().TurnInputState, TurnInput::PromptOpen);
}

// The tile's pass differs from the table's in two ways: it leaves TurnInputState at PromptOpen,
// and a ready hand with 13 tiles gets the full 10 seconds instead of 0.
TEST_F(TileClickTest, ARightPressOnAnotherTilePassesWhileThePassButtonShows) {
    struct Case {
        const char* name;
        // OwnDiscardTurn stays False in all rows, so the tile count alone decides whether the
        // countdown runs on (14) or stops (13).
        int concealed;  // 14: the own discard turn by hand size
        int button = MouseButton::Right;
        bool pass_shown = true;
        bool answered = false;
        bool bao = false;
        // Expected:
        bool passes;
        bool countdown_runs;
        int16_t seconds;
    };
    const Case cases[] = {
        {.name = "another seat's discard on offer: the countdown stops", .concealed = 13, .passes = true,
         .countdown_runs = false, .seconds = 10},
        {.name = "in the own discard turn the countdown runs on", .concealed = 14, .passes = true,
         .countdown_runs = true, .seconds = 7},
        {.name = "in the own discard turn of a ready hand the countdown is at 0", .concealed = 14, .bao = true,
         .passes = true, .countdown_runs = true, .seconds = 0},
        {.name = "a ready hand outside its discard turn takes the full time", .concealed = 13, .bao = true,
         .passes = true, .countdown_runs = false, .seconds = 10},
        {.name = "an answered offer sends no second pass", .concealed = 13, .answered = true, .passes = true,
         .countdown_runs = false, .seconds = 10},
        {.name = "the pass button hidden", .concealed = 13, .pass_shown = false, .passes = false,
         .countdown_runs = true, .seconds = 7},
        {.name = "a left press", .concealed = 13, .button = MouseButton::Left, .passes = false,
         .countdown_runs = true, .seconds = 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        LayHand(c.concealed == 14 ? Fourteen : Thirteen);
        OpenOffer(false);
        // Set after OpenOffer, which would otherwise clear the answer again.
        state().ClaimAnswered = c.answered ? True : False;
        state().BaoRevealedToOwn = c.bao ? True : False;
        main().Operation[4].SetVisible(c.pass_shown);
        const std::string buttons = Buttons();

        PressOn(OtherSeatTile(), c.button);

        // An answered offer still closes its buttons on the press, but its message must not go out
        // twice.
        ExpectSent(c.passes && !c.answered ? std::vector<std::string>{"cmd=7 seat=2 p0=1"} : std::vector<std::string>{});
        if (c.passes) {
            ExpectClaimButtonsClosed();
            EXPECT_EQ(state().ClaimAnswered, True);
        } else {
            EXPECT_EQ(Buttons(), buttons);
        }
        EXPECT_EQ(state().TurnCountdownOn, c.countdown_runs);
        EXPECT_EQ(state().CountdownSeconds, c.seconds);
        EXPECT_EQ(main().Number.Visible(), c.countdown_runs);
        // This pass leaves the offer's state to the next press.
        EXPECT_EQ(state().TurnInputState, TurnInput::PromptOpen);
        EXPECT_EQ(OwnCodes().size(), static_cast<size_t>(c.concealed));
    }
}

// The tile's pass records the answer but leaves the state at PromptOpen. The open state lets the
// discard through, and the recorded answer keeps it from sending a pass of its own.
TEST_F(TileClickTest, APassByRightPressThenADiscardSendsOnePass) {
    LayHand(Fourteen);
    OpenOffer(true);
    PressOn(OtherSeatTile(), MouseButton::Right);
    PressOn(Tile(OwnImage(13)));
    ExpectSent({"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p3=0x4085"});
}

class SmallTileClickTest : public TileInputTest {
protected:
    // This replaces the base SetUp instead of calling it, so the turn is prepared once, at the
    // small scale.
    void SetUp() override { Prepare(SmallScale); }
};

TEST_F(SmallTileClickTest, TheSmallLayoutLaysTheDiscardInItsOwnCells) {
    LayHand(Fourteen);
    OpenOffer(true);
    // The expected place below depends on this standing size, so the test stops here if the cell
    // differs.
    ASSERT_EQ(Tile(OwnImage(13)).Width(), 38);
    ASSERT_EQ(Tile(OwnImage(13)).Height(), 61);
    // Kept before the press, because after the discard the run has only slots 0 to 12.
    const int16_t pressed = OwnImage(13);
    PressOn(Tile(pressed));
    ExpectSent({"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p3=0x4085"});
    // 800 x 600 table: centred from 38 x 61, then 28 x 39.
    EXPECT_EQ(Tile(pressed).Left(), 381);
    // (600 - 61) / 2 gives 269.5: the half pixel is kept, not rounded, and a float holds it
    // exactly, so plain equality works.
    EXPECT_EQ(Tile(pressed).Top(), 269.5);
    EXPECT_EQ(Tile(pressed).Width(), 28);
    EXPECT_EQ(Tile(pressed).Height(), 39);
    // The cell keeps the standing size although the discard now lies at 28 x 39, so the next
    // laying of the hand is not shrunk.
    EXPECT_EQ(state().SeatTileWidth[0], 38);
    EXPECT_EQ(state().SeatTileHeight[0], 61);
}

}  // namespace
}  // namespace hovk::test
