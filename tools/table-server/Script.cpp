// Reading table-server scripts.
#include "Script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace hovk::tools {

namespace {

// Being noreturn, it lets callers go on as if the check had held, and lets a lambda that must
// return a value end in it.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw ScriptError("line " + std::to_string(line) + ": " + what);
}

// Runs `read` on the words of one line; a word it cannot read is reported with the line.
template <class Read>
auto AtLine(int line, Read read) {
    // The field readers know the word but not its line. Their FieldError leaves here as a
    // ScriptError, the kind an `include` catches to add the file's name.
    try {
        return read();
    } catch (const FieldError& e) {
        Fail(line, e.what());
    }
}

// Replaces each ${NAME} by `value`(NAME); `value` throws for a name that has none.
template <class Value>
std::string Substitute(const std::string& text, int line, Value value) {
    // One pass from left to right: an inserted value is not searched again within the pass, and a
    // $ without a brace is copied. With A as 7, "x=${A}1" becomes "x=71".
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "${") == 0) {
            const size_t end = text.find('}', i + 2);
            if (end == std::string::npos) Fail(line, "unclosed ${");
            out += value(text.substr(i + 2, end - i - 2));
            i = end + 1;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Letters, digits and _ with no digit in front: "_1" is a name, "1_" and the empty text are not.
// The casts matter because the ctype functions are undefined for negative chars.
bool IsName(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// "NAME@OFFSET:LENGTH", the bytes a `save` keeps.
SavedField ParseSave(const std::string& text, int line) {
    // The colon is looked for after the @, so one in front of it stays in the name and is refused
    // there. "id@8:4" gives the name id, offset 8 and length 4.
    const size_t at = text.find('@'), colon = text.find(':', at == std::string::npos ? 0 : at);
    if (at == std::string::npos || colon == std::string::npos) Fail(line, "save: write it as NAME@OFFSET:LENGTH");
    SavedField save;
    save.name = text.substr(0, at);
    if (!IsName(save.name)) Fail(line, "save: \"" + save.name + "\" is no name (letters, digits and _)");
    save.offset = static_cast<int>(ParseInteger(text.substr(at + 1, colon - at - 1), 0, MessageSize - 1, "save offset"));
    save.length = static_cast<int>(ParseInteger(text.substr(colon + 1), 1, MessageSize, "save length"));
    // Each number is within its own range by now, but their sum may not be. Matched reads these
    // bytes without a check of its own and relies on this one.
    if (save.offset + save.length > MessageSize) Fail(line, "save: " + text + " runs past the end of the message");
    return save;
}

// Built once and returned by reference, so the `find` and `end` of two calls belong to the same
// map. The words `when`, `default` and `include` are missing because ReadLines handles them before
// ParseStep is reached.
const std::map<std::string, StepKind>& StepNames() {
    static const std::map<std::string, StepKind> names = {
        {"accept", StepKind::Accept},        {"send", StepKind::Send},
        {"queue", StepKind::Queue},          {"flush", StepKind::Flush},
        {"send-bytes", StepKind::SendBytes}, {"expect", StepKind::Expect},
        {"expect-bytes", StepKind::ExpectBytes}, {"expect-close", StepKind::ExpectClose},
        {"ignore", StepKind::Ignore},        {"pause", StepKind::Pause},
        {"close", StepKind::Close},          {"drop", StepKind::Drop},
        {"hold", StepKind::Hold},            {"socks5", StepKind::Socks5},
        {"note", StepKind::Note},            {"quiet", StepKind::Quiet},
        {"branch", StepKind::Branch},        {"label", StepKind::Label},
        {"goto", StepKind::Goto},
    };
    return names;
}

// Sorts the words into saves, key=value pairs and loose words, then checks the loose words by the
// step's kind. A line that uses saved values comes through twice: on loading with zeros in their
// place, and from ResolveSaved with the real bytes. `tokens` must not be empty.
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
        // Only `expect` has saves. For other kinds the word counts as a loose one, so "label save"
        // makes a label of that name.
        if (token == "save" && step.kind == StepKind::Expect) {
            if (i + 1 >= tokens.size()) Fail(line, "save wants NAME@OFFSET:LENGTH");
            step.saves.push_back(ParseSave(tokens[++i], line));
            continue;
        }
        // The first = divides the word, so a value may hold more of them: "pass=a=b" gives "a=b".
        // A word that begins with = is a loose one.
        const size_t eq = token.find('=');
        if (eq == std::string::npos || eq == 0) {
            positional.push_back(token);
            continue;
        }
        const std::string key = token.substr(0, eq), value = token.substr(eq + 1);
        const bool message_step = step.kind == StepKind::Send || step.kind == StepKind::Queue ||
                                  step.kind == StepKind::Expect || step.kind == StepKind::Ignore;
        // The kinds that accept a timeout. A branch has its timeout and gap on its own line, while
        // the fields to match stand on the `when` lines.
        const bool waits = step.kind == StepKind::Accept || step.kind == StepKind::Expect ||
                           step.kind == StepKind::ExpectBytes || step.kind == StepKind::ExpectClose ||
                           step.kind == StepKind::Hold || step.kind == StepKind::Socks5 ||
                           step.kind == StepKind::Branch;
        if (key == "timeout" && waits) {
            step.timeout_ms = ParseInteger(value, 0, INT32_MAX, key);
        } else if (key == "gap" && (step.kind == StepKind::Expect || step.kind == StepKind::Branch)) {
            // "100..250" gives 100 and 250; both ends must be written.
            const size_t dots = value.find("..");
            if (dots == std::string::npos) Fail(line, "gap: write it as LOW..HIGH in milliseconds");
            step.gap_ms = {ParseInteger(value.substr(0, dots), 0, INT32_MAX, key),
                           ParseInteger(value.substr(dots + 2), 0, INT32_MAX, key)};
        } else if (step.kind == StepKind::Socks5 && key == "method") {
            step.socks.method = static_cast<int>(ParseInteger(value, 0, 2, key));
            // SOCKS5 numbers no authentication 0 and user name with password 2. Method 1 lies
            // inside the parsed range and has to be refused by itself.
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
        // A send or queue may repeat a key, and each one goes to AddMessageField in turn.
        // Elsewhere a second value is an error; the first has been overwritten by then, but Fail
        // abandons the whole step.
        if (step.kind != StepKind::Send && step.kind != StepKind::Queue && !seen_keys.insert(key).second)
            Fail(line, key + " is given twice");
    }
    // All message steps share AddMessageField, so the setting gets through the loop for a send or
    // queue as well and is stopped here.
    if (step.message.rest_zero && step.kind != StepKind::Expect && step.kind != StepKind::Ignore)
        Fail(line, "rest=0 only belongs to expect and ignore");

    auto no_positional = [&] {
        if (!positional.empty()) Fail(line, "\"" + positional.front() + "\" means nothing to " + tokens[0]);
    };
    switch (step.kind) {
        case StepKind::Pause:
        case StepKind::Quiet:
            if (positional.size() != 1) Fail(line, tokens[0] + " takes one number of milliseconds");
            // The same `count` holds milliseconds for pause and quiet, and bytes for flush.
            step.count = ParseInteger(positional[0], 0, INT32_MAX, tokens[0]);
            break;
        case StepKind::Label:
        case StepKind::Goto:
            if (positional.size() != 1 || !IsName(positional[0])) Fail(line, tokens[0] + " takes one name");
            step.label = positional[0];
            break;
        case StepKind::Flush:
            if (positional.size() > 1) Fail(line, "flush takes at most a byte count");
            if (!positional.empty()) step.count = ParseInteger(positional[0], 1, INT32_MAX, "flush");
            break;
        case StepKind::SendBytes:
        case StepKind::ExpectBytes: {
            // The words are joined before they are read, so "05 01 00" and "050100" give the same
            // bytes.
            std::string all;
            for (const auto& p : positional) all += p;
            step.bytes = ParseHexBytes(all, tokens[0]);
            break;
        }
        case StepKind::Ignore:
            // This must come before the check for loose words, which would refuse `none`. The step
            // becomes a kind of its own, which Move answers by emptying the ignore list.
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
            // Only a written method=0 clashes with user or pass; with the method left out they are
            // accepted.
            if (step.socks.method == 0 && (step.socks.user || step.socks.password))
                Fail(line, "user and pass need method 2");
            if (step.socks.target) {
                const size_t colon = step.socks.target->rfind(':');
                if (colon == std::string::npos) Fail(line, "target: write it as A.B.C.D:PORT");
                // Parsed only for the range check. The number is dropped and the target stays
                // text.
                ParseInteger(step.socks.target->substr(colon + 1), 0, 65535, "target port");
            }
            // The length is taken after ParseGbkText, not from the script's own text, because
            // SOCKS5 sends each of these lengths in a single byte.
            for (const auto* text : {&step.socks.user, &step.socks.password})
                if (*text && ParseGbkText(**text, "user/pass").size() > 255) Fail(line, "user and pass hold at most 255 bytes");
            break;
        default:
            no_positional();
            break;
    }
    return step;
}

// `when LABEL FIELDS [save NAME@OFFSET:LENGTH]...`, one case of the branch above it.
BranchCase ParseCase(const std::vector<std::string>& tokens, int line) {
    // Stricter than ParseStep: after the label each word is a save or a key=value that
    // AddMessageField accepts, and no key may come twice. Unlike `ignore`, a case may consist of
    // rest=0 alone.
    BranchCase c;
    c.line = line;
    if (tokens.size() < 3 || !IsName(tokens[1])) Fail(line, "when wants a label and the fields to match");
    c.label = tokens[1];
    std::set<std::string> seen_keys;
    for (size_t i = 2; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (token == "save") {
            if (i + 1 >= tokens.size()) Fail(line, "save wants NAME@OFFSET:LENGTH");
            c.saves.push_back(ParseSave(tokens[++i], line));
            continue;
        }
        const size_t eq = token.find('=');
        // Without an = the whole word serves as the key in the error. The test below then stops
        // before the value is cut out.
        const std::string key = eq == std::string::npos ? token : token.substr(0, eq);
        if (eq == std::string::npos || eq == 0 || !AddMessageField(c.message, key, token.substr(eq + 1), token))
            Fail(line, "\"" + key + "\" means nothing to when");
        if (!seen_keys.insert(key).second) Fail(line, key + " is given twice");
    }
    if (c.message.fields.empty() && !c.message.rest_zero) Fail(line, "when needs at least one field to match");
    return c;
}

// What reading the lines of a script and of the scripts it includes shares.
struct Reader {
    // One script for all files, so an included file's steps land in the same list, at the place of
    // its `include` line.
    Script& script;
    std::map<std::string, std::string> variables;
    std::map<std::string, int> saved_lengths;  // names a `save` above gives a value, by length
};

// Ends a script that includes itself. The first file has depth 0 and one at depth 8 may include
// nothing more.
constexpr int MaxIncludeDepth = 8;

// The error carries no line number; for an included file ReadLines adds the line of the `include`.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ScriptError("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Turns each line into a step, a case of the branch before it, a variable or a nested call for an
// included file. The order of lines matters: a ${NAME} is known only below the --set, default or
// save that gives it. Labels are only collected here, since a goto may name one further down.
void ReadLines(Reader& reader, const std::string& file, const std::string& text, int depth) {
    Script& script = reader.script;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t lead = raw.find_first_not_of(" \t");
        // Comment lines are dropped before substitution, so a ${NAME} in one needs no value.
        if (lead == std::string::npos || raw[lead] == '#') continue;
        // Two readings of the line: `kept` leaves the ${NAME}s of saved values for the run,
        // `substituted` puts zero bytes of their length in, so that the line is checked now.
        bool deferred = false;
        // Null means a value known only during the run, which marks the line as deferred. A name
        // known from neither source ends the reading.
        auto from_variables = [&](const std::string& name) -> const std::string* {
            auto it = reader.variables.find(name);
            if (it != reader.variables.end()) return &it->second;
            if (reader.saved_lengths.count(name)) {
                deferred = true;
                return nullptr;
            }
            Fail(line, "no value for ${" + name + "} (give it with --set " + name + "=...)");
        };
        const std::string kept = Substitute(raw, line, [&](const std::string& name) {
            const std::string* value = from_variables(name);
            return value ? *value : "${" + name + "}";
        });
        const std::string substituted = Substitute(raw, line, [&](const std::string& name) {
            const std::string* value = from_variables(name);
            // Two digits for each byte, the form in which Matched keeps a saved value: a save of
            // length 4 is stood in for by "00000000".
            return value ? *value : std::string(2 * static_cast<size_t>(reader.saved_lengths[name]), '0');
        });
        const size_t first = substituted.find_first_not_of(" \t");
        const size_t kept_first = kept.find_first_not_of(" \t");
        // A note keeps the rest of its line as it stands.
        if (first == std::string::npos) continue;
        // Notes are taken out before SplitWords, which would divide their text into words.
        if (substituted.compare(first, 5, "note ") == 0) {
            Step step;
            step.kind = StepKind::Note;
            step.file = file;
            step.line = line;
            step.text = substituted.substr(first + 5);
            step.deferred = deferred;
            step.source = kept.substr(kept_first + 5);
            if (deferred) step.text = step.source;
            script.steps.push_back(step);
            continue;
        }
        const auto tokens = AtLine(line, [&] { return SplitWords(substituted); });
        if (tokens.empty()) continue;
        if (tokens[0] == "default") {
            // A value for ${NAME} in the lines below, unless --set gave one.
            const size_t eq = tokens.size() == 2 ? tokens[1].find('=') : std::string::npos;
            if (eq == std::string::npos || eq == 0) Fail(line, "default wants one NAME=VALUE");
            const std::string name = tokens[1].substr(0, eq);
            // Variables are looked up before saved names, so a default for this name would hide
            // the saved bytes.
            if (reader.saved_lengths.count(name)) Fail(line, name + " is given its value by a save above");
            // `emplace` leaves an existing value alone, so the first of two defaults also wins. A
            // script can thus set a name before the `include` whose file has a default for it.
            reader.variables.emplace(name, tokens[1].substr(eq + 1));
            continue;
        }
        if (tokens[0] == "include") {
            if (tokens.size() != 2) Fail(line, "include takes one file name");
            if (depth >= MaxIncludeDepth) Fail(line, "includes nest deeper than " + std::to_string(MaxIncludeDepth));
            std::filesystem::path path = tokens[1];
            // A relative name starts from the folder of the including file, not the working
            // directory: "b.txt" in "scripts/a.txt" is "scripts/b.txt".
            if (path.is_relative()) path = std::filesystem::path(file).parent_path() / path;
            try {
                // The same Reader goes along, so the file sees the variables and saves above its
                // `include`, and the lines below see those it adds.
                ReadLines(reader, path.string(), ReadFile(path.string()), depth + 1);
            } catch (const ScriptError& e) {
                Fail(line, "in " + path.string() + ": " + e.what());
            }
            continue;
        }
        const std::string step_text = substituted.substr(first);
        if (tokens[0] == "when") {
            // A `when` adds no step, so the branch stays last while its cases are read. Any other
            // step in between ends it, and an included file cannot add cases to a branch of the
            // file that includes it.
            if (script.steps.empty() || script.steps.back().kind != StepKind::Branch || script.steps.back().file != file)
                Fail(line, "when belongs below a branch or another when");
            BranchCase c = AtLine(line, [&] { return ParseCase(tokens, line); });
            c.source = kept.substr(kept_first);
            for (const SavedField& save : c.saves) {
                if (reader.variables.count(save.name)) Fail(line, "save: ${" + save.name + "} already has a value");
                reader.saved_lengths[save.name] = save.length;
            }
            Step& branch = script.steps.back();
            // One case with a saved value defers the whole branch, because ResolveSaved builds the
            // branch and its cases anew together.
            branch.deferred = branch.deferred || deferred;
            branch.cases.push_back(std::move(c));
            continue;
        }
        Step step = AtLine(line, [&] { return ParseStep(tokens, line, step_text); });
        step.file = file;
        step.deferred = deferred;
        step.source = kept.substr(kept_first);
        if (deferred) step.text = step.source;  // zeros in place of the saved values would mislead a report
        // Recorded after the line has been read, so a step cannot use a value that it saves
        // itself.
        for (const SavedField& save : step.saves) {
            if (reader.variables.count(save.name)) Fail(line, "save: ${" + save.name + "} already has a value");
            reader.saved_lengths[save.name] = save.length;
        }
        if (step.kind == StepKind::Label) {
            // The size before the push below is the index the label's own step will get: after
            // three steps the label is 3. `emplace` keeps the first place when a name comes again.
            auto [it, added] = script.labels.emplace(step.label, script.steps.size());
            if (!added) Fail(line, "label " + step.label + " is already at line " + std::to_string(script.steps[it->second].line));
        }
        script.steps.push_back(std::move(step));
    }
}

