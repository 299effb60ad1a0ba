// Bitmaps and the blitter: see Raster.h.
#include "platform/Raster.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace hovk {

namespace {

uint8_t ReadBit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

void WriteBit(uint8_t* row, int x, uint8_t bit, RasterOp op) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    uint8_t& byte = row[x >> 3];
    switch (op) {
    case RasterOp::Copy: byte = bit ? (byte | mask) : (byte & ~mask); break;
    case RasterOp::And: if (!bit) byte &= ~mask; break;
    case RasterOp::Paint: if (bit) byte |= mask; break;
    }
}

void WriteColor(uint8_t* pixel, RasterColor color, RasterOp op) {
    const uint8_t b = color & 0xFF, g = (color >> 8) & 0xFF, r = (color >> 16) & 0xFF;
    switch (op) {
    case RasterOp::Copy: pixel[0] = b; pixel[1] = g; pixel[2] = r; break;
    case RasterOp::And: pixel[0] &= b; pixel[1] &= g; pixel[2] &= r; break;
    case RasterOp::Paint: pixel[0] |= b; pixel[1] |= g; pixel[2] |= r; break;
    }
}

void WriteIndex(uint8_t& pixel, uint8_t index, RasterOp op) {
    switch (op) {
    case RasterOp::Copy: pixel = index; break;
    case RasterOp::And: pixel &= index; break;
    case RasterOp::Paint: pixel |= index; break;
    }
}

RasterColor ReadColor24(const uint8_t* pixel) {
    return static_cast<RasterColor>(pixel[0]) | (static_cast<RasterColor>(pixel[1]) << 8) |
           (static_cast<RasterColor>(pixel[2]) << 16);
}

// What a source pixel becomes in a destination of `dst_bits`: a colour for 24 bits, a bit
// for 1 bit (white is 1), an index for 8 bits.
uint32_t ValueFor(int dst_bits, const Bitmap& src, int x, int y) {
    if (dst_bits == 24) return src.ColorAt(x, y);
    if (dst_bits == 1) return src.Bits() == 1 ? src.ValueAt(x, y) : (src.ColorAt(x, y) == RasterWhite ? 1u : 0u);
    return src.Bits() == 8 ? src.ValueAt(x, y) : 0u;
}

void PutValue(Bitmap& dst, int x, int y, uint32_t value, RasterOp op) {
    uint8_t* row = dst.Row(y);
    switch (dst.Bits()) {
    case 24: WriteColor(row + 3 * x, value, op); break;
    case 8: WriteIndex(row[x], static_cast<uint8_t>(value), op); break;
    case 1: WriteBit(row, x, static_cast<uint8_t>(value & 1), op); break;
    }
}

template <RasterOp Op>
inline void Combine(uint8_t& d, uint8_t s) {
    if constexpr (Op == RasterOp::Copy) d = s;
    else if constexpr (Op == RasterOp::And) d &= s;
    else d |= s;
}

// Combines colour `c` into one 24-bit pixel.
template <RasterOp Op>
inline void CombinePixel(uint8_t* out, RasterColor c) {
    Combine<Op>(out[0], static_cast<uint8_t>(c));
    Combine<Op>(out[1], static_cast<uint8_t>(c >> 8));
    Combine<Op>(out[2], static_cast<uint8_t>(c >> 16));
}

// Four 24-bit pixels are twelve bytes, three whole 32-bit words, which are combined a word at
// a time. A pixel's bytes (blue, green, red) are its colour's low three bytes in memory order,
// so the colours, whose top byte is 0 as every table entry's is, are packed straight into
// little-endian words. The words do not overlap: writing one word per pixel instead would
// read bytes the previous pixel's write has just stored, which the processor cannot forward
// and must wait for.
static_assert(std::endian::native == std::endian::little, "24-bit pixels are packed as little-endian words");

