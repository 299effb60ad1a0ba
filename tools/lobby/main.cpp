// lobby: a stand-in for the game lobby. It registers the lobby window, logs every message the
// client sends it, posts messages to the client on command, and starts the client with the
// lobby's command line. Usage is in tools/README.md.
#include <fcntl.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/LobbyLink.h"

namespace {

using namespace hovk;
using hovk::tools::ClientCommandLine;

// Everything the command line sets. `line` holds what is passed on to the client; the other fields
// steer the lobby itself.
struct Options {
    std::string caption = "Brellwick山庄";
    std::string client_caption;  // default: "hovk", or the window caption in custom lobby mode
    std::string log_path;
    std::string control_path;
    bool read_stdin = true;
    std::string client_path;
    bool print_only = false;
    bool exit_with_client = false;
    bool end_client_on_exit = false;
    bool lobby_title_given = false;
    ClientCommandLine line;
};

// The name is for the log only. The result is never null: an unknown message gives an empty
// string, which callers test through its first character to leave out the separating space.
const char* MessageName(uint32_t message, uint32_t wparam) {
    switch (message) {
        case 22: return "LobbyMsgEnter";
        case 771: return "LobbyMsgConnected";
        case 1024: return "LobbyMsgLeft";
        case 1125: return "LobbyMsgBusy";
        case 1126: return "LobbyMsgLoggingIn";
        case 1127: return "LobbyMsgHandStart";
        case WmSysCommand:
            return wparam == ScRestore ? "restore" : wparam == ScMinimize ? "minimise" : "WM_SYSCOMMAND";
        default: return "";
    }
}

// Runs on one event loop: window messages, signals, command lines and the check on the client all
// arrive as callbacks that Run sets up. The callbacks capture `this`, so the object has to stay
// where it is while the loop runs.
class Lobby {
public:
    explicit Lobby(Options options) : options_(std::move(options)) {}

    // Sets everything up, then stays in the loop until something calls Quit. A failed setup step
    // returns 2; otherwise the result is 0, or the client's exit status when the lobby is to end
    // with it.
    int Run() {
        if (!options_.log_path.empty()) {
            // The "e" opens the log close-on-exec, so the client started later doesn't inherit it.
            log_ = std::fopen(options_.log_path.c_str(), "we");
            if (!log_) {
                std::fprintf(stderr, "lobby: cannot write %s\n", options_.log_path.c_str());
                return 2;
            }
        }
        if (!link_.RegisterWindow(options_.caption)) {
            std::fprintf(stderr, "lobby: cannot register the window \"%s\"\n", options_.caption.c_str());
            return 2;
        }
        Log("window \"%s\" registered as %s in %s", options_.caption.c_str(),
            CaptionSocketName(options_.caption).c_str(), link_.Directory().c_str());
        link_.SetWindowProc([this](WindowHandle, uint32_t message, uint32_t wparam, uint32_t lparam) {
            const char* name = MessageName(message, wparam);
            Log("received %u%s%s wparam=0x%x lparam=0x%x", message, *name ? " " : "", name, wparam, lparam);
            return 0;
        });
        // Comes before StartClient, so a signal that arrives once a client is running reaches the
        // loop and EndClientIfAsked still gets its turn.
        if (!WatchSignals()) return 2;
        if (options_.read_stdin) WatchCommands(STDIN_FILENO, stdin_buffer_, stdin_watch_);
        if (!options_.control_path.empty() && !OpenControl()) return 2;
        // Set before StartClient, which switches this timer on.
        child_timer_.OnTimer = [this] { CheckChild(); };
        if (!options_.client_path.empty()) StartClient();
        loop_.Run();
        EndClientIfAsked();
        Log("lobby closed");
        return status_;
    }

private:
    // The format is argument 2 and the values begin at 3 because the hidden `this` counts as the
    // first. Times are seconds since the lobby was constructed.
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        FILE* out = log_ ? log_ : stdout;
        std::fprintf(out, "%.3f ", static_cast<double>(clock_.NowMs() - start_ms_) / 1000.0);
        va_list args;
        va_start(args, format);
        std::vfprintf(out, format, args);
        va_end(args);
        std::fputc('\n', out);
        // Flushed line by line, so a program following the log sees each event as it happens and
        // nothing is left in the buffer when StartClient forks.
        std::fflush(out);
    }

