// The face-down discards of a hand joined in the middle: each seat's rows filled as live
// discards fill them, from the restore's next images, until its share of the wall is used.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "watch/FaceDownRows.h"

namespace hovk::test {
namespace {

class FaceDownRowsTest : public HandsTest {
protected:
    void SetUp() override { NewTable(); }

    // Lays the face-down discards `counts` from image `front` + `offset` with the share `limit`.
    void Lay(std::array<int16_t, 4> counts, int front = 20, int offset = 0, int limit = 100) {
        for (int seat = 0; seat < 4; ++seat) state().WatchDiscardCounts[seat] = counts[static_cast<size_t>(seat)];
        state().WallFront = static_cast<int16_t>(front);
        state().WatchLaidOffset = offset;
        state().WatchLaidLimit = static_cast<int16_t>(limit);
        LayFaceDownDiscardsWatching(client_);
    }

    SeatHand& Hand(int seat) { return state().SeatHands[seat]; }
};

TEST_F(FaceDownRowsTest, WithoutDiscardsNothingIsLaidButTheCellsAreSet) {
    Lay({0, 0, 0, 0});
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(Hand(seat).DiscardX, Hand(seat).DiscardRowX) << seat;
        EXPECT_EQ(Hand(seat).DiscardY, Hand(seat).DiscardRowY) << seat;
    }
    EXPECT_EQ(state().WatchLaidOffset, 0);
    const std::array<int, 4> widths = {36, 48, 30, 48}, heights = {50, 35, 36, 35};
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(state().SeatTileWidth[seat], widths[static_cast<size_t>(seat)]);
        EXPECT_EQ(state().SeatTileHeight[seat], heights[static_cast<size_t>(seat)]);
    }
}

// Rows of eight, each seat's rows running its own way; every tile a lying back of its seat's
// view, and the claim's saved place the last tile's.
TEST_F(FaceDownRowsTest, EachSeatsRowsRunTheirWayAndTheNinthStartsTheNextRow) {
    struct Case {
        const char* name;
        int seat;
        float dx, dy;         // from one tile to the next within a row
        float row_dx, row_dy;  // from a row's first tile to the next row's
    };
    const Case cases[] = {
        {"own: right, rows upwards", 0, 36, 0, 0, -32},
        {"left: down, columns to the right", 1, -5, 18, 43, 0},
        {"opposite: left, rows downwards", 2, -30, 0, 0, 22},
        {"right: up, columns to the left", 3, -5, -18, -43, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        std::array<int16_t, 4> counts{};
        counts[static_cast<size_t>(c.seat)] = 9;
        Lay(counts);
        const float x0 = Hand(c.seat).DiscardRowX, y0 = Hand(c.seat).DiscardRowY;
        for (int n = 0; n < 8; ++n) {
            EXPECT_FLOAT_EQ(Tile(20 + n).Left(), x0 + c.dx * n) << n;
            EXPECT_FLOAT_EQ(Tile(20 + n).Top(), y0 + c.dy * n) << n;
            EXPECT_EQ(PictureIndex(20 + n), LyingBack(static_cast<int16_t>(c.seat)));
        }
        EXPECT_FLOAT_EQ(Tile(28).Left(), x0 + c.row_dx);
        EXPECT_FLOAT_EQ(Tile(28).Top(), y0 + c.row_dy);
        EXPECT_EQ(state().DiscardImage, 28);
        EXPECT_EQ(state().SavedDiscardX, static_cast<int16_t>(Tile(28).Left()));
        EXPECT_EQ(state().SavedDiscardY, static_cast<int16_t>(Tile(28).Top()));
        EXPECT_EQ(state().LastDiscarder, c.seat) << "a claim on a discard from before takes the last one laid";
        EXPECT_EQ(Hand(c.seat).ConcealedCount, 0) << "no hand is touched";
    }
}

TEST_F(FaceDownRowsTest, TheRightSeatsSecondColumnLiesInFrontOfTheFirst) {
    Lay({0, 0, 0, 10});
    ASSERT_EQ(state().RightDiscardCount, 10);
    const std::vector<int> at = TileStacking();
    EXPECT_FLOAT_EQ(Tile(28).Top(), Hand(3).DiscardRowY) << "the ninth at the bottom of the next column";
    EXPECT_GT(at[28], at[20]);
    EXPECT_GT(at[29], at[27]);
    EXPECT_GT(at[28], at[29]) << "within a column the lower tile covers the one above";
}

TEST_F(FaceDownRowsTest, ARightSeatTilePastTheListIsLaidAndCountedButNotListed) {
    Lay({0, 0, 0, 26});
    EXPECT_EQ(state().RightDiscardCount, 26);
    EXPECT_EQ(state().RightDiscardImages[23], 43);
    EXPECT_TRUE(Tile(45).Visible());
    EXPECT_EQ(state().WatchLaidOffset, 26);
}

TEST_F(FaceDownRowsTest, OnceTheShareOfTheWallIsUsedNoFurtherTileIsLaid) {
    // Offsets 0..5 may be laid: three of the left seat, then nothing more anywhere.
    Lay({3, 6, 2, 2}, 20, 0, 5);
    EXPECT_EQ(state().WatchLaidOffset, 6);
    EXPECT_EQ(Hand(1).DiscardY, Hand(1).DiscardRowY + 3 * 18);
    EXPECT_EQ(Hand(2).DiscardX, Hand(2).DiscardRowX);
    EXPECT_EQ(Hand(3).DiscardY, Hand(3).DiscardRowY);
    EXPECT_EQ(state().LastDiscarder, 1);
}

TEST_F(FaceDownRowsTest, TheFirstTileTakesTheImageAfterTheRestoresOthersAroundTheWall) {
    Lay({1, 0, 0, 0}, 100, 15, 30);
    EXPECT_EQ(state().DiscardImage, 3);
    EXPECT_TRUE(Tile(3).Visible());
    EXPECT_EQ(state().WatchLaidOffset, 16);
}

}  // namespace
}  // namespace hovk::test