template <RasterOp Op>
inline void CombineFour(uint8_t* out, RasterColor c0, RasterColor c1, RasterColor c2, RasterColor c3) {
    const uint32_t packed[3] = {c0 | (c1 << 24), (c1 >> 8) | (c2 << 16), (c2 >> 16) | (c3 << 8)};
    for (int k = 0; k < 3; ++k) {
        uint32_t word;
        std::memcpy(&word, out + 4 * k, sizeof word);
        if constexpr (Op == RasterOp::Copy) word = packed[k];
        else if constexpr (Op == RasterOp::And) word &= packed[k];
        else word |= packed[k];
        std::memcpy(out + 4 * k, &word, sizeof word);
    }
}

// One row of a copy into 24 bits. The source's depth and table come as values: the row loops
// then keep them in registers, where writes through `out` (bytes may alias anything) would
// otherwise make the compiler read them again for every pixel.
template <RasterOp Op>
void CopyRow24(uint8_t* out, int src_bits, std::span<const RasterColor> table, const uint8_t* in, int sx, int w) {
    if (src_bits == 24) {
        const uint8_t* s = in + 3 * sx;
        if constexpr (Op == RasterOp::Copy) {
            std::memcpy(out, s, static_cast<size_t>(w) * 3);
        } else {
            for (int i = 0; i < 3 * w; ++i) Combine<Op>(out[i], s[i]);
        }
    } else if (src_bits == 8) {
        const uint8_t* s = in + sx;
        int i = 0;
        for (; i + 4 <= w; i += 4) CombineFour<Op>(out + 3 * i, table[s[i]], table[s[i + 1]], table[s[i + 2]], table[s[i + 3]]);
        for (; i < w; ++i) CombinePixel<Op>(out + 3 * i, table[s[i]]);
    } else {
        // Masks are mostly whole bytes of black or white, so the row goes a source byte (eight
        // pixels) at a time; the pixels before the first whole byte go one at a time, those
        // after the last one four at a time, then one at a time.
        const RasterColor black = table[0], white = table[1];
        auto color = [&](int i) { return ReadBit(in, sx + i) ? white : black; };
        int i = 0;
        for (; i < w && ((sx + i) & 7) != 0; ++i) CombinePixel<Op>(out + 3 * i, color(i));
        const uint8_t* bytes = in + ((sx + i) >> 3);
        for (; i + 8 <= w; i += 8) {
            const uint8_t byte = *bytes++;
            uint8_t* eight = out + 3 * i;
            const RasterColor uniform = byte == 0xFF ? white : black;
            if ((byte == 0 || byte == 0xFF) && (uniform == RasterBlack || uniform == RasterWhite)) {
                // AND with white and OR with black leave the pixels as they are; AND with
                // black, OR with white and a copy leave every byte 0 or every byte 0xFF.
                const bool set = uniform == RasterWhite;
                if (Op == RasterOp::Copy || (Op == RasterOp::And) != set) std::memset(eight, set ? 0xFF : 0x00, 24);
            } else {
                auto c = [&](int k) { return (byte >> (7 - k)) & 1 ? white : black; };
                CombineFour<Op>(eight, c(0), c(1), c(2), c(3));
                CombineFour<Op>(eight + 12, c(4), c(5), c(6), c(7));
            }
        }
        if (i + 4 <= w) {
            CombineFour<Op>(out + 3 * i, color(i), color(i + 1), color(i + 2), color(i + 3));
            i += 4;
        }
        for (; i < w; ++i) CombinePixel<Op>(out + 3 * i, color(i));
    }
}

