// Confirmed added kongs: the fourth tile raised over the seat's peng, per seat and with byte 17
// zero or not; the own hand closing the gap the tile leaves, from its end or its middle; no peng
// to lie over; and a layout that cannot be made.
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

constexpr TileCode FiveBamboo = 0x25;  // faces: 36 x view + 13
constexpr int16_t MiddleImage = 106;

struct Anchor {
    int16_t x, y;
};
constexpr Anchor Anchors[4] = {{100, 650}, {100, 100}, {700, 20}, {900, 600}};

// Each seat's peng lies on three images, its concealed tiles from the fourth on.
int16_t FirstImage(int seat) { return static_cast<int16_t>(10 + 24 * seat); }

class AddedKongTest : public HandsTest {
protected:
    void SetUp() override { Table(); }

    void Table() {
        NewTable();
        static_cast<WallBuildTables&>(state()) = {};
        state().KongAdjust.fill(0);
        for (int seat = 0; seat < 4; ++seat) {
            state().SeatHands[seat].HandX = Anchors[seat].x;
            state().SeatHands[seat].HandY = Anchors[seat].y;
        }
        state().MiddleTileImage = state().DiscardImage = MiddleImage;
    }

    SeatHand& Hand(int seat) { return state().SeatHands[seat]; }
    Image& SlotImage(int seat, int slot) { return Tile(Hand(seat).Slots[slot].TileImage); }

    // A peng of `code` as the chi and peng layout leaves it (own in slots 1..3, another seat's in
    // 2..4, faces up in the seat's lying view), then `codes.size()` concealed tiles from the slot
    // after the meld: the own standing face up with the last one apart, another seat's backs.
    void PengAndHand(int seat, TileCode code, const std::vector<TileCode>& codes) {
        SeatHand& hand = Hand(seat);
        const int first_meld = seat == 0 ? 1 : 2;
        hand.MeldEnd = static_cast<int16_t>(first_meld + 5);
        hand.ConcealedStart = static_cast<int16_t>(first_meld + 5 + (seat == 0 ? 1 : 0));
        hand.ConcealedCount = static_cast<int16_t>(codes.size());
        const float w = static_cast<float>(MeldCells[seat].width), h = static_cast<float>(MeldCells[seat].height);
        for (int n = 0; n < 3; ++n) {
            const int slot = first_meld + n;
            const auto image = static_cast<int16_t>(FirstImage(seat) + n);
            hand.Slots[slot] = {SlotPeng, code, image};
            Tile(image).Move(static_cast<float>(400 + 40 * seat + 7 * n), static_cast<float>(300 + 11 * n), w, h);
            PaintTile(client_, image, TilePictureIndex(static_cast<int16_t>(seat), code));
        }
        for (int k = 0; k < static_cast<int>(codes.size()); ++k) {
            const int slot = hand.ConcealedStart + k;
            const auto image = static_cast<int16_t>(FirstImage(seat) + 3 + k);
            const bool last = k + 1 == static_cast<int>(codes.size());
            if (seat == 0) {
                hand.Slots[slot] = {SlotConcealed, codes[static_cast<size_t>(k)], image};
                Tile(image).Move(static_cast<float>(hand.HandX + slot * 48 + (last ? 24 : 0)), hand.HandY, 48, 78);
                PaintTile(client_, image, TilePictureIndex(ViewOwnStanding, codes[static_cast<size_t>(k)]));
            } else {
                hand.Slots[slot] = {SlotConcealed, 0, image};
                Tile(image).Move(static_cast<float>(300 + 3 * slot), static_cast<float>(200 + 9 * slot), 35, 66);
                PaintTile(client_, image, StandingBack(static_cast<int16_t>(seat)));
            }
        }
    }

