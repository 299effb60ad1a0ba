// The SOCKS5 handshake against a proxy played by hand on a loopback socket: the requests on
// the wire, replies split over several reads, the failure texts, and a proxy that never
// accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "connection/Heartbeat.h"
#include "connection/LobbyMessages.h"
#include "connection/Socks5.h"
#include "core/Commands.h"
#include "platform/Text.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

using test::FreshClient;
using test::Line;
using test::LoopbackPeer;
using Bytes = std::vector<uint8_t>;

std::string ProxyLine(int proxy_port, const std::string& user = "", const std::string& password = "",
                      const std::string& server_host = "10.0.0.7", const std::string& server_port = "8000") {
    return Line({"Lee", "pw", server_host, server_port, "Room", "5", "127.0.0.1", std::to_string(proxy_port), user, password,
                 "0", "", "", "0", "0"});
}

// Copies `a` before appending, so neither argument changes and both may be temporaries.
Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

const Bytes ConnectReplyIPv4 = {5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x40};

// A closing newline adds no empty line: "a\nb\n" gives two lines and empty text gives none. A
// blank line in the middle does count, so a stray one fails the size check in ExpectCauseThenBox.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What the client said about one failure: one line with its cause (beginning with `cause`),
// then the box's own line.
void ExpectCauseThenBox(const std::string& said, const std::string& cause, const std::string& box) {
    const std::vector<std::string> lines = Lines(said);
    // Must be fatal, since the checks below index both lines. It also catches a cause that is
    // missing or said twice.
    ASSERT_EQ(lines.size(), 2u) << "the cause, then the box:\n" << said;
    // Only the beginning is compared, because some causes end in a reason worded by the system.
    // The box's line is compared whole.
    EXPECT_TRUE(lines[0].starts_with(cause)) << lines[0] << "\nexpected it to begin with\n" << cause;
    EXPECT_EQ(lines[1], "hovk: " + box);
}

// How a cause about a reached proxy opens. The port differs from run to run, so the text is built
// from the peer at hand and not written into the case tables.
std::string ProxyAt(const LoopbackPeer& proxy) { return "hovk: 127.0.0.1:" + std::to_string(proxy.Port()) + ": "; }

// Starts the client through `proxy` and takes its greeting.
void StartThrough(FreshClient& fresh, LoopbackPeer& proxy, const std::string& user = "", const std::string& password = "",
                  const std::string& server_host = "10.0.0.7", const std::string& server_port = "8000") {
    // Start gives false here and in the tests whose connection fails alike, so its result does not
    // tell whether the proxy was reached. Accept on the next line does.
    ASSERT_FALSE(fresh.Start(ProxyLine(proxy.Port(), user, password, server_host, server_port)));
    ASSERT_TRUE(proxy.Accept());
    // Version 5, two methods on offer: 0 for no authentication and 2 for user name and password.
    // Both are offered even when the user is empty. Taking these four bytes off the socket also
    // lets the next Receive begin at the next request.
    EXPECT_EQ(proxy.Receive(4), (Bytes{5, 2, 0, 2}));
}

// The proxy answers; the client takes the bytes in, or moves on without them.
void Reply(FreshClient& fresh, LoopbackPeer& proxy, const Bytes& bytes) {
    const GameState& state = fresh.client.state;
    // Worked out before the send, because Deliver runs the client and moves the index. With one
    // byte already held and one more sent, the wait is for index 2.
    const int32_t expected = state.ProxyWriteIndex + static_cast<int32_t>(bytes.size());
    // A copy, while `state` is a reference: the wait below compares the live step with the one
    // before the reply.
    const ProxyStep proxy_state = state.ProxyState;
    proxy.Send(bytes);
    // The byte count alone would not do as the end of the wait. A reply that completes a step can
    // move the handshake on, finish it or close the socket, and any of these ends the wait too.
    fresh.Deliver([&] {
        return state.ProxyWriteIndex >= expected || state.ProxyState != proxy_state || state.ProxyHandshakeDone != False ||
               fresh.client.Main().Winsock1.State() != SocketState::Connected;
    });
}