    // Turns the three signals into readable data on a descriptor. They must be blocked first, or
    // their default action would end the process before the loop saw them. The mask is inherited
    // through fork and exec, which is why StartClient clears it in the child.
    bool WatchSignals() {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGHUP);
        ::sigprocmask(SIG_BLOCK, &signals, nullptr);
        signal_fd_ = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
        if (signal_fd_ < 0) {
            std::perror("lobby: signalfd");
            return false;
        }
        loop_.WatchFd(signal_fd_, POLLIN, [this](short) {
            signalfd_siginfo info;
            if (::read(signal_fd_, &info, sizeof info) == sizeof info) Log("signal %u: closing", info.ssi_signo);
            // Outside the test on the read, so the lobby closes even if the signal's details could
            // not be read.
            loop_.Quit();
        });
        return true;
    }

    // Serves standard input and the FIFO alike. `buffer` and `id` are captured by reference and
    // used long after this call returns, so they must be members and not locals. The id is filled
    // in only when WatchFd returns; the callback reads it later, when it has to stop its own
    // watch.
    void WatchCommands(int fd, std::string& buffer, EventLoop::WatchId& id) {
        id = loop_.WatchFd(fd, POLLIN, [this, fd, &buffer, &id](short) {
            char chunk[512];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) {
                if (n == 0 || errno != EAGAIN) loop_.Unwatch(id);  // stdin ended: keep running
                return;
            }
            buffer.append(chunk, static_cast<size_t>(n));
            // One read may bring several lines or only part of one. After "start\npost 2" the
            // first line runs and "post 2" waits in the buffer for its newline. Each line is
            // removed before it runs.
            for (size_t end; (end = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                Command(line);
            }
        });
    }

    // Uses a FIFO that is already there or makes one that only its owner can open. A file of
    // another kind at that path is refused and left as it is.
    bool OpenControl() {
        struct stat info;
        if (::stat(options_.control_path.c_str(), &info) != 0) {
            if (::mkfifo(options_.control_path.c_str(), 0600) != 0) {
                std::fprintf(stderr, "lobby: cannot make the FIFO %s: %s\n", options_.control_path.c_str(),
                             std::strerror(errno));
                return false;
            }
        } else if (!S_ISFIFO(info.st_mode)) {
            std::fprintf(stderr, "lobby: %s is there but is no FIFO\n", options_.control_path.c_str());
            return false;
        }
        // The reading end has to be opened first: a non-blocking open for writing fails with ENXIO
        // while a FIFO has no reader. Non-blocking also keeps this open from waiting for a writer.
        control_fd_ = ::open(options_.control_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Our own writer keeps the FIFO from reporting its end each time a writer leaves.
        control_keeper_ = ::open(options_.control_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (control_fd_ < 0 || control_keeper_ < 0) {
            std::fprintf(stderr, "lobby: cannot open %s: %s\n", options_.control_path.c_str(), std::strerror(errno));
            return false;
        }
        WatchCommands(control_fd_, control_buffer_, control_watch_);
        Log("reading commands from %s", options_.control_path.c_str());
        return true;
    }

    // Takes its own copy because it trims it. The carriage return is dropped so that lines with
    // CRLF endings work too.
    void Command(std::string line) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t first = line.find_first_not_of(' ');
        // Blank lines and lines starting with "#" are passed over silently, so a command script
        // can carry comments.
        if (first == std::string::npos || line[first] == '#') return;
        line = line.substr(first);
        if (line == "quit") {
            loop_.Quit();
        } else if (line == "start") {
            StartClient();
        } else if (line.starts_with("post ")) {
            // Skips the five characters of "post ". Since trailing spaces are already gone, "post"
            // without arguments doesn't match here and is logged as an unknown command.
            Post(line.substr(5));
        } else {
            Log("unknown command \"%s\" (post N [WPARAM [LPARAM]], start, quit)", line.c_str());
        }
    }

    // "N [WPARAM [LPARAM]]": N a number or one of the lobby messages' names, the parameters
    // decimal or 0x hex (0 when left out).
    void Post(const std::string& what) {
        static const std::pair<const char*, uint32_t> names[] = {
            {"enter", 22}, {"connected", 771}, {"left", 1024}, {"busy", 1125}};
        std::vector<std::string> words;
        // Splits at spaces, and a run of spaces yields no empty words. For "busy  7" the first end
        // is 4, the next equals `at` and adds nothing, and the last word is "7".
        for (size_t at = 0; at < what.size();) {
            const size_t end = std::min(what.find(' ', at), what.size());
            if (end > at) words.push_back(what.substr(at, end - at));
            at = end + 1;
        }
        uint32_t values[3] = {0, 0, 0};
        bool known = false;
        for (const auto& [name, number] : names)
            if (!words.empty() && words[0] == name) values[0] = number, known = true;
        // The word count is checked before the loop below, because `values` has room for just
        // three.
        bool good = !words.empty() && words.size() <= 3;
        // A name has already filled the first value, so parsing starts at the second word: "busy 1
        // 0x10" gives 1125, 1 and 16. The first word that is no number stops the loop, and nothing
        // is posted.
        for (size_t i = known ? 1 : 0; good && i < words.size(); ++i) good = Number32(words[i], values[i]);
        if (!good) {
            Log("post: \"%s\" is no message (post N [WPARAM [LPARAM]]; N a number, or enter, connected, left, "
                "busy)", what.c_str());
            return;
        }
        const auto [message, wparam, lparam] = values;
        // Looked up for every post, so a client that was started or restarted in the meantime is
        // found.
        const WindowHandle client = link_.FindWindowA(ClientCaption());
        if (client == 0) {
            Log("post %u: no window \"%s\"", message, ClientCaption().c_str());
            return;
        }
        const char* name = MessageName(message, wparam);
        char parameters[64] = "";
        if (wparam != 0 || lparam != 0) std::snprintf(parameters, sizeof parameters, " wparam=0x%x lparam=0x%x", wparam, lparam);
        // A client busy for a moment leaves its short socket queue full; a flood of posts
        // should reach it rather than be refused at the first try.
        bool posted = link_.PostMessageA(client, message, wparam, lparam);
        // Up to 200 more tries, each after a pause of a millisecond, so a post gives up after
        // roughly a fifth of a second. The loop handles nothing else meanwhile.
        for (int tries = 0; !posted && tries < 200; ++tries) {
            ::usleep(1000);
            posted = link_.PostMessageA(client, message, wparam, lparam);
        }
        if (posted)
            Log("posted %u%s%s%s to \"%s\"", message, *name ? " " : "", name, parameters, ClientCaption().c_str());
        else
            Log("post %u%s to \"%s\" failed", message, parameters, ClientCaption().c_str());
    }

    // A 32-bit unsigned number, decimal or 0x hex.
    static bool Number32(const std::string& text, uint32_t& value) {
        // Needs at least one digit after the prefix. A bare "0x" counts as decimal and then fails
        // on its "x".
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const std::string digits = hex ? text.substr(2) : text;
        // Checked by hand because strtoull also takes leading spaces and signs, and would turn
        // "-1" into a huge number without an error.
        if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
            return false;
        errno = 0;
        const unsigned long long parsed = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
        // ERANGE catches what overflows the parse itself, the comparison what merely exceeds 32
        // bits, such as 4294967296.
        if (errno == ERANGE || parsed > 0xFFFFFFFFull) return false;
        value = static_cast<uint32_t>(parsed);
        return true;
    }

    // An explicit caption wins. Next comes the window caption, but only in custom lobby mode;
    // without that mode it is ignored here even when set.
    std::string ClientCaption() const {
        if (!options_.client_caption.empty()) return options_.client_caption;
        if (options_.line.custom_lobby && !options_.line.window_caption.empty()) return options_.line.window_caption;
        return "hovk";
    }

    // Runs at start-up and on the "start" command. At most one client runs at a time; a second
    // request is logged and dropped until CheckChild has seen the first one end.
    void StartClient() {
        if (child_ > 0) {
            Log("the client runs already (pid %d)", static_cast<int>(child_));
            return;
        }
        if (options_.client_path.empty()) {
            Log("start: no --client was given");
            return;
        }
        // Built before the fork, so the child only has to reset its mask and exec. main has
        // already built the same line from the same fields, so a bad field never gets this far.
        const std::string line = tools::BuildCommandLine(options_.line);
        const pid_t pid = ::fork();
        if (pid < 0) {
            Log("cannot start the client: %s", std::strerror(errno));
            return;
        }
        if (pid == 0) {
            // The signals blocked for signalfd would stay blocked in the client after exec, and
            // the SIGTERM from EndClientIfAsked would then stay pending instead of ending it.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            // The whole line is passed as one argument, so spaces inside a field need no quoting.
            // If exec fails, the child leaves through _exit, which skips the exit handlers and
            // stream buffers it copied from the lobby; CheckChild then reports status 127.
            const char* argv[] = {options_.client_path.c_str(), line.c_str(), nullptr};
            ::execv(argv[0], const_cast<char* const*>(argv));
            std::fprintf(stderr, "lobby: cannot run %s: %s\n", argv[0], std::strerror(errno));
            ::_exit(127);
        }
        child_ = pid;
        Log("client started, pid %d: %s %s", static_cast<int>(pid), options_.client_path.c_str(), line.c_str());
        child_timer_.SetEnabled(true);
    }

    // Polled by the timer. WNOHANG makes waitpid return 0 while the client still runs, so the loop
    // is never held up; once it has ended, this call also reaps it.
    void CheckChild() {
        int status = 0;
        if (child_ <= 0 || ::waitpid(child_, &status, WNOHANG) != child_) return;
        // Cleared as soon as the process is reaped: the system may reuse the number, and a later
        // kill could hit a stranger. It also lets "start" work again.
        child_ = 0;
        child_timer_.SetEnabled(false);
        int exit_status = 1;
        if (WIFEXITED(status)) {
            exit_status = WEXITSTATUS(status);
            Log("client ended with status %d", exit_status);
        } else if (WIFSIGNALED(status)) {
            // Follows the shells' convention, so a client ended by SIGTERM (15) gives 143.
            exit_status = 128 + WTERMSIG(status);
            Log("client killed by signal %d", WTERMSIG(status));
        }
        if (options_.exit_with_client) {
            status_ = exit_status;
            loop_.Quit();
        }
    }

    // Called once the loop has ended, when the timer can no longer reap the client. The wait has
    // no time limit, so the lobby stays until the client has really gone.
    void EndClientIfAsked() {
        if (child_ <= 0 || !options_.end_client_on_exit) return;
        ::kill(child_, SIGTERM);
        int status = 0;
        ::waitpid(child_, &status, 0);
        Log("client ended by the lobby");
        child_ = 0;
    }

    Options options_;
    // The order of these members matters, since they are initialised from top to bottom: the start
    // time and the loop need the clock, and the link and the timer need the loop.
    SystemClock clock_;
    int64_t start_ms_ = clock_.NowMs();
    EventLoop loop_{clock_};
    LobbyLink link_{loop_};
    Timer child_timer_{loop_, 100};
    FILE* log_ = nullptr;
    int signal_fd_ = -1;
    int control_fd_ = -1;
    int control_keeper_ = -1;
    // One buffer for each source, so half a line from standard input is never joined to one from
    // the FIFO.
    std::string stdin_buffer_, control_buffer_;
    EventLoop::WatchId stdin_watch_ = 0, control_watch_ = 0;
    // 0 means that no client is running.
    pid_t child_ = 0;
    int status_ = 0;
};

