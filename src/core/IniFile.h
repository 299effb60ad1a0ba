// The one way the client reads and writes INI files (the hand history and the quick phrases):
// a file path and four calls. Texts are UTF-8 here and GBK in the file; nothing is cached, so
// every call sees the file as it is on disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hovk {

class classIniFile {
public:
    // The file's full path; empty until set (then reads give "" and writes are lost).
    std::string INIFileName;

    // Writes key=value in the section, creating the file, the section and the key as needed.
    // A write the system refuses is lost silently.
    void WriteIniKey(std::string_view section, std::string_view key, std::string_view value) const;
    // The key's value without the blanks around it, or "" when the key, the section or the
    // file does not exist. Values longer than 1023 bytes in the file come back cut there.
    // Writes the keys into the section in order, leaving the file as that many WriteIniKey
    // calls would, in one rewrite: afterwards the file holds all of them or, when it cannot be
    // written, is byte for byte as it was (then false).
    struct KeyValue {
        std::string key;
        std::string value;
    };
    bool WriteIniSection(std::string_view section, const std::vector<KeyValue>& keys) const;
    std::string GetIniKey(std::string_view section, std::string_view key) const;
    void DelIniKey(std::string_view section, std::string_view key) const;
    void DelIniSec(std::string_view section) const;
};

}  // namespace hovk
