// One client under test with its own folder, table server and lobby stand-in, for the
// end-to-end tests: the scripts check the bytes on the wire, the lobby's log the messages it
// was sent.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessorWaits.h"
#include "support/LoopbackAddress.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace hovk::testing {

using namespace std::chrono_literals;

// The tools listen on a port picked at random and retried when taken, by default below the
// kernel's ports for outgoing connections (32768 and up): there no connection a test opens can
// take the port a tool is about to listen on, and a client that reconnects to a port nobody
// listens on any more is never connected to itself. A test of the upper half names its range.
inline int RandomPort(int lowest = 20000, int highest = 32000) {
    static std::mt19937 random(static_cast<unsigned>(::getpid()) * 7919u + static_cast<unsigned>(std::time(nullptr)));
    return std::uniform_int_distribution<int>(lowest, highest)(random);
}

// The latest a timer-driven step may come, `bound` seconds (or milliseconds) after what started
// it, counted on the time the client and the server had the processor: less the seconds they
// waited for one (Rig::AnsweredWithin).
// The sanitizer build runs the client several times slower, beside other work, so how late
// a step comes is checked in the release build alone; there every case checks the rest.
inline double NoLaterThan(double bound) {
#ifdef HOVK_SANITIZED
    (void)bound;
    return 1e12;
#else
    return bound;
#endif
}

// The times of the record lines of `kind` ('S' sent, 'C' from the client) that hold every one
// of `words`, in seconds since the server started, in the record's order.
inline std::vector<double> RecordTimes(const std::string& record, char kind, const std::vector<std::string>& words) {
    std::vector<double> times;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 2 || line[0] != kind || line[1] != ' ') continue;
        bool all = true;
        for (const std::string& word : words) all = all && line.find(word) != std::string::npos;
        if (all) times.push_back(std::atof(line.c_str() + 2));
    }
    return times;
}
// The first of them.
inline std::optional<double> RecordTime(const std::string& record, char kind, const std::vector<std::string>& words) {
    const std::vector<double> times = RecordTimes(record, kind, words);
    if (times.empty()) return std::nullopt;
    return times.front();
}

// One client with its own folder, table server and lobby; a test may run several side by side.
// The client draws offscreen unless `display_` names an X display (":100"): then it runs on it
// through the xcb platform.
// The staged client writes its hand history and looks for the plug-in beside itself, so tests
// that run in parallel and reach a result or load a plug-in each take a program folder of their
// own (OwnProgramFolder) rather than sharing the staged one.
class Rig {
public:
    Rig() { PutRecordingOpenerOnPath(); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;
    ~Rig() { EndLobby(); }

    std::vector<std::string> Env() const {
        std::vector<std::string> env = extra_env_;
        const std::vector<std::string> desktop = DesktopEnv();
        env.insert(env.end(), desktop.begin(), desktop.end());
        if (!display_.empty())
            env.insert(env.end(), {"XDG_RUNTIME_DIR=" + folder_.Path(), "QT_QPA_PLATFORM=xcb", "DISPLAY=" + display_,
                                   "SDL_AUDIODRIVER=dummy"});
        else
            env.insert(env.end(), {"XDG_RUNTIME_DIR=" + folder_.Path(), "QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy"});
        // The page engine's sandbox refuses to start as root, as the test machines run.
        if (::geteuid() == 0) env.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
#ifdef HOVK_SANITIZED
        // The leaks of the desktop's libraries that are not ours are left out, so that what the
        // client reports is its own.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        env.push_back(std::string("LSAN_OPTIONS=suppressions=") + HOVK_LSAN_SUPPRESSIONS + ":print_suppressions=0" +
                      (lsan && *lsan ? std::string(":") + lsan : std::string()));
#endif
        return env;
    }

    // The addresses the client asked the desktop to open, one a line, as the recording opener
    // got them.
    std::string OpenedAddresses() const { return ReadBytes(folder_.File("opened")); }
    bool Opened(const std::string& address, std::chrono::milliseconds limit = 60s) const {
        return WaitFor([&] { return OpenedAddresses().find(address + "\n") != std::string::npos; }, limit);
    }