// Where a later step names a label, the index of the label's step.
void ResolveLabels(Script& script) {
    auto target = [&](const std::string& label, const Step& step, int line) {
        auto it = script.labels.find(label);
        if (it == script.labels.end()) {
            // By now the including lines no longer add the file's name to an error, so it is put
            // in here for steps from other files.
            const std::string where = step.file == script.name ? "" : "in " + step.file + ": ";
            Fail(line, where + "no label " + label);
        }
        return it->second;
    };
    for (Step& step : script.steps) {
        if (step.kind == StepKind::Goto) step.target = target(step.label, step, step.line);
        if (step.kind != StepKind::Branch) continue;
        if (step.cases.empty()) Fail(step.line, "a branch needs when lines below it");
        for (BranchCase& c : step.cases) c.target = target(c.label, step, c.line);
    }
}

}  // namespace

Script ParseScript(const std::string& name, const std::string& text, const std::map<std::string, std::string>& given) {
    Script script;
    script.name = name;
    // The given variables are copied, so a `default` in the script does not change the caller's
    // map.
    Reader reader{script, given, {}};
    ReadLines(reader, name, text, 0);
    // Needs the full list of steps, since jumps may go forward or into an included file.
    ResolveLabels(script);
    // A connection whose first reading step is raw starts without cutting messages, so the
    // handshake bytes are not taken for the start of a message.
    for (size_t i = 0; i < script.steps.size(); ++i) {
        if (script.steps[i].kind != StepKind::Accept) continue;
        // Looks past steps that read nothing, such as send-bytes or pause: accept, send-bytes,
        // socks5 starts raw, while accept, expect does not. A label, goto or branch ends the
        // search, because from there the run need not follow the order of the list.
        for (size_t j = i + 1; j < script.steps.size(); ++j) {
            const StepKind k = script.steps[j].kind;
            if (k == StepKind::Socks5 || k == StepKind::ExpectBytes) {
                script.steps[i].raw_start = true;
                break;
            }
            if (k == StepKind::Expect || k == StepKind::ExpectClose || k == StepKind::Hold || k == StepKind::Accept ||
                k == StepKind::Close || k == StepKind::Drop || k == StepKind::Quiet || k == StepKind::Branch ||
                k == StepKind::Label || k == StepKind::Goto)
                break;
        }
    }
    return script;
}

