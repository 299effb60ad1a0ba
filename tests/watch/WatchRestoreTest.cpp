// The restore of a watched table: the table message, the four hand messages laid out seat by
// seat, and the completion that rebuilds the wall, turns the announced tile face up, lays the
// face-down discards and starts live watching; the next hand, which leaves the announced tile
// behind; and a second restore after the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/PictureResources.h"
#include "platform/QtView.h"
#include "support/SeenOnForm.h"
#include "watch/WatchTestSupport.h"

namespace hovk::test {
namespace {

// Design cells of the exposed and the concealed tiles, by RelativeSeat.
constexpr std::array<std::array<int, 2>, 4> ExposedCell = {{{45, 56}, {45, 35}, {34, 40}, {45, 35}}};
constexpr std::array<std::array<int, 2>, 4> ConcealedCell = {{{48, 78}, {35, 66}, {36, 50}, {35, 66}}};
// Seat bits of the standard table by RelativeSeat.
constexpr std::array<int, 4> Bit = {2, 1, 8, 4};

class WatchRestoreTest : public WatchTest {
protected:
    void SetUp() override { Watch(); }

    // CmdWatchTable and the seating of the standard table; the walls' cursors then as given.
    void Begin(int special = 0x29, int front = 10, int back = 80) {
        WatchTable(2, 3, 4, special, 0x47);
        SeatStandardTable();
        state().WallFront = static_cast<int16_t>(front);
        state().WallBack = static_cast<int16_t>(back);
    }

