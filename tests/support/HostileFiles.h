// What anyone may put beside the program under the name of a file the client reads, made by the
// test at that path, and a deadline for a step that must not hang on it.
#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace hovk::testing {

enum class HostileKind { Directory, NamedPipe, LinkToDevice, Sparse, Junk, LinkToNothing };

struct HostileFile {
    const char* name;
    HostileKind kind;
    std::function<void(const std::string& path)> make;
};

// Far beyond any size cap, taking no room on the disk.
inline constexpr uintmax_t SparseBytes = uintmax_t{16} << 30;

// Bytes of every value, no INI text, with line breaks now and then: 64 KiB.
inline std::string JunkBytes() {
    std::string junk;
    uint32_t x = 2463534242u;
    for (int i = 0; i < 65536; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        junk.push_back(static_cast<char>(x >> 24));
    }
    return junk;
}

// A symbolic link whose target is missing: a reader finds nothing, but a new file written under
// its name would replace the link. Not among HostileFiles(): a writer's test adds it.
inline HostileFile LinkToNothing() {
    return {"a link to nothing", HostileKind::LinkToNothing,
            [](const std::string& p) { std::filesystem::create_symlink("gone.bw", p); }};
}

// The kinds the readers meet; each reader's test adds its own real files too large or too odd.
inline std::vector<HostileFile> HostileFiles() {
    return {
        {"a directory", HostileKind::Directory, [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a named pipe", HostileKind::NamedPipe, [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }},
        {"a link to /dev/zero", HostileKind::LinkToDevice,
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a sparse file of 16 GiB", HostileKind::Sparse,
         [](const std::string& p) {
             WriteBytes(p, "");
             std::filesystem::resize_file(p, SparseBytes);
         }},
        {"binary junk", HostileKind::Junk, [](const std::string& p) { WriteBytes(p, JunkBytes()); }},
    };
}

// Whether the path is still what the hostile file made it (a reader must leave it alone).
inline bool StillThere(const HostileFile& file, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    switch (file.kind) {
        case HostileKind::Directory: return fs::is_directory(fs::symlink_status(path, ec));
        case HostileKind::NamedPipe: return fs::is_fifo(fs::symlink_status(path, ec));
        case HostileKind::LinkToDevice: return fs::is_symlink(fs::symlink_status(path, ec)) && fs::read_symlink(path, ec) == "/dev/zero";
        case HostileKind::Sparse: return fs::is_regular_file(path, ec) && fs::file_size(path, ec) == SparseBytes;
        case HostileKind::Junk: return ReadBytes(path) == JunkBytes();
        case HostileKind::LinkToNothing:
            return fs::is_symlink(fs::symlink_status(path, ec)) && fs::read_symlink(path, ec) == "gone.bw" && !fs::exists(path, ec);
    }
    return false;
}

// While it lives, this process may write files of at most `bytes` bytes, as on a nearly full
// disk: a write beyond that fails with "File too large" (the signal that would end the
// process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(uintmax_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    sighandler_t old_handler_ = SIG_DFL;
};

// While it lives, nothing can be added to the folder or removed from it, as in a read-only
// folder: its write permission is taken away and, when the test runs as root (whom permissions do
// not bind), so is this thread's power to override them. The steps run meanwhile must run on
// this thread.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
        ::chmod(path_.c_str(), 0555);
        if (::geteuid() != 0) return;
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~ReadOnlyFolder() {
        if (lowered_) ::syscall(SYS_capset, &header_, saved_);
        ::chmod(path_.c_str(), 0700);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether a new file is in fact refused there.
    bool Holds() const {
        const std::string probe = path_ + "/.probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return errno == EACCES;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
    std::string path_;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

// Runs `steps` as on a file system that cannot refuse to replace (NFS, many FUSE ones): on a
// thread of its own, where a rename with RENAME_NOREPLACE fails with EINVAL as there, and every
// other call, a plain rename too, does what it always does. The stand-in ends with the thread.
// False, and nothing run, where it cannot be set up.
inline bool WithoutNoReplaceRenames(const std::function<void()>& steps) {
#if defined(__x86_64__)
    constexpr uint32_t Arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t Arch = AUDIT_ARCH_AARCH64;
#else
    constexpr uint32_t Arch = 0;
#endif
    bool set_up = false;
    std::thread thread([&] {
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, Arch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            // The flags, the fifth argument: their low half holds RENAME_NOREPLACE.
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_NOREPLACE, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
        // Both bind this thread alone.
        set_up = Arch != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                 ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
        if (set_up) steps();
    });
    thread.join();
    return set_up;
}

// While it lives, the steps run must not hang: when they have not finished within `seconds`,
// the test program ends at once, saying which step hung (nothing else could stop a read that
// never returns).
class Deadline {
public:
    // Made before standard error is captured, so that the word of a hang reaches it.
    Deadline(const std::string& what, unsigned seconds) {
        std::snprintf(Message(), MessageSize, "hung for %u s: %s\n", seconds, what.c_str());
        ErrorFd() = ::dup(STDERR_FILENO);
        ::signal(SIGALRM, [](int) {
            const char* text = Message();
            [[maybe_unused]] const ssize_t n = ::write(ErrorFd(), text, std::strlen(text));
            ::_exit(1);
        });
        ::alarm(seconds);
    }
    ~Deadline() {
        ::alarm(0);
        ::close(ErrorFd());
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    static constexpr size_t MessageSize = 512;
    static char* Message() {
        static char message[MessageSize];
        return message;
    }
    static int& ErrorFd() {
        static int fd = STDERR_FILENO;
        return fd;
    }
};

// Generous for a sanitizer build on a busy machine; a mended reader takes milliseconds.
inline constexpr unsigned HostileFileSeconds = 30;

}  // namespace hovk::testing
