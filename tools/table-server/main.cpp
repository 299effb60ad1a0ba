// table-server: a scripted game server on a loopback port, for the tests and the demo.
// Usage is in tools/README.md.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "Script.h"
#include "ScriptRunner.h"

namespace {

void Usage() {
    std::fputs(
        "usage: table-server [options] SCRIPT\n"
        "  --host ADDR         address to listen on (127.0.0.1)\n"
        "  --port N            port to listen on; 0 picks a free one (0)\n"
        "  --port-file FILE    also write the port into FILE\n"
        "  --log FILE          the record of the session (standard output after the port line)\n"
        "  --timeout MS        default wait of accept, expect and the like (30000)\n"
        "  --set NAME=VALUE    a value for ${NAME} in the script\n"
        "  --check             read the script, report errors, and exit\n"
        "The port is printed as the first line of standard output. Exit status: 0 the script\n"
        "passed, 1 a step failed (reported on standard error), 2 bad options or script.\n",
        stderr);
}

bool WritePortFile(const std::string& path, int port) {
    // Written whole under another name first, so a reader never sees half a number.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "%d\n", port);
    if (std::fclose(file) != 0) return false;
    return std::rename(temporary.c_str(), path.c_str()) == 0;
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
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "table-server: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (arg == "--host") host = value();
            else if (arg == "--port") port = std::stoi(value());
            else if (arg == "--port-file") port_file = value();
            else if (arg == "--log") log_path = value();
            else if (arg == "--timeout") timeout_ms = std::stoll(value());
            else if (arg == "--check") check_only = true;
            else if (arg == "--set") {
                const std::string pair = value();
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
        } catch (const std::exception&) {
            std::fprintf(stderr, "table-server: %s: not a number\n", arg.c_str());
            return 2;
        }
    }
    if (script_path.empty() || port < 0 || port > 65535 || timeout_ms < 0) {
        Usage();
        return 2;
    }

    std::ifstream in(script_path);
    if (!in) {
        std::fprintf(stderr, "table-server: cannot read %s\n", script_path.c_str());
        return 2;
    }
    std::stringstream text;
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
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        std::fprintf(stderr, "table-server: --host wants a dotted IPv4 address, not %s\n", host.c_str());
        return 2;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0) {
        std::fprintf(stderr, "table-server: cannot listen on %s:%d: %s\n", host.c_str(), port, std::strerror(errno));
        return 2;
    }
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int bound_port = ntohs(address.sin_port);

    FILE* log = stdout;
    if (!log_path.empty()) {
        log = std::fopen(log_path.c_str(), "w");
        if (!log) {
            std::fprintf(stderr, "table-server: cannot write %s\n", log_path.c_str());
            return 2;
        }
    }
    std::printf("%d\n", bound_port);
    std::fflush(stdout);
    if (!port_file.empty() && !WritePortFile(port_file, bound_port)) {
        std::fprintf(stderr, "table-server: cannot write %s\n", port_file.c_str());
        return 2;
    }
    std::fprintf(log, "# listening on %s:%d\n", host.c_str(), bound_port);

    hovk::tools::ScriptRunner runner(script, listener, {timeout_ms, log});
    const int status = runner.Run();
    if (log != stdout) std::fclose(log);
    ::close(listener);
    return status;
}
