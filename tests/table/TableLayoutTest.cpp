// The start-up layout of the table on the full and the small scale: positions and sizes as
// exact floats, the created elements, the start-up state of every control and flag, the
// stacking later code relies on, the run through start-up, and screenshots to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/PictureResources.h"
#include "platform/QtView.h"
#include "support/ClientTest.h"
#include "support/OffscreenQt.h"
#include "support/ScopedEnv.h"
#include "table/TableLayout.h"

namespace hovk {
namespace {

// Lays out tables at scale 1 and at 0.78125 and compares the controls with literal positions,
// sizes, fonts, pictures and states. Apart from the start-up test, which goes through
// FreshClient's own Start, every test builds a LaidOutTable: it stores the scale, applies the
// design's pictures, fills the picture tables and then runs both layout passes. Tests that must
// change those tables, or note what a control held before the layout, pass false and call LayOut()
// themselves. Tests that cover both scales build a new table for each one.
constexpr float Full = 1.0f;
// 800 / 1024 and 600 / 768 both give 0.78125, which is 25 / 32 and so exact in binary. A whole
// design pixel times this scale is exact as well, such as 932 x 0.78125 = 728.125, and that is why
// the tests can compare floats for equality.
constexpr float Small = 0.78125f;
const float Scales[] = {Full, Small};

// Names the scale in failure traces; a value other than exactly 1 counts as the small layout.
const char* ScaleName(float scale) { return scale == Full ? "full layout" : "small layout"; }

// A fresh client for each scale, its main window created as the window design has it with
// the design's pictures, and laid out for `scale`, both passes, as start-up runs them.
struct LaidOutTable : test::FreshClient {
    // With `lay_out` false the table stops just short of the layout: the picture tables are filled
    // and the design's elements exist, but neither pass has run.
    explicit LaidOutTable(float scale, bool lay_out = true) {
        // The scale has to be in place before the picture tables and the layout, because the
        // results depend on it: BarChat shows picture 103 on the full layout and 381 on the small
        // one.
        client.state.ScaleX = client.state.ScaleY = scale;
        MainWindow& main = client.Main();
        ApplyLayoutPictures(main);
        // The small table takes the picture that Pic2 holds, so this follows the step that applies
        // the design's pictures.
        if (scale < 1) main.Pic1.SetPicture(main.Pic2.GetPicture());
        BuildPictureTables(client);
        if (lay_out) LayOut();
    }
    // Runs the panels before the indicators. Call it once per table: the passes create control
    // array elements, and creating an element that exists already fails.
    void LayOut() {
        LayoutTablePanels(client);
        LayoutTableIndicators(client);
    }
    MainWindow& main() { return client.Main(); }
};

// Tests fill this from brace lists, so the order left, top, width, height must stay as it is.
struct Box {
    float left, top, width, height;
};

using ControlOf = std::function<Control&(MainWindow&)>;

// Compares exactly, without a tolerance. The checks are non-fatal, so one run reports every side
// that is off, and the caller's SCOPED_TRACE says which control and scale it was.
void ExpectBox(const Control& c, const Box& expected) {
    EXPECT_EQ(c.Left(), expected.left) << "Left";
    EXPECT_EQ(c.Top(), expected.top) << "Top";
    EXPECT_EQ(c.Width(), expected.width) << "Width";
    EXPECT_EQ(c.Height(), expected.height) << "Height";
}

// ---- Geometry that does not depend on a picture ----------------------------------------------

TEST(TableLayoutTest, PanelsAndIndicatorsStandAtTheirDesignPlacesOnBothScales) {
    // Both boxes are written out as literals rather than computed from the scale, because many
    // controls depart from plain scaling. `control` looks the control up in the window it is
    // given, so one row serves both tables.
    struct Case {
        const char* name;
        ControlOf control;
        Box full;
        // Some small values mix fixed and scaled parts. Time_Img's top is the frame's 71.875 plus
        // its unscaled height 130 plus 20 x 0.78125, which gives 217.5. Number's left is 728.125 +
        // 48 x 0.78125 + 2 = 767.625. Sysmsg(0) starts 2 pixels above its scaled 543.75 and is 2
        // pixels taller, so it ends at 541.75 + 12.15625 = 553.90625, exactly where Sysmsg(1)
        // begins.
        Box small;
    };
    // Full: the design values. Small: design x 0.78125 unless fixed or initial.
    const Case cases[] = {
        // The special-tile frame keeps its 74 x 130; the tile inside it is offset 20, 59 fixed.
        {"Brellwick", [](MainWindow& m) -> Control& { return m.Brellwick; }, {932, 92, 74, 130}, {728.125, 71.875, 74, 130}},
        {"BW_Image", [](MainWindow& m) -> Control& { return m.BW_Image; }, {952, 151, 36, 56}, {748.125, 130.875, 36, 56}},
        {"Tou(0)", [](MainWindow& m) -> Control& { return m.Tou[0]; }, {10, 668, 85, 90}, {7.8125, 521.875, 66.40625, 70.3125}},
        {"Tou(1)", [](MainWindow& m) -> Control& { return m.Tou[1]; }, {7, 15, 70, 62}, {5.46875, 11.71875, 54.6875, 48.4375}},
        {"Tou(2)", [](MainWindow& m) -> Control& { return m.Tou[2]; }, {350, 15, 70, 62}, {273.4375, 11.71875, 54.6875, 48.4375}},
        {"Tou(3)", [](MainWindow& m) -> Control& { return m.Tou[3]; }, {693, 15, 70, 62}, {541.40625, 11.71875, 54.6875, 48.4375}},
        {"ImgKuang(1)", [](MainWindow& m) -> Control& { return m.ImgKuang[1]; }, {0, 3, 126, 105}, {0, 3, 98.4375, 82.03125}},
        {"ImgKuang(2)", [](MainWindow& m) -> Control& { return m.ImgKuang[2]; }, {342, 3, 126, 105}, {267.1875, 3, 98.4375, 82.03125}},
        {"ImgKuang(3)", [](MainWindow& m) -> Control& { return m.ImgKuang[3]; }, {685, 3, 126, 105}, {535.15625, 3, 98.4375, 82.03125}},
        {"Nid(0)", [](MainWindow& m) -> Control& { return m.Nid[0]; }, {181, 700, 161, 25}, {141.40625, 546.875, 161, 25}},
        {"Cash(0)", [](MainWindow& m) -> Control& { return m.Cash[0]; }, {181, 724, 161, 17}, {141.40625, 565.625, 161, 17}},
        {"Level(0)", [](MainWindow& m) -> Control& { return m.Level[0]; }, {181, 744, 161, 17}, {141.40625, 581.25, 161, 17}},
        {"Nid(1)", [](MainWindow& m) -> Control& { return m.Nid[1]; }, {165, 15, 161, 25}, {128.90625, 11.71875, 161, 25}},
        {"Cash(1)", [](MainWindow& m) -> Control& { return m.Cash[1]; }, {165, 40, 161, 17}, {128.90625, 31.25, 161, 17}},
        {"Level(1)", [](MainWindow& m) -> Control& { return m.Level[1]; }, {165, 64, 161, 17}, {128.90625, 50, 161, 17}},
        {"Nid(2)", [](MainWindow& m) -> Control& { return m.Nid[2]; }, {509, 15, 161, 25}, {397.65625, 11.71875, 161, 25}},
        {"Cash(2)", [](MainWindow& m) -> Control& { return m.Cash[2]; }, {509, 40, 161, 17}, {397.65625, 31.25, 161, 17}},
        {"Level(2)", [](MainWindow& m) -> Control& { return m.Level[2]; }, {509, 64, 161, 17}, {397.65625, 50, 161, 17}},
        {"Nid(3)", [](MainWindow& m) -> Control& { return m.Nid[3]; }, {852, 15, 161, 25}, {665.625, 11.71875, 161, 25}},
        {"Cash(3)", [](MainWindow& m) -> Control& { return m.Cash[3]; }, {852, 40, 161, 17}, {665.625, 31.25, 161, 17}},
        {"Level(3)", [](MainWindow& m) -> Control& { return m.Level[3]; }, {852, 64, 161, 17}, {665.625, 50, 161, 17}},
        {"Location", [](MainWindow& m) -> Control& { return m.Location; }, {760, 668, 161, 25}, {593.75, 521.875, 161, 25}},
        {"imgword1", [](MainWindow& m) -> Control& { return m.imgword1; }, {640, 659, 57, 13}, {500, 514.84375, 44.53125, 10.15625}},
        {"imgword2", [](MainWindow& m) -> Control& { return m.imgword2; }, {640, 675, 57, 13}, {500, 527.34375, 44.53125, 10.15625}},
        {"imgLocation", [](MainWindow& m) -> Control& { return m.imgLocation; }, {632, 654, 394, 39}, {493.75, 510.9375, 307.8125, 30.46875}},
        {"OK(0)", [](MainWindow& m) -> Control& { return m.OK[0]; }, {460, 610, 45, 61}, {359.375, 476.5625, 45, 61}},
        {"OK(1)", [](MainWindow& m) -> Control& { return m.OK[1]; }, {60, 320, 45, 61}, {46.875, 250, 45, 61}},
        {"OK(2)", [](MainWindow& m) -> Control& { return m.OK[2]; }, {460, 128, 45, 61}, {359.375, 100, 45, 61}},
        {"OK(3)", [](MainWindow& m) -> Control& { return m.OK[3]; }, {900, 320, 45, 61}, {703.125, 250, 45, 61}},
        // The second one stands 40 design pixels right of the first one's own 87.
        {"imgKoupai(0)", [](MainWindow& m) -> Control& { return m.imgKoupai[0]; }, {450, 500, 87, 31}, {351.5625, 390.625, 87, 31}},
        {"imgKoupai(1)", [](MainWindow& m) -> Control& { return m.imgKoupai[1]; }, {577, 500, 87, 31}, {469.8125, 390.625, 87, 31}},
        // Only the small layout scales the prop-store button's size.
        {"Bank", [](MainWindow& m) -> Control& { return m.Bank; }, {699, 658, 54, 29}, {546.09375, 514.0625, 42.1875, 22.65625}},
        // The countdown hangs below the frame's design height; on the small layout it lines up
        // with the frame and the digits move 2 fixed pixels right.
        {"Time_Img", [](MainWindow& m) -> Control& { return m.Time_Img; }, {922, 242, 81, 38}, {728.125, 217.5, 63.28125, 29.6875}},
        {"Number", [](MainWindow& m) -> Control& { return m.Number; }, {970, 247, 24, 24}, {767.625, 221.40625, 18.75, 18.75}},
        {"Sysmsg(0)", [](MainWindow& m) -> Control& { return m.Sysmsg(0); }, {312, 696, 281, 13}, {243.75, 541.75, 219.53125, 12.15625}},
        {"Sysmsg(1)", [](MainWindow& m) -> Control& { return m.Sysmsg(1); }, {312, 709, 281, 13}, {243.75, 553.90625, 219.53125, 12.15625}},
        {"Lbchat", [](MainWindow& m) -> Control& { return m.Lbchat; }, {594, 694, 25, 33}, {464.0625, 542.1875, 19.53125, 25.78125}},
        {"Chat", [](MainWindow& m) -> Control& { return m.Chat; }, {318, 729, 244, 18}, {248.4375, 569.53125, 190.625, 14.0625}},
        {"Bird", [](MainWindow& m) -> Control& { return m.Bird; }, {936, 680, 82, 80}, {731.25, 531.25, 64.0625, 62.5}},
        {"WebBrowser1", [](MainWindow& m) -> Control& { return m.WebBrowser1; }, {938, 682, 82, 80}, {733.25, 533.25, 64.0625, 62.5}},
        // The multiplier pictures keep their design pictures' sizes; the two layouts place
        // them differently, not only scaled.
        {"imgBeishu", [](MainWindow& m) -> Control& { return m.imgBeishu; }, {10, 248, 80, 29}, {7.8125, 242.96875, 80, 29}},
        {"lblDifen", [](MainWindow& m) -> Control& { return m.lblDifen; }, {62, 249, 60, 28}, {57.8125, 243.75, 60, 28}},
        {"Imgwealth", [](MainWindow& m) -> Control& { return m.Imgwealth; }, {10, 282, 80, 29}, {7.8125, 226.5625, 80, 29}},
        // Small layout: level with Imgwealth (290 scaled), not 282 scaled.
        {"lbwealth", [](MainWindow& m) -> Control& { return m.lbwealth; }, {62, 282, 60, 28}, {43.75, 226.5625, 60, 28}},
        {"imgsezi(0)", [](MainWindow& m) -> Control& { return m.imgsezi[0]; }, {25, 221, 24, 24}, {19.53125, 217.96875, 24, 24}},
        {"imgsezi(1)", [](MainWindow& m) -> Control& { return m.imgsezi[1]; }, {55, 221, 24, 24}, {42.96875, 217.96875, 24, 24}},
        {"lbfont(0)", [](MainWindow& m) -> Control& { return m.lbfont[0]; }, {424, 280, 179, 27}, {321.25, 218.75, 179, 27}},
        {"lbfont(1)", [](MainWindow& m) -> Control& { return m.lbfont[1]; }, {424, 312, 179, 27}, {321.25, 243.75, 179, 27}},
        {"lbfont(2)", [](MainWindow& m) -> Control& { return m.lbfont[2]; }, {424, 344, 179, 27}, {321.25, 268.75, 179, 27}},
    };
    // More offsets that do not scale: WebBrowser1 stands 2 pixels right of and below Bird on both
    // layouts, 936 + 2 = 938 and 731.25 + 2 = 733.25. The lbfont lines move 10 fixed pixels left
    // on the small layout, 424 x 0.78125 - 10 = 321.25, while their tops are plainly scaled.
    for (float scale : Scales) {
        LaidOutTable table(scale);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ScaleName(scale)) + ": " + c.name);
            ExpectBox(c.control(table.main()), scale == Full ? c.full : c.small);
        }
    }
}

