// The Winsock stand-in over real loopback connections, driven by the event loop.
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "support/LoopbackAddress.h"
#include "support/PumpUntil.h"

namespace hovk {
namespace {

using testing::PumpUntil;

// Drives one Winsock through real TCP connections to a listener on the loopback address and
// compares the events, states and bytes that result. SetUp opens the listener and wires the four
// callbacks to append a word to events_, so a test can check the whole sequence at once. Most
// tests begin with ConnectPeer, which hands back the accepted server side for raw system calls,
// while the client's events arrive as PumpUntil or DoEvents turns the loop. TearDown closes
// whatever peers_ holds, so a test that closes a descriptor itself has to remove it from there
// first.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener_, 0);
        // Port 0 lets the kernel pick a free port, so runs in parallel do not collide; getsockname
        // then fills in the number it chose.
        sockaddr_in address = testing::LoopbackAddress(0);
        ASSERT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener_, 8), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);

        socket_.OnConnect = [this] { events_.push_back("connect"); };
        socket_.OnDataArrival = [this](size_t total) {
            events_.push_back("data");
            last_total_ = total;
        };
        socket_.OnClose = [this] { events_.push_back("close"); };
        // The code and text of the error are dropped, so the tests tell errors apart from other
        // events but not from one another.
        socket_.OnError = [this](int, const std::string&) { events_.push_back("error"); };
    }

    void TearDown() override {
        for (int fd : peers_) ::close(fd);
        ::close(listener_);
    }

    // Connects the socket to the listener and returns the server side of the connection.
    int ConnectPeer(const std::string& host = "127.0.0.1") {
        // Connect has to return while the attempt is still pending. The outcome shows up once the
        // loop turns, which is why the state is checked both before and after pumping.
        socket_.Connect(host, port_);
        EXPECT_EQ(socket_.State(), SocketState::Connecting);
        EXPECT_TRUE(PumpUntil(loop_, [&] { return socket_.State() != SocketState::Connecting; }));
        EXPECT_EQ(socket_.State(), SocketState::Connected);
        // The kernel completes the handshake through the listen backlog, so the client can be
        // connected before anyone accepts. The 10 s limit keeps a missing connection from hanging
        // the test in accept4.
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return -1;
        const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        peers_.push_back(peer);
        return peer;
    }

    int Count(const std::string& event) const { return static_cast<int>(std::count(events_.begin(), events_.end(), event)); }

    // Reads `n` bytes at the peer while the loop runs, so queued bytes can flow.
    std::vector<uint8_t> PeerRead(int peer, size_t n) {
        std::vector<uint8_t> got;
        uint8_t buffer[65536];
        PumpUntil(loop_, [&] {
            for (;;) {
                const ssize_t r = ::recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
                // A negative result normally means nothing is waiting right now: the wait ends if
                // n bytes are in, otherwise the loop turns again. Zero is the end of the stream
                // and ends the wait even when short, so callers compare the returned bytes instead
                // of assuming n.
                if (r <= 0) return got.size() >= n || r == 0;
                got.insert(got.end(), buffer, buffer + r);
            }
        });
        return got;
    }

    static void PeerWrite(int peer, const std::vector<uint8_t>& bytes) {
        // The descriptor is blocking, so one send is expected to take the whole buffer.
        // MSG_NOSIGNAL turns a broken connection into a failed assertion instead of a SIGPIPE that
        // kills the test program.
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // Declaration order matters: loop_ is built from clock_ and socket_ from loop_, and
    // destruction runs the other way round.
    SystemClock clock_;
    EventLoop loop_{clock_};
    Winsock socket_{loop_};
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> peers_;
    std::vector<std::string> events_;
    // Byte count passed with the latest data event.
    size_t last_total_ = 0;
};

TEST_F(SocketTest, ConnectsByNameOrAddressAndReportsItFromTheLoop) {
    // localhost may resolve to ::1 first while the server listens on IPv4 only.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        // Both rounds use the same socket, so the first round's connect event has to go before the
        // list is compared again.
        events_.clear();
        const int peer = ConnectPeer(host);
        EXPECT_GE(peer, 0);
        EXPECT_EQ(events_, std::vector<std::string>{"connect"});
        // RemoteHost keeps the text given to Connect, so the second round expects "localhost" and
        // not the address it resolved to.
        EXPECT_EQ(socket_.RemoteHost, host);
        EXPECT_EQ(socket_.RemotePort, port_);
        socket_.Close();
        EXPECT_EQ(socket_.State(), SocketState::Closed);
    }
}

