// A client on virtual time in its own per-user directory, with the lobby's window open in the
// same process; the fixture most tests of the game code start from.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection/Receiving.h"
#include "connection/StartUp.h"
#include "core/Client.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "core/WireMessage.h"
#include "dispatch/Dispatch.h"
#include "platform/LobbyLink.h"
#include "platform/Platform.h"
#include "shell/Leaving.h"
#include "support/LoopbackPeer.h"
#include "support/Messages.h"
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

// Bytes waiting in the receive ring.
inline int32_t RingBytes(const GameState& state) { return RingBytesWaiting(state.ReceiveReadIndex, state.ReceiveWriteIndex); }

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

    // Starts the client; a start that ends the program leaves the reason in `ended_` (and the
    // whole end in `program_end_`).
    void Start(const std::string& command_line) {
        platform_.command_line = command_line;
        try {
            MainForm::Form_Load(client_);
        } catch (const ProgramEnd& end) {
            Ended(end);
        }
    }

    // Runs the loop on virtual time; a program end is caught and kept.
    void Advance(int64_t ms) {
        try {
            platform_.loop().AdvanceBy(ms);
        } catch (const ProgramEnd& end) {
            Ended(end);
        }
    }

    // Lets socket and lobby events through without moving the clock; a program end is kept.
    template <class Condition>
    bool Deliver(Condition done, int timeout_ms = 5000) {
        try {
            return PumpEvents(platform_.loop(), done, timeout_ms);
        } catch (const ProgramEnd& end) {
            Ended(end);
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

    // Takes one server message through the real path, as a heartbeat tick does: into the
    // receive ring, through DecodeReceivedMessage and DispatchServerMessage. Returns what the
    // dispatcher made of it; a program end is kept in ended_ instead.
    std::optional<Disposition> DecodeAndDispatch(const WireMessage& message) {
        Arrive(message);
        try {
            ReceivedMessage received = DecodeReceivedMessage(client_);
            return DispatchServerMessage(client_, received);
        } catch (const ProgramEnd& end) {
            Ended(end);
            return std::nullopt;
        }
    }
    std::optional<Disposition> DecodeAndDispatch(const std::string& fields) { return DecodeAndDispatch(Message(fields)); }

    GameState& state() { return client_.state; }
    MainWindow& main() { return client_.Main(); }

    void Ended(const ProgramEnd& end) {
        ended_ = end.reason;
        program_end_ = end;
    }

    RuntimeDirectory runtime_;
    Platform platform_;
    Client client_;
    LobbyWindow lobby_;
    std::optional<std::string> ended_;
    std::optional<ProgramEnd> program_end_;  // the whole end: its reason and exit status
};

// The whole messages the client queued to send after `from`, which moves past them.
inline std::vector<WireMessage> TakeQueued(const GameState& state, int32_t& from) {
    std::vector<WireMessage> queued;
    while (WholeMessageWaiting(from, state.SendWriteIndex)) queued.push_back(TakeMessage(state.SendRing, from));
    return queued;
}

// The messages are exactly `expected`, each in the table server's field words with the fields
// `every` added, and checked byte for byte (every byte not named is 0).
inline void ExpectMessages(const std::vector<WireMessage>& sent, const std::vector<std::string>& expected,
                           const std::string& every = "") {
    ASSERT_EQ(sent.size(), expected.size()) << "messages queued";
    for (size_t i = 0; i < sent.size(); ++i) {
        const std::string fields = expected[i] + (every.empty() ? "" : " " + every) + " rest=0";
        for (const std::string& mismatch : tools::ParseMessageFields(fields).Mismatches(sent[i]))
            ADD_FAILURE() << "message " << i << " (" << expected[i] << "): " << mismatch;
    }
}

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