    int ImageOf(int seat, int slot) { return Slot(seat, slot).TileImage; }
};

// ---- The table message ---------------------------------------------------------------------

TEST_F(WatchRestoreTest, TheTableMessageResetsTheTableAndKeepsTheHandsValuesAfterTheReset) {
    state().SpecialTile = 0x33;
    Hand(1).ConcealedCount = 5;
    state().SeatMessageCount = 3;
    WatchTable(0x14, 5, 6, 0x27, 0x85);
    EXPECT_EQ(state().SpecialTile, 0x27) << "set after the reset, which clears it";
    EXPECT_EQ(state().ShownWallTile, 0x85);
    EXPECT_EQ(state().WatchDice[0], 5);
    EXPECT_EQ(state().WatchDice[1], 6);
    EXPECT_EQ(state().WatchDealerSeat, 4);
    EXPECT_EQ(Hand(1).ConcealedCount, 0);
    EXPECT_EQ(state().SeatMessageCount, 0);
    EXPECT_TRUE(state().TableResetDone);
    for (int button : {BarSend, BarChat, BarStart}) {
        EXPECT_TRUE(state().BarButtonDisabled[button]) << button;
        EXPECT_FALSE(main().AnNiu[button].Enabled()) << button;
    }
    EXPECT_TRUE(main().Host.Visible());
    EXPECT_TRUE(main().Zhuang.Visible());
    EXPECT_FALSE(main().BW_Image.Visible()) << "the special tile shows only once the hands are laid";
}

TEST_F(WatchRestoreTest, TheDealersWindIsNamedByTheDealersSeat) {
    struct Case {
        int seat_byte;
        const char* wind;
    };
    const Case cases[] = {{0, "南"}, {1, "南"}, {2, "西"}, {4, "北"}, {8, "东"}, {0x18, "东"}, {15, "东"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seat_byte);
        WatchTable(c.seat_byte, 1, 1, 0x11, 0x21);
        EXPECT_EQ(main().Zhuang.Caption(), c.wind);
        EXPECT_EQ(state().WatchDealerSeat, c.seat_byte & 0x0F);
    }
}

class WatchTableButtonsTest : public WatchTest, public ::testing::WithParamInterface<float> {};

TEST_P(WatchTableButtonsTest, SendChatAndStartShowTheirSecondPictures) {
    Watch(GetParam());
    WatchTable(2, 1, 1, 0x11, 0x21);
    const std::array<int16_t, 3> ids = GetParam() == FullScale ? std::array<int16_t, 3>{102, 104, 106}
                                                               : std::array<int16_t, 3>{102, 382, 384};
    for (int button : {BarSend, BarChat, BarStart}) {
        SCOPED_TRACE(button);
        EXPECT_EQ(main().AnNiu[button].GetPicture(), ResourcePicture(ids[static_cast<size_t>(button)]));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, WatchTableButtonsTest, ::testing::Values(FullScale, SmallScale), ScaleName);

// ---- The hand messages ---------------------------------------------------------------------

TEST_F(WatchRestoreTest, AHandWithoutTilesOnlyCountsAndSetsTheCells) {
    Begin();
    const SeatHand before = Hand(1);
    WatchHand(1, {{3, 0x22}, {0, 0x22}, {0xF, 0x11}}, 5, 30, 7);
    EXPECT_EQ(state().WatchLaidOffset, 0);
    EXPECT_EQ(Hand(1).MeldEnd, before.MeldEnd);
    EXPECT_EQ(Hand(1).ConcealedStart, before.ConcealedStart);
    EXPECT_EQ(Hand(1).ConcealedCount, 0);
    EXPECT_EQ(state().WatchDiscardCounts[1], 5);
    EXPECT_EQ(state().SeatMessageCount, 1);
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(state().SeatTileWidth[seat], ExposedCell[seat][0]) << seat;
        EXPECT_EQ(state().SeatTileHeight[seat], ExposedCell[seat][1]) << seat;
    }
    // The limit is the largest count of the four, the back value the smallest.
    EXPECT_EQ(state().WatchLaidLimit, 30);
    EXPECT_EQ(state().WatchBackMin, 7);
    WatchHand(2, {}, 0, 20, 9);
    EXPECT_EQ(state().WatchLaidLimit, 30);
    EXPECT_EQ(state().WatchBackMin, 7);
    WatchHand(4, {}, 0, 40, 3);
    EXPECT_EQ(state().WatchLaidLimit, 40);
    EXPECT_EQ(state().WatchBackMin, 3);
}

TEST_F(WatchRestoreTest, TwoRedsOfTheLeftSeatStandAtTheRowsHeadTheSecondInFront) {
    Begin();
    WatchHand(1, Exposed({0x15, 0x15}));
    ASSERT_EQ(Hand(1).RedAsideCount, 2);
    EXPECT_EQ(state().AsideTileImages[1], 10);
    EXPECT_EQ(state().AsideTileImages[5], 11);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FLOAT_EQ(Tile(10 + n).Left(), Hand(1).HandX);
        EXPECT_FLOAT_EQ(Tile(10 + n).Top(), Hand(1).HandY - 18 * n);
        EXPECT_EQ(PictureIndex(10 + n), TilePictureIndex(ViewLeft, 0x15));
    }
    const std::vector<int> at = TileStacking();
    int lowest = at[10];
    for (int place : at)
        if (place >= 0) lowest = std::min(lowest, place);
    EXPECT_EQ(at[10], lowest) << "the first goes to the back";
    EXPECT_EQ(at[11], *std::max_element(at.begin(), at.end())) << "the second ends in front";
    EXPECT_EQ(Hand(1).ConcealedStart, 4) << "tiles laid aside take no slot";
    EXPECT_EQ(state().WatchLaidOffset, 2);
}

// Special tiles and Reds of each seat, in the places of each seat's two columns.
TEST_F(WatchRestoreTest, TilesLaidAsideTakeTheirSeatsPlaces) {
    Begin(0x29);
    // Seat by seat one Red and two special tiles, and the Red test first: 0x15 is never special.
    for (int seat = 0; seat < 4; ++seat) WatchHand(Bit[seat], Exposed({0x29, 0x15, 0x29}));
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        const SeatHand& hand = Hand(seat);
        const float w = ExposedCell[seat][0], h = ExposedCell[seat][1];
        const float special_left[4] = {hand.HandX + w - 2, hand.HandX - 5.0f, hand.HandX - w, hand.HandX - 15.0f};
        const float special_drop[4] = {0, h - 17, 0, -(h - 17)};
        ASSERT_EQ(hand.RedAsideCount, 1);
        ASSERT_EQ(hand.SpecialAsideCount, 2);
        const int red = state().AsideTileImages[seat];
        EXPECT_FLOAT_EQ(Tile(red).Left(), hand.HandX - (seat == 3 ? 10 : 0));
        EXPECT_FLOAT_EQ(Tile(red).Top(), hand.HandY);
        for (int n = 0; n < 2; ++n) {
            const int special = state().AsideTileImages[seat + 4 * (4 + n)];
            EXPECT_FLOAT_EQ(Tile(special).Left(), special_left[seat]) << n;
            EXPECT_FLOAT_EQ(Tile(special).Top(), hand.HandY + special_drop[seat] - 18 * n) << n;
            EXPECT_FLOAT_EQ(Tile(special).Width(), w);
            EXPECT_FLOAT_EQ(Tile(special).Height(), h);
            EXPECT_EQ(PictureIndex(special), TilePictureIndex(static_cast<int16_t>(seat), 0x29));
        }
    }
}

