// Deals and draws: which wall image each seat gets, where it stands, how the two wall
// cursors move, the gaps that set a tile apart, and the draw flags.
#include <gtest/gtest.h>

#include <array>

#include "hands/DealAndDraw.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"

namespace hovk::test {
namespace {

using Values = std::array<int16_t, 6>;

// A draw's parameters: the flag in [1], the own code in [3].
Values Draw(int16_t code = 0, int16_t flag = 0) { return {0, flag, 0, code, 0, 0}; }

// Each test starts from a fresh table, writes the wall cursors, the draw direction or a concealed
// count straight into the state, makes its calls through GiveTo and reads the slots, tile images
// and cursors back. SlotPlace supplies the ungapped position, so what At reports beyond it is the
// gap alone.
class DealAndDrawTest : public HandsTest {
protected:
    void SetUp() override { NewTable(); }

    // The routine is addressed by seat bit, not by index: seat 2 goes out as 8 and seat 3 as 4.
    // Filling a seat by index here would address the wrong hand.
    void GiveTo(int seat, int count, Values values) {
        DealOrDrawTile(client_, SeatBits[seat], count, values);
    }

    // Positions are compared exactly, so every expected value has to be computed in float in the
    // same steps of 5 and 17.5 pixels.
    struct Spot {
        float left, top, width, height;
    };
    Spot At(int image) {
        const Image& tile = Tile(image);
        return {tile.Left(), tile.Top(), tile.Width(), tile.Height()};
    }

