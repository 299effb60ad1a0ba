// Building the frame strip, the back buffer decision, the delayed second pass, mirroring,
// the Stretch modes and composition details the corpus comparison does not pin down.
#include <gtest/gtest.h>

#include "AniGifTestSupport.h"
#include "GifBuilder.h"

namespace hovk {
namespace {

using namespace test;

// Pixel values count up from 0 and wrap after 250, so pixel 251 is 0 again. A wrap of 251 is no
// multiple of the widths used here, so neighbouring rows differ and a shifted, swapped or flipped
// row shows up in a comparison. Values reach 250, so a ramp longer than a few pixels needs an
// 8-bit colour table.
std::vector<uint8_t> Ramp(int width, int height) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i % 251);
    return px;
}

// The frames have different widths and heights, so the strip's width must come from their sum, 10
// + 20 + 30 = 60, and its height from the tallest, 15. Each StripX is the sum of the widths before
// it.
TEST(FrameStrip, FramesStandSideBySide) {
    const auto bytes = GifBuilder()
                           .Screen(30, 15, 8)
                           .Image(0, 0, 10, 5, Ramp(10, 5))
                           .Image(0, 0, 20, 15, Ramp(20, 15))
                           .Image(0, 0, 30, 10, Ramp(30, 10), 0, true)
                           .Trailer()
                           .bytes;
    LoadedGif gif(bytes);
    // The test stops here on a wrong count, because the checks below index three frames.
    ASSERT_EQ(gif.frames, 3);
    const GifAnimation& a = gif.animation;
    EXPECT_EQ(a.Strip.Width(), 60);
    EXPECT_EQ(a.Strip.Height(), 15);
    EXPECT_EQ(a.Frames[0].StripX, 0);
    EXPECT_EQ(a.Frames[1].StripX, 10);
    EXPECT_EQ(a.Frames[2].StripX, 30);
    // Frame 3 is stored interlaced, pass by pass, yet must read back in display order. At 300
    // pixels it also runs past the ramp's wrap.
    EXPECT_EQ(StripIndexes(a, 3), Ramp(30, 10));
    EXPECT_EQ(a.CurrentFrame, 1);
    EXPECT_TRUE(a.GifBytes.empty()) << "the file's bytes go once every frame is built";
}

