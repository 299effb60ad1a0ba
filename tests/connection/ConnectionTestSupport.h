// What the connection tests share: a client on virtual time in its own per-user directory,
// a lobby window in the same process, a game server on a real loopback socket, and a
// recording plug-in.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection/Leaving.h"
#include "connection/Receiving.h"
#include "connection/StartUp.h"
#include "core/Client.h"
#include "core/Commands.h"
#include "core/PropPlugin.h"
#include "core/Rings.h"
#include "core/WireMessage.h"
#include "platform/LobbyLink.h"
#include "platform/Platform.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace hovk::test {

// A fresh per-user directory for the lobby link and the one-copy lock, made before the
// client that opens it and removed after it.
class RuntimeDirectory {
public:
    RuntimeDirectory() : environment_("XDG_RUNTIME_DIR", folder_.Path()) {}
    const std::string& Path() const { return folder_.Path(); }

private:
    testing::TempFolder folder_;
    testing::ScopedEnv environment_;
};

// The lobby program's window, registered under its caption, recording what it is sent.
class LobbyWindow {
public:
    LobbyWindow(EventLoop& loop, const std::string& caption) : link_(loop) {
        link_.RegisterWindow(caption);
        link_.SetWindowProc([this](WindowHandle, uint32_t message, uint32_t wparam, uint32_t) {
            messages.push_back(message);
            if (message == WmSysCommand) system_commands.push_back(wparam);
            return 0;
        });
    }
    // Posts a lobby message to the client's window.
    void Post(const std::string& client_caption, uint32_t message) {
        link_.PostMessageA(link_.FindWindowA(client_caption), message, 0, 0);
    }
    void Close() { link_.UnregisterWindow(); }

    std::vector<uint32_t> messages;  // every message, restore and minimise included
    std::vector<uint32_t> system_commands;

private:
    LobbyLink link_;
};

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

inline sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// Lets socket and lobby events through without moving the clock, until `done` or a generous
// real-time bound.
template <class Condition>
bool PumpEvents(EventLoop& loop, Condition done, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        loop.DoEvents();
        ::usleep(200);
    }
    return true;
}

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
        // The command line carries ports as 16-bit signed numbers, so the kernel's ephemeral
        // ports (from 32768) are out of reach: pick one below.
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

// Bytes waiting in the receive ring.
inline int32_t RingBytes(const GameState& state) { return RingBytesWaiting(state.ReceiveReadIndex, state.ReceiveWriteIndex); }

// A server message with the fields the tests care about.
inline WireMessage ServerMessage(int command, uint8_t seat_bit = 0, std::array<uint8_t, 2> stamp = {0, 0}) {
    WireMessage message{};
    message[WireOffset::Command] = static_cast<uint8_t>(command);
    message[WireOffset::SeatBit] = seat_bit;
    WriteSessionStamp(message, stamp);
    return message;
}

// Records every call; items and score answers are scripted by the test.
class RecordingPlugin : public PropPlugin {
    void Record(std::string call) {
        if (outlives) outlives->push_back(call);
        calls.push_back(std::move(call));
    }

public:
    struct Item {
        int16_t kind;
        std::string text;
        std::vector<uint8_t> message;
        std::vector<int32_t> layout;
    };

    void rec_state(int16_t kind, bool on) override { Record("rec_state(" + std::to_string(kind) + "," + (on ? "true" : "false") + ")"); }
    void SetKeyDown(int16_t key_code) override { Record("SetKeyDown(" + std::to_string(key_code) + ")"); }
    void Rec_MSG(WireMessage& message) override {
        Record("Rec_MSG");
        received.push_back(message);
    }
    int32_t CheckSendBuff() override {
        Record("CheckSendBuff");
        return static_cast<int32_t>(items.size());
    }
    void GetSendBuff(Picture&, std::string& text, std::vector<uint8_t>& message, int16_t& kind,
                     std::vector<int32_t>& layout, std::vector<int32_t>&) override {
        Record("GetSendBuff");
        if (items.empty()) return;
        Item item = items.front();
        items.pop_front();
        kind = item.kind;
        text = item.text;
        message = item.message;
        layout = item.layout;
    }
    int32_t GetScoreInfo(FixedTable<std::string, 4>&, FixedTable<double, 4>& prizes, BoxAwardTable&) override {
        Record("GetScoreInfo");
        if (score_answer == 1) prizes[0] = own_prize;
        return score_answer;
    }
    void InitShowNext(bool show) override { Record(std::string("InitShowNext(") + (show ? "true" : "false") + ")"); }
    void InitExit(int16_t mode) override { Record("InitExit(" + std::to_string(mode) + ")"); }

