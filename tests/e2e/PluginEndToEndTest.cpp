// The staged program with the lobby plug-in switched on by the lobby's command line: the test
// plug-in, put in a program folder of the test's own, logs every call it gets, and the table
// server's scripts check what reaches the wire. Without a plug-in that works the table plays
// as it always did.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "HistoryFile.h"
#include "Rig.h"
#include "platform/LobbyLink.h"

namespace hovk {
namespace {

namespace fs = std::filesystem;
using testing::NoLaterThan;
using testing::ReadBytes;
using testing::SectionLines;
using testing::WaitFor;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

enum class Library { None, Plugin, NoFactory, Text };

// A call in the plug-in's log: when it came, in milliseconds of the steady clock, and what it was.
struct Call {
    long long ms = 0;
    std::string text;
};

bool Contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A table whose program folder holds what the test puts at the plug-in's place.
class PluginTable : public testing::Rig {
public:
    // The library, and the test plug-in's script (its log with the times of the calls first).
    // False, with a failure, when the folder or the library cannot be put in place.
    bool Prepare(Library library, const Lines& script = {}) {
        if (!OwnProgramFolder()) return false;
        const fs::path target = fs::path(ProgramFolder()) / "plugin" / "tools" / "PropDll.so";
        std::error_code ec;
        switch (library) {
            case Library::None: break;
            case Library::Plugin: fs::copy_file(HOVK_TEST_PLUGIN_LIBRARY, target, ec); break;
            case Library::NoFactory: fs::copy_file(HOVK_NO_FACTORY_LIBRARY, target, ec); break;
            case Library::Text: testing::WriteBytes(target.string(), "not a library\n"); break;
        }
        EXPECT_FALSE(ec) << target << ": " << ec.message();
        std::ofstream out(folder_.File("plugin-script"));
        out << "log " << folder_.File("plugin.log") << "\nlog_times\n";
        for (const std::string& line : script) out << line << "\n";
        extra_env_.push_back("HOVK_TEST_PLUGIN=" + folder_.File("plugin-script"));
        // A screen that takes the full table, which the plug-in hears of as display mode 1.
        extra_env_.push_back("HOVK_SCREEN=1280x1024");
        return !ec;
    }

    void Start(const std::string& script) {
        const int port = StartServer(std::string(HOVK_E2E_SCRIPTS) + "/" + script);
        ASSERT_NE(port, 0);
        StartLobby({"--server-port", std::to_string(port), "--props-switch", "1", "--props-param", "7"});
        WatchProcessorWaits();
    }

    // The calls so far, less the heartbeat's polls for items, which come every tick.
    std::vector<Call> Calls() const { return LoggedCalls(false); }
    // The times of those polls: the client's own clock, one tick after another.
    std::vector<long long> Ticks() const {
        std::vector<long long> ticks;
        for (const Call& call : LoggedCalls(true)) {
            if (call.text == "CheckSendBuff") ticks.push_back(call.ms);
        }
        return ticks;
    }
    Lines CallTexts() const {
        Lines texts;
        for (const Call& call : Calls()) texts.push_back(call.text);
        return texts;
    }
    bool Logged(const std::string& call, std::chrono::milliseconds limit = 30s) const {
        return WaitFor([&] { return Contains(CallTexts(), call); }, limit);
    }