// Writes w bits into a 1-bit row from pixel dx on, a destination byte at a time: the byte's
// bits are gathered from `bit_of(i)` (0 or 1 for pixel i of the run), then merged under a
// mask of the bits the run covers, so the bits around the run keep their values.
template <RasterOp Op, class BitOf>
inline void WriteBits(uint8_t* out, int dx, int w, BitOf bit_of) {
    int i = 0;
    while (i < w) {
        const int x = dx + i;
        const int first = x & 7;  // the first bit covered, counted from the byte's top bit
        const int count = std::min(8 - first, w - i);
        uint8_t bits = 0;
        if (count == 8) {
            // A whole byte, the usual case: a loop of fixed length, which the compiler unrolls.
            for (int k = 0; k < 8; ++k) bits = static_cast<uint8_t>((bits << 1) | bit_of(i + k));
        } else {
            for (int k = 0; k < count; ++k) bits |= static_cast<uint8_t>(bit_of(i + k) << (7 - first - k));
        }
        const uint8_t covered = static_cast<uint8_t>((0xFF >> first) & ~(0xFF >> (first + count)));
        uint8_t& byte = out[x >> 3];
        if constexpr (Op == RasterOp::Copy) byte = static_cast<uint8_t>((byte & ~covered) | bits);
        else if constexpr (Op == RasterOp::And) byte &= static_cast<uint8_t>(bits | ~covered);
        else byte |= bits;
        i += count;
    }
}

// One row of a copy into 1 bit: white is 1.
template <RasterOp Op>
void CopyRow1(uint8_t* out, int dx, int src_bits, std::span<const RasterColor> table, const uint8_t* in, int sx,
              int w) {
    if (src_bits == 8) {
        const uint8_t* s = in + sx;
        WriteBits<Op>(out, dx, w, [&](int i) { return table[s[i]] == RasterWhite ? 1 : 0; });
    } else if (src_bits == 1) {
        WriteBits<Op>(out, dx, w, [&](int i) { return static_cast<int>(ReadBit(in, sx + i)); });
    } else {
        WriteBits<Op>(out, dx, w, [&](int i) { return ReadColor24(in + 3 * (sx + i)) == RasterWhite ? 1 : 0; });
    }
}

// The copy of BitBlt once both rectangles are clipped; one loop per pair of depths, since
// this runs for every frame the control shows.
template <RasterOp Op>
void CopyRowsOp(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy) {
    const int src_bits = src.Bits();
    const int dst_bits = dst.Bits();
    const auto table = src.ColorTable();
    for (int j = 0; j < h; ++j) {
        uint8_t* out = dst.Row(dy + j);
        const uint8_t* in = src.Row(sy + j);
        if (dst_bits == 24) {
            CopyRow24<Op>(out + 3 * dx, src_bits, table, in, sx, w);
        } else if (dst_bits == 1) {
            CopyRow1<Op>(out, dx, src_bits, table, in, sx, w);
        } else if (src_bits == 8) {
            for (int i = 0; i < w; ++i) Combine<Op>(out[dx + i], in[sx + i]);
        }
    }
}

void CopyRows(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op) {
    switch (op) {
    case RasterOp::Copy: CopyRowsOp<RasterOp::Copy>(dst, dx, dy, w, h, src, sx, sy); break;
    case RasterOp::And: CopyRowsOp<RasterOp::And>(dst, dx, dy, w, h, src, sx, sy); break;
    case RasterOp::Paint: CopyRowsOp<RasterOp::Paint>(dst, dx, dy, w, h, src, sx, sy); break;
    }
}

// Clips a w x h copy from (sx, sy) to (dx, dy) to both bitmaps; false when nothing is left.
bool ClipCopy(const Bitmap& dst, int& dx, int& dy, int& w, int& h, const Bitmap& src, int& sx, int& sy) {
    auto clip_axis = [](int& d, int& s, int& len, int dst_len, int src_len) {
        const int lead = std::max({0, -d, -s});
        d += lead;
        s += lead;
        len -= lead;
        len = std::min({len, dst_len - d, src_len - s});
        return len > 0;
    };
    return clip_axis(dx, sx, w, dst.Width(), src.Width()) && clip_axis(dy, sy, h, dst.Height(), src.Height());
}

// True when the source rectangle, walked backwards along an axis of negative extent, lies wholly
// inside its bitmap.
bool SourceInside(const Bitmap& src, const RasterRect& from) {
    const int64_t across = std::abs(static_cast<int64_t>(from.width));
    const int64_t down = std::abs(static_cast<int64_t>(from.height));
    const int64_t x_first = from.width > 0 ? from.x : from.x - across + 1;
    const int64_t y_first = from.height > 0 ? from.y : from.y - down + 1;
    return x_first >= 0 && y_first >= 0 && x_first + across <= src.Width() && y_first + down <= src.Height();
}

