// The raster layer: bitmap rows and tables, copies between depths with each operation,
// clipping, mirroring in place, halftone stretching and fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "platform/Raster.h"

namespace hovk {
namespace {

Bitmap Make(int width, int height, int bits) {
    Bitmap b;
    EXPECT_TRUE(b.Allocate(width, height, bits));
    return b;
}

TEST(Raster, RowsArePaddedToWholeWords) {
    EXPECT_EQ(DibStride(1, 33), 8);
    EXPECT_EQ(DibStride(8, 10), 12);
    EXPECT_EQ(DibStride(24, 5), 16);
    EXPECT_EQ(Make(33, 2, 1).Stride(), 8);
    Bitmap refused;
    EXPECT_FALSE(refused.Allocate(0, 5, 8));
    EXPECT_FALSE(refused.Allocate(5, 5, 4));
    EXPECT_FALSE(refused.Allocate(65536, 65536, 24));
    EXPECT_TRUE(refused.Empty());
    // Fits answers as Allocate would, without allocating.
    struct Case {
        int width, height, bits;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{0, 5, 8}, Case{5, 0, 8}, Case{5, 5, 4}, Case{65536, 65536, 24},
                          Case{0x7FFFFFFF, 1, 24}, Case{9362, 9362, 24}, Case{9363, 9363, 24}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.bits);
        Bitmap b;
        EXPECT_EQ(Bitmap::Fits(c.width, c.height, c.bits), b.Allocate(c.width, c.height, c.bits));
    }
}

TEST(Raster, CopiesBetweenDepthsThroughColourTables) {
    Bitmap indexes = Make(3, 1, 8);
    indexes.Row(0)[0] = 0;
    indexes.Row(0)[1] = 1;
    indexes.Row(0)[2] = 2;
    const RasterColor table[] = {0x0000FF, 0xFFFFFF, 0x00FF00};
    indexes.SetColorTable(table);

    struct Case {
        const char* name;
        RasterOp op;
        RasterColor start;
        std::vector<RasterColor> expected;
    };
    const Case cases[] = {
        {"copy", RasterOp::Copy, 0x808080, {0x0000FF, 0xFFFFFF, 0x00FF00}},
        {"and", RasterOp::And, 0x0F0F0F, {0x00000F, 0x0F0F0F, 0x000F00}},
        {"or", RasterOp::Paint, 0x100000, {0x1000FF, 0xFFFFFF, 0x10FF00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap target = Make(3, 1, 24);
        FillRect(target, {0, 0, 3, 1}, c.start);
        BitBlt(target, 0, 0, 3, 1, indexes, 0, 0, c.op);
        EXPECT_EQ((std::vector<RasterColor>{target.ColorAt(0, 0), target.ColorAt(1, 0), target.ColorAt(2, 0)}),
                  c.expected);
    }

    // Into one bit: white becomes 1, every other colour 0; AND then only clears bits.
    Bitmap mask = Make(3, 1, 1);
    FillRect(mask, {0, 0, 3, 1}, RasterWhite);
    BitBlt(mask, 0, 0, 3, 1, indexes, 0, 0, RasterOp::And);
    EXPECT_EQ(mask.ValueAt(0, 0), 0u);
    EXPECT_EQ(mask.ValueAt(1, 0), 1u);
    EXPECT_EQ(mask.ValueAt(2, 0), 0u);
    // And out of one bit, through the black-and-white table.
    Bitmap target = Make(3, 1, 24);
    FillRect(target, {0, 0, 3, 1}, 0x123456);
    BitBlt(target, 0, 0, 3, 1, mask, 0, 0, RasterOp::And);
    EXPECT_EQ(target.ColorAt(0, 0), 0u);
    EXPECT_EQ(target.ColorAt(1, 0), 0x123456u);
}

// One pixel of `src` written into (x, y) of `dst` as the header describes a copy.
void ModelPut(Bitmap& dst, int x, int y, const Bitmap& src, int sx, int sy, RasterOp op) {
    uint32_t value = 0, mask = 0;
    switch (dst.Bits()) {
    case 24: value = src.ColorAt(sx, sy); mask = 0xFFFFFF; break;
    case 8: value = src.ValueAt(sx, sy); mask = 0xFF; break;
    default:
        value = src.Bits() == 1 ? src.ValueAt(sx, sy) : src.ColorAt(sx, sy) == RasterWhite;
        mask = 1;
    }
    const uint32_t old = dst.ValueAt(x, y);
    const uint32_t result = op == RasterOp::Copy ? value : op == RasterOp::And ? old & value : old | value;
    uint8_t* row = dst.Row(y);
    if (dst.Bits() == 24) {
        for (int k = 0; k < 3; ++k) row[3 * x + k] = static_cast<uint8_t>(result >> (8 * k));
    } else if (dst.Bits() == 8) {
        row[x] = static_cast<uint8_t>(result);
    } else {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        row[x >> 3] = (result & mask) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
    }
}

// Every pixel written on its own, as the header describes a copy; the blitter's row loops must
// give the same bytes, the rows' padding and every bit outside the rectangle untouched.
void ModelBlt(Bitmap& dst, int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy, RasterOp op) {
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) ModelPut(dst, dx + i, dy + j, src, sx + i, sy + j, op);
    }
}

// A bitmap of random bytes; `mostly_runs` makes most bytes all 0 or all 1 bits, as masks are.
// An 8-bit one gets a random table in which a third of the entries are white.
Bitmap RandomBitmap(std::mt19937& gen, int width, int height, int bits, bool mostly_runs) {
    Bitmap b = Make(width, height, bits);
    for (uint8_t& byte : b.Pixels()) {
        byte = mostly_runs && gen() % 4 != 0 ? (gen() % 2 ? 0xFF : 0x00) : static_cast<uint8_t>(gen());
    }
    if (bits == 8) {
        std::vector<RasterColor> table(256);
        for (RasterColor& c : table) c = gen() % 3 == 0 ? RasterWhite : gen() & 0xFFFFFF;
        b.SetColorTable(table);
    }
    return b;
}

TEST(Raster, CopiesMatchThePixelByPixelModel) {
    std::mt19937 gen(7);
    const int depths[] = {1, 8, 24};
    const RasterOp ops[] = {RasterOp::Copy, RasterOp::And, RasterOp::Paint};
    // One-bit tables: the plain black and white, and colours other than those two.
    const std::vector<RasterColor> one_bit_tables[] = {{RasterBlack, RasterWhite}, {0x123456, 0xFEDCBA}};
    for (int dst_bits : depths) {
        for (int src_bits : depths) {
            // An 8-bit target takes indexes from 8-bit sources only: from any other nothing is drawn.
            const bool refused = dst_bits == 8 && src_bits != 8;
            for (RasterOp op : ops) {
                for (int round = 0; round < 40; ++round) {
                    const int w = 1 + static_cast<int>(gen() % 37);
                    const int h = 1 + static_cast<int>(gen() % 3);
                    const int dx = static_cast<int>(gen() % 11), sx = static_cast<int>(gen() % 11);
                    Bitmap src = RandomBitmap(gen, sx + w + static_cast<int>(gen() % 9), h + 1, src_bits, round % 2 == 0);
                    if (src_bits == 1) src.SetColorTable(one_bit_tables[round % 4 == 1]);
                    Bitmap dst = RandomBitmap(gen, dx + w + static_cast<int>(gen() % 9), h + 2, dst_bits, round % 3 == 0);
                    Bitmap expected = Make(dst.Width(), dst.Height(), dst_bits);
                    std::memcpy(expected.Pixels().data(), dst.Pixels().data(), dst.Pixels().size());
                    SCOPED_TRACE(testing::Message() << src_bits << " into " << dst_bits << " bits, op "
                                                    << static_cast<int>(op) << ", w " << w << ", dx " << dx << ", sx " << sx);
                    if (!refused) ModelBlt(expected, dx, 1, w, h, src, sx, 0, op);
                    BitBlt(dst, dx, 1, w, h, src, sx, 0, op);
                    ASSERT_TRUE(std::equal(dst.Pixels().begin(), dst.Pixels().end(), expected.Pixels().begin()));
                }
            }
        }
    }
}

TEST(Raster, CopiesAreClippedToBothBitmaps) {
    Bitmap source = Make(4, 4, 24);
    FillRect(source, {0, 0, 4, 4}, 0xABCDEF);
    struct Case {
        const char* name;
        int dx, dy, w, h, sx, sy;
        int painted;
    };
    const Case cases[] = {
        {"inside", 1, 1, 2, 2, 0, 0, 4},
        {"off the left and top", -3, -3, 5, 5, 0, 0, 1},
        {"off the right and bottom", 4, 4, 10, 10, 0, 0, 4},
        {"source partly outside", 0, 0, 6, 6, -2, -2, 16},
        {"all outside", 6, 0, 2, 2, 0, 0, 0},
        {"empty", 0, 0, 0, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap target = Make(6, 6, 24);
        BitBlt(target, c.dx, c.dy, c.w, c.h, source, c.sx, c.sy, RasterOp::Copy);
        int painted = 0;
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) painted += target.ColorAt(x, y) == 0xABCDEF;
        }
        EXPECT_EQ(painted, c.painted);
    }
}