    // What the own added-kong sender leaves: the tile of slot `slot` staged in slot MeldEnd - 2.
    void StageOwnAddedKong(int slot) {
        SeatHand& own = Hand(0);
        own.Slots[own.MeldEnd - 2] = own.Slots[slot];
        own.Slots[own.MeldEnd - 2].SlotState = SlotAddedKong;
        state().KongOptions[0] = static_cast<int16_t>(slot);
    }

    // What the head of the claim handler leaves.
    void Claim(int seat, TileCode code) {
        state().ClaimantSeat = static_cast<int16_t>(seat);
        for (int n = 0; n < 3; ++n) state().ClaimTiles[n] = code;
        SetCells(state(), MeldCells);
    }

    std::optional<std::string> Confirm(int16_t extra) {
        return Run([&] { EndOnRuntimeError(client_, "ApplyClaimResult", [&] { LayAddedKong(client_, extra); }); });
    }
    void ConfirmOk(int16_t extra) {
        const auto ended = Confirm(extra);
        ASSERT_FALSE(ended.has_value()) << *ended;
    }
};

const std::vector<TileCode> OtherHand(11, 0);

TEST_F(AddedKongTest, AnotherSeatsLastTileLiesRaisedOverTheMiddleOfItsPeng) {
    struct Case {
        const char* name;
        int seat;
        bool middle_marked;  // the peng's second slot holds the peng's state and code
        float left, top;     // of the added tile
        float last_dx, last_dy;
    };
    // The peng in slots 2..4, its middle slot 3 drawn at position 4; the right seat's tile takes
    // the Left of that slot's image (400 + 120 + 7).
    const Case cases[] = {
        {"left", 1, true, 80, 100 + 4 * 18 - 17, 0, -10},
        {"opposite", 2, true, 564, 2, 10, 0},
        {"right", 3, true, 527, 600 - 4 * 18 - 17, 0, 10},
        {"left, over the first slot when the second is no peng", 1, false, 85, 100 + 3 * 18 - 17, 0, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table();
        PengAndHand(c.seat, FiveBamboo, OtherHand);
        if (!c.middle_marked) Hand(c.seat).Slots[3].SlotState = SlotChi;
        Claim(c.seat, FiveBamboo);
        const int added = FirstImage(c.seat) + 13;   // slot 17, the last concealed
        const int next_last = FirstImage(c.seat) + 12;
        const float next_left = Tile(next_last).Left(), next_top = Tile(next_last).Top();
        ConfirmOk(0);

        const SeatHand& hand = Hand(c.seat);
        EXPECT_EQ(hand.Slots[5], (TileSlot{SlotConcealed, 0, static_cast<int16_t>(added)}));
        EXPECT_EQ(hand.ConcealedCount, 10);
        EXPECT_EQ(hand.ConcealedStart, 7);
        EXPECT_EQ(hand.MeldEnd, 7);
        EXPECT_EQ(state().DiscardImage, added);
        ExpectAt(added, c.left, c.top);
        EXPECT_FLOAT_EQ(Tile(added).Width(), static_cast<float>(MeldCells[c.seat].width));
        EXPECT_FLOAT_EQ(Tile(added).Height(), static_cast<float>(MeldCells[c.seat].height));
        EXPECT_TRUE(Tile(added).Visible());
        EXPECT_EQ(PictureIndex(added), TilePictureIndex(static_cast<int16_t>(c.seat), FiveBamboo));
        const std::vector<int> stacking = TileStacking();
        for (int image = FirstImage(c.seat); image < added; ++image) EXPECT_GT(stacking[added], stacking[image]);
        ExpectAt(next_last, next_left + c.last_dx, next_top + c.last_dy);
        EXPECT_EQ(state().KongAdjust[c.seat], 0);
        EXPECT_FALSE(state().DrawFromFront);
        EXPECT_TRUE(state().SkipDiscardFiling);
    }
}

TEST_F(AddedKongTest, AnotherSeatsNonZeroByteOnlyCorrectsTheHandSizeAndNudgesTheLastTile) {
    struct Case {
        const char* name;
        int seat;
        float last_dx, last_dy;
    };
    const Case cases[] = {{"left", 1, 0, -10}, {"opposite", 2, 10, 0}, {"right", 3, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table();
        PengAndHand(c.seat, FiveBamboo, OtherHand);
        Claim(c.seat, FiveBamboo);
        const SeatHand before = Hand(c.seat);
        const int last = FirstImage(c.seat) + 13;
        const float left = Tile(last).Left(), top = Tile(last).Top();
        ConfirmOk(2);

        EXPECT_EQ(state().KongAdjust[c.seat], 2);
        const SeatHand& hand = Hand(c.seat);
        EXPECT_EQ(hand.Slots, before.Slots);
        EXPECT_EQ(hand.ConcealedCount, 11);
        EXPECT_EQ(state().DiscardImage, MiddleImage);
        ExpectAt(last, left + c.last_dx, top + c.last_dy);
        EXPECT_TRUE(Tile(last).Visible());
        EXPECT_FALSE(state().DrawFromFront);
        EXPECT_TRUE(state().SkipDiscardFiling);
    }
}

TEST_F(AddedKongTest, WithoutItsPengAnotherSeatsTileStillShowsWhereItStood) {
    for (int seat = 1; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        Table();
        PengAndHand(seat, 0x47, OtherHand);
        Claim(seat, FiveBamboo);
        const int added = FirstImage(seat) + 13;
        const float left = Tile(added).Left(), top = Tile(added).Top();
        ConfirmOk(0);
        ExpectAt(added, left, top);
        EXPECT_TRUE(Tile(added).Visible());
        EXPECT_EQ(PictureIndex(added), StandingBack(static_cast<int16_t>(seat)));
        EXPECT_EQ(Hand(seat).ConcealedCount, 10);
    }
}

// The own peng of five of bamboo in slots 1..3; the run from slot 7.
TEST_F(AddedKongTest, TheOwnTileLiesOverThePengAndTheHandClosesUp) {
    struct Case {
        const char* name;
        int16_t extra;
        int tile_slot;                  // where the added tile stood
        TileCode peng;                  // the peng's code
        std::vector<TileCode> after;    // the codes of slots 7..16 afterwards
        std::vector<int> image_slots;   // which old slot's image each of slots 7..16 holds
    };
    // Sorted but for the drawn tile in slot 17.
    const std::vector<TileCode> drawn_last = {0x81, 0x82, 0x83, 0x41, 0x42, 0x27, 0x28, 0x11, 0x12, 0x13, 0x25};
    const std::vector<TileCode> in_middle = {0x81, 0x82, 0x83, 0x41, 0x42, 0x25, 0x27, 0x28, 0x11, 0x12, 0x84};
    const std::vector<TileCode> next_to_last = {0x81, 0x82, 0x83, 0x41, 0x42, 0x27, 0x28, 0x11, 0x12, 0x25, 0x84};
    const Case cases[] = {
        {"the tile drawn last", 0, 17, FiveBamboo,
         {0x81, 0x82, 0x83, 0x41, 0x42, 0x27, 0x28, 0x11, 0x12, 0x13},
         {7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        // The drawn tile stays out of the sort, last.
        {"a tile from the middle", 0, 12, FiveBamboo,
         {0x81, 0x82, 0x83, 0x41, 0x42, 0x27, 0x28, 0x11, 0x12, 0x84},
         {7, 8, 9, 10, 11, 13, 14, 15, 16, 17}},
        // Only the drawn tile closes up.
        {"the tile before the one drawn", 0, 16, FiveBamboo,
         {0x81, 0x82, 0x83, 0x41, 0x42, 0x27, 0x28, 0x11, 0x12, 0x84},
         {7, 8, 9, 10, 11, 12, 13, 14, 15, 17}},
        {"a tile from the middle, byte 17 not zero", 3, 12, FiveBamboo,
         {0x81, 0x82, 0x83, 0x41, 0x42, 0x27, 0x28, 0x11, 0x12, 0x84},
         {7, 8, 9, 10, 11, 13, 14, 15, 16, 17}},
        {"no peng of the tile", 0, 12, 0x47,
         {0x81, 0x82, 0x83, 0x41, 0x42, 0x27, 0x28, 0x11, 0x12, 0x84},
         {7, 8, 9, 10, 11, 13, 14, 15, 16, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table();
        PengAndHand(0, c.peng, c.tile_slot == 17 ? drawn_last : c.tile_slot == 16 ? next_to_last : in_middle);
        StageOwnAddedKong(c.tile_slot);
        Claim(0, FiveBamboo);
        const int added = FirstImage(0) + 3 + c.tile_slot - 7;
        const float added_left = Tile(added).Left(), added_top = Tile(added).Top();
        const int added_picture = PictureIndex(added);
        const std::vector<int> before = TileStacking();
        ConfirmOk(c.extra);

        const SeatHand& own = Hand(0);
        EXPECT_EQ(own.ConcealedCount, 10);
        EXPECT_EQ(own.ConcealedStart, 7);
        EXPECT_EQ(own.MeldEnd, 6);
        EXPECT_EQ(own.Slots[4].TileImage, added);
        EXPECT_EQ(state().DiscardImage, added);
        EXPECT_EQ(state().KongAdjust[0], 0);
        for (int n = 0; n < 10; ++n) {
            SCOPED_TRACE(n);
            const int slot = 7 + n;
            const int image = FirstImage(0) + 3 + c.image_slots[static_cast<size_t>(n)] - 7;
            EXPECT_EQ(own.Slots[slot].TileImage, image);
            EXPECT_EQ(own.Slots[slot].TileCode, c.after[static_cast<size_t>(n)]);
            // Every tile stands in its slot's cell again, the one apart closed up.
            ExpectAt(image, 100 + 48.0f * slot, 650);
            EXPECT_EQ(PictureIndex(image), TilePictureIndex(ViewOwnStanding, c.after[static_cast<size_t>(n)]));
        }
        if (c.peng == FiveBamboo) {
            // Over the peng's middle tile, 18 higher, with its face.
            ExpectAt(added, Tile(FirstImage(0) + 1).Left(), 632);
            EXPECT_EQ(PictureIndex(added), TilePictureIndex(ViewOwnLying, FiveBamboo));
        } else {
            ExpectAt(added, added_left, added_top);
            EXPECT_EQ(PictureIndex(added), added_picture);
        }
        // Byte 17 not zero leaves the tile at its size and depth.
        const std::vector<int> stacking = TileStacking();
        if (c.extra == 0) {
            EXPECT_FLOAT_EQ(Tile(added).Width(), 45);
            EXPECT_FLOAT_EQ(Tile(added).Height(), 60);
            for (int image = FirstImage(0); image < FirstImage(0) + 14; ++image) {
                if (image != added) {
                    EXPECT_GT(stacking[added], stacking[image]);
                }
            }
        } else {
            EXPECT_FLOAT_EQ(Tile(added).Width(), 48);
            EXPECT_FLOAT_EQ(Tile(added).Height(), 78);
            EXPECT_EQ(stacking[added], before[added]);
        }
        EXPECT_EQ(state().SeatTileWidth[0], 48);
        EXPECT_EQ(state().SeatTileHeight[0], 78);
        EXPECT_FALSE(state().DrawFromFront);
        EXPECT_TRUE(state().SkipDiscardFiling);
    }
}

TEST_F(AddedKongTest, AnotherSeatWithoutAConcealedTileRestoresTheLobbyAndEnds) {
    PengAndHand(2, FiveBamboo, {});
    Claim(2, FiveBamboo);
    ExpectEndedAndLobbyRestored(Confirm(0));
}

}  // namespace
}  // namespace hovk::test
