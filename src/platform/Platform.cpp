// Process services.
#include "platform/Platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <QString>
#include <QUrl>

#include "platform/Errors.h"
#include "platform/Text.h"

namespace hovk {

namespace {

// The self-pipe of the termination signals: the handler writes the signal's number into it,
// the loop reads it. Made once and never closed, so that a signal at any moment of the
// process's life, its very end included, writes into this pipe and nowhere else.
int termination_pipe[2] = {-1, -1};

void OnTerminationSignal(int number) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(termination_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

Platform::Platform() : Platform(std::make_unique<SystemClock>(), 0) {
    random_.Seed(static_cast<uint64_t>(clock_->NowMs()) ^ static_cast<uint64_t>(::getpid()) << 32);
    sound_ = MakeSdlSoundDevice();
}

Platform::Platform(std::unique_ptr<Clock> clock, uint64_t seed)
    : clock_(std::move(clock)), loop_(*clock_), random_(seed), sound_(std::make_unique<RecordingSoundDevice>()) {
    program_folder = ExecutableFolder();
}

Platform::~Platform() = default;

std::string OneLine(std::string text) {
    std::string line;
    line.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8WellFormedLength(text, at);
        if (length == 0) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            const auto byte = static_cast<uint8_t>(text[at++]);
            line += {'\\', 'x', Hex[byte >> 4], Hex[byte & 0xF]};
            continue;
        }
        const char c = text[at];
        if (c == '\r' || c == '\n')
            line += ' ';
        else
            line.append(text, at, length);
        at += length;
    }
    return line;
}

void ReportLine(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", ProgramName, OneLine(text).c_str());
    std::fflush(stderr);
}

void Platform::MessageBox(const std::string& text, const std::string& title) {
    // A box titled with the program's name would say it twice.
    ReportLine(title.empty() || title == ProgramName ? text : title + ": " + text);
    message_boxes.push_back({title, text});
    if (message_box_presenter) message_box_presenter(title, text);
    // What follows a box is what the player's OK leads to; a box that gave way to a signal was
    // not answered, and the program ends for the signal here rather than go on as if it were.
    if (termination_watch_ != 0) EndForWaitingSignal();
}

bool Platform::OpenUrl(const std::string& url) {
    for (const char c : url)
        if (c <= ' ' || c > '~') return false;
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme();
    if (!parsed.isValid() || (scheme != "http" && scheme != "https") || parsed.host().isEmpty()) return false;
    opened_urls.push_back(url);
    if (url_opener) url_opener(url);
    return true;
}

void Platform::EndOnTerminationSignals() {
    if (termination_watch_ != 0) return;
    if (termination_pipe[0] < 0 && ::pipe2(termination_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        ReportLine(std::string("SIGTERM, SIGHUP and SIGINT end the program at once: no pipe: ") +
                   std::strerror(errno));
        return;
    }
    termination_watch_ =
        loop_.WatchFdThroughPauses(termination_pipe[0], POLLIN, [this](short) { EndForWaitingSignal(); });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Calls the signal interrupts carry on, as if nothing came: only the loop hears of it (a
    // poll is never restarted, so a wait wakes all the same).
    action.sa_flags = SA_RESTART;
    // A hang-up or an interrupt ignored at start stays ignored: nohup and a script's background
    // job start a program so that it outlives its terminal, or a Ctrl-C meant for another
    // program. SIGTERM, the lobby's and the desktop session's word to end, is always heard.
    for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction inherited {};
        if (number != SIGTERM && ::sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

void Platform::EndForWaitingSignal() {
    unsigned char numbers[64];
    if (::read(termination_pipe[0], numbers, sizeof numbers) <= 0) return;
    const int first = numbers[0];
    while (::read(termination_pipe[0], numbers, sizeof numbers) > 0) {
    }
    // A signal that comes while the shut-down runs finds it under way.
    if (terminating_) return;
    terminating_ = true;
    try {
        if (shut_down) shut_down();
    } catch (const std::exception&) {
        // The program ends all the same, and for the signal.
    }
    EndProgram("ended by " + SignalName(first), 128 + first);
}

int Platform::TerminationFd() const { return termination_watch_ != 0 ? termination_pipe[0] : -1; }

std::string SignalName(int number) {
    switch (number) {
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        default: return "signal " + std::to_string(number);
    }
}

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    size_t last = line.find_last_not_of(' ');
    return line.substr(first, last - first + 1);
}

std::string ExecutableFolder() {
    // The running file stays where it is for the life of the process: asked once.
    static const std::string folder = [] {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) return std::filesystem::current_path(ec).string();
        return exe.parent_path().string();
    }();
    return folder;
}

ScreenSize ScreenSizeFromEnvironment(ScreenSize detected) {
    const char* value = std::getenv("HOVK_SCREEN");
    if (!value) return detected;
    // Digits, an x, digits, and nothing else.
    int w = 0, h = 0, end = 0;
    char x = 0;
    const bool digits_first = std::isdigit(static_cast<unsigned char>(value[0])) != 0;
    const char* second = std::strpbrk(value, "xX");
    if (digits_first && second && std::isdigit(static_cast<unsigned char>(second[1])) &&
        std::sscanf(value, "%6d%c%6d%n", &w, &x, &h, &end) == 3 && value[end] == '\0' && (x == 'x' || x == 'X') &&
        w > 0 && h > 0)
        return ScreenSize{w, h};
    ReportLine(std::string("HOVK_SCREEN=") + value + " is not WIDTHxHEIGHT; using the real screen size");
    return detected;
}

}  // namespace hovk