// Source offsets (0 .. |extent| - 1) that feed destination cell i of n cells: the nearest one,
// or with `box` every one the cell covers.
struct SourceSpan {
    int first = 0, end = 0;
};

std::vector<SourceSpan> MapAxis(int n, int extent, bool box) {
    std::vector<SourceSpan> spans(static_cast<size_t>(n));
    const int64_t len = std::abs(static_cast<int64_t>(extent));
    for (int i = 0; i < n; ++i) {
        if (box) {
            const int64_t first = i * len / n;
            const int64_t end = std::max(first + 1, ((i + 1) * len + n - 1) / n);
            spans[i] = {static_cast<int>(first), static_cast<int>(end)};
        } else {
            const int64_t nearest = (2 * i + 1) * len / (2 * static_cast<int64_t>(n));
            spans[i] = {static_cast<int>(nearest), static_cast<int>(nearest + 1)};
        }
    }
    return spans;
}

// Halftone into 24 bits of a source rectangle that lies wholly inside its bitmap: the three
// channels of a pixel packed into one 64-bit word, 21 bits each, so that a box of samples
// is summed with one addition per sample. False (nothing done) when the rectangle reaches
// outside the source or a box is too large for the packing.
bool HalftoneInside(Bitmap& dst, const RasterRect& to, const Bitmap& src, const RasterRect& from,
                    const std::vector<SourceSpan>& columns, const std::vector<SourceSpan>& rows, RasterOp op) {
    if (!SourceInside(src, from)) return false;
    const int across = std::abs(from.width);
    const int down = std::abs(from.height);
    int widest = 0, tallest = 0;
    for (const SourceSpan& c : columns) widest = std::max(widest, c.end - c.first);
    for (const SourceSpan& r : rows) tallest = std::max(tallest, r.end - r.first);
    constexpr int LaneBits = 21;
    constexpr uint64_t Lane = (uint64_t{1} << LaneBits) - 1;
    if (static_cast<int64_t>(widest) * tallest * 255 > static_cast<int64_t>(Lane)) return false;

    const int step_x = from.width > 0 ? 1 : -1;
    const int step_y = from.height > 0 ? 1 : -1;
    const auto table = src.ColorTable();
    // Boxes are summed across first, one line of the source at a time, then down. Only one
    // line is packed at a time: a large source shrunk to a small control would otherwise take
    // eight bytes a pixel for the whole of it.
    std::vector<uint64_t> line(static_cast<size_t>(across));
    std::vector<uint64_t> across_sums(static_cast<size_t>(down) * to.width);
    for (int l = 0; l < down; ++l) {
        const uint8_t* in = src.Row(from.y + step_y * l);
        for (int k = 0; k < across; ++k) {
            const int sx = from.x + step_x * k;
            const RasterColor c = src.Bits() == 24 ? ReadColor24(in + 3 * sx)
                                  : src.Bits() == 8 ? table[in[sx]]
                                                    : table[ReadBit(in, sx)];
            line[k] = (c & 0xFF) | (uint64_t{(c >> 8) & 0xFF} << LaneBits) | (uint64_t{(c >> 16) & 0xFF} << (2 * LaneBits));
        }
        uint64_t* sums = across_sums.data() + static_cast<size_t>(l) * to.width;
        for (int i = 0; i < to.width; ++i) {
            uint64_t sum = 0;
            for (int k = columns[i].first; k < columns[i].end; ++k) sum += line[k];
            sums[i] = sum;
        }
    }
    std::vector<uint32_t> reciprocals(static_cast<size_t>(widest) * tallest + 1);
    for (size_t n = 1; n < reciprocals.size(); ++n) reciprocals[n] = static_cast<uint32_t>(((1u << 16) + n - 1) / n);
    std::vector<uint64_t> box(to.width);
    for (int j = 0; j < to.height; ++j) {
        const int y = to.y + j;
        if (y < 0 || y >= dst.Height()) continue;
        std::fill(box.begin(), box.end(), uint64_t{0});
        for (int l = rows[j].first; l < rows[j].end; ++l) {
            const uint64_t* sums = across_sums.data() + static_cast<size_t>(l) * to.width;
            for (int i = 0; i < to.width; ++i) box[i] += sums[i];
        }
        const int tall = rows[j].end - rows[j].first;
        uint8_t* row = dst.Row(y);
        for (int i = 0; i < to.width; ++i) {
            const int x = to.x + i;
            if (x < 0 || x >= dst.Width()) continue;
            const uint32_t reciprocal = reciprocals[tall * (columns[i].end - columns[i].first)];
            auto mean = [&](uint64_t lane) {
                return std::min<uint32_t>(static_cast<uint32_t>(((lane & Lane) * reciprocal) >> 16), 255);
            };
            const uint64_t sum = box[i];
            WriteColor(row + 3 * x, mean(sum) | (mean(sum >> LaneBits) << 8) | (mean(sum >> (2 * LaneBits)) << 16), op);
        }
    }
    return true;
}

