/*
 * Writes each message as a readable line plus an indented line of hex digits, and reads such a log
 * back into messages grouped by connection. Writer and reader share the indent, which alone tells
 * a hex line from any other. The reader holds a message line until its hex line arrives and throws
 * at the first break in that pairing.
 */
#include "HexLog.h"

#include <cstdio>

namespace hovk::practice {

namespace {

constexpr const char* Indent = "  ";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The direction letter of a message line ("12.345 S ..."), or 0 for any other line.
char MessageLineFrom(const std::string& line) {
    // The letter must stand alone between two blanks, so "12.345 # connected" and "12.345 !
    // REFUSED ..." both give 0.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || blank + 2 >= line.size() || line[blank + 2] != ' ') return 0;
    const char from = line[blank + 1];
    return from == 'S' || from == 'C' ? from : 0;
}

bool StartsConnection(const std::string& line) {
    const size_t blank = line.find(' ');
    return blank != std::string::npos && line.compare(blank + 1, std::string::npos, "# connected") == 0;
}

}  // namespace

std::string LogStamp(int64_t now_ms) {
    char stamp[32];
    // Milliseconds are padded to three digits: 12005 gives "12.005 ", not "12.5 ".
    std::snprintf(stamp, sizeof stamp, "%lld.%03lld ", static_cast<long long>(now_ms / 1000),
                  static_cast<long long>(now_ms % 1000));
    return stamp;
}

std::string HexLogEntry(int64_t now_ms, char from, const Wire& message) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string entry = LogStamp(now_ms) + from + ' ' + message.Describe() + '\n' + Indent;
    for (const uint8_t byte : message.bytes) {
        entry += Digits[byte >> 4];
        entry += Digits[byte & 0xf];
    }
    return entry + '\n';
}

std::vector<HexLogConnection> ReadHexLog(std::istream& in) {
    std::vector<HexLogConnection> connections;
    std::string pending;  // a message line whose hex line has not come yet
    int number = 0, pending_number = 0;
    const auto fail = [](int at, const std::string& why) {
        return HexLogError("line " + std::to_string(at) + ": " + why);
    };
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind(Indent, 0) == 0) {
            if (pending.empty()) throw fail(number, "hex digits that follow no message line");
            const std::string hex = line.substr(2);
            // Checked before the loop, which indexes the digits without a bounds test of its own.
            if (hex.size() != 2 * Wire::Size) throw fail(number, "a message is 544 hex digits, not " + std::to_string(hex.size()));
            HexLogMessage message{MessageLineFrom(pending), {}, pending};
            for (int i = 0; i < Wire::Size; ++i) {
                const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
                if (high < 0 || low < 0) throw fail(number, "not a hex digit at byte " + std::to_string(i));
                // The high digit comes first, as HexLogEntry writes it: 'b' and '5' give 11 << 4 |
                // 5, which is 0xb5.
                message.message.bytes[i] = static_cast<uint8_t>(high << 4 | low);
            }
            // A log that starts in the middle of a connection still has one.
            if (connections.empty()) connections.emplace_back();
            connections.back().push_back(std::move(message));
            // An empty pending marks the pair as complete, so a second hex line in a row is an
            // error.
            pending.clear();
            continue;
        }
        // Even an event line may not come between the two; the error names the message line, not
        // this one.
        if (!pending.empty()) throw fail(pending_number, "a message line without its hex digits");
        if (StartsConnection(line)) connections.emplace_back();
        else if (MessageLineFrom(line)) pending = line, pending_number = number;
    }
    // The log may also end right after a message line, which the loop cannot notice.
    if (!pending.empty()) throw fail(pending_number, "a message line without its hex digits");
    return connections;
}

}  // namespace hovk::practice