    std::string HistoryFile() const { return ProgramFolder() + "/info.bw"; }
    int PluginReports() const { return Count(ReadBytes(folder_.File("client.err")), "hovk: plug-in: "); }

private:
    std::vector<Call> LoggedCalls(bool with_polls) const {
        std::vector<Call> calls;
        std::istringstream in(ReadBytes(folder_.File("plugin.log")));
        for (std::string line; std::getline(in, line);) {
            const size_t blank = line.find(' ');
            if (blank == std::string::npos) continue;
            Call call{std::atoll(line.c_str()), line.substr(blank + 1)};
            if (with_polls || (call.text != "CheckSendBuff" && call.text != "GetSendBuff")) calls.push_back(std::move(call));
        }
        return calls;
    }
};

// The heartbeat ticks every 50 ms; a tick later than this by far means the client was kept
// off the processor by other work on the machine, not that it waited on purpose.
constexpr long long LateTickMs = 250;

// Over the ticks in [from, to]: how many there were, and the milliseconds the client lay still
// beyond LateTickMs between two of them.
struct TickSpan {
    int ticks = 0;
    long long stalled_ms = 0;
};
TickSpan SpanOfTicks(const std::vector<long long>& ticks, long long from, long long to) {
    TickSpan span;
    long long previous = -1;
    for (long long tick : ticks) {
        if (tick < from || tick > to) continue;
        ++span.ticks;
        if (previous >= 0) span.stalled_ms += std::max(0LL, tick - previous - LateTickMs);
        previous = tick;
    }
    return span;
}

// The first call `text` at or after `from`; the end when there is none.
std::vector<Call>::const_iterator Find(const std::vector<Call>& calls, std::vector<Call>::const_iterator from,
                                       const std::string& text) {
    return std::find_if(from, calls.end(), [&](const Call& call) { return call.text == text; });
}

// The plug-in starts with the player's credentials and the command line's switch and parameter,
// hears of every player who sits down, and relays a message each way; the lobby's leave order
// stops it.
TEST(PluginEndToEndTest, ThePlugInHearsOfEveryPlayerAndRelaysBothWays) {
    PluginTable table;
    // The plug-in's own message: CmdPropRelay from the own seat with bytes of its own, the stamp
    // left empty for the client to fill in.
    std::string message = "item_message";
    for (int i = 0; i < 272; ++i) {
        const int byte = i == 3 ? 45 : i == 6 ? 1 : i == 16 ? 0xc0 : i == 17 ? 0xff : i == 18 ? 0xee : 0;
        message += " " + std::to_string(byte);
    }
    ASSERT_TRUE(table.Prepare(Library::Plugin, {"item 2", message}));
    table.Start("plugin-relay.script");
    ASSERT_TRUE(table.ReachedNote("relayed"));
    EXPECT_TRUE(table.Logged("Rec_MSG(45)")) << ReadBytes(table.folder_.File("plugin.log"));
    table.Lobby("post connected");
    table.ExpectScriptPassed(90s);
    ASSERT_TRUE(table.Logged("InitExit(0)")) << ReadBytes(table.folder_.File("plugin.log"));

    const Lines calls = table.CallTexts();
    // Seats from the own one: right (server seat 2) is position 3, opposite 2, left 1.
    const Lines expected = {
        "CreatePropPlugin(1)",
        "Initdll(player1,demo-ticket,DLL,window,newbwp,1,7)",
        "GetBaoInfo",
        "SetUserinfo(东方一鸣,player1,1,0,true,1,新秀,m3)",
        "rec_state(2,true,1)", "rec_state(2,true,2)", "rec_state(2,true,3)",
        "SetUserinfo(南山客,robot-south,2,3,true,0,高手,w5)",
        "rec_state(2,true,1)", "rec_state(2,true,2)", "rec_state(2,true,3)",
        "SetUserinfo(西门听雪,robot-west,4,2,true,1,大师,m7)",
        "rec_state(2,true,1)", "rec_state(2,true,2)", "rec_state(2,true,3)",
        "SetUserinfo(北斗星君,robot-north,8,1,true,0,宗师,w10)",
    };
    ASSERT_GE(calls.size(), expected.size()) << ReadBytes(table.folder_.File("plugin.log"));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(calls[i], expected[i]) << "call " << i + 1;
    // The relay came after the players, and the stop is the last thing the plug-in heard.
    const auto relayed = std::find(calls.begin(), calls.end(), "Rec_MSG(45)");
    const auto stopped = std::find(calls.begin(), calls.end(), "InitExit(0)");
    EXPECT_LT(relayed, stopped);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "InitExit(0)"), 1);
    EXPECT_EQ(std::count_if(stopped, calls.end(), [](const std::string& call) { return call != "InitExit(0)" && call != "destroyed"; }), 0)
        << ReadBytes(table.folder_.File("plugin.log"));
}

