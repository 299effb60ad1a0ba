// The one way the client reads and writes INI files (the hand history and the quick phrases):
// a file path and a few calls. Texts are UTF-8 here and GBK in the file. Only a regular file
// of at most ProfileFileCap bytes is read or written; anything else under the name reads as
// empty and is left alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ProfileStrings.h"

namespace hovk {

// A file read once and looked up in memory, for a reader that takes many keys.
class IniContents {
public:
    explicit IniContents(ProfileFile file) : file_(std::move(file)) {}
    // As classIniFile::GetIniKey, from the copy in memory.
    std::string GetIniKey(std::string_view section, std::string_view key) const;
    FileStatus Status() const { return file_.status(); }
    // Why the file was not read ("is a directory"); empty when it was read or is missing.
    const std::string& Problem() const { return file_.problem(); }

private:
    ProfileFile file_;
};

class classIniFile {
public:
    // The file's full path; empty until set (then reads give "" and writes are lost).
    std::string INIFileName;

    // Writes key=value in the section, creating the file, the section and the key as needed.
    // A write the system refuses is lost silently.
    void WriteIniKey(std::string_view section, std::string_view key, std::string_view value) const;
    // Writes the keys into the section in order, leaving the keys and values that many
    // WriteIniKey calls would, with one read and one durable write of the file: afterwards the
    // file holds all of them or, when it cannot be written, is byte for byte as it was (then
    // the result says why).
    struct KeyValue {
        std::string key;
        std::string value;
    };
    ProfileWrite WriteIniSection(std::string_view section, const std::vector<KeyValue>& keys) const;
    // The key's value without the blanks around it, or "" when the key, the section or the
    // file does not exist. Values longer than 1023 bytes in the file come back cut there.
    // Every call reads the file afresh; a reader of many keys takes ReadIniFile once instead.
    std::string GetIniKey(std::string_view section, std::string_view key) const;
    // The file as it is now, read once.
    IniContents ReadIniFile() const;
    void DelIniKey(std::string_view section, std::string_view key) const;
    void DelIniSec(std::string_view section) const;
};

}  // namespace hovk
