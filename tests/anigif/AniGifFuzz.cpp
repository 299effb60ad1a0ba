// libFuzzer target over the animated GIF control's load and paint: any bytes are loaded as a
// GIF, the delayed build finished, frames painted scaled, at scale 1 and mirrored, and frames
// re-encoded; a re-encoded frame that does not read back as the same indexes is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>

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

void PaintFrames(GifAnimation& animation, Bitmap& target, int count) {
    for (int i = 1; i <= count && i <= MaxFramesPainted; ++i) animation.PaintCurrentFrame(i, target);
}

void CheckReencoding(const GifAnimation& animation, int frame) {
    const GifFrame& f = animation.Frames[frame - 1];
    const auto gif = EncodeFrameGif(animation.Strip, f, animation.Palettes.at(f.PaletteRow));
    if (gif.empty()) return;
    FuzzHost host;
    GifAnimation back(host);
    back.DelayMode = 0;
    back.GifBytes = gif;
    if (back.LoadGifBytes() != 1) __builtin_trap();
    for (int y = 0; y < f.Height; ++y) {
        for (int x = 0; x < f.Width; ++x) {
            if (back.Strip.Row(y)[x] != animation.Strip.Row(y)[f.StripX + x]) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Huge canvases are refused or allowed by the reader's bounds, which the parse alone
    // exercises; building and painting them would only slow the search down.
    const GifStream parsed = ParseGifStream({data, size});
    int64_t strip_width = 0, strip_height = 0;
    for (const GifFrame& f : parsed.Frames) {
        strip_width += f.Width;
        strip_height = std::max<int64_t>(strip_height, f.Height);
    }
    constexpr int64_t Budget = int64_t{1} << 20;
    if (int64_t{parsed.Info.CanvasWidth} * parsed.Info.CanvasHeight > Budget || strip_width * strip_height > Budget) {
        return 0;
    }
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
    Bitmap target;
    target.Allocate(37, 23, 24);
    PaintFrames(animation, target, frames);
    animation.Info.ScaleFactorX = animation.Info.ScaleFactorY = 1.0f;
    PaintFrames(animation, target, frames);
    animation.MirrorStrip(3, false, true);
    animation.MirrorStyle = 3;
    PaintFrames(animation, target, frames);
    for (int i = 1; i <= frames && i <= 4; ++i) CheckReencoding(animation, i);
    return 0;
}