// The bar buttons take their pictures' sizes and stand in two rows from their neighbours.
TEST(TableLayoutTest, BarButtonsTakeTheirPicturesAndStandInTwoRows) {
    // Positions scale but sizes come from the picture. Within a row the step is 70 design pixels
    // whatever the picture's width: BarStart is at 648 + 70 = 718 on the full layout and at 718 x
    // 0.78125 = 560.9375 on the small one, where the pictures are 43 wide.
    struct Case {
        const char* name;
        // BarSend uses picture 101 on both scales and so stays 48 x 30; the other eight have a
        // separate, smaller picture for the small layout.
        int16_t full_id, small_id;
        Box full, small;
    };
    // The rows are in the order of the AnNiu indices, since the loop below uses one `k` for both
    // the row and the button.
    const Case cases[] = {
        {"BarSend", 101, 101, {573, 730, 48, 30}, {447.65625, 570.3125, 48, 30}},
        {"BarChat", 103, 381, {648, 699, 55, 31}, {506.25, 546.09375, 43, 24}},
        {"BarStart", 105, 383, {718, 699, 55, 31}, {560.9375, 546.09375, 43, 24}},
        {"BarSettings", 109, 387, {788, 699, 55, 31}, {615.625, 546.09375, 43, 24}},
        {"BarHide", 111, 389, {858, 699, 55, 31}, {670.3125, 546.09375, 43, 24}},
        {"BarResult", 113, 391, {648, 731, 55, 31}, {506.25, 571.09375, 43, 24}},
        {"BarHistory", 115, 393, {718, 731, 55, 31}, {560.9375, 571.09375, 43, 24}},
        {"BarRules", 117, 395, {788, 731, 55, 31}, {615.625, 571.09375, 43, 24}},
        {"BarExit", 119, 397, {858, 731, 55, 31}, {670.3125, 571.09375, 43, 24}},
    };
    for (float scale : Scales) {
        LaidOutTable table(scale);
        for (int k = 0; k <= 8; ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(std::string(ScaleName(scale)) + ": " + c.name);
            const Image& button = table.main().AnNiu[k];
            const Picture picture = ResourcePicture(scale == Full ? c.full_id : c.small_id);
            // Without this check, a resource that failed to load would leave both sides of the
            // next comparison empty, and the test would pass without proving anything.
            ASSERT_TRUE(picture);
            EXPECT_EQ(button.GetPicture(), picture);
            // An unstretched button draws its picture at the picture's own size, so the box has to
            // match that size and not a scaled one.
            EXPECT_FALSE(button.Stretch());
            ExpectBox(button, scale == Full ? c.full : c.small);
        }
    }
}

