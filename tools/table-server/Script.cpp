// Reading table-server scripts.
#include "Script.h"

#include <cctype>
#include <charconv>
#include <set>
#include <sstream>

#include "platform/Text.h"

namespace hovk::tools {

namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw ScriptError("line " + std::to_string(line) + ": " + what);
}

std::string Substitute(const std::string& text, int line, const std::map<std::string, std::string>& variables) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "${") == 0) {
            const size_t end = text.find('}', i + 2);
            if (end == std::string::npos) Fail(line, "unclosed ${");
            const std::string name = text.substr(i + 2, end - i - 2);
            auto it = variables.find(name);
            if (it == variables.end()) Fail(line, "no value for ${" + name + "} (give it with --set " + name + "=...)");
            out += it->second;
            i = end + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Blank-separated tokens; double quotes keep blanks and '#' inside a token and are removed;
// \" and \\ stand for themselves inside quotes. '#' outside quotes starts a comment.
std::vector<std::string> Tokenize(const std::string& text, int line) {
    std::vector<std::string> tokens;
    std::string token;
    bool in_token = false, quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                token += text[++i];
            } else if (ch == '"') {
                quoted = false;
            } else {
                token += ch;
            }
        } else if (ch == '"') {
            quoted = in_token = true;
        } else if (ch == '#' && !in_token) {
            break;
        } else if (ch == ' ' || ch == '\t' || ch == '\r') {
            if (in_token) tokens.push_back(token);
            token.clear();
            in_token = false;
        } else {
            token += ch;
            in_token = true;
        }
    }
    if (quoted) Fail(line, "unclosed quote");
    if (in_token) tokens.push_back(token);
    return tokens;
}

int64_t Integer(const std::string& text, int64_t min, int64_t max, const std::string& what, int line) {
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    bool negative = false;
    if (begin != end && *begin == '-') {
        negative = true;
        ++begin;
    }
    int base = 10;
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    if (begin == end || ec != std::errc() || ptr != end) Fail(line, what + ": \"" + text + "\" is not a number");
    if (negative) value = -value;
    if (value < min || value > max)
        Fail(line, what + ": " + text + " is outside " + std::to_string(min) + ".." + std::to_string(max));
    return value;
}

std::vector<uint8_t> HexBytes(const std::string& text, const std::string& what, int line) {
    std::string digits;
    for (char ch : text) {
        if (ch == ' ' || ch == ':' || ch == '_') continue;
        if (!std::isxdigit(static_cast<unsigned char>(ch))) Fail(line, what + ": '" + std::string(1, ch) + "' is not a hex digit");
        digits += ch;
    }
    if (digits.empty() || digits.size() % 2 != 0) Fail(line, what + ": needs whole bytes of two hex digits");
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<uint8_t> BigEndian16(int64_t value) {
    const auto bits = static_cast<uint16_t>(value);
    return {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits & 0xFF)};
}

std::vector<uint8_t> Gbk(const std::string& text, const std::string& what, int line) {
    // The conversion stands in '?' for what GBK cannot hold; a script must say what it means.
    const std::vector<uint8_t> bytes = GbkBytes(text);
    if (GbkToUtf8(std::string(bytes.begin(), bytes.end())) != text)
        Fail(line, what + ": the text is not UTF-8 or has a character GBK lacks");
    return bytes;
}