TEST_F(WatchRestoreTest, FourEqualTilesMarkFourPengSlotsAndTheFourthLiesOnTheSecond) {
    Begin();
    WatchHand(1, Exposed({0x83, 0x83, 0x83, 0x83}));
    for (int slot = 2; slot <= 5; ++slot) {
        EXPECT_EQ(Slot(1, slot).SlotState, SlotPeng) << slot;
        EXPECT_EQ(Slot(1, slot).TileCode, 0x83) << slot;
    }
    EXPECT_EQ(Hand(1).MeldEnd, 7) << "the fourth takes no place of its own";
    EXPECT_EQ(Hand(1).ConcealedStart, 8) << "but is counted before the concealed run";
    EXPECT_FLOAT_EQ(Tile(13).Left(), Tile(11).Left());
    EXPECT_FLOAT_EQ(Tile(13).Top(), Tile(11).Top() - 17);
    const std::vector<int> at = TileStacking();
    EXPECT_GT(at[13], at[11]);
}

TEST_F(WatchRestoreTest, TwoRunsSharingRanksLieInterleavedAndUnmarked) {
    Begin();
    WatchHand(8, Exposed({0x42, 0x43, 0x44, 0x43, 0x44, 0x45}));
    const std::array<TileCode, 6> laid = {0x42, 0x43, 0x43, 0x44, 0x44, 0x45};
    for (int j = 0; j < 6; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(Slot(2, 2 + j).TileCode, laid[static_cast<size_t>(j)]);
        EXPECT_EQ(Slot(2, 2 + j).SlotState, SlotEmpty);
        EXPECT_EQ(PictureIndex(ImageOf(2, 2 + j)), TilePictureIndex(ViewOpposite, laid[static_cast<size_t>(j)]));
    }
    EXPECT_EQ(Hand(2).MeldEnd, 10);
}

TEST_F(WatchRestoreTest, AFourthTileOnTheWallsFirstImagesLiesOnTheLastOnes) {
    for (int front : {109, 110}) {
        SCOPED_TRACE(front);
        Watch();
        Begin(0x29, front);
        WatchHand(2, Exposed({0x27, 0x27, 0x27, 0x27}));
        const int fourth = (front + 3) % 112, under = (fourth + 110) % 112;
        EXPECT_EQ(under, front + 1) << "the image two tiles earlier, around the wall";
        EXPECT_FLOAT_EQ(Tile(fourth).Left(), Tile(under).Left());
        EXPECT_FLOAT_EQ(Tile(fourth).Top(), Tile(under).Top() - 17);
    }
}