// The claim buttons take their pictures' sizes and touch: each stands the chi button's width
// right of the one before.
TEST(TableLayoutTest, ClaimButtonsTakeTheirPicturesAndTouch) {
    // The step between buttons is the chi picture's real width, 50, and is not scaled. On the
    // small layout chi starts at 358 x 0.78125 = 279.6875 and peng follows at 279.6875 + 50 =
    // 329.6875, not at 408 x 0.78125 = 318.75.
    struct Case {
        const char* name;
        int16_t id;
        float full_left, small_left, height;
    };
    // The row order is the index order of Operation. The heights differ, 69 or 71, because each is
    // its own picture's height.
    const Case cases[] = {
        {"chi", 141, 358, 279.6875, 69},        {"peng", 144, 408, 329.6875, 71}, {"kong", 147, 458, 379.6875, 69},
        {"ting or hu", 153, 508, 429.6875, 71}, {"pass", 156, 558, 479.6875, 69},
    };
    for (float scale : Scales) {
        LaidOutTable table(scale);
        for (int k = 0; k <= 4; ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(std::string(ScaleName(scale)) + ": " + c.name);
            const Image& button = table.main().Operation[k];
            const Picture picture = ResourcePicture(c.id);
            ASSERT_TRUE(picture);
            EXPECT_EQ(button.GetPicture(), picture);
            EXPECT_FALSE(button.Stretch());
            // The shared top is design 461, scaled to 360.15625. The width is 50 on both layouts,
            // since the claim buttons use the same pictures on each.
            ExpectBox(button, {scale == Full ? c.full_left : c.small_left, scale == Full ? 461 : 360.15625f, 50, c.height});
        }
    }
}