TEST(Raster, NegativeSourceExtentsMirrorInPlace) {
    Bitmap strip = Make(8, 2, 8);
    for (int x = 0; x < 8; ++x) {
        strip.Row(0)[x] = static_cast<uint8_t>(x);
        strip.Row(1)[x] = static_cast<uint8_t>(10 + x);
    }
    // Columns 2..5 flipped left to right and top to bottom; the rest stays.
    StretchBlt(strip, {2, 0, 4, 2}, strip, {5, 1, -4, -2}, RasterOp::Copy);
    const uint8_t top[] = {0, 1, 15, 14, 13, 12, 6, 7};
    const uint8_t bottom[] = {10, 11, 5, 4, 3, 2, 16, 17};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(strip.Row(0)[x], top[x]) << x;
        EXPECT_EQ(strip.Row(1)[x], bottom[x]) << x;
    }
}

// A stretch that keeps the size and only mirrors takes, for destination pixel i, the source
// pixel i steps from the source origin, walked backwards along a mirrored axis; source pixels
// outside the source bitmap leave their destination alone. Every depth, operation and
// direction, with rectangles reaching out of both bitmaps and in place.
TEST(Raster, MirrorsMatchThePixelByPixelModel) {
    std::mt19937 gen(11);
    const int depths[] = {1, 8, 24};
    const RasterOp ops[] = {RasterOp::Copy, RasterOp::And, RasterOp::Paint};
    for (int dst_bits : depths) {
        for (int src_bits : depths) {
            const bool refused = dst_bits == 8 && src_bits != 8;  // draws nothing, as a copy does
            for (RasterOp op : ops) {
                for (int round = 0; round < 40; ++round) {
                    const bool in_place = dst_bits == src_bits && round % 5 == 4;
                    const int w = 1 + static_cast<int>(gen() % 37);
                    const int h = 1 + static_cast<int>(gen() % 4);
                    const int sign_x = round % 3 == 2 ? 1 : -1;
                    const int sign_y = round % 3 == 1 ? 1 : -1;
                    Bitmap src = RandomBitmap(gen, w + static_cast<int>(gen() % 9), h + static_cast<int>(gen() % 3), src_bits,
                                              round % 2 == 0);
                    Bitmap other = RandomBitmap(gen, w + static_cast<int>(gen() % 9), h + 2, dst_bits, round % 3 == 0);
                    Bitmap& dst = in_place ? src : other;
                    // Origins a few pixels off either edge of the source, and anywhere on the target.
                    const RasterRect from{static_cast<int>(gen() % (src.Width() + 6)) - 3,
                                          static_cast<int>(gen() % (src.Height() + 4)) - 2, sign_x * w, sign_y * h};
                    const RasterRect to{static_cast<int>(gen() % 7) - 2, static_cast<int>(gen() % 3) - 1, w, h};
                    SCOPED_TRACE(testing::Message() << src_bits << " into " << dst_bits << " bits, op "
                                                    << static_cast<int>(op) << ", from " << from.x << "," << from.y
                                                    << " " << from.width << "x" << from.height << ", to " << to.x << ","
                                                    << to.y << (in_place ? ", in place" : ""));
                    Bitmap expected = Make(dst.Width(), dst.Height(), dst_bits);
                    std::memcpy(expected.Pixels().data(), dst.Pixels().data(), dst.Pixels().size());
                    // In place, the source is read as it was before anything was written; a source
                    // pixel outside the bitmap then reads as 0.
                    Bitmap before = Make(src.Width(), src.Height(), src_bits);
                    std::memcpy(before.Pixels().data(), src.Pixels().data(), src.Pixels().size());
                    before.SetColorTable(src.ColorTable());
                    for (int j = 0; j < h && !refused; ++j) {
                        for (int i = 0; i < w; ++i) {
                            const int x = to.x + i, y = to.y + j;
                            const int sx = from.x + sign_x * i, sy = from.y + sign_y * j;
                            if (x < 0 || y < 0 || x >= dst.Width() || y >= dst.Height()) continue;
                            const bool outside = sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height();
                            if (outside && !in_place) continue;
                            if (outside) {
                                Bitmap zero = Make(1, 1, src_bits);
                                zero.SetColorTable(src.ColorTable());
                                ModelPut(expected, x, y, zero, 0, 0, op);
                            } else {
                                ModelPut(expected, x, y, before, sx, sy, op);
                            }
                        }
                    }
                    StretchBlt(dst, to, src, from, op, round % 2 ? StretchMode::Halftone : StretchMode::ColorOnColor);
                    ASSERT_TRUE(std::equal(dst.Pixels().begin(), dst.Pixels().end(), expected.Pixels().begin()));
                }
            }
        }
    }
}