// One message field; false when `key` is no message field.
bool AddMessageField(MessageSpec& spec, const std::string& key, const std::string& value, const std::string& source,
                     int line) {
    ByteField field{source, 0, {}};
    const auto single = [&](int offset) {
        field.offset = offset;
        field.bytes = {static_cast<uint8_t>(Integer(value, 0, 255, key, line))};
    };
    if (key == "cmd") {
        single(WireOffset::Command);
    } else if (key == "cmdhi") {
        single(WireOffset::CommandHigh);
    } else if (key == "a") {
        single(WireOffset::ByteA);
    } else if (key == "seat") {
        single(WireOffset::SeatBit);
    } else if (key == "c") {
        single(WireOffset::ByteC);
    } else if (key.size() == 2 && key[0] == 'p' && key[1] >= '0' && key[1] <= '3') {
        field.offset = WireOffset::Params + 2 * (key[1] - '0');
        field.bytes = BigEndian16(Integer(value, -32768, 65535, key, line));
    } else if (key == "stamp") {
        field.offset = WireOffset::SessionStamp;
        field.bytes = BigEndian16(Integer(value, 0, 65535, key, line));
    } else if (key == "ticket") {
        const auto ticket = static_cast<uint32_t>(Integer(value, 0, 0xFFFFFFFFll, key, line));
        field.offset = WireOffset::RejoinTicket;
        for (int i = 0; i < 4; ++i) field.bytes.push_back(static_cast<uint8_t>(ticket >> (8 * i)));
    } else if (key == "rest") {
        if (value != "0") Fail(line, "rest: only rest=0 is known");
        spec.rest_zero = true;
        return true;
    } else if (key.starts_with("@") || key.starts_with("text@")) {
        const bool text = key.starts_with("text@");
        const std::string at = key.substr(text ? 5 : 1);
        field.offset = static_cast<int>(Integer(at, 0, MessageSize - 1, "offset", line));
        field.bytes = text ? Gbk(value, key, line) : HexBytes(value, key, line);
        if (field.bytes.empty()) Fail(line, key + ": no bytes");
    } else {
        return false;
    }
    if (field.offset + static_cast<int>(field.bytes.size()) > MessageSize)
        Fail(line, source + ": runs past the end of the " + std::to_string(MessageSize) + "-byte message");
    spec.fields.push_back(std::move(field));
    return true;
}

const std::map<std::string, StepKind>& StepNames() {
    static const std::map<std::string, StepKind> names = {
        {"accept", StepKind::Accept},        {"send", StepKind::Send},
        {"queue", StepKind::Queue},          {"flush", StepKind::Flush},
        {"send-bytes", StepKind::SendBytes}, {"expect", StepKind::Expect},
        {"expect-bytes", StepKind::ExpectBytes}, {"expect-close", StepKind::ExpectClose},
        {"ignore", StepKind::Ignore},        {"pause", StepKind::Pause},
        {"close", StepKind::Close},          {"drop", StepKind::Drop},
        {"hold", StepKind::Hold},            {"socks5", StepKind::Socks5},
        {"note", StepKind::Note},
    };
    return names;
}

