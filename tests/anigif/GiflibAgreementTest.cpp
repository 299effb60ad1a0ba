// Every good file of the corpus read by our reader and by giflib's DGifSlurp: the same frames,
// colour tables, timing, disposal and loop count, the same colour indexes byte for byte, the
// same pictures as a small compositor over giflib's frames, and our re-encoding of each frame
// read back by giflib. Deliberate differences, each applied to giflib's reading below:
//   - disposal is read from two of the field's three bits (4 to 7 read as 0 to 3);
//   - restore-previous on the first frame reads as leave-in-place;
//   - a composition without a mask (opaque frames that only replace each other, no
//     transparency) starts from an opaque black canvas rather than a transparent one.
#include <gtest/gtest.h>

#include "AniGifTestSupport.h"
#include "GiflibReference.h"
#include "anigif/GifEncoder.h"

namespace hovk {
namespace {

using namespace test;

class GiflibAgreement : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        bytes = ReadFileBytes(CorpusDir() / GetParam());
        auto slurped = SlurpWithGiflib(bytes);
        ASSERT_TRUE(slurped.has_value()) << "giflib refuses " << GetParam();
        reference = std::move(*slurped);
        for (size_t i = 0; i < reference.frames.size(); ++i) {
            int& disposal = reference.frames[i].disposal;
            disposal &= 3;
            if (i == 0 && disposal == 3) disposal = 0;
        }
    }

    std::vector<uint8_t> bytes;
    GiflibGif reference;
};

TEST_P(GiflibAgreement, FramesTablesTimingAndLoops) {
    const GifStream ours = ParseGifStream(bytes);
    EXPECT_FALSE(ours.Stopped.has_value());
    EXPECT_EQ(ours.Info.LoopCount, reference.loop_count);
    ASSERT_EQ(ours.Frames.size(), reference.frames.size());
    for (size_t i = 0; i < ours.Frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const GifFrame& f = ours.Frames[i];
        const GiflibFrame& g = reference.frames[i];
        EXPECT_EQ(f.Left, g.left);
        EXPECT_EQ(f.Top, g.top);
        EXPECT_EQ(f.Width, g.width);
        EXPECT_EQ(f.Height, g.height);
        EXPECT_EQ(f.DelayMs, g.delay_ms);
        EXPECT_EQ(f.Disposal, g.disposal);
        EXPECT_EQ(f.HasTransparency, g.transparent >= 0 ? 1 : 0);
        if (g.transparent >= 0) {
            EXPECT_EQ(f.TransparentIndex, g.transparent);
        }
        EXPECT_EQ(f.PaletteRow != 0, g.local_colors);
        EXPECT_EQ(ours.Palettes.at(f.PaletteRow), g.colors);
    }
}

TEST_P(GiflibAgreement, DecodedIndexesByteForByte) {
    LoadedGif gif(bytes);
    ASSERT_EQ(gif.frames, static_cast<int>(reference.frames.size()));
    for (int i = 1; i <= gif.frames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(StripIndexes(gif.animation, i), reference.frames[i - 1].indexes);
    }
}

TEST_P(GiflibAgreement, ComposedFramesAsShownUprightAndMirrored) {
    for (int mirror : {0, 1, 2, 3}) {
        SCOPED_TRACE("mirror " + std::to_string(mirror));
        LoadedGif gif(bytes, 0, mirror);
        ASSERT_GT(gif.frames, 0);
        GifAnimation& a = gif.animation;
        ComposeOptions options;
        options.mirror = mirror;
        options.black_canvas = !a.Back.Empty() && a.Mask.Empty();
        const auto expected = ComposeWithReference(reference, a.Info.CanvasWidth, a.Info.CanvasHeight, options);
        for (int i = 1; i <= gif.frames; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const auto shown = PaintFrame(a, i, a.Info.CanvasWidth, a.Info.CanvasHeight, options.background);
            ASSERT_EQ(shown, expected[i - 1]);
        }
    }
}

TEST_P(GiflibAgreement, ReencodedFramesReadBackTheSame) {
    LoadedGif gif(bytes);
    for (int i = 1; i <= gif.frames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const GifFrame& f = gif.animation.Frames[i - 1];
        const auto encoded = EncodeFrameGif(gif.animation.Strip, f, gif.animation.Palettes[f.PaletteRow]);
        const auto read = SlurpWithGiflib(encoded);
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->frames.size(), 1u);
        const GiflibFrame& g = read->frames[0];
        EXPECT_EQ(g.width, f.Width);
        EXPECT_EQ(g.height, f.Height);
        EXPECT_EQ(g.indexes, StripIndexes(gif.animation, i));
        EXPECT_EQ(g.transparent, f.HasTransparency ? f.TransparentIndex : -1);
        ColorTable colors = gif.animation.Palettes[f.PaletteRow];
        colors.resize(256, RasterBlack);
        EXPECT_EQ(g.colors, colors);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, GiflibAgreement, ::testing::ValuesIn(CorpusNames()),
                         [](const auto& info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The damaged files: giflib may refuse them or not; ours must load or refuse them safely and
// never read outside the file, which the sanitizer builds check.
TEST(DamagedGifs, LoadSafelyWithTheImagesBeforeTheDamage) {
    struct Case {
        const char* file;
        int frames;
    };
    const Case cases[] = {
        {"version-90a.gif", 0},     {"cut-in-image-data.gif", 4}, {"cut-in-color-table.gif", 0},
        {"undefined-code.gif", 1},  {"huge-image.gif", 0},        {"no-color-table.gif", 0},
        {"code-size-12.gif", 1},    {"zero-width.gif", 0},
    };
    ASSERT_EQ(CorpusNames("bad").size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedGif gif(ReadFileBytes(CorpusDir() / "bad" / c.file));
        EXPECT_EQ(gif.frames, c.frames);
        for (int i = 1; i <= gif.frames; ++i) {
            PaintFrame(gif.animation, i, gif.animation.Info.CanvasWidth, gif.animation.Info.CanvasHeight, 0);
        }
        if (gif.frames == 0) {
            EXPECT_TRUE(gif.animation.GifBytes.empty());
            EXPECT_TRUE(gif.animation.Strip.Empty());
        }
    }
}

}  // namespace
}  // namespace hovk