// A rectangle mirrored onto itself, as a GIF's frame strip is: every depth and direction, odd
// and even sizes, the pixels around it untouched.
TEST(Raster, ARectangleMirroredOntoItselfMatchesThePixelByPixelModel) {
    std::mt19937 gen(5);
    for (int bits : {1, 8, 24}) {
        for (const auto& [sign_x, sign_y] : {std::pair{-1, 1}, std::pair{1, -1}, std::pair{-1, -1}}) {
            for (int w : {1, 2, 5}) {
                for (int h : {1, 2, 3, 4}) {
                    SCOPED_TRACE(testing::Message() << bits << " bits, " << sign_x * w << "x" << sign_y * h);
                    Bitmap bitmap = RandomBitmap(gen, w + 4, h + 3, bits, false);
                    Bitmap before = Make(bitmap.Width(), bitmap.Height(), bits);
                    std::memcpy(before.Pixels().data(), bitmap.Pixels().data(), bitmap.Pixels().size());
                    before.SetColorTable(bitmap.ColorTable());
                    Bitmap expected = Make(bitmap.Width(), bitmap.Height(), bits);
                    std::memcpy(expected.Pixels().data(), bitmap.Pixels().data(), bitmap.Pixels().size());
                    const RasterRect to{2, 1, w, h};
                    const RasterRect from{sign_x < 0 ? to.x + w - 1 : to.x, sign_y < 0 ? to.y + h - 1 : to.y, sign_x * w,
                                          sign_y * h};
                    for (int j = 0; j < h; ++j) {
                        for (int i = 0; i < w; ++i) {
                            ModelPut(expected, to.x + i, to.y + j, before, from.x + sign_x * i, from.y + sign_y * j,
                                     RasterOp::Copy);
                        }
                    }
                    StretchBlt(bitmap, to, bitmap, from, RasterOp::Copy);
                    ASSERT_TRUE(std::equal(bitmap.Pixels().begin(), bitmap.Pixels().end(), expected.Pixels().begin()));
                }
            }
        }
    }
}