// A picture that cannot be loaded leaves its control as it was and the layout goes on: a bar
// button keeps the size set just before it, the claim buttons are spaced by the chi button's
// 50 design pixels, and a dice holder keeps what it was created with.
TEST(TableLayoutTest, AMissingPictureLeavesItsControlAsItWas) {
    constexpr const char* NoSuchPicture = "9999";
    for (float scale : Scales) {
        SCOPED_TRACE(ScaleName(scale));
        // The layout is held back because the bad names have to go into the tables after the
        // constructor fills them and before the passes read them.
        LaidOutTable table(scale, false);
        GameState& state = table.client.state;
        MainWindow& main = table.main();
        // Makes sure the premise holds: if a resource with this id existed, the rest of the test
        // would check nothing.
        ASSERT_FALSE(ResourcePicture(PictureId(NoSuchPicture)));
        state.ButtonPictures[0] = NoSuchPicture;   // BarSend
        // Entry 12 belongs to BarResult although its button index is 5: the entries keep the
        // spacing of the resource ids, and 113 lies 12 past BarSend's 101.
        state.ButtonPictures[12] = NoSuchPicture;  // BarResult
        state.ActionPictures[0] = NoSuchPicture;   // chi
        state.DicePictures[4] = NoSuchPicture;     // face 5
        // Read before the layout, which gives element 0 a dice picture of its own. The holders
        // created during the layout start with this one.
        const Picture created_with = main.SZ_Image[0].GetPicture();
        // A missing picture must not stop the layout with an exception; the assertion is fatal
        // because the checks below need a finished layout.
        ASSERT_NO_THROW(table.LayOut());

        EXPECT_FALSE(main.AnNiu[BarSend].GetPicture());
        // Here the preset size survives, and it is scaled: 50 x 30 becomes 39.0625 x 23.4375 on
        // the small layout. With its picture the button would be 48 x 30 on either one.
        ExpectBox(main.AnNiu[BarSend], {573 * scale, 730 * scale, 50 * scale, 30 * scale});
        EXPECT_FALSE(main.AnNiu[BarResult].GetPicture());
        // BarResult's preset width is 60 rather than 50, so on the small layout it stays at 46.875
        // x 23.4375.
        ExpectBox(main.AnNiu[BarResult], {648 * scale, 731 * scale, 60 * scale, 30 * scale});
        // The neighbours stand where they would with the picture.
        EXPECT_EQ(main.AnNiu[BarHistory].Left(), scale == Full ? 718 : 560.9375f);
        EXPECT_TRUE(main.AnNiu[BarHistory].GetPicture());

        EXPECT_FALSE(main.Operation[0].GetPicture());
        // The chi button keeps its scaled preset, 39.0625 x 55.46875 on the small layout, where
        // its picture would have made it 50 x 69.
        ExpectBox(main.Operation[0], {358 * scale, 461 * scale, 50 * scale, 71 * scale});
        for (int k = 1; k <= 4; ++k) {
            SCOPED_TRACE("Operation(" + std::to_string(k) + ")");
            EXPECT_TRUE(main.Operation[k].GetPicture());
            // The spacing now follows the chi button's preset width and scales with it. On the
            // small layout the peng button lands at 408 x 0.78125 = 318.75, against 329.6875 when
            // the chi picture loads.
            EXPECT_EQ(main.Operation[k].Left(), (358 + 50 * k) * scale);
        }

        // Element 4 is face 5, as the elements count from 0. The next check shows that the loop
        // went on to element 5, whose picture is 161 + 5 = 166.
        EXPECT_EQ(main.SZ_Image[4].GetPicture(), created_with);
        EXPECT_EQ(main.SZ_Image[5].GetPicture(), ResourcePicture(166));
        // The rest of the layout ran.
        ExpectBox(main.WebBrowser1, scale == Full ? Box{938, 682, 82, 80} : Box{733.25, 533.25, 64.0625, 62.5});
        // The last lbfont line belongs to the indicators, so its scaled top shows that this pass
        // also got through.
        EXPECT_EQ(main.lbfont[2].Top(), 344 * scale);
    }
}

