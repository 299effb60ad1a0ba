// Confirmed exposed and concealed kongs: the counters, the hand-size corrections and the fourth
// tile's place per seat and byte-17 value; the own kongs with the slots their senders staged;
// other seats' hidden kongs; and the errors that end the program.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "hands/ClaimLayouts.h"
#include "hands/EndOnError.h"
#include "hands/HandsTestSupport.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"

namespace hovk::test {
namespace {

// As a worked number, this code is picture 36 x 1 + 13 = 49 for the left seat, 85 for the opposite
// one and 121 for the right one. The lying backs expected below are 44, 80 and 116, so a face and
// a back of the same seat differ by 5 for this tile.
constexpr TileCode FiveBamboo = 0x25;   // faces: 36 x view + 13
constexpr TileCode SevenChars = 0x47;   // faces: 36 x view + 24
// Must stay clear of the concealed tiles' images. With up to 14 tiles a seat, those take 10 to 23,
// 34 to 47, 58 to 71 and 82 to 95, so a move of the discard can't be mistaken for a move of a hand
// tile.
constexpr int16_t MiddleImage = 106;    // the discard standing in the middle
constexpr float MiddleLeft = 488, MiddleTop = 367;

// Where each seat's hand is anchored in these tests, in pixels at the full scale.
struct Anchor {
    // Whole pixels, because the hand's own position is whole too; Table scales and rounds them.
    int16_t x, y;
};
// Indexed by seat: own, left, opposite, right. The expected places below are worked out from these
// numbers. The left seat's meld slot 2, for example, lies at 100 - 3 x 5 = 85 and 100 + 3 x (35 -
// 17) = 154, so a change here means recalculating the tables.
constexpr Anchor Anchors[4] = {{100, 650}, {100, 100}, {700, 20}, {900, 600}};

// The first image of each seat's concealed tiles.
int16_t FirstImage(int seat) { return static_cast<int16_t>(10 + 24 * seat); }

// Drives LayKongMeld directly, without the claim handler around it. The usual order is Table, then
// ReadyKong (or Concealed, StageOwnKong and Claim by hand), then any change a case needs, then
// Confirm. The claim's state has to be in place first, since the layout reads it rather than
// taking it as arguments.
class KongsTest : public HandsTest {
protected:
    void SetUp() override { Table(FullScale); }

    // Loops call this again before each case, because a confirmed kong changes the counters, the
    // tile places and the corrections that the next case starts from.
    void Table(float scale) {
        NewTable(scale);
        // What the wall building clears, and the corrections nothing clears during a run.
        static_cast<WallBuildTables&>(state()) = {};
        // Without this, a correction left by one case would still be there in the next, and the
        // checks that the other seats stay at 0 would fail.
        state().KongAdjust.fill(0);
        for (int seat = 0; seat < 4; ++seat) {
            state().SeatHands[seat].HandX = WholePixels(Anchors[seat].x, scale);
            state().SeatHands[seat].HandY = WholePixels(Anchors[seat].y, scale);
        }
        // Both indices start on the discard. An exposed kong takes it as the fourth tile, while a
        // concealed kong has to point DiscardImage at a tile from the hand instead.
        state().MiddleTileImage = state().DiscardImage = MiddleImage;
        Tile(MiddleImage).Move(MiddleLeft, MiddleTop, 48, 35);
    }

    SeatHand& Hand(int seat) { return state().SeatHands[seat]; }
    Image& SlotImage(int seat, int slot) { return Tile(Hand(seat).Slots[slot].TileImage); }

    // `count` concealed tiles from slot 4, as the deal and draws leave them: the own face up and
    // standing side by side with `codes`, another seat's standing backs with code 0.
    void Concealed(int seat, int count, const std::vector<TileCode>& codes = {}) {
        SeatHand& hand = Hand(seat);
        hand.ConcealedCount = static_cast<int16_t>(count);
        for (int k = 0; k < count; ++k) {
            const int slot = 4 + k;
            const auto image = static_cast<int16_t>(FirstImage(seat) + k);
            // Codes run out quietly: an own tile past the end of `codes` gets 0, and codes passed
            // for another seat are ignored, since those tiles are unknown to this player.
            const TileCode code = seat == 0 && k < static_cast<int>(codes.size()) ? codes[k] : 0;
            hand.Slots[slot] = {SlotConcealed, code, image};
            if (seat == 0)
                Tile(image).Move(static_cast<float>(hand.HandX + slot * 48), hand.HandY, 48, 78);
            else
                Tile(image).Move(static_cast<float>(300 + 3 * slot), static_cast<float>(200 + 9 * slot), 35, 66);
        }
    }