// GoogleTest builds a new fixture for each TEST_F, so every test here gets its own client. The
// table tests below use plain TEST and make a FreshClient per case instead, as one fixture would
// carry state from case to case.
class Socks5Test : public ::testing::Test {
protected:
    GameState& state() { return fresh.client.state; }
    const std::vector<MessageBoxRecord>& Boxes() { return fresh.platform.message_boxes; }

    FreshClient fresh;
};

TEST_F(Socks5Test, NoAuthenticationTunnelWithTheReplySplitAcrossReads) {
    LoopbackPeer proxy;
    StartThrough(fresh, proxy);
    EXPECT_FALSE(fresh.client.Main().TimerBong.Enabled()) << "not before the tunnel is up";
    Reply(fresh, proxy, {5});
    EXPECT_EQ(state().ProxyState, ProxyStep::GreetingSent) << "half a reply is not judged";
    Reply(fresh, proxy, {0});
    EXPECT_EQ(proxy.Receive(10), (Bytes{5, 1, 0, 1, 10, 0, 0, 7, 31, 64}));

    // The CONNECT reply in three pieces, the last one followed by the game's first bytes.
    WireMessage first = test::ServerMessage(CmdSeatName, 1, {0, 1});
    // The pieces are 2, 4 and 4 bytes, ten in all. The address type, which settles how long the
    // reply is, arrives only in the second piece.
    Reply(fresh, proxy, {5, 0});
    Reply(fresh, proxy, {0, 1, 127, 0});
    EXPECT_EQ(state().ProxyHandshakeDone, False);
    EXPECT_TRUE(proxy.Quiet(50)) << "no login before the whole reply";
    // Four bytes finish the reply and 100 bytes of a game message follow in the same send. Those
    // must not be dropped or read as part of the handshake, and they end up at the start of the
    // receive ring.
    Reply(fresh, proxy, Concat({0, 1, 0x1F, 0x40}, Bytes(first.begin(), first.begin() + 100)));
    ASSERT_EQ(state().ProxyHandshakeDone, True);

    // The login must be the next thing on the wire after the CONNECT, which was taken off above.
    EXPECT_EQ(proxy.ReceiveMessage(), state().LoginMessage);
    EXPECT_EQ(state().LoginMessage[3], CmdLogin);
    EXPECT_TRUE(fresh.client.Main().TimerBong.Enabled());
    EXPECT_EQ(fresh.client.Main().Sysmsg(0).List(0), "连接代理服务器成功！");
    EXPECT_EQ(state().ReceiveWriteIndex, 100) << "the game's bytes behind the reply";
    EXPECT_EQ(std::vector<uint8_t>(state().ReceiveRing.begin(), state().ReceiveRing.begin() + 100),
              Bytes(first.begin(), first.begin() + 100));
    // Exactly one connected message reaches the lobby. The game message is still incomplete at
    // this point, so it adds none of its own.
    fresh.Deliver([&] { return !fresh.lobby.messages.empty(); });
    EXPECT_EQ(fresh.lobby.messages, (std::vector<uint32_t>{LobbyMsgConnected}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Socks5Test, UserAndPasswordGoAsTheirGbkBytes) {
    LoopbackPeer proxy;
    StartThrough(fresh, proxy, "张三", "pw");
    Reply(fresh, proxy, {5, 2});
    const std::string user = Utf8ToGbk("张三");
    // Version 1 of the sign-in, then the user's length in bytes: the two characters are 4 bytes in
    // GBK, where UTF-8 would take 6. With the password's length and its two letters the request is
    // 1 + 1 + 4 + 1 + 2 = 9 bytes.
    Bytes expected{1, 4};
    expected.insert(expected.end(), user.begin(), user.end());
    expected.insert(expected.end(), {2, 'p', 'w'});
    EXPECT_EQ(proxy.Receive(expected.size()), expected);
    // The sign-in answer carries its own version, 1 and not 5, and status 0 for success. The
    // CONNECT may follow only after it.
    Reply(fresh, proxy, {1, 0});
    EXPECT_EQ(proxy.Receive(10), (Bytes{5, 1, 0, 1, 10, 0, 0, 7, 31, 64}));
    Reply(fresh, proxy, ConnectReplyIPv4);
    EXPECT_EQ(state().ProxyHandshakeDone, True);
    EXPECT_EQ(proxy.ReceiveMessage(), state().LoginMessage);
}

// The login through the tunnel is watched as a direct one is: no answer in 30 s is said once,
// and so is the tunnel closing before the answer.
TEST(Socks5TunnelTest, ALoginLeftUnansweredIsSaid) {
    for (bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "the tunnel closes" : "no answer");
        FreshClient fresh;
        LoopbackPeer proxy;
        // An ASSERT inside a helper returns from that helper alone. This wrapper carries the
        // failure up, so the case does not go on with a proxy that was never accepted.
        ASSERT_NO_FATAL_FAILURE(StartThrough(fresh, proxy));
        Reply(fresh, proxy, {5, 0});
        // Takes the ten bytes of the CONNECT off the socket, so that ReceiveMessage below begins
        // at the login.
        proxy.Receive(10);
        Reply(fresh, proxy, ConnectReplyIPv4);
        ASSERT_TRUE(proxy.ReceiveMessage());
        ::testing::internal::CaptureStderr();
        if (closes) {
            proxy.Drop();
            // The client has to notice the closed socket before the clock is moved, or the silence
            // would be judged while the connection still counts as open.
            fresh.Deliver([&] { return fresh.client.Main().Winsock1.State() != SocketState::Connected; });
        }
        // Half a second short of the bound: an open tunnel must still have said nothing, while a
        // closed one must already have been reported.
        fresh.platform.loop().AdvanceBy(LoginAnswerWaitMs - 500);
        const std::string at_once = ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        // Takes the total to 59.5 s for a 30 s wait, well past the bound. For the closed tunnel
        // this shows that the close ended the watch and no second complaint follows.
        fresh.platform.loop().AdvanceBy(LoginAnswerWaitMs);
        const std::string later = ::testing::internal::GetCapturedStderr();
        // Compared whole, so a line said twice fails as much as a missing one.
        EXPECT_EQ(at_once, closes ? "hovk: 10.0.0.7:8000: the connection closed before the login was answered\n" : "");
        EXPECT_EQ(later, closes ? "" : "hovk: 10.0.0.7:8000: no answer to the login 30 s after it went out; still waiting\n");
        EXPECT_TRUE(fresh.platform.message_boxes.empty());
    }
}

TEST(Socks5RequestTest, RequestsOnTheWire) {
    // Version 1, length 2, the letters a and b, then length 0 for the password. An empty password
    // still has its length byte.
    EXPECT_EQ(ProxySignInRequest("ab", ""), (Bytes{1, 2, 97, 98, 0}));
    // Lengths travel in a single byte, so 255 is the most a field can hold. 300 letters become
    // 255: version, length and 255 bytes, then length 1 and one letter, 259 in all.
    EXPECT_EQ(ProxySignInRequest(std::string(300, 'u'), "p").size(), 3u + 255 + 1) << "each cut to 255 bytes";
    EXPECT_EQ(ProxyConnectRequest({10, 0, 0, 7}, 8000), (Bytes{5, 1, 0, 1, 10, 0, 0, 7, 31, 64}));
    // 40000 is 0x9C40, above 32767, so it would turn negative in a signed 16-bit number. The high
    // byte goes first.
    EXPECT_EQ(ProxyConnectRequest({127, 0, 0, 1}, 40000), (Bytes{5, 1, 0, 1, 127, 0, 0, 1, 0x9C, 0x40}));
    EXPECT_EQ(ProxyConnectRequest({192, 168, 255, 1}, 65535), (Bytes{5, 1, 0, 1, 192, 168, 255, 1, 0xFF, 0xFF}));
}

// The CONNECT names the server by its IPv4 address, a name resolved first, and by its port
// whatever half of the range it is in. A server the CONNECT cannot name (a name without an IPv4
// address, an address in 0.0.0.0/8, which is no destination, a port field that is not a port)
// is known before the proxy is greeted: the proxy gets no connection at all, the step fails as a
// refused CONNECT does, and one line before the box says why.
TEST(Socks5ConnectTest, NamesTheServersAddressAndPortOrFailsWithoutReachingTheProxy) {
    struct Case {
        const char* name;
        std::string host, port;
        Bytes address_and_port;  // the CONNECT's bytes 4..9; none: no connection to the proxy
        std::string cause;       // how the line before the box begins
    };
    const std::string no_address = ": the server has no IPv4 address for the proxy to connect to: ";
    const Case cases[] = {
        {"a dotted address", "10.0.0.7", "8000", {10, 0, 0, 7, 0x1F, 0x40}, ""},
        {"a port in the upper half", "127.0.0.1", "40000", {127, 0, 0, 1, 0x9C, 0x40}, ""},
        {"a host name", "localhost", "65535", {127, 0, 0, 1, 0xFF, 0xFF}, ""},
        {"a name that does not resolve", "no-such-host.invalid", "8000", {}, "hovk: no-such-host.invalid:8000" + no_address},
        {"no name at all", "", "8000", {}, "hovk: :8000" + no_address + "no host is named"},
        {"the unspecified address", "0.0.0.0", "8000", {},
         "hovk: 0.0.0.0:8000: the server's address 0.0.0.0 is no destination"},
        {"a name for it", "0", "8000", {}, "hovk: 0:8000: the server's address 0.0.0.0 is no destination"},
        {"another address of this network", "0.1.2.3", "40000", {},
         "hovk: 0.1.2.3:40000: the server's address 0.1.2.3 is no destination"},
        {"a port that is not one", "10.0.0.7", "abc", {}, "hovk: the server port \"abc\" is not a port from 1 to 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        LoopbackPeer proxy;
        ::testing::internal::CaptureStderr();
        if (!c.address_and_port.empty()) {
            ASSERT_NO_FATAL_FAILURE(StartThrough(fresh, proxy, "", "", c.host, c.port));
            Reply(fresh, proxy, {5, 0});
            // The CONNECT's fixed first four bytes are the same for each case; only the address
            // and port come from the table.
            EXPECT_EQ(proxy.Receive(10), Concat({5, 1, 0, 1}, c.address_and_port));
            // Taking the text also ends the capture. GoogleTest allows one stderr capture at a
            // time, so this must happen before the `continue` leads to the next case.
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
            EXPECT_TRUE(fresh.platform.message_boxes.empty());
            continue;
        }
        // StartThrough cannot be used here: it insists that the proxy accepts a connection and
        // receives a greeting.
        ASSERT_FALSE(fresh.Start(ProxyLine(proxy.Port(), "", "", c.host, c.port)));
        ExpectCauseThenBox(::testing::internal::GetCapturedStderr(), c.cause, "通过代理连接主站失败！");
        ASSERT_EQ(fresh.platform.message_boxes.size(), 1u);
        EXPECT_EQ(fresh.platform.message_boxes[0].text, "通过代理连接主站失败！");
        EXPECT_EQ(fresh.client.Main().Winsock1.State(), SocketState::Closed);
        EXPECT_FALSE(fresh.client.Main().TimerBong.Enabled());
        // Looked at last, after Start has returned and the socket is closed, so a connection made
        // at any time during the start would be waiting in the listener's queue.
        EXPECT_FALSE(proxy.Accept(200)) << "the proxy was reached";
    }
}

TEST(Socks5FailureTest, EachStepFailsWithItsTextAndClosesTheSocket) {
    struct Case {
        const char* name;
        // An empty entry stands for the proxy hanging up at that point.
        std::vector<Bytes> replies;  // after the greeting
        std::string text;
        std::string cause;  // after the proxy's host and port
    };
    // The box's text follows the step that failed: greeting, sign-in or CONNECT. The cause tells
    // apart the ways one step can fail. {4, 0} as a CONNECT answer is only two bytes long, yet its
    // version is enough to fail it without waiting for ten.
    const Case cases[] = {
        {"no acceptable method", {{5, 0xFF}}, "请求代理失败！",
         "the proxy takes neither no authentication nor a user name and password"},
        {"a method not offered", {{5, 1}}, "请求代理失败！", "the proxy chose method 1, which was not offered"},
        {"not a SOCKS5 proxy", {{4, 0}}, "请求代理失败！", "the answer to the greeting is not SOCKS5 (version 4)"},
        {"wrong password", {{5, 2}, {1, 1}}, "代理服务器用户验证失败！",
         "the proxy refused the user name and password (status 1)"},
        {"a sign-in answer of another version", {{5, 2}, {5, 0}}, "代理服务器用户验证失败！",
         "the answer to the user name and password is not of version 1 (5)"},
        {"connect refused", {{5, 0}, {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}}, "通过代理连接主站失败！",
         "the proxy refused the CONNECT to 10.0.0.7:8000: connection refused (reply 5)"},
        {"connect refused with a code RFC 1928 lacks", {{5, 0}, {5, 42, 0, 1, 0, 0, 0, 0, 0, 0}}, "通过代理连接主站失败！",
         "the proxy refused the CONNECT to 10.0.0.7:8000: reply 42"},
        {"connect reply of another version", {{5, 0}, {4, 0}}, "通过代理连接主站失败！",
         "the answer to the CONNECT is not SOCKS5 (version 4)"},
        {"an address type that does not exist", {{5, 0}, {5, 0, 0, 9, 0}}, "通过代理连接主站失败！",
         "the answer to the CONNECT has address type 9, which SOCKS5 lacks"},
        {"the proxy hangs up during sign-in", {{5, 2}, {}}, "代理服务器用户验证失败！",
         "the proxy closed the connection before the answer to the user name and password"},
        {"the proxy hangs up before its first reply", {{}}, "请求代理失败！",
         "the proxy closed the connection before the answer to the greeting"},
        {"the proxy hangs up while the connect is pending", {{5, 0}, {}}, "通过代理连接主站失败！",
         "the proxy closed the connection before the answer to the CONNECT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        LoopbackPeer proxy;
        ::testing::internal::CaptureStderr();
        // A user and password are given so that the cases choosing method 2 have something to sign
        // in with. Where the proxy chooses method 0 they go unused.
        ASSERT_NO_FATAL_FAILURE(StartThrough(fresh, proxy, "u", "p"));
        for (const Bytes& reply : c.replies) {
            if (reply.empty()) {
                proxy.Drop();
            } else {
                proxy.Send(reply);
            }
            // The last reply must bring the box and gets up to 5000 for it. An earlier one must
            // not, so its wait is expected to run out and is kept to 200. The replies are compared
            // by value, so an earlier one equal to the last would get the long wait too.
            fresh.Deliver([&] { return !fresh.platform.message_boxes.empty(); }, reply == c.replies.back() ? 5000 : 200);
            // Takes the client's next request off the socket, so that ClosedByClient below does
            // not find it there. Connected comes first because a hang-up is an empty reply, and
            // reply[0] would then read past its end.
            if (proxy.Connected()) proxy.Receive(reply[0] == 5 && reply[1] == 2 ? 6 : 10, 100);
        }
        ExpectCauseThenBox(::testing::internal::GetCapturedStderr(), ProxyAt(proxy) + c.cause, c.text);
        ASSERT_EQ(fresh.platform.message_boxes.size(), 1u);
        EXPECT_EQ(fresh.platform.message_boxes[0].text, c.text);
        EXPECT_EQ(fresh.client.Main().Winsock1.State(), SocketState::Closed);
        EXPECT_FALSE(fresh.client.Main().TimerBong.Enabled());
        // After a hang-up there is no connection left on the proxy's side to question.
        if (proxy.Connected()) {
            EXPECT_TRUE(proxy.ClosedByClient()) << "and no login";
        }
    }
}

// The handshake as a whole is bounded like the connect: a proxy that goes silent, or sends
// part of a reply and stops, fails the step it stopped at once the bound has passed.
TEST(Socks5FailureTest, ASilentOrHalfAnsweringProxyFailsAfterTheBound) {
    struct Case {
        const char* name;
        std::vector<Bytes> replies;  // after the greeting; the last one is where it stops
        std::string text;
        std::string cause;  // after the proxy's host and port
    };
    // The box names the step that was waiting, not the last one completed. In the last case the
    // method reply is whole and the CONNECT's stops after 5 of its 10 bytes, so the failure is the
    // CONNECT's.
    const Case cases[] = {
        {"silent after the greeting", {}, "请求代理失败！", "the proxy did not send the answer to the greeting within 10 s"},
        {"half a method reply", {{5}}, "请求代理失败！", "the proxy did not send the answer to the greeting within 10 s"},
        {"silent after the sign-in", {{5, 2}}, "代理服务器用户验证失败！",
         "the proxy did not send the answer to the user name and password within 10 s"},
        {"half a connect reply", {{5, 0}, {5, 0, 0, 1, 127}}, "通过代理连接主站失败！",
         "the proxy did not send the answer to the CONNECT within 10 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        LoopbackPeer proxy;
        ::testing::internal::CaptureStderr();
        ASSERT_NO_FATAL_FAILURE(StartThrough(fresh, proxy, "u", "p"));
        for (const Bytes& reply : c.replies) {
            // Reply returns on half an answer as well: the step does not change, but the write
            // index reaches the expected count.
            Reply(fresh, proxy, reply);
            // 64 is more than any request here holds, so one call takes whatever was sent. Its
            // result is not checked.
            proxy.Receive(64, 200);  // the request a whole reply brings
        }
        // The clock is moved to 100 ms short of the bound, then by 200 ms to 100 ms past it, so
        // the failure has to fall between the two looks at the boxes.
        fresh.platform.loop().AdvanceBy(ProxyConnectTimeoutMs - 100);
        EXPECT_TRUE(fresh.platform.message_boxes.empty()) << "not before the bound";
        fresh.platform.loop().AdvanceBy(200);
        ExpectCauseThenBox(::testing::internal::GetCapturedStderr(), ProxyAt(proxy) + c.cause, c.text);
        ASSERT_EQ(fresh.platform.message_boxes.size(), 1u);
        EXPECT_EQ(fresh.platform.message_boxes[0].text, c.text);
        EXPECT_EQ(fresh.client.Main().Winsock1.State(), SocketState::Closed);
        EXPECT_TRUE(proxy.ClosedByClient()) << "and no login";
    }
}

TEST(Socks5FailureTest, AProxyThatNeverAcceptsFailsAfterTheBound) {
    // A listener whose queue is full lets a connection hang in the kernel.
    LoopbackPeer proxy(0);
    // Keeps the sockets open to the end of the test. Closing them early could free places in the
    // queue and let the client's connection through.
    std::vector<test::Fd> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, or the test itself would hang in connect once the queue is full. The
        // result of connect is not looked at, as a pending connection is what is wanted.
        fillers.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        const sockaddr_in address = test::LoopbackAddress(proxy.Port());
        ::connect(fillers.back().get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    FreshClient fresh;
    // Read before Start, which here waits out the bound itself: nothing in this test advances the
    // clock, yet the failure is already there when Start returns.
    const int64_t before = fresh.platform.clock().NowMs();
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(fresh.Start(ProxyLine(proxy.Port())));
    ExpectCauseThenBox(::testing::internal::GetCapturedStderr(),
                       ProxyAt(proxy) + "the proxy did not accept the connection within 10 s", "请求代理失败！");
    EXPECT_GE(fresh.platform.clock().NowMs() - before, ProxyConnectTimeoutMs);
    ASSERT_EQ(fresh.platform.message_boxes.size(), 1u);
    EXPECT_EQ(fresh.platform.message_boxes[0].text, "请求代理失败！");
    EXPECT_EQ(fresh.client.Main().Winsock1.State(), SocketState::Closed);
    EXPECT_TRUE(fresh.client.Main().Visible()) << "the start goes on without a connection";
}

TEST(Socks5FailureTest, AProxyThatRefusesTheConnectionFailsWithTheGreetingText) {
    FreshClient fresh;
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(fresh.Start(ProxyLine(test::RefusingPort())));
    // RefusingPort is asked again for the expected text, so it has to name the same port on both
    // calls. The reason at the end is the system's own text for a refused connection.
    ExpectCauseThenBox(::testing::internal::GetCapturedStderr(),
                       "hovk: 127.0.0.1:" + std::to_string(test::RefusingPort()) +
                           ": the proxy cannot be reached: Connection refused",
                       "请求代理失败！");
    ASSERT_EQ(fresh.platform.message_boxes.size(), 1u);
    EXPECT_EQ(fresh.platform.message_boxes[0].text, "请求代理失败！");
    EXPECT_EQ(fresh.client.Main().Winsock1.State(), SocketState::Closed);
    EXPECT_FALSE(fresh.client.state.ConnectionWatchOn) << "no connection to watch";
    EXPECT_FALSE(fresh.client.Main().TimerBong.Enabled());
}

// A proxy host that leads nowhere is named, with the reason, on a line before the box's; a proxy
// port field that is not a port was said when it was read, and is not said again.
TEST(Socks5FailureTest, AProxyHostThatLeadsNowhereIsNamedWithItsReason) {
    struct Case {
        const char* name;
        std::string host, port;
        std::string cause;  // how the line before the box begins
    };
    // Three causes name host and port and the last names the field alone. Two of them end in ": "
    // because the resolver's reason comes next, and its wording is not fixed.
    const Case cases[] = {
        {"a name that does not resolve", "no-such-host.invalid", "1080",
         "hovk: no-such-host.invalid:1080: the proxy cannot be reached: "},
        {"no name at all", "", "1080", "hovk: :1080: the proxy cannot be reached: no host is named"},
        {"a name that is not ASCII", "代理.invalid", "1080", "hovk: 代理.invalid:1080: the proxy cannot be reached: "},
        {"a port field that is not a port", "127.0.0.1", "abc", "hovk: the proxy port \"abc\" is not a port from 1 to 65535"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        ::testing::internal::CaptureStderr();
        // The line is spelled out because ProxyLine fixes the proxy's host and takes its port as a
        // number, so neither an empty host nor "abc" would fit.
        ASSERT_FALSE(fresh.Start(Line({"Lee", "pw", "10.0.0.7", "8000", "Room", "5", c.host, c.port, "", "", "0", "", "", "0",
                                       "0"})));
        const std::string said = ::testing::internal::GetCapturedStderr();
        ExpectCauseThenBox(said, c.cause, "请求代理失败！");
        // A cause ending in ": " would pass the check above even with nothing behind it. A newline
        // straight after it means the reason is empty, and that fails here. For the causes that
        // are already complete the second half is false and the line checks nothing.
        EXPECT_FALSE(said.starts_with(c.cause + "\n") && c.cause.ends_with(": ")) << "with a reason";
        ASSERT_EQ(fresh.platform.message_boxes.size(), 1u);
        EXPECT_EQ(fresh.client.Main().Winsock1.State(), SocketState::Closed);
    }
}

TEST_F(Socks5Test, AReplyWithNoHandshakeRunningIsIgnored) {
    LoopbackPeer proxy;
    StartThrough(fresh, proxy);
    // Set by hand after the greeting has gone out, so the socket is open while no handshake is
    // running.
    state().ProxyState = ProxyStep::Idle;
    // The same two bytes bring a CONNECT while the greeting is pending. Here they must bring
    // neither a request nor a box, and must leave the step as it was.
    Reply(fresh, proxy, {5, 0});
    EXPECT_TRUE(proxy.Quiet(50));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(state().ProxyState, ProxyStep::Idle);
}

}  // namespace
}  // namespace hovk