// The destination cells 0 .. n - 1 of one axis whose source cell, origin + step x cell, lies
// inside a source of `limit` cells: [first, end), false when there are none.
bool CellsInside(int origin, int step, int n, int limit, int& first, int& end) {
    const int64_t o = origin;  // an origin far off either side must not wrap round
    const int64_t lo = step > 0 ? -o : o - (limit - 1);
    const int64_t hi = step > 0 ? int64_t{limit} - o : o + 1;
    first = static_cast<int>(std::clamp<int64_t>(lo, 0, n));
    end = static_cast<int>(std::clamp<int64_t>(hi, 0, n));
    return first < end;
}

// A rectangle of whole bytes a pixel mirrored onto itself, wholly inside its bitmap: rows
// trade places with their mirror rows and are turned round as they go, with no copy of the
// whole rectangle (a GIF's frame strip is mirrored so, and may be megabytes). False, with
// nothing done, for any other mirror.
bool TurnInPlace(Bitmap& bitmap, const RasterRect& to, const RasterRect& from) {
    const int x0 = from.width > 0 ? from.x : from.x + from.width + 1;
    const int y0 = from.height > 0 ? from.y : from.y + from.height + 1;
    if (bitmap.Bits() == 1 || to.x != x0 || to.y != y0 || !SourceInside(bitmap, from)) return false;
    const int bytes = bitmap.Bits() / 8;
    const size_t row_bytes = static_cast<size_t>(to.width) * bytes;
    const bool across = from.width < 0;
    auto turn_across = [&](uint8_t* row) {
        if (!across) return;
        for (uint8_t *left = row, *right = row + row_bytes - bytes; left < right; left += bytes, right -= bytes) {
            for (int k = 0; k < bytes; ++k) {
                const uint8_t kept = left[k];
                left[k] = right[k];
                right[k] = kept;
            }
        }
    };
    if (from.height > 0) {
        for (int j = 0; j < to.height; ++j) turn_across(bitmap.Row(y0 + j) + static_cast<size_t>(x0) * bytes);
        return true;
    }
    std::vector<uint8_t> kept(row_bytes);
    for (int j = 0, k = to.height - 1; j <= k; ++j, --k) {
        uint8_t* top = bitmap.Row(y0 + j) + static_cast<size_t>(x0) * bytes;
        uint8_t* bottom = bitmap.Row(y0 + k) + static_cast<size_t>(x0) * bytes;
        if (j != k) {
            std::memcpy(kept.data(), top, row_bytes);
            std::memcpy(top, bottom, row_bytes);
            std::memcpy(bottom, kept.data(), row_bytes);
            turn_across(bottom);
        }
        turn_across(top);
    }
    return true;
}