// Each restored tile is recorded in the slot its place belongs to, two below MeldEnd, so the
// next meld of live play lays into free slots and finds the pengs where they lie.
TEST_F(WatchRestoreTest, RestoredTilesAreRecordedInTheSlotsTheyAreDrawnAt) {
    Begin();
    WatchHand(1, Exposed({0x25, 0x41, 0x25, 0x42, 0x43, 0x25}) + Concealed({0x11, 0x12}));
    const SeatHand& hand = Hand(1);
    const float w = ExposedCell[1][0], h = ExposedCell[1][1];
    const std::array<TileCode, 6> laid = {0x41, 0x42, 0x43, 0x25, 0x25, 0x25};
    for (int j = 0; j < 6; ++j) {
        SCOPED_TRACE(j);
        const int slot = 2 + j;
        EXPECT_EQ(Slot(1, slot).TileCode, laid[static_cast<size_t>(j)]);
        EXPECT_EQ(Slot(1, slot).SlotState, j >= 3 ? SlotPeng : SlotEmpty);
        EXPECT_FLOAT_EQ(Tile(ImageOf(1, slot)).Left(), hand.HandX - 5.0f * slot);
        EXPECT_FLOAT_EQ(Tile(ImageOf(1, slot)).Top(), hand.HandY + (h - 17) * slot);
        EXPECT_FLOAT_EQ(Tile(ImageOf(1, slot)).Width(), w);
    }
    EXPECT_EQ(hand.MeldEnd, 10);
    EXPECT_EQ(Slot(1, hand.MeldEnd - 2).TileImage, -1) << "the next meld's first slot is free";
    EXPECT_EQ(hand.ConcealedStart, 10);
    EXPECT_EQ(Slot(1, 10).TileCode, 0x11);
    EXPECT_EQ(Slot(1, 11).TileCode, 0x12);
}

// A peng restored before the watcher came is where live play looks for it: the added kong's
// tile rises onto its middle tile.
TEST_F(WatchRestoreTest, ALiveAddedKongFindsTheRestoredPeng) {
    Begin();
    WatchHand(1, Exposed({0x25, 0x25, 0x25}) + Concealed({0x11, 0x12, 0x25}));
    for (int seat_bit : {2, 8, 4}) WatchHand(seat_bit, {});
    ASSERT_TRUE(state().WatchingLive);
    const int moved = ImageOf(1, Hand(1).ConcealedStart + Hand(1).ConcealedCount - 1);
    Dispatch("cmd=7 seat=1 p0=64 p1=0x25 p2=0x25 p3=0x25");
    EXPECT_FLOAT_EQ(Tile(moved).Left(), Tile(ImageOf(1, 3)).Left());
    EXPECT_FLOAT_EQ(Tile(moved).Top(), Tile(ImageOf(1, 3)).Top() - 17);
    EXPECT_EQ(PictureIndex(moved), TilePictureIndex(ViewLeft, 0x25));
}

// A restored peng that becomes an added kong looks on the rendered table exactly as a peng
// claimed in live play that becomes one, for every seat and at both scales: the meld's three
// tiles and the fourth raised over the middle one.
class RestoredPengSeenTest : public WatchRestoreTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        view_.emplace(client_.forms);
        Watch(GetParam());
    }

    // The other seats' hands, so that any of them can discard.
    void OtherHands(int seat) {
        for (int other = 0; other < 4; ++other)
            if (other != seat) WatchHand(Bit[other], Concealed({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47}));
        ASSERT_TRUE(state().WatchingLive);
    }

    // The seat's added kong of `tile`; the rendered table and the rectangle its meld's tiles
    // cover, the raised one included.
    std::pair<Picture, PixelBox> AddKong(int seat, int tile) {
        const int raised = ImageOf(seat, Hand(seat).ConcealedStart + Hand(seat).ConcealedCount - 1);
        Dispatch("cmd=7 seat=" + std::to_string(Bit[seat]) + " p0=64 p1=" + std::to_string(tile) +
                 " p2=" + std::to_string(tile) + " p3=" + std::to_string(tile));
        Picture shot = RenderFormToPicture(main());
        if (!shot) return {};
        PixelBox box = BoxOf(Tile(raised), *shot);
        const int first = seat == 0 ? 1 : 2;
        for (int slot = first; slot < first + 3; ++slot) box = Union(box, BoxOf(Tile(ImageOf(seat, slot)), *shot));
        return {shot, box};
    }

    static PixelBox Union(const PixelBox& a, const PixelBox& b) {
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    }

    std::optional<QtView> view_;  // the Qt application the pictures need
};

