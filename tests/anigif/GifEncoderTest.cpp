// The one-frame GIF writer: file layout, sub-blocks, code widths and the clear code, and
// round trips through giflib.
#include <gtest/gtest.h>

#include <random>

#include "GiflibReference.h"
#include "anigif/GifEncoder.h"

namespace hovk {
namespace {

// A strip holding one frame of `width` x `height` at x offset 3, filled by `pixel`(x, y).
template <class F>
Bitmap StripWith(int width, int height, F pixel) {
    Bitmap strip;
    strip.Allocate(width + 5, height + 1, 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) strip.Row(y)[3 + x] = static_cast<uint8_t>(pixel(x, y));
    }
    return strip;
}

GifFrame FrameOf(int width, int height) {
    GifFrame f;
    f.Width = width;
    f.Height = height;
    f.StripX = 3;
    return f;
}

// The image data's sub-blocks, joined, and where each sub-block's length byte stood.
struct ImageData {
    std::vector<uint8_t> bytes;
    std::vector<int> block_lengths;
};

ImageData ReadImageData(const std::vector<uint8_t>& gif, size_t descriptor) {
    ImageData data;
    size_t at = descriptor + 10;
    EXPECT_EQ(gif.at(at), 8) << "minimum code size";
    ++at;
    while (gif.at(at) != 0) {
        data.block_lengths.push_back(gif[at]);
        data.bytes.insert(data.bytes.end(), gif.begin() + at + 1, gif.begin() + at + 1 + gif[at]);
        at += gif[at] + 1;
    }
    EXPECT_EQ(gif.at(at + 1), 0x3B) << "block terminator, then the trailer";
    EXPECT_EQ(at + 2, gif.size());
    return data;
}

// The code of `width` bits starting at bit `bit` of the joined data.
int CodeAt(const std::vector<uint8_t>& data, size_t bit, int width) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((data.at(bit / 8) >> (bit % 8)) & 1) << i;
    return code;
}

TEST(GifEncoder, OnePixelFileLayout) {
    const Bitmap strip = StripWith(1, 1, [](int, int) { return 5; });
    const ColorTable colors = {0x000000, 0x112233};
    const auto gif = EncodeFrameGif(strip, FrameOf(1, 1), colors);
    ASSERT_GE(gif.size(), 781u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    EXPECT_EQ(gif[6], 1);
    EXPECT_EQ(gif[8], 1);
    EXPECT_EQ(gif[10], 0x87);
    // The table always has 256 entries: the frame's two, then black.
    EXPECT_EQ(gif[16], 0x11);
    EXPECT_EQ(gif[17], 0x22);
    EXPECT_EQ(gif[18], 0x33);
    EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 19, gif.begin() + 781), std::vector<uint8_t>(762, 0));
    // No transparency, no graphic control extension: the descriptor follows the table.
    EXPECT_EQ(gif[781], 0x2C);
    // Clear, the pixel and the end code, 9 bits each: one sub-block of 4 bytes.
    const ImageData data = ReadImageData(gif, 781);
    EXPECT_EQ(data.block_lengths, std::vector<int>{4});
    EXPECT_EQ(CodeAt(data.bytes, 0, 9), 256);
    EXPECT_EQ(CodeAt(data.bytes, 9, 9), 5);
    EXPECT_EQ(CodeAt(data.bytes, 18, 9), 257);
}

TEST(GifEncoder, TransparentFrameCarriesAGraphicControlExtension) {
    const Bitmap strip = StripWith(2, 2, [](int x, int y) { return x + y; });
    GifFrame f = FrameOf(2, 2);
    f.HasTransparency = 1;
    f.TransparentIndex = 2;
    const auto gif = EncodeFrameGif(strip, f, {0, 1, 2});
    EXPECT_EQ(std::vector<uint8_t>(gif.begin() + 781, gif.begin() + 789),
              (std::vector<uint8_t>{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x02, 0x00}));
    EXPECT_EQ(gif[789], 0x2C);
}

TEST(GifEncoder, FullSubBlocksCarry254BytesAndNoEmptyOneFollows) {
    // 224 distinct pixels code as clear + 224 literals + end: 226 codes of 9 bits, 254.25
    // bytes; 223 pixels make exactly 225 x 9 = 2025 bits, 254 bytes, one full sub-block.
    const Bitmap strip = StripWith(223, 1, [](int x, int) { return x; });
    const auto data = ReadImageData(EncodeFrameGif(strip, FrameOf(223, 1), {}), 781);
    EXPECT_EQ(data.block_lengths, std::vector<int>{254});
    const Bitmap longer = StripWith(224, 1, [](int x, int) { return x; });
    EXPECT_EQ(ReadImageData(EncodeFrameGif(longer, FrameOf(224, 1), {}), 781).block_lengths,
              (std::vector<int>{254, 1}));
}

TEST(GifEncoder, EndCodeTakesTheWidthTheReaderHasReached) {
    // 255 distinct pixels: clear, 255 literals at 9 bits, and the reader has then filled 511
    // codes, so it reads the end code at 10 bits.
    const Bitmap strip = StripWith(255, 1, [](int x, int) { return x; });
    const auto data = ReadImageData(EncodeFrameGif(strip, FrameOf(255, 1), {}), 781);
    EXPECT_EQ(CodeAt(data.bytes, 9 * 255, 9), 254);
    EXPECT_EQ(CodeAt(data.bytes, 9 * 256, 10), 257);
}

TEST(GifEncoder, ClearCodeWhenTheTableFillsAndRoundTripsThroughGiflib) {
    // Noise fills the 4096 codes several times over.
    std::mt19937 rng(7);
    std::vector<uint8_t> noise(300 * 200);
    for (auto& p : noise) p = static_cast<uint8_t>(rng() % 256);
    const Bitmap strip = StripWith(300, 200, [&](int x, int y) { return noise[y * 300 + x]; });
    const auto gif = EncodeFrameGif(strip, FrameOf(300, 200), {});
    const ImageData data = ReadImageData(gif, 781);
    // Walk the codes: the table fills to 4096, a clear code at 12 bits follows and coding goes
    // on at 9 bits with codes from 258.
    size_t bit = 9;
    int next = 258, width = 9, clears = 0;
    EXPECT_EQ(CodeAt(data.bytes, 0, 9), 256);
    for (int n = 0; n < 20000 && clears == 0; ++n) {
        const int code = CodeAt(data.bytes, bit, width);
        bit += width;
        if (code == 256) {
            EXPECT_EQ(width, 12);
            EXPECT_EQ(next, 4096);
            ++clears;
            break;
        }
        if (n > 0 && next < 4096) ++next;
        if (next == (1 << width) && width < 12) ++width;
    }
    EXPECT_EQ(clears, 1);
    const auto read = test::SlurpWithGiflib(gif);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->frames.at(0).indexes, noise);
}

TEST(GifEncoder, FramesOutsideTheStripGiveNothing) {
    const Bitmap strip = StripWith(4, 4, [](int, int) { return 0; });
    GifFrame f = FrameOf(4, 4);
    f.StripX = 6;
    EXPECT_TRUE(EncodeFrameGif(strip, f, {}).empty());
    EXPECT_TRUE(EncodeFrameGif(strip, FrameOf(0, 4), {}).empty());
    EXPECT_TRUE(EncodeFrameGif(Bitmap{}, FrameOf(1, 1), {}).empty());
}

}  // namespace
}  // namespace hovk