    // What the own kong senders leave: the group's first three tiles copied into the meld slots.
    void StageOwnKong(int first, int16_t slot_state) {
        SeatHand& own = Hand(0);
        for (int n = 0; n < 3; ++n) {
            own.Slots[own.MeldEnd - 2 + n] = own.Slots[first + n];
            own.Slots[own.MeldEnd - 2 + n].SlotState = slot_state;
        }
        // Tells the layout where the group starts in the run. It has to match the slots copied
        // above, or the wrong tiles would be closed over.
        state().KongOptions[0] = static_cast<int16_t>(first);
    }

    // What the head of the claim handler leaves before it lays the kong out.
    void Claim(int seat, TileCode code) {
        state().ClaimantSeat = static_cast<int16_t>(seat);
        for (int n = 0; n < 3; ++n) state().ClaimTiles[n] = code;
        SetCells(state(), MeldCells);
    }

    // A kong of `seat` ready to be confirmed: 13 tiles for an exposed kong, 14 for a concealed
    // one; the own group from slot 6.
    void ReadyKong(int seat, ClaimOp op, TileCode code = FiveBamboo) {
        const int count = op == OpExposedKong ? 13 : 14;
        std::vector<TileCode> codes(static_cast<size_t>(count), 0x81);
        // Index 2 is slot 6, so the group fills slots 6 to 8 for an exposed kong and 6 to 9 for a
        // concealed one. The filler code 0x81 keeps the tiles around it from matching.
        for (int k = 2; k < (op == OpExposedKong ? 5 : 6); ++k) codes[static_cast<size_t>(k)] = code;
        Concealed(seat, count, codes);
        if (seat == 0) StageOwnKong(6, op == OpExposedKong ? SlotExposedKong : SlotConcealedKong);
        Claim(seat, code);
    }

    // Returns the text of an ended run, or nothing when the layout went through. `extra` is a
    // reference because the layout may lower it, and the table test checks the value it leaves.
    std::optional<std::string> Confirm(ClaimOp op, int16_t& extra) {
        return Run([&] { EndOnRuntimeError(client_, "ApplyClaimResult", [&] { LayKongMeld(client_, op, extra); }); });
    }
    // Takes `extra` by value, so a lowered value is lost here. Use Confirm where it matters.
    void ConfirmOk(ClaimOp op, int16_t extra = 0) {
        const auto ended = Confirm(op, extra);
        ASSERT_FALSE(ended.has_value()) << *ended;
    }
    void ExpectEnded(ClaimOp op, int16_t extra = 0) { ExpectEndedAndLobbyRestored(Confirm(op, extra)); }