TEST_P(RestoredPengSeenTest, ItsAddedKongLooksAsALiveOnesDoes) {
    const int tile = 0x23;
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        // Restored: the peng stands exposed when the watcher comes, the fourth tile concealed.
        Begin();
        WatchHand(Bit[seat], Exposed({tile, tile, tile}) + Concealed({0x11, 0x12, 0x13, tile}));
        OtherHands(seat);
        const auto [restored, restored_box] = AddKong(seat, tile);
        ASSERT_TRUE(restored);

        // Live: the same seat pengs another seat's discard, then adds the fourth tile.
        Begin();
        WatchHand(Bit[seat], Concealed({tile, tile, 0x11, 0x12, 0x13, tile}));
        OtherHands(seat);
        const int discarder = seat == 1 ? 2 : 1;
        Dispatch("cmd=2 seat=" + std::to_string(Bit[discarder]) + " p3=" + std::to_string(tile));
        Dispatch("cmd=7 seat=" + std::to_string(Bit[seat]) + " p0=8 p1=" + std::to_string(tile) +
                 " p2=" + std::to_string(tile) + " p3=" + std::to_string(tile));
        const auto [live, live_box] = AddKong(seat, tile);
        ASSERT_TRUE(live);

        const PixelBox box = Union(restored_box, live_box);
        ASSERT_GT(box.Area(), 0);
        EXPECT_EQ(ChangedShare(live, restored, box), 0.0)
            << "the meld (" << box.left << ", " << box.top << ") to (" << box.right << ", " << box.bottom
            << ") differs; restored at (" << restored_box.left << ", " << restored_box.top << ") to (" << restored_box.right
            << ", " << restored_box.bottom << "), live at (" << live_box.left << ", " << live_box.top << ") to ("
            << live_box.right << ", " << live_box.bottom << ")";
        if (seat == 1) {
            const std::string scale = GetParam() == FullScale ? "full" : "small";
            RenderFormToPng(main(), "RestoredPengSeenTest-live-" + scale + ".png");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, RestoredPengSeenTest, ::testing::Values(FullScale, SmallScale), ScaleName);

// A quad followed by another tile: the fourth's slot goes to the next tile, mark and all.
TEST_F(WatchRestoreTest, TheTileAfterAQuadDoesNotKeepThePengMarkOfTheFourth) {
    Begin();
    WatchHand(1, Exposed({0x83, 0x83, 0x83, 0x83, 0x45}));
    EXPECT_EQ(Slot(1, 5).TileCode, 0x45);
    EXPECT_EQ(Slot(1, 5).SlotState, SlotEmpty);
    EXPECT_EQ(Hand(1).MeldEnd, 8);
}

TEST_F(WatchRestoreTest, ConcealedTilesStandFaceDownInMessageOrderWithTheirCodesInTheSlots) {
    Begin();
    const std::vector<int> codes = {0x45, 0x81, 0x13, 0x29};
    for (int seat = 0; seat < 4; ++seat) WatchHand(Bit[seat], Concealed(codes));
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        const SeatHand& hand = Hand(seat);
        const float w = ConcealedCell[seat][0];
        ASSERT_EQ(hand.ConcealedCount, 4);
        for (int i = 0; i < 4; ++i) {
            const int slot = 4 + i;
            const float s = static_cast<float>(slot);
            EXPECT_EQ(Slot(seat, slot).TileCode, codes[static_cast<size_t>(i)]);
            const Image& tile = Tile(ImageOf(seat, slot));
            EXPECT_EQ(PictureIndex(ImageOf(seat, slot)), StandingBack(static_cast<int16_t>(seat)));
            EXPECT_FLOAT_EQ(tile.Width(), w);
            EXPECT_FLOAT_EQ(tile.Height(), ConcealedCell[seat][1]);
            const float left[4] = {hand.HandX + s * w, hand.HandX - 5 * s, hand.HandX - s * w, hand.HandX - 5 * (s + 1)};
            const float top[4] = {static_cast<float>(hand.HandY), hand.HandY + s * w / 2, static_cast<float>(hand.HandY),
                                  hand.HandY - (s + 1) * w / 2};
            EXPECT_FLOAT_EQ(tile.Left(), left[seat]) << i;
            EXPECT_FLOAT_EQ(tile.Top(), top[seat]) << i;
        }
    }
}