TEST(TableLayoutTest, DiceStoreHoldsTheDicePictures) {
    for (float scale : Scales) {
        SCOPED_TRACE(ScaleName(scale));
        LaidOutTable table(scale, false);
        MainWindow& main = table.main();
        // Taken before the layout replaces element 0's picture, so that it can serve as the
        // fallback for a holder whose own picture does not load.
        const Picture design = main.SZ_Image[0].GetPicture();
        table.LayOut();
        // Fatal, because the loop below indexes elements 0 to 15 and needs them all to exist.
        ASSERT_EQ(main.SZ_Image.UBound(), 15);
        for (int k = 0; k <= 15; ++k) {
            SCOPED_TRACE("SZ_Image(" + std::to_string(k) + ")");
            // The sixteen holders map to consecutive resource ids, from 161 for element 0 to 176
            // for element 15.
            const Picture picture = ResourcePicture(static_cast<int16_t>(161 + k));
            // A picture that cannot be loaded leaves the holder with the one it was created with.
            EXPECT_EQ(main.SZ_Image[k].GetPicture(), picture ? picture : design);
            EXPECT_EQ(main.SZ_Image[k].Parent(), &main) << "a child of the window, not of the table";
            EXPECT_FALSE(main.SZ_Image[k].Visible());
        }
    }
}

// ---- Elements, state and flags ---------------------------------------------------------------

TEST(TableLayoutTest, EachRunTimeElementIsCreatedOnceAsACopyOfElementZero) {
    // Built without the layout so that the elements the design brings along can be told apart from
    // those the layout creates. The small scale also shows which copied sizes stay unscaled.
    LaidOutTable table(Small, false);
    MainWindow& main = table.main();
    // The window design holds these elements already; creating one again would fail.
    EXPECT_EQ(main.ImgKuang.UBound(), 3);
    EXPECT_EQ(main.imgKoupai.UBound(), 1);
    EXPECT_EQ(main.imgsezi.UBound(), 1);
    EXPECT_EQ(main.lbfont.UBound(), 2);
    // These widths come from the design alone, since no pass has run yet. The layout leaves them
    // at 179 and 24 on both scales.
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(main.lbfont[k].Width(), 179);
    EXPECT_EQ(main.imgsezi[1].Width(), 24);

    // Fails here if a pass tries to create one of the elements checked above a second time.
    ASSERT_NO_THROW(table.LayOut());
    // The arrays hold different control types, so each row wraps its own Exists call in a function
    // instead of storing the array.
    struct Case {
        const char* name;
        int ubound;
        std::function<bool(int)> exists;
    };
    const Case cases[] = {
        {"Tou", 3, [&](int k) { return main.Tou.Exists(k); }},
        {"ImgKuang", 3, [&](int k) { return main.ImgKuang.Exists(k); }},
        {"AnNiu", 8, [&](int k) { return main.AnNiu.Exists(k); }},
        {"Nid", 3, [&](int k) { return main.Nid.Exists(k); }},
        {"Cash", 3, [&](int k) { return main.Cash.Exists(k); }},
        {"Level", 3, [&](int k) { return main.Level.Exists(k); }},
        {"OK", 3, [&](int k) { return main.OK.Exists(k); }},
        {"imgKoupai", 1, [&](int k) { return main.imgKoupai.Exists(k); }},
        {"Chi", 9, [&](int k) { return main.Chi.Exists(k); }},
        {"Operation", 4, [&](int k) { return main.Operation.Exists(k); }},
        {"MJ_Image", 111, [&](int k) { return main.MJ_Image.Exists(k); }},
        {"SZ_Image", 15, [&](int k) { return main.SZ_Image.Exists(k); }},
        {"imgsezi", 1, [&](int k) { return main.imgsezi.Exists(k); }},
        {"lbfont", 2, [&](int k) { return main.lbfont.Exists(k); }},
    };
    // Paired with `cases` by position. An array added to one list must be added to the other at
    // the same place.
    const std::vector<int> ubounds = {main.Tou.UBound(), main.ImgKuang.UBound(), main.AnNiu.UBound(),
                                      main.Nid.UBound(), main.Cash.UBound(), main.Level.UBound(),
                                      main.OK.UBound(), main.imgKoupai.UBound(), main.Chi.UBound(),
                                      main.Operation.UBound(), main.MJ_Image.UBound(), main.SZ_Image.UBound(),
                                      main.imgsezi.UBound(), main.lbfont.UBound()};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ubounds[i], c.ubound);
        // UBound gives just the highest index, so each index from 0 up is looked up to catch a gap
        // in the array.
        for (int k = 0; k <= c.ubound; ++k) EXPECT_TRUE(c.exists(k)) << k;
    }

    // Copies carry element 0's size, place and stretching; only what the layout sets differs.
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE("Chi(" + std::to_string(k) + ")");
        // The size stays 25 x 25 although this is the small layout; scaled it would be 19.53125.
        // Place is compared with element 0 because the layout leaves all the copies on the same
        // spot.
        ExpectBox(main.Chi[k], {main.Chi[0].Left(), main.Chi[0].Top(), 25, 25});
        EXPECT_TRUE(main.Chi[k].Stretch());
    }
    // All 111 copies still lie on top of tile 0 at this point; the layout gives them no places of
    // their own.
    for (int k = 1; k <= 111; ++k) {
        SCOPED_TRACE("MJ_Image(" + std::to_string(k) + ")");
        const Image& tile = main.MJ_Image[k];
        ExpectBox(tile, {main.MJ_Image[0].Left(), main.MJ_Image[0].Top(), main.MJ_Image[0].Width(),
                         main.MJ_Image[0].Height()});
        EXPECT_TRUE(tile.Stretch()) << "tiles stretch their pictures to the cell they are given";
    }
    // The portraits differ from their element 0 in size and place, so stretching is the one copied
    // property checked for them here.
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(main.Tou[k].Stretch());
}