// Origins at the ends of the integers' range lie wholly outside any source: nothing is drawn,
// and no offset wraps round on the way.
TEST(Raster, MirrorsFromFarOffTheSourceLeaveTheTargetAlone) {
    constexpr int Low = std::numeric_limits<int>::min(), High = std::numeric_limits<int>::max();
    const RasterRect far[] = {{Low, 0, 4, -2}, {High, 1, -4, 2}, {Low, 1, -4, 2}, {0, Low, -4, -2}, {1, High, 4, -2}};
    for (const RasterRect& from : far) {
        SCOPED_TRACE(testing::Message() << from.x << "," << from.y << " " << from.width << "x" << from.height);
        const Bitmap src = Make(6, 3, 24);
        Bitmap dst = Make(6, 3, 24);
        FillRect(dst, {0, 0, 6, 3}, 0x123456);
        StretchBlt(dst, {0, 0, 4, 2}, src, from, RasterOp::Copy);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.ColorAt(x, y), 0x123456u) << x << "," << y;
        }
    }
}

// The halftone of a large source into a small target, a source line at a time, against the
// mean of each box worked out pixel by pixel; mirrored too.
TEST(Raster, HalftoneBoxesAreTheMeansOfTheirPixels) {
    std::mt19937 gen(13);
    for (int src_bits : {1, 8, 24}) {
        for (int mirrored : {0, 1}) {
            SCOPED_TRACE(testing::Message() << src_bits << " bits" << (mirrored ? ", mirrored" : ""));
            Bitmap src = RandomBitmap(gen, 97, 61, src_bits, false);
            if (src_bits == 1) src.SetColorTable(std::vector<RasterColor>{0x102030, 0xF0E0D0});
            Bitmap target = Make(13, 7, 24);
            const RasterRect from = mirrored ? RasterRect{96, 60, -97, -61} : RasterRect{0, 0, 97, 61};
            StretchBlt(target, {0, 0, 13, 7}, src, from, RasterOp::Copy, StretchMode::Halftone);
            for (int j = 0; j < 7; ++j) {
                for (int i = 0; i < 13; ++i) {
                    // The box of destination cell (i, j): every source cell it covers.
                    const int x0 = i * 97 / 13, x1 = std::max(x0 + 1, ((i + 1) * 97 + 12) / 13);
                    const int y0 = j * 61 / 7, y1 = std::max(y0 + 1, ((j + 1) * 61 + 6) / 7);
                    uint32_t sum[3] = {0, 0, 0};
                    for (int y = y0; y < y1; ++y) {
                        for (int x = x0; x < x1; ++x) {
                            const RasterColor c = mirrored ? src.ColorAt(96 - x, 60 - y) : src.ColorAt(x, y);
                            for (int k = 0; k < 3; ++k) sum[k] += (c >> (8 * k)) & 0xFF;
                        }
                    }
                    const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
                    const uint32_t reciprocal = ((1u << 16) + n - 1) / n;
                    RasterColor mean = 0;
                    for (int k = 0; k < 3; ++k) mean |= std::min<uint32_t>((sum[k] * reciprocal) >> 16, 255) << (8 * k);
                    ASSERT_EQ(target.ColorAt(i, j), mean) << i << "," << j;
                }
            }
        }
    }
}

