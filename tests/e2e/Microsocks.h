// A real SOCKS5 proxy that nobody here wrote, microsocks, for the end-to-end tests that reach
// the table through one.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Rig.h"
#include "support/LoopbackAddress.h"
#include "support/ToolProcess.h"

namespace hovk::testing {

class Microsocks {
public:
    // Starts the proxy on a free port (RandomPort), with `credentials` ("-u", user, "-P",
    // password) when given, its output in `log_prefix` + ".out" and ".err"; its port, or 0.
    int Start(const std::string& program, const std::string& log_prefix, const std::vector<std::string>& credentials = {}) {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int port = RandomPort();
            if (!PortFree(port)) continue;
            std::vector<std::string> args{"-i", "127.0.0.1", "-p", std::to_string(port)};
            args.insert(args.end(), credentials.begin(), credentials.end());
            process_ = std::make_unique<ToolProcess>();
            process_->Start(program, args, log_prefix + ".out", log_prefix + ".err");
            // microsocks says nothing when it listens, and ends when the port is taken after
            // all: the proxy is up when a SOCKS5 greeting on the port gets a SOCKS5 answer
            // while microsocks still runs. Another program that took the port answers no such thing.
            const bool up = WaitFor([&] { return AnswersSocks5(port); }, 5s) && !process_->Wait(0ms);
            if (up) return port;
            process_.reset();
        }
        return 0;
    }
    void Stop() { process_.reset(); }

private:
    static bool PortFree(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = LoopbackAddress(port);
        const bool free = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return free;
    }
    static bool AnswersSocks5(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = LoopbackAddress(port);
        bool answers = false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            const uint8_t greeting[] = {5, 1, 0};
            uint8_t reply[2] = {0, 0};
            pollfd p{fd, POLLIN, 0};
            answers = ::send(fd, greeting, sizeof greeting, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof greeting) &&
                      ::poll(&p, 1, 2000) == 1 && ::recv(fd, reply, sizeof reply, MSG_WAITALL) == 2 && reply[0] == 5;
        }
        ::close(fd);
        return answers;
    }

    std::unique_ptr<ToolProcess> process_;
};

}  // namespace hovk::testing
