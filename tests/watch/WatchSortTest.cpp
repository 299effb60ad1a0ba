// The watching view's tile order and the wall tile a restored table turns face up.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "watch/WatchSort.h"

namespace hovk::test {
namespace {

// Each test starts on a fresh table at NewTable's default scale. The tests that loop over cases
// lay it again for every case, so a moved tile or a changed picture can't leak from one case into
// the next.
class WatchSortTest : public HandsTest {
protected:
    void SetUp() override { NewTable(); }
};

// The expected order goes by the high nibble, 8, 4, 2, 1 and then 0, with the low nibble rising
// inside each group. The mixed hand shows it, and its two 0x21 both survive side by side.
TEST_F(WatchSortTest, CodesSortDotsFirstThenCharactersBambooHonoursAndFlowersByRank) {
    struct Case {
        const char* name;
        std::vector<TileCode> codes;
        uint8_t n;
        std::vector<TileCode> sorted;
    };
    const Case cases[] = {
        {"a mixed hand", {0x85, 0x21, 0x47, 0x13, 0x82, 0x21}, 6, {0x82, 0x85, 0x47, 0x21, 0x21, 0x13}},
        {"flowers last", {0x03, 0x17, 0x11, 0x89}, 4, {0x89, 0x11, 0x17, 0x03}},
        {"only the first n move", {0x13, 0x82, 0x11, 0x81}, 2, {0x82, 0x13, 0x11, 0x81}},
        {"one code stays", {0x13, 0x82}, 1, {0x13, 0x82}},
        {"no code", {0x13, 0x82}, 0, {0x13, 0x82}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sort works in place and the cases are const, so each one sorts a copy.
        std::vector<TileCode> codes = c.codes;
        SortTileCodesWatching(client_, codes, c.n);
        EXPECT_EQ(codes, c.sorted);
    }
}

// One more than the two codes held is already too many: the call has to end the run, not sort what
// is there.
TEST_F(WatchSortTest, ACountBeyondTheCodesRestoresTheLobbyAndEnds) {
    std::vector<TileCode> codes = {0x13, 0x82};
    const auto ended = Run([&] { SortTileCodesWatching(client_, codes, 3); });
    ASSERT_TRUE(ended.has_value());
    Deliver([&] { return LobbyRestored(); });
    EXPECT_TRUE(LobbyRestored());
}

// The cursor picks the wall in steps of 28 images: 27 / 28 is 0, 28 / 28 is 1, 60 / 28 is 2 and
// 111 / 28 is 3. The cases at 27 and 28 pin the boundary between two walls.
TEST_F(WatchSortTest, TheShownTileLiesOnTheWallOfTheBackCursorInThatWallsViewAndSize) {
    struct Case {
        const char* name;
        int16_t back;
        int16_t side;
        float width, height, lift;
    };
    const Case cases[] = {
        {"last image of the own wall", 27, 0, 36, 50, 22},
        {"first image of the left wall", 28, 1, 48, 35, 20},
        {"the opposite wall", 60, 2, 30, 36, 16},
        {"last image of the right wall", 111, 3, 48, 35, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        state().WallBack = c.back;
        state().ShownWallTile = 0x47;
        ShowWallTileWatching(client_, 5);
        // The tile under the back cursor is the anchor: the shown tile shares its left edge and
        // sits higher by the wall's lift.
        const Image& back = Tile(c.back);
        EXPECT_FLOAT_EQ(Tile(5).Left(), back.Left());
        EXPECT_FLOAT_EQ(Tile(5).Top(), back.Top() - c.lift);
        EXPECT_FLOAT_EQ(Tile(5).Width(), c.width);
        EXPECT_FLOAT_EQ(Tile(5).Height(), c.height);
        EXPECT_TRUE(Tile(5).Visible());
        EXPECT_EQ(PictureIndex(5), TilePictureIndex(c.side, 0x47));
    }
}

class WatchSortSmallTest : public HandsTest {
protected:
    void SetUp() override { NewTable(SmallScale); }
};

// Image 28 belongs to the left wall, so the full-size figures behind these checks are 48 by 35
// with a lift of 20.
TEST_F(WatchSortSmallTest, TheShownTileOnTheSmallLayout) {
    state().WallBack = 28;
    state().ShownWallTile = 0x47;
    ShowWallTileWatching(client_, 5);
    EXPECT_FLOAT_EQ(Tile(5).Width(), 48 * SmallScale) << "sizes are scaled and not rounded";
    EXPECT_FLOAT_EQ(Tile(5).Height(), 35 * SmallScale);
    EXPECT_FLOAT_EQ(Tile(5).Top(), Tile(28).Top() - 20) << "the lift is not scaled";
}

TEST_F(WatchSortTest, OnlyAnEvenBackCursorBringsTheShownTileToTheFront) {
    for (int16_t back : {40, 41}) {
        SCOPED_TRACE(back);
        NewTable();
        state().WallBack = back;
        state().ShownWallTile = 0x21;
        // Restacked before the snapshot is taken, so the odd cursor is compared with the order
        // this leaves.
        Tile(5).ZOrder(1);
        const std::vector<int> before = TileStacking();
        ShowWallTileWatching(client_, 5);
        const std::vector<int> after = TileStacking();
        if (back % 2 == 0)
            EXPECT_EQ(after[5], *std::max_element(after.begin(), after.end()));
        else
            EXPECT_EQ(after, before);
    }
}

// The codes miss at both ends of a rank range: 0 in two groups, 8 among the honours and 10 among
// the dots.
TEST_F(WatchSortTest, ACodeThatNamesNoTileIsNotShown) {
    for (TileCode code : {0x00, 0x18, 0x8A, 0x10}) {
        SCOPED_TRACE(code);
        NewTable();
        state().WallBack = 40;
        state().ShownWallTile = code;
        ShowWallTileWatching(client_, 5);
        EXPECT_FALSE(Tile(5).Visible());
        EXPECT_EQ(PictureIndex(5), -1);
    }
}

}  // namespace
}  // namespace hovk::test
