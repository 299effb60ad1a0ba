// Reading table-server scripts.
#include "Script.h"

#include <set>
#include <sstream>

namespace hovk::tools {

namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw ScriptError("line " + std::to_string(line) + ": " + what);
}

// Runs `read` on the words of one line; a word it cannot read is reported with the line.
template <class Read>
auto AtLine(int line, Read read) {
    try {
        return read();
    } catch (const FieldError& e) {
        Fail(line, e.what());
    }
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
            step.timeout_ms = ParseInteger(value, 0, INT32_MAX, key);
        } else if (key == "gap" && step.kind == StepKind::Expect) {
            const size_t dots = value.find("..");
            if (dots == std::string::npos) Fail(line, "gap: write it as LOW..HIGH in milliseconds");
            step.gap_ms = {ParseInteger(value.substr(0, dots), 0, INT32_MAX, key),
                           ParseInteger(value.substr(dots + 2), 0, INT32_MAX, key)};
        } else if (step.kind == StepKind::Socks5 && key == "method") {
            step.socks.method = static_cast<int>(ParseInteger(value, 0, 2, key));
            if (*step.socks.method == 1) Fail(line, "method: 0 or 2");
        } else if (step.kind == StepKind::Socks5 && key == "user") {
            step.socks.user = value;
        } else if (step.kind == StepKind::Socks5 && key == "pass") {
            step.socks.password = value;
        } else if (step.kind == StepKind::Socks5 && key == "target") {
            step.socks.target = value;
        } else if (step.kind == StepKind::Socks5 && key == "split") {
            step.socks.split_ms = static_cast<int>(ParseInteger(value, -1, 60000, key));
        } else if (step.kind == StepKind::Socks5 && key == "fail") {
            if (value == "method") step.socks.fail = Socks5Failure::Method;
            else if (value == "auth") step.socks.fail = Socks5Failure::Auth;
            else if (value == "connect") step.socks.fail = Socks5Failure::Connect;
            else Fail(line, "fail: method, auth or connect");
        } else if (!(message_step && AddMessageField(step.message, key, value, token))) {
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
            step.count = ParseInteger(positional[0], 0, INT32_MAX, "pause");
            break;
        case StepKind::Flush:
            if (positional.size() > 1) Fail(line, "flush takes at most a byte count");
            if (!positional.empty()) step.count = ParseInteger(positional[0], 1, INT32_MAX, "flush");
            break;
        case StepKind::SendBytes:
        case StepKind::ExpectBytes: {
            std::string all;
            for (const auto& p : positional) all += p;
            step.bytes = ParseHexBytes(all, tokens[0]);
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
                ParseInteger(step.socks.target->substr(colon + 1), 0, 65535, "target port");
            }
            for (const auto* text : {&step.socks.user, &step.socks.password})
                if (*text && ParseGbkText(**text, "user/pass").size() > 255) Fail(line, "user and pass hold at most 255 bytes");
            break;
        default:
            no_positional();
            break;
    }
    return step;
}

}  // namespace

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
        const auto tokens = AtLine(line, [&] { return SplitWords(substituted); });
        if (tokens.empty()) continue;
        if (tokens[0] == "default") {
            // A value for ${NAME} in the lines below, unless --set gave one.
            const size_t eq = tokens.size() == 2 ? tokens[1].find('=') : std::string::npos;
            if (eq == std::string::npos || eq == 0) Fail(line, "default wants one NAME=VALUE");
            variables.emplace(tokens[1].substr(0, eq), tokens[1].substr(eq + 1));
            continue;
        }
        size_t start = substituted.find_first_not_of(" \t");
        script.steps.push_back(AtLine(line, [&] { return ParseStep(tokens, line, substituted.substr(start)); }));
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
