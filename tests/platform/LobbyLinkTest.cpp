// The lobby link between two windows in one process, in a temporary per-user directory.
#include "platform/LobbyLink.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/PumpUntil.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "platform/Clock.h"

namespace hovk {
namespace {

using testing::PumpUntil;
namespace fs = std::filesystem;

// The defaulted comparison lets a test compare whole vectors, which checks count, order and every
// field in one step.
struct Received {
    WindowHandle window;
    uint32_t message, wparam, lparam;
    bool operator==(const Received&) const = default;
};

// The order of the members matters. The folder comes first, its path then goes into
// XDG_RUNTIME_DIR, and only after that can a test body create a link, which looks the directory
// up. On the way out the test's links go before the loop they were built on, and the folder goes
// last.
class LobbyLinkTest : public ::testing::Test {
protected:
    std::string LinkDir() const { return runtime_ + "/hovk"; }

    // Records what reaches `link`'s window procedure.
    void Record(LobbyLink& link, std::vector<Received>& into) {
        // The vector is captured by reference, so the loop must not deliver to this link once the
        // vector is gone. Calling this again for the same link replaces the earlier procedure.
        link.SetWindowProc([&into](WindowHandle w, uint32_t m, uint32_t wp, uint32_t lp) {
            into.push_back({w, m, wp, lp});
            return 0;
        });
    }