TEST_F(SocketTest, FailedConnectsEndInErrorWithOneEventAfterTheCall) {
    // A port nobody listens on: bound but not listening, and kept for the whole test so that
    // nobody else can take it meanwhile.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = testing::LoopbackAddress(0);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    const int dead_port = ntohs(address.sin_port);
    peers_.push_back(probe);  // closed at the end

    // Cut to 16 bits, 70000 would become 4464 and -5 would become 65531, both usable ports. These
    // two cases therefore need a range check on the full int.
    struct Case {
        const char* name;
        std::string host;
        int port;
    } const cases[] = {
        {"refused", "127.0.0.1", dead_port},
        {"no host", "", port_},
        {"port zero", "127.0.0.1", 0},
        {"port above 65535", "127.0.0.1", 70000},
        {"negative port", "127.0.0.1", -5},
    };
    // One socket runs through the cases in turn, so from the second case on Connect starts from
    // the Error state left by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        socket_.Connect(c.host, c.port);
        EXPECT_TRUE(events_.empty()) << "no event from inside Connect";
        EXPECT_TRUE(PumpUntil(loop_, [&] { return !events_.empty(); }));
        EXPECT_EQ(events_, std::vector<std::string>{"error"});
        EXPECT_EQ(socket_.State(), SocketState::Error);
        EXPECT_FALSE(socket_.SendData(std::vector<uint8_t>{1, 2, 3}));
    }
}

