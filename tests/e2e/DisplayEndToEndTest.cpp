// The staged program and its X display: a client with no display to start on, and one whose
// display goes away while it runs, each end with status 1 and one line of its own rather than
// with Qt's text (and an abort), and the one that was running leaves no lobby-link socket; a
// box the client shows on the display does not keep a signal from ending it, the warning of a
// second copy included.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Rig.h"
#include "XTable.h"
#include "platform/LobbyLink.h"

namespace hovk {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::Rig;
using testing::WaitFor;
using testing::XDisplay;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// What nobody may read in the client's standard error at such an end: Qt's own words for it,
// the X library's, and a sanitizer's report (the desktop's libraries' leaks are suppressed).
void ExpectNothingButTheLine(const std::string& said) {
    for (const char* text : {"This application failed to start", "X11 connection broke", "XIO:", "Sanitizer"})
        EXPECT_EQ(said.find(text), std::string::npos) << text << "\n" << said;
}

// The number of an X display that no server holds: no socket and no lock under its name.
std::string UnservedDisplay() {
    for (int number = 300; number < 400; ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock")) return ":" + n;
    }
    return ":399";
}

TEST(DisplayEndToEndTest, WithoutADisplayTheClientSaysSoInOneLineAndEnds) {
    const std::string unserved = UnservedDisplay();
    struct Case {
        const char* name;
        std::string display;
        std::string line;
    } const cases[] = {
        {"no DISPLAY", "", "hovk: no display: DISPLAY is not set"},
        {"a display nobody serves", unserved, "hovk: no display: could not connect to the X display \"" + unserved + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.extra_env_ = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + c.display};
        rig.StartLobby({"--server-port", "5000"});
        ASSERT_TRUE(rig.ClientEnded("ended with status 1")) << ReadBytes(rig.folder_.File("lobby.log"))
                                                             << ReadBytes(rig.folder_.File("client.err"));
        EXPECT_EQ(rig.ProgramLines(), Lines{c.line});
        ExpectNothingButTheLine(ReadBytes(rig.folder_.File("client.err")));
    }
}

TEST(DisplayEndToEndTest, TheDisplayGoingAwayEndsTheClientWithItsLineAndNoSocketLeft) {
    Rig rig;
    XDisplay x;
    ASSERT_TRUE(x.Start(rig.folder_.Path())) << "no free X display from :100 up";
    rig.display_ = x.Name();
    const int port = rig.StartServer(std::string(HOVK_E2E_SCRIPTS) + "/seated-until-the-end.script");
    ASSERT_NE(port, 0);
    rig.StartLobby({"--server-port", std::to_string(port)});
    ASSERT_TRUE(rig.ReachedNote("seated"));
    const std::string socket = rig.folder_.File("hovk") + "/" + CaptionSocketName("hovk");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, 60s)) << ReadBytes(rig.folder_.File("client.err"));

    x.Stop();
    ASSERT_TRUE(rig.ClientEnded("ended with status 1")) << ReadBytes(rig.folder_.File("lobby.log"))
                                                         << ReadBytes(rig.folder_.File("client.err"));
    EXPECT_EQ(rig.ProgramLines(), Lines{"hovk: the connection to the X display was lost"});
    ExpectNothingButTheLine(ReadBytes(rig.folder_.File("client.err")));
    EXPECT_FALSE(fs::exists(socket));
    rig.ExpectScriptPassed();  // the connection closed with the client
}

// A message box on the display has a loop of its own, which runs none of the program's: a
// signal to end closes it, and the client shuts down and ends as at any other moment.
TEST(DisplayEndToEndTest, AMessageBoxOnTheDisplayGivesWayToASignalToEnd) {
    Rig rig;
    XDisplay x;
    ASSERT_TRUE(x.Start(rig.folder_.Path())) << "no free X display from :100 up";
    rig.display_ = x.Name();
    // Nothing listens at the proxy's port: start-up says so in a box, before the table shows.
    rig.StartLobby({"--server-port", "5000", "--socks5", "127.0.0.1:" + std::to_string(testing::RandomPort())});
    const testing::XTable table(rig.display_);
    ASSERT_TRUE(table.WaitForWindowTitled("hovk", [](const testing::XTable::Geometry&) { return true; }, 60s))
        << ReadBytes(rig.folder_.File("client.err"));
    ASSERT_TRUE(rig.ClientSaid("hovk: 请求代理失败！"));

    const pid_t client = rig.ClientPid();
    ASSERT_GT(client, 0);
    ASSERT_EQ(::kill(client, SIGTERM), 0);
    ASSERT_TRUE(rig.ClientEnded("ended with status 143")) << ReadBytes(rig.folder_.File("lobby.log"))
                                                           << ReadBytes(rig.folder_.File("client.err"));
    const Lines said = rig.ProgramLines();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "hovk: ended by SIGTERM");
    EXPECT_EQ(std::count_if(said.begin(), said.end(), [](const std::string& line) { return line.find("ended by") != std::string::npos; }), 1);
}

