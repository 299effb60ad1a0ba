// GBK conversion through iconv.
#include "platform/Text.h"

#include <iconv.h>

#include <cerrno>

namespace hovk {

namespace {

// One converter each way, made on first use; iconv handles are not shared across threads, and
// only the user-interface thread converts.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    // Converts; on a byte that cannot be converted, appends `bad` and skips `skip` bytes.
    std::string Run(std::string_view in, std::string_view bad, bool skip_utf8_char) {
        std::string out;
        // If iconv_open failed, the text comes back unconverted rather than empty.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
        // The handle lives on between calls, so each run first puts it back in its initial state.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.reserve(in.size() * 2);
        char* src = const_cast<char*>(in.data());
        size_t src_left = in.size();
        char buffer[1024];
        while (src_left > 0) {
            char* dst = buffer;
            size_t dst_left = sizeof buffer;
            size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
            out.append(buffer, static_cast<size_t>(dst - buffer));
            if (r != static_cast<size_t>(-1)) break;
            // A full buffer is no error: iconv has already moved `src` and `src_left` past what it
            // converted, so the next round carries on from there.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence at the end): replace and move on.
            out.append(bad);
            // Skipping a whole UTF-8 character gives one replacement for it: a four-byte emoji
            // that GBK lacks becomes one "?" and not four. GBK input skips a single byte, since
            // the next one may start a good character.
            size_t skip = 1;
            if (skip_utf8_char) {
                std::string_view rest(src, src_left);
                skip = Utf8CharLength(rest, 0);
            }
            if (skip > src_left) skip = src_left;
            src += skip;
            src_left -= skip;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

size_t Utf8CharLength(std::string_view s, size_t pos) {
    if (pos >= s.size()) return 0;
    auto b = static_cast<uint8_t>(s[pos]);
    // The lead byte's high bits give the length: 0xE4 >> 4 is 0xE, so 3. A stray continuation byte
    // such as 0x80 matches no pattern and counts as 1.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end counts as one bad byte, so the result never reaches past the
    // text.
    if (pos + n > s.size()) return 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<uint8_t>(s[pos + i]) & 0xC0) != 0x80) return 1;
    return n;
}

size_t Utf8WellFormedLength(std::string_view text, size_t at) {
    // Bytes past the end read as 0, which no continuation range admits, so a truncated character
    // yields 0 below. `at` itself must lie inside the text, because a lead of 0 counts as a
    // one-byte character.
    auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<uint8_t>(text[at + i]) : 0; };
    auto within = [](uint8_t b, uint8_t low, uint8_t high) { return b >= low && b <= high; };
    const uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which take one
    // byte.
    if (within(lead, 0xC2, 0xDF)) return within(byte(1), 0x80, 0xBF) ? 2 : 0;
    // The second byte's range is where the overlong forms and the surrogates are kept out.
    uint8_t low = 0x80, high = 0xBF;
    size_t length = 0;
    if (within(lead, 0xE0, 0xEF)) {
        length = 3;
        // E0 80..9F would encode values below U+0800, and ED A0..BF the surrogates from U+D800 on.
        // Likewise F0 needs at least 90 to reach U+10000, and F4 8F BF BF is U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (within(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (!within(byte(1), low, high)) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!within(byte(i), 0x80, 0xBF)) return 0;
    return length;
}

size_t Utf8CharCount(std::string_view utf8) {
    size_t count = 0;
    // Inside the text the length is at least 1, so the loop always advances.
    for (size_t pos = 0; pos < utf8.size(); pos += Utf8CharLength(utf8, pos)) ++count;
    return count;
}

std::string GbkToUtf8(std::string_view gbk) {
    static Converter to_utf8("UTF-8", "GBK");
    return to_utf8.Run(gbk, "\xEF\xBF\xBD", false);
}

std::string Utf8ToGbk(std::string_view utf8) {
    static Converter to_gbk("GBK", "UTF-8");
    return to_gbk.Run(utf8, "?", true);
}

size_t GbkLength(std::string_view utf8) { return Utf8ToGbk(utf8).size(); }

std::string TruncateGbk(std::string_view gbk, size_t max_bytes) {
    size_t i = 0;
    // Walks from the start because a second byte can also be 0x80 or more, so a cut point alone
    // does not show where characters begin. With C4 E3 41, a limit of 1 gives nothing and 2 gives
    // C4 E3; a lone lead byte at the end is dropped.
    while (i < gbk.size()) {
        size_t n = IsGbkLeadByte(static_cast<uint8_t>(gbk[i])) ? 2 : 1;
        if (i + n > max_bytes || i + n > gbk.size()) break;
        i += n;
    }
    return std::string(gbk.substr(0, i));
}

}  // namespace hovk
