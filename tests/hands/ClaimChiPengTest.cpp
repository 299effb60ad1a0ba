// A confirmed chi or peng: another seat's meld slots, places, pictures and stacking; the own
// meld laid out on its staged slots and the concealed row closed up behind it; the own barred
// tiles; the end of the program on a slot outside the hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "hands/ClaimLayouts.h"
#include "hands/ClaimResult.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"

namespace hovk::test {
namespace {

constexpr int16_t MiddleImage = 110;
constexpr TileCode MiddleCode = 0x25;
constexpr float HandX = 500, HandY = 300;

class ClaimChiPengTest : public HandsTest {
protected:
    void SetUp() override { Hand(); }

    // Every seat holds 13 tiles in slots 4..16 on images 4 + 26 * seat + k, each at its own
    // place; the own tiles are 0x41.. and face up, another seat's unknown (code 0). A discard
    // stands in the middle.
    void Hand() {
        NewTable();
        for (int seat = 0; seat < 4; ++seat) {
            SeatHand& hand = state().SeatHands[seat];
            hand.HandX = static_cast<int16_t>(HandX);
            hand.HandY = static_cast<int16_t>(HandY);
            hand.ConcealedCount = 13;
            for (int k = 0; k < 13; ++k) {
                const auto image = static_cast<int16_t>(4 + 26 * seat + k);
                const auto code = static_cast<int16_t>(seat == 0 ? OwnCode(k) : 0);
                hand.Slots[4 + k] = {SlotConcealed, code, image};
                Tile(image).Move(100.0f + 48 * k, 200.0f + 20 * k, 48, 78);
                Tile(image).SetEnabled(true);
            }
        }
        state().DiscardImage = -1;
        state().MiddleTileImage = MiddleImage;
        state().LastDiscardCode = state().MiddleTileCode = MiddleCode;
        Tile(MiddleImage).Move(494, 359, 36, 50);
    }

    // The own tile dealt into slot 4 + k: two of each rank of characters, in order.
    static int16_t OwnCode(int k) { return static_cast<int16_t>(0x41 + k / 2); }

    std::optional<std::string> Claim(int16_t op, int seat, FixedTable<int16_t, 3> tiles) {
        int16_t extra = 0;
        return Run([&] { ApplyClaimResult(client_, op, SeatBits[seat], tiles, extra); });
    }

    // What the chi and peng senders stage before the claim goes out: copies of the two own
    // slots used and the discard, all in the meld's state.
    void StageOwnMeld(int16_t state_of_meld, int first, int second) {
        SeatHand& own = state().SeatHands[0];
        own.Slots[own.MeldEnd - 2] = own.Slots[first];
        own.Slots[own.MeldEnd - 1] = own.Slots[second];
        own.Slots[own.MeldEnd] = {SlotConcealed, MiddleCode, MiddleImage};
        for (int s = own.MeldEnd - 2; s <= own.MeldEnd; ++s) own.Slots[s].SlotState = state_of_meld;
        state().DiscardImage = MiddleImage;
    }

    // Where each of the own row's slots 4..16 and its image stood before the claim.
    struct OldRow {
        std::map<int, TileSlot> slots;
        std::map<int, float> lefts;
    };
    OldRow Row() {
        OldRow row;
        for (int t = 4; t <= 16; ++t) {
            row.slots[t] = state().SeatHands[0].Slots[t];
            row.lefts[t] = Tile(row.slots[t].TileImage).Left();
        }
        return row;
    }

    // Each old slot t that stays in the row ends at `moved_to(t)`, its image as many standing
    // widths further right as it moved slots; the row is slots 7..17 in the old order.
    template <class MovedTo>
    void ExpectRowClosed(const OldRow& old, MovedTo moved_to) {
        const SeatHand& own = state().SeatHands[0];
        EXPECT_EQ(own.ConcealedStart, 7);
        EXPECT_EQ(own.ConcealedCount, 11);
        EXPECT_EQ(own.MeldEnd, 6);
        std::vector<int> images;
        for (const auto& [t, slot] : old.slots) {
            const int to = moved_to(t);
            if (to < 0) continue;
            SCOPED_TRACE("old slot " + std::to_string(t));
            EXPECT_EQ(own.Slots[to], slot);
            EXPECT_FLOAT_EQ(Tile(slot.TileImage).Left(), old.lefts.at(t) + 48.0f * static_cast<float>(to - t));
            if (to >= 7) images.push_back(slot.TileImage);
        }
        std::vector<int> row;
        for (int s = 7; s <= 17; ++s) row.push_back(own.Slots[s].TileImage);
        EXPECT_EQ(row, images) << "the row keeps its order";
    }

