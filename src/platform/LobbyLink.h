// Window messages between this program and the lobby program, carried by Unix datagram
// sockets in a per-user directory, and the per-user lock that keeps one copy running.
//
// The protocol, for lobby authors:
// - The directory is $XDG_RUNTIME_DIR/hovk, or /tmp/hovk-<uid> when XDG_RUNTIME_DIR is unset
//   or empty; it is created with mode 0700. A directory that is not a real directory, is
//   owned by another user or is open to group or others is refused: no window is found
//   there and none registers, as if no lobby existed, and one line says so on stderr.
// - A window that takes messages binds a datagram socket in that directory named by the 16
//   lower-case hex digits of the 64-bit FNV-1a hash of its caption's UTF-8 bytes, and
//   removes it when it goes. A window is found by its caption when connecting to that
//   socket succeeds.
// - A message is one 12-byte datagram: message number, wParam, lParam, each an unsigned
//   32-bit little-endian value. Datagrams of any other size are ignored (at most one line a
//   second says so).
// - The socket's name is a socket's alone: anything else found under it (a file, a FIFO) is
//   left alone, and that window takes no messages.
// - Restore and minimise are message 274 (WM_SYSCOMMAND) with wParam 0xF120 or 0xF020.
#pragma once

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/EventLoop.h"

namespace hovk {

// Removes the socket files of the windows registered now, leaving them registered: for an end
// of the process that runs no destructor (the window system gone), so that no lobby finds a
// window there that is no more.
void RemoveWindowSocketFiles();

// A found window: the hash that names its socket; 0 is no window.
using WindowHandle = uint64_t;

inline constexpr uint32_t WmSysCommand = 274;
inline constexpr uint32_t ScRestore = 0xF120;
inline constexpr uint32_t ScMinimize = 0xF020;
inline constexpr size_t LobbyDatagramSize = 12;

// 64-bit FNV-1a of the bytes.
uint64_t CaptionHash(std::string_view caption);
// The socket's file name for a caption: 16 lower-case hex digits.
std::string CaptionSocketName(std::string_view caption);

// The per-user directory, created when missing and checked. Empty when refused; the reason
// is then written to stderr as one line.
std::string OpenLinkDirectory();

// What the window procedure gets: the own window, the message and its two parameters. The
// result goes nowhere across processes; it is kept for procedures that pass messages on.
using WindowProc = std::function<int32_t(WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam)>;

// Calls `proc` when it is set; a window without a procedure of its own returns 0.
int32_t CallWindowProcA(const WindowProc& proc, WindowHandle window, uint32_t message, uint32_t wparam,
                        uint32_t lparam);

class LobbyLink {
public:
    // Opens (and checks) the per-user directory once, now.
    explicit LobbyLink(EventLoop& loop);
    ~LobbyLink();
    LobbyLink(const LobbyLink&) = delete;
    LobbyLink& operator=(const LobbyLink&) = delete;

    // False when the directory was refused: nothing is found, registered or posted.
    bool Available() const { return !directory_.empty(); }
    const std::string& Directory() const { return directory_; }

    // Makes this program's window reachable under `caption`, giving up an earlier caption
    // (call it again whenever the caption changes). A socket left behind by a process that
    // ended is replaced; a caption that a live window holds, or a name that something other
    // than a socket holds, is refused. False when refused, with the reason on stderr.
    bool RegisterWindow(std::string_view caption);
    void UnregisterWindow();
    WindowHandle OwnWindow() const { return own_window_; }

    // Replaces the window procedure that every received message goes to, from the loop,
    // one datagram per call; returns the one it replaces (empty at first). The procedure is
    // never re-entered: messages that arrive while it runs (its responsive waits included)
    // wait until it returns and then come in order, a repeat of one still waiting counting
    // once. At most MaxWaitingMessages different ones wait; more are dropped with a line.
    WindowProc SetWindowProc(WindowProc proc);
    static constexpr size_t MaxWaitingMessages = 64;

    // The window whose caption is `caption` exactly, or 0.
    WindowHandle FindWindowA(std::string_view caption) const;
    // Queues the message for the window; false when it cannot be delivered (no such window,
    // or its queue is full). The receiver runs it later from its own loop.
    bool PostMessageA(WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam);
    // A window procedure in another process cannot be run while we wait, so sending is
    // posting: the datagram is queued and 0 returned at once. The callers (restore and
    // minimise of the lobby window) use no result and need no wait.
    int32_t SendMessageA(WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam);

private:
    struct Message {
        uint32_t message, wparam, lparam;
        bool operator==(const Message&) const = default;
    };

    friend void RemoveWindowSocketFiles();

    std::string SocketPath(WindowHandle window) const;
    // Our own socket file goes: another process may have taken the caption since.
    void RemoveSocketFile();
    void ReceiveWaiting();
    void Enqueue(const Message& message);
    void DeliverWaiting();
    // At most one line a second; the lines held back are counted into the next one.
    void ComplainSometimes(const std::string& text);

    EventLoop& loop_;
    std::string directory_;
    int receive_fd_ = -1;
    EventLoop::WatchId watch_ = 0;
    std::string bound_path_;
    uint64_t bound_device_ = 0;
    uint64_t bound_inode_ = 0;
    WindowHandle own_window_ = 0;
    int send_fd_ = -1;
    WindowProc proc_;
    std::deque<Message> waiting_;
    bool delivering_ = false;
    bool delivery_posted_ = false;
    int64_t last_complaint_ms_ = INT64_MIN;
    int held_back_complaints_ = 0;
    // Tells posted work whether this object still exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The lock that keeps a second copy of the program from running for the same user: a file
// "hovk.lock" in the link directory, held with flock for the life of this object.
class RunningCopyLock {
public:
    RunningCopyLock() = default;
    ~RunningCopyLock();
    RunningCopyLock(const RunningCopyLock&) = delete;
    RunningCopyLock& operator=(const RunningCopyLock&) = delete;

    // True when this process holds the lock now; false when another process holds it.
    // Without a usable directory (empty, or the file cannot be opened) nothing can be
    // checked, and the copy is let run: true; a lock file that cannot be opened (a symbolic
    // link, a directory) says so in one line.
    bool Acquire(const std::string& directory);
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace hovk
