// Code page 936 (GBK) at the boundary: the wire and the files are GBK, memory is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hovk {

// Decodes GBK bytes. A byte sequence that is not GBK becomes U+FFFD for each bad byte; decoding
// goes on after it. A NUL byte is kept (callers cut fields at NUL themselves).
std::string GbkToUtf8(std::string_view gbk);
// Encodes UTF-8 as GBK. A character GBK cannot hold becomes '?'; invalid UTF-8 bytes too.
std::string Utf8ToGbk(std::string_view utf8);

// A byte of 0x80 or more starts a two-byte character.
inline bool IsGbkLeadByte(uint8_t byte) { return byte >= 0x80; }

// The number of GBK bytes the text takes.
size_t GbkLength(std::string_view utf8);

// The longest GBK prefix of at most `max_bytes` bytes that does not split a two-byte character.
std::string TruncateGbk(std::string_view gbk, size_t max_bytes);

// Iterates UTF-8 code points; returns the byte length of the code point at `pos` (1 for a bad byte).
size_t Utf8CharLength(std::string_view utf8, size_t pos);

// The byte length of the well-formed UTF-8 character at `pos`, or 0 when the byte there starts
// none: no overlong forms, no surrogates, nothing above U+10FFFF. Stricter than the above,
// for text that must come out as valid UTF-8 whatever went in.
size_t Utf8WellFormedLength(std::string_view utf8, size_t pos);

// The number of characters (code points; each bad byte counts as one) in UTF-8 text.
size_t Utf8CharCount(std::string_view utf8);

}  // namespace hovk
