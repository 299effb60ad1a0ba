// Playing table-server scripts.
#include "ScriptRunner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <optional>

#include "MonotonicClock.h"
#include "core/Commands.h"

namespace hovk::tools {

namespace {

// Formats the peer as host:port for the accept line of the record. An address family other than
// IPv4 or IPv6 leaves the starting values, so it reads "?:0".
std::string PeerName(const sockaddr_storage& address) {
    char host[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &in->sin_addr, host, sizeof host);
        port = ntohs(in->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &in->sin6_addr, host, sizeof host);
        port = ntohs(in->sin6_port);
    }
    return std::string(host) + ":" + std::to_string(port);
}

}  // namespace

// Writes rows of 16 bytes: a decimal offset, the hex bytes, then the printable ASCII with a dot
// for anything else. 20 bytes give the rows 000 and 016; the second has 4 bytes and 12 blank cells
// of three spaces, so that its text column lines up with the first.
std::string HexDump(const uint8_t* data, size_t size, const char* indent) {
    std::string out;
    char buffer[32];
    for (size_t row = 0; row < size; row += 16) {
        std::snprintf(buffer, sizeof buffer, "%03zu ", row);
        out += indent;
        out += buffer;
        std::string ascii;
        for (size_t i = row; i < row + 16; ++i) {
            if (i < size) {
                std::snprintf(buffer, sizeof buffer, " %02x", data[i]);
                out += buffer;
                ascii += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '.';
            } else {
                out += "   ";
            }
        }
        out += "  " + ascii + "\n";
    }
    return out;
}

// The cursor keeps a reference to the script, so the script must outlive the runner. start_ is the
// zero of the times that Now() gives and the record prints.
ScriptRunner::ScriptRunner(const Script& script, int listen_fd, RunnerOptions options)
    : script_(script), listen_fd_(listen_fd), options_(options), start_(MonotonicSeconds()), cursor_(script) {}

// Ends a connection that is still open in order, not by reset. After Run() has returned there is
// none left and this does nothing. The listening socket is not closed here.
ScriptRunner::~ScriptRunner() { CloseConnection(false); }

double ScriptRunner::Now() const { return MonotonicSeconds() - start_; }

// Turns a step's timeout into a point on the Now() scale: 1500 ms asked for at 2.0 s gives 3.5.
// Callers compute it once at the start of a step, so messages that are passed over do not extend
// the wait.
double ScriptRunner::Deadline(const Step& step) const {
    return Now() + static_cast<double>(step.timeout_ms.value_or(options_.default_timeout_ms)) / 1000.0;
}

void ScriptRunner::Log(const char* format, ...) {
    if (!options_.log) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(options_.log, format, args);
    va_end(args);
    // Flushed at each call, so the record is complete up to the last event even if the process is
    // killed, and can be followed while a script runs.
    std::fflush(options_.log);
}

std::string ScriptRunner::Describe(const WireMessage& m) const {
    char buffer[200];
    const char* name = CommandName(m[WireOffset::Command]);
    // A command without a name prints as the bare number: the three strings around the name are
    // then empty, which also keeps a null pointer away from %s.
    std::snprintf(buffer, sizeof buffer, "cmd=%d%s%s%s a=%d seat=%d c=%d p=%d,%d,%d,%d stamp=0x%02x%02x ticket=%u",
                  m[WireOffset::Command], name ? " (" : "", name ? name : "", name ? ")" : "", m[WireOffset::ByteA],
                  m[WireOffset::SeatBit], m[WireOffset::ByteC], ParamOnWire(m, 0), ParamOnWire(m, 1),
                  ParamOnWire(m, 2), ParamOnWire(m, 3), m[WireOffset::SessionStamp], m[WireOffset::SessionStamp + 1],
                  ReadRejoinTicket(m));
    return buffer;
}