void Usage() {
    std::fputs(
        "usage: lobby [options]\n"
        "  --caption TEXT          the lobby window's caption (Brellwick山庄)\n"
        "  --client-caption TEXT   the client window to post to (hovk, or --window-caption\n"
        "                          with --custom-lobby)\n"
        "  --log FILE              log here instead of standard output\n"
        "  --control FIFO          also read commands from this FIFO (made when missing)\n"
        "  --no-stdin              read no commands from standard input\n"
        "  --client PATH           start this program with the command line below\n"
        "  --exit-with-client      end when the client ends, with its exit status\n"
        "  --end-client-on-exit    stop a still running client when the lobby ends\n"
        "  --print-command-line    print the command line and exit\n"
        "The client's command line:\n"
        "  --user NAME (player1)   --credential TEXT (demo-ticket)\n"
        "  --server-host HOST (127.0.0.1)   --server-port N   --place TEXT (练习桌)\n"
        "  --socks5 HOST:PORT      connect through a SOCKS5 proxy (proxy kind 5)\n"
        "  --proxy-kind TEXT       any other proxy kind, as written (0 direct)\n"
        "  --proxy-user NAME   --proxy-password TEXT\n"
        "  --custom-lobby          custom lobby mode (field 11 = 1)\n"
        "  --lobby-title TEXT      field 12 (the --caption)\n"
        "  --window-caption TEXT   field 13 (empty)\n"
        "  --props-switch N (0)    --props-param N (0)\n"
        "  --watch ID              watching mode: watch the player with this id\n"
        "Commands, one per line: post N [WPARAM [LPARAM]] (N also enter|connected|left|busy),\n"
        "start, quit.\n",
        stderr);
}

