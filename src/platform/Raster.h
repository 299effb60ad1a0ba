// Device-independent bitmaps of 1, 8 and 24 bits with colour tables, and the blitter that
// draws between them: copy, AND and OR, stretched or mirrored, and rectangle fills.
// Pure memory work, no window system: the animated GIF control composes its frames here
// and hands the result to a control's pixel buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace hovk {

// A colour as a colour-table entry stores it: 0x00RRGGBB, so blue is the low byte, the order
// in which a 24-bit pixel keeps its bytes.
using RasterColor = uint32_t;
constexpr RasterColor RasterBlack = 0x000000;
constexpr RasterColor RasterWhite = 0xFFFFFF;

enum class RasterOp {
    Copy,   // destination := source
    And,    // destination := destination AND source
    Paint,  // destination := destination OR source
};

// How a stretch that changes size picks its source pixels. Halftone averages the source pixels
// under each destination pixel (into 24-bit targets); ColorOnColor takes the nearest one.
enum class StretchMode { ColorOnColor, Halftone };

// Row length in bytes of a bitmap row: rows are padded to whole 32-bit words.
constexpr int DibStride(int bits, int width) { return ((bits * width + 31) & ~31) / 8; }

// A rectangle as the blitter takes it: origin and extent. A negative source extent walks the
// source backwards from its origin, which is how a copy mirrors.
struct RasterRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RasterRect&) const = default;
};

class Bitmap {
public:
    // Larger bitmaps are refused, as a failed allocation would be.
    static constexpr size_t MaxBytes = size_t{256} << 20;

    Bitmap() = default;

    // Makes a zeroed bitmap of 1, 8 or 24 bits per pixel. A 1-bit bitmap gets the table
    // black, white and an 8-bit one the grey ramp until told otherwise. False (and an empty
    // bitmap) for other depths, a side below 1 or a size above MaxBytes.
    bool Allocate(int width, int height, int bits);
    // True when Allocate would make a bitmap of this size and depth.
    static bool Fits(int width, int height, int bits);
    void Release();

    bool Empty() const { return size_ == 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Bits() const { return bits_; }
    int Stride() const { return stride_; }

    // Rows run top to bottom; row 0 is the top line of the picture.
    uint8_t* Row(int y) { return pixels_.get() + static_cast<size_t>(y) * stride_; }
    const uint8_t* Row(int y) const { return pixels_.get() + static_cast<size_t>(y) * stride_; }
    std::span<uint8_t> Pixels() { return {pixels_.get(), size_}; }
    std::span<const uint8_t> Pixels() const { return {pixels_.get(), size_}; }

    // The colour table of a 1- or 8-bit bitmap (2 or 256 entries; none for 24 bits).
    std::span<const RasterColor> ColorTable() const;
    // Replaces entries from `first` on; entries past the table are ignored.
    void SetColorTable(std::span<const RasterColor> colors, int first = 0);

    // The colour of one pixel, through the colour table below 24 bits.
    RasterColor ColorAt(int x, int y) const;
    // The raw value of one pixel: a colour index, a bit, or the 24-bit colour.
    uint32_t ValueAt(int x, int y) const;

private:
    int width_ = 0, height_ = 0, bits_ = 0, stride_ = 0;
    // Zeroed by calloc, which takes fresh pages from the system as they are, already zero,
    // rather than writing every byte of a large bitmap before it is drawn.
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> pixels_;
    size_t size_ = 0;
    std::array<RasterColor, 256> table_{};
};

// Copies w x h pixels from (sx, sy) of `src` to (dx, dy) of `dst`, combining by `op`; the
// rectangle is clipped to both bitmaps.
//   into 24 bits: any source, through its colour table;
//   into 1 bit: a 1-bit source bit for bit; any other source turns white into 1 and every
//     other colour into 0;
//   into 8 bits: an 8-bit source, index for index.
void BitBlt(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op);

// Copies the source rectangle onto the destination rectangle, scaled to fit; a negative source
// extent mirrors. Source and destination may be the same bitmap, even the same rectangle.
void StretchBlt(Bitmap& dst, const RasterRect& to, const Bitmap& src, const RasterRect& from, RasterOp op,
                StretchMode mode = StretchMode::ColorOnColor);

// Fills a rectangle (clipped) with a colour: exact in 24 bits, else the nearest table entry.
void FillRect(Bitmap& dst, const RasterRect& rect, RasterColor color);

}  // namespace hovk
