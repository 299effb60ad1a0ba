// ./run demo's hands left alone: the staged client against the table server playing
// demo-hand.script, with short pauses and turns. Nobody clicks, so the countdowns answer every
// own turn, and the hand must still reach its end: the opposite seat's win, every hand laid
// open and the result, with each own answer as the script waits for it; the ready message at
// the end of the result's countdown brings the second hand, which ends drawn, and its
// countdown the next ready message. Both hands are in the history file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Rig.h"

namespace hovk {
namespace {

using testing::ReadBytes;
using testing::WaitFor;
using namespace std::chrono_literals;

class DemoEndToEndTest : public ::testing::Test, public testing::Rig {
};

TEST_F(DemoEndToEndTest, LeftAloneTheDemoHandPlaysItselfToTheWin) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = StartServer(std::string(HOVK_TOOL_SCRIPTS) + "/demo-hand.script",
                                 {"STEP=150", "TURN=03", "QUIET=200"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});

    // The script holds once its last empty message has gone; the client still sits there. A
    // script that failed on the way has ended by then.
    std::optional<int> ended;
    const bool held = WaitFor([&] {
        if (ReadBytes(folder_.File("record")).find("note: the table holds") != std::string::npos) return true;
        ended = server_->Wait(0ms);
        return ended.has_value();
    }, 300s, 100ms);
    ASSERT_TRUE(held && !ended) << ReadBytes(folder_.File("server.err")) << ReadBytes(folder_.File("record"));
    const std::string record = ReadBytes(folder_.File("record"));
    size_t at = 0;
    for (const char* note : {"note: the own seat passes on the chi", "note: the own seat passes on the peng",
                             "note: the own seat discards without ting", "note: the opposite seat wins",
                             "note: every hand is open", "note: the result shows", "note: the own seat is ready",
                             "note: the second hand is drawn", "note: the own seat is ready again"}) {
        const size_t found = record.find(note, at);
        EXPECT_NE(found, std::string::npos) << note << " (in this order)\n" << record;
        if (found != std::string::npos) at = found;
    }
    // Each ready message once the result's countdown has run out: 15 s after a won hand's last
    // score detail, 10 s after a drawn hand's last result, and the time the client takes to
    // show the result before its countdown starts.
    const std::vector<double> details = testing::RecordTimes(record, 'S', {" cmd=17 "});
    const std::vector<double> results = testing::RecordTimes(record, 'S', {" cmd=9 "});
    const std::vector<double> ready = testing::RecordTimes(record, 'C', {" cmd=16 ", " p=0,0,0,1 "});
    ASSERT_EQ(details.size(), 4u) << record;
    ASSERT_EQ(results.size(), 8u) << record;
    ASSERT_EQ(ready.size(), 2u) << record;
    EXPECT_GE(ready[0] - details.back(), 14.0) << record;
    EXPECT_LE(ready[0] - details.back(), testing::NoLaterThan(19.0)) << record;
    EXPECT_GE(ready[1] - results.back(), 9.0) << record;
    EXPECT_LE(ready[1] - results.back(), testing::NoLaterThan(14.0)) << record;
    const std::string history = ReadBytes(ProgramFolder() + "/info.bw");
    EXPECT_NE(history.find("[juNum:1]"), std::string::npos) << history;
    EXPECT_NE(history.find("[juNum:2]"), std::string::npos) << history;
    EndLobby();
    ExpectScriptPassed();
}

// A timed `./run demo` ends the client first, through the lobby as a closing player would, and
// its display only after it: the client's last line is its own end, not a lost display. The
// demo's stage is this test's own program folder with the staged tools beside it, so that its
// history and lock stay in this test's folder.
TEST_F(DemoEndToEndTest, ATimedDemoEndsTheClientBeforeItsDisplay) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(OwnProgramFolder());
    const fs::path staged = fs::path(HOVK_CLIENT).parent_path().parent_path();
    const std::string build = folder_.File("build");
    std::error_code ec;
    fs::create_directory_symlink(staged / "tools", folder_.File("program") + "/tools", ec);
    if (!ec) fs::create_directories(build, ec);
    if (!ec) fs::create_directory_symlink(folder_.File("program"), build + "/stage", ec);
    ASSERT_FALSE(ec) << ec.message();

    testing::ToolProcess demo;
    ASSERT_TRUE(demo.Start("/usr/bin/env",
                           {"-u", "DISPLAY", "XDG_RUNTIME_DIR=" + folder_.Path(), "DEMO_SECONDS=15", "SDL_AUDIODRIVER=dummy",
                            "bash", HOVK_DEMO_SCRIPT, build},
                           folder_.File("demo.out"), folder_.File("demo.err")));
    const std::optional<int> status = demo.Wait(180s);
    const std::string said = ReadBytes(folder_.File("demo.out")) + ReadBytes(folder_.File("demo.err"));
    ASSERT_EQ(status, 0) << said;
    const std::string lobby = ReadBytes(build + "/demo/lobby.log");
    EXPECT_NE(lobby.find("client started"), std::string::npos) << lobby;
    EXPECT_NE(said.find("hovk: ended by SIGTERM"), std::string::npos) << said;
    EXPECT_EQ(said.find("X display"), std::string::npos) << said;
}

}  // namespace
}  // namespace hovk