    // Starts the table server on a free port (RandomPort); its port, or 0.
    int StartServer(const std::string& script, const std::vector<std::string>& sets = {}) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int port = RandomPort();
            std::vector<std::string> args{"--port", std::to_string(port), "--port-file", folder_.File("port"),
                                          "--log", folder_.File("record")};
            for (const std::string& set : sets) args.insert(args.end(), {"--set", set});
            args.push_back(script);
            ::unlink(folder_.File("port").c_str());
            server_ = std::make_unique<ToolProcess>();
            server_->Start(HOVK_TABLE_SERVER, args, folder_.File("server.out"), folder_.File("server.err"), Env());
            server_pid_ = server_->Pid();
            if (WaitFor([&] { return !ReadBytes(folder_.File("port")).empty(); }, 5s)) return port;
            server_->Wait(1s);
        }
        return 0;
    }

    // Starts the lobby, which starts the client with `client_args` as its command-line options.
    // An earlier lobby ends first, and its client with it; so does the client of this one,
    // unless `client_outlives_lobby`.
    void StartLobby(const std::vector<std::string>& client_args, bool client_outlives_lobby = false) {
        EndLobby();
        std::vector<std::string> args{"--no-stdin", "--log", folder_.File("lobby.log"), "--control",
                                      folder_.File("control"), "--client", client_};
        if (!client_outlives_lobby) args.push_back("--end-client-on-exit");
        args.insert(args.end(), client_args.begin(), client_args.end());
        lobby_ = std::make_unique<ToolProcess>();
        if (ignored_signals_.empty()) {
            lobby_->Start(HOVK_LOBBY, args, folder_.File("lobby.out"), folder_.File("client.err"), Env());
            return;
        }
        // The shell ignores them and becomes the lobby, which keeps them so for its client.
        args.insert(args.begin(), {"-c", "trap '' " + ignored_signals_ + "; exec \"$0\" \"$@\"", HOVK_LOBBY});
        lobby_->Start("/bin/sh", args, folder_.File("lobby.out"), folder_.File("client.err"), Env());
    }
    void EndLobby() {
        if (!lobby_) return;
        Lobby("quit");
        lobby_->Wait(10s);
        lobby_.reset();
    }

    // A command for the lobby through its control FIFO.
    void Lobby(const std::string& command) {
        int fd = -1;
        WaitFor([&] { return (fd = ::open(folder_.File("control").c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }, 10s);
        ASSERT_GE(fd, 0);
        const std::string line = command + "\n";
        ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(fd);
    }

    // The same command `times` times in a row, as fast as the lobby takes them.
    void LobbyRepeatedly(const std::string& command, int times) {
        int fd = -1;
        WaitFor([&] { return (fd = ::open(folder_.File("control").c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }, 10s);
        ASSERT_GE(fd, 0);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // the FIFO is shorter than the flood
        std::string lines;
        for (int i = 0; i < times; ++i) lines += command + "\n";
        for (size_t sent = 0; sent < lines.size();) {
            const ssize_t n = ::write(fd, lines.data() + sent, lines.size() - sent);
            ASSERT_GT(n, 0);
            sent += static_cast<size_t>(n);
        }
        ::close(fd);
    }

    bool LobbyLogHas(const std::string& text, std::chrono::milliseconds limit = 60s) {
        return WaitFor([&] { return ReadBytes(folder_.File("lobby.log")).find(text) != std::string::npos; }, limit);
    }
    static int Count(const std::string& text, const std::string& what) {
        int count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
        return count;
    }
    // The lobby's log holds `text` at least `times` times.
    bool LobbyLogHasTimes(const std::string& text, int times, std::chrono::milliseconds limit = 60s) {
        return WaitFor([&] { return Count(ReadBytes(folder_.File("lobby.log")), text) >= times; }, limit);
    }
    // The table server's record holds `text` (a client message's "cmd=19", a note).
    bool RecordHas(const std::string& text, std::chrono::milliseconds limit = 60s) const {
        return WaitFor([&] { return ReadBytes(folder_.File("record")).find(text) != std::string::npos; }, limit,
                       std::chrono::milliseconds(50));
    }
    bool ClientSaid(const std::string& text, std::chrono::milliseconds limit = 60s) {
        return WaitFor([&] { return ReadBytes(folder_.File("client.err")).find(text) != std::string::npos; }, limit);
    }
    // The lines the client said on standard error as the program (`hovk: ...`), in order.
    std::vector<std::string> ProgramLines() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadBytes(folder_.File("client.err")));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("hovk: ", 0) == 0) lines.push_back(line);
        return lines;
    }
    // The client's end as the lobby saw it: "ended with status N" or "killed by signal N".
    bool ClientEnded(const std::string& how, std::chrono::milliseconds limit = 60s) {
        return LobbyLogHas("client " + how + "\n", limit);
    }

    // The client's process, the last the lobby logged starting; 0 when it starts none.
    pid_t ClientPid() const {
        pid_t pid = 0;
        WaitFor([&] { return (pid = LastClientStarted(folder_.File("lobby.log"))) > 0; }, 20s);
        return pid;
    }

    // From now on, counts how long the client and the table server wait for a processor; a
    // test that bounds how late the client answers calls it once both are started.
    void WatchProcessorWaits() {
        const pid_t server = server_pid_;
        const std::string lobby_log = folder_.File("lobby.log");
        processor_waits_.Start([server, lobby_log] { return std::vector<pid_t>{server, LastClientStarted(lobby_log)}; });
    }
    // The seconds the client and the table server spent waiting for a processor between two
    // times of the record (WatchProcessorWaits), each counted apart.
    double SecondsWaitingForAProcessor(double from, double to) const {
        const std::string record = Record();
        const std::string start = "the monotonic clock reads ";
        const size_t at = record.find(start);
        if (at == std::string::npos) return 0;
        const double zero = std::atof(record.c_str() + at + start.size());
        return processor_waits_.Between(zero + from, zero + to);
    }
    // Whether `to` came at most `bound` seconds after `from` (times of the record) on the time
    // the client and the table server had the processor; a failure says how long they waited.
    ::testing::AssertionResult AnsweredWithin(double from, double to, double bound) const {
        const double waited = SecondsWaitingForAProcessor(from, to);
        if (to - from - waited <= bound) return ::testing::AssertionSuccess();
        std::ostringstream why;
        why << std::fixed << std::setprecision(3) << to - from << " s after, of which " << waited
            << " s waiting for a processor; the bound is " << bound << " s";
        return ::testing::AssertionFailure() << why.str();
    }

    // Gives the client a program folder of this rig's own: a copy of the staged program (it
    // finds its folder through /proc/self/exe, so a link would lead back to the shared one) and
    // of its chat.ini and web-page module when they are there, an empty plugin/tools/, and
    // ../common linked to the staged sounds. Lobbies started later start this copy. False,
    // with a failure, when the folder cannot be made.
    bool OwnProgramFolder() {
        namespace fs = std::filesystem;
        const fs::path staged = fs::path(HOVK_CLIENT).parent_path();
        const fs::path root = folder_.File("program");
        std::error_code ec;
        fs::create_directories(root / "hovk" / "plugin" / "tools", ec);
        if (!ec) fs::copy_file(HOVK_CLIENT, root / "hovk" / "hovk", ec);
        for (const char* beside : {"chat.ini", "hovk-webpage.so"})
            if (!ec && fs::exists(staged / beside)) fs::copy_file(staged / beside, root / "hovk" / beside, ec);
        if (!ec) fs::create_directory_symlink(fs::absolute(staged.parent_path() / "common"), root / "common", ec);
        EXPECT_FALSE(ec) << root << ": " << ec.message();
        if (ec) return false;
        client_ = (root / "hovk" / "hovk").string();
        return true;
    }
    // The folder the client runs from: its history file and plug-in live there.
    std::string ProgramFolder() const { return std::filesystem::path(client_).parent_path().string(); }

    std::string Record() const { return ReadBytes(folder_.File("record")); }

    // Waits for the script's note; false, with the record, when the script ended without it.
    bool ReachedNote(const std::string& note, std::chrono::milliseconds limit = 180s) {
        std::optional<int> ended;
        const bool reached = WaitFor([&] {
            if (Record().find("note: " + note + "\n") != std::string::npos) return true;
            ended = server_->Wait(0ms);
            return ended.has_value();
        }, limit, 100ms);
        EXPECT_TRUE(reached && !ended) << "no note \"" << note << "\"\n"
                                       << ReadBytes(folder_.File("server.err")) << Record();
        return reached && !ended;
    }

    // The record times of a won hand's fourth score detail and of the client's ready message
    // after it; none, with a failure, unless the record holds four details and one ready message.
    std::optional<std::pair<double, double>> LastDetailAndReady() const {
        const std::string record = Record();
        const std::vector<double> details = RecordTimes(record, 'S', {" cmd=17 "});
        const std::vector<double> ready = RecordTimes(record, 'C', {" cmd=16 ", " p=0,0,0,1 "});
        EXPECT_EQ(details.size(), 4u) << record;
        EXPECT_EQ(ready.size(), 1u) << record;
        if (details.size() != 4 || ready.size() != 1) return std::nullopt;
        return std::pair{details.back(), ready[0]};
    }

    // The script's verdict: 0 when every step passed. The record helps when it did not.
    void ExpectScriptPassed(std::chrono::milliseconds limit = 60s) {
        const std::optional<int> status = server_->Wait(limit);
        EXPECT_EQ(status, 0) << ReadBytes(folder_.File("server.err")) << ReadBytes(folder_.File("record"))
                             << ReadBytes(folder_.File("lobby.log"));
    }

    // No test starts a browser: the desktop's opener, first on the path, only writes down what
    // it was asked to open, and no desktop is named that would bring an opener of its own.
    void PutRecordingOpenerOnPath() {
        std::error_code ec;
        std::filesystem::create_directory(folder_.File("bin"), ec);
        const std::string opener = folder_.File("bin/xdg-open");
        WriteBytes(opener, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + folder_.File("opened") + "'\n");
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all, ec);
    }
    std::vector<std::string> DesktopEnv() const {
        const char* path = std::getenv("PATH");
        return {"PATH=" + folder_.File("bin") + ":" + (path ? path : "/usr/bin:/bin"),
                "XDG_CURRENT_DESKTOP=", "DESKTOP_SESSION=", "KDE_FULL_SESSION=", "GNOME_DESKTOP_SESSION_ID=",
                "BROWSER=", "DEFAULT_BROWSER="};
    }

    TempFolder folder_;
    std::string display_;
    std::vector<std::string> extra_env_;  // for the tools and the client, before the rig's own
    // Signals the lobby and its client start with ignored, as the shell's trap names them
    // ("HUP INT"), as nohup or a script's background job starts a program; none by default.
    std::string ignored_signals_;
    std::string client_ = HOVK_CLIENT;
    std::unique_ptr<ToolProcess> server_;
    std::unique_ptr<ToolProcess> lobby_;

private:
    // The client the lobby's log names last as started; 0 before the first.
    static pid_t LastClientStarted(const std::string& lobby_log) {
        const std::string started = "client started, pid ";
        const std::string log = ReadBytes(lobby_log);
        const size_t at = log.rfind(started);
        return at == std::string::npos ? 0 : static_cast<pid_t>(std::atol(log.c_str() + at + started.size()));
    }

    pid_t server_pid_ = 0;
    // Last, so that its sampling ends before the folder it reads goes.
    ProcessorWaits processor_waits_;
};

}  // namespace hovk::testing