// A stretch that keeps the size and only mirrors: each destination pixel takes one source
// pixel, and those outside the source are left alone. The part of the source rectangle inside
// its bitmap is turned the right way round into a bitmap of its own, which a plain copy draws.
void MirrorBlt(Bitmap& dst, const RasterRect& to, const Bitmap& src, const RasterRect& from, RasterOp op) {
    const int step_x = from.width > 0 ? 1 : -1;
    const int step_y = from.height > 0 ? 1 : -1;
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    if (!CellsInside(from.x, step_x, to.width, src.Width(), i0, i1) ||
        !CellsInside(from.y, step_y, to.height, src.Height(), j0, j1)) {
        return;
    }
    const int w = i1 - i0, h = j1 - j0;
    Bitmap turned;
    if (!turned.Allocate(w, h, src.Bits())) return;
    turned.SetColorTable(src.ColorTable());
    const int sx0 = from.x + step_x * i0;
    for (int j = 0; j < h; ++j) {
        const uint8_t* in = src.Row(from.y + step_y * (j0 + j));
        uint8_t* out = turned.Row(j);
        if (step_x > 0 && src.Bits() != 1) {
            std::memcpy(out, in + sx0 * (src.Bits() / 8), static_cast<size_t>(w) * (src.Bits() / 8));
        } else if (src.Bits() == 8) {
            for (int i = 0; i < w; ++i) out[i] = in[sx0 - i];
        } else if (src.Bits() == 24) {
            for (int i = 0; i < w; ++i) std::memcpy(out + 3 * i, in + 3 * (sx0 - i), 3);
        } else {
            for (int i = 0; i < w; ++i) WriteBit(out, i, ReadBit(in, sx0 + step_x * i), RasterOp::Copy);
        }
    }
    BitBlt(dst, to.x + i0, to.y + j0, w, h, turned, 0, 0, op);
}

}  // namespace

bool Bitmap::Fits(int width, int height, int bits) {
    if (width < 1 || height < 1 || (bits != 1 && bits != 8 && bits != 24)) return false;
    if (static_cast<size_t>(width) > (std::numeric_limits<int>::max() - 31) / static_cast<size_t>(bits)) return false;
    return static_cast<size_t>(DibStride(bits, width)) * static_cast<size_t>(height) <= MaxBytes;
}

bool Bitmap::Allocate(int width, int height, int bits) {
    Release();
    if (!Fits(width, height, bits)) return false;
    const int row = DibStride(bits, width);
    width_ = width;
    height_ = height;
    bits_ = bits;
    stride_ = row;
    const size_t size = static_cast<size_t>(row) * height;
    pixels_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!pixels_) {
        Release();
        return false;
    }
    size_ = size;
    table_.fill(RasterBlack);
    if (bits == 1) {
        table_[1] = RasterWhite;
    } else if (bits == 8) {
        for (int i = 0; i < 256; ++i) table_[i] = static_cast<RasterColor>(i * 0x010101);
    }
    return true;
}

void Bitmap::Release() {
    width_ = height_ = bits_ = stride_ = 0;
    pixels_.reset();
    size_ = 0;
    table_.fill(RasterBlack);
}

std::span<const RasterColor> Bitmap::ColorTable() const {
    const size_t n = bits_ == 1 ? 2 : bits_ == 8 ? 256 : 0;
    return {table_.data(), n};
}

void Bitmap::SetColorTable(std::span<const RasterColor> colors, int first) {
    const int64_t n = bits_ == 1 ? 2 : bits_ == 8 ? 256 : 0;
    // The entries of `colors` that land inside the table, worked out once: the copy is then
    // one plain loop, which runs every time a frame with its own colours is drawn.
    const int64_t from = std::max<int64_t>(0, -int64_t{first});
    const int64_t to = std::min<int64_t>(static_cast<int64_t>(colors.size()), n - first);
    for (int64_t i = from; i < to; ++i) table_[first + i] = colors[i] & 0xFFFFFF;
}

uint32_t Bitmap::ValueAt(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (bits_) {
    case 24: return ReadColor24(row + 3 * x);
    case 8: return row[x];
    default: return ReadBit(row, x);
    }
}

