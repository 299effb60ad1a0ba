// A peer on a real loopback socket for the client to talk to: the game server, or a SOCKS5
// proxy played by hand; and a port on which nothing listens.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "core/WireMessage.h"
#include "support/LoopbackAddress.h"

namespace hovk::test {

using testing::LoopbackAddress;

// A file descriptor that closes itself.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        Reset();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    ~Fd() { Reset(); }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

inline bool WaitReadable(int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeout_ms) == 1;
}

// A peer on a real loopback socket: the game server, or a SOCKS5 proxy played by hand.
class LoopbackPeer {
public:
    explicit LoopbackPeer(int backlog = 4) {
        listener_ = Fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const int one = 1;
        ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Below the kernel's ports for outgoing connections (32768 and up): a client that
        // reconnects to a peer that stopped listening is then never connected to itself.
        static unsigned next = 20000 + static_cast<unsigned>(::getpid()) % 10000;
        for (int attempt = 0; attempt < 2000; ++attempt) {
            port_ = static_cast<int>(next);
            next = next >= 32000 ? 20000 : next + 1;
            const sockaddr_in address = LoopbackAddress(port_);
            if (::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        }
        ::listen(listener_.get(), backlog);
    }
    int Port() const { return port_; }

    bool Accept(int timeout_ms = 5000) {
        if (!WaitReadable(listener_.get(), timeout_ms)) return false;
        connection_ = Fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        const int one = 1;
        ::setsockopt(connection_.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return bool(connection_);
    }
    bool Connected() const { return bool(connection_); }

    void Send(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::send(connection_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void Send(const WireMessage& message) { Send(std::vector<uint8_t>(message.begin(), message.end())); }

    // Exactly `count` bytes, or what arrived before the deadline.
    std::vector<uint8_t> Receive(size_t count, int timeout_ms = 5000) {
        std::vector<uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !WaitReadable(connection_.get(), static_cast<int>(left.count()))) break;
            uint8_t buffer[4096];
            const ssize_t n = ::recv(connection_.get(), buffer, std::min(sizeof buffer, count - bytes.size()), 0);
            if (n <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        return bytes;
    }
    std::optional<WireMessage> ReceiveMessage(int timeout_ms = 5000) {
        const std::vector<uint8_t> bytes = Receive(MessageSize, timeout_ms);
        if (bytes.size() != MessageSize) return std::nullopt;
        WireMessage message;
        std::copy(bytes.begin(), bytes.end(), message.begin());
        return message;
    }
    // True when nothing (more) has arrived within the time.
    bool Quiet(int timeout_ms = 100) {
        if (!WaitReadable(connection_.get(), timeout_ms)) return true;
        uint8_t byte;
        return ::recv(connection_.get(), &byte, 1, MSG_PEEK) == 0;  // only the close is there
    }
    // True when the client has closed its end.
    bool ClosedByClient(int timeout_ms = 5000) {
        if (!WaitReadable(connection_.get(), timeout_ms)) return false;
        uint8_t byte;
        return ::recv(connection_.get(), &byte, 1, MSG_PEEK) == 0;
    }
    void Drop() { connection_.Reset(); }
    // Resets the connection, as a lost network does: the client's next send on it fails.
    void Abort() {
        const linger abort{1, 0};
        ::setsockopt(connection_.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        connection_.Reset();
    }
    void StopListening() { listener_.Reset(); }

private:
    Fd listener_;
    Fd connection_;
    int port_ = 0;
};

// A port on which nothing listens: connecting to it is refused at once. The port stays bound
// (without listening) for the whole test program, so no other test can take it meanwhile.
inline int RefusingPort() {
    static const int port = [] {
        static Fd held(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        for (int candidate = 32000 - static_cast<int>(::getpid() % 5000);; --candidate) {
            const sockaddr_in address = LoopbackAddress(candidate);
            if (::bind(held.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return candidate;
        }
    }();
    return port;
}

}  // namespace hovk::test
