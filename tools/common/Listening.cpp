/*
 * Opens a TCP listening socket for a command-line server and tells whoever started it which port
 * it got. Numbers from the command line are checked first, and a bad one ends the process. Listen
 * then binds and reports the actual port, which AnnouncePort prints and, if asked, writes to a
 * file. Because the socket already listens by then, a reader of the port can connect at once.
 */
#include "Listening.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hovk::tools {

const char* const ListeningUsage =
    "  --host ADDR          address to listen on (127.0.0.1)\n"
    "  --port N             port to listen on; 0 picks a free one (0)\n"
    "  --port-file FILE     also write the port into FILE\n";

namespace {

bool WritePortFile(const std::string& path, int port) {
    // Written whole under another name first, so a reader never sees half a number.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "%d\n", port);
    // Output is buffered, so a full disk may show only when the file is closed; the rename must
    // not happen then.
    if (std::fclose(file) != 0) return false;
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int64_t ParseNumber(const char* program, const std::string& option, const std::string& text, int64_t min, int64_t max) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Empty text needs its own test, since strtoll then stops at the terminator just as it does
    // after a good number. A value too large for long long shows in errno, which is why it is
    // cleared first.
    if (text.empty() || *end != 0 || errno != 0 || value < min || value > max) {
        std::fprintf(stderr, "%s: %s wants a number from %lld to %lld, not \"%s\"\n", program, option.c_str(),
                     static_cast<long long>(min), static_cast<long long>(max), text.c_str());
        std::exit(2);
    }
    return value;
}

int Listen(const char* program, const std::string& host, int port, int& bound_port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        std::fprintf(stderr, "%s: --host wants a dotted IPv4 address, not %s\n", program, host.c_str());
        return -1;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    // Lets a restarted server bind a fixed port while old connections on it are still in
    // TIME_WAIT.
    if (listener >= 0) ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0) {
        std::fprintf(stderr, "%s: cannot listen on %s:%d: %s\n", program, host.c_str(), port, std::strerror(errno));
        if (listener >= 0) ::close(listener);
        return -1;
    }
    // With port 0 the system chooses at bind, so the real number has to be read back from the
    // socket.
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    bound_port = ntohs(address.sin_port);
    return listener;
}

bool AnnouncePort(const char* program, int port, const std::string& port_file) {
    std::printf("%d\n", port);
    // Standard output is fully buffered on a pipe, and a parent waiting for the port would
    // otherwise see nothing.
    std::fflush(stdout);
    if (!port_file.empty() && !WritePortFile(port_file, port)) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, port_file.c_str());
        return false;
    }
    return true;
}

}  // namespace hovk::tools