// Whether a back buffer and a mask exist after loading depends on the first frame's coverage, the
// declared transparency and the disposals. The pairs of cases differ in one or two of these, to
// show which one tips the decision.
TEST(FrameStrip, BackBufferAndMaskOnlyWhereCompositionNeedsThem) {
    struct Case {
        const char* name;
        GifBuilder gif;
        bool back, mask;
    };
    // A Control applies to the Image after it. Images given no pixels are all index 0 while the
    // transparent index is 1, so the decision must follow the declared transparency and not the
    // pixels. The 8 x 7 first frame falls one row short of the 8 x 8 canvas, which is enough to
    // call for a mask once a later frame is transparent.
    const Case cases[] = {
        {"one frame", GifBuilder().Screen(8, 8).Control(1, 0, 1).Image(0, 0, 8, 8), false, false},
        {"all restored to background",
         GifBuilder().Screen(8, 8).Control(2, 0).Image(0, 0, 8, 8).Control(2, 0, 1).Image(2, 2, 4, 4), false, false},
        {"opaque full first frame, later transparency",
         GifBuilder().Screen(8, 8).Control(1, 0).Image(0, 0, 8, 8).Image(1, 1, 2, 2).Control(1, 0, 1).Image(0, 0, 3, 3),
         true, false},
        {"smaller first frame, later transparency",
         GifBuilder().Screen(8, 8).Control(1, 0).Image(0, 0, 8, 7).Image(1, 1, 2, 2).Control(1, 0, 1).Image(0, 0, 3, 8),
         true, true},
        {"smaller first frame, no transparency",
         GifBuilder().Screen(8, 8).Image(0, 0, 4, 4).Image(4, 4, 4, 4), true, false},
        {"transparent first frame", GifBuilder().Screen(8, 8).Control(0, 0, 1).Image(0, 0, 8, 8).Image(0, 0, 8, 8),
         true, true},
        {"a restore-previous frame", GifBuilder().Screen(8, 8).Image(0, 0, 8, 8).Control(3, 0).Image(0, 0, 2, 2),
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Trailer appends to the builder's bytes, so it works on a copy of the const case.
        auto gif = c.gif;
        LoadedGif loaded(gif.Trailer().bytes);
        // A failed load would leave both bitmaps empty and pass the cases that expect none.
        ASSERT_GT(loaded.frames, 0);
        EXPECT_EQ(!loaded.animation.Back.Empty(), c.back);
        EXPECT_EQ(!loaded.animation.Mask.Empty(), c.mask);
    }
}

// DelayMode 0 builds all ten frames during the load. Modes 1 to 3 leave the rest to a second pass,
// which the test runs by hand in place of the timer; after it, mode 1 starts the animation and
// modes 2 and 3 do not.
TEST(FrameStrip, DelayedBuildLeavesOnlyFrameOneUntilTheSecondPass) {
    GifBuilder builder;
    builder.Screen(12, 6, 8);
    for (int i = 0; i < 10; ++i) builder.Image(0, 0, 12, 6, Ramp(12, 6));
    const auto bytes = builder.Trailer().bytes;
    struct Case {
        int delay_mode;
        bool pending_after_load;
        bool animation_started;
    };
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}, Case{3, true, false}}) {
        SCOPED_TRACE("DelayMode " + std::to_string(c.delay_mode));
        LoadedGif gif(bytes, c.delay_mode);
        GifAnimation& a = gif.animation;
        ASSERT_EQ(gif.frames, 10);
        EXPECT_EQ(a.BuildPending(), c.pending_after_load);
        EXPECT_EQ(StripIndexes(a, 1), Ramp(12, 6));
        if (c.pending_after_load) {
            EXPECT_EQ(gif.host.timer_calls.back(), TimerKind::DelayedBuild);
            // The last frame's place in the strip exists but is still blank: 12 x 6 = 72 zero
            // indexes. The file's bytes must stay until the second pass has decoded them.
            EXPECT_EQ(StripIndexes(a, 10), std::vector<uint8_t>(72, 0));
            EXPECT_FALSE(a.GifBytes.empty());
            bool first_pass = false;
            // Forgets the timer requests made by the load, so that the check below sees those of
            // the second pass.
            gif.host.timer_calls.clear();
            a.BuildFrameStrip(first_pass);
        }
        EXPECT_FALSE(a.BuildPending());
        EXPECT_EQ(StripIndexes(a, 10), Ramp(12, 6));
        EXPECT_TRUE(a.GifBytes.empty());
        // The list can be empty after the second pass, and back() on an empty vector is undefined.
        const bool started = !gif.host.timer_calls.empty() && gif.host.timer_calls.back() == TimerKind::Animation;
        EXPECT_EQ(started, c.animation_started);
    }
}

TEST(FrameStrip, MirroringBeforeADelayedLoadFlipsEachFrameOnce) {
    // Frame 1 at (10, 0), 30 wide, on a 100-wide canvas: mirrored it stands at 60.
    const auto bytes = GifBuilder()
                           .Screen(100, 4, 8)
                           .Image(10, 0, 30, 4, Ramp(30, 4))
                           .Image(0, 0, 100, 4, Ramp(100, 4))
                           .Image(70, 1, 30, 3, Ramp(30, 3))
                           .Trailer()
                           .bytes;
    LoadedGif gif(bytes, 1, 1);
    GifAnimation& a = gif.animation;
    // Reverses each row in place on its own copy. The width must divide the pixel count, or the
    // last reversal would run past the end.
    auto mirrored = [](std::vector<uint8_t> px, int width) {
        for (size_t row = 0; row < px.size(); row += width) std::reverse(px.begin() + row, px.begin() + row + width);
        return px;
    };
    EXPECT_EQ(a.Frames[0].Left, 60);
    EXPECT_EQ(StripIndexes(a, 1), mirrored(Ramp(30, 4), 30));
    // The flag marks frame 1 as already flipped while the others wait. The second pass must read
    // it, skip frame 1 and clear it; a second flip would put frame 1 back at Left 10.
    EXPECT_EQ(a.MirrorStyle, 1 | FirstFrameMirrored);
    bool first_pass = false;
    a.BuildFrameStrip(first_pass);
    EXPECT_EQ(a.MirrorStyle, 1);
    EXPECT_EQ(a.Frames[0].Left, 60);
    EXPECT_EQ(StripIndexes(a, 1), mirrored(Ramp(30, 4), 30));
    EXPECT_EQ(StripIndexes(a, 2), mirrored(Ramp(100, 4), 100));
    // Frame 3 is 30 wide at 70, so mirrored it stands at 100 - 70 - 30 = 0. Top stays 1, as the
    // flip is horizontal.
    EXPECT_EQ(a.Frames[2].Left, 0);
    EXPECT_EQ(a.Frames[2].Top, 1);
    // Flipping back again restores every frame.
    a.MirrorStrip(0, false, true);
    EXPECT_EQ(StripIndexes(a, 1), Ramp(30, 4));
    EXPECT_EQ(a.Frames[0].Left, 10);
    EXPECT_EQ(a.Frames[2].Left, 70);
}

