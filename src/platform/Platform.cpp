// Process services.
#include "platform/Platform.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <QString>
#include <QUrl>

namespace hovk {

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
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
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
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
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
    std::fprintf(stderr, "hovk: HOVK_SCREEN=%s is not WIDTHxHEIGHT; using the real screen size\n", value);
    return detected;
}

}  // namespace hovk