    // Sizes are checked apart from places, because some tiles move without being resized and
    // others do both.
    void ExpectSize(int image, float width, float height) {
        EXPECT_FLOAT_EQ(Tile(image).Width(), width) << "image " << image;
        EXPECT_FLOAT_EQ(Tile(image).Height(), height) << "image " << image;
    }
};

// Where the fourth tile ends: at a given place, where it stood, or moved with the hand.
enum class Fourth { At, Stays, MovesWithHand };

// For extra 0 to 3 the run gives up 3 - extra tiles and starts that many slots later; a concealed
// kong gives up its fourth tile as well. With extra 1, a 13-tile run becomes 13 - 2 = 11 tiles
// from slot 6, and a 14-tile run becomes 14 - 2 - 1 = 11. From extra 4 on, the run keeps its start
// and its count.
TEST_F(KongsTest, EachSeatOpAndExtraGivesItsCountersCorrectionsAndFourthTilePlace) {
    struct Row {
        const char* name;
        int seat;
        ClaimOp op;
        int16_t extra;
        int16_t meld_end, concealed_start, concealed_count;  // after the claim
        // Another seat's correction equals extra, capped at 4; the own one is PendingKongGroups
        // for an exposed kong and 0 for a concealed one. The slot shift is 1 for a received 4
        // alone: a 5 from another seat ends as 4 yet sets no shift, so the shift can't be taken
        // from the lowered value.
        int16_t kong_adjust, slot_shift, extra_after;
        Fourth fourth;
        // Used with Fourth::At only; rows with another value hold zeros. For the left seat, extra
        // 0 and 1 put the tile 18 above meld slot 3 (172 - 18 = 154), extra 2 puts it 18 above
        // slot 2 (154 - 18 = 136), and extra 3 puts it on slot 2's own place.
        float left, top;
        int picture;
    };
    constexpr ClaimOp E = OpExposedKong, C = OpConcealedKong;
    constexpr Fourth At = Fourth::At, Stays = Fourth::Stays, Moves = Fourth::MovesWithHand;
    // Own: meld end 3, run from 4 (13 tiles for E, 14 for C), PendingKongGroups 2; others: meld
    // end 4, run from 4. The own fourth tile lies over meld slot 2 (100 + 4 x 43, 650 - 18).
    const Row rows[] = {
        {"own exposed, extra 0", 0, E, 0, 6, 7, 10, 2, 0, 0, At, 272, 632, 13},
        {"own exposed, extra 1", 0, E, 1, 5, 6, 11, 2, 0, 1, At, 272, 632, 13},
        {"own exposed, extra 2", 0, E, 2, 4, 5, 12, 2, 0, 2, At, 272, 632, 13},
        {"own exposed, extra 3", 0, E, 3, 3, 4, 13, 2, 0, 3, At, 272, 632, 13},
        {"own exposed, extra 4: counters kept", 0, E, 4, 3, 4, 13, 2, 1, 4, At, 272, 632, 13},
        {"own exposed, extra 5: not lowered", 0, E, 5, 3, 4, 13, 2, 0, 5, At, 272, 632, 13},
        {"own concealed, extra 0", 0, C, 0, 6, 7, 10, 0, 0, 0, At, 272, 632, 13},
        {"own concealed, extra 1", 0, C, 1, 5, 6, 11, 0, 0, 1, At, 272, 632, 13},
        {"own concealed, extra 2", 0, C, 2, 4, 5, 12, 0, 0, 2, At, 272, 632, 13},
        {"own concealed, extra 3", 0, C, 3, 3, 4, 13, 0, 0, 3, At, 272, 632, 13},
        {"own concealed, extra 4", 0, C, 4, 3, 4, 14, 0, 1, 4, At, 272, 632, 13},
        {"own concealed, extra 5", 0, C, 5, 3, 4, 14, 0, 0, 5, At, 272, 632, 13},
        {"left exposed, extra 0", 1, E, 0, 7, 7, 10, 0, 0, 0, At, 80, 154, 49},
        {"left exposed, extra 1", 1, E, 1, 6, 6, 11, 1, 0, 1, At, 80, 154, 49},
        {"left exposed, extra 2", 1, E, 2, 5, 5, 12, 2, 0, 2, At, 85, 136, 49},
        {"left exposed, extra 3: in the row", 1, E, 3, 5, 4, 13, 3, 0, 3, At, 85, 154, 49},
        {"left exposed, extra 4", 1, E, 4, 4, 4, 13, 4, 1, 4, Stays, 0, 0, 49},
        {"left exposed, extra 5 lowered to 4", 1, E, 5, 4, 4, 13, 4, 0, 4, Stays, 0, 0, 49},
        {"left concealed, extra 0", 1, C, 0, 7, 7, 10, 0, 0, 0, At, 80, 154, 44},
        {"left concealed, extra 1", 1, C, 1, 6, 6, 11, 1, 0, 1, At, 80, 154, 44},
        {"left concealed, extra 2", 1, C, 2, 5, 5, 12, 2, 0, 2, At, 85, 136, 44},
        {"left concealed, extra 3", 1, C, 3, 5, 4, 13, 3, 0, 3, At, 85, 154, 44},
        {"left concealed, extra 4", 1, C, 4, 4, 4, 14, 4, 1, 4, Moves, 0, 0, 44},
        {"left concealed, extra 5", 1, C, 5, 4, 4, 14, 4, 0, 4, Moves, 0, 0, 44},
        {"opposite exposed, extra 0", 2, E, 0, 7, 7, 10, 0, 0, 0, At, 564, 2, 85},
        {"opposite exposed, extra 1", 2, E, 1, 6, 6, 11, 1, 0, 1, At, 564, 2, 85},
        {"opposite exposed, extra 2", 2, E, 2, 5, 5, 12, 2, 0, 2, At, 598, 2, 85},
        {"opposite exposed, extra 3", 2, E, 3, 5, 4, 13, 3, 0, 3, At, 598, 20, 85},
        {"opposite exposed, extra 4", 2, E, 4, 4, 4, 13, 4, 1, 4, Stays, 0, 0, 85},
        {"opposite exposed, extra 5", 2, E, 5, 4, 4, 13, 4, 0, 4, Stays, 0, 0, 85},
        {"opposite concealed, extra 0", 2, C, 0, 7, 7, 10, 0, 0, 0, At, 564, 2, 80},
        {"opposite concealed, extra 1", 2, C, 1, 6, 6, 11, 1, 0, 1, At, 564, 2, 80},
        {"opposite concealed, extra 2", 2, C, 2, 5, 5, 12, 2, 0, 2, At, 598, 2, 80},
        {"opposite concealed, extra 3", 2, C, 3, 5, 4, 13, 3, 0, 3, At, 598, 20, 80},
        {"opposite concealed, extra 4", 2, C, 4, 4, 4, 14, 4, 1, 4, Moves, 0, 0, 80},
        {"opposite concealed, extra 5", 2, C, 5, 4, 4, 14, 4, 0, 4, Moves, 0, 0, 80},
        {"right exposed, extra 0", 3, E, 0, 7, 7, 10, 0, 0, 0, At, 870, 510, 121},
        {"right exposed, extra 1", 3, E, 1, 6, 6, 11, 1, 0, 1, At, 870, 510, 121},
        {"right exposed, extra 2", 3, E, 2, 5, 5, 12, 2, 0, 2, At, 875, 528, 121},
        {"right exposed, extra 3: meld end kept", 3, E, 3, 4, 4, 13, 3, 0, 3, At, 875, 546, 121},
        {"right exposed, extra 4", 3, E, 4, 4, 4, 13, 4, 1, 4, Stays, 0, 0, 121},
        {"right exposed, extra 5", 3, E, 5, 4, 4, 13, 4, 0, 4, Stays, 0, 0, 121},
        {"right concealed, extra 0", 3, C, 0, 7, 7, 10, 0, 0, 0, At, 870, 510, 116},
        {"right concealed, extra 1", 3, C, 1, 6, 6, 11, 1, 0, 1, At, 870, 510, 116},
        {"right concealed, extra 2", 3, C, 2, 5, 5, 12, 2, 0, 2, At, 875, 528, 116},
        {"right concealed, extra 3", 3, C, 3, 4, 4, 13, 3, 0, 3, At, 875, 546, 116},
        {"right concealed, extra 4", 3, C, 4, 4, 4, 14, 4, 1, 4, Moves, 0, 0, 116},
        {"right concealed, extra 5", 3, C, 5, 4, 4, 14, 4, 0, 4, Moves, 0, 0, 116},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Table(FullScale);
        // Any number but 0 would do; it has to differ from 0 so that the exposed own kong, which
        // copies it, can be told from the concealed one, which doesn't.
        state().PendingKongGroups = 2;
        ReadyKong(row.seat, row.op);
        // Picked before the claim, since the slots are rewritten by it. An exposed kong uses the
        // discard, the own concealed kong the last tile of its group in slot 9, and another seat's
        // concealed kong the 14th tile, at the end of its row.
        const int16_t fourth = row.op == E ? MiddleImage
                               : row.seat == 0 ? Hand(0).Slots[9].TileImage
                                               : static_cast<int16_t>(FirstImage(row.seat) + 13);
        // Needed for the rows where the tile stays or moves with the hand, which have no fixed
        // place to compare with.
        const float left_before = Tile(fourth).Left(), top_before = Tile(fourth).Top();

        int16_t extra = row.extra;
        const auto ended = Confirm(row.op, extra);
        ASSERT_FALSE(ended.has_value()) << *ended;

        const SeatHand& hand = Hand(row.seat);
        EXPECT_EQ(hand.MeldEnd, row.meld_end);
        EXPECT_EQ(hand.ConcealedStart, row.concealed_start);
        EXPECT_EQ(hand.ConcealedCount, row.concealed_count);
        EXPECT_EQ(state().KongAdjust[row.seat], row.kong_adjust);
        EXPECT_EQ(state().HandSlotShift[row.seat], row.slot_shift);
        EXPECT_EQ(extra, row.extra_after);
        // Holds for concealed kongs as well: the fourth tile is recorded here even when it never
        // was a discard.
        EXPECT_EQ(state().DiscardImage, fourth);
        EXPECT_EQ(PictureIndex(fourth), row.picture);
        switch (row.fourth) {
            case Fourth::At: ExpectAt(fourth, row.left, row.top); break;
            case Fourth::Stays: ExpectAt(fourth, left_before, top_before); break;
            // Checks only that the tile moved. The exact distances are tested for exposed kongs in
            // the extra-4 test further down.
            case Fourth::MovesWithHand: EXPECT_NE(Tile(fourth).Top(), top_before); break;
        }
        // The next draw is the replacement from the back of the wall, filing nothing.
        EXPECT_FALSE(state().DrawFromFront);
        EXPECT_TRUE(state().SkipDiscardFiling);
        // The own kongs leave the standing cell; the others leave the meld cell as it was.
        EXPECT_EQ(state().SeatTileWidth[0], row.seat == 0 ? 48 : 45);
        EXPECT_EQ(state().SeatTileHeight[0], row.seat == 0 ? 78 : 60);
        // Ensures that a claim by one seat doesn't touch the correction of another.
        for (int other = 1; other < 4; ++other) EXPECT_EQ(state().KongAdjust[other], other == row.seat ? row.kong_adjust : 0);
    }
}

// The own exposed kong with the group in slots 8 to 10 of a run 4..16, as the worked example.
TEST_F(KongsTest, OwnExposedKongLaysTheMeldAndMovesTheTilesBeforeTheGroup) {
    // The run takes images 10 to 22 in order, so the bamboo group is images 14 to 16 and the four
    // tiles before it are 10 to 13.
    std::vector<TileCode> codes = {0x81, 0x82, 0x83, 0x84, 0x25, 0x25, 0x25, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46};
    Concealed(0, 13, codes);
    StageOwnKong(8, SlotExposedKong);
    Claim(0, FiveBamboo);
    const std::vector<int> run_before = {10, 11, 12, 13};  // images of slots 4..7
    ConfirmOk(OpExposedKong);

    const SeatHand& own = Hand(0);
    // The meld: 43 pixels apart, flat, face up, the discard over the middle one and 18 higher.
    const int melds[3] = {14, 15, 16};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(own.Slots[1 + n].TileImage, melds[n]);
        EXPECT_EQ(own.Slots[1 + n].SlotState, SlotExposedKong);
        ExpectAt(melds[n], 100 + 43.0f * (3 + n), 650);
        ExpectSize(melds[n], 45, 60);
        EXPECT_EQ(PictureIndex(melds[n]), 13);
    }
    ExpectAt(MiddleImage, 272, 632);
    ExpectSize(MiddleImage, 45, 60);
    EXPECT_EQ(PictureIndex(MiddleImage), 13);
    const std::vector<int> stacking = TileStacking();
    // The discard overlaps the meld from above, so it has to be drawn in front of all three tiles
    // or its lower part would be hidden.
    for (int image : melds) EXPECT_GT(stacking[MiddleImage], stacking[image]);

