// The GIF stream reader: see GifStream.h. Block names and layouts are those of the GIF89a
// format; each block has its reader below.
#include "anigif/GifStream.h"

#include <algorithm>
#include <cctype>

namespace hovk {

namespace {

// The cursor over the file. Every read is checked; a read past the end raises GifReadError.
class GifReader {
public:
    explicit GifReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t ReadPos = 0;

    uint8_t ReadGifByte() {
        if (ReadPos >= bytes_.size()) throw GifReadError{};
        return bytes_[ReadPos++];
    }

    uint16_t ReadGifWord() {
        if (ReadPos + 2 > bytes_.size()) throw GifReadError{};
        const uint16_t word = static_cast<uint16_t>(bytes_[ReadPos] | (bytes_[ReadPos + 1] << 8));
        ReadPos += 2;
        return word;
    }

    // `count` bytes as text; a block that runs past the end reads as zeros and leaves the
    // cursor where it was.
    std::string ReadGifBytes(size_t count) {
        if (ReadPos + count > bytes_.size()) return std::string(count, '\0');
        std::string text(bytes_.begin() + ReadPos, bytes_.begin() + ReadPos + count);
        ReadPos += count;
        return text;
    }

    // Data sub-blocks: a length byte and that many bytes each, up to a zero length. A chain
    // cut off by the end of the file ends quietly; the next read then fails.
    void SkipSubBlocks() {
        while (ReadPos < bytes_.size() && bytes_[ReadPos] != 0) ReadPos += bytes_[ReadPos] + size_t{1};
        ReadPos += 1;
    }