    // The own meld tiles in slots 1..3, lying face up at the head of the hand, in front.
    void ExpectOwnMeld(const FixedTable<int16_t, 3>& tiles) {
        const SeatHand& own = state().SeatHands[0];
        const std::vector<int> stacking = TileStacking();
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE("meld tile " + std::to_string(n));
            const Image& tile = Tile(own.Slots[1 + n].TileImage);
            EXPECT_FLOAT_EQ(tile.Left(), HandX + 43.0f * static_cast<float>(3 + n));
            EXPECT_EQ(tile.Top(), HandY);
            EXPECT_EQ(tile.Width(), 45);
            EXPECT_EQ(tile.Height(), 60);
            EXPECT_EQ(PictureIndex(own.Slots[1 + n].TileImage), TilePictureIndex(ViewOwnLying, tiles[n]));
            if (n > 0) {
                EXPECT_GT(stacking[static_cast<size_t>(own.Slots[1 + n].TileImage)], stacking[static_cast<size_t>(own.Slots[n].TileImage)]);
            }
        }
        EXPECT_EQ(state().SeatTileWidth[0], 48) << "the standing cell is left behind";
        EXPECT_EQ(state().SeatTileHeight[0], 78);
    }

    static FixedTable<int16_t, 3> Tiles(int16_t a, int16_t b, int16_t c) {
        FixedTable<int16_t, 3> tiles;
        tiles[0] = a;
        tiles[1] = b;
        tiles[2] = c;
        return tiles;
    }
};

// ---- Another seat ----------------------------------------------------------------------------

TEST_F(ClaimChiPengTest, AnotherSeatsFirstMeldLiesAtTheHeadOfItsRowAtScale1) {
    struct Case {
        const char* name;
        int seat;
        float lefts[3], tops[3];
        float width, height;
        float last_left_step, last_top_step;  // from its neighbour (the opposite seat: from its anchor)
        int stacking;                          // meld tiles' order: 1 slot order to the front, -1 to the back
    };
    const Case cases[] = {
        {"left", 1, {HandX - 15, HandX - 20, HandX - 25}, {HandY + 54, HandY + 72, HandY + 90}, 45, 35, -5, 29.25f, 1},
        {"opposite", 2, {HandX - 102, HandX - 136, HandX - 170}, {HandY, HandY, HandY}, 34, 40, 0, 0, 0},
        {"right", 3, {HandX - 25, HandX - 30, HandX - 35}, {HandY - 54, HandY - 72, HandY - 90}, 45, 35, -5, -29.25f, -1},
    };
    const FixedTable<int16_t, 3> tiles = Tiles(0x23, 0x24, 0x25);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        const SeatHand before = state().SeatHands[c.seat];
        const float last_top = Tile(before.Slots[6].TileImage).Top();

        ASSERT_FALSE(Claim(OpChi, c.seat, tiles));

        const SeatHand& hand = state().SeatHands[c.seat];
        EXPECT_EQ(state().DiscardImage, MiddleImage);
        const int16_t meld_images[3] = {before.Slots[4].TileImage, before.Slots[5].TileImage, MiddleImage};
        const std::vector<int> stacking = TileStacking();
        for (int n = 0; n < 3; ++n) {
            SCOPED_TRACE("meld slot " + std::to_string(2 + n));
            ASSERT_EQ(hand.Slots[2 + n].TileImage, meld_images[n]);
            const Image& tile = Tile(meld_images[n]);
            EXPECT_FLOAT_EQ(tile.Left(), c.lefts[n]);
            EXPECT_FLOAT_EQ(tile.Top(), c.tops[n]);
            EXPECT_EQ(tile.Width(), c.width);
            EXPECT_EQ(tile.Height(), c.height);
            EXPECT_EQ(PictureIndex(meld_images[n]), TilePictureIndex(static_cast<int16_t>(c.seat), tiles[n]));
            if (n > 0 && c.stacking != 0) {
                EXPECT_EQ(stacking[static_cast<size_t>(meld_images[n])] > stacking[static_cast<size_t>(meld_images[n - 1])], c.stacking > 0);
            }
        }
        EXPECT_EQ(hand.MeldEnd, 7);
        EXPECT_EQ(hand.ConcealedStart, 7);
        EXPECT_EQ(hand.ConcealedCount, 11);
        // The row's third tile is now its last, in line behind its neighbour.
        ASSERT_EQ(hand.Slots[17].TileImage, before.Slots[6].TileImage);
        const Image& last = Tile(before.Slots[6].TileImage);
        const Image& neighbour = Tile(hand.Slots[16].TileImage);
        if (c.seat == 2) {
            EXPECT_FLOAT_EQ(last.Left(), HandX - 18.3f * 34);
            EXPECT_EQ(last.Top(), last_top);
        } else {
            EXPECT_FLOAT_EQ(last.Left(), neighbour.Left() + c.last_left_step);
            EXPECT_FLOAT_EQ(last.Top(), neighbour.Top() + c.last_top_step);
        }
        EXPECT_EQ(last.Width(), 48) << "its size stays";
    }
}