    // Slots 4..7 moved to 7..10, 144 pixels right; 11..16 stayed.
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        // Source slots 4 to 7 and target slots 7 to 10 share slot 7, so the copy has to run from
        // the highest slot down. Going up, slot 4 would overwrite slot 7 first, and image 10 would
        // then turn up in slot 10 where 13 belongs.
        EXPECT_EQ(own.Slots[7 + n].TileImage, run_before[n]);
        EXPECT_EQ(own.Slots[7 + n].TileCode, codes[n]);
        ExpectAt(run_before[n], 100 + 48.0f * (4 + n) + 144, 650);
        ExpectSize(run_before[n], 48, 78);
    }
    for (int slot = 11; slot <= 16; ++slot) {
        // These stood behind the group, and the gap it left is filled from the front: three tiles
        // went out and the run's start moved three slots on, so nothing here has to move.
        EXPECT_EQ(own.Slots[slot].TileImage, 10 + slot - 4);
        ExpectAt(10 + slot - 4, 100 + 48.0f * slot, 650);
    }
    EXPECT_EQ(own.MeldEnd, 6);
    EXPECT_EQ(own.ConcealedStart, 7);
    EXPECT_EQ(own.ConcealedCount, 10);
    EXPECT_TRUE(state().OwnHandOpen);
}