TEST(Raster, HalftoneAveragesWhatItShrinks) {
    Bitmap source = Make(4, 2, 24);
    FillRect(source, {0, 0, 2, 2}, 0x000000);
    FillRect(source, {2, 0, 2, 2}, 0xFFFFFF);
    FillRect(source, {1, 0, 2, 1}, 0x808080);
    Bitmap target = Make(2, 1, 24);
    StretchBlt(target, {0, 0, 2, 1}, source, {0, 0, 4, 2}, RasterOp::Copy, StretchMode::Halftone);
    EXPECT_EQ(target.ColorAt(0, 0), 0x202020u);  // (0 + 0x80 + 0 + 0) / 4
    EXPECT_EQ(target.ColorAt(1, 0), 0xDFDFDFu);  // (0x80 + 0xFF + 0xFF + 0xFF) / 4, rounded
    // Enlarging repeats pixels; ColorOnColor takes the nearest one when shrinking.
    Bitmap big = Make(8, 4, 24);
    StretchBlt(big, {0, 0, 8, 4}, source, {0, 0, 4, 2}, RasterOp::Copy, StretchMode::Halftone);
    EXPECT_EQ(big.ColorAt(3, 0), 0x808080u);
    EXPECT_EQ(big.ColorAt(7, 3), 0xFFFFFFu);
    StretchBlt(target, {0, 0, 2, 1}, source, {0, 0, 4, 2}, RasterOp::Copy, StretchMode::ColorOnColor);
    EXPECT_EQ(target.ColorAt(0, 0), 0x000000u);  // source pixel (1, 1)
}

TEST(Raster, FillsTakeTheNearestTableEntry) {
    Bitmap mask = Make(10, 1, 1);
    FillRect(mask, {-5, 0, 8, 1}, RasterWhite);
    FillRect(mask, {2, 0, 1, 1}, 0x101010);
    EXPECT_EQ(mask.ValueAt(0, 0), 1u);
    EXPECT_EQ(mask.ValueAt(2, 0), 0u);
    EXPECT_EQ(mask.ValueAt(3, 0), 0u);
    Bitmap indexes = Make(2, 1, 8);
    FillRect(indexes, {0, 0, 2, 1}, 0x030303);
    EXPECT_EQ(indexes.ValueAt(1, 0), 3u);  // the grey ramp a new 8-bit bitmap starts with
}

TEST(Raster, OneBitFillsCoverExactlyTheirColumns) {
    // Every start and end across three bytes and the row's padding, over a pattern that shows
    // any bit written outside the rectangle.
    for (int from = 0; from < 21; ++from) {
        for (int to = from + 1; to <= 21; ++to) {
            for (RasterColor color : {RasterBlack, RasterWhite}) {
                SCOPED_TRACE(testing::Message() << "columns " << from << " to " << to << ", colour " << color);
                Bitmap mask = Make(21, 1, 1);
                for (int k = 0; k < mask.Stride(); ++k) mask.Row(0)[k] = static_cast<uint8_t>(0x5A + 17 * k);
                std::vector<uint8_t> before(mask.Pixels().begin(), mask.Pixels().end());
                FillRect(mask, {from, 0, to - from, 1}, color);
                for (int x = 0; x < 8 * mask.Stride(); ++x) {
                    const int was = (before[x >> 3] >> (7 - (x & 7))) & 1;
                    const int expected = x >= from && x < to ? color == RasterWhite : was;
                    ASSERT_EQ((mask.Row(0)[x >> 3] >> (7 - (x & 7))) & 1, expected) << "bit " << x;
                }
            }
        }
    }
}

}  // namespace
}  // namespace hovk
