// Loading a GIF into the animation and releasing it again: see GifAnimation.h.
#include <new>

#include "anigif/GifAnimation.h"

namespace hovk {

int GifAnimation::LoadGifBytes() {
    ReleaseFrames();
    Info = {};
    int count = 0;
    if (!GifBytes.empty() && GifBytes.size() <= MaxGifBytes) {
        try {
            GifStream gif = ParseGifStream(GifBytes);
            count = static_cast<int>(gif.Frames.size());
            LoadedFrameCount = count;
            if (count > 0) {
                Frames = std::move(gif.Frames);
                FrameSpans = std::move(gif.FrameSpans);
                Palettes = std::move(gif.Palettes);
                Info = gif.Info;
                bool first_pass = true;
                if (!BuildFrameStrip(first_pass)) {
                    count = 0;
                } else if (Frames.size() == 1) {
                    host_.Repaint();
                }
            }
        } catch (const std::bad_alloc&) {
            count = 0;
        }
    } else {
        LoadedFrameCount = 0;
    }
    if (count == 0) {
        GifBytes.clear();
        ReleaseFrames();
    }
    return count;
}

void GifAnimation::ReleaseFrames() {
    host_.StartStopTimer(TimerKind::Stop);
    Frames.clear();
    CurrentFrame = 0;
    // The mark says frame 1 of the frames just freed is flipped already; left standing, it
    // would keep the next load's frame 1 from being flipped at all.
    MirrorStyle &= ~FirstFrameMirrored;
    Strip.Release();
    Back.Release();
    Mask.Release();
    FrameSpans.clear();
    Palettes.clear();
    PaletteIndex = 0;
    built_frames_ = 0;
}

}  // namespace hovk