// The edge case with no tiles before the group: the group held slots 4 to 6, so raising the start
// to 7 is enough. Slots 7 to 16 must keep both their images and their places.
TEST_F(KongsTest, OwnExposedKongFromTheStartOfTheRunMovesNoConcealedTile) {
    Concealed(0, 13, {0x25, 0x25, 0x25, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x81});
    StageOwnKong(4, SlotExposedKong);
    Claim(0, FiveBamboo);
    ConfirmOk(OpExposedKong);
    for (int slot = 7; slot <= 16; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Hand(0).Slots[slot].TileImage, 10 + slot - 4);
        ExpectAt(10 + slot - 4, 100 + 48.0f * slot, 650);
    }
    EXPECT_EQ(Hand(0).ConcealedStart, 7);
    EXPECT_EQ(Hand(0).ConcealedCount, 10);
}

// Run 4..17, the four sevens of characters in slots 8..11.
TEST_F(KongsTest, OwnConcealedKongShowsThreeBacksWithTheFaceOnTopAndLaysTheRunOutAgain) {
    const std::vector<TileCode> codes = {0x81, 0x82, 0x83, 0x84, 0x47, 0x47, 0x47, 0x47,
                                         0x21, 0x22, 0x23, 0x24, 0x25, 0x26};
    Concealed(0, 14, codes);
    StageOwnKong(8, SlotConcealedKong);
    Claim(0, SevenChars);
    // Set so that the check for a zero correction at the end means something: the count is there
    // to be copied, and a concealed kong must not copy it.
    state().PendingKongGroups = 1;
    ConfirmOk(OpConcealedKong);

    const SeatHand& own = Hand(0);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const int image = 14 + n;
        EXPECT_EQ(own.Slots[1 + n].TileImage, image);
        ExpectAt(image, 100 + 43.0f * (3 + n), 650);
        ExpectSize(image, 45, 60);
        EXPECT_EQ(PictureIndex(image), LyingBack(ViewOwnLying));
    }
    // Image 17 is the group's fourth tile, from slot 11. It has no staged copy, as the sender
    // fills three slots only, so the layout must take it from the run before closing the gap.
    EXPECT_EQ(state().DiscardImage, 17);
    ExpectAt(17, 272, 632);
    ExpectSize(17, 45, 60);
    EXPECT_EQ(PictureIndex(17), 24);
    const std::vector<int> stacking = TileStacking();
    EXPECT_GT(stacking[17], stacking[15]);
    // The middle tile stays where it stood: a concealed kong takes nothing from it.
    ExpectAt(MiddleImage, MiddleLeft, MiddleTop);

    // The run starts three slots on, without the group: the four before it, then the six after.
    const std::vector<int> images = {10, 11, 12, 13, 18, 19, 20, 21, 22, 23};
    const std::vector<TileCode> kept = {0x81, 0x82, 0x83, 0x84, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26};
    for (int n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        const int slot = 7 + n;
        // The two parts move in opposite directions. The four tiles before the group go three
        // slots right, 4 to 7 for the first; the six after it go one slot left, 12 to 11 for the
        // first, because four tiles left while the start moved by three.
        EXPECT_EQ(own.Slots[slot].TileImage, images[n]);
        EXPECT_EQ(own.Slots[slot].TileCode, kept[n]);
        ExpectAt(images[n], 100 + 48.0f * slot, 650);
        ExpectSize(images[n], 48, 78);
    }
    EXPECT_EQ(own.MeldEnd, 6);
    EXPECT_EQ(own.ConcealedStart, 7);
    EXPECT_EQ(own.ConcealedCount, 10);
    // Only the exposed kong opens the hand and carries the sender's group count.
    EXPECT_FALSE(state().OwnHandOpen);
    EXPECT_EQ(state().KongAdjust[0], 0);
}

