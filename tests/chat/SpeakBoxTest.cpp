// Speech bubbles: the outline cut from the bubble picture, one window per seat, where it waits
// and where it shows at both scales, the fade tick by tick on virtual time, and the opacity
// bounds the fade relies on.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "chat/ChatWindows.h"
#include "chat/SpeakBox.h"
#include "platform/QtView.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

// Checks speech bubbles from the cutting of their outline to the end of their fade. CreateSpeakBox
// makes a seat's window and parks it off the screen, showMe moves it beside the seat and starts
// the fade, and timer ticks on the virtual clock then drive the opacity until the window leaves
// again. The windows are found by their seat's tag, and a client keeps one per seat, so tests that
// need a new bubble for the same seat take a fresh client.
constexpr uint32_t Clear = 0x00000000;
// The same colour as RGB(0x10, 0x20, 0x30) in the shaping cases, here as opaque ARGB.
constexpr uint32_t Ink = 0xFF102030;
constexpr uint32_t Red = 0xFFFF0000;

// A picture spelled out row by row: '.' a transparent pixel, '#' ink, 'r' red.
Picture Spelled(const std::vector<std::string>& rows) {
    auto data = std::make_shared<PictureData>();
    // The first row sets the width, so there must be at least one row and all rows must be equally
    // long; otherwise the pixel count does not match the size.
    data->width = static_cast<int>(rows[0].size());
    data->height = static_cast<int>(rows.size());
    for (const std::string& row : rows)
        for (char c : row) data->pixels.push_back(c == '.' ? Clear : c == 'r' ? Red : Ink);
    return data;
}

class SpeakBoxTest : public test::ClientTest {
protected:
    SpeakBoxForm& Bubble(int16_t seat) {
        Form* form = client_.forms.FindByTag(SpeakBoxTag(seat));
        // A missing bubble ends the test with the seat's number instead of a null access.
        if (!form) throw std::runtime_error("no bubble for seat " + std::to_string(seat));
        return dynamic_cast<SpeakBoxForm&>(*form);
    }
    int Bubbles() {
        int count = 0;
        for (Form* form : client_.forms.All()) count += form->Caption() == "speakbox";
        return count;
    }
    // Advances the clock by `ticks` fade ticks.
    void Ticks(int ticks) { Advance(static_cast<int64_t>(ticks) * FadeTickMs); }
};