RasterColor Bitmap::ColorAt(int x, int y) const {
    return bits_ == 24 ? ValueAt(x, y) : table_[ValueAt(x, y)];
}

void BitBlt(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op) {
    if (dst.Empty() || src.Empty()) return;
    if (dst.Bits() == 8 && src.Bits() != 8) return;
    if (!ClipCopy(dst, dx, dy, w, h, src, sx, sy)) return;
    if (&dst == &src) {
        // Within one bitmap the rectangles may overlap: read the source before writing.
        Bitmap copy;
        if (!copy.Allocate(w, h, src.Bits())) return;
        copy.SetColorTable(src.ColorTable());
        CopyRows(copy, 0, 0, w, h, src, sx, sy, RasterOp::Copy);
        CopyRows(dst, dx, dy, w, h, copy, 0, 0, op);
        return;
    }
    CopyRows(dst, dx, dy, w, h, src, sx, sy, op);
}

void StretchBlt(Bitmap& dst, const RasterRect& to, const Bitmap& src, const RasterRect& from, RasterOp op,
                StretchMode mode) {
    if (dst.Empty() || src.Empty() || to.width < 1 || to.height < 1 || from.width == 0 || from.height == 0) return;
    if (dst.Bits() == 8 && src.Bits() != 8) return;
    if (to.width == from.width && to.height == from.height) {
        // Same size and upright: a plain copy.
        BitBlt(dst, to.x, to.y, to.width, to.height, src, from.x, from.y, op);
        return;
    }
    // Keeping the size, the copy only mirrors; it reads the whole source rectangle before it
    // writes, so in place too when the rectangle lies inside the bitmap.
    const bool mirror = std::abs(int64_t{from.width}) == to.width && std::abs(int64_t{from.height}) == to.height;
    if (mirror && &dst == &src && op == RasterOp::Copy && TurnInPlace(dst, to, from)) return;
    if (mirror && (&dst != &src || SourceInside(src, from))) {
        MirrorBlt(dst, to, src, from, op);
        return;
    }
    if (&dst == &src) {
        // Mirroring in place: read the whole source rectangle before writing any of it.
        const int x0 = from.width > 0 ? from.x : from.x + from.width + 1;
        const int y0 = from.height > 0 ? from.y : from.y + from.height + 1;
        Bitmap copy;
        if (!copy.Allocate(std::abs(from.width), std::abs(from.height), src.Bits())) return;
        copy.SetColorTable(src.ColorTable());
        BitBlt(copy, 0, 0, copy.Width(), copy.Height(), src, x0, y0, RasterOp::Copy);
        const RasterRect local{from.width > 0 ? 0 : copy.Width() - 1, from.height > 0 ? 0 : copy.Height() - 1,
                               from.width, from.height};
        StretchBlt(dst, to, copy, local, op, mode);
        return;
    }
    const bool box = mode == StretchMode::Halftone && dst.Bits() == 24 &&
                     (std::abs(from.width) != to.width || std::abs(from.height) != to.height);
    const auto columns = MapAxis(to.width, from.width, box);
    const auto rows = MapAxis(to.height, from.height, box);
    if (box && HalftoneInside(dst, to, src, from, columns, rows, op)) return;
    // The source rectangle read once, as the destination takes its values; samples outside
    // the source are marked and skipped.
    constexpr uint32_t Inside = 0x80000000u;
    const int across = std::abs(from.width);
    const int down = std::abs(from.height);
    const int step_x = from.width > 0 ? 1 : -1;
    const int step_y = from.height > 0 ? 1 : -1;
    std::vector<uint32_t> values(static_cast<size_t>(across) * down, 0);
    for (int l = 0; l < down; ++l) {
        const int sy = from.y + step_y * l;
        if (sy < 0 || sy >= src.Height()) continue;
        uint32_t* row = values.data() + static_cast<size_t>(l) * across;
        const uint8_t* in = src.Row(sy);
        const auto table = src.ColorTable();
        for (int k = 0; k < across; ++k) {
            const int sx = from.x + step_x * k;
            if (sx < 0 || sx >= src.Width()) continue;
            if (dst.Bits() != 24) {
                row[k] = ValueFor(dst.Bits(), src, sx, sy) | Inside;
            } else if (src.Bits() == 24) {
                row[k] = ReadColor24(in + 3 * sx) | Inside;
            } else {
                row[k] = table[src.Bits() == 8 ? in[sx] : ReadBit(in, sx)] | Inside;
            }
        }
    }
    uint32_t divisor = 1, reciprocal = 1u << 16;
    for (int j = 0; j < to.height; ++j) {
        const int y = to.y + j;
        if (y < 0 || y >= dst.Height()) continue;
        for (int i = 0; i < to.width; ++i) {
            const int x = to.x + i;
            if (x < 0 || x >= dst.Width()) continue;
            uint32_t sum_b = 0, sum_g = 0, sum_r = 0, samples = 0, value = 0;
            for (int l = rows[j].first; l < rows[j].end; ++l) {
                const uint32_t* row = values.data() + static_cast<size_t>(l) * across;
                for (int k = columns[i].first; k < columns[i].end; ++k) {
                    if (!(row[k] & Inside)) continue;
                    value = row[k] & ~Inside;
                    sum_b += value & 0xFF;
                    sum_g += (value >> 8) & 0xFF;
                    sum_r += (value >> 16) & 0xFF;
                    ++samples;
                }
            }
            if (samples == 0) continue;
            if (box) {
                // The mean by a fixed-point reciprocal, worked out again only when the number
                // of samples changes.
                if (samples != divisor) {
                    divisor = samples;
                    reciprocal = ((1u << 16) + samples - 1) / samples;
                }
                auto mean = [&](uint32_t sum) { return std::min<uint32_t>((sum * reciprocal) >> 16, 255); };
                value = mean(sum_b) | (mean(sum_g) << 8) | (mean(sum_r) << 16);
            }
            PutValue(dst, x, y, value, op);
        }
    }
}

