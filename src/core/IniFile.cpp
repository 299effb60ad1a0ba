// classIniFile over the platform's profile-string engine.
#include "core/IniFile.h"

#include "platform/Text.h"

namespace hovk {

namespace {

// The value as the caller's blank-filled buffer held it: blanks trimmed, then every NUL dropped
// (a damaged file may hold some inside the value), in UTF-8.
std::string AsBufferHeldIt(std::string value) {
    size_t first = value.find_first_not_of(' ');
    value = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(' ') - first + 1);
    std::erase(value, '\0');
    return GbkToUtf8(value);
}

}  // namespace

std::string IniContents::GetIniKey(std::string_view section, std::string_view key) const {
    return AsBufferHeldIt(file_.Get(Utf8ToGbk(section), Utf8ToGbk(key), ProfileBufferSize));
}

void classIniFile::WriteIniKey(std::string_view section, std::string_view key, std::string_view value) const {
    WriteProfileString(INIFileName, Utf8ToGbk(section), Utf8ToGbk(key), Utf8ToGbk(value));
}

ProfileWrite classIniFile::WriteIniSection(std::string_view section, const std::vector<KeyValue>& keys) const {
    std::vector<ProfileEntry> entries;
    entries.reserve(keys.size());
    for (const KeyValue& kv : keys) entries.push_back({Utf8ToGbk(kv.key), Utf8ToGbk(kv.value)});
    return WriteProfileStrings(INIFileName, Utf8ToGbk(section), entries);
}

std::string classIniFile::GetIniKey(std::string_view section, std::string_view key) const {
    return AsBufferHeldIt(GetProfileString(INIFileName, Utf8ToGbk(section), Utf8ToGbk(key), ProfileBufferSize));
}

IniContents classIniFile::ReadIniFile() const { return IniContents(ProfileFile::Read(INIFileName)); }

void classIniFile::DelIniKey(std::string_view section, std::string_view key) const {
    DeleteProfileKey(INIFileName, Utf8ToGbk(section), Utf8ToGbk(key));
}

void classIniFile::DelIniSec(std::string_view section) const {
    DeleteProfileSection(INIFileName, Utf8ToGbk(section));
}

}  // namespace hovk