// Client messages carry their number on the connection, counted from 1; messages sent pass 0,
// which leaves the "msg" part out.
void ScriptRunner::LogMessage(char direction, const WireMessage& message, double time, int number, bool dump) {
    if (number > 0)
        Log("%c %.3f conn %d msg %d %s\n", direction, time, connection_.number, number, Describe(message).c_str());
    else
        Log("%c %.3f conn %d %s\n", direction, time, connection_.number, Describe(message).c_str());
    if (dump) Log("%s", HexDump(message.data(), message.size(), "  ").c_str());
}

// Collects one line of the report and returns false, so a step can end with `return Failure(...)`.
// Details may be added by several calls; Run() prints them together, in order, when the step
// fails.
bool ScriptRunner::Failure(const std::string& why) {
    failure_.push_back(why);
    return false;
}

// Runs steps until the cursor gives none or one fails. The result suits a process exit code: 0
// when the whole script passed, 1 at the first failure, after which no further step runs.
int ScriptRunner::Run() {
    Log("# %.3f script %s, %zu steps; the monotonic clock reads %.6f\n", Now(), script_.name.c_str(), script_.steps.size(),
        start_);
    for (;;) {
        // A step that names saved values is read again now that they have them.
        const Step* step = nullptr;
        bool passed = true;
        try {
            step = cursor_.Next();
        } catch (const ScriptError& e) {
            // Next() gave no step to report on, so the failure is shown against the line as
            // written. With `passed` false, RunStep is skipped and the common failure path below
            // does the rest.
            step = &cursor_.Written();
            passed = Failure(e.what());
        }
        if (!step) break;
        // Notes are left out here because RunStep logs their text itself; otherwise each would
        // appear twice.
        if (step->kind != StepKind::Note) Log("# %.3f line %d: %s\n", Now(), step->line, step->text.c_str());
        if (passed) passed = RunStep(*step);
        if (!passed) {
            std::string report = "table-server: " + step->file + ":" + std::to_string(step->line) + ": " + step->text + "\n";
            for (const auto& line : failure_) report += "  " + line + "\n";
            std::fputs(report.c_str(), stderr);
            Log("! %.3f FAILED at line %d\n", Now(), step->line);
            for (const auto& line : failure_) Log("!   %s\n", line.c_str());
            CloseConnection(false);
            return 1;
        }
    }
    CloseConnection(false);
    Log("# %.3f script done\n", Now());
    return 0;
}

// Does one step and returns whether it passed. Steps that act on the connection also set
// reference_time_, the moment from which the next expect measures its gap.
bool ScriptRunner::RunStep(const Step& step) {
    switch (step.kind) {
        case StepKind::Accept: return Accept(step);
        case StepKind::Send:
        case StepKind::Queue: {
            if (!NeedConnection()) return false;
            const WireMessage message = step.message.Build();
            // Both kinds append to the same buffer, and Send then flushes all of it. Two queued
            // messages followed by a send therefore leave as one block of three, in script order.
            outgoing_.insert(outgoing_.end(), message.begin(), message.end());
            LogMessage(step.kind == StepKind::Send ? 'S' : 'Q', message, Now(), 0, false);
            if (step.kind == StepKind::Send && !Flush(-1)) return false;
            reference_time_ = Now();
            return true;
        }
        case StepKind::Flush:
            if (!NeedConnection()) return false;
            if (!Flush(step.count)) return false;
            reference_time_ = Now();
            return true;
        case StepKind::SendBytes:
            if (!NeedConnection()) return false;
            // Raw bytes go behind anything still queued and are flushed with it, so the order on
            // the wire stays the order in the script.
            outgoing_.insert(outgoing_.end(), step.bytes.begin(), step.bytes.end());
            Log("S %.3f conn %d raw %zu bytes: %s\n", Now(), connection_.number, step.bytes.size(), HexText(step.bytes).c_str());
            if (!Flush(-1)) return false;
            reference_time_ = Now();
            return true;
        case StepKind::Expect:
        case StepKind::Branch: return Await(step);
        case StepKind::ExpectBytes: return ExpectBytes(step);
        case StepKind::ExpectClose: return ExpectClose(step);
        case StepKind::Ignore:
        case StepKind::IgnoreNone:
        case StepKind::Label:
        case StepKind::Goto: return cursor_.Move(step);
        case StepKind::Pause: {
            // The condition is never true, so this lasts the full time. WaitUntil goes on reading
            // meanwhile: messages that arrive are logged and stay in the inbox for a later expect.
            // No connection is needed.
            WaitUntil([] { return false; }, Now() + static_cast<double>(step.count) / 1000.0);
            reference_time_ = Now();
            return true;
        }
        case StepKind::Close:
        case StepKind::Drop:
            if (!NeedConnection()) return false;
            CloseConnection(step.kind == StepKind::Drop);
            reference_time_ = Now();
            return true;
        case StepKind::Hold: return Hold(step);
        case StepKind::Socks5: return Socks5(step);
        case StepKind::Note: Log("# %.3f note: %s\n", Now(), step.text.c_str()); return true;
        case StepKind::Quiet: return Quiet(step);
    }
    return true;
}

