// The choosers' place and size above the claim buttons on both layouts, and the half-time
// countdown that runs while one is open.
#include <gtest/gtest.h>

#include <string>

#include "table/Walls.h"
#include "turn/Claims.h"
#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

// Every test here runs once at each layout scale. SetUp passes the scale to NewTurn and sets the
// own seat's standing cell by hand, because the choosers take their image size from that cell.
class ChoosersTest : public TurnTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        NewTurn(GetParam());
        // The standing cell, 48 x 78 design pixels, as the offers set it.
        state().SeatTileWidth[0] = WholePixels(48, GetParam());
        state().SeatTileHeight[0] = WholePixels(78, GetParam());
    }
};

// Expected places are worked out from the cell and the claim buttons' own positions, so one set of
// cases holds at both scales. On the large layout w is 38.4 and h is 62.4.
TEST_P(ChoosersTest, EachChooserStacksItsRowsUpwardFromTheChiButtonsTop) {
    const float w = 0.8f * static_cast<float>(state().SeatTileWidth[0]);
    const float h = 0.8f * static_cast<float>(state().SeatTileHeight[0]);
    const float base = main().Operation[0].Top();
    struct Case {
        const char* name;
        ChooserLayout layout;
        int count;
        // Picks the control array a layout fills, Chi or Gang. The lambdas capture nothing, which
        // lets them convert to this plain function pointer.
        const Image& (*image)(MainWindow&, int);
        float left0;
        int per_row;
    };
    const auto chi = [](MainWindow& m, int i) -> const Image& { return m.Chi[i]; };
    const auto gang = [](MainWindow& m, int i) -> const Image& { return m.Gang[i]; };
    const Case cases[] = {
        {"chi pairs beside the peng button", ChooserLayout::ChiPairs, 10, chi, main().Operation[1].Left(), 2},
        {"chi-ting pairs, as the chi pairs", ChooserLayout::ChiTingPairs, 6, chi, main().Operation[1].Left(), 2},
        {"ting discards beside the pass button", ChooserLayout::TingDiscards, 3, chi, main().Operation[4].Left(), 2},
        {"kong options in one column at the ting button", ChooserLayout::KongOptions, 5, gang, main().Operation[3].Left(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All images are placed before any is checked, so a later placement that moved an earlier
        // image would show. Each gets its own code, 144 + i, to tell the pictures apart.
        for (int i = 0; i < c.count; ++i) PlaceChooserImage(client_, c.layout, i, static_cast<int16_t>(144 + i));
        for (int i = 0; i < c.count; ++i) {
            const Image& image = c.image(main(), i);
            EXPECT_FLOAT_EQ(image.Width(), w) << i;
            EXPECT_FLOAT_EQ(image.Height(), h) << i;
            EXPECT_FLOAT_EQ(image.Left(), c.left0 + static_cast<float>(i % c.per_row) * w) << i;
            // The integer division gives the row: with two per row image 5 stands in row 2, with
            // one per row in row 5. Rows rise by 0.8 of the height, so each overlaps the one
            // below.
            EXPECT_FLOAT_EQ(image.Top(), base - static_cast<float>(i / c.per_row) * 0.8f * h) << i;
            EXPECT_TRUE(image.Visible()) << i;
            EXPECT_TRUE(image.Enabled()) << i;
            EXPECT_TRUE(ShowsPicture(image, PictureId(state().TilePictures[144 + i]))) << i;
        }
    }
}

TEST_P(ChoosersTest, AChooserCountsDownFromHalfTheTurnTime) {
    // The half is cut to whole seconds: 9 gives 4, 10 gives 5, and 1 gives 0, where the countdown
    // is still switched on and shown.
    for (const int16_t limit : {9, 10, 1}) {
        SCOPED_TRACE(limit);
        state().TurnTimeLimit = limit;
        // Cleared on each pass, or what the previous limit left on would satisfy the checks below.
        state().TurnCountdownOn = false;
        main().Number.SetVisible(false);
        main().Time_Img.SetVisible(false);
        StartChooserCountdown(client_);
        EXPECT_EQ(state().CountdownSeconds, limit / 2);
        EXPECT_TRUE(state().TurnCountdownOn);
        EXPECT_EQ(main().Number.Caption(), std::to_string(limit / 2));
        EXPECT_EQ(main().Number.ForeColor(), Green);
        EXPECT_TRUE(main().Number.Visible());
        EXPECT_TRUE(main().Time_Img.Visible());
    }
}

TEST_P(ChoosersTest, AnImageForACodeThatNamesNoTileKeepsItsPictureAndStillTakesItsPlace) {
    // A valid code first gives the image a picture, so there is something to keep when -1 follows.
    PlaceChooserImage(client_, ChooserLayout::KongOptions, 1, 150);
    const Picture before = main().Gang[1].GetPicture();
    PlaceChooserImage(client_, ChooserLayout::KongOptions, 1, -1);
    EXPECT_EQ(main().Gang[1].GetPicture(), before);
    EXPECT_TRUE(main().Gang[1].Visible());
}

// Test name suffixes may hold only letters, digits and underscores, so the scale appears as a
// word.
INSTANTIATE_TEST_SUITE_P(BothLayouts, ChoosersTest, ::testing::Values(FullScale, SmallScale),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return info.param == FullScale ? std::string("Large") : std::string("Small");
                         });

// The chi rows of the large layout at the places the end-to-end tests click.
TEST_F(TurnTest, TheChiRowsOfTheLargeLayoutStandAt461And411And361) {
    state().SeatTileWidth[0] = 48;
    state().SeatTileHeight[0] = 78;
    for (int i = 0; i < 6; ++i) PlaceChooserImage(client_, ChooserLayout::ChiPairs, i, 144);
    // An image is 0.8 * 78 = 62.4 high and a row rises 0.8 * 62.4 = 49.92, hence 461, 411.08 and
    // 361.16.
    EXPECT_FLOAT_EQ(main().Chi[0].Top(), 461.0f);
    EXPECT_FLOAT_EQ(main().Chi[2].Top(), 411.08f);
    EXPECT_FLOAT_EQ(main().Chi[5].Top(), 361.16f);
    EXPECT_FLOAT_EQ(main().Chi[1].Left(), 408.0f + 38.4f);
    EXPECT_FLOAT_EQ(main().Chi[0].Width(), 38.4f);
    EXPECT_FLOAT_EQ(main().Chi[0].Height(), 62.4f);
}

}  // namespace
}  // namespace hovk::test