// A name or a dotted address gives its IPv4 address; anything without one gives a reason.
TEST(ResolveIPv4Test, GivesTheAddressOrTheReasonThereIsNone) {
    struct Case {
        const char* host;
        std::optional<std::array<uint8_t, 4>> address;
    } const cases[] = {
        {"10.0.0.7", std::array<uint8_t, 4>{10, 0, 0, 7}},
        {"localhost", std::array<uint8_t, 4>{127, 0, 0, 1}},
        {"::1", std::nullopt},
        {"no-such-host.invalid", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        // Fresh for each case, because success is judged by the string staying empty: exactly one
        // of address and reason may be present.
        std::string reason;
        EXPECT_EQ(ResolveIPv4(c.host, reason), c.address);
        EXPECT_EQ(reason.empty(), c.address.has_value()) << reason;
    }
}

TEST_F(SocketTest, GetDataTakesEverythingThatArrivedInPiecesInOrder) {
    const int peer = ConnectPeer();
    std::vector<uint8_t> all(100 + 272 + 5);
    // 377 bytes count up and wrap after 255, so the last one is 120. Lost or swapped pieces change
    // the pattern.
    std::iota(all.begin(), all.end(), uint8_t{0});
    PeerWrite(peer, {all.begin(), all.begin() + 100});
    PeerWrite(peer, {all.begin() + 100, all.begin() + 372});
    PeerWrite(peer, {all.begin() + 372, all.end()});
    // The three writes may arrive in one to three reads, so the test waits for the total and not
    // for a number of data events.
    ASSERT_TRUE(PumpUntil(loop_, [&] { return socket_.BytesReceived() == all.size(); }));
    EXPECT_EQ(last_total_, all.size()) << "the event names every byte waiting, not just the last piece";
    EXPECT_EQ(socket_.GetData(), all);
    EXPECT_EQ(socket_.BytesReceived(), 0u);
    EXPECT_TRUE(socket_.GetData().empty());
}

TEST_F(SocketTest, SentBytesHaveLeftWhenSendDataReturns) {
    const int peer = ConnectPeer();
    std::vector<uint8_t> message(272, 0x42);
    ASSERT_TRUE(socket_.SendData(message));
    // No loop turn in between: a blocking pause right after SendData must not hold them back.
    pollfd p{peer, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    std::vector<uint8_t> got(272);
    size_t have = 0;
    // TCP keeps no message borders, so the 272 bytes may come in several parts. The assertion
    // inside ends the loop on an error or an early end of stream.
    while (have < got.size()) {
        const ssize_t r = ::recv(peer, got.data() + have, got.size() - have, 0);
        ASSERT_GT(r, 0);
        have += static_cast<size_t>(r);
    }
    EXPECT_EQ(got, message);
}

TEST_F(SocketTest, WhatTheKernelDoesNotTakeFollowsInOrderWithoutBlocking) {
    const int peer = ConnectPeer();
    const int small = 65536;
    ::setsockopt(peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Far more than the socket buffers hold while the peer reads nothing.
    std::vector<uint8_t> first(8 << 20), second(1000);
    // Steps of 7 modulo 256 pass through all 256 values before repeating, so a shift by anything
    // but a multiple of 256 bytes shows up.
    for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i * 7);
    std::fill(second.begin(), second.end(), 0xEE);
    // True means the bytes were accepted, not delivered: the peer has read nothing yet, and the
    // rest goes out while PeerRead turns the loop. The second message must queue behind that rest.
    ASSERT_TRUE(socket_.SendData(first));
    ASSERT_TRUE(socket_.SendData(second));
    std::vector<uint8_t> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(PeerRead(peer, all.size()), all);
    EXPECT_EQ(socket_.State(), SocketState::Connected);
}

TEST_F(SocketTest, PeerCloseDeliversTheLastBytesThenOneCloseEvent) {
    const int peer = ConnectPeer();
    PeerWrite(peer, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    ::shutdown(peer, SHUT_WR);
    ASSERT_TRUE(PumpUntil(loop_, [&] { return Count("close") > 0; }));
    EXPECT_EQ(socket_.State(), SocketState::PeerClosing);
    // A few more turns would bring out a repeated close event, as the ended stream stays readable.
    for (int i = 0; i < 5; ++i) loop_.DoEvents();
    EXPECT_EQ(events_, (std::vector<std::string>{"connect", "data", "close"}));
    EXPECT_EQ(socket_.GetData(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The peer shut just its sending half, yet sending is refused from PeerClosing on, while
    // received bytes can still be fetched.
    EXPECT_FALSE(socket_.SendData(std::vector<uint8_t>{1}));
    socket_.Close();
    EXPECT_EQ(socket_.State(), SocketState::Closed);
    // Our close reaches the peer as an orderly end of stream.
    uint8_t byte;
    pollfd p{peer, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    EXPECT_EQ(::recv(peer, &byte, 1, 0), 0);
}

TEST_F(SocketTest, PeerResetIsAnError) {
    const int peer = ConnectPeer();
    // Lingering switched on with a time of zero makes close send a reset instead of an orderly
    // end.
    const linger abort_on_close{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    ::close(peer);
    // The descriptor is already closed. Left in the list, TearDown would close its number again,
    // which could belong to something else by then.
    peers_.pop_back();
    // Waiting for either event lets a wrong close end the wait and show up in the comparison
    // below.
    ASSERT_TRUE(PumpUntil(loop_, [&] { return Count("error") + Count("close") > 0; }));
    EXPECT_EQ(socket_.State(), SocketState::Error);
    EXPECT_EQ(events_, (std::vector<std::string>{"connect", "error"}));
}

TEST_F(SocketTest, LocalCloseDropsUnreadBytesRaisesNothingAndTheSocketConnectsAgain) {
    const int peer = ConnectPeer();
    PeerWrite(peer, {9, 9, 9});
    ::shutdown(peer, SHUT_WR);
    // A handler that closes the socket: the close event of the same read must not follow.
    socket_.OnDataArrival = [this](size_t) {
        events_.push_back("data");
        socket_.Close();
    };
    ASSERT_TRUE(PumpUntil(loop_, [&] { return Count("data") > 0; }));
    for (int i = 0; i < 5; ++i) loop_.DoEvents();
    EXPECT_EQ(events_, (std::vector<std::string>{"connect", "data"}));
    EXPECT_EQ(socket_.State(), SocketState::Closed);
    EXPECT_EQ(socket_.BytesReceived(), 0u);

    events_.clear();
    const int second = ConnectPeer();
    EXPECT_GE(second, 0);
    EXPECT_EQ(events_, std::vector<std::string>{"connect"});
}

TEST_F(SocketTest, ConnectOnAnOpenSocketClosesTheOldConnectionFirst) {
    const int first = ConnectPeer();
    // Connect is called here on a connected socket without a Close in between.
    const int second = ConnectPeer();
    EXPECT_GE(second, 0);
    uint8_t byte;
    pollfd p{first, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    EXPECT_EQ(::recv(first, &byte, 1, 0), 0) << "the first connection was closed";
    ASSERT_TRUE(socket_.SendData(std::vector<uint8_t>{7}));
    EXPECT_EQ(PeerRead(second, 1), std::vector<uint8_t>{7});
}

}  // namespace
}  // namespace hovk
