// Clearing the table and laying out the four walls: where every tile stands on both layouts,
// how the tiles are stacked, what the clearing hides and keeps, and a screenshot of the walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chat/ChatWindows.h"
#include "connection/Heartbeat.h"
#include "platform/QtView.h"
#include "support/ScopedEnv.h"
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

// The deals, discards and melds take tiles out of the walls and count on the exact order the
// layout leaves among all the table's windowless controls, not only within a wall. The table's
// order is replayed here from the layout's own list of raises and lowers, starting from the
// order the table had: at start-up, and after a hand has shuffled the stacking about.
TEST_F(WallsTest, TheStackingIsTheLayoutsRaisesAndLowersInTheirOrder) {
    enum Op { RaiseOp, LowerOp };
    std::vector<std::pair<Op, int>> steps;  // on MJ_Image(index)
    steps.push_back({RaiseOp, 84});
    for (int k = 1; k <= 13; ++k) {
        steps.insert(steps.end(), {{RaiseOp, 2 * k}, {LowerOp, 2 * k + 1}, {RaiseOp, 56 + 2 * k}, {LowerOp, 57 + 2 * k},
                                   {RaiseOp, 85 + 2 * k}, {RaiseOp, 84 + 2 * k}});
    }
    steps.insert(steps.end(), {{RaiseOp, 0}, {RaiseOp, 2}});
    for (int j = 12; j >= 0; --j) steps.insert(steps.end(), {{RaiseOp, 29 + 2 * j}, {RaiseOp, 28 + 2 * j}});
    for (int k = 1; k <= 13; ++k) steps.insert(steps.end(), {{RaiseOp, 85 + 2 * k}, {RaiseOp, 84 + 2 * k}});
    for (int index : {1, 0, 3, 2, 27, 26}) steps.push_back({RaiseOp, index});
    steps.insert(steps.end(), {{LowerOp, 57}, {LowerOp, 59}});

    auto windowless = [this] {
        std::vector<const Control*> order;
        for (const Control* c : main().Pic1.PaintOrder())
            if (c->GetLayer() == Layer::Windowless) order.push_back(c);
        return order;
    };
    auto move = [](std::vector<const Control*>& order, const Control* c, bool to_front) {
        order.erase(std::find(order.begin(), order.end(), c));
        if (to_front) {
            order.push_back(c);
        } else {
            order.insert(order.begin(), c);
        }
    };

    const char* const hands[] = {"the first hand, from the start-up order", "a later hand, after play moved tiles"};
    for (const char* hand : hands) {
        SCOPED_TRACE(hand);
        std::vector<const Control*> expected = windowless();
        for (const auto& [op, index] : steps) move(expected, &main().MJ_Image[index], op == RaiseOp);
        move(expected, &main().Bank, true);

        ClearTableAndLayWalls(client_);
        EXPECT_EQ(windowless(), expected);

        // What a hand does to the stacking: tiles raised into hands and rows, some sent back.
        for (int index : {54, 55, 7, 90, 31, 100, 62}) main().MJ_Image[index].ZOrder(0);
        for (int index : {12, 57, 85}) main().MJ_Image[index].ZOrder(1);
        main().Bird.ZOrder(0);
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
        state().ResultStage = ResultPhase::Shown;

        ClearTableAndLayWalls(client_);

        for (Control* shown : leftovers) EXPECT_FALSE(shown->Visible()) << shown->Name() << "(" << shown->Index() << ")";
        EXPECT_FALSE(Talk(client_).Visible());
        EXPECT_TRUE(m.Bank.Visible());
        EXPECT_EQ(m.lblDifen.Caption(), "1");
        EXPECT_EQ(m.lbwealth.Visible(), c.wealth_shown_after);
        EXPECT_EQ(m.Imgwealth.Visible(), c.wealth_shown_after);
        EXPECT_EQ(m.lbwealth.Caption(), c.wealth_caption_after);
        EXPECT_EQ(state().ScoreFormPending | state().PluginExitPending | state().DrawnHand | state().BoxPhaseEnded |
                      state().BaoRevealedToOwn,
                  0);
        EXPECT_EQ(state().ResultStage, ResultPhase::None);
        EXPECT_FLOAT_EQ(m.Img_bg.Left(), 260);
        EXPECT_FLOAT_EQ(m.Img_bg.Top(), 400);
        EXPECT_FLOAT_EQ(m.Img_bg.Width(), 225);
        EXPECT_FLOAT_EQ(m.Img_bg.Height(), 225);
    }
}