// The own seat wins a box and leaves it: when the five seconds are over a box opens on its own,
// the prize counts up, and the result follows with the prize in the own column; the countdown
// to the ready message starts then.
TEST(PluginEndToEndTest, ABoxLeftUnclickedOpensAndItsPrizeJoinsTheResult) {
    PluginTable table;
    ASSERT_TRUE(table.Prepare(Library::Plugin, {
        "box 0 190 330", "box 1 260 330", "box 2 330 330", "box 3 400 330", "box 4 470 330",
        "open 400 260", "label 400 120", "box_size 60 50", "prize_size 48 48",
        "seat 0 380 470", "seat 1 80 250", "seat 2 380 60", "seat 3 700 250", "timing 50 20",
        "score_after 1", "prize 0 1000 开出宝箱|获得1000金币00032768", "award 0 0 东方一鸣：",
    }));
    table.Start("plugin-boxes.script");
    ASSERT_TRUE(table.ReachedNote("ready"));

    const std::vector<Call> calls = table.Calls();
    const std::string log = ReadBytes(table.folder_.File("plugin.log"));
    const auto handed = Find(calls, calls.begin(), "InitShowEnd");
    ASSERT_NE(handed, calls.end()) << log;
    const auto opened = Find(calls, handed, "ShowGif(1,true)");
    ASSERT_NE(opened, calls.end()) << log;
    const auto counted = Find(calls, opened, "ShowGif(1,false)");
    ASSERT_NE(counted, calls.end()) << log;
    EXPECT_NE(Find(calls, counted, "InitShowNext(false)"), calls.end()) << log;
    EXPECT_EQ(Find(calls, opened + 1, "ShowGif(1,true)"), calls.end()) << "a box opened twice\n" << log;
    // The countdown runs on the heartbeat, 20 ticks a second: counted in the client's own ticks
    // the box opens after five seconds, and on the clock no earlier; how late it may come is
    // measured on the time the client had the processor, as a loaded machine can stop it for
    // seconds between two ticks.
    const long long to_open = opened->ms - handed->ms;
    const TickSpan countdown = SpanOfTicks(table.Ticks(), handed->ms, opened->ms);
    EXPECT_GE(countdown.ticks, 80) << log;
    EXPECT_LE(countdown.ticks, 140) << log;
    EXPECT_GE(to_open, 4000) << log;
    EXPECT_LE(to_open - countdown.stalled_ms, NoLaterThan(7000)) << "stalled " << countdown.stalled_ms << " ms\n" << log;

    // The plug-in took the hand at the fourth detail; what the ready message took beyond that
    // is the countdown after the count-up.
    const auto detail_and_ready = table.LastDetailAndReady();
    ASSERT_TRUE(detail_and_ready);
    const auto [detail, ready] = *detail_and_ready;
    const double count_up = static_cast<double>(counted->ms - handed->ms) / 1000;
    EXPECT_GE(ready - detail - count_up, 14.0) << table.Record() << log;
    const double waited = table.SecondsWaitingForAProcessor(detail, ready);
    EXPECT_LE(ready - detail - count_up - waited, NoLaterThan(21.0))
        << waited << " s waiting for a processor\n" << table.Record() << log;

    // The own column: the hand's 22 lines, then the prize block between empty lines, in the
    // prize's colour (32768, green); the others' columns keep their lines.
    const Lines section = SectionLines(ReadBytes(table.HistoryFile()), "juNum:1");
    for (const char* line : {"count( 0 )=26", "count( 0 )( 21 )=最终分：-300金币", "count( 0 )( 22 )=",
                             "count( 0 )( 23 )=开出宝箱", "count( 0 )( 24 )=获得1000金币", "count( 0 )( 25 )=",
                             "count( 0 ) ForeColor=32768", "count( 1 )=22", "count( 1 ) ForeColor=0"}) {
        EXPECT_TRUE(Contains(section, line)) << line;
    }

    table.Lobby("post connected");
    table.ExpectScriptPassed(90s);
    EXPECT_TRUE(table.Logged("InitExit(0)")) << ReadBytes(table.folder_.File("plugin.log"));
}

