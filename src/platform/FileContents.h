// Reading a whole file that lives beside the program, where anyone may have put anything under
// its name: a directory, a named pipe, a device, a sparse file of many gigabytes. Only a regular
// file (or a link to one) is read, only up to a size the caller names, in one piece, and
// nothing here can block: what is refused is refused before it is opened.
#pragma once

#include <cstddef>
#include <string>

namespace hovk {

enum class FileStatus {
    Read,        // `bytes` holds the whole file
    Missing,     // nothing is there
    NotRegular,  // a directory, a named pipe, a device, a socket, or a link to one
    TooLarge,    // larger than the size asked for
    Unreadable,  // there, but the system refuses to open or read it
};

struct FileContents {
    FileStatus status = FileStatus::Missing;
    std::string bytes;
    // Why the file was not read, for a line on standard error ("is a directory", "holds
    // 4294967296 bytes, more than 8388608"); empty when it was read or is missing.
    std::string problem;
};

// The whole file at `path`, when it is a regular file of at most `max_bytes` bytes.
FileContents ReadFileContents(const std::string& path, size_t max_bytes);

// Moves the file at `path` to the first free name of `path`.1, `path`.2, ... (up to .999),
// never over a file that is there, and gives that name; empty, with `error` set, when it
// cannot be moved.
std::string MoveAside(const std::string& path, int& error);

// The problem of a path that is there but no regular file, from its mode; empty for a regular
// file. Shared with the writers that refuse the same kinds of file.
std::string NotRegularProblem(unsigned mode);

}  // namespace hovk