// The table as the program lays it out on each screen (HOVK_SCREEN), with the walls of a new
// hand built, as a person would see it; the pictures are kept beside the test program
// (WallsTest-full.png, WallsTest-small.png).
TEST_F(WallsTest, ScreenshotOfTheTableWithItsWallsBuilt) {
    QtView view(client_.forms);  // the Qt application the rendering needs
    struct Case {
        const char* name;
        const char* screen;
        float scale;
        int width, height;
        const char* file;
    };
    const Case cases[] = {{"full layout", "1024x768", FullScale, 1024, 768, "WallsTest-full.png"},
                          {"small layout", "800x600", SmallScale, 800, 600, "WallsTest-small.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScopedEnv screen("HOVK_SCREEN", c.screen);
        LoopbackPeer server;  // takes the connection, so the start-up has nothing to report
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start(Line({"Lee", "x", "127.0.0.1", std::to_string(server.Port()), "Room", "0"}),
                                 ScreenSizeFromEnvironment({1280, 1024})));
        Client& client = fresh.client;
        MainWindow& m = client.Main();
        ASSERT_EQ(client.state.ScaleX, c.scale);

        ResetForNewHand(client);
        ClearTableAndLayWalls(client);
        ResetSeatRecords(client);
        ClearTableAndLayWalls(client);
        const Picture bare = RenderFormToPicture(m);
        AnimateWallBuilding(client);
        ASSERT_TRUE(RenderFormToPng(m, c.file));
        const Picture shot = RenderFormToPicture(m);
        ASSERT_TRUE(bare && shot);
        EXPECT_EQ(shot->width, c.width);
        EXPECT_EQ(shot->height, c.height);

        // Each wall shows its first, middle and last stack where the layout put them; the
        // middle of the table stays bare.
        for (int wall = 0; wall < 4; ++wall)
            for (int stack : {0, 6, 13}) {
                const Image& top = m.MJ_Image[28 * wall + 2 * stack];
                const int x = static_cast<int>(top.Left() + top.Width() / 2);
                const int y = static_cast<int>(top.Top() + top.Height() / 2);
                EXPECT_NE(shot->At(x, y), bare->At(x, y)) << "wall " << wall << " stack " << stack;
            }
        EXPECT_EQ(shot->At(c.width / 2, c.height / 2), bare->At(c.width / 2, c.height / 2));
        m.Hide();
    }
}

// At a table where nothing changes, the heartbeat's steps only set what is already shown (the
// chat button's picture, the discard's visibility): the view paints nothing for a whole minute.
TEST_F(WallsTest, AnIdleTablePaintsNothingForAMinute) {
    QtView view(client_.forms);
    platform_.loop().SetBackend(&view);
    MainWindow& m = main();
    ResetForNewHand(client_);
    ClearTableAndLayWalls(client_);
    AnimateWallBuilding(client_);
    m.TimerBong.OnTimer = [this] { MainForm::TimerBong_Timer(client_); };
    state().BlinkOn = true;
    m.TimerBong.SetEnabled(true);
    m.Show();
    Advance(1000);  // shown, and painted whole once
    ASSERT_NE(view.WindowOf(m), nullptr);

    const int64_t before = view.PaintCount();
    Advance(60000);
    EXPECT_EQ(view.PaintCount(), before);

    // The count does see a change.
    m.MJ_Image[0].SetVisible(!m.MJ_Image[0].Visible());
    Advance(100);
    EXPECT_GT(view.PaintCount(), before);
    m.TimerBong.SetEnabled(false);
    platform_.loop().SetBackend(nullptr);
}

}  // namespace
}  // namespace hovk::test
