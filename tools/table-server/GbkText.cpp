// GBK conversion through iconv.
#include "GbkText.h"

#include <iconv.h>

namespace hovk::tools {

std::optional<std::vector<uint8_t>> Utf8ToGbk(std::string_view text) {
    iconv_t converter = ::iconv_open("GBK", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Ample room: ASCII stays one byte and a three-byte UTF-8 character becomes two, so the output
    // cannot run out of space.
    std::vector<uint8_t> out(text.size() * 2 + 4);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* at = reinterpret_cast<char*>(out.data());
    size_t out_left = out.size();
    const size_t rc = ::iconv(converter, &in, &in_left, &at, &out_left);
    ::iconv_close(converter);
    if (rc == static_cast<size_t>(-1) || in_left != 0) return std::nullopt;
    // Drops the unused end: one three-byte character gets 10 bytes of room and keeps 2.
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace hovk::tools
