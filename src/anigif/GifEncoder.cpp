// The one-frame GIF writer: see GifEncoder.h. The compressor is the classic hashed LZW coder
// of GIF encoders: a 5003-slot open-addressing table keyed by (index, prefix code).
#include "anigif/GifEncoder.h"

#include <array>

namespace hovk {

namespace {

constexpr int ClearCode = 256;
constexpr int EndCode = 257;
constexpr int HashSize = 5003;
constexpr int HashShift = 4;  // 5003 doubles 4 times before it passes 65535

// Packs codes least significant bit first into data sub-blocks of at most 254 bytes.
class LzwCodeWriter {
public:
    explicit LzwCodeWriter(std::vector<uint8_t>& out) : out_(out) {}

    int CodeWidth = 9;

    void PutLzwCode(int code) {
        accumulator_ |= static_cast<uint32_t>(code) << bit_count_;
        bit_count_ += CodeWidth;
        while (bit_count_ >= 8) {
            PutByte(static_cast<uint8_t>(accumulator_ & 0xFF));
            accumulator_ >>= 8;
            bit_count_ -= 8;
        }
    }

    // Writes the bits left over and the last, partly filled sub-block.
    void Flush() {
        if (bit_count_ > 0) PutByte(static_cast<uint8_t>(accumulator_ & 0xFF));
        accumulator_ = 0;
        bit_count_ = 0;
        if (block_length_ > 0) WriteBlock();
    }

private:
    void PutByte(uint8_t byte) {
        block_[block_length_++] = byte;
        if (block_length_ == 254) WriteBlock();
    }

    void WriteBlock() {
        out_.push_back(static_cast<uint8_t>(block_length_));
        out_.insert(out_.end(), block_.begin(), block_.begin() + block_length_);
        block_length_ = 0;
    }

    std::vector<uint8_t>& out_;
    uint32_t accumulator_ = 0;
    int bit_count_ = 0;
    std::array<uint8_t, 254> block_{};
    int block_length_ = 0;
};

void PutWord(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Header and logical screen descriptor (sections 17 and 18) with a 256-entry global table:
// the frame's colours, black after them.
void WriteScreen(std::vector<uint8_t>& out, const GifFrame& frame, const ColorTable& colors) {
    for (char c : std::string_view("GIF89a")) out.push_back(static_cast<uint8_t>(c));
    PutWord(out, frame.Width);
    PutWord(out, frame.Height);
    out.push_back(0x87);
    out.push_back(0);
    out.push_back(0);
    for (size_t i = 0; i < 256; ++i) {
        const RasterColor color = i < colors.size() ? colors[i] : RasterBlack;
        out.push_back(static_cast<uint8_t>((color >> 16) & 0xFF));
        out.push_back(static_cast<uint8_t>((color >> 8) & 0xFF));
        out.push_back(static_cast<uint8_t>(color & 0xFF));
    }
}

// Graphic control extension (section 23), only for a transparent frame: no delay, no disposal.
void WriteGraphicControl(std::vector<uint8_t>& out, const GifFrame& frame) {
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, frame.TransparentIndex, 0x00});
}

// Image descriptor (section 20): the whole screen, no local table, not interlaced.
void WriteImageDescriptor(std::vector<uint8_t>& out, const GifFrame& frame) {
    out.push_back(0x2C);
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, frame.Width);
    PutWord(out, frame.Height);
    out.push_back(0);
}

// Table based image data (section 22) at minimum code size 8.
void WriteImageData(std::vector<uint8_t>& out, const Bitmap& strip, const GifFrame& frame) {
    WriteLzwImageData(out, frame.Width, frame.Height, [&](int y) { return strip.Row(y) + frame.StripX; });
}

}  // namespace

void WriteLzwImageData(std::vector<uint8_t>& out, int width, int height,
                       const std::function<const uint8_t*(int)>& row_at) {
    out.push_back(8);
    LzwCodeWriter writer(out);
    // On the stack rather than the heap: a frame is encoded often, and 40 KB of fresh heap
    // a time costs more than the encoding of a small frame. A code is read only from a slot
    // whose key was written with it.
    std::array<int32_t, HashSize> keys;
    keys.fill(-1);
    std::array<int32_t, HashSize> codes;
    int largest = 511;
    int next = 258;
    writer.PutLzwCode(ClearCode);

    int prefix = row_at(0)[0];
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = row_at(y);
        for (int x = (y == 0 ? 1 : 0); x < width; ++x) {
            const int c = row[x];
            const int32_t key = (c << 12) + prefix;
            int slot = (c << HashShift) ^ prefix;
            if (keys[slot] == key) {
                prefix = codes[slot];
                continue;
            }
            bool found = false;
            if (keys[slot] != -1) {
                const int step = slot == 0 ? 1 : HashSize - slot;
                do {
                    slot -= step;
                    if (slot < 0) slot += HashSize;
                    if (keys[slot] == key) {
                        found = true;
                        break;
                    }
                } while (keys[slot] > 0);
            }
            if (found) {
                prefix = codes[slot];
                continue;
            }
            writer.PutLzwCode(prefix);
            prefix = c;
            codes[slot] = next;
            keys[slot] = key;
            if (next > largest) {
                if (next == 4096) {
                    writer.PutLzwCode(ClearCode);
                    std::fill(keys.begin(), keys.end(), -1);
                    writer.CodeWidth = 9;
                    largest = 511;
                    next = 257;
                } else {
                    ++writer.CodeWidth;
                    largest = (1 << writer.CodeWidth) - 1;
                }
            }
            ++next;
        }
    }
    writer.PutLzwCode(prefix);
    // A decoder widens its codes once the code just read has filled the current width; the
    // end code follows the last prefix, so it is written at the width the reader expects then.
    if (next > largest && writer.CodeWidth < 12) ++writer.CodeWidth;
    writer.PutLzwCode(EndCode);
    writer.Flush();
    out.push_back(0);  // block terminator
}

std::vector<uint8_t> EncodeFrameGif(const Bitmap& strip, const GifFrame& frame, const ColorTable& colors) {
    if (strip.Empty() || strip.Bits() != 8 || frame.Width < 1 || frame.Height < 1 || frame.StripX < 0 ||
        frame.StripX + frame.Width > strip.Width() || frame.Height > strip.Height()) {
        return {};
    }
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(frame.Width) * frame.Height + 801);
    WriteScreen(out, frame, colors);
    if (frame.HasTransparency) WriteGraphicControl(out, frame);
    WriteImageDescriptor(out, frame);
    WriteImageData(out, strip, frame);
    out.push_back(0x3B);  // trailer
    return out;
}

}  // namespace hovk