// The left seat's hand covers its melds and each tile the one before; its special tiles after
// the first lie over the hand. The right seat's hand lies under everything it laid aside.
TEST_F(WatchRestoreTest, TheSideSeatsAreStackedSoTheirRowsOverlapAsTheyShould) {
    Begin(0x29);
    WatchHand(1, Exposed({0x29, 0x29, 0x33}) + Concealed({0x11, 0x12, 0x13}));
    WatchHand(4, Exposed({0x29, 0x15}) + Concealed({0x11, 0x12, 0x13}));
    const std::vector<int> at = TileStacking();
    const int left_first_special = state().AsideTileImages[1 + 16], left_second_special = state().AsideTileImages[1 + 20];
    for (int slot = 5; slot <= 7; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_GT(at[ImageOf(1, slot)], at[ImageOf(1, 2)]) << "over the meld";
        if (slot > 5) {
            EXPECT_GT(at[ImageOf(1, slot)], at[ImageOf(1, slot - 1)]);
        }
        EXPECT_LT(at[ImageOf(1, slot)], at[left_second_special]);
        EXPECT_GT(at[ImageOf(1, slot)], at[left_first_special]);
    }
    const int right_special = state().AsideTileImages[3 + 16], right_red = state().AsideTileImages[3];
    for (int slot = 4; slot <= 6; ++slot) {
        SCOPED_TRACE(slot);
        if (slot > 4) {
            EXPECT_LT(at[ImageOf(3, slot)], at[ImageOf(3, slot - 1)]);
        }
        EXPECT_LT(at[ImageOf(3, slot)], at[right_special]);
        EXPECT_LT(at[ImageOf(3, slot)], at[right_red]);
    }
    EXPECT_GT(at[right_red], at[right_special]) << "the Reds come forward last";
}