Step ParseStep(const std::vector<std::string>& tokens, int line, const std::string& text) {
    Step step;
    step.line = line;
    step.text = text;
    auto it = StepNames().find(tokens[0]);
    if (it == StepNames().end()) Fail(line, "unknown step \"" + tokens[0] + "\"");
    step.kind = it->second;

    std::vector<std::string> positional;
    std::set<std::string> seen_keys;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        const size_t eq = token.find('=');
        if (eq == std::string::npos || eq == 0) {
            positional.push_back(token);
            continue;
        }
        const std::string key = token.substr(0, eq), value = token.substr(eq + 1);
        const bool message_step = step.kind == StepKind::Send || step.kind == StepKind::Queue ||
                                  step.kind == StepKind::Expect || step.kind == StepKind::Ignore;
        const bool waits = step.kind == StepKind::Accept || step.kind == StepKind::Expect ||
                           step.kind == StepKind::ExpectBytes || step.kind == StepKind::ExpectClose ||
                           step.kind == StepKind::Hold || step.kind == StepKind::Socks5;
        if (key == "timeout" && waits) {
            step.timeout_ms = Integer(value, 0, INT32_MAX, key, line);
        } else if (key == "gap" && step.kind == StepKind::Expect) {
            const size_t dots = value.find("..");
            if (dots == std::string::npos) Fail(line, "gap: write it as LOW..HIGH in milliseconds");
            step.gap_ms = {Integer(value.substr(0, dots), 0, INT32_MAX, key, line),
                           Integer(value.substr(dots + 2), 0, INT32_MAX, key, line)};
        } else if (step.kind == StepKind::Socks5 && key == "method") {
            step.socks.method = static_cast<int>(Integer(value, 0, 2, key, line));
            if (*step.socks.method == 1) Fail(line, "method: 0 or 2");
        } else if (step.kind == StepKind::Socks5 && key == "user") {
            step.socks.user = value;
        } else if (step.kind == StepKind::Socks5 && key == "pass") {
            step.socks.password = value;
        } else if (step.kind == StepKind::Socks5 && key == "target") {
            step.socks.target = value;
        } else if (step.kind == StepKind::Socks5 && key == "split") {
            step.socks.split_ms = static_cast<int>(Integer(value, -1, 60000, key, line));
        } else if (step.kind == StepKind::Socks5 && key == "fail") {
            if (value == "method") step.socks.fail = Socks5Failure::Method;
            else if (value == "auth") step.socks.fail = Socks5Failure::Auth;
            else if (value == "connect") step.socks.fail = Socks5Failure::Connect;
            else Fail(line, "fail: method, auth or connect");
        } else if (!(message_step && AddMessageField(step.message, key, value, token, line))) {
            Fail(line, "\"" + key + "\" means nothing to " + tokens[0]);
        }
        if (step.kind != StepKind::Send && step.kind != StepKind::Queue && !seen_keys.insert(key).second)
            Fail(line, key + " is given twice");
    }
    if (step.message.rest_zero && step.kind != StepKind::Expect && step.kind != StepKind::Ignore)
        Fail(line, "rest=0 only belongs to expect and ignore");

    auto no_positional = [&] {
        if (!positional.empty()) Fail(line, "\"" + positional.front() + "\" means nothing to " + tokens[0]);
    };
    switch (step.kind) {
        case StepKind::Pause:
            if (positional.size() != 1) Fail(line, "pause takes one number of milliseconds");
            step.count = Integer(positional[0], 0, INT32_MAX, "pause", line);
            break;
        case StepKind::Flush:
            if (positional.size() > 1) Fail(line, "flush takes at most a byte count");
            if (!positional.empty()) step.count = Integer(positional[0], 1, INT32_MAX, "flush", line);
            break;
        case StepKind::SendBytes:
        case StepKind::ExpectBytes: {
            std::string all;
            for (const auto& p : positional) all += p;
            step.bytes = HexBytes(all, tokens[0], line);
            break;
        }
        case StepKind::Ignore:
            if (positional.size() == 1 && positional[0] == "none" && step.message.fields.empty()) {
                step.kind = StepKind::IgnoreNone;
                break;
            }
            no_positional();
            if (step.message.fields.empty()) Fail(line, "ignore needs fields to match, or none");
            break;
        case StepKind::Send:
        case StepKind::Queue:
        case StepKind::Expect:
            no_positional();
            if (step.kind == StepKind::Expect && step.message.fields.empty() && !step.message.rest_zero)
                Fail(line, "expect needs at least one field (cmd=... for any message of a command)");
            break;
        case StepKind::Socks5:
            no_positional();
            if (step.socks.method == 0 && (step.socks.user || step.socks.password))
                Fail(line, "user and pass need method 2");
            if (step.socks.target) {
                const size_t colon = step.socks.target->rfind(':');
                if (colon == std::string::npos) Fail(line, "target: write it as A.B.C.D:PORT");
                Integer(step.socks.target->substr(colon + 1), 0, 65535, "target port", line);
            }
            for (const auto* text : {&step.socks.user, &step.socks.password})
                if (*text && Gbk(**text, "user/pass", line).size() > 255) Fail(line, "user and pass hold at most 255 bytes");
            break;
        default:
            no_positional();
            break;
    }
    return step;
}

}  // namespace