// stoi stops quietly at the first character it can't use, so the count of characters read is
// compared with the length: "80a" uses 2 of 3 and is refused. Text without a number and values
// outside int throw instead, and both paths end in the same message and exit status 2.
int Number(const std::string& option, const std::string& text) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    std::fprintf(stderr, "lobby: %s wants a number, not \"%s\"\n", option.c_str(), text.c_str());
    std::exit(2);
}

}  // namespace

// Bad options end with status 2 before any window is registered. Options are handled from left to
// right, so a repeated one overrides its earlier value.
int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves the loop's own index forward, so it may be called only once for each option that
        // takes a value. The next argument is taken as it stands, even if it begins with "--".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "lobby: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--caption") o.caption = value();
        else if (arg == "--client-caption") o.client_caption = value();
        else if (arg == "--log") o.log_path = value();
        else if (arg == "--control") o.control_path = value();
        else if (arg == "--no-stdin") o.read_stdin = false;
        else if (arg == "--client") o.client_path = value();
        else if (arg == "--exit-with-client") o.exit_with_client = true;
        else if (arg == "--end-client-on-exit") o.end_client_on_exit = true;
        else if (arg == "--print-command-line") o.print_only = true;
        else if (arg == "--user") o.line.user = value();
        else if (arg == "--credential") o.line.credential = value();
        else if (arg == "--server-host") o.line.server_host = value();
        else if (arg == "--server-port") o.line.server_port = Number(arg, value());
        else if (arg == "--place") o.line.place = value();
        else if (arg == "--socks5") {
            const std::string target = value();
            // Splits at the last colon, so "::1:1080" gives the host "::1" and the port 1080.
            const size_t colon = target.rfind(':');
            if (colon == std::string::npos) {
                std::fprintf(stderr, "lobby: --socks5 wants HOST:PORT\n");
                return 2;
            }
            // Built apart and moved in: assigning the literal in place trips a false overlap
            // warning of GCC 12 at -O2 (bug 105329).
            o.line.proxy_kind = std::string(1, '5');
            o.line.proxy_host = target.substr(0, colon);
            o.line.proxy_port = Number(arg, target.substr(colon + 1));
        } else if (arg == "--proxy-kind") o.line.proxy_kind = value();
        else if (arg == "--proxy-user") o.line.proxy_user = value();
        else if (arg == "--proxy-password") o.line.proxy_password = value();
        else if (arg == "--custom-lobby") o.line.custom_lobby = true;
        else if (arg == "--lobby-title") o.line.lobby_title = value(), o.lobby_title_given = true;
        else if (arg == "--window-caption") o.line.window_caption = value();
        else if (arg == "--props-switch") o.line.props_switch = Number(arg, value());
        else if (arg == "--props-param") o.line.props_param = Number(arg, value());
        else if (arg == "--watch") o.line.watched_id = value();
        else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "lobby: unknown option %s\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    // Start-up restores the window named in field 12, so by default it names this lobby.
    if (!o.lobby_title_given) o.line.lobby_title = o.caption;
    // Built even when it isn't printed: a "$" in a text or a watched id that isn't a number is
    // reported here and not when the client is started.
    try {
        const std::string line = hovk::tools::BuildCommandLine(o.line);
        if (o.print_only) {
            std::printf("%s\n", line.c_str());
            return 0;
        }
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "lobby: %s\n", e.what());
        return 2;
    }
    return Lobby(std::move(o)).Run();
}