TEST(FrameStrip, StretchModesSetScaleAndControlSize) {
    const auto bytes = GifBuilder().Screen(100, 100).Image(0, 0, 100, 100).Trailer().bytes;
    struct Case {
        const char* name;
        int mode, width, height;
        float scale_x, scale_y;
        int out_width, out_height;
    };
    // Fit takes the smaller ratio: 300 / 100 = 3 against 400 / 100 = 4 gives 3 both ways and a 300
    // x 300 control. Fill keeps the two ratios apart, mode 3 is fit capped at 1, and mode 0 clips
    // the size without scaling, so 50 x 300 becomes 50 x 100.
    const Case cases[] = {
        {"actual size clipped", 0, 50, 300, 1.0f, 1.0f, 50, 100},
        {"fit", 1, 300, 400, 3.0f, 3.0f, 300, 300},
        {"fill", 2, 200, 100, 2.0f, 1.0f, 200, 100},
        {"shrink to fit", 3, 50, 300, 0.5f, 0.5f, 50, 50},
        {"never enlarged", 3, 300, 400, 1.0f, 1.0f, 100, 100},
        {"control follows", 4, 7, 9, 1.0f, 1.0f, 100, 100},
    };
    LoadedGif gif(bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gif.animation.StretchMode = c.mode;
        // CalcDestRect takes the control's size in and writes the new size over it, so each case
        // passes copies.
        int width = c.width, height = c.height;
        float sx = 0, sy = 0;
        gif.animation.CalcDestRect(width, height, sx, sy);
        EXPECT_FLOAT_EQ(sx, c.scale_x);
        EXPECT_FLOAT_EQ(sy, c.scale_y);
        EXPECT_EQ(width, c.out_width);
        EXPECT_EQ(height, c.out_height);
    }
    // With no current frame the call must leave its arguments alone; the odd starting values would
    // reveal a write.
    gif.animation.CurrentFrame = 0;
    int width = 1, height = 2;
    float sx = 5, sy = 6;
    gif.animation.CalcDestRect(width, height, sx, sy);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(sy, 6);
}

TEST(FrameStrip, ScaledPaintCoversTheScaledCanvas) {
    // Stretch 2 on 200 x 100 with a 100 x 100 canvas: the picture doubles in width only.
    const auto bytes = GifBuilder()
                           .Screen(100, 100, 2)
                           .Control(1, 0)
                           .Image(0, 0, 100, 100, std::vector<uint8_t>(10000, 1))
                           .Control(2, 0, 0)
                           .Image(50, 0, 50, 100, std::vector<uint8_t>(5000, 0))
                           .Trailer()
                           .bytes;
    LoadedGif gif(bytes, 0, 0, 2);
    // The host is made inside LoadedGif, so its size was still 0 x 0 during the load. The scale is
    // therefore worked out again below and stored in Info, where painting picks it up.
    gif.host.inner_width = 200;
    gif.host.inner_height = 100;
    GifAnimation& a = gif.animation;
    int width = 200, height = 100;
    a.CalcDestRect(width, height, a.Info.ScaleFactorX, a.Info.ScaleFactorY);
    const uint32_t background = 0x102030;
    const auto first = PaintFrame(a, 1, 200, 100, background);
    // Index 199 is the top right pixel and 199 + 99 * 200 the bottom right one. Unscaled, the
    // picture would end at column 99 and leave the background here.
    EXPECT_EQ(first[199], GifBuilder::TableColor(1));
    EXPECT_EQ(first[199 + 99 * 200], GifBuilder::TableColor(1));
    // Frame 2 is all transparent: the canvas under it still shows frame 1.
    const auto second = PaintFrame(a, 2, 200, 100, background);
    EXPECT_EQ(second, first);
}