std::vector<uint8_t> GbkBytes(const std::string& utf8) {
    const std::string gbk = Utf8ToGbk(utf8);
    return std::vector<uint8_t>(gbk.begin(), gbk.end());
}

std::string HexText(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, i ? " %02x" : "%02x", bytes[i]);
        out += buffer;
    }
    return out;
}

WireMessage MessageSpec::Build() const {
    WireMessage message{};
    for (const auto& field : fields)
        for (size_t i = 0; i < field.bytes.size(); ++i) message[field.offset + i] = field.bytes[i];
    return message;
}

std::vector<std::string> MessageSpec::Mismatches(const WireMessage& message) const {
    std::vector<std::string> out;
    std::vector<bool> named(MessageSize, false);
    for (const auto& field : fields) {
        std::vector<uint8_t> got(message.begin() + field.offset, message.begin() + field.offset + field.bytes.size());
        for (size_t i = 0; i < field.bytes.size(); ++i) named[field.offset + i] = true;
        if (got != field.bytes) {
            std::ostringstream line;
            line << field.source << " (offset " << field.offset;
            if (field.bytes.size() > 1) line << ".." << field.offset + field.bytes.size() - 1;
            line << "): expected " << HexText(field.bytes) << ", got " << HexText(got);
            out.push_back(line.str());
        }
    }
    if (rest_zero) {
        for (int i = 0; i < MessageSize; ++i) {
            if (!named[i] && message[i] != 0) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "rest=0: offset %d is %02x", i, message[i]);
                out.push_back(buffer);
            }
        }
    }
    return out;
}

bool MessageSpec::Matches(const WireMessage& message) const { return Mismatches(message).empty(); }

Script ParseScript(const std::string& name, const std::string& text, const std::map<std::string, std::string>& given) {
    std::map<std::string, std::string> variables = given;
    Script script;
    script.name = name;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t lead = raw.find_first_not_of(" \t");
        if (lead == std::string::npos || raw[lead] == '#') continue;
        const std::string substituted = Substitute(raw, line, variables);
        // A note keeps the rest of its line as it stands.
        size_t first = substituted.find_first_not_of(" \t");
        if (first != std::string::npos && substituted.compare(first, 5, "note ") == 0) {
            Step step;
            step.kind = StepKind::Note;
            step.line = line;
            step.text = substituted.substr(first + 5);
            script.steps.push_back(step);
            continue;
        }
        const auto tokens = Tokenize(substituted, line);
        if (tokens.empty()) continue;
        if (tokens[0] == "default") {
            // A value for ${NAME} in the lines below, unless --set gave one.
            const size_t eq = tokens.size() == 2 ? tokens[1].find('=') : std::string::npos;
            if (eq == std::string::npos || eq == 0) Fail(line, "default wants one NAME=VALUE");
            variables.emplace(tokens[1].substr(0, eq), tokens[1].substr(eq + 1));
            continue;
        }
        size_t start = substituted.find_first_not_of(" \t");
        script.steps.push_back(ParseStep(tokens, line, substituted.substr(start)));
    }
    // A connection whose first reading step is raw starts without cutting messages, so the
    // handshake bytes are not taken for the start of a message.
    for (size_t i = 0; i < script.steps.size(); ++i) {
        if (script.steps[i].kind != StepKind::Accept) continue;
        for (size_t j = i + 1; j < script.steps.size(); ++j) {
            const StepKind k = script.steps[j].kind;
            if (k == StepKind::Socks5 || k == StepKind::ExpectBytes) {
                script.steps[i].raw_start = true;
                break;
            }
            if (k == StepKind::Expect || k == StepKind::ExpectClose || k == StepKind::Hold || k == StepKind::Accept ||
                k == StepKind::Close || k == StepKind::Drop)
                break;
        }
    }
    return script;
}

}  // namespace hovk::tools