TEST_F(ClaimChiPengTest, AnotherSeatsChiKeepsTheCopiedSlotsWhileAPengWritesItsStateAndCodes) {
    struct Case {
        const char* name;
        int16_t op;
        TileSlot meld[3];
    };
    const int16_t first = 4 + 26 * 2, second = first + 1;
    const Case cases[] = {
        {"chi", OpChi, {{SlotConcealed, 0, first}, {SlotConcealed, 0, second}, {SlotConcealed, 0, MiddleImage}}},
        {"peng", OpPeng, {{SlotPeng, 0x25, first}, {SlotPeng, 0x25, second}, {SlotPeng, 0x25, MiddleImage}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        ASSERT_FALSE(Claim(c.op, 2, Tiles(0x25, 0x25, 0x25)));
        const SeatHand& hand = state().SeatHands[2];
        for (int n = 0; n < 3; ++n) EXPECT_EQ(hand.Slots[2 + n], c.meld[n]) << "meld slot " << 2 + n;
        EXPECT_EQ(hand.Slots[17], (TileSlot{SlotConcealed, 0, static_cast<int16_t>(first + 2)}));
    }
}

// ---- The own seat --------------------------------------------------------------------------

TEST_F(ClaimChiPengTest, AnOwnChiClosesTheRowOverItsPair) {
    struct Case {
        const char* name;
        int16_t p, q;
    };
    const Case cases[] = {
        {"adjacent pair at the row's head", 4, 5},
        {"adjacent pair inside the row", 9, 10},
        {"split pair", 6, 11},
        {"first and last tile", 4, 16},
        {"pair at the row's end", 15, 16},
    };
    const FixedTable<int16_t, 3> tiles = Tiles(0x43, 0x44, 0x45);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        StageOwnMeld(SlotChi, c.p, c.q);
        state().ChiOptions[0] = c.p;
        state().ChiOptions[1] = c.q;
        const OldRow old = Row();

        ASSERT_FALSE(Claim(OpChi, 0, tiles));

        ExpectOwnMeld(tiles);
        ExpectRowClosed(old, [&](int t) {
            if (t == c.p || t == c.q) return -1;
            return t < c.p ? t + 3 : t < c.q ? t + 2 : t + 1;
        });
        EXPECT_EQ(state().SeatHands[0].Slots[1].SlotState, SlotChi) << "the staged meld stays as staged";
        EXPECT_EQ(state().OwnHandOpen, True);
    }
}

TEST_F(ClaimChiPengTest, AnOwnPengClosesTheRowOverThePairFoundInIt) {
    struct Case {
        const char* name;
        int16_t code;  // the claimed tile as it came, high bits and all
        int pair;      // the slot of the pair in the row, 0 none
    };
    const Case cases[] = {
        {"pair at the row's head", 0x41, 4},
        {"pair inside the row", 0x44, 10},
        {"the row's last tile alone is no pair", 0x47, 0},
        {"a code with high bits finds its pair", 0x2000 | 0x43, 8},
        {"no pair in the row", 0x29, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        const int g = c.pair;
        StageOwnMeld(SlotPeng, g != 0 ? g : 4, g != 0 ? g + 1 : 5);
        const OldRow old = Row();
        FixedTable<int16_t, 3> tiles = Tiles(c.code, c.code, c.code);

        ASSERT_FALSE(Claim(OpPeng, 0, tiles));

        const FixedTable<int16_t, 3> painted = Tiles(static_cast<int16_t>(c.code & 0xFF), c.code, c.code);
        ExpectOwnMeld(painted);
        ExpectRowClosed(old, [&](int t) {
            // Without a pair the row's first two tiles stay behind, out of the row.
            if (g == 0) return t >= 6 ? t + 1 : -1;
            if (t == g || t == g + 1) return -1;
            return t < g ? t + 3 : t + 1;
        });
    }
}

TEST_F(ClaimChiPengTest, AnOwnPengKeepsOnlyTheClaimedTilesLowByte) {
    SeatHand& own = state().SeatHands[0];
    StageOwnMeld(SlotPeng, 6, 7);
    FixedTable<int16_t, 3> tiles = Tiles(0x2042, 0x2042, 0x2042);
    LayOwnPengMeld(client_, tiles);
    EXPECT_EQ(tiles[0], 0x42);
    EXPECT_EQ(tiles[1], 0x2042);
    EXPECT_EQ(own.ConcealedStart, 4) << "the counters are the branch's";
}

TEST_F(ClaimChiPengTest, BarredTilesAreDisabledOnlyOnceTheHandWasAlreadyOpen) {
    struct Case {
        const char* name;
        Flag open_before;
        int16_t barred[2];
        std::vector<int16_t> disabled;  // codes of the own tiles that cannot be clicked
    };
    const Case cases[] = {
        {"the first open meld leaves barred codes alone", False, {0x43, 0x46}, {}},
        {"an open hand disables both barred codes", True, {0x43, 0x46}, {0x43, 0x46}},
        {"an open hand with one barred code", True, {0, 0x47}, {0x47}},
        {"an open hand with none", True, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        StageOwnMeld(SlotPeng, 4, 5);
        state().OwnHandOpen = c.open_before;
        state().BarredDiscards[0] = c.barred[0];
        state().BarredDiscards[1] = c.barred[1];

        ASSERT_FALSE(Claim(OpPeng, 0, Tiles(0x41, 0x41, 0x41)));

        EXPECT_EQ(state().OwnHandOpen, True);
        const SeatHand& own = state().SeatHands[0];
        for (int s = own.ConcealedStart; s < own.ConcealedStart + own.ConcealedCount; ++s) {
            const TileSlot& slot = own.Slots[s];
            const bool barred = std::count(c.disabled.begin(), c.disabled.end(), slot.TileCode) > 0;
            EXPECT_EQ(Tile(slot.TileImage).Enabled(), !barred) << "slot " << s << " code " << slot.TileCode;
        }
    }
}

// ---- Run-time errors --------------------------------------------------------------------------

TEST_F(ClaimChiPengTest, ASlotOutsideTheHandRestoresTheLobbyAndEnds) {
    const SpoiltClaim cases[] = {
        {"the opposite seat's row beyond the last slot", 2, OpChi, [](GameState& s) { s.SeatHands[2].ConcealedStart = 12; }},
        {"an own chi pair beyond the last slot", 0, OpChi,
         [](GameState& s) {
             s.ChiOptions[0] = 23;
             s.ChiOptions[1] = 24;
         }},
        {"a peng with nothing in the middle", 1, OpPeng, [](GameState& s) { s.MiddleTileImage = -1; }},
    };
    for (const SpoiltClaim& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        StageOwnMeld(SlotChi, 4, 5);
        lobby_.system_commands.clear();
        c.spoil(state());

        ExpectEndedAndLobbyRestored(Claim(c.op, c.seat, Tiles(0x23, 0x24, 0x25)));
    }
}

}  // namespace
}  // namespace hovk::test
