// The staged client at the practice table, left alone with a short turn time: its own
// time-out play answers every offer, the robots play on, and whole hands end in results that
// the client takes, answering with the ready message that starts the next hand. The table
// refuses nothing the client sends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Rig.h"

namespace hovk {
namespace {

using testing::ReadBytes;
using testing::WaitFor;
using namespace std::chrono_literals;

// A loopback relay between the client and the practice table that can cut the connection it
// carries, as a lost network would: both sides are reset, and whatever was on its way is lost.
class Relay {
public:
    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        CloseCarried(false);
        if (listener_ >= 0) ::close(listener_);
    }

    // Listens on a free port below 32768 and carries each connection to `target`; its port, or 0.
    int Start(int target) {
        target_ = target;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int port = testing::RandomPort();
            listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in address = testing::LoopbackAddress(port);
            if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(listener_, 4) == 0) {
                thread_ = std::thread([this] { Run(); });
                return port;
            }
            ::close(listener_);
            listener_ = -1;
        }
        return 0;
    }
    void Cut() { cut_ = true; }
    bool Cutting() const { return cut_; }
    int Connections() const { return connections_; }

private:
    void CloseCarried(bool reset) {
        for (int* fd : {&client_, &server_}) {
            if (*fd < 0) continue;
            if (reset) {
                const linger abort{1, 0};
                ::setsockopt(*fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
            ::close(*fd);
            *fd = -1;
        }
    }

    // Moves what one side has to the other; false when that side is gone.
    static bool Carry(int from, int to) {
        char buffer[4096];
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t k = ::send(to, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
            if (k <= 0) return false;
            sent += k;
        }
        return true;
    }

    void Run() {
        while (!stop_) {
            if (cut_) {
                CloseCarried(true);
                cut_ = false;
            }
            pollfd fds[3] = {{listener_, POLLIN, 0}, {client_, POLLIN, 0}, {server_, POLLIN, 0}};
            // A short wait, so a cut or the end is seen soon.
            if (::poll(fds, client_ >= 0 ? 3 : 1, 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int next = ::accept(listener_, nullptr, nullptr);
                if (next < 0) continue;
                CloseCarried(false);
                client_ = next;
                server_ = ::socket(AF_INET, SOCK_STREAM, 0);
                const sockaddr_in address = testing::LoopbackAddress(target_);
                if (::connect(server_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                    CloseCarried(false);
                    continue;
                }
                ++connections_;
                continue;
            }
            if (client_ < 0) continue;
            const bool gone = ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !Carry(client_, server_)) ||
                              ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !Carry(server_, client_));
            if (gone) CloseCarried(false);
        }
    }

    int listener_ = -1, client_ = -1, server_ = -1, target_ = 0;
    std::atomic<bool> stop_{false}, cut_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

class PracticeEndToEndTest : public ::testing::Test, public testing::Rig {
protected:
    // Starts the practice table on a free port below 32768; its port, or 0.
    int StartPractice(const std::vector<std::string>& options) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int port = testing::RandomPort();
            std::vector<std::string> args{"--port", std::to_string(port), "--port-file", folder_.File("port"),
                                          "--log", folder_.File("practice.log")};
            args.insert(args.end(), options.begin(), options.end());
            ::unlink(folder_.File("port").c_str());
            server_ = std::make_unique<testing::ToolProcess>();
            server_->Start(HOVK_PRACTICE_TABLE, args, folder_.File("server.out"), folder_.File("server.err"), Env());
            if (WaitFor([&] { return !ReadBytes(folder_.File("port")).empty(); }, 5s)) return port;
            server_->Wait(1s);
        }
        return 0;
    }
    std::string Log() const { return ReadBytes(folder_.File("practice.log")); }
    bool LogHas(const std::string& text, std::chrono::milliseconds limit) const {
        return WaitFor([&] { return Log().find(text) != std::string::npos; }, limit, 200ms);
    }
};

TEST_F(PracticeEndToEndTest, LeftAloneTheClientPlaysWholeHands) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = StartPractice({"--seed", "7", "--turn-seconds", "2", "--pace-ms", "60"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});

    // The second hand starts only after the first one's results and the client's ready message.
    // Generous: a hand takes about two minutes on the release build, longer under the sanitizers.
    ASSERT_TRUE(LogHas("# hand 2,", 540s)) << Log() << ReadBytes(folder_.File("client.err"));
    const std::string log = Log();
    EXPECT_EQ(log.find("REFUSED"), std::string::npos) << log;
    EXPECT_NE(log.find("C CmdLogin(18)"), std::string::npos) << log;
    EXPECT_NE(log.find("C CmdTableState(16) seat=1 state=1"), std::string::npos) << "the ready message\n" << log;
    EXPECT_NE(log.find("S CmdHandResult(9)"), std::string::npos) << log;
    // The client answered its own turns: a discard of its own came for every offer that wanted one.
    EXPECT_NE(log.find("C CmdDiscard(2) seat=1"), std::string::npos) << log;
    const std::string history = ReadBytes(ProgramFolder() + "/info.bw");
    EXPECT_NE(history.find("[juNum:1]"), std::string::npos) << history;
}

// The connection is cut in the middle of a hand. The client comes back with its reconnect
// login, the table sends again what the client had not taken, and the hand goes on to its
// result without anything refused: the client's table was whole again.
TEST_F(PracticeEndToEndTest, AConnectionCutMidHandResumesWhereTheClientStopped) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = StartPractice({"--seed", "11", "--turn-seconds", "2", "--pace-ms", "60"});
    ASSERT_NE(port, 0);
    Relay relay;
    const int relay_port = relay.Start(port);
    ASSERT_NE(relay_port, 0);
    StartLobby({"--server-port", std::to_string(relay_port)});

    // Well into the first hand: the player has been asked to play twice.
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "S CmdTurn(6)") >= 2; }, 300s, 200ms)) << Log();
    relay.Cut();
    ASSERT_TRUE(WaitFor([&] { return !relay.Cutting(); }, 10s, 50ms));
    ASSERT_TRUE(LogHas("# resumed after message", 180s)) << Log() << ReadBytes(folder_.File("client.err"));
    ASSERT_TRUE(LogHas("# hand 2,", 540s)) << Log() << ReadBytes(folder_.File("client.err"));
    const std::string log = Log();
    EXPECT_EQ(log.find("REFUSED"), std::string::npos) << log;
    EXPECT_GE(relay.Connections(), 2);
    const std::string history = ReadBytes(ProgramFolder() + "/info.bw");
    EXPECT_NE(history.find("[juNum:1]"), std::string::npos) << history;
}

}  // namespace
}  // namespace hovk
