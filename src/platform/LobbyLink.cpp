// Window messages over Unix datagram sockets, and the running-copy lock.
#include "platform/LobbyLink.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Platform.h"

namespace hovk {

namespace {

// The stand-in lobby complains under its own name. A caption or a folder may be any bytes.
void Complain(const std::string& text) {
    std::fprintf(stderr, "%s: lobby link: %s\n", program_invocation_short_name, OneLine(text).c_str());
}

// False when the path and its closing zero do not fit. With Linux's 108-byte sun_path, 107
// characters is the longest path taken.
bool MakeAddress(const std::string& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Non-blocking, so the receive loop stops when the queue is empty and a send to a full queue fails
// at once. Close-on-exec keeps started programs from holding the socket open.
int DatagramSocket() { return ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// A bound socket answers a connect; a file left behind by a process that ended refuses it.
bool SocketAnswers(const std::string& path) {
    sockaddr_un address;
    if (!MakeAddress(path, address)) return false;
    const int fd = DatagramSocket();
    if (fd < 0) return false;
    // Connecting a datagram socket sends nothing, so the probe puts no message in the other side's
    // queue. A missing file counts as no answer too.
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// Lowest byte first whatever the machine's own order: 0x0102 is stored as 02 01 00 00.
void PutLittleEndian(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLittleEndian(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// Padded to a fixed 16 digits, which with the closing zero fill the 17 bytes: 255 gives
// 00000000000000ff.
std::string HexName(uint64_t value) {
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(value));
    return name;
}

// Every link of the process, for RemoveWindowSocketFiles.
std::vector<LobbyLink*>& LiveLinks() {
    static std::vector<LobbyLink*> links;
    return links;
}

}  // namespace

// 64-bit FNV-1a, the product wrapping at 64 bits. Sender and receiver meet only if they hash the
// same caption bytes. The bytes are read as unsigned, since a negative char would also flip the
// high bits of the hash.
uint64_t CaptionHash(std::string_view caption) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : caption) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string CaptionSocketName(std::string_view caption) { return HexName(CaptionHash(caption)); }

// Gives the directory, or an empty string after a complaint when it cannot be used. An
// XDG_RUNTIME_DIR that is set but empty counts as unset; user 1000 then gets /tmp/hovk-1000.
std::string OpenLinkDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string directory = runtime && *runtime ? std::string(runtime) + "/hovk"
                                                      : "/tmp/hovk-" + std::to_string(::getuid());
    auto refuse = [&](const std::string& why) {
        Complain(directory + " " + why + "; lobby messages are off");
        return std::string();
    };
    // A directory that is there already is the usual case after the first run, so it goes on to
    // the same checks as a new one.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return refuse(std::string("cannot be created: ") + std::strerror(errno));
    // lstat: a symbolic link planted in /tmp by someone else must not lead us elsewhere.
    struct stat info;
    if (::lstat(directory.c_str(), &info) != 0) return refuse(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) return refuse("is not a directory");
    if (info.st_uid != ::geteuid()) return refuse("is owned by another user");
    // Any permission bit outside the owner's refuses it: 0700 passes, while 0750 leaves 050.
    if (info.st_mode & 077) return refuse("is open to group or others");
    return directory;
}

int32_t CallWindowProcA(const WindowProc& proc, WindowHandle window, uint32_t message, uint32_t wparam,
                        uint32_t lparam) {
    return proc ? proc(window, message, wparam, lparam) : 0;
}

LobbyLink::LobbyLink(EventLoop& loop) : loop_(loop), directory_(OpenLinkDirectory()) { LiveLinks().push_back(this); }

LobbyLink::~LobbyLink() {
    // Leaves the list first, so RemoveWindowSocketFiles cannot reach a link that is being torn
    // down.
    std::erase(LiveLinks(), this);
    UnregisterWindow();
    if (send_fd_ >= 0) ::close(send_fd_);
}

// Takes away the names only; the sockets stay open. Each link then forgets its path, so a later
// UnregisterWindow finds no file to remove.
void RemoveWindowSocketFiles() {
    for (LobbyLink* link : LiveLinks()) link->RemoveSocketFile();
}

std::string LobbyLink::SocketPath(WindowHandle window) const { return directory_ + "/" + HexName(window); }

// A link holds one window at a time, and the earlier one is given up even if the new one then
// fails. The members are set only after a successful bind, so each failing return leaves the link
// unregistered.
bool LobbyLink::RegisterWindow(std::string_view caption) {
    UnregisterWindow();
    if (!Available() || caption.empty()) return false;
    const WindowHandle window = CaptionHash(caption);
    const std::string path = SocketPath(window);
    const std::string quoted = "\"" + std::string(caption) + "\"";
    sockaddr_un address;
    if (!MakeAddress(path, address)) {
        Complain("the path " + path + " is too long for a socket; " + quoted + " takes no messages");
        return false;
    }
    const int fd = DatagramSocket();
    if (fd < 0) {
        Complain(std::string("no socket: ") + std::strerror(errno));
        return false;
    }
    // Binding creates the socket file, and fails with EADDRINUSE when anything at all has that
    // name.
    auto bind_now = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    bool bound = bind_now();
    if (!bound && errno == EADDRINUSE) {
        if (SocketAnswers(path)) {
            Complain("a window " + quoted + " is registered already");
            ::close(fd);
            return false;
        }
        // Only a socket left behind is ours to replace; whatever else holds the name is not.
        struct stat found;
        if (::lstat(path.c_str(), &found) == 0 && !S_ISSOCK(found.st_mode)) {
            Complain(path + " is there and is no socket; " + quoted + " takes no messages");
            ::close(fd);
            return false;
        }
        ::unlink(path.c_str());
        bound = bind_now();
    }
    if (!bound) {
        Complain("cannot register " + quoted + ": " + std::strerror(errno));
        ::close(fd);
        return false;
    }
    struct stat info;
    // Device and inode identify the file this bind made, so RemoveSocketFile can tell it from a
    // later one at the same path.
    if (::stat(path.c_str(), &info) == 0) {
        bound_device_ = info.st_dev;
        bound_inode_ = info.st_ino;
    }
    receive_fd_ = fd;
    bound_path_ = path;
    own_window_ = window;
    watch_ = loop_.WatchFd(fd, POLLIN, [this](short) { ReceiveWaiting(); });
    return true;
}

// Does nothing when no window is registered, so callers need not check. The watch goes before the
// descriptor is closed; otherwise the loop could poll a number the system has since given to
// another file.
void LobbyLink::UnregisterWindow() {
    if (receive_fd_ < 0) return;
    loop_.Unwatch(watch_);
    watch_ = 0;
    ::close(receive_fd_);
    receive_fd_ = -1;
    RemoveSocketFile();
    own_window_ = 0;
}

// Deletes the file only while the path still leads to the one we bound. If another process has put
// its own socket there, that one stays. Clearing the path makes a second call harmless.
void LobbyLink::RemoveSocketFile() {
    if (bound_path_.empty()) return;
    struct stat info;
    if (::stat(bound_path_.c_str(), &info) == 0 && info.st_dev == bound_device_ && info.st_ino == bound_inode_)
        ::unlink(bound_path_.c_str());
    bound_path_.clear();
}

// Hands back the old procedure, so the caller can pass messages on to it or restore it later.
WindowProc LobbyLink::SetWindowProc(WindowProc proc) {
    WindowProc previous = std::move(proc_);
    proc_ = std::move(proc);
    return previous;
}

void LobbyLink::ReceiveWaiting() {
    // Drains the socket whatever the window procedure is doing, so a lobby that posts faster
    // than the procedure works finds its messages taken, not refused by a full socket queue.
    // A bounded batch per pass leaves the rest of the loop its turn.
    for (int batch = 0; batch < 256; ++batch) {
        uint8_t datagram[64];
        // With MSG_TRUNC the result is the datagram's real length, even beyond the buffer: one of
        // 200 bytes reports 200, not 64, and fails the size test.
        const ssize_t n = ::recv(receive_fd_, datagram, sizeof datagram, MSG_TRUNC);
        if (n < 0) break;  // nothing more waiting
        if (static_cast<size_t>(n) != LobbyDatagramSize) {
            ComplainSometimes("ignored a datagram of " + std::to_string(n) + " bytes");
            continue;
        }
        Enqueue({GetLittleEndian(datagram), GetLittleEndian(datagram + 4), GetLittleEndian(datagram + 8)});
    }
    // One pending delivery is enough: whether posted or already running, its loop also takes the
    // messages queued meanwhile.
    if (waiting_.empty() || delivering_ || delivery_posted_) return;
    // The procedure runs from posted work, not from this handler: while it waits, this
    // handler keeps taking messages in.
    delivery_posted_ = true;
    // The link may be destroyed before the posted work runs. The weak pointer tells, and `this` is
    // not touched until it has been checked.
    loop_.Post([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) return;
        delivery_posted_ = false;
        DeliverWaiting();
    });
}

void LobbyLink::Enqueue(const Message& message) {
    // Equal messages merge while they wait: three alike before delivery reach the procedure once.
    // This test precedes the limit, so a repeat never counts as dropped. A message being handled
    // has left the queue, so its repeat is queued anew.
    if (std::find(waiting_.begin(), waiting_.end(), message) != waiting_.end()) return;
    if (waiting_.size() >= MaxWaitingMessages) {
        ComplainSometimes("dropped message " + std::to_string(message.message) + ": " +
                          std::to_string(MaxWaitingMessages) + " others are waiting");
        return;
    }
    waiting_.push_back(message);
}

void LobbyLink::DeliverWaiting() {
    // A procedure that leads back here returns at once; the outer loop delivers what is waiting,
    // in order and one at a time.
    if (delivering_) return;
    delivering_ = true;
    struct Done {
        LobbyLink& link;
        // Clears the flag even when the procedure throws; left set, it would block every later
        // delivery.
        ~Done() { link.delivering_ = false; }
    } done{*this};
    while (!waiting_.empty()) {
        // Copied and removed before the call, since the queue may change while the procedure runs.
        const Message message = waiting_.front();
        waiting_.pop_front();
        // The procedure may replace itself while it runs.
        const WindowProc proc = proc_;
        CallWindowProcA(proc, own_window_, message.message, message.wparam, message.lparam);
    }
}

// Prints at most one line a second and counts the rest. Complaints at 0, 300, 900 and 1200 ms
// print the first, hold back two, and print the last with "and 2 more". INT64_MIN means none
// printed yet, and is tested first so the subtraction cannot overflow.
void LobbyLink::ComplainSometimes(const std::string& text) {
    const int64_t now = loop_.NowMs();
    if (last_complaint_ms_ != INT64_MIN && now - last_complaint_ms_ < 1000) {
        ++held_back_complaints_;
        return;
    }
    std::string line = text;
    if (held_back_complaints_ > 0)
        line += " (and " + std::to_string(held_back_complaints_) + " more like it since the last line)";
    Complain(line);
    last_complaint_ms_ = now;
    held_back_complaints_ = 0;
}

// The handle is computed from the caption alone; the probe only decides whether a window answers
// to it at this moment. 0 means none does.
WindowHandle LobbyLink::FindWindowA(std::string_view caption) const {
    if (!Available() || caption.empty()) return 0;
    const WindowHandle window = CaptionHash(caption);
    return SocketAnswers(SocketPath(window)) ? window : 0;
}

// True means the datagram was queued at the receiver, not that its procedure has run. It is false
// when nobody is bound there or the queue is full. The sending socket is made on first use and
// kept for later messages.
bool LobbyLink::PostMessageA(WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    if (!Available() || window == 0) return false;
    sockaddr_un address;
    if (!MakeAddress(SocketPath(window), address)) return false;
    if (send_fd_ < 0) send_fd_ = DatagramSocket();
    if (send_fd_ < 0) return false;
    // Three 32-bit fields at offsets 0, 4 and 8, the layout ReceiveWaiting reads back.
    uint8_t datagram[LobbyDatagramSize];
    PutLittleEndian(datagram, message);
    PutLittleEndian(datagram + 4, wparam);
    PutLittleEndian(datagram + 8, lparam);
    return ::sendto(send_fd_, datagram, sizeof datagram, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == static_cast<ssize_t>(sizeof datagram);
}

// Does not wait for the receiver: the result is 0 whether or not the message was queued.
int32_t LobbyLink::SendMessageA(WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    PostMessageA(window, message, wparam, lparam);
    return 0;
}

RunningCopyLock::~RunningCopyLock() {
    // Closing releases the lock, as the system also does when the process dies. The file itself
    // stays and blocks nobody.
    if (fd_ >= 0) ::close(fd_);
}

// False only when another open of the file holds the lock. Any other trouble, such as no
// directory, gives true, so the game still starts. Calling again while holding the lock succeeds.
bool RunningCopyLock::Acquire(const std::string& directory) {
    if (fd_ >= 0) return true;
    if (directory.empty()) return true;
    const std::string path = directory + "/hovk.lock";
    // Close-on-exec matters here: a started program that inherited the descriptor would keep the
    // lock after the game had ended.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        Complain(path + " cannot be opened (" + std::strerror(errno) + "); a second copy is not kept out");
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        fd_ = fd;
        return true;
    }
    // Read before the close, which may overwrite errno.
    const bool held_elsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return !held_elsewhere;
}

}  // namespace hovk
