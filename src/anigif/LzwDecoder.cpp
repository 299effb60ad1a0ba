// The image data decoder: see LzwDecoder.h. The code stream is GIF89a's (section 22 and
// appendix F): codes packed least significant bit first, a clear code of 2^code size, an end
// code after it, code width growing up to 12 bits, and no new codes once 4096 are in use.
#include "anigif/LzwDecoder.h"

#include <algorithm>
#include <cstring>

namespace hovk {

void LzwDecoder::GatherSubBlocks(std::span<const uint8_t> file, size_t at) {
    data_.clear();
    while (at < file.size() && file[at] != 0) {
        const size_t length = std::min<size_t>(file[at], file.size() - at - 1);
        data_.insert(data_.end(), file.begin() + at + 1, file.begin() + at + 1 + length);
        at += size_t{file[at]} + 1;
    }
}

LzwResult LzwDecoder::DecodeCodes(int code_size, size_t pixel_count, size_t& decoded) {
    const int clear = 1 << code_size;
    const int end_code = clear + 1;
    for (int code = 0; code < clear; ++code) {
        length_[code] = 1;
        suffix_[code] = first_[code] = static_cast<uint8_t>(code);
    }
    int width = code_size + 1;
    uint32_t mask = (1u << width) - 1;
    int next = clear + 2;
    int prev = -1;

    const uint8_t* in = data_.data();
    const uint8_t* const in_end = in + data_.size();
    uint32_t bits = 0;
    int bit_count = 0;
    uint8_t* out = pixels_.data();
    uint8_t* const out_end = out + pixel_count;
    auto stop = [&](LzwResult result) {
        decoded = std::min(static_cast<size_t>(out - pixels_.data()), pixel_count);
        return result;
    };

    while (out < out_end) {
        while (bit_count < width) {
            if (in == in_end) return stop(LzwResult::Truncated);
            bits |= static_cast<uint32_t>(*in++) << bit_count;
            bit_count += 8;
        }
        const int code = static_cast<int>(bits & mask);
        bits >>= width;
        bit_count -= width;

        if (code == clear) {
            width = code_size + 1;
            mask = (1u << width) - 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end_code) return stop(LzwResult::Truncated);
        if (prev < 0) {
            if (code > clear) return stop(LzwResult::BadData);
            *out++ = static_cast<uint8_t>(code);
            prev = code;
            continue;
        }
        if (code > next || (code == next && next == MaxCodes)) return stop(LzwResult::BadData);
        if (next < MaxCodes) {
            // The new string is the previous one plus the first index of this one, which for
            // the code being defined right now is the previous string's own first index.
            prefix_[next] = static_cast<uint16_t>(prev);
            suffix_[next] = code < next ? first_[code] : first_[prev];
            first_[next] = first_[prev];
            length_[next] = static_cast<uint16_t>(length_[prev] + 1);
            ++next;
            if (next == (1 << width) && width < 12) {
                ++width;
                mask = (1u << width) - 1;
            }
        }
        // Strings are at most 4096 long and pixels_ has that much room past the end, so the
        // whole string is written and the excess dropped.
        const int length = length_[code];
        int walk = code;
        for (int k = length - 1; k > 0; --k) {
            out[k] = suffix_[walk];
            walk = prefix_[walk];
        }
        out[0] = static_cast<uint8_t>(walk);
        out += length;
        prev = code;
    }
    return stop(LzwResult::Complete);
}

LzwResult LzwDecoder::Decode(std::span<const uint8_t> file, size_t code_size_at, int width, int height,
                             bool interlaced, uint8_t* out, ptrdiff_t out_stride) {
    if (width < 1 || height < 1) return LzwResult::Complete;
    const size_t pixel_count = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels_.resize(pixel_count + MaxCodes);
    LzwResult result = LzwResult::BadData;
    size_t decoded = 0;
    if (code_size_at < file.size()) {
        const int code_size = file[code_size_at];
        if (code_size >= 1 && code_size <= 8) {
            GatherSubBlocks(file, code_size_at + 1);
            result = DecodeCodes(code_size, pixel_count, decoded);
        }
    }
    std::memset(pixels_.data() + decoded, 0, pixel_count - decoded);

    // Interlaced images store every 8th row from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1 (section 22).
    static constexpr int PassStart[] = {0, 4, 2, 1};
    static constexpr int PassStep[] = {8, 8, 4, 2};
    int stored = 0;
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        const int start = interlaced ? PassStart[pass] : 0;
        const int step = interlaced ? PassStep[pass] : 1;
        for (int y = start; y < height; y += step) {
            std::memcpy(out + y * out_stride, pixels_.data() + static_cast<size_t>(stored) * width, width);
            ++stored;
        }
    }
    return result;
}

}  // namespace hovk
