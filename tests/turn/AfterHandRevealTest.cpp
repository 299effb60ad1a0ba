// The after-hand reveal: another seat's concealed kong turns up where it lies; a revealed wall
// tile joins the row in the middle while the wall closes up around its old place; each tile once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

class AfterHandRevealTest : public TurnTest {
protected:
    // The hand is won; the server sent the faces of the next two tiles at the back of the wall
    // and three at the front, which the reveal message leaves in these entries.
    void HandWon(int back, int front) {
        state().WinnerSeat = 2;
        state().WallBack = static_cast<int16_t>(back);
        state().WallFront = static_cast<int16_t>(front);
        const int second_back = back % 2 == 0 ? back + 1 : back - 3;
        const std::vector<int> images = {back, (second_back + 112) % 112, front, (front + 1) % 112, (front + 2) % 112};
        for (int i = 0; i < 5; ++i) {
            state().EndWallImages[i] = static_cast<int16_t>(images[static_cast<size_t>(i)]);
            state().EndWallCodes[i] = static_cast<int16_t>(0x81 + i);  // dots 1..5
        }
        state().EndWallCount = 5;
    }

    struct Place {
        float left, top, width, height;
        bool operator==(const Place&) const = default;
    };
    Place PlaceOf(int image) {
        const Image& tile = Tile(image);
        return {tile.Left(), tile.Top(), tile.Width(), tile.Height()};
    }
    std::vector<Place> Places() {
        std::vector<Place> places;
        for (int image = 0; image < 112; ++image) places.push_back(PlaceOf(image));
        return places;
    }
    bool AtBack(int image) { return main().Pic1.PaintOrder().front() == &Tile(image); }
};

// Row r of the wall tile revealed as entry `entry` lies in the middle of the table.
void ExpectInMiddleRow(const Image& tile, int entry, float scale) {
    EXPECT_FLOAT_EQ(tile.Left(), (400.0f + 45.0f * static_cast<float>(entry)) * scale);
    EXPECT_FLOAT_EQ(tile.Top(), 340.0f * scale);
    EXPECT_FLOAT_EQ(tile.Width(), 45.0f * scale);
    EXPECT_FLOAT_EQ(tile.Height(), 60.0f * scale);
}