bool ScriptRunner::NeedConnection() {
    if (connection_.fd >= 0) return true;
    return Failure("no client is connected (accept first)");
}

// Takes one client from the listening socket and starts a fresh connection state for it. Just one
// connection is held at a time, so the previous one must have been closed first.
bool ScriptRunner::Accept(const Step& step) {
    if (connection_.fd >= 0)
        return Failure("connection " + std::to_string(connection_.number) +
                       " is still open: close, drop or expect-close it first");
    const double deadline = Deadline(step);
    for (;;) {
        const double left = deadline - Now();
        if (left <= 0) return Failure("no client connected within the timeout");
        pollfd p{listen_fd_, POLLIN, 0};
        // Adding 1 rounds the wait up: with 0.4 ms left the cast gives 0, and poll would return at
        // once and spin until the deadline. A poll or accept that yields nothing goes round again
        // and checks the time left.
        if (::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        // Non-blocking mode is required: ReadAvailable reads until the socket would block, and
        // WriteAll relies on the same error to apply its time limit.
        const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        // Each write leaves as it is: a script that splits a message must see it split.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        connection_ = Connection{};
        connection_.fd = fd;
        connection_.number = ++connections_;
        // With a raw start, arriving bytes stay in `raw` for ReadRaw; they are cut into messages
        // once StartFraming is called.
        connection_.framing = !step.raw_start;
        outgoing_.clear();
        reference_time_ = Now();
        Log("# %.3f connection %d accepted from %s\n", Now(), connection_.number, PeerName(peer).c_str());
        return true;
    }
}

// Waits for done() or the deadline while reading whatever the client sends, and returns whether
// done() held. The condition is tested before the time, so data already buffered satisfies it even
// when the deadline has passed.
template <class Done>
bool ScriptRunner::WaitUntil(Done done, double deadline) {
    for (;;) {
        if (done()) return true;
        const double left = deadline - Now();
        if (left <= 0) return false;
        // The cap of an hour keeps the conversion to int in range for the huge deadline of an
        // unlimited hold; the loop simply polls again. The added millisecond avoids a zero timeout
        // near the end.
        const int timeout = static_cast<int>(std::min(left, 3600.0) * 1000) + 1;
        // Once the client has ended the connection its socket stays readable, so polling it would
        // return at once every time. From then on the wait is a plain sleep.
        if (connection_.fd >= 0 && !connection_.ended) {
            pollfd p{connection_.fd, POLLIN, 0};
            if (::poll(&p, 1, timeout) > 0) ReadAvailable();
        } else {
            ::poll(nullptr, 0, timeout);
        }
    }
}

// Empties the socket into `raw` without blocking, noting size and arrival time of each piece. It
// also detects the end of the connection: a read of 0 is an orderly close, an error other than
// "try again" counts as a reset.
void ScriptRunner::ReadAvailable() {
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(connection_.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            connection_.raw.insert(connection_.raw.end(), buffer, buffer + n);
            connection_.chunks.push_back({static_cast<size_t>(n), Now()});
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        connection_.ended = true;
        connection_.reset = n < 0;
        Log("# %.3f connection %d %s by the client\n", Now(), connection_.number,
            n < 0 ? "reset" : "closed");
        break;
    }
    // Runs after an end of connection too, so complete messages that came just before the close
    // still reach the inbox.
    if (connection_.framing) Frame();
}

// Removes the first n bytes of `raw`, which must hold at least that many, and reports when the
// last of them arrived. The chunk sizes must keep adding up to the size of `raw`, so both are
// reduced together.
std::vector<uint8_t> ScriptRunner::TakeRaw(size_t n, double* time) {
    std::vector<uint8_t> out(connection_.raw.begin(), connection_.raw.begin() + static_cast<std::ptrdiff_t>(n));
    connection_.raw.erase(connection_.raw.begin(), connection_.raw.begin() + static_cast<std::ptrdiff_t>(n));
    // The message is complete when the chunk holding its last byte arrived.
    size_t left = n;
    double at = Now();
    while (left > 0 && !connection_.chunks.empty()) {
        Chunk& chunk = connection_.chunks.front();
        at = chunk.time;
        // For n = 40 with chunks of 30 and 50 bytes, the first is used up, 10 come from the
        // second, whose time is the result, and 40 remain in it for the next call.
        const size_t used = std::min(left, chunk.bytes);
        chunk.bytes -= used;
        left -= used;
        if (chunk.bytes == 0) connection_.chunks.pop_front();
    }
    if (time) *time = at;
    return out;
}

// Cuts `raw` into whole messages and leaves a shorter rest there until more arrives. Messages are
// logged here, on arrival, so the record shows them even if no step ever asks for them.
void ScriptRunner::Frame() {
    while (connection_.raw.size() >= static_cast<size_t>(MessageSize)) {
        double time = 0;
        const auto bytes = TakeRaw(MessageSize, &time);
        Received received{};
        std::copy(bytes.begin(), bytes.end(), received.message.begin());
        received.time = time;
        received.number = ++connection_.messages;
        LogMessage('C', received.message, time, received.number, true);
        connection_.inbox.push_back(received);
    }
}

// Switches the connection from raw bytes to messages; bytes already buffered become messages at
// once. There is no way back on the same connection, and ReadRaw refuses from here on.
void ScriptRunner::StartFraming() {
    if (connection_.framing) return;
    connection_.framing = true;
    Frame();
}

// Gives the oldest waiting message, also after the client has closed. False means the inbox is
// empty and either time ran out or the connection ended; callers look at connection_.ended to tell
// which.
bool ScriptRunner::NextMessage(double deadline, Received& got) {
    WaitUntil([&] { return !connection_.inbox.empty() || connection_.ended; }, deadline);
    if (connection_.inbox.empty()) return false;
    got = connection_.inbox.front();
    connection_.inbox.pop_front();
    return true;
}

// Waits for a message that fits one of `specs` and returns its index, or -1 with the reasons
// collected. `names` runs parallel to `specs`; an empty name means a plain expect, without "when"
// in the texts.
int ScriptRunner::ExpectOneOf(const Step& step, const std::vector<const MessageSpec*>& specs,
                              const std::vector<std::string>& names, WireMessage& matched) {
    if (!NeedConnection()) return -1;
    StartFraming();
    const double deadline = Deadline(step);
    Received got;
    while (NextMessage(deadline, got)) {
        char where[96];
        std::snprintf(where, sizeof where, "message %d of connection %d, at %.3f s", got.number, connection_.number,
                      got.time);
        std::vector<std::vector<std::string>> mismatches;
        // Specs are tried in order and the first that fits wins, so an earlier, broader case hides
        // later ones. Each one tried adds an entry to `mismatches`, which keeps the indexes in
        // step for the report below.
        for (size_t i = 0; i < specs.size(); ++i) {
            mismatches.push_back(specs[i]->Mismatches(got.message));
            if (!mismatches.back().empty()) continue;
            // Measured from arrival, not from when the script looked: a reference of 2.000 s and
            // an arrival at 2.150 give 150 ms. A message that was already waiting when the
            // previous step ended gives a negative gap. The old reference must be used before the
            // next line replaces it.
            const double gap_ms = (got.time - reference_time_) * 1000.0;
            reference_time_ = got.time;
            if (step.gap_ms && (gap_ms < static_cast<double>(step.gap_ms->first) ||
                                gap_ms > static_cast<double>(step.gap_ms->second))) {
                char text[160];
                std::snprintf(text, sizeof text, "the message came %.0f ms after the previous step, not within %lld..%lld ms",
                              gap_ms, static_cast<long long>(step.gap_ms->first),
                              static_cast<long long>(step.gap_ms->second));
                Failure(text);
                Failure(std::string(where) + ": " + Describe(got.message));
                return -1;
            }
            Log("# %.3f matched %s%s%s\n", Now(), where, names[i].empty() ? "" : ": when ", names[i].c_str());
            matched = got.message;
            return static_cast<int>(i);
        }
        // Asked after the specs, so a message that an ignore covers can still satisfy an expect.
        // Messages passed over do not move reference_time_, and the gap runs on across them.
        if (cursor_.Ignored(got.message)) continue;
        Failure("got " + std::string(where) + " that does not match:");
        for (size_t i = 0; i < specs.size(); ++i) {
            if (!names[i].empty()) Failure(" when " + names[i] + ":");
            for (const auto& m : mismatches[i]) Failure("  " + m);
        }
        Failure(Describe(got.message));
        Failure("\n" + HexDump(got.message.data(), got.message.size(), "    "));
        return -1;
    }
    // The inbox is empty here, so anything left in `raw` is the start of a message that never
    // became complete; its size helps to tell a cut-off message from silence.
    const std::string partial = std::to_string(connection_.raw.size()) + " bytes of a partial message";
    if (connection_.ended)
        Failure("the client " + std::string(connection_.reset ? "reset" : "closed") +
                " the connection before a matching message" + (connection_.raw.empty() ? "" : " (" + partial + " left)"));
    else
        Failure("no matching message within the timeout" + (connection_.raw.empty() ? "" : "; " + partial + " wait"));
    return -1;
}

// Serves expect and branch alike: the index found selects the case whose saves are kept and, for a
// branch, whose label the cursor goes on at.
bool ScriptRunner::Await(const Step& step) {
    std::vector<std::string> names;
    if (step.kind == StepKind::Branch)
        for (const BranchCase& c : step.cases) names.push_back(c.label);
    else
        names.push_back("");
    WireMessage matched{};
    const int which = ExpectOneOf(step, ScriptCursor::Awaited(step), names, matched);
    if (which < 0) return false;
    for (const auto& [name, hex] : cursor_.Matched(step, static_cast<size_t>(which), matched))
        Log("# %.3f saved %s=%s\n", Now(), name.c_str(), hex.c_str());
    return true;
}

// Passes when the time runs out with nothing but ignored messages. The end of the connection fails
// the step, even though no message came.
bool ScriptRunner::Quiet(const Step& step) {
    if (!NeedConnection()) return false;
    StartFraming();
    const double deadline = Now() + static_cast<double>(step.count) / 1000.0;
    Received got;
    // A message that came before the quiet time and still waits counts too: it was not expected.
    while (NextMessage(deadline, got)) {
        if (cursor_.Ignored(got.message)) continue;
        char where[96];
        std::snprintf(where, sizeof where, "message %d of connection %d came at %.3f s", got.number,
                      connection_.number, got.time);
        Failure(std::string(where) + ", within the quiet time:");
        Failure(Describe(got.message));
        return Failure("\n" + HexDump(got.message.data(), got.message.size(), "    "));
    }
    if (connection_.ended)
        return Failure("the client " + std::string(connection_.reset ? "reset" : "closed") +
                       " the connection within the quiet time");
    reference_time_ = Now();
    return true;
}

// Takes exactly n bytes; any beyond them stay buffered for the next read. On failure nothing is
// consumed, and `what` names the part that was awaited in the report.
bool ScriptRunner::ReadRaw(size_t n, double deadline, std::vector<uint8_t>& out, const std::string& what) {
    if (connection_.framing) return Failure("raw bytes are read only before the first message on a connection");
    WaitUntil([&] { return connection_.raw.size() >= n || connection_.ended; }, deadline);
    if (connection_.raw.size() < n) {
        const std::string have = connection_.raw.empty()
                                     ? "nothing"
                                     : HexText(std::vector<uint8_t>(connection_.raw.begin(), connection_.raw.end()));
        return Failure(what + ": wanted " + std::to_string(n) + " bytes, " +
                       (connection_.ended ? "the client closed the connection" : "timed out") + " after " + have);
    }
    out = TakeRaw(n, nullptr);
    return true;
}

bool ScriptRunner::ExpectBytes(const Step& step) {
    if (!NeedConnection()) return false;
    std::vector<uint8_t> got;
    if (!ReadRaw(step.bytes.size(), Deadline(step), got, "expect-bytes")) return false;
    // Logged before the comparison, so the record has the client's bytes even when they are wrong.
    Log("C %.3f conn %d raw %zu bytes: %s\n", Now(), connection_.number, got.size(), HexText(got).c_str());
    reference_time_ = Now();
    if (got != step.bytes) return Failure("expected " + HexText(step.bytes) + ", got " + HexText(got));
    return true;
}

// The messages still waiting are gone through first, so one that counts fails the step even if the
// client closed right after it. A reset sets `ended` as well and is accepted like a close.
bool ScriptRunner::ExpectClose(const Step& step) {
    if (!NeedConnection()) return false;
    StartFraming();
    const double deadline = Deadline(step);
    Received got;
    while (NextMessage(deadline, got)) {
        if (cursor_.Ignored(got.message)) continue;
        return Failure("expected the client to close, got message " + std::to_string(got.number) + ": " +
                       Describe(got.message));
    }
    if (!connection_.ended) return Failure("the client did not close the connection within the timeout");
    if (!connection_.raw.empty())
        return Failure("the client closed with " + std::to_string(connection_.raw.size()) + " bytes of a partial message");
    reference_time_ = Now();
    // Frees the descriptor on this side too, which lets a following accept step run.
    CloseConnection(false);
    return true;
}

// Reaching the timeout is not a failure: the connection then stays open and the script goes on.
// Messages that came are in the record, but the inbox is emptied, so later steps do not see them.
bool ScriptRunner::Hold(const Step& step) {
    if (!NeedConnection()) return false;
    StartFraming();
    // Without a timeout, hold for as long as the client stays.
    const double deadline = step.timeout_ms ? Deadline(step) : 1e18;
    WaitUntil([&] { return connection_.ended; }, deadline);
    connection_.inbox.clear();
    reference_time_ = Now();
    if (connection_.ended) CloseConnection(false);
    return true;
}

// Sends one proxy reply, whole or in pieces. A split of 0 still makes one write per byte, just
// without a pause between them; no pause precedes the first byte.
bool ScriptRunner::SendReply(const std::vector<uint8_t>& bytes, int split_ms, const std::string& what) {
    Log("S %.3f conn %d socks5 %s: %s\n", Now(), connection_.number, what.c_str(), HexText(bytes).c_str());
    if (split_ms < 0) {
        outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
        return Flush(-1);
    }
    // One byte per write, apart in time, so the client sees the reply in pieces.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) WaitUntil([] { return false; }, Now() + split_ms / 1000.0);
        outgoing_.push_back(bytes[i]);
        if (!Flush(-1)) return false;
    }
    return true;
}