// The path doubles as the script's name, and relative includes are found from it.
Script ReadScript(const std::string& path, const std::map<std::string, std::string>& variables) {
    return ParseScript(path, ReadFile(path), variables);
}

// Follows the list, not the run: a send inside a loop appears once, one that a goto skips appears
// too, and saved values stand as zeros.
std::vector<WireMessage> SentMessages(const Script& script) {
    std::vector<WireMessage> messages;
    for (const Step& step : script.steps)
        if (step.kind == StepKind::Send || step.kind == StepKind::Queue) messages.push_back(step.message.Build());
    return messages;
}

// Reads the line again from `source` with the real values, so they pass the same checks as written
// ones. A step that uses no saved value is returned as it is.
Step ResolveSaved(const Step& step, const std::map<std::string, std::string>& saved) {
    if (!step.deferred) return step;
    auto value = [&](const std::string& name) {
        auto it = saved.find(name);
        // Loading checks only that a save stands above the line. A jump may have passed it by,
        // which shows only now.
        if (it == saved.end())
            throw ScriptError("line " + std::to_string(step.line) + ": no value saved for ${" + name +
                              "}: the step that saves it has not run");
        return it->second;
    };
    auto words = [&](const std::string& text, int line) { return AtLine(line, [&] { return SplitWords(text); }); };
    if (step.kind == StepKind::Note) {
        Step note = step;
        note.text = Substitute(step.source, step.line, value);
        return note;
    }
    const std::string text = Substitute(step.source, step.line, value);
    Step resolved = AtLine(step.line, [&] { return ParseStep(words(text, step.line), step.line, text); });
    // ParseStep sees one line and cannot know these, as they were set from the whole script.
    // Without the target a resolved goto would lose its place, and so would the cases below.
    resolved.file = step.file;
    resolved.raw_start = step.raw_start;
    resolved.target = step.target;
    for (const BranchCase& c : step.cases) {
        const std::string case_text = Substitute(c.source, c.line, value);
        BranchCase fresh = AtLine(c.line, [&] { return ParseCase(words(case_text, c.line), c.line); });
        fresh.target = c.target;
        fresh.source = c.source;
        resolved.cases.push_back(std::move(fresh));
    }
    return resolved;
}

