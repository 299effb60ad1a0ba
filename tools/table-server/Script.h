// The table server's scripts: steps that send and expect game messages, pause, close, drop
// and accept again, play a SOCKS5 proxy's side, and branch on what the client answers. The
// format is described in tools/README.md.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "WireFields.h"
#include "core/WireMessage.h"

namespace hovk::tools {

enum class StepKind {
    Accept,       // wait for a client to connect
    Send,         // one message, written with whatever was queued, in one write
    Queue,        // one message, kept for the next send or flush
    Flush,        // write what is queued, or only its first `count` bytes
    SendBytes,    // raw bytes, written at once
    Expect,       // the next client message (ignored ones skipped) must match
    ExpectBytes,  // the next raw bytes from the client must be these
    ExpectClose,  // the client closes the connection, sending nothing more that counts
    Ignore,       // from now on, expect skips messages that match
    IgnoreNone,   // forget every ignore
    Pause,        // wait, recording what arrives
    Close,        // orderly close of the connection
    Drop,         // abortive close (reset) of the connection
    Hold,         // keep the connection until the client closes it (or the timeout passes)
    Socks5,       // play the proxy's side of a SOCKS5 handshake
    Note,         // a line in the record
    Quiet,        // for `count` milliseconds no message that counts may come
    Branch,       // the next client message must match one of `cases`; go on at its label
    Label,        // a place that `goto` and `when` name
    Goto,         // go on at a label
};

enum class Socks5Failure { None, Method, Auth, Connect };

struct Socks5Options {
    std::optional<int> method;  // 0 or 2; by default 2 when `user` is given, else 0
    std::optional<std::string> user, password;
    std::optional<std::string> target;  // "A.B.C.D:PORT" the CONNECT must name
    Socks5Failure fail = Socks5Failure::None;
    int split_ms = -1;  // >= 0: each reply goes out a byte at a time, this far apart; -1 whole
};

// `save NAME@OFFSET:LENGTH`: bytes of the matched client message, kept for ${NAME} below.
struct SavedField {
    std::string name;
    int offset = 0;
    int length = 0;
};

// One `when LABEL FIELDS` line of a branch.
struct BranchCase {
    std::string label;
    size_t target = 0;  // the index of the label's step
    int line = 0;
    std::string source;  // the line before saved values are put in (see Step::source)
    MessageSpec message;
    std::vector<SavedField> saves;
};

struct Step {
    StepKind kind = StepKind::Note;
    std::string file;  // the script the line is in: the one run, or one it includes
    int line = 0;
    std::string text;  // the line as written

    MessageSpec message;
    std::vector<uint8_t> bytes;
    int64_t count = -1;  // pause: milliseconds; flush: bytes (-1 all)
    std::optional<int64_t> timeout_ms;
    std::optional<std::pair<int64_t, int64_t>> gap_ms;
    Socks5Options socks;
    // Accept: the connection starts with raw bytes (a proxy handshake) instead of messages.
    bool raw_start = false;
    std::vector<SavedField> saves;   // expect
    std::vector<BranchCase> cases;   // branch
    std::string label;               // label, goto
    size_t target = 0;               // goto: the index of the label's step
    // The line names a value that a `save` makes while the script runs: `source` keeps it
    // with those ${NAME}s in place, and the step is read again once they have values.
    bool deferred = false;
    std::string source;
};

struct Script {
    std::string name;
    std::vector<Step> steps;
    std::map<std::string, size_t> labels;  // label name -> index of its step
};

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a whole script; ${NAME} is replaced from `variables` first. Throws ScriptError
// naming the line for anything it cannot read. `include FILE` reads FILE relative to the
// folder of `name`, the including script's path.
Script ParseScript(const std::string& name, const std::string& text,
                   const std::map<std::string, std::string>& variables = {});

// The script in the file `path`, as ParseScript reads it; a file that cannot be read throws
// ScriptError too.
Script ReadScript(const std::string& path, const std::map<std::string, std::string>& variables = {});

// Every message the script sends or queues, in order: what its client receives.
std::vector<WireMessage> SentMessages(const Script& script);

// A deferred step read again with the values saved so far (hex digits, as `save` keeps them).
// Throws ScriptError when a value it names was never saved or the line no longer reads.
Step ResolveSaved(const Step& step, const std::map<std::string, std::string>& saved);

// Where a play of a script stands, whatever carries its messages: the step to run next, the
// ignores in force and the values saved so far. The table server plays its scripts through it,
// and so do the tests that play a script against a client in their own process.
class ScriptCursor {
public:
    explicit ScriptCursor(const Script& script) : script_(script) {}

    // The next step, read again with the saved values when it names any; nullptr once the
    // script has ended. Throws ScriptError when a value it names was never saved.
    const Step* Next();
    // Runs a step that only moves the cursor (ignore, ignore none, label, goto): false for
    // any other step, which is the player's to run.
    bool Move(const Step& step);
    // No more steps: the script ends after the current one.
    void End() { next_ = script_.steps.size(); }
    // The step that Next() gave last, as the script writes it.
    const Step& Written() const { return script_.steps.at(written_); }

    // What an expect or a branch waits for: its message, or each case's in the order written.
    static std::vector<const MessageSpec*> Awaited(const Step& step);
    // A client message matched the `which`-th of Awaited(step): its saves are kept, and a
    // branch goes on at the case's label. The values kept, by name, in the order saved.
    std::vector<std::pair<std::string, std::string>> Matched(const Step& step, size_t which, const WireMessage& message);
    // The message is one that waiting steps pass over.
    bool Ignored(const WireMessage& message) const;

private:
    const Script& script_;
    size_t next_ = 0;
    size_t written_ = 0;
    std::optional<Step> resolved_;
    std::vector<MessageSpec> ignores_;
    std::map<std::string, std::string> saved_;
};

}  // namespace hovk::tools
