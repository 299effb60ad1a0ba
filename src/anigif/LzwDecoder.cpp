// The image data decoder: see LzwDecoder.h. The code stream is GIF89a's (section 22 and
// appendix F): codes packed least significant bit first across data sub-blocks, a clear
// code of 2^code size, an end code after it, code width growing up to 12 bits, and no new
// codes once 4096 are in use.
#include "anigif/LzwDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace hovk {

namespace {

constexpr int MaxCodes = 4096;

// Each code's string as it stands in the output already: where it starts and how long.
struct CodeTable {
    std::array<size_t, MaxCodes> at;
    std::array<uint16_t, MaxCodes> length;
};

// A decode writes every entry it reads, so the table is scratch: one serves every decoder of
// a thread, made by its first decode. A control that never shows an animation, like the
// table's player in most hands, costs nothing, and a fresh control's first decode does not
// clear 40 KB.
CodeTable& ScratchCodeTable() {
    thread_local const std::unique_ptr<CodeTable> table(new CodeTable);
    return *table;
}

}  // namespace

LzwResult LzwDecoder::DecodeCodes(std::span<const uint8_t> file, size_t at, int code_size, uint8_t* const out_begin,
                                  size_t count, size_t& decoded) {
    CodeTable& codes = ScratchCodeTable();
    std::array<size_t, MaxCodes>& string_at = codes.at;
    std::array<uint16_t, MaxCodes>& string_length = codes.length;
    const int clear = 1 << code_size;
    const int end_code = clear + 1;
    for (int code = 0; code < clear; ++code) string_length[code] = 1;
    int width = code_size + 1;
    uint32_t mask = (1u << width) - 1;
    int next = clear + 2;
    int prev = -1;
    size_t prev_at = 0;  // where the previous code's string starts in the output

    // The data sub-blocks are read in place: `block_end` is where the current one stops.
    const uint8_t* in = file.data() + std::min(at, file.size());
    const uint8_t* const file_end = file.data() + file.size();
    const uint8_t* block_end = in;
    uint32_t bits = 0;
    int bit_count = 0;
    uint8_t* out = out_begin;
    uint8_t* const out_end = out_begin + count;
    auto stop = [&](LzwResult result) {
        decoded = static_cast<size_t>(out - out_begin);
        return result;
    };

    while (out < out_end) {
        while (bit_count < width) {
            if (in == block_end) {
                if (in == file_end || *in == 0) return stop(LzwResult::Truncated);
                const size_t length = *in++;
                block_end = in + std::min<size_t>(length, static_cast<size_t>(file_end - in));
                if (in == block_end) return stop(LzwResult::Truncated);
            }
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
            prev_at = static_cast<size_t>(out - out_begin);
            *out++ = static_cast<uint8_t>(code);
            prev = code;
            continue;
        }
        if (code > next) return stop(LzwResult::BadData);
        if (next < MaxCodes) {
            // The new string is the previous one plus the first index of this one. It already
            // stands in the output, one longer than the previous string where that was
            // written: the index after it is this code's first, written just below. For the
            // code being defined right now that index is the previous string's own first.
            string_at[next] = prev_at;
            string_length[next] = static_cast<uint16_t>(string_length[prev] + 1);
            ++next;
            if (next == (1 << width) && width < 12) {
                ++width;
                mask = (1u << width) - 1;
            }
        }
        // A string is copied from where it stands in the output, front to back: the source
        // ends before `out`, or for the code just defined on `out`'s first index, which the
        // copy has written by the time it reads it. The one string that runs past the last
        // pixel is cut.
        prev_at = static_cast<size_t>(out - out_begin);
        prev = code;
        if (code < clear) {
            *out++ = static_cast<uint8_t>(code);
            continue;
        }
        const uint8_t* const string = out_begin + string_at[code];
        const size_t room = static_cast<size_t>(out_end - out);
        const size_t length = string_length[code];
        if (length <= 16 && room >= 16 && string + length <= out) {
            // Most strings are short: sixteen bytes are moved as two words, read before either
            // is written. The bytes past the string stay inside the output and lie where the
            // next strings go; when the codes stop first, Decode clears them.
            uint64_t words[2];
            std::memcpy(words, string, sizeof words);
            std::memcpy(out, words, sizeof words);
            out += length;
            continue;
        }
        const size_t cut = std::min(length, room);
        for (size_t k = 0; k < cut; ++k) out[k] = string[k];
        out += cut;
    }
    return stop(LzwResult::Complete);
}

LzwResult LzwDecoder::Decode(std::span<const uint8_t> file, size_t code_size_at, int width, int height,
                             bool interlaced, uint8_t* out, ptrdiff_t out_stride) {
    if (width < 1 || height < 1) return LzwResult::Complete;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Rows that follow each other in memory take the pixels straight; otherwise they go
    // through pixels_ and are copied row by row.
    const bool direct = !interlaced && (height == 1 || out_stride == width);
    uint8_t* target = out;
    if (!direct) {
        pixels_.resize(count);
        target = pixels_.data();
    }
    LzwResult result = LzwResult::BadData;
    size_t decoded = 0;
    if (code_size_at < file.size()) {
        const int code_size = file[code_size_at];
        if (code_size >= 1 && code_size <= 8) result = DecodeCodes(file, code_size_at + 1, code_size, target, count, decoded);
    }
    std::memset(target + decoded, 0, count - decoded);
    if (direct) return result;

    // Interlaced images store every 8th row from 0, every 8th from 4, every 4th from 2, then
    // every 2nd from 1 (section 22).
    static constexpr int PassStart[] = {0, 4, 2, 1};
    static constexpr int PassStep[] = {8, 8, 4, 2};
    const uint8_t* stored = pixels_.data();
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        const int start = interlaced ? PassStart[pass] : 0;
        const int step = interlaced ? PassStep[pass] : 1;
        for (int y = start; y < height; y += step) {
            std::memcpy(out + y * out_stride, stored, static_cast<size_t>(width));
            stored += width;
        }
    }
    return result;
}

}  // namespace hovk