    // Sends raw bytes to a caption's socket, as a lobby written in another language would.
    void SendRaw(const std::string& caption, const std::vector<uint8_t>& bytes) {
        // The sender needs no window of its own: an unbound datagram socket addresses the
        // caption's socket file directly. One call makes one datagram, so the vector's length is
        // exactly the size the link sees.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = LinkDir() + "/" + CaptionSocketName(caption);
        // The copy is unchecked, so directory and name together must fit `sun_path` with the
        // terminating NUL. The names have sixteen characters however long the caption is, which
        // leaves the temporary folder's path as the part that varies.
        std::strcpy(address.sun_path, path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        // This send blocks while the receiver's queue is full, and the receiver runs on this same
        // thread. A test that sends many datagrams must therefore let the loop run in between.
        ASSERT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
                  static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    testing::TempFolder temp_;
    const std::string runtime_ = temp_.Path();
    testing::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", runtime_};
    SystemClock clock_;
    EventLoop loop_{clock_};
};

// The names are fixed values on purpose: a lobby built separately has to arrive at the same file
// name from the same caption, so a change to the hash or its spelling would cut the two off from
// each other.
TEST(CaptionHashTest, NamesAreTheFnv1aHashInSixteenLowerCaseHexDigits) {
    struct Case {
        const char* caption;
        const char* name;
    } const cases[] = {
        {"", "cbf29ce484222325"},
        {"a", "af63dc4c8601ec8c"},
        {"foobar", "85944171f73967e8"},
        {"hovk", "40820dcc7eb7c5a3"},
        {"Brellwick山庄", "60609f5e82cd1400"},  // hashed over its UTF-8 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(CaptionSocketName(c.caption), c.name);
    }
}

// Both links share one loop, so nothing is delivered until the test pumps it; everything before
// that only fills the sockets.
TEST_F(LobbyLinkTest, MessagesTravelBetweenTwoWindowsInOrder) {
    LobbyLink lobby(loop_), client(loop_);
    ASSERT_TRUE(lobby.Available());
    struct stat info;
    // `lstat` looks at the entry itself, so a symbolic link in the directory's place would not
    // pass for it. The mask drops the file type and leaves the permission bits, which must be the
    // owner's alone.
    ASSERT_EQ(::lstat(LinkDir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ASSERT_TRUE(lobby.RegisterWindow("Brellwick山庄"));
    ASSERT_TRUE(client.RegisterWindow("hovk"));
    EXPECT_TRUE(fs::exists(LinkDir() + "/60609f5e82cd1400"));
    std::vector<Received> at_lobby, at_client;
    Record(lobby, at_lobby);
    Record(client, at_client);

    const WindowHandle lobby_window = client.FindWindowA("Brellwick山庄");
    ASSERT_NE(lobby_window, 0u);
    // The number found by caption is the one the owner holds for itself, so a handle means the
    // same window at both ends.
    EXPECT_EQ(lobby_window, lobby.OwnWindow());
    // The caption must match as a whole: the beginning of a registered one finds nothing, nor does
    // an empty one.
    EXPECT_EQ(client.FindWindowA("Brellwick"), 0u);
    EXPECT_EQ(client.FindWindowA(""), 0u);

    EXPECT_TRUE(client.PostMessageA(lobby_window, 22, 0, 0));
    EXPECT_TRUE(client.PostMessageA(lobby_window, 771, 0, 0));
    EXPECT_EQ(client.SendMessageA(lobby_window, WmSysCommand, ScRestore, 0), 0);
    // Both parameters have their top bit set, so a conversion through a signed or narrower type on
    // the way would show.
    EXPECT_TRUE(lobby.PostMessageA(lobby.FindWindowA("hovk"), 1125, 0xFFFFFFFFu, 0x80000001u));
    ASSERT_TRUE(PumpUntil(loop_, [&] { return at_lobby.size() == 3 && at_client.size() == 1; }));
    // The posted and the sent message share one order of arrival. The last entry is the sent one:
    // WmSysCommand is 274 and ScRestore is 0xF120.
    EXPECT_EQ(at_lobby, (std::vector<Received>{{lobby_window, 22, 0, 0},
                                               {lobby_window, 771, 0, 0},
                                               {lobby_window, 274, 0xF120, 0}}));
    EXPECT_EQ(at_client, (std::vector<Received>{{client.OwnWindow(), 1125, 0xFFFFFFFFu, 0x80000001u}}));
}

TEST_F(LobbyLinkTest, DatagramsAreTwelveLittleEndianBytesAndOtherSizesAreIgnored) {
    LobbyLink lobby(loop_);
    ASSERT_TRUE(lobby.RegisterWindow("Brellwick山庄"));
    std::vector<Received> got;
    Record(lobby, got);
    ::testing::internal::CaptureStderr();
    // These four bytes would spell message 771 with its two parameters left off. It must be
    // dropped, not filled up with zeros.
    SendRaw("Brellwick山庄", {0x03, 0x03, 0, 0});
    // Too long is as wrong as too short: cut to twelve bytes, this would arrive as message
    // 0x01010101 and spoil the comparison below.
    SendRaw("Brellwick山庄", std::vector<uint8_t>(16, 0x01));
    // Three 32-bit numbers, lowest byte first: 12 01 00 00 is 0x112 = 274, the message; 20 F1 00
    // 00 is 0xF120, the wparam; 04 03 02 01 is 0x01020304, the lparam.
    SendRaw("Brellwick山庄", {0x12, 0x01, 0, 0, 0x20, 0xF1, 0, 0, 0x04, 0x03, 0x02, 0x01});
    // The socket keeps the order of sending, so once the good datagram is through, both bad ones
    // have been read and their complaints are complete.
    ASSERT_TRUE(PumpUntil(loop_, [&] { return !got.empty(); }));
    const std::string complaints = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, (std::vector<Received>{{lobby.OwnWindow(), 274, 0xF120, 0x01020304}}));
    EXPECT_NE(complaints.find("ignored a datagram of 4 bytes"), std::string::npos) << complaints;
    EXPECT_EQ(complaints.find("ignored a datagram of 16 bytes"), std::string::npos) << "one line a second";
}

// A link has one window, so registering under a new caption gives up the old one, file and all.
// Destroying the link does the same for the last caption.
TEST_F(LobbyLinkTest, ChangingTheCaptionMovesTheWindowAndLeavingRemovesIt) {
    LobbyLink lobby(loop_);
    {
        LobbyLink client(loop_);
        ASSERT_TRUE(client.RegisterWindow("hovk"));
        EXPECT_NE(lobby.FindWindowA("hovk"), 0u);
        ASSERT_TRUE(client.RegisterWindow("My table"));
        EXPECT_EQ(lobby.FindWindowA("hovk"), 0u);
        EXPECT_NE(lobby.FindWindowA("My table"), 0u);
        EXPECT_FALSE(fs::exists(LinkDir() + "/" + CaptionSocketName("hovk")));
    }
    EXPECT_EQ(lobby.FindWindowA("My table"), 0u);
    EXPECT_FALSE(fs::exists(LinkDir() + "/" + CaptionSocketName("My table")));
    // The lookup no longer gives a handle, so it is computed from the caption here. Posting to a
    // window that has gone reports failure.
    EXPECT_FALSE(lobby.PostMessageA(CaptionHash("My table"), 22, 0, 0));
}

// An end that runs no destructor removes the socket files of the windows registered then; the
// links forget them, so a window that takes the caption afterwards keeps its file when they go.
TEST_F(LobbyLinkTest, AnEndWithoutDestructorsRemovesTheRegisteredWindowsSocketFiles) {
    LobbyLink lobby(loop_);
    ASSERT_TRUE(lobby.RegisterWindow("Brellwick山庄"));
    {
        LobbyLink client(loop_);
        ASSERT_TRUE(client.RegisterWindow("hovk"));
        ASSERT_TRUE(client.RegisterWindow("My table"));
        // The call names no link: it must reach the windows of every link in the process, here the
        // lobby's and the client's. The loop below leaves out "hovk", which the client gave up
        // when it moved to "My table".
        RemoveWindowSocketFiles();
        for (const char* caption : {"Brellwick山庄", "My table"})
            EXPECT_FALSE(fs::exists(LinkDir() + "/" + CaptionSocketName(caption))) << caption;
        LobbyLink next(loop_);
        ASSERT_TRUE(next.RegisterWindow("My table")) << "the caption is free";
        // Moving to another caption normally removes the old caption's file. The client had "My
        // table", but that file now belongs to `next`. Had the client not forgotten it, this call
        // would delete it and the lookup below would find nothing.
        ASSERT_TRUE(client.RegisterWindow("hovk"));  // gives "My table" up
        EXPECT_NE(lobby.FindWindowA("My table"), 0u);
    }
}

TEST_F(LobbyLinkTest, AStaleSocketIsReplacedButALiveWindowKeepsItsCaption) {
    // A socket file left behind by a process that ended without cleaning up.
    {
        // The directory stays when the link goes, and the bind below needs it to exist.
        LobbyLink opener(loop_);  // creates the directory
    }
    const std::string path = LinkDir() + "/" + CaptionSocketName("hovk");
    const int stale = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // Binding creates the file and closing the socket does not remove it, so after the close the
    // name is there with nobody listening behind it.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    LobbyLink first(loop_), second(loop_);
    EXPECT_EQ(first.FindWindowA("hovk"), 0u) << "a stale socket is no window";
    ASSERT_TRUE(first.RegisterWindow("hovk"));
    ::testing::internal::CaptureStderr();
    // A live window is told from a stale file by whether something still answers there, so the
    // second registration must fail without touching the first one's file.
    EXPECT_FALSE(second.RegisterWindow("hovk"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("registered already"), std::string::npos);

    std::vector<Received> got;
    Record(first, got);
    // Posting needs no window of one's own, so the refused link can still do it. That the message
    // arrives at `first` shows that the name still leads there.
    EXPECT_TRUE(second.PostMessageA(second.FindWindowA("hovk"), 1024, 0, 0));
    ASSERT_TRUE(PumpUntil(loop_, [&] { return !got.empty(); }));
    EXPECT_EQ(got.front().message, 1024u);
}

// Only a socket is ever replaced: a file or a FIFO under the window's name belongs to someone
// else, and registering is refused with one line, leaving it as it was.
TEST_F(LobbyLinkTest, SomethingOtherThanASocketUnderTheNameIsLeftAlone) {
    {
        LobbyLink opener(loop_);  // creates the directory
    }
    const std::string path = LinkDir() + "/" + CaptionSocketName("hovk");
    // `make` puts the foreign entry in place before the link tries to register, and `is_fifo` says
    // which kind must still be there afterwards.
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        bool is_fifo;
    } const cases[] = {
        {"a regular file", [](const std::string& p) { std::ofstream(p) << "not yours"; }, false},
        {"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(path.c_str());
        c.make(path);
        LobbyLink link(loop_);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(link.RegisterWindow("hovk"));
        const std::string complaints = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), 1) << complaints;
        EXPECT_NE(complaints.find("is no socket"), std::string::npos) << complaints;
        // A refused registration leaves the link without a window, which reads as handle 0.
        EXPECT_EQ(link.OwnWindow(), 0u);
        struct stat info;
        ASSERT_EQ(::lstat(path.c_str(), &info), 0) << "still there";
        EXPECT_EQ(S_ISFIFO(info.st_mode), c.is_fifo);
        // Only the regular file is opened to check its content; opening the FIFO for reading would
        // wait for a writer that never comes.
        if (!c.is_fifo) {
            std::ifstream in(path);
            std::string content;
            std::getline(in, content);
            EXPECT_EQ(content, "not yours");
        }
    }
    ::unlink(path.c_str());
}

// The guard fails open: when the lock file cannot be used, Acquire still returns true and the
// program may run, with one line saying that a second copy would not be noticed.
TEST_F(LobbyLinkTest, ALockThatCannotBeOpenedSaysTheGuardIsOff) {
    LobbyLink link(loop_);
    ASSERT_TRUE(link.Available());
    const std::string lock_path = link.Directory() + "/hovk.lock";
    struct Case {
        const char* name;
        void (*make)(const std::string& path, const std::string& dir);
    } const cases[] = {
        {"a symbolic link", [](const std::string& p, const std::string& d) {
             // The target exists and could be opened, so what is refused is the link itself and
             // not a missing file behind it.
             std::ofstream(d + "/target");
             ::symlink((d + "/target").c_str(), p.c_str());
         }},
        {"a directory", [](const std::string& p, const std::string&) { ::mkdir(p.c_str(), 0700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // The entry of the previous case must go first, or the next one could not be made under
        // the same name. Removing a symbolic link this way leaves its target alone.
        fs::remove_all(lock_path, ignored);
        c.make(lock_path, link.Directory());
        RunningCopyLock lock;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(lock.Acquire(link.Directory()));
        const std::string complaints = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), 1) << complaints;
        EXPECT_NE(complaints.find("a second copy is not kept out"), std::string::npos) << complaints;
    }
}

// A lobby that posts faster than the window procedure works: the procedure, waiting inside
// itself, is never entered again; the orders that came meanwhile follow it in order, and the
// flood of one repeated order counts once. The link takes them in all along, so none of the
// lobby's posts is refused.
TEST(LobbyLinkFloodTest, AWaitingProcedureIsNotReenteredAndRepeatsCountOnce) {
    testing::TempFolder temp;
    testing::ScopedEnv runtime_env("XDG_RUNTIME_DIR", temp.Path());
    VirtualClock clock;
    EventLoop loop(clock);
    LobbyLink client(loop), lobby(loop);
    ASSERT_TRUE(client.RegisterWindow("hovk"));
    const WindowHandle window = lobby.FindWindowA("hovk");
    ASSERT_NE(window, 0u);

    std::vector<uint32_t> handled;
    int depth = 0, deepest = 0;
    // `depth` rises on entry and falls on return, so `deepest` would reach 2 if the loop entered
    // the procedure again during the wait in it.
    client.SetWindowProc([&](WindowHandle, uint32_t message, uint32_t, uint32_t) {
        deepest = std::max(deepest, ++depth);
        handled.push_back(message);
        if (message == 1024) loop.AdvanceBy(400);  // the leave's responsive wait
        --depth;
        return 0;
    });
    // The lobby posts while the procedure waits: 1,000 leave orders, then one question.
    int posted = 0, refused = 0;
    Timer flood(loop, 1, true);  // all within the first wait, a few at a time: the socket's queue is short
    flood.OnTimer = [&] {
        // Five posts a tick make 1,000 in 200 ticks of 1 ms, about half of the 400 ms the
        // procedure waits. Each tick leaves the loop a chance to empty the socket before the next
        // five.
        for (int i = 0; i < 5 && posted < 1000; ++i, ++posted)
            if (!lobby.PostMessageA(window, 1024, 0, 0)) ++refused;
        // The tick that posts the last leave order also posts the question and stops the timer, so
        // the question goes out once and behind all the orders.
        if (posted == 1000) {
            if (!lobby.PostMessageA(window, 1125, 0, 0)) ++refused;
            flood.SetEnabled(false);
        }
    };
    ASSERT_TRUE(lobby.PostMessageA(window, 1024, 0, 0));
    // Two leave orders are handled, each waiting 400 ms, so this leaves ample time for everything
    // to finish.
    loop.AdvanceBy(10'000);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(deepest, 1);
    // 1,002 posts make three calls: the leave order posted before the flood, the thousand repeats
    // as one, and then the question, which keeps its place behind them.
    EXPECT_EQ(handled, (std::vector<uint32_t>{1024, 1024, 1125}));
}

TEST_F(LobbyLinkTest, WrongSizedDatagramsSayItAtMostOnceASecond) {
    // A local virtual clock and loop stand in for the fixture's, which run on the system clock, so
    // that the test decides when a second has passed.
    VirtualClock clock;
    EventLoop loop(clock);
    LobbyLink lobby(loop);
    ASSERT_TRUE(lobby.RegisterWindow("Brellwick山庄"));
    std::vector<Received> got;
    Record(lobby, got);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 200; ++i) {
        SendRaw("Brellwick山庄", {0x03, 0x03, 0, 0});
        // The loop runs after every eighth send, at i = 7, 15 and so on up to 199, so the queue
        // never holds more than eight and is drained when the flood ends. Without this the
        // blocking send in SendRaw could wait forever.
        if (i % 8 == 7) loop.DoEvents();  // the socket's queue is short
    }
    // More than a second has to pass on the loop's clock before another complaint may be printed.
    loop.AdvanceBy(1500);
    SendRaw("Brellwick山庄", {0x03});
    SendRaw("Brellwick山庄", {0x12, 0x01, 0, 0, 0x20, 0xF1, 0, 0, 0, 0, 0, 0});
    loop.AdvanceBy(10);
    const std::string complaints = ::testing::internal::GetCapturedStderr();
    // There are 201 wrong datagrams but two lines: the first of the 200 is reported at once, and
    // the 199 held back after it appear only as a count in the other line.
    EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), 2) << complaints;
    EXPECT_NE(complaints.find("and 199 more"), std::string::npos) << complaints;
    EXPECT_EQ(got.size(), 1u) << "the good one still comes through";
}

TEST_F(LobbyLinkTest, TheWindowProcedureCanBeReplacedAndChained) {
    LobbyLink client(loop_), lobby(loop_);
    ASSERT_TRUE(client.RegisterWindow("hovk"));
    std::vector<uint32_t> original, replacement;
    // SetWindowProc hands back the procedure it replaces; here there was none, so the result is
    // empty.
    EXPECT_FALSE(client.SetWindowProc([&](WindowHandle, uint32_t m, uint32_t, uint32_t) {
        original.push_back(m);
        return 7;
    }));
    // The new procedure reads `old` by reference, and `old` has its value only once SetWindowProc
    // returns. That is soon enough, because messages are handled only when the loop is pumped
    // further down.
    WindowProc old = client.SetWindowProc([&](WindowHandle w, uint32_t m, uint32_t wp, uint32_t lp) -> int32_t {
        if (m == 22) {
            replacement.push_back(m);
            return 0;
        }
        return CallWindowProcA(old, w, m, wp, lp);
    });
    ASSERT_TRUE(old);
    const WindowHandle h = lobby.FindWindowA("hovk");
    lobby.PostMessageA(h, 22, 0, 0);
    lobby.PostMessageA(h, 15, 0, 0);
    // The sum counts each message once, whichever procedure kept it: 22 stops in the replacement,
    // and 15 is passed on to the original.
    ASSERT_TRUE(PumpUntil(loop_, [&] { return replacement.size() + original.size() == 2; }));
    EXPECT_EQ(replacement, std::vector<uint32_t>{22});
    EXPECT_EQ(original, std::vector<uint32_t>{15});
    // Calling an empty procedure gives 0, so a replacement may pass messages on without asking
    // whether there was one before it.
    EXPECT_EQ(CallWindowProcA(WindowProc{}, h, 1, 0, 0), 0);
}

TEST_F(LobbyLinkTest, WithoutXdgRuntimeDirTheDirectoryIsPerUserInTmp) {
    // This hides the fixture's setting for the length of the test; being a local, it is undone
    // before the fixture's own is.
    testing::ScopedEnv no_runtime("XDG_RUNTIME_DIR", std::nullopt);
    const std::string expected = "/tmp/hovk-" + std::to_string(::getuid());
    ::testing::internal::CaptureStderr();
    LobbyLink link(loop_);
    const std::string complaints = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(expected));
    // This is the real directory, perhaps left by an earlier run: taken when it is ours and
    // private, otherwise refused by name.
    if (link.Available()) {
        EXPECT_EQ(link.Directory(), expected);
        EXPECT_TRUE(complaints.empty()) << complaints;
    } else {
        EXPECT_NE(complaints.find(expected), std::string::npos) << complaints;
    }
}

TEST_F(LobbyLinkTest, AnUnsafeDirectoryIsRefusedWithOneLine) {
    // `make` prepares what the link finds in its directory's place, and `reason` must appear in
    // the one line it prints. The open directories get a `chmod` after the `mkdir` because the
    // umask cuts the mode given to `mkdir`, while `chmod` sets it exactly.
    struct Case {
        const char* name;
        void (*make)(const std::string& dir, const std::string& runtime);
        const char* reason;
        bool needs_root;
    } const cases[] = {
        {"open to others", [](const std::string& d, const std::string&) { ::mkdir(d.c_str(), 0755); ::chmod(d.c_str(), 0755); },
         "is open to group or others", false},
        {"open to the group", [](const std::string& d, const std::string&) { ::mkdir(d.c_str(), 0700); ::chmod(d.c_str(), 0770); },
         "is open to group or others", false},
        {"a symbolic link to a good directory",
         [](const std::string& d, const std::string& runtime) {
             // The target is a private directory of this user, so the link in front of it is the
             // only thing left to refuse.
             const std::string target = runtime + "/elsewhere";
             ::mkdir(target.c_str(), 0700);
             ::symlink(target.c_str(), d.c_str());
         },
         "is not a directory", false},
        {"a plain file", [](const std::string& d, const std::string&) { fclose(fopen(d.c_str(), "w")); },
         "is not a directory", false},
        {"owned by another user",
         [](const std::string& d, const std::string&) {
             ::mkdir(d.c_str(), 0700);
             // A failure here is printed before the capture of stderr begins, so it does not count
             // towards the single line expected of the link.
             if (::chown(d.c_str(), 65534, 65534) != 0) std::perror("chown");
         },
         "is owned by another user", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && ::geteuid() != 0) continue;  // only root can give a directory away
        std::error_code ignored;
        fs::remove_all(LinkDir(), ignored);
        c.make(LinkDir(), runtime_);
        ::testing::internal::CaptureStderr();
        LobbyLink link(loop_);
        const std::string complaints = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(link.Available());
        EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), 1) << complaints;
        EXPECT_NE(complaints.find(c.reason), std::string::npos) << complaints;
        // The refusal lasts for the life of the link: registering, finding and posting all fail by
        // their return values, and none of them needs the caller to ask Available first.
        EXPECT_FALSE(link.RegisterWindow("hovk"));
        EXPECT_EQ(link.FindWindowA("hovk"), 0u);
        EXPECT_FALSE(link.PostMessageA(CaptionHash("hovk"), 22, 0, 0));
        RunningCopyLock lock;
        EXPECT_TRUE(lock.Acquire(link.Directory())) << "without a directory nothing stops the program";
    }
}

// Both locks live in one process, where POSIX record locks would not refuse the second. The lock
// therefore has to tell holders apart within a process as well.
TEST_F(LobbyLinkTest, OneRunningCopyPerUser) {
    LobbyLink link(loop_);
    ASSERT_TRUE(link.Available());
    {
        RunningCopyLock first, second;
        EXPECT_TRUE(first.Acquire(link.Directory()));
        EXPECT_TRUE(first.Held());
        EXPECT_FALSE(second.Acquire(link.Directory()));
        EXPECT_FALSE(second.Held());
    }
    // Both locks were destroyed at the end of the block, and that alone must free the lock for the
    // next one.
    RunningCopyLock after;
    EXPECT_TRUE(after.Acquire(link.Directory())) << "the lock goes with its holder";
}

}  // namespace
}  // namespace hovk
