// The GIF stream reader: signatures, canvas, loop count, graphic control values, colour
// table rows, damaged and hostile files.
#include <gtest/gtest.h>

#include "GifBuilder.h"
#include "anigif/GifStream.h"

namespace hovk {
namespace {

using test::GifBuilder;

// Builds small GIFs with GifBuilder, passes their bytes to ParseGifStream and checks the GifStream
// that comes back. Canvas size and loop count are read from Info, images from Frames, their place
// in the file from FrameSpans at the same index, and colours from Palettes, where a frame's
// PaletteRow picks its table. For damaged or oversized input the tests check which frames survive
// and whether Stopped is set. No test looks at decoded pixels.
TEST(GifStream, AcceptsBothVersionsInAnyLetterCase) {
    struct Case {
        const char* name;
        std::string_view signature;
        size_t frames;
    };
    // The number is how many frames must come out of the same one-image file: letter case does not
    // matter, but 90a is refused although the rest of the file is well formed.
    const Case cases[] = {
        {"GIF89a", "GIF89a", 1}, {"gif89a", "gif89a", 1}, {"Gif87A", "Gif87A", 1},
        {"version 90a", "GIF90a", 0}, {"not a GIF", "PNG89a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gif = GifBuilder().Screen(1, 1, 1, c.signature).Image(0, 0, 1, 1).Trailer().bytes;
        EXPECT_EQ(ParseGifStream(gif).Frames.size(), c.frames);
    }
    // Three bytes are fewer than the six of a signature, so the reader has to check the length
    // before comparing; an empty input must give no frames either.
    EXPECT_TRUE(ParseGifStream(std::vector<uint8_t>{'G', 'I', 'F'}).Frames.empty());
    EXPECT_TRUE(ParseGifStream({}).Frames.empty());
}

// The image spans 10 + 40 = 50 across and 5 + 30 = 35 down, so the 100 x 100 logical screen must
// leave no trace in the canvas.
TEST(GifStream, CanvasReachesTheFarthestImageEdgeNotTheLogicalScreen) {
    const auto gif = GifBuilder().Screen(100, 100).Image(10, 5, 40, 30).Trailer().bytes;
    const GifStream s = ParseGifStream(gif);
    EXPECT_EQ(s.Info.CanvasWidth, 50);
    EXPECT_EQ(s.Info.CanvasHeight, 35);
    EXPECT_FALSE(s.Stopped.has_value());
}

TEST(GifStream, LoopCountFromTheNetscapeBlock) {
    struct Case {
        const char* name;
        GifBuilder gif;
        int loops;
    };
    // The application name matches in either case, and the sub-block's id byte is not checked. The
    // count is also taken from a block after the last image, so the reader cannot settle it at the
    // first frame; 65535 needs both bytes of the value.
    const Case cases[] = {
        {"five", GifBuilder().Screen(1, 1).Netscape(5).Image(0, 0, 1, 1), 5},
        {"absent plays endlessly", GifBuilder().Screen(1, 1).Image(0, 0, 1, 1), 0},
        {"lower-case name", GifBuilder().Screen(1, 1).Netscape(3, "netscape2.0").Image(0, 0, 1, 1), 3},
        {"any sub-block id", GifBuilder().Screen(1, 1).Netscape(9, "NETSCAPE2.0", 7).Image(0, 0, 1, 1), 9},
        {"another application", GifBuilder().Screen(1, 1).Netscape(4, "ANIMEXTS1.0").Image(0, 0, 1, 1), 0},
        {"after the image", GifBuilder().Screen(1, 1).Image(0, 0, 1, 1).Netscape(65535), 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Trailer() appends to the builder, and the table is const, so the file is finished on a
        // copy.
        auto gif = c.gif;
        const GifStream s = ParseGifStream(gif.Trailer().bytes);
        ASSERT_EQ(s.Frames.size(), 1u);
        EXPECT_EQ(s.Info.LoopCount, c.loops);
    }
}

TEST(GifStream, GraphicControlValuesApplyToTheNextImageOnly) {
    const auto gif = GifBuilder()
                         .Screen(4, 4)
                         .Control(3, 7, 1)  // restore-previous before any image reads as 0
                         .Image(0, 0, 4, 4)
                         .Control(3, 2)
                         .Image(0, 0, 2, 2)
                         .Control(4, 0)     // only two of the three bits count
                         .Image(0, 0, 1, 1)
                         .Control(6, 1)
                         .Image(0, 0, 1, 1)
                         .Image(1, 1, 1, 1)  // no extension: nothing carried over
                         .Trailer()
                         .bytes;
    const GifStream s = ParseGifStream(gif);
    ASSERT_EQ(s.Frames.size(), 5u);
    struct Expect {
        int delay, disposal, transparency, transparent_index;
    };
    // Delays are stored in hundredths of a second, so 7 reads as 70 ms. Disposal keeps the low two
    // bits: 4 & 3 = 0 and 6 & 3 = 2. The first frame's 3 becomes 0 as there is no earlier picture
    // to go back to, while the second frame keeps its 3.
    const Expect expected[] = {{70, 0, 1, 1}, {20, 3, 0, 0}, {0, 0, 0, 0}, {10, 2, 0, 0}, {0, 0, 0, 0}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.Frames[i].DelayMs, expected[i].delay);
        EXPECT_EQ(s.Frames[i].Disposal, expected[i].disposal);
        EXPECT_EQ(s.Frames[i].HasTransparency, expected[i].transparency);
        EXPECT_EQ(s.Frames[i].TransparentIndex, expected[i].transparent_index);
    }
    // ControlStart is set just when the image had its own graphic control extension, so a caller
    // can tell "no extension" from one whose values are all zero.
    EXPECT_TRUE(s.FrameSpans[0].ControlStart.has_value());
    EXPECT_FALSE(s.FrameSpans[4].ControlStart.has_value());
}

// Row 0 is the global table and local tables follow from row 1. The second image has no local
// table and points back to row 0, so it uses up no row and the third image gets row 2.
TEST(GifStream, LocalColorTablesTakeRowsInFileOrder) {
    const auto gif = GifBuilder()
                         .Screen(2, 2, 1)
                         .Image(0, 0, 2, 2, {}, 2)
                         .Image(0, 0, 2, 2)
                         .Image(0, 0, 2, 2, {}, 8, true)
                         .Trailer()
                         .bytes;
    const GifStream s = ParseGifStream(gif);
    ASSERT_EQ(s.Frames.size(), 3u);
    EXPECT_EQ(s.Frames[0].PaletteRow, 1);
    EXPECT_EQ(s.Frames[1].PaletteRow, 0);
    EXPECT_EQ(s.Frames[2].PaletteRow, 2);
    ASSERT_EQ(s.Palettes.size(), 3u);
    // A table of n bits has 2^n entries: 1, 2 and 8 bits give 2, 4 and 256.
    EXPECT_EQ(s.Palettes[0].size(), 2u);
    EXPECT_EQ(s.Palettes[1].size(), 4u);
    EXPECT_EQ(s.Palettes[2].size(), 256u);
    EXPECT_EQ(s.Palettes[2][200], GifBuilder::TableColor(200));
    EXPECT_TRUE(s.FrameSpans[2].Interlaced);
}

TEST(GifStream, SkipsExtensionsAndFillersAndStopsAtAnyOtherByte) {
    const auto gif = GifBuilder()
                         .Screen(1, 1)
                         .Comment("made by hand")
                         .Raw({0x00, 0x00, 0x21, 0x01, 3, 'a', 'b', 'c', 0})  // stray fillers, a plain-text block
                         .Image(0, 0, 1, 1)
                         .Raw({0x99})  // ends the parse as the trailer would
                         .Image(0, 0, 1, 1)
                         .Trailer()
                         .bytes;
    const GifStream s = ParseGifStream(gif);
    // The image after 0x99 is never reached, and Stopped stays empty because an unknown byte
    // counts as a normal end, not as damage.
    EXPECT_EQ(s.Frames.size(), 1u);
    EXPECT_FALSE(s.Stopped.has_value());
}

TEST(GifStream, AFileCutShortKeepsTheImagesBeforeTheCut) {
    const auto two = GifBuilder().Screen(8, 8).Image(0, 0, 8, 8).Image(0, 0, 8, 8).bytes;
    const auto three = GifBuilder{two}.Image(0, 0, 8, 8).Trailer().bytes;
    // No trailer was added to `two`, so its size is exactly where the third image's descriptor
    // starts in `three`.
    const size_t third_descriptor = two.size();

    // Five of the descriptor's ten bytes remain, so the third image's size is not fully known and
    // it cannot become a frame.
    const auto in_descriptor = std::vector<uint8_t>(three.begin(), three.begin() + third_descriptor + 5);
    GifStream s = ParseGifStream(in_descriptor);
    EXPECT_EQ(s.Frames.size(), 2u);
    ASSERT_TRUE(s.Stopped.has_value());
    EXPECT_EQ(s.Stopped->Number, 53);
    EXPECT_EQ(s.Stopped->Source, "ReadGifFile");
    EXPECT_EQ(s.Stopped->Description, "End of File");

    // Fourteen bytes take in the whole descriptor and the start of the image data, which is enough
    // for the third frame to be kept.
    const auto in_data = std::vector<uint8_t>(three.begin(), three.begin() + third_descriptor + 14);
    s = ParseGifStream(in_data);
    EXPECT_EQ(s.Frames.size(), 3u);
    // The span of a cut image runs past the end of the file, so code that reads through a span
    // must bound it by the file's size first.
    EXPECT_GT(s.FrameSpans[2].SpanStart + s.FrameSpans[2].SpanLength, in_data.size());
}

TEST(GifStream, ImagesNeedAColorTable) {
    // The first image brings its own table and the second has none to fall back on. The result is
    // no frames at all, not just the first one.
    const auto gif = GifBuilder().Screen(1, 1, 0).Image(0, 0, 1, 1, {}, 1).Image(0, 0, 1, 1).Trailer().bytes;
    EXPECT_TRUE(ParseGifStream(gif).Frames.empty());
    // A table that ends on the file's last byte leaves no room for anything after it.
    auto cut = GifBuilder().Screen(1, 1, 2).bytes;
    EXPECT_TRUE(ParseGifStream(cut).Frames.empty());
    ASSERT_TRUE(ParseGifStream(cut).Stopped.has_value());
}

TEST(GifStream, HostileSizesEndTheParseBeforeTheImage) {
    struct Case {
        const char* name;
        int left, top, width, height;
        bool kept;
    };
    // 4096 x 4096 is 16,777,216 pixels and passes; one more column does not. A 1 x 1 image at
    // 65535 would stretch the canvas to 65536 each way. The 1 x 65535 image is kept, since height
    // alone does not end the parse.
    const Case cases[] = {
        {"largest canvas", 0, 0, 4096, 4096, true},
        {"canvas too large", 0, 0, 4097, 4096, false},
        {"far offset", 65535, 65535, 1, 1, false},
        {"strip too tall for its width", 0, 0, 1, 65535, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gif = GifBuilder().Screen(1, 1).Image(0, 0, 2, 2).Raw({0x2C}).bytes;
        auto bytes = gif;
        for (int v : {c.left, c.top, c.width, c.height}) {
            // GIF stores these fields low byte first: 4097 is 0x1001 and goes in as 0x01, 0x10.
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
        // No local table, code size 2, an empty run of sub-blocks and the trailer. The image holds
        // no codes, so only its stated size can decide the outcome.
        bytes.insert(bytes.end(), {0, 2, 0, 0x3B});
        const GifStream s = ParseGifStream(bytes);
        EXPECT_EQ(s.Frames.size(), c.kept ? 2u : 1u);
        if (!c.kept) {
            ASSERT_TRUE(s.Stopped.has_value());
            EXPECT_EQ(s.Stopped->Number, 7);
        }
    }
    // Many frames side by side: the strip is bounded as well as the canvas.
    GifBuilder many;
    many.Screen(1, 1);
    // Each image is 0x1000 = 4096 square at offset 0, so the canvas never grows beyond the largest
    // allowed. Only the strip's total, 4 x 16,777,216 pixels after four frames, can stop the
    // fifth.
    for (int i = 0; i < 20; ++i) many.Raw({0x2C, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x10, 0, 2, 0});
    const GifStream s = ParseGifStream(many.Trailer().bytes);
    EXPECT_EQ(s.Frames.size(), 4u);
    EXPECT_TRUE(s.Stopped.has_value());
}

}  // namespace
}  // namespace hovk