// Reads the client's requests and answers them in turn, with one deadline for the whole handshake.
// It needs a connection accepted with a raw start. A refusal that the script asks for ends the
// step as passed once the reply is written, leaving the client's reaction to later steps.
bool ScriptRunner::Socks5(const Step& step) {
    if (!NeedConnection()) return false;
    const Socks5Options& o = step.socks;
    const double deadline = Deadline(step);
    auto log_in = [&](const char* what, const std::vector<uint8_t>& bytes) {
        Log("C %.3f conn %d socks5 %s: %s\n", Now(), connection_.number, what, HexText(bytes).c_str());
    };

    // Greeting: version 5, the number of methods, the methods.
    std::vector<uint8_t> head, methods;
    if (!ReadRaw(2, deadline, head, "socks5 greeting")) return false;
    if (head[0] != 5) return Failure("the greeting starts " + HexText(head) + ", not with version 5");
    if (head[1] > 0 && !ReadRaw(head[1], deadline, methods, "socks5 greeting methods")) return false;
    std::vector<uint8_t> greeting = head;
    greeting.insert(greeting.end(), methods.begin(), methods.end());
    log_in("greeting", greeting);
    if (o.fail == Socks5Failure::Method) return SendReply({5, 0xFF}, o.split_ms, "method reply (no acceptable method)");
    // An explicit method wins; otherwise a user or a password alone is enough to choose 2. The
    // client must have offered the chosen method, or the step fails before any reply.
    const int method = o.method.value_or(o.user || o.password ? 2 : 0);
    if (std::find(methods.begin(), methods.end(), method) == methods.end())
        return Failure("the client offers methods " + HexText(methods) + ", not " + std::to_string(method));
    if (!SendReply({5, static_cast<uint8_t>(method)}, o.split_ms, "method reply")) return false;

    if (method == 2) {
        // User/password request: version 1, ulen, user, plen, password.
        std::vector<uint8_t> request, part;
        // The request is read piece by piece because each length is known only once the byte
        // before its field has arrived. `request` gathers the pieces for a single line in the
        // record.
        if (!ReadRaw(2, deadline, part, "socks5 user/password")) return false;
        request = part;
        if (part[0] != 1) return Failure("the user/password request starts " + HexText(part) + ", not with version 1");
        std::vector<uint8_t> user;
        if (part[1] > 0 && !ReadRaw(part[1], deadline, user, "socks5 user")) return false;
        request.insert(request.end(), user.begin(), user.end());
        if (!ReadRaw(1, deadline, part, "socks5 password length")) return false;
        request.insert(request.end(), part.begin(), part.end());
        std::vector<uint8_t> password;
        if (part[0] > 0 && !ReadRaw(part[0], deadline, password, "socks5 password")) return false;
        request.insert(request.end(), password.begin(), password.end());
        log_in("user/password", request);
        // Compared as bytes, after converting the script's text with GbkBytes, since the client's
        // bytes have no known encoding here. A script that gives no user or password accepts
        // whatever the client sends.
        if (o.user && GbkBytes(*o.user) != user)
            return Failure("the user is " + HexText(user) + ", expected " + HexText(GbkBytes(*o.user)));
        if (o.password && GbkBytes(*o.password) != password)
            return Failure("the password is " + HexText(password) + ", expected " + HexText(GbkBytes(*o.password)));
        if (o.fail == Socks5Failure::Auth) return SendReply({1, 1}, o.split_ms, "status reply (refused)");
        if (!SendReply({1, 0}, o.split_ms, "status reply")) return false;
    }

    // CONNECT: 5, 1, 0, address type, address, port.
    std::vector<uint8_t> request, part;
    if (!ReadRaw(4, deadline, request, "socks5 connect")) return false;
    if (request[0] != 5 || request[1] != 1) return Failure("the connect request starts " + HexText(request));
    std::string target;
    if (request[3] == 1) {
        if (!ReadRaw(6, deadline, part, "socks5 connect address")) return false;
        // The port comes high byte first: 31 and 144 give 31 * 256 + 144 = 8080.
        target = std::to_string(part[0]) + "." + std::to_string(part[1]) + "." + std::to_string(part[2]) + "." +
                 std::to_string(part[3]) + ":" + std::to_string(part[4] << 8 | part[5]);
    } else if (request[3] == 3) {
        if (!ReadRaw(1, deadline, part, "socks5 connect name length")) return false;
        request.insert(request.end(), part.begin(), part.end());
        // Kept apart because the next read overwrites `part`. That read takes the name and the two
        // port bytes together, so the port starts at index `length`.
        const size_t length = part[0];
        if (!ReadRaw(length + 2, deadline, part, "socks5 connect name")) return false;
        target = std::string(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(length)) + ":" +
                 std::to_string(part[length] << 8 | part[length + 1]);
    } else {
        return Failure("the connect request has address type " + std::to_string(request[3]));
    }
    // Adds the last piece read, which is the address or name with its port; the name's length byte
    // was added above.
    request.insert(request.end(), part.begin(), part.end());
    log_in(("connect to " + target).c_str(), request);
    if (o.target && *o.target != target) return Failure("the client connects to " + target + ", expected " + *o.target);
    if (o.fail == Socks5Failure::Connect)
        return SendReply({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}, o.split_ms, "connect reply (refused)");
    if (!SendReply({5, 0, 0, 1, 127, 0, 0, 1, 0, 0}, o.split_ms, "connect reply")) return false;
    // The tunnel is up: from here the connection carries messages.
    StartFraming();
    reference_time_ = Now();
    return true;
}