// Hands out the next step and moves past it at once, so a goto or a matched branch can set `next_`
// afterwards. Null means the script has ended.
const Step* ScriptCursor::Next() {
    if (next_ >= script_.steps.size()) return nullptr;
    written_ = next_++;
    const Step& written = script_.steps[written_];
    if (!written.deferred) return &written;
    resolved_ = ResolveSaved(written, saved_);
    // Points into the cursor's own copy, which the next deferred step replaces; use the step
    // before calling Next again.
    return &*resolved_;
}

// Carries out the steps that change only the cursor and returns true. False leaves the step to the
// caller. Ignores add up until an `ignore none` clears them.
bool ScriptCursor::Move(const Step& step) {
    switch (step.kind) {
        case StepKind::Ignore: ignores_.push_back(step.message); return true;
        case StepKind::IgnoreNone: ignores_.clear(); return true;
        case StepKind::Label: return true;
        case StepKind::Goto: next_ = step.target; return true;
        default: return false;
    }
}

// The pointers lead into `step`, which must outlive them. For a branch their order is that of its
// cases, so a position in this list is the `which` that Matched expects.
std::vector<const MessageSpec*> ScriptCursor::Awaited(const Step& step) {
    if (step.kind != StepKind::Branch) return {&step.message};
    std::vector<const MessageSpec*> specs;
    for (const BranchCase& c : step.cases) specs.push_back(&c.message);
    return specs;
}