    // Colour table (GIF89a section 19 and 21): 2^bits RGB triples. A table that reaches the
    // file's last byte is refused as well, since at least a trailer must follow it.
    ColorTable ReadColorTable(int bits) {
        const size_t count = size_t{1} << bits;
        if (ReadPos + 3 * count >= bytes_.size()) throw GifReadError{};
        ColorTable table(count);
        for (RasterColor& color : table) {
            color = (RasterColor{bytes_[ReadPos]} << 16) | (RasterColor{bytes_[ReadPos + 1]} << 8) | bytes_[ReadPos + 2];
            ReadPos += 3;
        }
        return table;
    }

private:
    std::span<const uint8_t> bytes_;
};

std::string Raised(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class GifParser {
public:
    explicit GifParser(std::span<const uint8_t> bytes) : in_(bytes) {}

    GifStream Parse() {
        try {
            if (!ReadHeader()) return {};
            ReadLogicalScreenDescriptor();
            while (ReadBlock()) {
            }
        } catch (const GifReadError& error) {
            gif_.Stopped = error;
        }
        if (no_color_table_) return {};
        return std::move(gif_);
    }

private:
    // Header (section 17): "GIF87a" or "GIF89a", in any mix of letter case.
    bool ReadHeader() {
        return IsGifSignature(in_.ReadGifBytes(6));
    }

    // Logical screen descriptor (section 18): the screen size, background colour and aspect
    // ratio are not used; only the packed byte's global colour table flag and size.
    void ReadLogicalScreenDescriptor() {
        in_.ReadPos = 10;
        const uint8_t packed = in_.ReadGifByte();
        in_.ReadPos = 13;
        gif_.Palettes.emplace_back();
        if (packed & 0x80) {
            gif_.Palettes[0] = in_.ReadColorTable((packed & 7) + 1);
            has_global_table_ = true;
        }
    }

    // One block at the stream's level; false at the trailer or anything unknown.
    bool ReadBlock() {
        switch (in_.ReadGifByte()) {
        case 0x00: return true;  // a filler byte between blocks
        case 0x21: ReadExtension(); return true;
        case 0x2C: return ReadImage();
        default: return false;
        }
    }

    void ReadExtension() {
        switch (in_.ReadGifByte()) {
        case 0xFF: ReadApplicationExtension(); break;
        case 0xF9: ReadGraphicControlExtension(); break;
        default: in_.SkipSubBlocks(); break;  // comment, plain text
        }
    }

    // Application extension (section 26); only "NETSCAPE2.0" matters, whose first sub-block
    // (size 3, an id byte and a 16-bit count) gives the loop count. The id is not checked.
    void ReadApplicationExtension() {
        const uint8_t block_size = in_.ReadGifByte();
        if (Raised(in_.ReadGifBytes(block_size)) == "NETSCAPE2.0") {
            if (in_.ReadGifByte() == 3) {
                in_.ReadPos += 1;
                gif_.Info.LoopCount = in_.ReadGifWord();
            } else {
                in_.ReadPos -= 1;
            }
        }
        in_.SkipSubBlocks();
    }

    // Graphic control extension (section 23): applies to the next image only. Disposal is
    // read from two of the field's three bits, so 4 to 7 read as 0 to 3; "restore previous"
    // before any image has nothing to restore and reads as "leave in place".
    void ReadGraphicControlExtension() {
        pending_ = {};
        const size_t start = in_.ReadPos - 2;
        pending_control_ = start;
        in_.ReadGifByte();  // block size, taken as 4
        const uint8_t packed = in_.ReadGifByte();
        pending_.Disposal = (packed >> 2) & 3;
        if (pending_.Disposal == 3 && gif_.Frames.empty()) pending_.Disposal = 0;
        pending_.DelayMs = in_.ReadGifWord() * 10;
        pending_.HasTransparency = packed & 1;
        if (pending_.HasTransparency) {
            pending_.TransparentIndex = in_.ReadGifByte();
        } else {
            in_.ReadPos = start + 7;
        }
        in_.SkipSubBlocks();
    }

    // Image descriptor (section 20), its local colour table and the image data (section 22),
    // which is skipped here: only where it lies is kept.
    bool ReadImage() {
        FrameSpan span;
        span.SpanStart = in_.ReadPos - 1;
        span.ControlStart = pending_control_;
        GifFrame frame = pending_;
        frame.Left = in_.ReadGifWord();
        frame.Top = in_.ReadGifWord();
        frame.Width = in_.ReadGifWord();
        frame.Height = in_.ReadGifWord();
        CheckSizes(frame);
        const uint8_t packed = in_.ReadGifByte();
        span.Interlaced = (packed & 0x40) != 0;
        if (packed & 0x80) {
            frame.PaletteRow = static_cast<int32_t>(gif_.Palettes.size());
            gif_.Palettes.push_back(in_.ReadColorTable((packed & 7) + 1));
        } else if (!has_global_table_) {
            no_color_table_ = true;
            return false;
        }
        span.CodeSizeAt = in_.ReadPos;
        in_.ReadGifByte();
        in_.SkipSubBlocks();
        span.SpanLength = in_.ReadPos - span.SpanStart;
        gif_.Frames.push_back(frame);
        gif_.FrameSpans.push_back(span);
        gif_.Info.CanvasWidth = std::max(gif_.Info.CanvasWidth, frame.Left + frame.Width);
        gif_.Info.CanvasHeight = std::max(gif_.Info.CanvasHeight, frame.Top + frame.Height);
        strip_width_ += frame.Width;
        strip_height_ = std::max(strip_height_, frame.Height);
        pending_ = {};
        pending_control_.reset();
        return true;
    }

    void CheckSizes(const GifFrame& frame) const {
        const int64_t canvas_width = std::max(gif_.Info.CanvasWidth, frame.Left + frame.Width);
        const int64_t canvas_height = std::max(gif_.Info.CanvasHeight, frame.Top + frame.Height);
        const int64_t strip_width = strip_width_ + frame.Width;
        const int64_t strip_height = std::max(strip_height_, frame.Height);
        if (canvas_width * canvas_height > MaxCanvasPixels || strip_width * strip_height > MaxStripPixels) {
            throw GifReadError{7, "ReadGifFile", "Picture too large"};
        }
    }

    GifReader in_;
    GifStream gif_;
    GifFrame pending_;
    std::optional<size_t> pending_control_;
    bool has_global_table_ = false;
    bool no_color_table_ = false;
    int64_t strip_width_ = 0;
    int32_t strip_height_ = 0;
};

}  // namespace

bool IsGifSignature(std::string_view six) {
    std::string lowered(six);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered == "gif89a" || lowered == "gif87a";
}

GifStream ParseGifStream(std::span<const uint8_t> bytes) { return GifParser(bytes).Parse(); }

}  // namespace hovk
