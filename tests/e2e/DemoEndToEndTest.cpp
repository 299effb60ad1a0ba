// ./run demo's hands left alone: the staged client against the table server playing
// demo-hand.script, with short pauses and turns. Nobody clicks, so the countdowns answer every
// own turn, and the hand must still reach its end: the opposite seat's win, every hand laid
// open and the result, with each own answer as the script waits for it; the ready message at
// the end of the result's countdown brings the second hand, which ends drawn, and its
// countdown the next ready message. Both hands are in the history file.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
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
protected:
    // Whatever of a demo a failed test left running goes with it.
    void TearDown() override {
        for (const Process& process : LeftRunning()) ::kill(process.pid, SIGKILL);
    }

    // A build folder for tools/demo.sh whose stage is this test's own program folder with the
    // staged tools beside it, so that the demo's history and lock stay in this test's folder.
    std::string DemoBuild() {
        namespace fs = std::filesystem;
        if (!OwnProgramFolder()) return {};
        const fs::path staged = fs::path(HOVK_CLIENT).parent_path().parent_path();
        const std::string build = folder_.File("build");
        std::error_code ec;
        fs::create_directory_symlink(staged / "tools", folder_.File("program") + "/tools", ec);
        if (!ec) fs::create_directories(build, ec);
        if (!ec) fs::create_directory_symlink(folder_.File("program"), build + "/stage", ec);
        EXPECT_FALSE(ec) << ec.message();
        return ec ? std::string() : build;
    }

    // Starts the demo with no display, as a terminal starts a command: in a process group of its
    // own and with SIGINT at its default (both ToolProcess's), even where these tests run with
    // it ignored; the client draws on the demo's display, not offscreen as the tests' own clients
    // do. Everything the demo starts inherits DemoMark() (LeftRunning).
    bool StartDemo(testing::ToolProcess& demo, const std::string& build, const std::vector<std::string>& env) {
        std::vector<std::string> args{"-u", "DISPLAY", "-u", "QT_QPA_PLATFORM", DemoMark(),
                                      "XDG_RUNTIME_DIR=" + folder_.Path(), "SDL_AUDIODRIVER=dummy"};
        args.insert(args.end(), env.begin(), env.end());
        args.insert(args.end(), {"bash", HOVK_DEMO_SCRIPT, build});
        return demo.Start("/usr/bin/env", args, folder_.File("demo.out"), folder_.File("demo.err"));
    }
    // What the demo and the client said.
    std::string DemoSaid() const { return ReadBytes(folder_.File("demo.out")) + ReadBytes(folder_.File("demo.err")); }

    struct Process {
        pid_t pid;
        std::string command;
    };
    // An entry of the demo's environment that names this test, which no other process has.
    std::string DemoMark() const { return "HOVK_DEMO_OF_TEST=" + folder_.Path(); }
    // The running processes with DemoMark() in their environment: what the demo started and has
    // not ended (an ended process that waits for its parent has no environment left).
    std::vector<Process> LeftRunning() const {
        const std::string entry = DemoMark();
        std::vector<Process> found;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator("/proc", ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            // One entry after another, each ended by a zero byte.
            const std::string environment = '\0' + ReadBytes(it->path() / "environ");
            if (environment.find('\0' + entry + '\0') == std::string::npos) continue;
            std::string command = ReadBytes(it->path() / "cmdline");
            std::replace(command.begin(), command.end(), '\0', ' ');
            found.push_back({static_cast<pid_t>(std::stol(name)), command});
        }
        return found;
    }
};