// Builds one list of expectations, single controls first and then whole arrays, and runs it
// against both layouts, since the start-up state does not depend on the scale.
TEST(TableLayoutTest, ControlsAreShownHiddenAndEnabledAsTheTableStarts) {
    struct Case {
        std::string name;
        ControlOf control;
        bool visible;
        // Rows that leave this out expect an enabled control; the claim buttons are the ones
        // expected to be disabled.
        bool enabled = true;
    };
    std::vector<Case> cases = {
        {"Brellwick", [](MainWindow& m) -> Control& { return m.Brellwick; }, true},
        {"BW_Image", [](MainWindow& m) -> Control& { return m.BW_Image; }, false},
        {"Location", [](MainWindow& m) -> Control& { return m.Location; }, true},
        {"imgword1", [](MainWindow& m) -> Control& { return m.imgword1; }, true},
        {"imgword2", [](MainWindow& m) -> Control& { return m.imgword2; }, true},
        {"imgLocation", [](MainWindow& m) -> Control& { return m.imgLocation; }, true},
        {"Bank", [](MainWindow& m) -> Control& { return m.Bank; }, true},
        {"Img_bg", [](MainWindow& m) -> Control& { return m.Img_bg; }, false},
        {"ZhiNan", [](MainWindow& m) -> Control& { return m.ZhiNan; }, false},
        {"Time_Img", [](MainWindow& m) -> Control& { return m.Time_Img; }, false},
        {"Number", [](MainWindow& m) -> Control& { return m.Number; }, false},
        {"Sysmsg(0)", [](MainWindow& m) -> Control& { return m.Sysmsg(0); }, true},
        {"Sysmsg(1)", [](MainWindow& m) -> Control& { return m.Sysmsg(1); }, true},
        {"Lbchat", [](MainWindow& m) -> Control& { return m.Lbchat; }, true},
        {"Chat", [](MainWindow& m) -> Control& { return m.Chat; }, true},
        {"Bird", [](MainWindow& m) -> Control& { return m.Bird; }, true},
        {"WebBrowser1", [](MainWindow& m) -> Control& { return m.WebBrowser1; }, false},
        {"imgBeishu", [](MainWindow& m) -> Control& { return m.imgBeishu; }, false},
        {"lblDifen", [](MainWindow& m) -> Control& { return m.lblDifen; }, false},
        {"Imgwealth", [](MainWindow& m) -> Control& { return m.Imgwealth; }, false},
        {"lbwealth", [](MainWindow& m) -> Control& { return m.lbwealth; }, false},
    };
    // Adds one row for each index from `first` to `last`, both included. The stored function
    // copies `element` and `k`, because it runs long after this call has returned and references
    // to them would dangle.
    auto each = [&cases](const std::string& name, int first, int last, bool visible, bool enabled,
                         std::function<Control&(MainWindow&, int)> element) {
        for (int k = first; k <= last; ++k)
            cases.push_back({name + "(" + std::to_string(k) + ")",
                             [element, k](MainWindow& m) -> Control& { return element(m, k); }, visible, enabled});
    };
    each("Tou", 0, 3, true, true, [](MainWindow& m, int k) -> Control& { return m.Tou[k]; });
    // Starts at 1, so the state of ImgKuang(0) is not covered by this table.
    each("ImgKuang", 1, 3, false, true, [](MainWindow& m, int k) -> Control& { return m.ImgKuang[k]; });
    each("AnNiu", 0, 8, true, true, [](MainWindow& m, int k) -> Control& { return m.AnNiu[k]; });
    each("Nid", 0, 3, true, true, [](MainWindow& m, int k) -> Control& { return m.Nid[k]; });
    each("Cash", 0, 3, true, true, [](MainWindow& m, int k) -> Control& { return m.Cash[k]; });
    each("Level", 0, 3, true, true, [](MainWindow& m, int k) -> Control& { return m.Level[k]; });
    each("OK", 0, 3, false, true, [](MainWindow& m, int k) -> Control& { return m.OK[k]; });
    each("imgKoupai", 0, 1, false, true, [](MainWindow& m, int k) -> Control& { return m.imgKoupai[k]; });
    each("Chi", 0, 9, false, true, [](MainWindow& m, int k) -> Control& { return m.Chi[k]; });
    // The claim buttons start both hidden and disabled, so showing one is not enough to make it
    // usable; it has to be enabled too.
    each("Operation", 0, 4, false, false, [](MainWindow& m, int k) -> Control& { return m.Operation[k]; });
    each("MJ_Image", 0, 111, false, true, [](MainWindow& m, int k) -> Control& { return m.MJ_Image[k]; });
    each("imgsezi", 0, 1, false, true, [](MainWindow& m, int k) -> Control& { return m.imgsezi[k]; });
    each("lbfont", 0, 2, false, true, [](MainWindow& m, int k) -> Control& { return m.lbfont[k]; });

    for (float scale : Scales) {
        LaidOutTable table(scale);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ScaleName(scale)) + ": " + c.name);
            const Control& control = c.control(table.main());
            EXPECT_EQ(control.Visible(), c.visible);
            EXPECT_EQ(control.Enabled(), c.enabled);
        }
        EXPECT_TRUE(table.main().imgLocation.Stretch()) << "the place bar's picture stretches from now on";
    }
}

