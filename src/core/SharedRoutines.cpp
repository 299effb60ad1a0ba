// The small shared routines.
#include "core/SharedRoutines.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <vector>

#include "core/Client.h"
#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace hovk {

namespace {

// The longest wait or pause: what a 32-bit millisecond count holds (about 24.8 days).
constexpr double LongestMs = 2147483647.0;

// The first regular file a directory search for `path` finds, or "" when none matches.
std::string FirstFileMatching(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return {};
    const fs::path searched(path);
    std::string pattern;
    for (char c : searched.filename().string()) pattern += c == '[' ? std::string("[[]") : std::string(1, c);
    if (pattern.empty()) pattern = "*";
    const fs::path folder = searched.has_parent_path() ? searched.parent_path() : fs::path(".");
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && ::fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE) == 0)
            names.push_back(std::move(name));
    }
    return names.empty() ? std::string() : *std::min_element(names.begin(), names.end());
}

}  // namespace

void PauseSeconds(Client& client, float seconds) {
    const double ms = std::round(static_cast<double>(seconds) * 1000.0);
    // A negative count would be a near-endless sleep for the desktop's unsigned argument.
    if (!(ms >= 0)) return;
    client.loop().Pause(static_cast<int64_t>(std::min(ms, LongestMs)));
}

// Both waits run on the loop's monotonic clock: a clock of the time of day restarts at
// midnight and a 32-bit millisecond count turns negative after 24.8 days of uptime, and either
// would stretch a wait across that moment far beyond what was asked.
void WaitSeconds(Client& client, float seconds) {
    const double ms = static_cast<double>(seconds) * 1000.0;
    if (!(ms >= 0)) return;
    EventLoop& loop = client.loop();
    // "More than `seconds`": the first whole millisecond past it.
    loop.RunUntil(loop.NowMs() + static_cast<int64_t>(std::floor(std::min(ms, LongestMs))) + 1);
}

void WaitMilliseconds(Client& client, int16_t milliseconds) {
    if (milliseconds <= 0) return;
    EventLoop& loop = client.loop();
    loop.RunUntil(loop.NowMs() + milliseconds);
}

void AddWrappedLines(ListBox& list, std::string_view text, int16_t width) {
    // Byte offsets of the characters before any NUL, and one past the last.
    std::vector<size_t> at;
    for (size_t pos = 0; pos < text.size() && text[pos] != '\0'; pos += Utf8CharLength(text, pos)) at.push_back(pos);
    const size_t n = at.size();
    if (n == 0) return;
    at.push_back(at.back() + Utf8CharLength(text, at.back()));
    auto chars = [&](size_t from, size_t to) {  // characters from..to - 1
        return std::string(text.substr(at[from], at[to] - at[from]));
    };

    int col = 0;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        if (last || col >= width) {
            if (start == 0) {
                // The first line takes the character that ends it.
                list.AddItem(chars(0, i + 1));
                start = i + 1;
            } else if (last) {
                list.AddItem(" " + chars(start, n));
            } else {
                list.AddItem(" " + chars(start, i));
                start = i;
            }
            col = 0;
        }
        col += IsSingleByteChar(text.substr(at[i], at[i + 1] - at[i])) ? 1 : 2;
    }
}

bool IsSingleByteChar(std::string_view text) {
    if (text.empty()) throw RuntimeError("Invalid procedure call or argument", 5);
    const std::string_view first = text.substr(0, Utf8CharLength(text, 0));
    if (static_cast<uint8_t>(first[0]) < 0x80) return true;
    // GBK stands '?' in for a character it cannot hold: that is no single byte of GBK.
    const std::string gbk = Utf8ToGbk(first);
    return gbk.size() == 1 && gbk != "?";
}

std::string PadRight(std::string_view text, int16_t width) {
    const size_t length = Utf8CharCount(text);
    if (width <= 0 || length >= static_cast<size_t>(width)) return std::string(text);
    return std::string(static_cast<size_t>(width) - length, ' ') + std::string(text);
}

std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string NumberText(double value) {
    if (!std::isfinite(value)) return "0";
    if (value == 0) return "0";  // never "-0"
    char text[400];
    if (value == std::floor(value)) {
        // glibc prints a double's exact value, so no digit is rounded away.
        std::snprintf(text, sizeof text, "%.0f", value);
        return text;
    }
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - exponent, 0, 340);
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string digits = text;
    if (digits.find('.') != std::string::npos) {
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.back() == '.') digits.pop_back();
    }
    return digits == "-0" ? "0" : digits;
}

std::string TimeOfDayText(Client& client) {
    const auto seconds = static_cast<long>(std::floor(client.clock().SecondsSinceMidnight()));
    return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":" + std::to_string(seconds % 60);
}

int32_t GetLowestWealthRate(const Client& client) {
    const auto& rates = client.state.SeatWealthRates;
    int32_t lowest = 0;
    for (int32_t rate : rates)
        if (rate > 0 && (lowest == 0 || rate < lowest)) lowest = rate;
    return lowest;
}

bool MainForm::Is_File_Exist(const std::string& path, const std::string& file_name) {
    const std::string found = FirstFileMatching(path);
    return !found.empty() && found == file_name;
}

}  // namespace hovk
