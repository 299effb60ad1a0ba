// libFuzzer target over the animated GIF control's load and paint: any bytes are loaded as a
// GIF, the delayed build finished, frames painted scaled, at scale 1 and mirrored, and frames
// re-encoded; a re-encoded frame that does not read back as the same indexes is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "anigif/GifAnimation.h"
#include "anigif/GifEncoder.h"

namespace {

using namespace hovk;

struct FuzzHost : GifAnimationHost {
    bool StartStopTimer(TimerKind) override { return false; }
    int InnerWidth() const override { return 37; }
    int InnerHeight() const override { return 23; }
    void Repaint() override {}
};

constexpr int MaxFramesPainted = 32;

// What an input may make the control build and paint grows with its length, so that every input
// costs about what its bytes do: a few bytes can declare a canvas of millions of pixels, whose
// bounds the parse alone exercises. Every committed seed keeps within ten pixels a byte.
constexpr int64_t PixelsPerByte = 16;
constexpr int64_t SmallestBudget = 4096;
constexpr int64_t LargestBudget = int64_t{1} << 20;

void PaintFrames(GifAnimation& animation, Bitmap& target, int count) {
    for (int i = 1; i <= count; ++i) animation.PaintCurrentFrame(i, target);
}

// `back` is one animation for every check of an input, so its decoder's tables are made once.
void CheckReencoding(const GifAnimation& animation, int frame, GifAnimation& back) {
    const GifFrame& f = animation.Frames[frame - 1];
    const auto gif = EncodeFrameGif(animation.Strip, f, animation.Palettes.at(f.PaletteRow));
    if (gif.empty()) return;
    back.GifBytes = gif;
    if (back.LoadGifBytes() != 1) __builtin_trap();
    // A row at a time: the strips hold a byte a pixel.
    for (int y = 0; y < f.Height; ++y) {
        if (std::memcmp(back.Strip.Row(y), animation.Strip.Row(y) + f.StripX, static_cast<size_t>(f.Width)) != 0) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const GifStream parsed = ParseGifStream({data, size});
    int64_t strip_width = 0, strip_height = 0;
    for (const GifFrame& f : parsed.Frames) {
        strip_width += f.Width;
        strip_height = std::max<int64_t>(strip_height, f.Height);
    }
    const int64_t budget = std::min(LargestBudget, SmallestBudget + PixelsPerByte * static_cast<int64_t>(size));
    const int64_t canvas = int64_t{parsed.Info.CanvasWidth} * parsed.Info.CanvasHeight;
    if (canvas > budget || strip_width * strip_height > budget) return 0;
    FuzzHost host;
    GifAnimation animation(host);
    animation.StretchMode = 1;
    animation.GifBytes.assign(data, data + size);
    const int frames = animation.LoadGifBytes();
    if (frames == 0) return 0;
    if (animation.BuildPending()) {
        bool first_pass = false;
        animation.BuildFrameStrip(first_pass);
    }
    // At scale 1 a frame costs its own area; scaled, a frame composed on the back buffer is
    // shrunk from the whole canvas, so only as many go scaled as the budget pays for.
    const int painted = std::min(frames, MaxFramesPainted);
    const int64_t scaled_cost = animation.Back.Empty() ? 1 : std::max<int64_t>(canvas, 1);
    const int scaled = static_cast<int>(std::clamp<int64_t>(budget / scaled_cost, 1, painted));
    Bitmap target;
    target.Allocate(37, 23, 24);
    PaintFrames(animation, target, scaled);
    animation.Info.ScaleFactorX = animation.Info.ScaleFactorY = 1.0f;
    PaintFrames(animation, target, painted);
    animation.MirrorStrip(3, false, true);
    animation.MirrorStyle = 3;
    PaintFrames(animation, target, painted);
    GifAnimation back(host);
    back.DelayMode = 0;
    for (int i = 1; i <= frames && i <= 4; ++i) CheckReencoding(animation, i, back);
    return 0;
}