TEST_F(KongsTest, AnotherSeatsKongMovesItsFirstThreeTilesIntoTheRow) {
    struct Case {
        const char* name;
        int seat;
        ClaimOp op;
        float lefts[3], tops[3];  // meld slots 2, 3, 4
        int picture;
        int stacking;  // +1 each laid in front of the one before, -1 behind, 0 untouched
    };
    const Case cases[] = {
        {"left, exposed", 1, OpExposedKong, {85, 80, 75}, {154, 172, 190}, 49, +1},
        {"opposite, exposed", 2, OpExposedKong, {598, 564, 530}, {20, 20, 20}, 85, 0},
        {"right, exposed", 3, OpExposedKong, {875, 870, 865}, {546, 528, 510}, 121, -1},
        {"left, concealed: all face down", 1, OpConcealedKong, {85, 80, 75}, {154, 172, 190}, 44, +1},
        {"opposite, concealed: all face down", 2, OpConcealedKong, {598, 564, 530}, {20, 20, 20}, 80, 0},
        {"right, concealed: all face down", 3, OpConcealedKong, {875, 870, 865}, {546, 528, 510}, 116, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table(FullScale);
        ReadyKong(c.seat, c.op);
        const int first = FirstImage(c.seat);
        const int fourth = c.op == OpExposedKong ? MiddleImage : first + 13;
        // Kept for the opposite seat, where the test compares the order of two meld tiles before
        // and after instead of asking for a fixed one.
        const std::vector<int> before = TileStacking();
        ConfirmOk(c.op);

        const SeatHand& hand = Hand(c.seat);
        const std::vector<int> stacking = TileStacking();
        // The first concealed tile goes to the highest meld slot, copied whole.
        const int images[3] = {first + 2, first + 1, first};
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE(n);
            // Slot 4 keeps its tile, slot 5 goes to slot 3 and slot 6 to slot 2. State and code
            // stay as they were in the row, even for an exposed kong, so another seat's meld can't
            // be recognised by its slot state here.
            EXPECT_EQ(hand.Slots[2 + n], (TileSlot{SlotConcealed, 0, static_cast<int16_t>(images[n])}));
            ExpectAt(images[n], c.lefts[n], c.tops[n]);
            ExpectSize(images[n], static_cast<float>(MeldCells[c.seat].width), static_cast<float>(MeldCells[c.seat].height));
            EXPECT_EQ(PictureIndex(images[n]), c.picture);
            // The fourth tile is laid over the meld, so it must end in front of all three,
            // whichever way the seat stacks them.
            EXPECT_GT(stacking[fourth], stacking[images[n]]);
        }
        // Neighbours in the left and right melds are 18 pixels apart but 35 high, so they overlap
        // and the order shows. The left meld runs down the screen with each tile in front; the
        // right one runs up with each behind, and its slot 2 also lies behind the first tile left
        // in the row. The opposite seat's tiles stand side by side and need no order.
        if (c.stacking > 0) {
            EXPECT_GT(stacking[images[2]], stacking[images[1]]);
            EXPECT_GT(stacking[images[1]], stacking[images[0]]);
        } else if (c.stacking < 0) {
            EXPECT_LT(stacking[images[2]], stacking[images[1]]);
            EXPECT_LT(stacking[images[1]], stacking[images[0]]);
            EXPECT_LT(stacking[images[0]], stacking[first + 3]);
        } else {
            EXPECT_EQ(stacking[images[0]] < stacking[images[1]], before[images[0]] < before[images[1]]);
        }
        ExpectSize(fourth, static_cast<float>(MeldCells[c.seat].width), static_cast<float>(MeldCells[c.seat].height));
        EXPECT_EQ(PictureIndex(fourth), c.picture);
        // Slots 4 to 6 went to the meld, so the run now starts with its former fourth tile.
        EXPECT_EQ(hand.Slots[hand.ConcealedStart].TileImage, first + 3);
    }
}

