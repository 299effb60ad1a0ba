// The image data decoder: a GIF image's variable-length LZW codes, read from its data
// sub-blocks, become the image's colour indexes. Every code, length and size is checked
// against the file; nothing is read or written outside the given buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace hovk {

enum class LzwResult {
    Complete,   // every pixel decoded
    Truncated,  // the data ended first; the pixels it did not reach are 0
    BadData,    // an impossible code size or code; the pixels after it are 0
};

class LzwDecoder {
public:
    // Decodes the image whose LZW minimum code size byte is at `code_size_at` in `file` into
    // `width` x `height` indexes, row y at `out` + y x `out_stride`, undoing interlacing.
    LzwResult Decode(std::span<const uint8_t> file, size_t code_size_at, int width, int height, bool interlaced,
                     uint8_t* out, ptrdiff_t out_stride);

private:
    // Decodes the codes of the sub-blocks from `at` into `count` pixels at `out`; `decoded`
    // says how many were written.
    LzwResult DecodeCodes(std::span<const uint8_t> file, size_t at, int code_size, uint8_t* out, size_t count,
                          size_t& decoded);

    static constexpr int MaxCodes = 4096;
    std::vector<uint8_t> pixels_;  // the image in stored row order, when it cannot go straight to `out`
    // Each code's string as it stands in the output already: where it starts and how long.
    struct CodeTable {
        std::array<size_t, MaxCodes> at{};
        std::array<uint16_t, MaxCodes> length{};
    };
    // Made by the first decode and kept for the next: a control that never shows an animation,
    // like the table's player in most hands, does without its 40 KB.
    std::unique_ptr<CodeTable> codes_;
};

}  // namespace hovk