// The lobby or the desktop session ends the client with SIGTERM or SIGHUP, or Ctrl-C in a
// terminal with SIGINT: the client shuts down
// as when the player closes its window, the plug-in told that the program exits and released,
// though a second signal comes while the plug-in stops, and ends with status 128 + the signal
// and one line naming it; its lobby-link socket and its lock are gone, and the table saw the
// connection close without a leave message.
TEST(PluginEndToEndTest, ASignalToEndShutsTheClientDownOnceAsAClosedWindowDoes) {
    struct Case {
        const char* name;
        int signal;
    } const cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    std::vector<std::unique_ptr<PluginTable>> tables;
    for (const Case& c : cases) {
        tables.push_back(std::make_unique<PluginTable>());
        PluginTable& table = *tables.back();
        ASSERT_TRUE(table.Prepare(Library::Plugin, {"exit_waits_for " + table.folder_.File("stop")})) << c.name;
        table.Start("seated-until-the-end.script");
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        PluginTable& table = *tables[i];
        if (!table.ReachedNote("seated")) continue;
        ASSERT_TRUE(table.Logged("GetBaoInfo")) << "the plug-in runs\n" << ReadBytes(table.folder_.File("plugin.log"));
        const pid_t client = table.ClientPid();
        ASSERT_GT(client, 0);
        ASSERT_EQ(::kill(client, c.signal), 0);
        ASSERT_TRUE(table.Logged("InitExit(1)")) << ReadBytes(table.folder_.File("plugin.log"));
        ASSERT_EQ(::kill(client, c.signal), 0);
        testing::WriteBytes(table.folder_.File("stop"), "");
        ASSERT_TRUE(table.ClientEnded("ended with status " + std::to_string(128 + c.signal)))
            << ReadBytes(table.folder_.File("lobby.log")) << ReadBytes(table.folder_.File("client.err"));

        EXPECT_EQ(table.ProgramLines(), Lines{std::string("hovk: ended by ") + c.name})
            << ReadBytes(table.folder_.File("client.err"));
        const Lines calls = table.CallTexts();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "InitExit(1)"), 1) << ReadBytes(table.folder_.File("plugin.log"));
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "destroyed");
        const std::string link = table.folder_.File("hovk");
        EXPECT_FALSE(fs::exists(link + "/" + CaptionSocketName("hovk")));
        const int lock = ::open((link + "/hovk.lock").c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0) << "the lock is free";
        ::close(lock);
        table.ExpectScriptPassed();
    }
}

struct BrokenCase {
    const char* name;
    Library library;
    int reports;  // lines on standard error about the plug-in
};

// No plug-in, a file that is no library, and a library without the factory: the table plays the
// box hand as if there were no boxes, and the result and its countdown come at the fourth
// detail. A plug-in that does not load is told once, not at every profile.
TEST(PluginEndToEndTest, WithoutAWorkingPlugInTheTablePlaysOnAndTheResultShowsAtOnce) {
    const BrokenCase cases[] = {
        {"no file", Library::None, 0},
        {"a text file", Library::Text, 1},
        {"no factory", Library::NoFactory, 1},
    };
    // Side by side: each hand waits out a turn and a countdown.
    std::vector<std::unique_ptr<PluginTable>> tables;
    for (const BrokenCase& c : cases) {
        tables.push_back(std::make_unique<PluginTable>());
        ASSERT_TRUE(tables.back()->Prepare(c.library)) << c.name;
        tables.back()->Start("plugin-boxes.script");
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        PluginTable& table = *tables[i];
        if (!table.ReachedNote("ready")) continue;
        const auto detail_and_ready = table.LastDetailAndReady();
        ASSERT_TRUE(detail_and_ready);
        const auto [detail, ready] = *detail_and_ready;
        EXPECT_GE(ready - detail, 14.0) << table.Record();
        EXPECT_TRUE(table.AnsweredWithin(detail, ready, NoLaterThan(19.0))) << table.Record();
        EXPECT_EQ(table.PluginReports(), cases[i].reports) << ReadBytes(table.folder_.File("client.err"));
        EXPECT_FALSE(fs::exists(table.folder_.File("plugin.log"))) << "a plug-in was made";
        table.Lobby("post connected");
        table.ExpectScriptPassed(90s);
    }
}

}  // namespace
}  // namespace hovk
