// The image data decoder: a GIF image's variable-length LZW codes, read from its data
// sub-blocks, become the image's colour indexes. Every code, length and size is checked
// against the file; nothing is read or written outside the given buffers.
#pragma once

#include <cstddef>
#include <cstdint>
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

    std::vector<uint8_t> pixels_;  // the image in stored row order, when it cannot go straight to `out`
};

}  // namespace hovk