// What a hand cannot hold is dropped: no image, no record; the rest is laid.
TEST_F(WatchRestoreTest, TilesAHandCannotHoldAreDropped) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        int laid;  // images taken
        void (*check)(const SeatHand&);
    };
    std::vector<int> fifteen, twenty_four;
    for (int i = 0; i < 15; ++i) fifteen.push_back(0x81 + i % 9);
    for (int suit : {0x80, 0x40, 0x20})
        for (int rank = 1; rank <= 8; ++rank) twenty_four.push_back(suit + rank);
    const Case cases[] = {
        {"a fifteenth concealed tile", Concealed(fifteen), 14, [](const SeatHand& h) { EXPECT_EQ(h.ConcealedCount, 14); }},
        {"a fifth Red", Exposed({0x15, 0x15, 0x15, 0x15, 0x15}), 4, [](const SeatHand& h) { EXPECT_EQ(h.RedAsideCount, 4); }},
        {"a fifth special tile", Exposed({0x29, 0x29, 0x29, 0x29, 0x29, 0x22}), 5,
         [](const SeatHand& h) {
             EXPECT_EQ(h.SpecialAsideCount, 4);
             EXPECT_EQ(h.Slots[2].TileCode, 0x22);
         }},
        {"exposed tiles past the last slot", Exposed(twenty_four), 22,
         [](const SeatHand& h) {
             EXPECT_EQ(h.Slots[23].TileCode, 0x26);
             EXPECT_EQ(h.MeldEnd, 26);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch();
        Begin(0x29);
        WatchHand(1, c.entries);
        EXPECT_EQ(state().WatchLaidOffset, c.laid);
        c.check(Hand(1));
    }
}

// ---- Completion ---------------------------------------------------------------------------

class WatchCompletionTest : public WatchRestoreTest {
protected:
    // A restore of four hands without tiles: the wall's share `limit` and the back value `m`.
    void Complete(int front, int back, int limit, int m, int special = 0x29) {
        Watch();
        Begin(special, front, back);
        for (int seat = 0; seat < 4; ++seat) WatchHand(Bit[seat], {}, 0, limit, m);
    }

    std::set<int> VisibleImages() {
        std::set<int> shown;
        for (int i = 0; i < 112; ++i)
            if (Tile(i).Visible()) shown.insert(i);
        return shown;
    }
};

TEST_F(WatchCompletionTest, TheWallBetweenTheCursorsShowsFaceDown) {
    struct Case {
        const char* name;
        int front, back, limit, m;
        int new_back;
        int hidden;  // the upper tile of the stack before the back, or -1
    };
    const Case cases[] = {
        {"m 111 keeps the back where it is", 10, 60, 5, 111, 60, -1},
        {"m 110 moves it 5 lower and hides half a stack", 10, 60, 5, 110, 55, 54},
        {"the live wall a single image", 10, 48, 40, 1, 50, -1},
        {"the live wall round the end of the ring", 100, 3, 8, 1, 5, -1},
        {"a back at 111 shows image 0 after it", 10, 109, 5, 1, 111, -1},
        {"a back at 0 with m even hides image 111", 10, 3, 5, 0, 0, 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Complete(c.front, c.back, c.limit, c.m);
        EXPECT_EQ(state().WallBack, c.new_back);
        const int live_front = (c.front + c.limit) % 112;
        EXPECT_EQ(state().WallFront, live_front);
        std::set<int> expected;
        for (int i = live_front;; i = (i + 1) % 112) {
            expected.insert(i);
            if (i == c.new_back) break;
        }
        expected.insert((c.new_back + 1) % 112);
        if (c.hidden >= 0) expected.erase(c.hidden);
        expected.insert(c.front);  // the announced tile, on the first image of the restore
        EXPECT_EQ(VisibleImages(), expected);
        for (int i : expected) {
            if (i != c.front) {
                EXPECT_EQ(PictureIndex(i), LyingBack(static_cast<int16_t>(i / 28))) << i;
            }
        }
    }
}

TEST_F(WatchCompletionTest, ImagesEitherSideOfAWallsEndShowTheirOwnWallsBack) {
    Complete(10, 60, 5, 111);
    EXPECT_EQ(PictureIndex(27), LyingBack(ViewOwnLying));
    EXPECT_EQ(PictureIndex(28), LyingBack(ViewLeft));
}

TEST_F(WatchCompletionTest, TheAnnouncedTileAndTheSpecialTileShowAndLiveWatchingBegins) {
    Complete(10, 60, 5, 111);
    EXPECT_EQ(state().ShownWallImage, 10);
    EXPECT_EQ(PictureIndex(10), TilePictureIndex(60 / 28, 0x47));
    EXPECT_EQ(state().WatchLaidOffset, 1);
    EXPECT_TRUE(state().WatchingLive);
    EXPECT_EQ(state().SeatMessageCount, 0);
    EXPECT_TRUE(main().BW_Image.Visible());
    EXPECT_EQ(main().BW_Image.GetPicture(),
              ResourcePicture(PictureId(state().TilePictures[TilePictureIndex(ViewOwnStanding, 0x29)])));
}

// The announced tile belongs to the restored hand. From the next hand on its image is some
// other tile, which a discard must not bring to the front: the left seat's discard is laid in
// front of every tile and stays there.
TEST_F(WatchCompletionTest, TheNextHandsDiscardsLeaveTheAnnouncedTilesImageWhereItLies) {
    Complete(10, 60, 5, 111);
    const int announced = state().ShownWallImage;
    ASSERT_EQ(announced, 10);
    Dispatch("cmd=4 seat=8 p0=3 p1=4 p2=2 p3=5");
    Dispatch("cmd=1 @16=\"0081 0082 0083 0084 0085 0086 0041 0042 0043 0021 0022 0023\"");
    Dispatch("cmd=2 seat=1 p3=" + std::to_string(0x81));
    ASSERT_NE(state().DiscardImage, announced);
    const std::vector<int> at = TileStacking();
    EXPECT_EQ(*std::max_element(at.begin(), at.end()), at[state().DiscardImage])
        << "image " << announced << " was brought over the discard";
}

TEST_F(WatchCompletionTest, ASpecialTileThatNamesNoTileIsNotShown) {
    Complete(10, 60, 5, 111, 0x00);
    EXPECT_FALSE(main().BW_Image.Visible());
    EXPECT_TRUE(state().WatchingLive);
}

// ---- A second restore --------------------------------------------------------------------

struct TableSnapshot {
    std::vector<std::array<float, 4>> places;
    std::vector<bool> shown;
    std::vector<TileSlot> slots;
    int16_t front, back, shown_image;
    int32_t offset;
    bool operator==(const TableSnapshot&) const = default;
};

class SecondRestoreTest : public WatchRestoreTest {
protected:
    void Restore() {
        WatchTable(2, 3, 4, 0x29, 0x47);
        SeatStandardTable();
        WatchHand(2, Exposed({0x29, 0x23, 0x23, 0x23}) + Concealed({0x81, 0x82, 0x83, 0x84}), 3, 60, 20);
        WatchHand(4, Exposed({0x15}) + Concealed({0x11, 0x11, 0x12, 0x13}), 10, 60, 20);
        WatchHand(8, Concealed({0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}), 4, 60, 20);
        WatchHand(1, Concealed({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47}), 2, 60, 20);
    }

    TableSnapshot Snapshot() {
        TableSnapshot t;
        for (int i = 0; i < 112; ++i) {
            t.places.push_back({Tile(i).Left(), Tile(i).Top(), Tile(i).Width(), Tile(i).Height()});
            t.shown.push_back(Tile(i).Visible());
        }
        for (const SeatHand& hand : state().SeatHands)
            for (const TileSlot& slot : hand.Slots) t.slots.push_back(slot);
        t.front = state().WallFront;
        t.back = state().WallBack;
        t.shown_image = state().ShownWallImage;
        t.offset = state().WatchLaidOffset;
        return t;
    }
};

// After leaving and coming back, or a reconnection, the server restores the table again: it is
// laid exactly as the first time, from the same images, the face-down discards included.
TEST_F(SecondRestoreTest, ASecondRestoreLaysTheSameTable) {
    Restore();
    const TableSnapshot first = Snapshot();
    EXPECT_EQ(state().RightDiscardCount, 10);
    EXPECT_EQ(state().WatchLaidOffset, 47) << "every face-down discard laid";
    Restore();
    EXPECT_TRUE(Snapshot() == first);
    EXPECT_EQ(state().RightDiscardCount, 10);
    EXPECT_EQ(main().Nid[3].Caption(), "[right-title] right-name");
}

}  // namespace
}  // namespace hovk::test