TEST_F(KongsTest, AnotherSeatsConcealedKongRecordsItsHiddenFourthTile) {
    // The seats claim on one table with no reset between them, so the records pile up in claim
    // order: seat 1 in entry 0, seat 2 in entry 1, seat 3 in entry 2.
    for (int seat = 1; seat < 4; ++seat) {
        ReadyKong(seat, OpConcealedKong, SevenChars);
        ConfirmOk(OpConcealedKong);
    }
    ASSERT_EQ(state().HiddenKongCount, 3);
    for (int seat = 1; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        EXPECT_EQ(state().HiddenKongImages[seat - 1], FirstImage(seat) + 13);
        // The tile's own slot has code 0, so the code has to come from the claim. The picture
        // shows only a back, which makes this record the link between that image and its face.
        EXPECT_EQ(state().HiddenKongCodes[seat - 1], SevenChars);
        EXPECT_EQ(state().HiddenKongViews[seat - 1], seat);
        EXPECT_EQ(PictureIndex(FirstImage(seat) + 13), LyingBack(static_cast<int16_t>(seat)));
    }
}

TEST_F(KongsTest, AnExposedKongOrTheOwnSeatsRecordsNoHiddenTile) {
    ReadyKong(2, OpExposedKong);
    ConfirmOk(OpExposedKong);
    ReadyKong(0, OpConcealedKong);
    ConfirmOk(OpConcealedKong);
    EXPECT_EQ(state().HiddenKongCount, 0);
}

// With extra 3 the meld takes nothing from the run, which keeps slots 4 to 16, and the discard is
// laid at row level. It overlaps its neighbours there, so its depth follows the side: in front on
// the left, behind on the right.
TEST_F(KongsTest, ExtraThreeLaysTheFourthTileInTheRowInFrontOnTheLeftBehindOnTheRight) {
    for (int seat : {1, 3}) {
        SCOPED_TRACE(seat);
        Table(FullScale);
        ReadyKong(seat, OpExposedKong);
        ConfirmOk(OpExposedKong, 3);
        const std::vector<int> stacking = TileStacking();
        for (int slot = 4; slot < 17; ++slot) {
            const int image = FirstImage(seat) + slot - 4;
            EXPECT_EQ(Hand(seat).Slots[slot].TileImage, image);  // no tile left the run
            if (seat == 1) {
                EXPECT_GT(stacking[MiddleImage], stacking[image]);
            } else {
                EXPECT_LT(stacking[MiddleImage], stacking[image]);
            }
        }
    }
}

