// Plays a script against the clients that connect to the listening socket, recording every
// client message with its arrival time.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Script.h"

namespace hovk::tools {

struct RunnerOptions {
    int64_t default_timeout_ms = 30000;
    FILE* log = stdout;
};

class ScriptRunner {
public:
    ScriptRunner(const Script& script, int listen_fd, RunnerOptions options);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // 0 when every step passed; 1 when one failed, with the report on stderr and in the log.
    int Run();

private:
    struct Received {
        WireMessage message;
        double time;
        int number;
    };
    struct Chunk {
        size_t bytes;
        double time;
    };
    struct Connection {
        int fd = -1;
        int number = 0;
        std::deque<uint8_t> raw;
        std::deque<Chunk> chunks;  // arrival times of the bytes in `raw`
        bool framing = false;
        bool ended = false;  // the client closed or reset the connection
        bool reset = false;
        int messages = 0;
        std::deque<Received> inbox;  // cut, recorded, not yet taken by a step
    };

    bool RunStep(const Step& step);
    bool Accept(const Step& step);
    // The next message that is not ignored must match one of `specs` (the first that does
    // wins): its index, with the message in `matched`; -1 with the failure reported.
    int ExpectOneOf(const Step& step, const std::vector<const MessageSpec*>& specs,
                    const std::vector<std::string>& names, WireMessage& matched);
    // An expect or a branch: the next message that is not ignored must match.
    bool Await(const Step& step);
    bool Quiet(const Step& step);
    bool ExpectBytes(const Step& step);
    bool ExpectClose(const Step& step);
    bool Hold(const Step& step);
    bool Socks5(const Step& step);
    bool Flush(int64_t count);
    bool WriteAll(const uint8_t* data, size_t size);
    void CloseConnection(bool abort);

    double Now() const;
    double Deadline(const Step& step) const;
    template <class Done>
    bool WaitUntil(Done done, double deadline);
    void ReadAvailable();
    void Frame();
    // Cuts messages from here on; the raw part of the connection is over.
    void StartFraming();
    // The next `n` raw bytes and the arrival time of the last of them.
    std::vector<uint8_t> TakeRaw(size_t n, double* time);
    bool ReadRaw(size_t n, double deadline, std::vector<uint8_t>& out, const std::string& what);
    bool SendReply(const std::vector<uint8_t>& bytes, int split_ms, const std::string& what);
    bool NeedConnection();
    // The next message cut from the connection, waiting for it until the deadline; false
    // when none came (the client ended the connection, or time ran out).
    bool NextMessage(double deadline, Received& got);
    bool Failure(const std::string& why);

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogMessage(char direction, const WireMessage& message, double time, int number, bool dump);
    std::string Describe(const WireMessage& message) const;

    const Script& script_;
    int listen_fd_;
    RunnerOptions options_;
    double start_;
    Connection connection_;
    int connections_ = 0;
    std::vector<uint8_t> outgoing_;
    double reference_time_ = 0;  // what gap= measures from
    ScriptCursor cursor_;
    std::vector<std::string> failure_;
};

// The classic dump: decimal offset, 16 bytes in hex, the printable ASCII.
std::string HexDump(const uint8_t* data, size_t size, const char* indent);

}  // namespace hovk::tools
