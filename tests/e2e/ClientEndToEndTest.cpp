// The staged program against the table server, the lobby stand-in and a real SOCKS5 proxy:
// the scripts check the bytes on the wire, the lobby's log the messages it was sent.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Microsocks.h"
#include "Rig.h"
#include "platform/LobbyLink.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace hovk {
namespace {

using testing::ReadBytes;
using testing::Rig;
using testing::TempFolder;
using testing::ToolProcess;
using testing::WaitFor;
using namespace std::chrono_literals;
using testing::RandomPort;
using testing::LoopbackAddress;

class ClientEndToEndTest : public ::testing::Test, public Rig {};

std::string Script(const std::string& name) { return std::string(HOVK_TOOL_SCRIPTS) + "/" + name; }
std::string OwnScript(const std::string& name) { return std::string(HOVK_E2E_SCRIPTS) + "/" + name; }

TEST_F(ClientEndToEndTest, DirectLoginThenTheKeepAliveEveryFiveSeconds) {
    const int port = StartServer(Script("login-direct.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    WatchProcessorWaits();
    ExpectScriptPassed();
    // The n-th keep-alive is due 5n s after the accepted login switched the timer on: never
    // sooner (but for the two programs' readings of the clock), and no later than 2 s beyond on
    // the time the client had the processor.
    const std::string record = Record();
    const std::optional<double> answer = testing::RecordTime(record, 'S', {" cmd=18 "});
    const std::vector<double> keep_alives = testing::RecordTimes(record, 'C', {" cmd=24 "});
    ASSERT_TRUE(answer) << record;
    ASSERT_EQ(keep_alives.size(), 2u) << record;
    for (size_t n = 1; n <= keep_alives.size(); ++n) {
        SCOPED_TRACE("keep-alive " + std::to_string(n));
        const double due = 5.0 * static_cast<double>(n), sent = keep_alives[n - 1];
        EXPECT_GE(sent - *answer, due - 0.1) << record;
        EXPECT_TRUE(AnsweredWithin(*answer, sent, testing::NoLaterThan(due + 2.0))) << record;
    }
    const std::string log = ReadBytes(folder_.File("lobby.log"));
    const size_t enter = log.find("received 22 ");
    const size_t connected = log.find("received 771 ");
    ASSERT_NE(enter, std::string::npos);
    ASSERT_NE(connected, std::string::npos);
    EXPECT_LT(enter, connected) << log;
}

TEST_F(ClientEndToEndTest, FramingSeveralMessagesInOneWriteAndOneSplitAcrossWrites) {
    const int port = StartServer(Script("framing.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ExpectScriptPassed();
}

TEST_F(ClientEndToEndTest, LobbyOrderedLeaveAndANewConnection) {
    const int port = StartServer(Script("leave.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    // The accepted login tells the lobby a second time; the table is then between hands.
    ASSERT_TRUE(WaitFor([&] {
        const std::string log = ReadBytes(folder_.File("lobby.log"));
        return log.find("received 771") != log.rfind("received 771");
    }, 60s));
    Lobby("post busy");
    ASSERT_TRUE(LobbyLogHas("received 1024")) << "no hand running";
    Lobby("post connected");
    ASSERT_TRUE(WaitFor([&] {
        const std::string log = ReadBytes(folder_.File("lobby.log"));
        return log.find("received 1024") != log.rfind("received 1024");
    }, 60s)) << "left on the lobby's order";
    Lobby("post enter");
    ExpectScriptPassed();
}

// The lobby's questions while the login answer is awaited and during a hand, and a leave on
// the lobby's order during a hand. Between hands is LobbyOrderedLeaveAndANewConnection's.
TEST_F(ClientEndToEndTest, LobbyQuestionsWhileLoggingInAndDuringAHand) {
    const int port = StartServer(OwnScript("lobby-questions.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ASSERT_TRUE(LobbyLogHas("received 771")) << "the login is on its way";
    Lobby("post connected");
    ASSERT_TRUE(LobbyLogHasTimes("received 1126", 1)) << "still logging in";
    Lobby("post busy");
    ASSERT_TRUE(LobbyLogHasTimes("received 1024", 1)) << "no hand running";

    Lobby("post enter");
    ASSERT_TRUE(LobbyLogHas("received 1127", 60s)) << "a hand has started";
    Lobby("post busy");
    ASSERT_TRUE(LobbyLogHasTimes("received 1125", 1)) << "a hand is running";
    Lobby("post connected");
    ASSERT_TRUE(LobbyLogHasTimes("received 1125", 2)) << "busy: the client stays";
    Lobby("post left");
    ExpectScriptPassed();  // the leave message, then the socket closed

    // The lobby's messages are answered in the order they come, so the answer to one more
    // question comes after anything the client might still have said about the leave.
    Lobby("post busy");
    ASSERT_TRUE(LobbyLogHasTimes("received 1024", 2)) << "left: no hand running";
    const std::string log = ReadBytes(folder_.File("lobby.log"));
    EXPECT_EQ(Count(log, "received 1024"), 2) << "no answer to the order to leave\n" << log;
    EXPECT_EQ(Count(log, "received 1125"), 2) << log;
    EXPECT_EQ(Count(log, "received 1126"), 1) << log;
}

// The demo's two hands at a short pace, as ./run demo plays them: the client plays them to the
// script's hold without anything going wrong (no restore of the lobby window, which every
// abnormal end comes with), tells the lobby once a hand that a hand started, and answers the
// lobby's question after the second hand's result as a client between hands. Left alone, each
// own turn lasts its whole countdown, so the turns are a second long.
TEST_F(ClientEndToEndTest, DemoHandPlaysToItsHold) {
    ASSERT_TRUE(OwnProgramFolder());  // the results are archived beside the program
    const int port = StartServer(Script("demo-hand.script"), {"STEP=150", "QUIET=3000", "TURN=01"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ASSERT_TRUE(LobbyLogHas("received 771")) << "logged in";
    const int restores_before = Count(ReadBytes(folder_.File("lobby.log")), "wparam=0xf120");
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(folder_.File("record")).find(": hold") != std::string::npos; }, 300s))
        << ReadBytes(folder_.File("record"));
    const int idle_before = Count(ReadBytes(folder_.File("lobby.log")), "received 1024");
    Lobby("post busy");
    ASSERT_TRUE(LobbyLogHasTimes("received 1024", idle_before + 1)) << "no hand is running";
    const std::string log = ReadBytes(folder_.File("lobby.log"));
    EXPECT_EQ(Count(log, "received 1127"), 2) << log;
    EXPECT_EQ(Count(log, "received 1125"), 0) << log;
    EXPECT_EQ(Count(log, "wparam=0xf120"), restores_before) << log;
    EXPECT_EQ(Count(log, "client ended"), 0) << log;
    EndLobby();  // ends the client, and with it the script's hold
    ExpectScriptPassed();
}

// Another seat's chi confirmed while no tile stands in the middle leaves the claim nothing to
// lay into its meld: the client gives the lobby its window back and ends, rather than go on
// with a table it cannot draw.
TEST_F(ClientEndToEndTest, AChiWithNothingInTheMiddleRestoresTheLobbyAndEnds) {
    const int port = StartServer(OwnScript("chi-without-discard.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ExpectScriptPassed();  // the connection closed
    ASSERT_TRUE(LobbyLogHas("client ended")) << ReadBytes(folder_.File("lobby.log"));
    const std::string log = ReadBytes(folder_.File("lobby.log"));
    // Start-up restores the lobby window by itself; once the hand has started, only the end
    // does.
    const size_t hand = log.find("received 1127");
    ASSERT_NE(hand, std::string::npos) << log;
    EXPECT_EQ(Count(log.substr(hand), "received 274 restore wparam=0xf120"), 1) << log;
    EXPECT_TRUE(LobbyLogHas("client ended with status 1")) << log;
}

TEST_F(ClientEndToEndTest, ReconnectLoginCarriesTheStampAndTheTicket) {
    const int port = StartServer(OwnScript("reconnect-ticket.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ExpectScriptPassed(90s);
    EXPECT_EQ(ReadBytes(folder_.File("lobby.log")).find("client ended"), std::string::npos) << "still running";
}

TEST_F(ClientEndToEndTest, RefusedReconnectEndsTheClientWithItsText) {
    const int port = StartServer(OwnScript("reconnect-refused.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ExpectScriptPassed(90s);
    EXPECT_TRUE(ClientSaid("重连服务器失败，退出后请重新入座！"))
        << ReadBytes(folder_.File("client.err")) << ReadBytes(folder_.File("lobby.log")) << ReadBytes(folder_.File("record"));
}

// The script's last accept ran out of time and nothing before it failed: no second connection
// reached the server.
void ExpectNoSecondConnection(Rig& rig, const std::string& script) {
    int last_accept = 0;
    int number = 0;
    std::istringstream lines(ReadBytes(script));
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.rfind("accept", 0) == 0) last_accept = number;
    }
    const std::optional<int> status = rig.server_->Wait(60s);
    const std::string record = rig.Record();
    EXPECT_EQ(status, 1) << record;
    EXPECT_EQ(Rig::Count(record, "FAILED at line"), 1) << record;
    EXPECT_NE(record.find("FAILED at line " + std::to_string(last_accept) + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("no client connected within the timeout"), std::string::npos) << record;
    EXPECT_EQ(record.find("connection 2 accepted"), std::string::npos) << record;
}

// A second after the server dropped a seated client the lobby orders it to leave, and it
// answers that it has: that ends the reconnection. With the server still there no new
// connection reaches it; with the server gone no failed attempt is said. Either way the client
// stays running for the lobby. (That the attempts would have run out a minute later, with their
// box and the program's end, is ReconnectTest's, on virtual time.)
TEST_F(ClientEndToEndTest, ALeaveAfterTheConnectionDroppedEndsTheReconnection) {
    const std::string script = OwnScript("dropped-then-left.script");
    Rig gone;
    struct Case {
        const char* name;
        Rig* rig;
        bool server_up;
        size_t lines_before_the_leave = 0;
        std::chrono::steady_clock::time_point left{};
    };
    Case cases[] = {{"the server up", this, true}, {"the server gone", &gone, false}};
    for (Case& c : cases) {
        const int port = c.rig->StartServer(script);
        ASSERT_NE(port, 0);
        c.rig->StartLobby({"--server-port", std::to_string(port)});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.rig->ReachedNote("dropped", 90s)) << ReadBytes(c.rig->folder_.File("client.err"));
        if (!c.server_up) c.rig->server_.reset();  // its port with it: an attempt would be refused
        c.lines_before_the_leave = c.rig->ProgramLines().size();
        c.rig->Lobby("post connected");
        c.left = std::chrono::steady_clock::now();
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig& rig = *c.rig;
        EXPECT_TRUE(rig.LobbyLogHas("received 1024")) << ReadBytes(rig.folder_.File("lobby.log"));
        if (c.server_up) {
            ExpectNoSecondConnection(rig, script);
        } else {
            // Each failed attempt would be said; the first would come 3 s after the leave.
            const auto limit =
                std::chrono::duration_cast<std::chrono::milliseconds>(c.left + 10s - std::chrono::steady_clock::now());
            EXPECT_FALSE(WaitFor([&] { return rig.ProgramLines().size() > c.lines_before_the_leave; }, limit))
                << "an attempt was made:\n" << ReadBytes(rig.folder_.File("client.err"));
        }
        rig.Lobby("post busy");
        EXPECT_TRUE(rig.LobbyLogHasTimes("received 1024", 2)) << "still there for the lobby";
        EXPECT_EQ(ReadBytes(rig.folder_.File("lobby.log")).find("client ended"), std::string::npos)
            << ReadBytes(rig.folder_.File("lobby.log"));
    }
}

// The line just before the box's own line `hovk: <text>`, and how many lines name `what`.
struct SaidBeforeBox {
    std::string line;
    int naming = 0;
};
SaidBeforeBox LineBeforeBox(const std::vector<std::string>& lines, const std::string& text, const std::string& what) {
    SaidBeforeBox said;
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i] == "hovk: " + text) said.line = lines[i - 1];
    for (const std::string& line : lines) said.naming += line.find(what) != std::string::npos ? 1 : 0;
    return said;
}

// Each refusal is said in one line that names the proxy and the cause, then in the box's line.
TEST_F(ClientEndToEndTest, ScriptedProxyRefusingEachStep) {
    struct Case {
        const char* fail;
        const char* text;
        const char* cause;
    };
    const Case cases[] = {
        {"method", "请求代理失败！", "the proxy takes neither no authentication nor a user name and password"},
        {"auth", "代理服务器用户验证失败！", "the proxy refused the user name and password (status 1)"},
        {"connect", "通过代理连接主站失败！", "the proxy refused the CONNECT to 127.0.0.1:5000: connection refused (reply 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        const int port = StartServer(Script("socks5-refused.script"), {std::string("FAIL=") + c.fail});
        ASSERT_NE(port, 0);
        const std::string proxy = "127.0.0.1:" + std::to_string(port);
        StartLobby({"--server-port", "5000", "--socks5", proxy, "--proxy-user", "u", "--proxy-password", "p"});
        ExpectScriptPassed();
        ASSERT_TRUE(ClientSaid(c.text));
        const SaidBeforeBox said = LineBeforeBox(ProgramLines(), c.text, proxy);
        EXPECT_EQ(said.line, "hovk: " + proxy + ": " + c.cause) << ReadBytes(folder_.File("client.err"));
        EXPECT_EQ(said.naming, 1) << ReadBytes(folder_.File("client.err"));
    }
}

// A server the CONNECT cannot name (0.0.0.0, which is no destination, or a name without an IPv4
// address) is known before the proxy is greeted: the scripted proxy sees no connection at all,
// and the client says why in one line, then in the box's line of a refused CONNECT.
TEST_F(ClientEndToEndTest, AProxiedServerTheConnectCannotNameNeverReachesTheProxy) {
    struct Case {
        const char* host;
        const char* cause;
    };
    const Case cases[] = {
        {"0.0.0.0", "hovk: 0.0.0.0:5000: the server's address 0.0.0.0 is no destination"},
        {"0", "hovk: 0:5000: the server's address 0.0.0.0 is no destination"},
        {"no-such-host.invalid", "hovk: no-such-host.invalid:5000: the server has no IPv4 address for the proxy to connect to: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        testing::WriteBytes(folder_.File("proxy.script"), "accept timeout=600000\n");
        const int port = StartServer(folder_.File("proxy.script"));
        ASSERT_NE(port, 0);
        StartLobby({"--server-host", c.host, "--server-port", "5000", "--socks5", "127.0.0.1:" + std::to_string(port)});
        ASSERT_TRUE(ClientSaid("hovk: 通过代理连接主站失败！\n"));
        // The start is over once the client answers the lobby; the proxy would have been reached by then.
        ASSERT_TRUE(WaitFor([&] {
            Lobby("post busy");
            return LobbyLogHas("received 1024", 1s);
        }, 30s));
        EXPECT_EQ(Record().find("accepted"), std::string::npos) << Record();
        const SaidBeforeBox said =
            LineBeforeBox(ProgramLines(), "通过代理连接主站失败！", std::string(c.host) + ":5000");
        EXPECT_TRUE(said.line.starts_with(c.cause)) << ReadBytes(folder_.File("client.err"));
        EXPECT_EQ(said.naming, 1) << ReadBytes(folder_.File("client.err"));
        EndLobby();
    }
}

// An attempt that fails, on either path, leaves no login under way: the lobby's "leave if
// possible" is then answered "left" (1024), as for any client that is not logging in, and not
// "logging in" (1126).
TEST_F(ClientEndToEndTest, LeaveIfPossibleAfterAFailedAttemptIsAnsweredLeft) {
    for (bool proxied : {false, true}) {
        SCOPED_TRACE(proxied ? "a CONNECT the proxy refuses" : "a dead port, ordered by the lobby");
        // A port that is bound but not listening, held for the case.
        const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = LoopbackAddress(0);
        ASSERT_EQ(::bind(held, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);
        const std::string dead = std::to_string(ntohs(address.sin_port));
        // The start is over (the client takes the lobby's messages) once it answers the lobby.
        auto started = [&] {
            return WaitFor([&] {
                Lobby("post busy");
                return LobbyLogHas("received 1024", 1s);
            }, 30s);
        };
        if (proxied) {
            // The login is under way once the proxy is reached; the refused CONNECT ends it.
            const int port = StartServer(Script("socks5-refused.script"), {"FAIL=connect"});
            ASSERT_NE(port, 0);
            StartLobby({"--server-port", dead, "--socks5", "127.0.0.1:" + std::to_string(port), "--proxy-user", "u",
                        "--proxy-password", "p"});
            ExpectScriptPassed();
            ASSERT_TRUE(ClientSaid("hovk: 通过代理连接主站失败！\n"));
            ASSERT_TRUE(started());
        } else {
            const std::string line = "hovk: 127.0.0.1:" + dead + ": Connection refused\n";
            StartLobby({"--server-port", dead});
            ASSERT_TRUE(ClientSaid(line));
            ASSERT_TRUE(started());
            Lobby("post enter");
            ASSERT_TRUE(WaitFor([&] { return Count(ReadBytes(folder_.File("client.err")), line) == 2; }, 60s))
                << "the ordered attempt failed\n" << ReadBytes(folder_.File("client.err"));
        }
        const int left_before = Count(ReadBytes(folder_.File("lobby.log")), "received 1024");
        Lobby("post connected");
        EXPECT_TRUE(LobbyLogHasTimes("received 1024", left_before + 1)) << ReadBytes(folder_.File("lobby.log"));
        const std::string log = ReadBytes(folder_.File("lobby.log"));
        EXPECT_EQ(Count(log, "received 1126"), 0) << log;
        EndLobby();
        ::close(held);
    }
}

// The server named by its host name, on a port in the upper half: the CONNECT request names
// its IPv4 address and that port, as the scripted proxy reads them.
TEST_F(ClientEndToEndTest, AProxiedServerNamedByItsHostNameIsReachedAtItsAddressAndPort) {
    const int port = StartServer(Script("socks5-login.script"), {"TARGET=127.0.0.1:40000"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-host", "localhost", "--server-port", "40000", "--socks5", "127.0.0.1:" + std::to_string(port),
                "--proxy-user", "proxyuser", "--proxy-password", "proxypass"});
    ExpectScriptPassed();
    EXPECT_NE(Record().find("connect to 127.0.0.1:40000"), std::string::npos) << Record();
}

// Nothing listens where the client connects straight to: each attempt says so, one line naming
// the server and the reason, and the client stays for the lobby's next order.
TEST_F(ClientEndToEndTest, ADirectConnectionThatFailsIsSaidOncePerAttempt) {
    // A port that is bound but not listening, held for the whole test.
    const int held = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    ASSERT_EQ(::bind(held, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string line = "hovk: 127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + ": Connection refused\n";
    StartLobby({"--server-port", std::to_string(ntohs(address.sin_port))});
    ASSERT_TRUE(ClientSaid(line));
    // The start is over once the client answers the lobby; heartbeat ticks since then add nothing.
    ASSERT_TRUE(WaitFor([&] {
        Lobby("post busy");
        return LobbyLogHas("received 1024", 1s);
    }, 30s));
    ASSERT_TRUE(LobbyLogHasTimes("received 22", 10)) << "two seconds of the login step";
    EXPECT_EQ(Count(ReadBytes(folder_.File("client.err")), line), 1);
    const int asked = Count(ReadBytes(folder_.File("lobby.log")), "received 22");
    Lobby("post enter");
    ASSERT_TRUE(LobbyLogHasTimes("received 22", asked + 10)) << "two more seconds";
    EXPECT_EQ(Count(ReadBytes(folder_.File("client.err")), line), 2) << ReadBytes(folder_.File("client.err"));
    ::close(held);
}

// The table server plays the proxy and sends every reply a byte at a time: the client puts
// each reply together before it judges it, then logs in through the tunnel.
TEST_F(ClientEndToEndTest, ScriptedProxySendingItsRepliesInPieces) {
    const int port = StartServer(Script("socks5-login.script"), {"SPLIT=50"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", "5000", "--socks5", "127.0.0.1:" + std::to_string(port), "--proxy-user", "proxyuser",
                "--proxy-password", "proxypass"});
    ExpectScriptPassed();
    EXPECT_TRUE(LobbyLogHas("received 771"));
    EXPECT_EQ(ReadBytes(folder_.File("client.err")).find("代理"), std::string::npos) << "no proxy failure";
}

// A server that overfills the receive ring in one write ends the client: a status other than
// 0 and one line that says why.
TEST_F(ClientEndToEndTest, AnOverflowingWriteEndsTheClientWithItsReason) {
    std::string script = "accept\nexpect cmd=18\nsend cmd=18 p3=1 stamp=0x0101\n";
    for (int i = 0; i < 127; ++i) script += "queue cmd=8 stamp=0x0202\n";
    script += "send cmd=8 stamp=0x0202\nexpect-close\n";
    testing::WriteBytes(folder_.File("overflow.script"), script);
    const int port = StartServer(folder_.File("overflow.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ExpectScriptPassed();
    ASSERT_TRUE(LobbyLogHas("client ended")) << ReadBytes(folder_.File("lobby.log"));
    EXPECT_TRUE(LobbyLogHas("client ended with status 1")) << ReadBytes(folder_.File("lobby.log"));
    const std::string said = ReadBytes(folder_.File("client.err"));
    EXPECT_EQ(Count(said, "hovk: the receive buffer overflowed\n"), 1) << said;
}

// A proxy kind that is not exactly 0 or 5 opens no connection at all: neither to the game
// server nor to the proxy.
TEST_F(ClientEndToEndTest, AMalformedProxyKindConnectsNowhere) {
    // Two listeners the client could reach: the game server's port and the proxy's.
    auto listen_on_free_port = [](int& port) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            port = RandomPort();
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = LoopbackAddress(port);
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0)
                return fd;
            ::close(fd);
        }
        return -1;
    };
    int server_port = 0, proxy_port = 0;
    const int server = listen_on_free_port(server_port);
    const int proxy = listen_on_free_port(proxy_port);
    ASSERT_GE(server, 0);
    ASSERT_GE(proxy, 0);
    for (const char* kind : {"5.0", "5x", "socks5", "0.0", ""}) {
        SCOPED_TRACE(std::string("\"") + kind + "\"");
        StartLobby({"--server-port", std::to_string(server_port), "--socks5", "127.0.0.1:" + std::to_string(proxy_port),
                    "--proxy-kind", kind});
        EXPECT_TRUE(ClientSaid("no connection is opened"));
        // The start is over once the client answers the lobby; a connection would be made by then.
        ASSERT_TRUE(WaitFor([&] {
            Lobby("post busy");
            return LobbyLogHas("received 1024", 1s);
        }, 30s));
        for (const int listener : {server, proxy}) {
            pollfd waiting{listener, POLLIN, 0};
            EXPECT_EQ(::poll(&waiting, 1, 0), 0) << "a connection came";
        }
        EndLobby();
    }
    ::close(server);
    ::close(proxy);
}

// A server that sends a message every 50 ms for 30 s: the client works them off as they come
// (the keep-alives carry ever newer stamps) and stays connected to the end.
TEST_F(ClientEndToEndTest, AMessageEveryFiftyMillisecondsForThirtySeconds) {
    constexpr int Messages = 600;
    std::string script = "accept\nexpect cmd=18\nsend cmd=18 p3=1 stamp=0x0001\nignore cmd=24\n";
    for (int i = 2; i <= Messages; ++i) script += "send cmd=8 stamp=" + std::to_string(i) + "\npause 50\n";
    // The stream gains on the heartbeat a little; the last stamp comes back within seconds.
    script += "expect cmd=24 stamp=" + std::to_string(Messages) + " timeout=20000\nclose\n";
    testing::WriteBytes(folder_.File("stream.script"), script);
    const int port = StartServer(folder_.File("stream.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ExpectScriptPassed(120s);
    // Every keep-alive carried a newer stamp than the one before.
    const std::string record = ReadBytes(folder_.File("record"));
    std::vector<int> stamps;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        // The client's messages: "C <time> conn 1 msg N cmd=24 (CmdKeepAlive) ... stamp=0x...."
        if (!line.starts_with("C ") || line.find(" cmd=24 ") == std::string::npos) continue;
        const size_t stamp = line.find("stamp=0x");
        if (stamp != std::string::npos) stamps.push_back(std::stoi(line.substr(stamp + 8, 4), nullptr, 16));
    }
    ASSERT_GE(stamps.size(), 5u) << record.substr(0, 2000);
    for (size_t i = 1; i < stamps.size(); ++i) EXPECT_GT(stamps[i], stamps[i - 1]) << "keep-alive " << i;
    EXPECT_EQ(ReadBytes(folder_.File("lobby.log")).find("client ended"), std::string::npos) << "still running";
}

// Each reconnection's first frame is the reconnect login, whatever the keep-alive queued
// during the outage. Four clients side by side, five reconnections each.
TEST_F(ClientEndToEndTest, TheReconnectLoginIsTheFirstFrameEveryTime) {
    constexpr int Tries = 5;
    std::string script = "accept\nexpect cmd=18\nsend cmd=18 p3=1 stamp=0x0a0b\nignore cmd=24\n"
                         "send cmd=16 seat=1 p3=2 ticket=7 stamp=0x0c0d\n";
    for (int i = 0; i < Tries; ++i) {
        // Long enough for a keep-alive or two to fall due, then the connection is lost.
        script += "pause 6000\ndrop\nignore none\naccept timeout=60000\nexpect cmd=28 ticket=7\n"
                  "send cmd=29 p3=1 stamp=0x0c0d\nignore cmd=24\n";
    }
    script += "close\n";
    Rig others[3];
    std::vector<Rig*> rigs{this, &others[0], &others[1], &others[2]};
    for (Rig* rig : rigs) {
        testing::WriteBytes(rig->folder_.File("reconnect.script"), script);
        const int port = rig->StartServer(rig->folder_.File("reconnect.script"));
        ASSERT_NE(port, 0);
        rig->StartLobby({"--server-port", std::to_string(port)});
    }
    for (Rig* rig : rigs) rig->ExpectScriptPassed(180s);
}

// A proxy that accepts and then says nothing, or half a reply: the failure text comes once
// the handshake's bound has passed, not never.
TEST_F(ClientEndToEndTest, ASilentOrHalfAnsweringProxyFailsWithinTwelveSeconds) {
    struct Case {
        const char* name;
        const char* steps;
        const char* text;
    };
    const Case cases[] = {
        {"silent", "accept\nexpect-bytes 05020002\npause 20000\n", "请求代理失败！"},
        {"half a method reply", "accept\nexpect-bytes 05020002\nsend-bytes 05\npause 20000\n", "请求代理失败！"},
        {"half a connect reply",
         "accept\nexpect-bytes 05020002\nsend-bytes 0500\nexpect-bytes 050100017f0000011388\n"
         "send-bytes 050000017f\npause 20000\n",
         "通过代理连接主站失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteBytes(folder_.File("proxy.script"), c.steps);
        const int port = StartServer(folder_.File("proxy.script"));
        ASSERT_NE(port, 0);
        StartLobby({"--server-port", "5000", "--socks5", "127.0.0.1:" + std::to_string(port)});
        // A start on a busy machine, the sanitizer build's above all, takes a while.
        ASSERT_TRUE(WaitFor([&] { return ReadBytes(folder_.File("record")).find("accepted") != std::string::npos; }, 60s))
            << ReadBytes(folder_.File("lobby.log")) << ReadBytes(folder_.File("client.err"));
        EXPECT_TRUE(ClientSaid(c.text, 12s)) << ReadBytes(folder_.File("record"));
        EndLobby();
    }
}

// A client without a connection whose lobby goes away ends, and says why.
TEST_F(ClientEndToEndTest, AClientWithoutAConnectionEndsWhenItsLobbyGoes) {
    StartLobby({"--server-port", std::to_string(RandomPort()), "--proxy-kind", "7"}, true);
    ASSERT_TRUE(ClientSaid("no connection is opened"));
    ASSERT_TRUE(WaitFor([&] {
        Lobby("post busy");
        return LobbyLogHas("received 1024", 1s);
    }, 30s)) << "the client is up";
    const pid_t client = ClientPid();
    ASSERT_GT(client, 0);
    EndLobby();
    EXPECT_TRUE(ClientSaid("hovk: the lobby window is gone and there is no connection"));
    EXPECT_TRUE(WaitFor([&] { return ::kill(client, 0) != 0; })) << "the client has ended";
    ::kill(client, SIGKILL);  // in case it has not
}

// The signals the kernel has `pid` ignore (field "SigIgn") or catch ("SigCgt"), one bit a
// signal.
uint64_t SignalMask(pid_t pid, const std::string& field) {
    std::istringstream status(ReadBytes("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1), nullptr, 16);
    return 0;
}
uint64_t Bit(int signal) { return uint64_t{1} << (signal - 1); }

// Started as nohup or a script's background job starts it, with a hang-up and an interrupt
// ignored, the client keeps them ignored: seated at its table, it stays there through both,
// connected and answering its lobby, and SIGTERM still shuts it down as ever, with no socket left
// behind and no leave message.
TEST_F(ClientEndToEndTest, AHangUpAndAnInterruptIgnoredAtStartStayIgnoredAndSigtermStillEndsIt) {
    const int port = StartServer(OwnScript("seated-until-the-end.script"));
    ASSERT_NE(port, 0);
    ignored_signals_ = "HUP INT";
    StartLobby({"--server-port", std::to_string(port)});
    ASSERT_TRUE(ReachedNote("seated"));
    const pid_t client = ClientPid();
    ASSERT_GT(client, 0);
    const std::string socket = folder_.File("hovk") + "/" + CaptionSocketName("hovk");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(socket); }, 60s));
    EXPECT_EQ(SignalMask(client, "SigIgn") & (Bit(SIGHUP) | Bit(SIGINT)), Bit(SIGHUP) | Bit(SIGINT));
    EXPECT_EQ(SignalMask(client, "SigCgt") & (Bit(SIGHUP) | Bit(SIGINT) | Bit(SIGTERM)), Bit(SIGTERM));

    ASSERT_EQ(::kill(client, SIGHUP), 0);
    ASSERT_EQ(::kill(client, SIGINT), 0);
    // The lobby's question after them is answered as at a table between hands, and the
    // connection is still open.
    Lobby("post busy");
    EXPECT_TRUE(LobbyLogHas("received 1024")) << ReadBytes(folder_.File("lobby.log"))
                                              << ReadBytes(folder_.File("client.err"));
    EXPECT_EQ(::kill(client, 0), 0) << "still running";
    EXPECT_EQ(Record().find("by the client"), std::string::npos) << Record();

    ASSERT_EQ(::kill(client, SIGTERM), 0);
    ASSERT_TRUE(ClientEnded("ended with status 143")) << ReadBytes(folder_.File("lobby.log"))
                                                       << ReadBytes(folder_.File("client.err"));
    EXPECT_EQ(ProgramLines(), std::vector<std::string>{"hovk: ended by SIGTERM"})
        << ReadBytes(folder_.File("client.err"));
    EXPECT_FALSE(std::filesystem::exists(socket));
    ExpectScriptPassed();
}

// A lobby that sends the same order faster than the client can leave: the client leaves once,
// answers the lobby's question afterwards and is still running.
TEST_F(ClientEndToEndTest, TenThousandLeaveOrdersWhileSeated) {
    const int port = StartServer(OwnScript("seated-until-leave.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ASSERT_TRUE(LobbyLogHasTimes("received 771", 2)) << "the login accepted\n"
                                                     << ReadBytes(folder_.File("lobby.log")) << ReadBytes(folder_.File("client.err"))
                                                     << Record();
    LobbyRepeatedly("post left", 10'000);
    // Every post done (taken or refused by a full socket queue), then one question.
    ASSERT_TRUE(WaitFor([&] {
        const std::string log = ReadBytes(folder_.File("lobby.log"));
        return Count(log, "posted 1024") + Count(log, "post 1024 to") >= 10'000;
    }, 120s));
    ExpectScriptPassed(60s);
    Lobby("post busy");
    EXPECT_TRUE(LobbyLogHas("received 1024", 60s)) << "answered: no hand running";
    EXPECT_EQ(ReadBytes(folder_.File("lobby.log")).find("client ended"), std::string::npos) << "still running";
}

// The proxy accepts no connection (its backlog is full), so every lobby order to connect waits
// for it. Ten thousand of them: the client waits out one at a time and is still there after.
TEST_F(ClientEndToEndTest, TenThousandConnectOrdersWhileTheProxyConnectIsPending) {
    // Nobody listens at first, so the start-up's own attempt fails at once.
    const int proxy_port = RandomPort();
    StartLobby({"--server-port", "5000", "--socks5", "127.0.0.1:" + std::to_string(proxy_port)});
    ASSERT_TRUE(ClientSaid("请求代理失败！", 30s));
    // The client's window takes messages once start-up is over.
    ASSERT_TRUE(WaitFor([&] {
        Lobby("post busy");
        return LobbyLogHas("received 1024", 1s);
    }, 30s));
    const int answers_before = Count(ReadBytes(folder_.File("lobby.log")), "received 1024");

    // Now a listener that takes one connection into its queue and drops every later attempt.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = LoopbackAddress(proxy_port);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << "port taken";
    ASSERT_EQ(::listen(listener, 0), 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    LobbyRepeatedly("post enter", 10'000);
    ASSERT_TRUE(WaitFor([&] {
        const std::string log = ReadBytes(folder_.File("lobby.log"));
        return Count(log, "posted 22") + Count(log, "post 22 to") >= 10'000;
    }, 120s));
    Lobby("post busy");
    EXPECT_TRUE(LobbyLogHasTimes("received 1024", answers_before + 1, 90s)) << "answered: no hand running";
    EXPECT_EQ(ReadBytes(folder_.File("lobby.log")).find("client ended"), std::string::npos) << "still running";
    ::close(filler);
    ::close(listener);
}

// Something that is not the client's socket, under the client's socket name, is not its to
// remove: the client says so and leaves it there.
TEST_F(ClientEndToEndTest, AStrayFileUnderTheClientsSocketNameSurvives) {
    const std::string link_dir = folder_.File("hovk");
    ASSERT_EQ(::mkdir(link_dir.c_str(), 0700), 0);
    const std::string stray = link_dir + "/40820dcc7eb7c5a3";  // the socket name of the caption "hovk"
    testing::WriteBytes(stray, "somebody's notes");
    StartLobby({"--server-port", "5000"});
    EXPECT_TRUE(ClientSaid("is no socket"));
    ASSERT_TRUE(LobbyLogHas("client started"));
    EndLobby();
    struct stat info;
    ASSERT_EQ(::lstat(stray.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadBytes(stray), "somebody's notes");
}

#ifdef HOVK_MICROSOCKS
class MicrosocksTest : public ClientEndToEndTest {
protected:
    // A real SOCKS5 proxy on a free port (RandomPort); its port.
    int StartProxy(const std::vector<std::string>& credentials) {
        return proxy_.Start(HOVK_MICROSOCKS, folder_.File("proxy"), credentials);
    }
    testing::Microsocks proxy_;
};

TEST_F(MicrosocksTest, LoginThroughTheProxyWithoutAndWithUserAndPassword) {
    for (bool with_password : {false, true}) {
        SCOPED_TRACE(with_password);
        const std::vector<std::string> credentials =
            with_password ? std::vector<std::string>{"-u", "proxyuser", "-P", "proxypass"} : std::vector<std::string>{};
        const int proxy = StartProxy(credentials);
        ASSERT_NE(proxy, 0);
        const int port = StartServer(OwnScript("proxied-login.script"));
        ASSERT_NE(port, 0);
        std::vector<std::string> args{"--server-port", std::to_string(port), "--socks5",
                                      "127.0.0.1:" + std::to_string(proxy)};
        if (with_password) args.insert(args.end(), {"--proxy-user", "proxyuser", "--proxy-password", "proxypass"});
        StartLobby(args);
        ExpectScriptPassed();
        EXPECT_TRUE(LobbyLogHas("received 771"));
        proxy_.Stop();
    }
}

// The same leave after the server dropped the client's connection through the proxy: no
// attempt makes a new tunnel, so no reconnect login seats the player again at the table left.
TEST_F(MicrosocksTest, ALeaveAfterTheTunnelDroppedEndsTheReconnection) {
    const int proxy = StartProxy({});
    ASSERT_NE(proxy, 0);
    const std::string script = OwnScript("dropped-then-left.script");
    const int port = StartServer(script);
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port), "--socks5", "127.0.0.1:" + std::to_string(proxy)});
    ASSERT_TRUE(ReachedNote("dropped", 90s)) << ReadBytes(folder_.File("client.err"));
    Lobby("post connected");
    EXPECT_TRUE(LobbyLogHas("received 1024")) << ReadBytes(folder_.File("lobby.log"));
    ExpectNoSecondConnection(*this, script);
    EXPECT_EQ(Record().find("cmd=28"), std::string::npos) << Record();
}

TEST_F(MicrosocksTest, WrongPasswordFailsWithTheSignInText) {
    const int proxy = StartProxy({"-u", "proxyuser", "-P", "proxypass"});
    ASSERT_NE(proxy, 0);
    StartLobby({"--server-port", "5000", "--socks5", "127.0.0.1:" + std::to_string(proxy), "--proxy-user",
                "proxyuser", "--proxy-password", "wrong"});
    EXPECT_TRUE(ClientSaid("代理服务器用户验证失败！"));
}
#endif

}  // namespace
}  // namespace hovk