void FillRect(Bitmap& dst, const RasterRect& rect, RasterColor color) {
    if (dst.Empty()) return;
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.width, dst.Width()), y1 = std::min(rect.y + rect.height, dst.Height());
    if (x0 >= x1 || y0 >= y1) return;
    if (dst.Bits() == 24) {
        // The first row is written pixel by pixel, the others copied from it.
        uint8_t* first = dst.Row(y0) + 3 * x0;
        for (int x = 0; x < x1 - x0; ++x) WriteColor(first + 3 * x, color, RasterOp::Copy);
        for (int y = y0 + 1; y < y1; ++y) std::memcpy(dst.Row(y) + 3 * x0, first, static_cast<size_t>(x1 - x0) * 3);
        return;
    }
    // The nearest table entry by the sum of channel differences.
    const auto table = dst.ColorTable();
    uint8_t value = 0;
    int best = std::numeric_limits<int>::max();
    for (size_t i = 0; i < table.size(); ++i) {
        int distance = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            distance += std::abs(static_cast<int>((table[i] >> shift) & 0xFF) - static_cast<int>((color >> shift) & 0xFF));
        }
        if (distance < best) {
            best = distance;
            value = static_cast<uint8_t>(i);
        }
    }
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = dst.Row(y);
        if (dst.Bits() == 8) {
            std::memset(row + x0, value, static_cast<size_t>(x1 - x0));
            continue;
        }
        // Whole bytes at once between the partly covered first and last bytes, which take
        // their bits under a mask.
        const int whole_from = std::min(x1, (x0 + 7) & ~7);
        const int whole_to = std::max(whole_from, x1 & ~7);
        auto bit = [value](int) { return value; };
        WriteBits<RasterOp::Copy>(row, x0, whole_from - x0, bit);
        std::memset(row + whole_from / 8, value ? 0xFF : 0x00, static_cast<size_t>(whole_to - whole_from) / 8);
        WriteBits<RasterOp::Copy>(row, whole_to, x1 - whole_to, bit);
    }
}

}  // namespace hovk