// Each field is first given a value other than the expected one, so a pass that forgets to set it
// fails the test instead of passing on a default.
TEST(TableLayoutTest, FlagsTakeTheirStartValuesWhateverTheyHeld) {
    LaidOutTable table(Full, false);
    GameState& state = table.client.state;
    state.GameRunning = False;
    // All nine buttons start out disabled and lit, so the layout has to clear eight of the
    // disabled flags and all of the lit ones, and leave or set the start button's.
    for (int k = 0; k <= 8; ++k) state.BarButtonDisabled[k] = state.BarButtonLit[k] = True;
    state.SeatNamesComplete = True;
    state.HandResultAwaited = True;
    state.PluginExitPending = True;
    state.ResultStage = ResultPhase::Shown;
    // Four different non-zero rates, so an entry that was not cleared shows which seat it belongs
    // to.
    state.SeatWealthRates = {5, 6, 7, 8};
    table.LayOut();

    EXPECT_EQ(state.GameRunning, True);
    for (int k = 0; k <= 8; ++k) {
        SCOPED_TRACE("bar button " + std::to_string(k));
        // Only the start button does nothing until the table asks for it.
        EXPECT_EQ(state.BarButtonDisabled[k], k == BarStart ? True : False);
        EXPECT_EQ(state.BarButtonLit[k], False);
    }
    EXPECT_EQ(state.SeatNamesComplete, False);
    EXPECT_EQ(state.HandResultAwaited, False);
    EXPECT_EQ(state.PluginExitPending, False);
    EXPECT_EQ(state.ResultStage, ResultPhase::None);
    EXPECT_EQ(state.SeatWealthRates, (std::array<int32_t, 4>{0, 0, 0, 0}));
}

// Font sizes are fixed choices for each layout, not scaled values: Level goes from 10.5 to 8
// points, where scaling would give about 8.2, and Number goes from 18 to 12 rather than about 14.
// The names, the own coins and the multiplier displays keep their sizes.
TEST(TableLayoutTest, TheSmallLayoutShrinksOnlyTheCoinsOfOthersAndTheLevels) {
    struct Case {
        std::string name;
        // Font() is read through the concrete control types here, so each row returns the size
        // itself rather than a control.
        std::function<float(MainWindow&)> points;
        float full, small;
    };
    std::vector<Case> cases = {
        {"Cash(0)", [](MainWindow& m) { return m.Cash[0].Font().size; }, 9, 9},
        {"Number", [](MainWindow& m) { return m.Number.Font().size; }, 18, 12},
        {"lblDifen", [](MainWindow& m) { return m.lblDifen.Font().size; }, 18, 18},
        {"lbwealth", [](MainWindow& m) { return m.lbwealth.Font().size; }, 18, 18},
        {"the window", [](MainWindow& m) { return m.Font().size; }, 10, 10},
    };
    for (int k = 0; k <= 3; ++k) {
        const std::string seat = "(" + std::to_string(k) + ")";
        cases.push_back({"Nid" + seat, [k](MainWindow& m) { return m.Nid[k].Font().size; }, 9, 9});
        cases.push_back({"Level" + seat, [k](MainWindow& m) { return m.Level[k].Font().size; }, 10.5f, 8});
        // Seat 0's coins have their own row above, because they stay at 9 points on the small
        // layout while the other three drop to 8.
        if (k > 0) cases.push_back({"Cash" + seat, [k](MainWindow& m) { return m.Cash[k].Font().size; }, 9, 8});
    }
    for (float scale : Scales) {
        LaidOutTable table(scale);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ScaleName(scale)) + ": " + c.name);
            EXPECT_EQ(c.points(table.main()), scale == Full ? c.full : c.small);
        }
    }
}

// ---- Stacking ----------------------------------------------------------------------------------

// The windowless children of the table, back to front.
std::vector<const Control*> Stacking(MainWindow& main) {
    // Controls of other layers are left out, so a position in this list compares a control with
    // its own layer alone. The order is that of PaintOrder: later entries are painted over earlier
    // ones.
    std::vector<const Control*> order;
    for (const Control* c : main.Pic1.PaintOrder())
        if (c->GetLayer() == Layer::Windowless) order.push_back(c);
    return order;
}

// Checked on the full layout alone. The comparisons go by position in the list, so a control that
// is further on covers the ones before it wherever they overlap.
TEST(TableLayoutTest, StackingLeavesTileZeroOnTopAndTheIndicatorsAboveTheTiles) {
    LaidOutTable table(Full);
    MainWindow& main = table.main();
    const std::vector<const Control*> order = Stacking(main);
    // Finds a control by address, not by name, as the elements of an array share a name. One that
    // is not in the list gets the list's length, which is greater than any real position.
    auto position = [&order](const Control& c) {
        return std::find(order.begin(), order.end(), &c) - order.begin();
    };

    // Tile images back to front: 1, 2, ..., 111, then 0.
    std::vector<int> tiles;
    // Picks out the tiles by their shared name and keeps the index of each, so other controls
    // standing between them do not matter.
    for (const Control* c : order)
        if (c->Name() == "MJ_Image") tiles.push_back(c->Index());
    std::vector<int> expected;
    // The copies stack in index order, and tile 0, which the design already had, ends up in front
    // of them all: 1, 2, ..., 111, 0.
    for (int k = 1; k <= 111; ++k) expected.push_back(k);
    expected.push_back(0);
    EXPECT_EQ(tiles, expected);

    EXPECT_GT(position(main.BW_Image), position(main.Brellwick)) << "the special tile lies in its frame";
    // Along the bar each button lies above the one before it, from BarSend at the back to BarExit
    // in front.
    for (int k = 1; k <= 8; ++k) EXPECT_GT(position(main.AnNiu[k]), position(main.AnNiu[k - 1])) << k;
    // Bird, then the multiplier displays in the order they were brought forward, end the stack.
    const std::vector<const Control*> front(order.end() - 7, order.end());
    // Compares addresses, so the last seven entries must be these very controls in this order,
    // with nothing else among them or in front.
    EXPECT_EQ(front, (std::vector<const Control*>{&main.Bird, &main.imgBeishu, &main.lblDifen, &main.Imgwealth,
                                                  &main.lbwealth, &main.imgsezi[0], &main.imgsezi[1]}));
    EXPECT_GT(position(main.Bird), position(main.MJ_Image[0]));
}