TEST_F(DemoEndToEndTest, LeftAloneTheDemoHandPlaysItselfToTheWin) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = StartServer(std::string(HOVK_TOOL_SCRIPTS) + "/demo-hand.script",
                                 {"STEP=150", "TURN=03", "QUIET=200"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    WatchProcessorWaits();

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
    // Each ready message a second after the result's countdown has shown its 0: 16 s after a won
    // hand's last score detail, 11 s after a drawn hand's last result, and the time the client
    // takes to show the result before its countdown starts.
    const std::vector<double> details = testing::RecordTimes(record, 'S', {" cmd=17 "});
    const std::vector<double> results = testing::RecordTimes(record, 'S', {" cmd=9 "});
    const std::vector<double> ready = testing::RecordTimes(record, 'C', {" cmd=16 ", " p=0,0,0,1 "});
    ASSERT_EQ(details.size(), 4u) << record;
    ASSERT_EQ(results.size(), 8u) << record;
    ASSERT_EQ(ready.size(), 2u) << record;
    EXPECT_GE(ready[0] - details.back(), 14.0) << record;
    EXPECT_TRUE(AnsweredWithin(details.back(), ready[0], testing::NoLaterThan(19.0))) << record;
    EXPECT_GE(ready[1] - results.back(), 9.0) << record;
    EXPECT_TRUE(AnsweredWithin(results.back(), ready[1], testing::NoLaterThan(14.0))) << record;
    const std::string history = ReadBytes(ProgramFolder() + "/info.bw");
    EXPECT_NE(history.find("[juNum:1]"), std::string::npos) << history;
    EXPECT_NE(history.find("[juNum:2]"), std::string::npos) << history;
    EndLobby();
    ExpectScriptPassed();
}

// A timed `./run demo` ends the client first, through the lobby as a closing player would, and
// its display only after it: the client's last line is its own end, not a lost display.
TEST_F(DemoEndToEndTest, ATimedDemoEndsTheClientBeforeItsDisplay) {
    const std::string build = DemoBuild();
    ASSERT_FALSE(build.empty());
    testing::ToolProcess demo;
    ASSERT_TRUE(StartDemo(demo, build, {"DEMO_SECONDS=15"}));
    const std::optional<int> status = demo.Wait(180s);
    const std::string said = DemoSaid();
    ASSERT_EQ(status, 0) << said;
    const std::string lobby = ReadBytes(build + "/demo/lobby.log");
    EXPECT_NE(lobby.find("client started"), std::string::npos) << lobby;
    EXPECT_NE(said.find("hovk: ended by SIGTERM"), std::string::npos) << said;
    EXPECT_EQ(said.find("X display"), std::string::npos) << said;
}

// Ctrl-C at a demo that runs until it: the terminal sends SIGINT to the demo's whole process
// group. The display must outlive the client there too, whether the client ends at the SIGINT
// itself or, keeping it ignored as the lobby started it, at the lobby's SIGTERM; the demo ends
// as interrupted, with everything it started ended.
TEST_F(DemoEndToEndTest, CtrlCAtTheDemoEndsTheClientBeforeItsDisplayAndLeavesNothingRunning) {
    const std::string build = DemoBuild();
    ASSERT_FALSE(build.empty());
    testing::ToolProcess demo;
    ASSERT_TRUE(StartDemo(demo, build, {}));
    // Seated and dealt, on the demo's display; a client that ended before is waited for no longer.
    const std::string lobby = build + "/demo/lobby.log";
    WaitFor([&] {
        const std::string log = ReadBytes(lobby);
        return log.find("LobbyMsgHandStart") != std::string::npos || log.find("client ended") != std::string::npos ||
               log.find("client killed") != std::string::npos;
    }, 180s, 100ms);
    ASSERT_NE(ReadBytes(lobby).find("LobbyMsgHandStart"), std::string::npos)
        << DemoSaid() << ReadBytes(lobby) << ReadBytes(build + "/demo/xvfb.log");

    ASSERT_EQ(::kill(-demo.Pid(), SIGINT), 0);
    const std::optional<int> status = demo.Wait(120s);
    const std::string said = DemoSaid();
    EXPECT_EQ(status, 130) << said;
    EXPECT_TRUE(said.find("hovk: ended by SIGINT\n") != std::string::npos ||
                said.find("hovk: ended by SIGTERM\n") != std::string::npos)
        << said;
    EXPECT_EQ(said.find("X display"), std::string::npos) << said;
    // A process ended a moment ago may still be going.
    std::vector<Process> left;
    EXPECT_TRUE(WaitFor([&] { return (left = LeftRunning()).empty(); }, 10s, 100ms)) << [&] {
        std::string names;
        for (const Process& process : left) names += std::to_string(process.pid) + " " + process.command + "\n";
        return names;
    }();
}

}  // namespace
}  // namespace hovk
