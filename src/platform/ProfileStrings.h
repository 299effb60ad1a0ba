// INI files read and written the way the desktop's profile-string functions do it, on files in
// GBK. Every section, key and value passed here is GBK bytes, as the game code hands them over.
//
// Section and key names are compared without regard to ASCII case and without the blanks around
// them; two-byte characters compare exactly (their second byte may look like an ASCII letter).
// Lines that are neither "[section]", "key=value", a ";" comment nor blank are skipped when
// reading and kept as they are when the file is rewritten. Every call opens the file afresh;
// nothing is cached.
//
// The files live beside the program, where anything may stand under their names: only a regular
// file (or a link to one) of at most ProfileFileCap bytes is read, through ReadFileContents. A
// file refused that way reads as empty and is never rewritten.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/FileContents.h"

namespace hovk {

// The buffer size the game code passes when it reads a value.
constexpr size_t ProfileBufferSize = 1024;

// The largest INI file read or edited: some 2,700 hands of history, thousands of times the
// quick phrases.
constexpr size_t ProfileFileCap = size_t{8} << 20;

// An INI file read once into memory and indexed there, for a reader that takes many keys: a
// lookup costs the same however large the file is. Lookups answer as GetProfileString does.
class ProfileFile {
public:
    // The file as ReadFileContents reads it under ProfileFileCap; a file that is missing or
    // refused reads as empty, and status() and problem() say which.
    static ProfileFile Read(const std::string& file);
    // The INI text given as bytes.
    explicit ProfileFile(std::string_view bytes);
    ProfileFile() = default;

    FileStatus status() const { return status_; }
    const std::string& problem() const { return problem_; }
    std::string Get(std::string_view section, std::string_view key, size_t buffer_size = ProfileBufferSize) const;

private:
    FileStatus status_ = FileStatus::Missing;
    std::string problem_;
    // By the names as compared (NameKey): each section's keys, the first of each kept.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> sections_;
};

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

// What became of a write of many keys.
struct ProfileWrite {
    bool written = false;
    // How the old file read: Read or Missing when the write could go ahead; otherwise the file
    // was refused and left alone (TooLarge: the caller may set it aside and write anew).
    FileStatus old_file = FileStatus::Missing;
    std::string problem;  // why nothing was written, for a line on standard error
    explicit operator bool() const { return written; }
};

// Sets the keys of `section` in order, leaving the same keys and values as that many
// WriteProfileString calls would, with one read of the file and one durable write, whose cost
// does not grow with the sections already there (and no read at all when the last write here
// appended a section and left the file as it still is). A section the file does not hold yet is
// appended, so every byte before it stays as it was; otherwise the file is rewritten as below.
// Afterwards the file holds all of the keys or, when it cannot be written, is as it was.
// Nothing to write leaves the file untouched.
ProfileWrite WriteProfileStrings(const std::string& file, std::string_view section, std::span<const ProfileEntry> entries);

// Removes the key from the section; false when the file cannot be rewritten.
bool DeleteProfileKey(const std::string& file, std::string_view section, std::string_view key);

// Removes the section with all its lines; false when the file cannot be rewritten.
bool DeleteProfileSection(const std::string& file, std::string_view section);

// Every write above but an appended section rewrites the whole file: a temporary file of a
// unique name in the same folder is created, written, synced to disk and renamed over the file,
// and the folder synced. An appended section opens the file for writing (Create), writes (Write)
// and syncs (Sync); when a step fails, the file is cut back to its old length. A test can make
// one of these steps fail, as a full disk or a lost device would; a failed Write writes half.
enum class RewriteStep { Create, Write, Sync, Rename };
// `fault` is asked before each step of every rewrite and fails the step when it returns true;
// an empty function (the default) lets every step run.
void SetRewriteFault(std::function<bool(RewriteStep)> fault);

// Removes the temporary files that rewrites of `file` left beside it when they were cut off
// before their rename (the process killed): the regular files of this user named exactly as a
// rewrite names them. Anything else is left alone. Only for a time when nothing may be
// rewriting the file.
void RemoveRewriteLeftovers(const std::string& file);

}  // namespace hovk
