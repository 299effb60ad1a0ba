// The staged program and its X display: a client with no display to start on, and one whose
// display goes away while it runs, each end with status 1 and one line of its own rather than
// with Qt's text (and an abort), and the one that was running leaves no lobby-link socket; a
// box the client shows on the display does not keep a signal from ending it.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace hovk