TEST(FrameStrip, TransparentColourIsTrueAgainInTheNextOpaqueFrame) {
    // Both frames use the global table; frame 2 makes index 1 transparent, frame 3 shows it.
    const auto bytes = GifBuilder()
                           .Screen(4, 1, 2)
                           .Control(1, 0)
                           .Image(0, 0, 4, 1, {0, 0, 0, 0})
                           .Control(1, 0, 1)
                           .Image(0, 0, 4, 1, {1, 1, 2, 2})
                           .Control(1, 0)
                           .Image(0, 0, 4, 1, {1, 2, 1, 2})
                           .Trailer()
                           .bytes;
    LoadedGif gif(bytes);
    const auto c = [](int i) { return GifBuilder::TableColor(i); };
    GifAnimation& a = gif.animation;
    // The frames are painted in order because each is composed over the one before. Frame 2 leaves
    // colour 0 showing through its first two pixels. If index 1 were still transparent in frame 3,
    // its first and third pixels would keep colours 0 and 2.
    EXPECT_EQ(PaintFrame(a, 1, 4, 1, 0), (std::vector<uint32_t>{c(0), c(0), c(0), c(0)}));
    EXPECT_EQ(PaintFrame(a, 2, 4, 1, 0), (std::vector<uint32_t>{c(0), c(0), c(2), c(2)}));
    EXPECT_EQ(PaintFrame(a, 3, 4, 1, 0), (std::vector<uint32_t>{c(1), c(2), c(1), c(2)}));
}

}  // namespace
}  // namespace hovk

namespace hovk {
namespace {

// The raw blocks are image descriptors of 0 x 5 and 5 x 0, each followed by a code size and an
// empty data block. They still count as frames, and painting them must leave frame 1's picture as
// it was.
TEST(FrameStrip, EmptyFramesComposeToNothing) {
    // Frames of no width or height among real ones, with the disposals that save and clear.
    const auto bytes = GifBuilder()
                           .Screen(5, 5, 1)
                           .Control(1, 0)
                           .Image(0, 0, 5, 5, std::vector<uint8_t>(25, 1))
                           .Control(3, 0)
                           .Raw({0x2C, 1, 0, 1, 0, 0, 0, 5, 0, 0, 2, 0})
                           .Control(2, 0, 0)
                           .Raw({0x2C, 0, 0, 0, 0, 5, 0, 0, 0, 0, 2, 0})
                           .Trailer()
                           .bytes;
    test::LoadedGif gif(bytes);
    ASSERT_EQ(gif.frames, 3);
    const auto first = test::PaintFrame(gif.animation, 1, 5, 5, 0);
    EXPECT_EQ(test::PaintFrame(gif.animation, 2, 5, 5, 0), first);
    EXPECT_EQ(test::PaintFrame(gif.animation, 3, 5, 5, 0), first);
}

}  // namespace
}  // namespace hovk

namespace hovk {
namespace {

TEST(FrameStrip, ANewLoadBeforeTheDelayedBuildMirrorsItsFirstFrameOnce) {
    // Mirrored 1 and a delayed build: frame 1 is flipped at once and marked so. A second load
    // before the build runs starts afresh, its own frame 1 flipped once too.
    const auto first = test::GifBuilder().Screen(8, 2, 8).Image(0, 0, 8, 2, Ramp(8, 2)).Image(0, 0, 8, 2).Trailer().bytes;
    const auto second = test::GifBuilder()
                            .Screen(20, 3, 8)
                            .Image(2, 0, 12, 3, Ramp(12, 3))
                            .Image(0, 0, 20, 3, Ramp(20, 3))
                            .Trailer()
                            .bytes;
    for (int delay_mode : {0, 1}) {
        SCOPED_TRACE("second load with DelayMode " + std::to_string(delay_mode));
        test::LoadedGif gif(first, 1, 1);
        GifAnimation& a = gif.animation;
        // The second load has to interrupt a pending build, or the case is not tested.
        ASSERT_TRUE(a.BuildPending());
        a.DelayMode = delay_mode;
        a.GifBytes = second;
        ASSERT_EQ(a.LoadGifBytes(), 2);
        // With DelayMode 0 the second load has built everything already; with 1 the remaining pass
        // is run here.
        if (a.BuildPending()) {
            bool first_pass = false;
            a.BuildFrameStrip(first_pass);
        }
        // The reference is a fresh, undelayed load of the same file, so anything carried over from
        // the first file shows as a difference.
        const test::LoadedGif expected(second, 0, 1);
        EXPECT_EQ(a.MirrorStyle, 1);
        // 20 - 2 - 12 = 6. Flipped twice, or skipped because of a mark left by the first file, the
        // frame would stand at 2.
        EXPECT_EQ(a.Frames[0].Left, 6);
        EXPECT_EQ(test::StripIndexes(a, 1), test::StripIndexes(expected.animation, 1));
        EXPECT_EQ(test::StripIndexes(a, 2), test::StripIndexes(expected.animation, 2));
    }
}

}  // namespace
}  // namespace hovk