    // Where slot `slot` of a seat's standing hand lies on the full layout, before any gap:
    // own 48 wide from HandX; left and right 17.5 a slot along the column, 5 pixels left each;
    // opposite 36 wide leftwards.
    Spot SlotPlace(int seat, int slot) {
        // The right column climbs from HandY and counts from slot + 1: its slot 4 lies 25 left of
        // HandX and 87.5 above HandY. The left column descends and counts from the slot itself, so
        // its slot 4 lies 20 left and 70 below.
        const SeatHand& hand = state().SeatHands[seat];
        switch (seat) {
            case 0: return {static_cast<float>(hand.HandX + 48 * slot), static_cast<float>(hand.HandY), 48, 78};
            case 1: return {hand.HandX - 5.0f * slot, hand.HandY + 17.5f * slot, 35, 66};
            case 2: return {static_cast<float>(hand.HandX - 36 * slot), static_cast<float>(hand.HandY), 36, 50};
            default: return {hand.HandX - 5.0f * (slot + 1), hand.HandY - 17.5f * (slot + 1), 35, 66};
        }
    }
};

TEST_F(DealAndDrawTest, ADealPassGivesSixTilesToEachSeatFaceUpOnlyInTheOwnHand) {
    // Four passes of six take images 10 to 33. The back cursor at 8 lies behind the front, so no
    // image is skipped and the numbers run on without a break.
    state().WallFront = 10;
    state().WallBack = 8;
    const Values own = {0x25, 0x11, 0x89, 0x43, 0x03, 0x17};
    // Every seat is handed the same six codes, so a zero code in another seat's slot shows that
    // the routine dropped the code, not that none was sent. The order fixes the images: own 10 to
    // 15, right 16 to 21, opposite 22 to 27, left 28 to 33.
    for (int seat : {0, 3, 2, 1}) GiveTo(seat, 6, own);

    const SeatHand& mine = state().SeatHands[0];
    EXPECT_EQ(mine.ConcealedCount, 6);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Concealed tiles begin at slot 4, so the tile at index k of the hand is in slot 4 + k.
        const TileSlot& slot = mine.Slots[4 + k];
        EXPECT_EQ(slot, (TileSlot{SlotConcealed, own[static_cast<size_t>(k)], static_cast<int16_t>(10 + k)}));
        EXPECT_EQ(PictureIndex(10 + k), TilePictureIndex(ViewOwnStanding, own[static_cast<size_t>(k)]));
        const Spot spot = At(10 + k);
        EXPECT_EQ(spot.left, mine.HandX + 48.0f * (4 + k));  // the first at HandX + 192
        EXPECT_EQ(spot.top, mine.HandY);
        EXPECT_EQ(spot.width, 48);
        EXPECT_EQ(spot.height, 78);
    }
    // Right, opposite and left in turn, each a standing back of its own view in slots 4..9.
    int image = 16;
    for (int seat : {3, 2, 1}) {
        SCOPED_TRACE(seat);
        const SeatHand& hand = state().SeatHands[seat];
        EXPECT_EQ(hand.ConcealedCount, 6);
        for (int k = 0; k < 6; ++k, ++image) {
            EXPECT_EQ(hand.Slots[4 + k].TileImage, image);
            EXPECT_EQ(hand.Slots[4 + k].SlotState, SlotConcealed);
            EXPECT_EQ(hand.Slots[4 + k].TileCode, 0);  // faces not told
            // The seat index doubles as the view number, so each seat must show the back drawn for
            // its own side of the table.
            EXPECT_EQ(PictureIndex(image), StandingBack(static_cast<int16_t>(seat)));
            EXPECT_TRUE(Tile(image).Visible());
            const Spot spot = At(image), place = SlotPlace(seat, 4 + k);
            EXPECT_EQ(spot.left, place.left);
            EXPECT_EQ(spot.top, place.top);
            EXPECT_EQ(spot.width, place.width);
        }
    }
    // 10 plus the 24 tiles dealt.
    EXPECT_EQ(state().WallFront, 34);
    EXPECT_EQ(state().DrawFromFront, True);
}

TEST_F(DealAndDrawTest, WallCursorsTakeTheImagesInStackOrderAndStepAroundEachOther) {
    // The cursors name the next image each end would take. The front counts up one at a time,
    // while the back takes the even image of a pair, then the odd one, then goes to the pair
    // below.
    struct Case {
        const char* name;
        int16_t front, back;
        bool after_kong;  // the draw comes from the back
        int taken, front_after, back_after;
    };
    // Worked steps: after 31 the back goes to 28, three down. With both cursors at 11 the back
    // first drops to 8, then the front takes 11. A front leaving 9 passes over 10, because a back
    // at 11 has already taken that. A back leaving 4 finds 5 already behind a front at 6 and joins
    // it there. Below zero the count wraps over 112 images, so 1 - 3 becomes 110.
    const Case cases[] = {
        {"front take moves on by one", 20, 18, false, 20, 21, 18},
        {"front skips the tile the back took", 9, 11, false, 9, 11, 11},
        {"equal cursors: the back steps back a stack first", 11, 11, false, 11, 12, 8},
        {"front wraps to 0", 111, 50, false, 111, 0, 50},
        {"back takes the even tile, then its partner", 40, 30, true, 30, 40, 31},
        {"back's odd tile steps back a stack", 40, 31, true, 31, 40, 28},
        {"back meets the front and joins it", 6, 4, true, 4, 6, 6},
        {"equal cursors: the front moves on first", 20, 20, true, 20, 21, 21},
        {"back wraps below 0", 60, 1, true, 1, 60, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursors and the concealed count outlive a call, so each case needs its own reset.
        NewTable();
        state().WallFront = c.front;
        state().WallBack = c.back;
        state().DrawFromFront = c.after_kong ? False : True;
        // Twelve concealed tiles put the next one in slot 4 + 12 = 16, where the taken image is
        // read back.
        state().SeatHands[0].ConcealedCount = 12;
        GiveTo(0, 1, Draw(0x25));
        EXPECT_EQ(state().SeatHands[0].Slots[16].TileImage, c.taken);
        EXPECT_EQ(state().WallFront, c.front_after);
        EXPECT_EQ(state().WallBack, c.back_after);
        // A draw from the back counts for one tile only: the flag is True again afterwards,
        // whichever end was used.
        EXPECT_EQ(state().DrawFromFront, True);
    }
}

// A drawn tile stands apart when the seat will discard from it; another seat's front draw only
// every third tile while a bao tile is set, else only at 14; a replacement from the back always
// every third.
TEST_F(DealAndDrawTest, TheGapThatSetsADrawnTileApart) {
    constexpr int16_t NoBao = -1, Bao = 0x15;
    // The count is the one after the draw, and dx and dy are the shift from SlotPlace in pixels.
    // The shift follows the direction in which the seat's hand grows: own to the right, left seat
    // down, opposite to the left, right seat up.
    struct Case {
        const char* name;
        int seat;
        bool from_back;
        int16_t bao;
        int count_after;
        float dx, dy;
    };
    // Counts of 11 and 14 leave two over when divided by three, and 12 and 13 do not, which is why
    // those two stay without a gap even with a bao tile or a back draw. The opposite seat is the
    // one whose gap depends on the end: 10 from the front, 25 from the back.
    const Case cases[] = {
        {"own to 14", 0, false, NoBao, 14, 24, 0},
        {"own to 11 from the back", 0, true, NoBao, 11, 24, 0},
        {"own to 13", 0, false, Bao, 13, 0, 0},
        {"left front to 11 without bao", 1, false, NoBao, 11, 0, 0},
        {"left front to 11 with bao", 1, false, Bao, 11, 0, 10},
        {"left front to 14 without bao", 1, false, NoBao, 14, 0, 10},
        {"left front to 14 with bao", 1, false, Bao, 14, 0, 10},
        {"left front to 13 with bao", 1, false, Bao, 13, 0, 0},
        {"left back to 11 without bao", 1, true, NoBao, 11, 0, 10},
        {"left back to 12", 1, true, Bao, 12, 0, 0},
        {"opposite front to 11 with bao", 2, false, Bao, 11, -10, 0},
        {"opposite front to 11 without bao", 2, false, NoBao, 11, 0, 0},
        {"opposite front to 14 without bao", 2, false, NoBao, 14, -10, 0},
        {"opposite back to 11", 2, true, NoBao, 11, -25, 0},
        {"right front to 11 with bao", 3, false, Bao, 11, 0, -10},
        {"right front to 14 without bao", 3, false, NoBao, 14, 0, -10},
        {"right front to 11 without bao", 3, false, NoBao, 11, 0, 0},
        {"right back to 11", 3, true, NoBao, 11, 0, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        // The cursors differ, so the image in the slot also proves which end was used: 60 for the
        // front, 58 for the back.
        state().WallFront = 60;
        state().WallBack = 58;
        state().BaoTile = c.bao;
        state().DrawFromFront = c.from_back ? False : True;
        // One short of the wanted count, because the draw adds the last tile. A case for 11 starts
        // at 10 and fills slot 14.
        state().SeatHands[c.seat].ConcealedCount = static_cast<int16_t>(c.count_after - 1);
        GiveTo(c.seat, 1, Draw(0x25));
        const int image = c.from_back ? 58 : 60;
        const int slot = 4 + c.count_after - 1;
        EXPECT_EQ(state().SeatHands[c.seat].Slots[slot].TileImage, image);
        const Spot spot = At(image), place = SlotPlace(c.seat, slot);
        EXPECT_EQ(spot.left - place.left, c.dx);
        EXPECT_EQ(spot.top - place.top, c.dy);
        EXPECT_EQ(spot.width, place.width);
        EXPECT_EQ(spot.height, place.height);
        EXPECT_TRUE(Tile(image).Visible());
    }
}

TEST_F(DealAndDrawTest, ARightSeatAfterItsTingDrawsItsTileSmallerAndHigher) {
    struct Case {
        const char* name;
        int16_t bao;
        int count_after;
        float dy;  // beyond the 20 pixels higher
    };
    // Without the ting mark the first case would rise by 10, as the right seat's bao row in the
    // gap test does. With it the tile rises by the flat 20 alone, and in the second case by 20 +
    // 10 = 30.
    const Case cases[] = {
        {"the bao gap is skipped", 0x15, 11, 0},
        {"the gap at 14 still applies", -1, 14, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        // The visible ting image is the only thing set here to mark the seat, so the routine has
        // to read the picture's visibility.
        main().imgTing[3].SetVisible(true);
        state().WallFront = 60;
        state().BaoTile = c.bao;
        state().SeatHands[3].ConcealedCount = static_cast<int16_t>(c.count_after - 1);
        GiveTo(3, 1, Draw());
        const Spot spot = At(60), place = SlotPlace(3, 4 + c.count_after - 1);
        // Four fifths of the standing 35 by 66. The height, 52.8, has no exact float value, hence
        // the tolerant comparison on the next line.
        EXPECT_EQ(spot.width, 28.0f);
        EXPECT_FLOAT_EQ(spot.height, 52.8f);
        EXPECT_EQ(spot.left, place.left);
        EXPECT_EQ(spot.top - place.top, -20 + c.dy);
    }
}

TEST_F(DealAndDrawTest, DrawFlagsLeaveTheMiddleTileOrGiveNoTile) {
    // The left seat's discard stands in the middle on image 50.
    auto discard_in_middle = [&] {
        // Both halves of the test need the same start, since the first one adds a tile to the
        // hand.
        NewTable();
        state().WallFront = 60;
        state().DiscardImage = state().MiddleTileImage = 50;
        state().LastDiscardCode = state().MiddleTileCode = 0x25;
        state().LastDiscarder = 1;
        Tile(50).Move(490, 366, 48, 35);
        state().SeatHands[0].ConcealedCount = 13;
    };

    discard_in_middle();
    int64_t start = platform_.clock().NowMs();
    GiveTo(0, 1, Draw(0x31, 1));
    EXPECT_EQ(Tile(50).Left(), 490) << "flag 1 leaves the middle tile where it stands";
    // A filing before a single draw would move the platform clock by its pause, so an unchanged
    // clock confirms that none took place.
    EXPECT_EQ(platform_.clock().NowMs() - start, 0);
    EXPECT_EQ(state().SeatHands[0].ConcealedCount, 14);
    EXPECT_EQ(state().SkipDiscardFiling, False);

    discard_in_middle();
    // Set to False so that the True expected at the end has to come from the call, although that
    // call takes no tile.
    state().DrawFromFront = False;
    start = platform_.clock().NowMs();
    GiveTo(0, 1, Draw(0x31, 2));
    EXPECT_GE(platform_.clock().NowMs() - start, 400) << "flag 2 files the middle tile after the pause";
    // The first discard of a row lies exactly at the row start of its discarder, here seat 1, not
    // of the seat that was addressed.
    EXPECT_EQ(Tile(50).Left(), state().SeatHands[1].DiscardRowX);
    EXPECT_EQ(state().SeatHands[0].ConcealedCount, 13) << "and gives no tile";
    EXPECT_EQ(state().WallFront, 60);
    EXPECT_EQ(state().DrawFromFront, True);
}

TEST_F(DealAndDrawTest, ADrawBeyondTheLastSlotRestoresTheLobbyAndEnds) {
    state().SeatHands[2].ConcealedCount = 20;  // the next tile would go to slot 24
    // Run turns the ProgramEnd exception into its reason. A call that returned normally would
    // yield no reason and fail the first assertion of the helper.
    ExpectEndedAndLobbyRestored(Run([&] { GiveTo(2, 1, Draw()); }));
}

}  // namespace
}  // namespace hovk::test