TEST_F(KongsTest, ExtraFourMovesTheConcealedTilesOfAnotherSeatByHalfACell) {
    struct Case {
        const char* name;
        int seat;
        bool dealer;
        // 17.5 is half of the 35-pixel cell height. The last tile goes 10 further unless the seat
        // is the dealer: on the left, slot 16 starts at 348, 344 and ends at 343, 316.5, or at
        // 343, 326.5 for the dealer.
        float dx, dy, last_dy;  // every tile; the last one besides
    };
    const Case cases[] = {
        {"left", 1, false, -5, -17.5f, -10},
        {"left dealer", 1, true, -5, -17.5f, 0},
        {"right", 3, false, -5, 17.5f, 10},
        {"right dealer", 3, true, -5, 17.5f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table(FullScale);
        ReadyKong(c.seat, OpExposedKong);
        // Has to be set before the confirm, since the layout decides on the last tile's extra step
        // from it.
        Hand(c.seat).IsDealer = c.dealer ? True : False;
        const int first = FirstImage(c.seat);
        ConfirmOk(OpExposedKong, 4);
        for (int k = 0; k < 13; ++k) {
            const int slot = 4 + k;
            ExpectAt(first + k, 300 + 3.0f * slot + c.dx, 200 + 9.0f * slot + c.dy + (k == 12 ? c.last_dy : 0));
        }
        // The claimed discard is painted but left in the middle, at its size.
        ExpectAt(MiddleImage, MiddleLeft, MiddleTop);
        ExpectSize(MiddleImage, 48, 35);
    }

    // The opposite seat's last tile closes up to the start of its row at its own width.
    Table(FullScale);
    ReadyKong(2, OpExposedKong);
    const int first = FirstImage(2);
    // Differs from both the 35 of the other backs and the 34 of the meld cell, so the expected
    // place shows which width is used: the first tile's left 312 + 36 = 348, where the meld cell's
    // width would give 346.
    Tile(first + 12).SetWidth(36);
    ConfirmOk(OpExposedKong, 4);
    ExpectAt(first + 12, 300 + 3 * 4 + 36, 20);
    // For this seat extra 4 moves the last tile alone; the other twelve keep their places.
    for (int k = 0; k < 12; ++k) ExpectAt(first + k, 300 + 3.0f * (4 + k), 200 + 9.0f * (4 + k));
}

TEST_F(KongsTest, ALayoutThatCannotBeMadeRestoresTheLobbyAndEnds) {
    struct Case {
        const char* name;
        int seat;
        ClaimOp op;
        // A plain function pointer, so the lambdas below can't capture anything and must do all
        // their work through the state passed in.
        void (*spoil)(GameState&);
    };
    const Case cases[] = {
        {"a 17th hidden kong", 2, OpConcealedKong, [](GameState& s) { s.HiddenKongCount = 16; }},
        {"another seat's kong with nothing in the middle", 1, OpExposedKong,
         [](GameState& s) { s.MiddleTileImage = -1; }},
        {"the own kong with nothing in the middle", 0, OpExposedKong, [](GameState& s) { s.MiddleTileImage = -1; }},
        {"a meld beyond the last slot", 3, OpExposedKong, [](GameState& s) { s.SeatHands[3].MeldEnd = 24; }},
        {"an own group beyond the last slot", 0, OpConcealedKong, [](GameState& s) { s.KongOptions[0] = 21; }},
        {"an empty slot in the own meld", 0, OpConcealedKong, [](GameState& s) { s.SeatHands[0].Slots[2] = {}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what an earlier case recorded, so that its commands can't stand in for those of
        // the case being run.
        lobby_.system_commands.clear();
        Table(FullScale);
        ReadyKong(c.seat, c.op);
        // Comes after ReadyKong, which would otherwise stage its meld from the spoilt state, and
        // before the confirm. Each case spoils one value; a group starting at slot 21, for
        // instance, would reach slot 24.
        c.spoil(state());
        ExpectEnded(c.op);
    }
}

// The limit from the allowed side: a count of 15 leaves entry 15 free and ends at 16, the value
// with which the case above ends the program.
TEST_F(KongsTest, TheSixteenthHiddenKongIsStillRecorded) {
    state().HiddenKongCount = 15;
    ReadyKong(1, OpConcealedKong);
    ConfirmOk(OpConcealedKong);
    EXPECT_EQ(state().HiddenKongCount, 16);
    EXPECT_EQ(state().HiddenKongImages[15], FirstImage(1) + 13);
}

class SmallKongsTest : public KongsTest {
protected:
    // Replaces the full-scale table. Only the anchors are scaled by Table; Concealed still places
    // its tiles 48 pixels apart, so expected starting places are not scaled either.
    void SetUp() override { Table(SmallScale); }
};

TEST_F(SmallKongsTest, TheSmallLayoutScalesTheCellsTheRowAndTheHalfCellShift) {
    ReadyKong(0, OpExposedKong);
    ConfirmOk(OpExposedKong);
    EXPECT_EQ(state().SeatTileWidth[0], 38);   // 37.5, halves to even
    EXPECT_EQ(state().SeatTileHeight[0], 61);  // 60.9375
    // Meld tiles 35 - 2 x 0.78125 apart from HandX 78.
    EXPECT_FLOAT_EQ(SlotImage(0, 1).Left(), 78 + 3 * (35 - 1.5625f));
    // HandY is 650 x 0.78125 = 507.8, rounded to 508, while the 18-pixel lift is scaled without
    // rounding to 14.0625. Positions and cells are whole, offsets are not.
    EXPECT_FLOAT_EQ(Tile(MiddleImage).Top(), 508 - 18 * SmallScale);

    ReadyKong(1, OpExposedKong);
    ConfirmOk(OpExposedKong);
    // The own kong before this left the standing cell of 38 x 61; the new claim sets the meld
    // cells again, 45 x 60 scaled and rounded, and another seat's kong must not change them.
    EXPECT_EQ(state().SeatTileWidth[0], 35);
    EXPECT_EQ(state().SeatTileHeight[0], 47);
    // Slot 2 of the left seat (HandX 78, HandY 78, cell 35 x 27).
    EXPECT_FLOAT_EQ(SlotImage(1, 2).Left(), 78 - 5 * SmallScale * 3);
    // The rounded cell height and the unrounded overlap give 27 - 13.28125 = 13.71875 a step, and
    // three steps put the tile at 119.15625.
    EXPECT_FLOAT_EQ(SlotImage(1, 2).Top(), 78 + 3 * (27 - 17 * SmallScale));

    ReadyKong(3, OpExposedKong);
    const float top = Tile(FirstImage(3)).Top();
    ConfirmOk(OpExposedKong, 4);
    // The shift is 17.5 scaled, 13.671875, and not half of the rounded cell height, which would be
    // 13.5.
    EXPECT_FLOAT_EQ(Tile(FirstImage(3)).Top(), top + 17.5f * SmallScale);
}

}  // namespace
}  // namespace hovk::test
