// Building the frame strip: every frame's colour indexes side by side in one 8-bit bitmap,
// decoded once at load; and the decision on the back buffer. See GifAnimation.h.
#include <algorithm>

#include "anigif/GifAnimation.h"

namespace hovk {

bool GifAnimation::BuildFrameStrip(bool& first_pass) {
    const int count = static_cast<int>(Frames.size());
    if (first_pass) {
        int strip_width = 0;
        int strip_height = 0;
        bool any_transparency = false;
        bool all_background = true;
        bool any_disposal = false;
        for (GifFrame& frame : Frames) {
            frame.StripX = strip_width;
            strip_width += frame.Width;
            strip_height = std::max(strip_height, frame.Height);
            any_transparency |= frame.HasTransparency != 0;
            all_background &= frame.Disposal == 2;
            any_disposal |= frame.Disposal == 2 || frame.Disposal == 3;
        }
        const GifFrame& first = Frames.front();
        if (count == 1) {
            strip_width = first.Width;
            strip_height = first.Height;
        } else if (!all_background) {
            // Frames are composed on a canvas; it needs a mask wherever the canvas can show
            // through: disposals that clear, a transparent first frame, or transparency over a
            // canvas the first frame does not cover.
            const bool needs_mask =
                any_disposal || first.HasTransparency != 0 ||
                (any_transparency && (first.Height != Info.CanvasHeight || first.Width != Info.CanvasWidth));
            CreateBackBuffer(needs_mask);
        }
        if (!Strip.Allocate(strip_width, strip_height, 8)) return false;
        PaletteIndex = -1;
        BuildFrame(1);

        CurrentFrame = 1;
        int width = host_.InnerWidth();
        int height = host_.InnerHeight();
        CalcDestRect(width, height, Info.ScaleFactorX, Info.ScaleFactorY);
        if (DelayMode == 0) {
            bool second_pass = false;
            BuildFrameStrip(second_pass);
        } else if (count == 1) {
            first_pass = false;
        } else {
            // Frame 1 shows at once, mirrored already; the others follow from the timer.
            MirrorStrip(0, true, false);
            MirrorStyle |= FirstFrameMirrored;
            host_.StartStopTimer(TimerKind::DelayedBuild);
        }
    } else {
        PaletteIndex = -1;
        for (int i = 2; i <= count; ++i) BuildFrame(i);
    }
    if (!first_pass) FinishBuild();
    return true;
}

void GifAnimation::BuildFrame(int frame) {
    const GifFrame& f = Frames[frame - 1];
    const FrameSpan& span = FrameSpans[frame - 1];
    if (f.StripX + f.Width <= Strip.Width() && f.Height <= Strip.Height()) {
        decoder_.Decode(GifBytes, span.CodeSizeAt, f.Width, f.Height, span.Interlaced, Strip.Row(0) + f.StripX,
                        Strip.Stride());
    }
    built_frames_ = std::max(built_frames_, frame);
}

void GifAnimation::FinishBuild() {
    FrameSpans.clear();
    MirrorStrip(0, false, false);
    GifBytes.clear();
    if (!(DelayMode & 2)) host_.StartStopTimer(TimerKind::Animation);
}

void GifAnimation::CreateBackBuffer(bool with_mask) {
    Back.Allocate(Info.CanvasWidth, Info.CanvasHeight, 24);
    if (with_mask) Mask.Allocate(Info.CanvasWidth, Info.CanvasHeight, 1);
}

}  // namespace hovk
