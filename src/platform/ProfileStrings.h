// INI files read and written the way the desktop's profile-string functions do it, on files in
// GBK. Every section, key and value passed here is GBK bytes, as the game code hands them over.
//
// Section and key names are compared without regard to ASCII case and without the blanks around
// them; two-byte characters compare exactly (their second byte may look like an ASCII letter).
// Lines that are neither "[section]", "key=value", a ";" comment nor blank are skipped when
// reading and kept as they are when the file is rewritten. Every call opens the file afresh;
// nothing is cached.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace hovk {

// The buffer size the game code passes when it reads a value.
constexpr size_t ProfileBufferSize = 1024;

// The value of `key` in `section`, or "" when the file, the section or the key does not exist.
// The value comes without the blanks and tabs around it and without one pair of matching quotes
// around it, cut to `buffer_size` - 1 bytes as the caller's buffer would cut it, never inside a
// two-byte character.
std::string GetProfileString(const std::string& file, std::string_view section, std::string_view key,
                             size_t buffer_size = ProfileBufferSize);

// Sets `key` in `section` to `value`, creating the file, the section and the key as needed.
// A line break in a name or the value is written as a blank, and each ends at a NUL, so that
// no text can split the file's lines. False when the file cannot be written.
bool WriteProfileString(const std::string& file, std::string_view section, std::string_view key,
                        std::string_view value);

struct ProfileEntry {
    std::string key;
    std::string value;
};

// Sets the keys of `section` in order, leaving the file as that many WriteProfileString calls
// would, but in one rewrite: the file afterwards holds all of them or, when it cannot be
// written, is as it was. Nothing to write leaves the file untouched.
bool WriteProfileStrings(const std::string& file, std::string_view section, std::span<const ProfileEntry> entries);

// Removes the key from the section; false when the file cannot be rewritten.
bool DeleteProfileKey(const std::string& file, std::string_view section, std::string_view key);

// Removes the section with all its lines; false when the file cannot be rewritten.
bool DeleteProfileSection(const std::string& file, std::string_view section);

// Every write above rewrites the whole file: a temporary file of a unique name in the same
// folder is created, written, synced to disk and renamed over the file, and the folder synced.
// A test can make one of these steps fail, as a full disk or a lost device would.
enum class RewriteStep { Create, Write, Sync, Rename };
// `fault` is asked before each step of every rewrite and fails the step when it returns true;
// an empty function (the default) lets every step run.
void SetRewriteFault(std::function<bool(RewriteStep)> fault);

}  // namespace hovk
