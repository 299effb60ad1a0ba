// table-server: a scripted game server on a loopback port, for the tests and the demo.
// Usage is in tools/README.md.
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Listening.h"
#include "Script.h"
#include "ScriptRunner.h"

namespace {

// Reads the command line, parses the script, opens the listening socket and hands both to a
// ScriptRunner, whose result becomes the exit status. The order matters: the script is parsed
// before a socket exists, the log is opened before the port is announced, and the announcement
// comes before the first log line. A failure in any of these steps before the run ends with status
// 2.
constexpr const char* Program = "table-server";

void Usage() {
    std::fputs("usage: table-server [options] SCRIPT\n", stderr);
    std::fputs(hovk::tools::ListeningUsage, stderr);
    std::fputs(
        "  --log FILE           the record of the session (standard output after the port line)\n"
        "  --timeout MS         default wait of accept, expect and the like (30000)\n"
        "  --set NAME=VALUE     a value for ${NAME} in the script\n"
        "  --check              read the script, report errors, and exit\n"
        "The port is printed as the first line of standard output. Exit status: 0 the script\n"
        "passed, 1 a step failed (reported on standard error), 2 bad options or script.\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1", port_file, log_path, script_path;
    int port = 0;
    int64_t timeout_ms = 30000;
    bool check_only = false;
    std::map<std::string, std::string> variables;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read it again as an option. The next argument is taken whatever it looks like: in "--log
        // --check", "--check" becomes the log path.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "table-server: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--host") host = value();
        else if (arg == "--port") port = static_cast<int>(hovk::tools::ParseNumber(Program, arg, value(), 0, 65535));
        else if (arg == "--port-file") port_file = value();
        else if (arg == "--log") log_path = value();
        else if (arg == "--timeout") timeout_ms = hovk::tools::ParseNumber(Program, arg, value(), 0, INT64_MAX);
        else if (arg == "--check") check_only = true;
        else if (arg == "--set") {
            const std::string pair = value();
            // Splits at the first '=', so "A=b=c" sets A to "b=c" and "A=" sets A to an empty
            // value. When a name is given twice, the later value replaces the earlier one.
            const size_t eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "table-server: --set wants NAME=VALUE, not %s\n", pair.c_str());
                return 2;
            }
            variables[pair.substr(0, eq)] = pair.substr(eq + 1);
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else if (!arg.starts_with("--") && script_path.empty()) script_path = arg;
        else {
            std::fprintf(stderr, "table-server: unknown option %s\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    if (script_path.empty()) {
        Usage();
        return 2;
    }

    std::ifstream in(script_path);
    if (!in) {
        std::fprintf(stderr, "table-server: cannot read %s\n", script_path.c_str());
        return 2;
    }
    std::stringstream text;
    // An empty file makes this insertion set failbit on the stream, but text.str() still returns
    // an empty string, which goes to the parser like any other script.
    text << in.rdbuf();
    hovk::tools::Script script;
    try {
        script = hovk::tools::ParseScript(script_path, text.str(), variables);
    } catch (const hovk::tools::ScriptError& e) {
        std::fprintf(stderr, "table-server: %s: %s\n", script_path.c_str(), e.what());
        return 2;
    }
    if (check_only) return 0;

    ::signal(SIGPIPE, SIG_IGN);
    // Receives the port actually bound. It is the one to announce and log, because the default
    // request of port 0 leaves the choice to the system.
    int bound_port = 0;
    const int listener = hovk::tools::Listen(Program, host, port, bound_port);
    if (listener < 0) return 2;

    // The log shares standard output unless --log names a file, which is why it is closed further
    // down only when it is not stdout.
    FILE* log = stdout;
    if (!log_path.empty()) {
        log = std::fopen(log_path.c_str(), "w");
        if (!log) {
            std::fprintf(stderr, "table-server: cannot write %s\n", log_path.c_str());
            return 2;
        }
    }
    if (!hovk::tools::AnnouncePort(Program, bound_port, port_file)) return 2;
    std::fprintf(log, "# listening on %s:%d\n", host.c_str(), bound_port);

    // The runner keeps a reference to the script, so script must outlive it.
    hovk::tools::ScriptRunner runner(script, listener, {timeout_ms, log});
    const int status = runner.Run();
    if (log != stdout) std::fclose(log);
    ::close(listener);
    return status;
}