// ---- Through start-up ----------------------------------------------------------------------------

TEST(TableLayoutTest, StartUpOnASmallScreenLaysTheTableOutSmall) {
    // Set before Start is called, since the screen size is read from the environment in that call.
    // The variable takes precedence over the 1280 x 1024 passed as the default, which would have
    // given the full layout.
    testing::ScopedEnv screen("HOVK_SCREEN", "800x600");
    test::FreshClient fresh;
    // The port refuses the connection, so Start returns false. The window has been laid out by
    // then, and this is what lets the checks below run without a server.
    ASSERT_FALSE(fresh.Start(test::Line({"Lee", "x", "127.0.0.1", std::to_string(test::RefusingPort()), "Room", "0"}),
                             ScreenSizeFromEnvironment({1280, 1024})));
    MainWindow& main = fresh.client.Main();
    // The scale comes from the screen size here, 800 / 1024 = 0.78125, instead of being set by the
    // test. The checks after it sample both passes and repeat values from the tables above.
    EXPECT_EQ(fresh.client.state.ScaleX, Small);
    ExpectBox(main.Brellwick, {728.125, 71.875, 74, 130});
    ExpectBox(main.Time_Img, {728.125, 217.5, 63.28125, 29.6875});
    ExpectBox(main.WebBrowser1, {733.25, 533.25, 64.0625, 62.5});
    EXPECT_EQ(main.Operation[0].Top(), 360.15625f);
    EXPECT_EQ(main.Operation.UBound(), 4);
    EXPECT_EQ(main.MJ_Image.UBound(), 111);
    EXPECT_EQ(main.AnNiu[1].Left(), 506.25f);
    EXPECT_EQ(fresh.client.state.BarButtonDisabled[BarStart], True);
    // The ticker got its small font before the layout and keeps it.
    EXPECT_EQ(main.Sysmsg(0).Font().size, 8);
}

// ---- Screenshots ---------------------------------------------------------------------------------

[[maybe_unused]] auto* const qt_environment = ::testing::AddGlobalTestEnvironment(new testing::OffscreenQtEnvironment);

// The screen as the table starts (`name`), and with the hidden indicators shown
// (`name`-indicators): the countdown, the claim buttons, the ready marks and the multipliers.
TEST(TableLayoutTest, ScreenshotsOfTheLaidOutTable) {
    // Takes two pictures of each layout. The state is checked by pixel just once; the rest is left
    // for someone to judge from the files.
    for (float scale : Scales) {
        SCOPED_TRACE(ScaleName(scale));
        LaidOutTable table(scale);
        MainWindow& main = table.main();
        // The window is sized to the screen each layout is meant for: 1024 x 768, and at 0.78125
        // of that 800 x 600.
        const int width = scale == Full ? 1024 : 800;
        const int height = scale == Full ? 768 : 600;
        // Move takes twips at this level, so the pixel sizes are converted. The table surface is
        // resized along with the window so that it fills the whole picture.
        main.Move(0, 0, width * TwipsPerPixel, height * TwipsPerPixel);
        main.Pic1.Move(0, 0, width * TwipsPerPixel, height * TwipsPerPixel);
        // Sample text, so that the ticker and the chat box show their fonts and places in the
        // picture.
        main.Sysmsg(0).AddItem("正在连接服务器...");
        main.Chat.SetText("聊天");

        const std::string name = std::string("TableLayoutTest-") + (scale == Full ? "full" : "small");
        ASSERT_TRUE(RenderFormToPng(main, name + ".png"));
        // Rendered a second time into memory, because the checks below read single pixels and the
        // call above just writes a file.
        const Picture shot = RenderFormToPicture(main);
        ASSERT_TRUE(shot);
        // The size is settled first, and fatally, because the pixel reads below assume a picture
        // this large.
        ASSERT_EQ(shot->width, width);
        ASSERT_EQ(shot->height, height);
        // The prop-store button's art is drawn where the layout put it.
        const uint32_t background = shot->At(2, 300);
        // Samples the middle of the button, with the fractions cut off: (726, 672) on the full
        // layout and (567, 525) on the small one. A button that was not drawn there would leave
        // the background's colour.
        EXPECT_NE(shot->At(static_cast<int>(main.Bank.Left() + main.Bank.Width() / 2),
                           static_cast<int>(main.Bank.Top() + main.Bank.Height() / 2)),
                  background);

        // Done after the first picture, which must show the start state with these hidden. The
        // list holds base pointers because the controls are of different types.
        for (Control* c : std::initializer_list<Control*>{&main.Time_Img, &main.Number, &main.BW_Image, &main.imgBeishu,
                                                          &main.lblDifen, &main.Imgwealth, &main.lbwealth})
            c->SetVisible(true);
        // Shown but still disabled, as the layout left them, so the picture has them in their
        // disabled look if they have one.
        for (int k = 0; k <= 4; ++k) main.Operation[k].SetVisible(true);
        for (int k = 0; k <= 3; ++k) main.OK[k].SetVisible(true);
        for (int k = 0; k <= 1; ++k) main.imgsezi[k].SetVisible(true);
        for (int k = 0; k <= 2; ++k) main.lbfont[k].SetVisible(true);
        ASSERT_TRUE(RenderFormToPng(main, name + "-indicators.png"));
        // Prints the file names relative to the working directory, so they can be found after the
        // run.
        std::printf("screenshots: %s.png, %s-indicators.png\n", name.c_str(), name.c_str());
    }
}

}  // namespace
}  // namespace hovk
