// Clearing the table and laying out the four walls: where every tile stands on both layouts,
// how the tiles are stacked, what the clearing hides and keeps, and a screenshot of the walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chat/ChatWindows.h"
#include "platform/QtView.h"
#include "table/SetupAnimations.h"
#include "table/TableReset.h"
#include "table/TableTestSupport.h"

namespace hovk::test {
namespace {

class WallsTest : public TableTest {
protected:
    void SetUp() override { LayOutTable(FullScale); }

    void LayWallsAt(float scale) {
        state().ScaleX = state().ScaleY = scale;
        ClearTableAndLayWalls(client_);
    }
};

TEST_F(WallsTest, EveryWallStandsWhereTheLayoutPutsItOnBothScales) {
    struct Case {
        const char* name;
        float scale;
        int wall;
        float first_left, first_top;  // stack 0's top tile
        float last_left, last_top;    // stack 13's top tile
        float drop;                   // the bottom tile below its top tile
        int16_t width, height;
    };
    const Case cases[] = {
        {"full, own wall", FullScale, 0, 740.6f, 476, 272.6f, 476, 22, 36, 50},
        {"full, left wall", FullScale, 1, 172, 450, 224, 255, 20, 48, 35},
        {"full, opposite wall", FullScale, 2, 311, 192, 701, 192, 16, 30, 36},
        {"full, right wall", FullScale, 3, 768, 262, 820, 457, 20, 48, 35},
        {"small, own wall", SmallScale, 0, 578.83125f, 371.875f, 214.83125f, 371.875f, 17.1875f, 28, 39},
        // 162 scaled, not 172 scaled.
        {"small, left wall", SmallScale, 1, 126.5625f, 352.25f, 167.1875f, 199.90625f, 15.625f, 38, 27},
        {"small, opposite wall", SmallScale, 2, 241.875f, 150, 540.875f, 150, 12.5f, 23, 28},
        {"small, right wall", SmallScale, 3, 600, 204, 640.625f, 356.34375f, 15.625f, 38, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayWallsAt(c.scale);
        auto tile = [&](int stack, int level) -> const Image& { return main().MJ_Image[28 * c.wall + 2 * stack + level]; };
        EXPECT_FLOAT_EQ(tile(0, 0).Left(), c.first_left);
        EXPECT_FLOAT_EQ(tile(0, 0).Top(), c.first_top);
        EXPECT_FLOAT_EQ(tile(13, 0).Left(), c.last_left);
        EXPECT_FLOAT_EQ(tile(13, 0).Top(), c.last_top);
        EXPECT_EQ(state().SeatTileWidth[c.wall], c.width);
        EXPECT_EQ(state().SeatTileHeight[c.wall], c.height);
        for (int stack = 0; stack < 14; ++stack) {
            SCOPED_TRACE("stack " + std::to_string(stack));
            // The stacks in between step evenly from the first to the last.
            const float share = stack / 13.0f;
            EXPECT_NEAR(tile(stack, 0).Left(), c.first_left + share * (c.last_left - c.first_left), 1e-3);
            EXPECT_NEAR(tile(stack, 0).Top(), c.first_top + share * (c.last_top - c.first_top), 1e-3);
            EXPECT_FLOAT_EQ(tile(stack, 1).Left(), tile(stack, 0).Left());
            EXPECT_FLOAT_EQ(tile(stack, 1).Top(), tile(stack, 0).Top() + c.drop);
            for (int level : {0, 1}) {
                EXPECT_EQ(tile(stack, level).Width(), c.width);
                EXPECT_EQ(tile(stack, level).Height(), c.height);
                EXPECT_FALSE(tile(stack, level).Visible());
            }
        }
    }
}

TEST_F(WallsTest, SeatAnchorsAreWholePixelsRoundedHalfToEven) {
    struct Case {
        const char* name;
        float scale;
        int seat;
        int16_t hand_x, hand_y, discard_x, discard_y;
    };
    const Case cases[] = {
        {"full, own", FullScale, 0, 19, 564, 358, 438},     {"full, left", FullScale, 1, 163, 192, 287, 238},
        {"full, opposite", FullScale, 2, 842, 122, 635, 238}, {"full, right", FullScale, 3, 942, 560, 758, 438},
        {"small, own", SmallScale, 0, 15, 441, 280, 342},     {"small, left", SmallScale, 1, 127, 150, 224, 186},
        {"small, opposite", SmallScale, 2, 658, 95, 496, 186},
        // 560 x 0.78125 = 437.5 is stored as 438.
        {"small, right", SmallScale, 3, 736, 438, 592, 342},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayWallsAt(c.scale);
        const SeatHand& seat = state().SeatHands[c.seat];
        EXPECT_EQ(seat.HandX, c.hand_x);
        EXPECT_EQ(seat.HandY, c.hand_y);
        EXPECT_EQ(seat.DiscardX, c.discard_x);
        EXPECT_EQ(seat.DiscardY, c.discard_y);
        EXPECT_EQ(seat.DiscardRowX, c.discard_x);
        EXPECT_EQ(seat.DiscardRowY, c.discard_y);
    }
}

// Nearer tiles cover farther ones: top over bottom in each stack, the lower stacks of the side
// walls over the higher ones. The farthest stack of the left wall keeps the order it had, and
// the bottom tiles of the opposite wall's first two stacks go behind everything on the table.
TEST_F(WallsTest, TheWallsAreStackedSoThatNearerTilesCoverFartherOnes) {
    for (int hand = 1; hand <= 2; ++hand) {
        SCOPED_TRACE("hand " + std::to_string(hand));
        ClearTableAndLayWalls(client_);
        const std::vector<int> at = TileStacking();
        for (int wall = 0; wall < 4; ++wall)
            for (int stack = 0; stack < 14; ++stack) {
                if (wall == 1 && stack == 13) continue;
                const int top = 28 * wall + 2 * stack;
                EXPECT_GT(at[top], at[top + 1]) << "wall " << wall << " stack " << stack;
            }
        auto front_of = [&](int image_a, int image_b) {  // stack at a over stack at b
            return std::min(at[image_a], at[image_a + 1]) > std::max(at[image_b], at[image_b + 1]);
        };
        for (int stack = 0; stack < 13; ++stack) {
            EXPECT_TRUE(front_of(28 + 2 * stack, 30 + 2 * stack)) << "left wall stack " << stack;
            EXPECT_TRUE(front_of(86 + 2 * stack, 84 + 2 * stack)) << "right wall stack " << stack + 1;
        }
        EXPECT_GT(at[55], at[54]) << "the left wall's farthest stack keeps its start-up order";

        const std::vector<Control*> order = main().Pic1.PaintOrder();
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order[0], &main().MJ_Image[59]);
        EXPECT_EQ(order[1], &main().MJ_Image[57]);
        const int bank = static_cast<int>(std::find(order.begin(), order.end(), &main().Bank) - order.begin());
        EXPECT_GT(bank, *std::max_element(at.begin(), at.end())) << "the prop store stays over the walls";
    }
}

TEST_F(WallsTest, ClearingHidesTheHandsLeftoversAndKeepsAWealthMultiplier) {
    struct Case {
        const char* name;
        int32_t wealth_rate;
        bool wealth_shown_after;
        const char* wealth_caption_after;
    };
    const Case cases[] = {{"no wealth multiplier", 0, false, "1"}, {"wealth multiplier 3", 3, true, "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow& m = main();
        std::vector<Control*> leftovers = {&m.Time_Img, &m.Number, &m.ZhiNan, &m.Host, &m.Zhuang, &m.Words,
                                           &m.LbProp, &m.lblDifen, &m.imgBeishu, &m.Img_bg};
        for (int i = 0; i <= 4; ++i) leftovers.insert(leftovers.end(), {&m.Operation[i], &m.Gang[i]});
        for (int i = 0; i <= 9; ++i) leftovers.push_back(&m.Chi[i]);
        for (int i = 0; i <= 2; ++i) leftovers.insert(leftovers.end(), {&m.Speak[i], &m.lbfont[i]});
        for (int i = 0; i <= 3; ++i) leftovers.push_back(&m.imgTing[i]);
        for (int i = 0; i <= 111; ++i) leftovers.push_back(&m.MJ_Image[i]);
        leftovers.insert(leftovers.end(), {&m.imgsezi[0], &m.imgsezi[1]});
        for (Control* shown : leftovers) shown->SetVisible(true);
        Talk(client_).Show();
        m.Bank.SetVisible(false);
        m.lblDifen.SetCaption("4");
        state().WealthRate = c.wealth_rate;
        m.lbwealth.SetCaption("3");
        m.lbwealth.SetVisible(true);
        m.Imgwealth.SetVisible(true);
        for (Flag* flag : {&state().ScoreFormPending, &state().PluginExitPending, &state().DrawnHand,
                           &state().BoxPhaseEnded, &state().BaoRevealedToOwn})
            *flag = True;
        state().ResultStage = 2;

        ClearTableAndLayWalls(client_);

        for (Control* shown : leftovers) EXPECT_FALSE(shown->Visible()) << shown->Name() << "(" << shown->Index() << ")";
        EXPECT_FALSE(Talk(client_).Visible());
        EXPECT_TRUE(m.Bank.Visible());
        EXPECT_EQ(m.lblDifen.Caption(), "1");
        EXPECT_EQ(m.lbwealth.Visible(), c.wealth_shown_after);
        EXPECT_EQ(m.Imgwealth.Visible(), c.wealth_shown_after);
        EXPECT_EQ(m.lbwealth.Caption(), c.wealth_caption_after);
        EXPECT_EQ(state().ScoreFormPending | state().PluginExitPending | state().DrawnHand | state().BoxPhaseEnded |
                      state().BaoRevealedToOwn | state().ResultStage,
                  0);
        EXPECT_FLOAT_EQ(m.Img_bg.Left(), 260);
        EXPECT_FLOAT_EQ(m.Img_bg.Top(), 400);
        EXPECT_FLOAT_EQ(m.Img_bg.Width(), 225);
        EXPECT_FLOAT_EQ(m.Img_bg.Height(), 225);
    }
}

// The laid-out table with its walls built, on both layouts, as a person would see it; the
// pictures are kept beside the test program (WallsTest-full.png, WallsTest-small.png).
TEST_F(WallsTest, ScreenshotOfTheFourWalls) {
    QtView view(client_.forms);
    struct Case {
        const char* name;
        float scale;
        const char* file;
    };
    const Case cases[] = {{"full layout", FullScale, "WallsTest-full.png"}, {"small layout", SmallScale, "WallsTest-small.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float width = 1024 * c.scale * TwipsPerPixel, height = 768 * c.scale * TwipsPerPixel;
        main().Move(0, 0, width, height);
        main().Pic1.Move(0, 0, width, height);
        main().Pic1.SetBackColor(RGB(0x1E, 0x5C, 0x3A));
        LayWallsAt(c.scale);
        AnimateWallBuilding(client_);
        ASSERT_TRUE(RenderFormToPng(main(), c.file));
        const Picture shot = RenderFormToPicture(main());
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->width, static_cast<int>(1024 * c.scale));
        // The own wall's first stack shows its tile face where it stands, the middle stays bare.
        const Image& first = main().MJ_Image[0];
        EXPECT_NE(shot->At(static_cast<int>(first.Left()) + 5, static_cast<int>(first.Top()) + 20), 0xFF1E5C3Au);
        EXPECT_EQ(shot->At(shot->width / 2, shot->height / 2) & 0xFFFFFFu, 0x1E5C3Au);
    }
}

}  // namespace
}  // namespace hovk::test
