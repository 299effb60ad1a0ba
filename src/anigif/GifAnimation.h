// One loaded GIF as the animated GIF control keeps it: the file's bytes until its frames are
// built, the frame records and colour tables, the frame strip (every frame's colour indexes
// side by side in one 8-bit bitmap), the back buffer and mask that compose the frames, and
// the operations that load, build, compose, mirror and draw them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "anigif/GifStream.h"
#include "anigif/LzwDecoder.h"
#include "platform/Raster.h"

namespace hovk {

// What the control's timer is asked to do.
enum class TimerKind { Stop = 0, Animation = 1, DelayedBuild = 2 };

// Set in MirrorStyle while frame 1 is mirrored and the other frames wait for their build.
constexpr int FirstFrameMirrored = 0x20;

// The control that holds the animation: its timer, its inner size and its repaint.
class GifAnimationHost {
public:
    virtual ~GifAnimationHost() = default;
    // True only when a timer was started.
    virtual bool StartStopTimer(TimerKind kind) = 0;
    virtual int InnerWidth() const = 0;   // pixels
    virtual int InnerHeight() const = 0;  // pixels
    virtual void Repaint() = 0;
};

class GifAnimation {
public:
    // Files longer than this are refused outright.
    static constexpr size_t MaxGifBytes = size_t{64} << 20;

    explicit GifAnimation(GifAnimationHost& host) : host_(host) {}

    // Loading and releasing. LoadGifBytes parses GifBytes and builds the frames; it returns the
    // frame count, 0 when the load failed and everything, GifBytes too, was emptied.
    int LoadGifBytes();
    void ReleaseFrames();

    // The frame strip. The first pass builds frame 1 and decides on the back buffer; the second
    // pass builds the others, now or from the delayed-build timer. The first pass sets
    // `first_pass` false when it finished the build itself.
    bool BuildFrameStrip(bool& first_pass);
    bool BuildPending() const { return built_frames_ < static_cast<int>(Frames.size()); }

    // Drawing. A target is a 24-bit bitmap of the control's pixels.
    bool PaintCurrentFrame(int frame, Bitmap& target);
    // Index above 0 draws that strip frame; below 0 the back buffer.
    void DrawFrame(int index, Bitmap& target, bool scaled, const RasterRect& rect);
    void ComposeFrame(int frame, bool after_draw, std::vector<uint8_t>& saved_mask,
                      std::vector<uint8_t>& saved_color);
    // Flips the built frames (frame 1 only when `first_only`) from MirrorStyle to `other_style`,
    // with `include_back` the back buffer and mask too. It does not store the style.
    void MirrorStrip(int other_style, bool first_only, bool include_back);
    // The drawing scale and the size the control should take for StretchMode, in the space of
    // `width` x `height` pixels. Nothing while no frame is on show.
    void CalcDestRect(int& width, int& height, float& scale_x, float& scale_y) const;
    void CreateBackBuffer(bool with_mask);

    std::vector<uint8_t> GifBytes;
    std::vector<GifFrame> Frames;
    std::vector<FrameSpan> FrameSpans;
    std::vector<ColorTable> Palettes;
    GifInfo Info;
    int LoadedFrameCount = 0;

    Bitmap Strip;
    Bitmap Back;  // canvas-sized, 24 bits; empty when frames are drawn straight to the target
    Bitmap Mask;  // canvas-sized, 1 bit, white where the canvas is transparent; may be empty
    // The row of Palettes whose colours are in the strip's table; -1 when none is known.
    int PaletteIndex = -1;

    int CurrentFrame = 0;   // 1-based; 0 shows nothing
    int StretchMode = 1;    // 0 to 4
    int MirrorStyle = 0;    // bit 1 left to right, bit 2 upside down, and FirstFrameMirrored
    int DelayMode = 1;      // 0 builds every frame during the load; bit 2 leaves the animation stopped

private:
    void BuildFrame(int frame);
    void FinishBuild();
    void SetStripColors(const ColorTable& colors, int black_index);
    void SetStripMaskColors(int white_index);
    GifFrame* FrameAt(int frame);

    GifAnimationHost& host_;
    LzwDecoder decoder_;
    int built_frames_ = 0;
};

}  // namespace hovk
