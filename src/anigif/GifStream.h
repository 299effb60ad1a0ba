// The GIF stream reader: one pass over a GIF87a/GIF89a file that lists its images (where
// each lies, its colour table, delay, transparency and disposal), its colour tables, the
// canvas they span and the loop count. It reads no pixels; LzwDecoder does that later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Raster.h"

namespace hovk {

// One image of the stream as the control draws and animates it.
struct GifFrame {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t DelayMs = 0;     // the graphic control extension's delay x 10; 0 without one
    int32_t PaletteRow = 0;  // 0 the global colour table, k the k-th local table
    int32_t StripX = 0;      // x offset of the frame in the frame strip, once built
    uint8_t TransparentIndex = 0;
    uint8_t HasTransparency = 0;
    uint8_t Disposal = 0;    // 0 to 3
    bool operator==(const GifFrame&) const = default;
};

// Where an image's bytes lie in the file (0-based offsets).
struct FrameSpan {
    size_t SpanStart = 0;   // the image separator 0x2C
    size_t SpanLength = 0;  // through the terminator of the image data; may reach past a cut-off file
    std::optional<size_t> ControlStart;  // the 0x21 of the image's graphic control extension
    size_t CodeSizeAt = 0;  // the LZW minimum code size byte; the data sub-blocks follow it
    bool Interlaced = false;
};

struct GifInfo {
    int32_t CanvasWidth = 0;   // largest Left + Width of the images
    int32_t CanvasHeight = 0;  // largest Top + Height
    int32_t LoopCount = 0;     // from "NETSCAPE2.0"; 0 plays endlessly
    float ScaleFactorX = 0;
    float ScaleFactorY = 0;
};

// A colour table row: the file's entries, in order. Entries past its size are black.
using ColorTable = std::vector<RasterColor>;

// Why a parse ended before the trailer. The images kept before it stand.
struct GifReadError {
    int Number = 53;
    std::string Source = "ReadGifFile";
    std::string Description = "End of File";
};

struct GifStream {
    std::vector<GifFrame> Frames;
    std::vector<FrameSpan> FrameSpans;  // one per frame
    std::vector<ColorTable> Palettes;   // row 0 the global table (empty without one), then the local ones
    GifInfo Info;
    std::optional<GifReadError> Stopped;
};

// A canvas, or a strip of frames side by side, of more pixels than these ends the parse before
// the image that would make it: a hostile file cannot make the control allocate without limit.
constexpr int64_t MaxCanvasPixels = int64_t{4096} * 4096;
constexpr int64_t MaxStripPixels = int64_t{64} << 20;

// True when the six bytes are "GIF87a" or "GIF89a", in any mix of letter case.
bool IsGifSignature(std::string_view six);

// Reads the stream. No frames for bytes that are not a GIF, an image without any colour
// table, or a stream without images.
GifStream ParseGifStream(std::span<const uint8_t> bytes);

}  // namespace hovk