TEST_F(AfterHandRevealTest, TheWallClosesUpAroundARevealedTileByItsPlace) {
    struct Case {
        const char* name;
        int back, front;
        int16_t shown;            // ShownWallImage: -1 in a playing client
        std::vector<int> before;  // entries revealed first
        int entry;                // the entry clicked
        std::vector<std::pair<int, int>> moves;  // image .first takes the place image .second had
        int to_back;              // the image sent behind the others, -1 none
    };
    const std::vector<Case> cases = {
        {"back odd, first back tile, playing", 57, 10, -1, {}, 0, {}, -1},
        {"back odd, first back tile, shown tile follows the back", 57, 10, 100, {}, 0, {{100, 57}}, 100},
        {"back odd, second back tile (even)", 57, 10, 100, {}, 1, {}, -1},
        {"back even, first back tile, playing", 56, 10, -1, {}, 0, {}, -1},
        {"back even, first back tile, shown tile follows the back", 56, 10, 100, {}, 0, {{100, 56}}, -1},
        {"back even, second back tile while the first waits, playing", 56, 10, -1, {}, 1, {{56, 57}}, 56},
        {"back even, second back tile while the first waits", 56, 10, 100, {}, 1, {{100, 56}, {56, 57}}, 56},
        {"back even, second back tile off the top wall", 20, 70, 100, {}, 1, {{100, 20}, {20, 21}}, -1},
        {"back even, second back tile after the first, playing", 56, 10, -1, {0}, 1, {}, -1},
        {"back even, second back tile after the first", 56, 10, 100, {0}, 1, {{100, 57}}, 100},
        {"front odd after a waiting front tile", 57, 10, -1, {}, 3, {{10, 11}}, -1},
        {"front odd after a waiting front tile on the top wall", 56, 60, -1, {}, 3, {{60, 61}}, 60},
        {"front odd after a revealed front tile", 57, 10, -1, {2}, 3, {}, -1},
        {"front odd that is the front itself", 56, 11, -1, {}, 2, {}, -1},
        {"front odd after the next front tile", 56, 11, -1, {}, 4, {{12, 13}}, -1},
        {"front even", 57, 10, 100, {}, 2, {}, -1},
        {"front odd after an entry naming image 0", 56, 111, -1, {}, 4, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        HandWon(c.back, c.front);
        state().ShownWallImage = c.shown;
        for (int entry : c.before) RevealAfterHand(client_, state().EndWallImages[entry]);
        const int index = state().EndWallImages[c.entry];
        ASSERT_GE(index, 0);
        const std::vector<Place> before = Places();
        RevealAfterHand(client_, static_cast<int16_t>(index));

        std::vector<Place> expected = before;
        for (const auto& [image, onto] : c.moves) {
            expected[static_cast<size_t>(image)].left = before[static_cast<size_t>(onto)].left;
            expected[static_cast<size_t>(image)].top = before[static_cast<size_t>(onto)].top;
        }
        for (int image = 0; image < 112; ++image) {
            if (image == index) continue;
            EXPECT_EQ(PlaceOf(image), expected[static_cast<size_t>(image)]) << "image " << image;
        }
        if (c.to_back >= 0) {
            EXPECT_TRUE(AtBack(c.to_back)) << "image " << c.to_back << " behind the others";
        } else if (!c.moves.empty()) {
            EXPECT_FALSE(AtBack(c.moves.front().first));
        }
        ExpectInMiddleRow(Tile(index), c.entry, FullScale);
        EXPECT_EQ(PictureIndex(index), TilePictureIndex(ViewOwnLying, static_cast<TileCode>(0x81 + c.entry)));
        EXPECT_TRUE(Tile(index).Visible());
        EXPECT_EQ(state().EndWallImages[c.entry], -1);
    }
}

TEST_F(AfterHandRevealTest, EachTileTurnsUpOnceAndOnlyAfterAWin) {
    HandWon(56, 10);
    const std::vector<Place> before = Places();
    const Picture face_down = Tile(30).GetPicture();
    for (const int16_t winner : {int16_t{-1}, int16_t{4}}) {
        state().WinnerSeat = winner;
        RevealAfterHand(client_, 57);
        EXPECT_EQ(Places(), before) << "winner " << winner;
        EXPECT_EQ(state().EndWallImages[1], 57);
    }

    state().WinnerSeat = 0;
    RevealAfterHand(client_, 57);
    ASSERT_EQ(state().EndWallImages[1], -1);
    // The same tile again, from its new place in the middle: nothing moves a second time.
    const std::vector<Place> after = Places();
    RevealAfterHand(client_, 57);
    EXPECT_EQ(Places(), after);

    // A face-down tile in neither list.
    RevealAfterHand(client_, 30);
    EXPECT_EQ(Places(), after);
    EXPECT_EQ(Tile(30).GetPicture(), face_down);
}

TEST_F(AfterHandRevealTest, TheFiveWallTilesLieInEntryOrderWhicheverIsClickedFirst) {
    HandWon(57, 10);
    const std::vector<int16_t> images = {57, 54, 10, 11, 12};
    for (int entry : {4, 0, 2, 1, 3}) RevealAfterHand(client_, images[static_cast<size_t>(entry)]);
    for (int entry = 0; entry < 5; ++entry) {
        SCOPED_TRACE(entry);
        ExpectInMiddleRow(Tile(images[static_cast<size_t>(entry)]), entry, FullScale);
        EXPECT_EQ(state().EndWallImages[entry], -1);
    }
}

TEST_F(AfterHandRevealTest, AConcealedKongTurnsUpInItsSeatsViewAndAloneEvenWhenItIsAlsoAWallEntry) {
    HandWon(56, 10);
    state().HiddenKongCount = 2;
    state().HiddenKongImages[0] = 30;
    state().HiddenKongCodes[0] = 0x2045;  // sent with the meld mark
    state().HiddenKongViews[0] = ViewLeft;
    state().HiddenKongImages[1] = 57;  // also the second back entry
    state().HiddenKongCodes[1] = 0x17;
    state().HiddenKongViews[1] = ViewRight;
    const std::vector<Place> before = Places();

    RevealAfterHand(client_, 57);
    EXPECT_EQ(PictureIndex(57), TilePictureIndex(ViewRight, 0x17));
    EXPECT_EQ(state().HiddenKongImages[1], -1);
    EXPECT_EQ(state().EndWallImages[1], 57);
    EXPECT_EQ(Places(), before);

    RevealAfterHand(client_, 30);
    EXPECT_EQ(PictureIndex(30), TilePictureIndex(ViewLeft, 0x45));
    EXPECT_EQ(state().HiddenKongImages[0], -1);
    EXPECT_EQ(Places(), before);

    // Once turned up, the image is free for the wall entry that names it.
    RevealAfterHand(client_, 57);
    EXPECT_EQ(state().EndWallImages[1], -1);
    ExpectInMiddleRow(Tile(57), 1, FullScale);
}

TEST_F(AfterHandRevealTest, CountsBeyondTheirTablesStopAtTheTables) {
    HandWon(56, 10);
    state().HiddenKongCount = 40;
    state().EndWallCount = 200;
    RevealAfterHand(client_, 111);  // in no list
    RevealAfterHand(client_, 12);
    EXPECT_EQ(state().EndWallImages[4], -1);
    ExpectInMiddleRow(Tile(12), 4, FullScale);
}

class AfterHandRevealSmallTest : public AfterHandRevealTest {
protected:
    void SetUp() override { NewTurn(SmallScale); }
};

TEST_F(AfterHandRevealSmallTest, TheMiddleRowIsScaledWithoutRounding) {
    HandWon(57, 10);
    RevealAfterHand(client_, 11);
    ExpectInMiddleRow(Tile(11), 3, SmallScale);
    EXPECT_FLOAT_EQ(Tile(11).Left(), 535 * 0.78125f);  // 417.96875
}

}  // namespace
}  // namespace hovk::test
