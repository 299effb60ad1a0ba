// What the loopback servers among the tools share: the options that say where they listen, the
// numbers on their command lines, and the port they announce.
#pragma once

#include <cstdint>
#include <string>

namespace hovk::tools {

// The usage lines of --host, --port and --port-file, as every such server reads them.
extern const char* const ListeningUsage;

// `text` as a decimal number from `min` to `max`; anything else ends the program with status 2
// and a message that names `program` and `option`.
int64_t ParseNumber(const char* program, const std::string& option, const std::string& text, int64_t min, int64_t max);

// A socket listening on `host` (dotted IPv4) and `port` (0: a free one), with the port it got in
// `bound_port`; -1 after a message naming `program` on standard error.
int Listen(const char* program, const std::string& host, int port, int& bound_port);

// The port as the first line of standard output and, when `port_file` is named, in that file;
// false after a message naming `program` on standard error.
bool AnnouncePort(const char* program, int port, const std::string& port_file);

}  // namespace hovk::tools