// Writes the first `count` queued bytes, or all when it is negative. With 40 queued, a count of 15
// leaves 25 for the next flush or send, and a count of 100 writes the 40. An empty queue passes
// without a write.
bool ScriptRunner::Flush(int64_t count) {
    const size_t n = count < 0 ? outgoing_.size() : std::min(outgoing_.size(), static_cast<size_t>(count));
    if (n == 0) return true;
    if (!WriteAll(outgoing_.data(), n)) return false;
    if (count >= 0) Log("S %.3f conn %d wrote %zu bytes, %zu queued\n", Now(), connection_.number, n, outgoing_.size() - n);
    // Bytes leave the queue after the whole write succeeded, so the data pointer stays valid while
    // WriteAll runs.
    outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

// Repeats send until everything is taken, as the socket may accept just a part. The limit is the
// default timeout, not the step's own, and is checked when the socket is full.
bool ScriptRunner::WriteAll(const uint8_t* data, size_t size) {
    size_t done = 0;
    const double deadline = Now() + static_cast<double>(options_.default_timeout_ms) / 1000.0;
    while (done < size) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error that the step reports;
        // without it SIGPIPE would end the process by default.
        const ssize_t n = ::send(connection_.fd, data + done, size - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Now() > deadline) return Failure("the client takes no more bytes");
            // Waits in slices of at most 100 ms, so a client that stops reading is noticed soon
            // after the deadline.
            pollfd p{connection_.fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        return Failure(std::string("cannot write to the client: ") + std::strerror(errno));
    }
    return true;
}

// Ends the connection and clears its buffers. Without an open connection it does nothing, so it
// can be called again after a step has already closed.
void ScriptRunner::CloseConnection(bool abort) {
    if (connection_.fd < 0) return;
    if (abort) {
        // Lingering switched on with a time of 0 makes close() discard unsent data and send a
        // reset instead of an orderly end.
        const linger reset{1, 0};
        ::setsockopt(connection_.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else if (!connection_.ended) {
        // Take what already arrived first: closing with unread bytes would reset the
        // connection instead of ending it in order.
        ::shutdown(connection_.fd, SHUT_WR);
        ReadAvailable();
    }
    if (connection_.framing) Frame();
    if (!connection_.raw.empty())
        Log("C %.3f conn %d %zu bytes left over: %s\n", Now(), connection_.number, connection_.raw.size(),
            HexText(std::vector<uint8_t>(connection_.raw.begin(), connection_.raw.end())).c_str());
    ::close(connection_.fd);
    Log("# %.3f connection %d %s\n", Now(), connection_.number,
        abort ? "dropped (reset)" : connection_.ended ? "ended" : "closed");
    // A negative descriptor is what marks "no client" for NeedConnection and Accept. The buffers
    // are emptied with it, so nothing unread or queued is carried over to the next client.
    connection_.fd = -1;
    connection_.inbox.clear();
    connection_.raw.clear();
    connection_.chunks.clear();
    outgoing_.clear();
}

}  // namespace hovk::tools