// A second copy for the same user says so in a box and ends; a signal to end that comes while
// the box is open ends it as any signalled end, not as a refused start. The first copy, seated
// at its table, keeps its lobby-link socket and its lock throughout, and shuts down as ever.
TEST(DisplayEndToEndTest, ASecondCopyEndedWhileItsWarningIsOpenEndsForTheSignalAndLeavesTheFirstAlone) {
    Rig first;
    const int port = first.StartServer(std::string(HOVK_E2E_SCRIPTS) + "/seated-until-the-end.script");
    ASSERT_NE(port, 0);
    first.StartLobby({"--server-port", std::to_string(port)});
    ASSERT_TRUE(first.ReachedNote("seated"));
    const std::string link = first.folder_.File("hovk");
    const std::string socket = link + "/" + CaptionSocketName("hovk");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, 60s)) << ReadBytes(first.folder_.File("client.err"));
    auto lock_is_held = [&] {
        const int lock = ::open((link + "/hovk.lock").c_str(), O_RDWR | O_CLOEXEC);
        const bool held = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (lock >= 0) ::close(lock);
        return held;
    };
    ASSERT_TRUE(lock_is_held());

    XDisplay x;
    ASSERT_TRUE(x.Start(first.folder_.Path())) << "no free X display from :100 up";
    struct Case {
        const char* name;
        int signal;
    } const cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig second;
        second.display_ = x.Name();
        // The first copy's link folder, ahead of the rig's own.
        second.extra_env_ = {"XDG_RUNTIME_DIR=" + first.folder_.Path()};
        second.StartLobby({"--caption", "second lobby", "--server-port", std::to_string(port)});
        const std::string warning = "hovk: 警告: Varnholt游戏已经运行！";
        ASSERT_TRUE(second.ClientSaid(warning)) << ReadBytes(second.folder_.File("lobby.log"))
                                                << ReadBytes(second.folder_.File("client.err"));
        // The line comes just before the box: the box itself, on the screen.
        const testing::XTable screen(x.Name());
        ASSERT_TRUE(screen.WaitForWindowTitled("警告", [](const testing::XTable::Geometry&) { return true; }, 60s))
            << ReadBytes(second.folder_.File("client.err"));
        const pid_t client = second.ClientPid();
        ASSERT_GT(client, 0);
        ASSERT_EQ(::kill(client, c.signal), 0);
        ASSERT_TRUE(second.ClientEnded("ended with status " + std::to_string(128 + c.signal)))
            << ReadBytes(second.folder_.File("lobby.log")) << ReadBytes(second.folder_.File("client.err"));
        EXPECT_EQ(second.ProgramLines(), (Lines{warning, std::string("hovk: ended by ") + c.name}))
            << ReadBytes(second.folder_.File("client.err"));
        ExpectNothingButTheLine(ReadBytes(second.folder_.File("client.err")));

        EXPECT_TRUE(fs::exists(socket)) << "the first copy's socket";
        EXPECT_TRUE(lock_is_held()) << "the first copy's lock";
        EXPECT_FALSE(first.LobbyLogHas("client ended", 0s)) << ReadBytes(first.folder_.File("lobby.log"));
    }

    const pid_t client = first.ClientPid();
    ASSERT_GT(client, 0);
    ASSERT_EQ(::kill(client, SIGTERM), 0);
    ASSERT_TRUE(first.ClientEnded("ended with status 143")) << ReadBytes(first.folder_.File("lobby.log"))
                                                             << ReadBytes(first.folder_.File("client.err"));
    EXPECT_EQ(first.ProgramLines(), Lines{"hovk: ended by SIGTERM"}) << ReadBytes(first.folder_.File("client.err"));
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_FALSE(lock_is_held());
    first.ExpectScriptPassed();
}

}  // namespace
}  // namespace hovk