// To be called once a message has met the step. It stores the saved bytes for later lines, returns
// the same pairs to the caller and, for a branch, moves on to the label of the case. For other
// kinds `which` is not used.
std::vector<std::pair<std::string, std::string>> ScriptCursor::Matched(const Step& step, size_t which,
                                                                        const WireMessage& message) {
    const bool branch = step.kind == StepKind::Branch;
    const std::vector<SavedField>& saves = branch ? step.cases.at(which).saves : step.saves;
    std::vector<std::pair<std::string, std::string>> kept;
    for (const SavedField& save : saves) {
        std::string hex;
        // Room for two digits and the ending zero. The leading zero is kept, so byte 10 gives "0a"
        // and the text has the length that was checked on loading.
        char digits[3];
        for (int i = 0; i < save.length; ++i) {
            std::snprintf(digits, sizeof digits, "%02x", message[static_cast<size_t>(save.offset + i)]);
            hex += digits;
        }
        // A step that runs again in a loop replaces the earlier value, and later lines get the
        // newest one.
        saved_[save.name] = hex;
        kept.emplace_back(save.name, hex);
    }
    if (branch) next_ = step.cases[which].target;
    return kept;
}

// One matching spec is enough; with an empty list nothing is ignored.
bool ScriptCursor::Ignored(const WireMessage& message) const {
    return std::any_of(ignores_.begin(), ignores_.end(), [&](const MessageSpec& s) { return s.Matches(message); });
}

}  // namespace hovk::tools
