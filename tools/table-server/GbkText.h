// UTF-8 text to its code page 936 (GBK) bytes, as the game puts text on the wire.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace hovk::tools {

// Empty when the text is not valid UTF-8 or holds a character GBK lacks.
std::optional<std::vector<uint8_t>> Utf8ToGbk(std::string_view text);

}  // namespace hovk::tools