TEST_F(SpeakBoxTest, ShapingKeepsThePicturesOutlineWithoutTheLastColumn) {
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        Color given;             // the caller's transparent colour
        Color transparent;       // what the caller gets back
        // One rectangle per horizontal run of kept pixels, as x, y, width and height. In ".####"
        // the ink covers columns 1 to 4, but column 4 is the last and is left out, which gives {1,
        // 0, 3, 1}.
        std::vector<RectPx> mask;
    };
    const Color back = RGB(0xF0, 0xF0, 0xF0);  // a new window's back colour
    // A given colour of 0 means that the top-left pixel decides: a clear one reads as the back
    // colour, a red one makes red transparent. When ink is given instead, the clear pixels stay,
    // so an empty row "....." becomes {0, 2, 4, 1}.
    const Case cases[] = {
        {"clear pixels read as the window's back colour and drop out",
         {"..##.",
          ".###.",
          "....."},
         0, back, {{2, 0, 2, 1}, {1, 1, 3, 1}}},
        {"a run reaching the right edge stops before the last column",
         {".####",
          "..###",
          "#.#.#"},
         0, back, {{1, 0, 3, 1}, {2, 1, 2, 1}, {0, 2, 1, 1}, {2, 2, 1, 1}}},
        {"an opaque top-left corner makes its colour transparent everywhere",
         {"r##rr",
          "#rr#r",
          "r####"},
         0, RGB(0xFF, 0, 0), {{1, 0, 2, 1}, {0, 1, 1, 1}, {3, 1, 1, 1}, {1, 2, 3, 1}}},
        {"a colour the caller gives drops out, the back colour stays",
         {"r##..",
          "#####",
          "....."},
         RGB(0x10, 0x20, 0x30), RGB(0x10, 0x20, 0x30), {{0, 0, 1, 1}, {3, 0, 1, 1}, {0, 2, 4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpeakBoxForm form(client_.loop());
        form.imgSpeakBox[3].SetPicture(Spelled(c.picture));
        // A copy, because the call writes the colour it settled on back into its argument.
        Color transparent = c.given;
        ASSERT_TRUE(ShapeSpeakBox(client_, form, 3, transparent));
        EXPECT_EQ(transparent, c.transparent);
        EXPECT_EQ(form.ShapeMask(), c.mask);
        EXPECT_EQ(form.Tag(), "3speak");
        EXPECT_EQ(form.Width(), 5 * TwipsPerPixel) << "the window takes the picture's size";
        EXPECT_EQ(form.Height(), 3 * TwipsPerPixel);
        EXPECT_FALSE(form.Visible());
        EXPECT_EQ(form.picSplash.GetPicture(), nullptr) << "the scratch picture is let go";
    }
}

TEST_F(SpeakBoxTest, ShapingRefusesASeatThatHasABubbleOrNoSeat) {
    CreateSpeakBox(client_, 2);
    // Seat 2 already has a bubble, and -1 and 4 lie just outside the seats 0 to 3. A refusal must
    // leave the form's tag and mask and the caller's colour as they were.
    for (int16_t seat : {int16_t{2}, int16_t{-1}, int16_t{4}}) {
        SCOPED_TRACE(seat);
        SpeakBoxForm form(client_.loop());
        Color transparent = 0;
        EXPECT_FALSE(ShapeSpeakBox(client_, form, seat, transparent));
        EXPECT_EQ(form.Tag(), "");
        EXPECT_TRUE(form.ShapeMask().empty());
        EXPECT_EQ(transparent, 0u);
    }
}

TEST_F(SpeakBoxTest, EachSeatHasOneBubbleWindowShapedFromItsOwnPicture) {
    const struct {
        int16_t seat;
        float width_px, height_px;
    } seats[] = {{0, 174, 92}, {1, 198, 92}, {2, 208, 104}, {3, 208, 104}};
    for (const auto& s : seats) {
        SCOPED_TRACE(s.seat);
        CreateSpeakBox(client_, s.seat);
        // The second call for the seat must change nothing; the count of 4 after the loop would be
        // 8 if it made another window.
        CreateSpeakBox(client_, s.seat);
        SpeakBoxForm& bubble = Bubble(s.seat);
        EXPECT_EQ(bubble.Caption(), "speakbox");
        EXPECT_TRUE(bubble.Visible());
        EXPECT_TRUE(bubble.AlwaysOnTop());
        EXPECT_EQ(bubble.PixelWidth(), s.width_px);
        EXPECT_EQ(bubble.PixelHeight(), s.height_px);
        EXPECT_FALSE(bubble.ShapeMask().empty());
        EXPECT_EQ(bubble.labPhrase.Caption(), "  ");
        EXPECT_FALSE(bubble.tmrFadeIn.Enabled());
        // A run reaching into the last column would end exactly at the picture's width, so its end
        // has to be smaller.
        for (const RectPx& run : bubble.ShapeMask()) EXPECT_LT(run.x + run.width, s.width_px);
    }
    EXPECT_EQ(Bubbles(), 4) << "a second call for a seat makes no second window";
}

TEST_F(SpeakBoxTest, BubblesWaitOffTheScreenAndShowBesideTheirSeatAtBothScales) {
    struct Case {
        const char* name;
        float scale;
        int16_t seat;
        // Shown places are the main window's corner plus a scaled offset: the left bubble's 1050
        // twips give 1500 + 1050 = 2550 at full scale and 1500 + 820.3125 = 2320.3125 at the small
        // one. The bubble itself does not scale. Parked bubbles lie beyond the screen's left or
        // top edge by about their own size, such as -174 * 15 = -2610 for the own seat. The own
        // seat's shown place at the small scale is the exception and does not follow from the full
        // one.
        float parked_left, parked_top, shown_left, shown_top, phrase_left, phrase_top;
    };
    // The main window at (1500, 300) twips; bubbles 174 x 92, 198 x 92, 208 x 104 and 208 x 104 px.
    const Case cases[] = {
        {"own, full", 1.0f, 0, -2610, 8850, 2250, 8250, 260, 185},
        {"left, full", 1.0f, 1, -2960, 3300, 2550, 3300, 620, 355},
        {"opposite, full", 1.0f, 2, 7650, -1520, 7650, 1350, 450, 625},
        {"right, full", 1.0f, 3, 12900, -1560, 12900, 3300, 270, 475},
        {"own, small: its own place", 0.78125f, 0, -2610, 6979.6875f, 1734.375f, 6276.5625f, 203.125f, 144.53125f},
        {"left, small", 0.78125f, 1, -2962.1875f, 2643.75f, 2320.3125f, 2643.75f, 484.375f, 277.34375f},
        {"opposite, small", 0.78125f, 2, 6304.6875f, -1528.75f, 6304.6875f, 1120.3125f, 351.5625f, 488.28125f},
        {"right, small", 0.78125f, 3, 10406.25f, -1560, 10406.25f, 2643.75f, 210.9375f, 371.09375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FreshClient fresh;
        // Scale and window position come before CreateSpeakBox, which already works out the parked
        // place and the label's place from them.
        fresh.client.state.ScaleX = fresh.client.state.ScaleY = c.scale;
        fresh.client.Main().SetLeft(1500);
        fresh.client.Main().SetTop(300);
        CreateSpeakBox(fresh.client, c.seat);
        auto& bubble = dynamic_cast<SpeakBoxForm&>(*fresh.client.forms.FindByTag(SpeakBoxTag(c.seat)));
        EXPECT_EQ(bubble.Left(), c.parked_left);
        EXPECT_EQ(bubble.Top(), c.parked_top);
        EXPECT_EQ(bubble.labPhrase.Left(), c.phrase_left);
        EXPECT_EQ(bubble.labPhrase.Top(), c.phrase_top);
        bubble.showMe(fresh.client, c.seat, "快点吧", 210, 8, 4, 2000);
        EXPECT_EQ(bubble.Left(), c.shown_left);
        EXPECT_EQ(bubble.Top(), c.shown_top);
        EXPECT_EQ(bubble.labPhrase.Caption(), "快点吧");
    }
}

TEST_F(SpeakBoxTest, FadeClimbsHoldsFallsAndLeavesTheScreen) {
    CreateSpeakBox(client_, 2);
    SpeakBoxForm& bubble = Bubble(2);
    bubble.showMe(client_, 2, "快点吧", 210, 8, 4, 2000);
    const float shown_left = bubble.Left();
    // Until the first tick the bubble stands at full opacity; the fade's own value of 8 replaces
    // it then.
    EXPECT_EQ(bubble.Opacity(), 255) << "set first at the next tick";
    struct Row {
        int tick, alpha;
        bool gone;
    };
    // The opacity climbs by 8 a tick to 208 at tick 26, as 216 would pass the limit of 210. It
    // holds through tick 276 and then falls by 4 a tick, counted from 210 and not from 208: 206 at
    // tick 277 and 2 at tick 328. The next step would be -2, so at tick 329 the opacity stays at 2
    // and the bubble leaves.
    const Row rows[] = {
        {1, 8, false},    {2, 16, false},   {25, 200, false}, {26, 208, false}, {27, 208, false},
        {276, 208, false}, {277, 206, false}, {278, 202, false}, {328, 2, false},  {329, 2, true},
        {400, 2, true},
    };
    int at = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("tick " + std::to_string(row.tick));
        // The rows give ticks counted from the start, so the clock advances by the difference to
        // the previous row.
        Ticks(row.tick - at);
        at = row.tick;
        EXPECT_EQ(bubble.Opacity(), row.alpha);
        // A bubble that has left stands two of its own widths, 208 px or 3120 twips each, left of
        // the screen's edge.
        EXPECT_EQ(bubble.Left(), row.gone ? -2 * 3120 : shown_left);
        EXPECT_EQ(bubble.tmrFadeIn.Enabled(), !row.gone);
        EXPECT_EQ(bubble.labPhrase.Caption(), row.gone ? "" : "快点吧");
    }
    EXPECT_TRUE(bubble.Visible()) << "it stays loaded and shown, off the screen";
}

TEST_F(SpeakBoxTest, ASecondPhraseRestartsTheFade) {
    struct Case {
        const char* name;
        int ticks_before;  // how far the first fade had gone
    };
    // The counts fall into the phases of the fade above: climbing up to tick 26, holding to 276,
    // falling to 328, gone from 329.
    const Case cases[] = {{"while fading in", 10}, {"while holding", 100}, {"while fading out", 300}, {"after leaving", 340}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FreshClient fresh;
        CreateSpeakBox(fresh.client, 1);
        auto& bubble = dynamic_cast<SpeakBoxForm&>(*fresh.client.forms.FindByTag("1speak"));
        bubble.showMe(fresh.client, 1, "一", 210, 8, 4, 2000);
        const float shown_left = bubble.Left();
        fresh.platform.loop().AdvanceBy(int64_t{c.ticks_before} * FadeTickMs);
        bubble.showMe(fresh.client, 1, "二", 210, 8, 4, 2000);
        EXPECT_EQ(bubble.Left(), shown_left);
        EXPECT_EQ(bubble.labPhrase.Caption(), "二");
        fresh.platform.loop().AdvanceBy(FadeTickMs);
        EXPECT_EQ(bubble.Opacity(), 8) << "from the beginning";
        // One tick and then 275 make 276, the last tick of a full hold. If the second phrase took
        // over the first one's progress, the fall would have begun earlier.
        fresh.platform.loop().AdvanceBy(int64_t{275} * FadeTickMs);
        EXPECT_EQ(bubble.Opacity(), 208) << "held as long as a first phrase";
        fresh.platform.loop().AdvanceBy(FadeTickMs);
        EXPECT_EQ(bubble.Opacity(), 206);
    }
}

TEST_F(SpeakBoxTest, TheBubbleShowsItsPhraseInsideItsOutlineOnly) {
    QtView view(client_.forms);  // the Qt application the rendering needs
    CreateSpeakBox(client_, 2);
    SpeakBoxForm& bubble = Bubble(2);
    bubble.showMe(client_, 2, "这牌真好", 210, 8, 4, 2000);
    const Picture shown = RenderFormToPicture(bubble);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(RenderFormToPng(bubble, "SpeakBoxTest-opposite.png"));  // for a person to look at
    ASSERT_EQ(shown->width, 208);
    ASSERT_EQ(shown->height, 104);
    // The top byte of a pixel is its alpha, so 0 means that nothing of the window was drawn there.
    EXPECT_EQ(shown->At(0, 0) >> 24, 0u) << "the corner lies outside the outline";
    EXPECT_EQ(shown->At(207, 60) >> 24, 0u) << "so does the last column";
    // The phrase is drawn in dark ink on the light bubble, in the label's rectangle.
    const int left = static_cast<int>(bubble.labPhrase.PixelLeft()), top = static_cast<int>(bubble.labPhrase.PixelTop());
    int ink = 0;
    for (int y = top; y < top + 20; ++y)
        for (int x = left; x < left + 60; ++x) {
            const uint32_t argb = shown->At(x, y);
            // Counts opaque pixels whose blue and green are both below 0x60, within 60 by 20
            // pixels from the label's corner; the light bubble behind the text does not pass.
            ink += (argb >> 24) == 0xFF && (argb & 0xFF) < 0x60 && (argb >> 8 & 0xFF) < 0x60;
        }
    EXPECT_GT(ink, 20) << "the phrase shows";
}

TEST_F(SpeakBoxTest, WindowAlphaTakesOnlyLevelsFromZeroTo255) {
    struct Case {
        int level;
        bool taken;
        int opacity;
    };
    const Case cases[] = {{-1, false, 100}, {0, true, 0}, {200, true, 200}, {255, true, 255}, {256, false, 100}, {-32768, false, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Form form("probe");
        // A starting value that none of the levels uses, so a refused level can be seen to leave
        // the opacity untouched. The fade's last step, from 2 to -2, meets this lower bound.
        form.SetOpacity(100);
        EXPECT_EQ(SetWindowAlpha(form, c.level), c.taken);
        EXPECT_EQ(form.Opacity(), c.opacity);
    }
}

}  // namespace
}  // namespace hovk
