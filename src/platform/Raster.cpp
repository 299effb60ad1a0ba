// Bitmaps and the blitter: see Raster.h.
#include "platform/Raster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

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

// The copy of BitBlt once both rectangles are clipped; one loop per pair of depths, since
// this runs for every frame the control shows.
void CopyRows(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op) {
    const auto table = src.ColorTable();
    for (int j = 0; j < h; ++j) {
        uint8_t* out = dst.Row(dy + j);
        const uint8_t* in = src.Row(sy + j);
        if (dst.Bits() == 24) {
            uint8_t* o = out + 3 * dx;
            if (src.Bits() == 24) {
                const uint8_t* s = in + 3 * sx;
                if (op == RasterOp::Copy) {
                    std::memmove(o, s, static_cast<size_t>(w) * 3);
                } else {
                    for (int i = 0; i < 3 * w; ++i) o[i] = op == RasterOp::And ? (o[i] & s[i]) : (o[i] | s[i]);
                }
            } else if (src.Bits() == 8) {
                for (int i = 0; i < w; ++i) WriteColor(o + 3 * i, table[in[sx + i]], op);
            } else {
                for (int i = 0; i < w; ++i) WriteColor(o + 3 * i, table[ReadBit(in, sx + i)], op);
            }
        } else if (dst.Bits() == 1) {
            for (int i = 0; i < w; ++i) {
                uint8_t bit;
                if (src.Bits() == 1) bit = ReadBit(in, sx + i);
                else if (src.Bits() == 8) bit = table[in[sx + i]] == RasterWhite;
                else bit = ReadColor24(in + 3 * (sx + i)) == RasterWhite;
                WriteBit(out, dx + i, bit, op);
            }
        } else if (src.Bits() == 8) {
            for (int i = 0; i < w; ++i) WriteIndex(out[dx + i], in[sx + i], op);
        }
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

}  // namespace

bool Bitmap::Allocate(int width, int height, int bits) {
    Release();
    if (width < 1 || height < 1 || (bits != 1 && bits != 8 && bits != 24)) return false;
    if (static_cast<size_t>(width) > (std::numeric_limits<int>::max() - 31) / static_cast<size_t>(bits)) return false;
    const int row = DibStride(bits, width);
    if (static_cast<size_t>(row) * static_cast<size_t>(height) > MaxBytes) return false;
    width_ = width;
    height_ = height;
    bits_ = bits;
    stride_ = row;
    pixels_.assign(static_cast<size_t>(row) * height, 0);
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
    pixels_ = {};
    table_.fill(RasterBlack);
}

std::span<const RasterColor> Bitmap::ColorTable() const {
    const size_t n = bits_ == 1 ? 2 : bits_ == 8 ? 256 : 0;
    return {table_.data(), n};
}

void Bitmap::SetColorTable(std::span<const RasterColor> colors, int first) {
    const int n = bits_ == 1 ? 2 : bits_ == 8 ? 256 : 0;
    for (size_t i = 0; i < colors.size() && first + static_cast<int>(i) < n; ++i) {
        if (first + static_cast<int>(i) >= 0) table_[first + i] = colors[i] & 0xFFFFFF;
    }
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
    const int step_x = from.width > 0 ? 1 : -1;
    const int step_y = from.height > 0 ? 1 : -1;
    for (int j = 0; j < to.height; ++j) {
        const int y = to.y + j;
        if (y < 0 || y >= dst.Height()) continue;
        for (int i = 0; i < to.width; ++i) {
            const int x = to.x + i;
            if (x < 0 || x >= dst.Width()) continue;
            uint32_t sum_b = 0, sum_g = 0, sum_r = 0, samples = 0, value = 0;
            for (int l = rows[j].first; l < rows[j].end; ++l) {
                const int sy = from.y + step_y * l;
                if (sy < 0 || sy >= src.Height()) continue;
                for (int k = columns[i].first; k < columns[i].end; ++k) {
                    const int sx = from.x + step_x * k;
                    if (sx < 0 || sx >= src.Width()) continue;
                    value = ValueFor(dst.Bits(), src, sx, sy);
                    if (box) {
                        sum_b += value & 0xFF;
                        sum_g += (value >> 8) & 0xFF;
                        sum_r += (value >> 16) & 0xFF;
                    }
                    ++samples;
                }
            }
            if (samples == 0) continue;
            if (box) {
                const uint32_t half = samples / 2;
                value = ((sum_b + half) / samples) | (((sum_g + half) / samples) << 8) |
                        (((sum_r + half) / samples) << 16);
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
    uint32_t value = color & 0xFFFFFF;
    if (dst.Bits() != 24) {
        // The nearest table entry by the sum of channel differences.
        const auto table = dst.ColorTable();
        int best = std::numeric_limits<int>::max();
        for (size_t i = 0; i < table.size(); ++i) {
            int distance = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                distance += std::abs(static_cast<int>((table[i] >> shift) & 0xFF) - static_cast<int>((color >> shift) & 0xFF));
            }
            if (distance < best) {
                best = distance;
                value = static_cast<uint32_t>(i);
            }
        }
    }
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) PutValue(dst, x, y, value, RasterOp::Copy);
    }
}

}  // namespace hovk