    // Every call by name; `outlives` (when set) gets them too, for tests that see the plug-in
    // released.
    std::vector<std::string> calls;
    std::vector<std::string>* outlives = nullptr;
    std::vector<WireMessage> received;
    std::deque<Item> items;
    int32_t score_answer = 0;
    double own_prize = 0;
};

// A client on virtual time in a per-user directory of its own, with the lobby's window open.
class ClientTest : public ::testing::Test {
protected:
    ClientTest()
        : platform_(std::make_unique<VirtualClock>(), 7),
          client_(platform_),
          lobby_(platform_.loop(), "Brellwick山庄") {
        platform_.program_folder = runtime_.Path();
    }

    // The fifteen fields of a direct login to `port`, each followed by "$".
    static std::string DirectLine(int port, const std::string& name = "Lee") {
        return name + "$secret$127.0.0.1$" + std::to_string(port) + "$Room 1$0$$0$$$0$$$0$0$";
    }

    // Starts the client; a start that ends the program leaves the reason in `ended_`.
    void Start(const std::string& command_line) {
        platform_.command_line = command_line;
        try {
            MainForm::Form_Load(client_);
        } catch (const ProgramEnd& end) {
            ended_ = end.reason;
        }
    }

    // Runs the loop on virtual time; a program end is caught and kept.
    void Advance(int64_t ms) {
        try {
            platform_.loop().AdvanceBy(ms);
        } catch (const ProgramEnd& end) {
            ended_ = end.reason;
        }
    }

    // Lets socket and lobby events through without moving the clock; a program end is kept.
    template <class Condition>
    bool Deliver(Condition done, int timeout_ms = 5000) {
        try {
            return PumpEvents(platform_.loop(), done, timeout_ms);
        } catch (const ProgramEnd& end) {
            ended_ = end.reason;
            return done();
        }
    }

    // Starts the client against `server` and completes the login: the client connected,
    // sent its login, and the server took it.
    WireMessage LogIn(LoopbackPeer& server, const std::string& name = "Lee") {
        Start(DirectLine(server.Port(), name));
        EXPECT_TRUE(server.Accept());
        Deliver([&] { return client_.Main().Winsock1.State() == SocketState::Connected; });
        Advance(200);
        std::optional<WireMessage> login = server.ReceiveMessage();
        EXPECT_TRUE(login.has_value());
        return login.value_or(WireMessage{});
    }

    // Hands bytes to the client as if they had arrived on its socket.
    void Arrive(const WireMessage& message) {
        std::vector<uint8_t> bytes(message.begin(), message.end());
        AppendToReceiveRing(client_, bytes);
    }

    GameState& state() { return client_.state; }
    MainWindow& main() { return client_.Main(); }

    RuntimeDirectory runtime_;
    Platform platform_;
    Client client_;
    LobbyWindow lobby_;
    std::optional<std::string> ended_;
};

// The fields of a command line, each followed by "$".
inline std::string Line(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& f : fields) line += f + "$";
    return line;
}

// One client per case of a table, in its own per-user directory with the lobby's window open.
struct FreshClient {
    explicit FreshClient(const std::string& lobby_caption = "Brellwick山庄")
        : platform(std::make_unique<VirtualClock>(), 1), client(platform), lobby(platform.loop(), lobby_caption) {}

    // Starts the client; the reason when the program ended.
    std::optional<std::string> Start(const std::string& line, ScreenSize screen = {1280, 1024}) {
        platform.command_line = line;
        platform.screen = screen;
        try {
            MainForm::Form_Load(client);
        } catch (const ProgramEnd& end) {
            return end.reason;
        }
        return std::nullopt;
    }

    template <class Condition>
    bool Deliver(Condition done, int timeout_ms = 5000) {
        return PumpEvents(platform.loop(), done, timeout_ms);
    }

    RuntimeDirectory directory;
    Platform platform;
    Client client;
    LobbyWindow lobby;
};

}  // namespace hovk::test
