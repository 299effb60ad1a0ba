// The hand history file beside the program, as the end-to-end tests read it.
#pragma once

#include <string>
#include <vector>

#include "platform/Text.h"

namespace hovk::testing {

// The lines of a section of the history file, decoded, as the file holds them ("key=value",
// blanks and all), in the file's order; blank lines between sections are left out.
inline std::vector<std::string> SectionLines(const std::string& file_bytes, const std::string& section) {
    std::vector<std::string> lines;
    const std::string text = GbkToUtf8(file_bytes);
    bool inside = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[")) {
            inside = line == "[" + section + "]";
            continue;
        }
        if (inside && !line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace hovk::testing
