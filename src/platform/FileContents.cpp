// Bounded whole-file reads: stat before open, so that a named pipe is never opened (which would
// wait for a writer) and a device never read (which may not end); the size checked before the
// read and again while reading, since a file may grow between the two.
#include "platform/FileContents.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace hovk {

namespace {

std::string ErrorText(int error) { return std::generic_category().message(error); }

bool IsMissing(int error) { return error == ENOENT || error == ENOTDIR; }

std::string SizeProblem(uintmax_t size, size_t max_bytes) {
    return "holds " + std::to_string(size) + " bytes, more than the " + std::to_string(max_bytes) + " it may";
}

FileContents Refused(FileStatus status, std::string problem) {
    FileContents result;
    result.status = status;
    result.problem = std::move(problem);
    return result;
}

// The file's checks on its mode and size; Read when it may be read.
FileContents Check(const struct stat& info, size_t max_bytes) {
    if (!S_ISREG(info.st_mode)) return Refused(FileStatus::NotRegular, NotRegularProblem(info.st_mode));
    if (static_cast<uintmax_t>(info.st_size) > max_bytes)
        return Refused(FileStatus::TooLarge, SizeProblem(static_cast<uintmax_t>(info.st_size), max_bytes));
    return Refused(FileStatus::Read, {});
}

}  // namespace

std::string NotRegularProblem(unsigned mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

FileContents ReadFileContents(const std::string& path, size_t max_bytes) {
    if (path.empty()) return {};
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return IsMissing(errno) ? FileContents{} : Refused(FileStatus::Unreadable, ErrorText(errno));
    if (FileContents checked = Check(info, max_bytes); checked.status != FileStatus::Read) return checked;

    // Not blocking, should the path have become a named pipe since the look above.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return IsMissing(errno) ? FileContents{} : Refused(FileStatus::Unreadable, ErrorText(errno));
    FileContents result;
    if (::fstat(fd, &info) != 0) {
        result = Refused(FileStatus::Unreadable, ErrorText(errno));
    } else if (result = Check(info, max_bytes); result.status == FileStatus::Read) {
        // One byte more than the file holds shows that it has grown meanwhile.
        std::string& bytes = result.bytes;
        bytes.resize(std::min(static_cast<size_t>(info.st_size), max_bytes) + 1);
        size_t got = 0;
        for (;;) {
            if (got == bytes.size()) {
                if (bytes.size() > max_bytes) break;
                bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
            }
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = Refused(FileStatus::Unreadable, ErrorText(errno));
                break;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        if (result.status == FileStatus::Read && got > max_bytes) result = Refused(FileStatus::TooLarge, SizeProblem(got, max_bytes));
        if (result.status == FileStatus::Read) result.bytes.resize(got);
    }
    ::close(fd);
    return result;
}

std::string MoveAside(const std::string& path, int& error) {
    constexpr int MostAside = 999;
    for (int n = 1; n <= MostAside; ++n) {
        const std::string aside = path + "." + std::to_string(n);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {
            error = errno;
            return {};
        }
        // A file system that cannot refuse to replace (NFS, many FUSE ones): the name is looked
        // at first instead, and a taken one passed over just the same.
        struct stat taken {};
        if (::lstat(aside.c_str(), &taken) == 0) continue;
        if (errno == ENOENT && ::rename(path.c_str(), aside.c_str()) == 0) return aside;
        error = errno;
        return {};
    }
    error = EEXIST;
    return {};
}

}  // namespace hovk
