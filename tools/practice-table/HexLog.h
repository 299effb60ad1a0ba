// The practice table's hex log: every message each way whole, so a session's bytes can be
// played again (the dispatch fuzzer takes them as seeds). Each message is its readable log
// line followed by a line of its 272 bytes as 544 hex digits, indented by two blanks:
//     12.345 S CmdDrawTile(5) seat=1 tile=b5
//       0000000500000001...
// `#` lines are events; "# connected" starts a connection.
#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Wire.h"

namespace hovk::practice {

// "SECONDS.MILLISECONDS ", as the readable log stamps its lines.
std::string LogStamp(int64_t now_ms);

// The two lines of one message; `from` is 'S' (the table's) or 'C' (the client's).
std::string HexLogEntry(int64_t now_ms, char from, const Wire& message);

struct HexLogMessage {
    char from = 'S';
    Wire message;
    std::string line;  // the readable line written with it
};

// The messages of one connection, in the order they went.
using HexLogConnection = std::vector<HexLogMessage>;

struct HexLogError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads a hex log; a hex line that is not 544 hex digits, or that follows no message line, or
// a message line without its hex line, is an error naming the line.
std::vector<HexLogConnection> ReadHexLog(std::istream& in);

}  // namespace hovk::practice
