// Sorting a hand moves codes between slots and repaints the images where they stand.
#include <gtest/gtest.h>

#include <vector>

#include "hands/HandsTestSupport.h"
#include "hands/SortHand.h"
#include "media/PictureResources.h"

namespace hovk::test {
namespace {

// Each test deals codes with Hand, sorts them with SortAndDrawHand, then checks slots through
// Codes and pictures through PictureIndex. Hand paints a lying back on its images first, so an
// image that still shows LyingBack(ViewOwnLying) afterwards was not repainted.
class SortHandTest : public HandsTest {
protected:
    void SetUp() override { NewTable(); }

    // Puts `codes` into the concealed run of `seat` from slot 4, on images 40, 41, ..., each
    // image showing the wall's lying back of the own view.
    void Hand(int seat, const std::vector<TileCode>& codes) {
        SeatHand& hand = state().SeatHands[seat];
        hand.ConcealedCount = static_cast<int16_t>(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) {
            const auto image = static_cast<int16_t>(40 + i);
            // Slot and image numbers run in step: Hand(0, {0x13, 0x82}) puts 0x13 with image 40 in
            // slot 4 and 0x82 with image 41 in slot 5.
            hand.Slots[4 + static_cast<long>(i)] = {SlotConcealed, codes[i], image};
            PaintTile(client_, image, LyingBack(ViewOwnLying));
        }
    }

    // Reads from slot 4 whatever count was sorted, so a test can also look at a slot past the
    // sorted run.
    std::vector<TileCode> Codes(int seat, int count) {
        std::vector<TileCode> codes;
        for (int i = 0; i < count; ++i) codes.push_back(state().SeatHands[seat].Slots[4 + i].TileCode);
        return codes;
    }
};

TEST_F(SortHandTest, OwnHandSortsDotsFirstThenCharactersBambooHonoursAndFlowersByRank) {
    struct Case {
        const char* name;
        std::vector<TileCode> hand, sorted;
    };
    // The expected order is the high digit falling (8, 4, 2, 1, 0), then the low digit rising.
    const Case cases[] = {
        {"each suit once", {0x13, 0x82, 0x41, 0x81, 0x29}, {0x81, 0x82, 0x41, 0x29, 0x13}},
        {"a flower goes last", {0x03, 0x17, 0x11, 0x89}, {0x89, 0x11, 0x17, 0x03}},
        {"equal codes stay together", {0x25, 0x45, 0x25, 0x21, 0x45}, {0x45, 0x45, 0x21, 0x25, 0x25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand(0, c.hand);
        SortAndDrawHand(client_, 0, static_cast<int16_t>(c.hand.size()));
        EXPECT_EQ(Codes(0, static_cast<int>(c.hand.size())), c.sorted);
        for (size_t i = 0; i < c.sorted.size(); ++i) {
            // Images keep their slots; each shows the face of its slot's new code, standing.
            EXPECT_EQ(state().SeatHands[0].Slots[4 + static_cast<long>(i)].TileImage, 40 + static_cast<int>(i));
            EXPECT_EQ(PictureIndex(40 + static_cast<int>(i)), TilePictureIndex(ViewOwnStanding, c.sorted[i]));
        }
    }
}

TEST_F(SortHandTest, ACountOneShortLeavesTheDrawnTileAtTheEndAsItWas) {
    // Sorting four of the five codes covers slots 4 to 7. 0x29 would sort ahead of 0x13, so
    // finding it still last shows that slot 8 took no part.
    Hand(0, {0x13, 0x82, 0x41, 0x81, 0x29});
    SortAndDrawHand(client_, 0, 4);
    EXPECT_EQ(Codes(0, 5), (std::vector<TileCode>{0x81, 0x82, 0x41, 0x13, 0x29}));
    EXPECT_EQ(PictureIndex(44), LyingBack(ViewOwnLying));  // not repainted
}

TEST_F(SortHandTest, AnotherSeatsRevealedHandIsPaintedInItsOwnLyingView) {
    for (int seat = 1; seat <= 3; ++seat) {
        SCOPED_TRACE(seat);
        Hand(seat, {0x03, 0x25, 0x15});
        SortAndDrawHand(client_, static_cast<uint8_t>(seat), 3);
        // The sorted order is 0x25, 0x15, 0x03, and the view number equals the seat. For seat 1
        // the three indices are 36 + 9 + 4 = 49, 36 + 4 = 40 and 180 + 9 + 2 = 191.
        EXPECT_EQ(PictureIndex(40), seat * 36 + 1 * 9 + 5 - 1);  // bamboo 5
        EXPECT_EQ(PictureIndex(41), seat * 36 + 0 * 9 + 5 - 1);  // the Red dragon
        EXPECT_EQ(PictureIndex(42), 180 + 9 * seat + 3 - 1);     // flower 3
    }
}

TEST_F(SortHandTest, WithASpecialTileOnlyTheSlotsWhoseCodeChangedAreRepainted) {
    // With a special tile set, an unmoved code leaves its image alone. The first test sets none,
    // and there 0x82 and 0x41 keep their slots yet must still get their faces.
    state().SpecialTile = 0x15;
    Hand(0, {0x81, 0x29, 0x13});  // already in order
    SortAndDrawHand(client_, 0, 3);
    for (int image : {40, 41, 42}) EXPECT_EQ(PictureIndex(image), LyingBack(ViewOwnLying)) << image;

    Hand(0, {0x81, 0x13, 0x29});  // the last two change places
    SortAndDrawHand(client_, 0, 3);
    EXPECT_EQ(PictureIndex(40), LyingBack(ViewOwnLying));
    EXPECT_EQ(PictureIndex(41), TilePictureIndex(ViewOwnStanding, 0x29));
    EXPECT_EQ(PictureIndex(42), TilePictureIndex(ViewOwnStanding, 0x13));
}

TEST_F(SortHandTest, ACodeThatIsNoTileKeepsTheImagesPictureAndCountsBelowOneDoNothing) {
    Hand(0, {0x19, 0x81});  // honours have no rank 9
    SortAndDrawHand(client_, 0, 2);
    EXPECT_EQ(Codes(0, 2), (std::vector<TileCode>{0x81, 0x19}));
    // Plain arithmetic for 0x19 in view 4 would give 4 * 36 + 8 = 152, a back of that view. Still
    // finding the back of view 0 shows that nothing was painted.
    EXPECT_EQ(PictureIndex(41), LyingBack(ViewOwnLying));

    // These two codes are out of order, so a sort of both would swap them and show up below.
    Hand(0, {0x13, 0x81});
    SortAndDrawHand(client_, 0, 0);
    SortAndDrawHand(client_, 0, -3);
    EXPECT_EQ(Codes(0, 2), (std::vector<TileCode>{0x13, 0x81}));
    EXPECT_EQ(PictureIndex(40), LyingBack(ViewOwnLying));
}

}  // namespace
}  // namespace hovk::test
