// The animated GIF control reading GIFs over HTTP from a server of the test's own on
// 127.0.0.1: the frames of a good read, and the failures of a missing file, a server that
// stalls, a body over the limit and a port nobody listens on. The reads are real, so the loop
// runs on the system clock and each wait ends as soon as what it waits for has happened.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "AniGifTestSupport.h"
#include "anigif/ucAniGIF.h"
#include "platform/Platform.h"

namespace hovk {
namespace {

using namespace test;

// Answers each GET from a table of paths, one thread per connection, and closes after it.
class GifServer {
public:
    // An aggregate, so a test can write {200, bytes} and leave the later fields at their defaults.
    struct Reply {
        int status = 200;
        std::vector<uint8_t> body;
        // When false the head carries no Content-Length, so the client learns where the body ends
        // only when the connection closes.
        bool announce_length = true;
        // Sends the head and a few bytes, then nothing until the server goes.
        bool stall = false;
    };

    // The zeroed address asks for port 0, so the kernel picks a free port and getsockname reads it
    // back. The socket listens and port_ is set before the thread starts, so a client may connect
    // as soon as the constructor returns; early connections wait in the backlog.
    GifServer() {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listen_fd_, 16) != 0 ||
            ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no listening socket";
            return;
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    // The order matters. The flag and the notify release stalled handlers, and the shutdown makes
    // the blocked accept fail. The acceptor is joined before the handlers because it is the one
    // that adds to handlers_, which must not grow while it is walked.
    ~GifServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        ::shutdown(listen_fd_, SHUT_RDWR);  // wakes the accept
        // No thread was started if the constructor gave up on its socket, and joining such a
        // thread would throw.
        if (acceptor_.joinable()) acceptor_.join();
        ::close(listen_fd_);
        // The mutex is not held here: each handler takes it to look up its reply, and a stalled
        // one to return from its wait, so holding it would deadlock the join.
        for (std::thread& t : handlers_) t.join();
    }

    // A second call for the same path replaces the reply. The lock allows this while connections
    // are being answered.
    void Serve(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }

    std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    void AcceptLoop() {
        for (;;) {
            const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            std::lock_guard lock(mutex_);
            // A connection can still be accepted between the flag being set and the socket's
            // shutdown. Checking under the same lock that guards the flag means no handler starts
            // after the destructor has set it.
            if (stopping_) {
                ::close(fd);
                return;
            }
            handlers_.emplace_back([this, fd] { Handle(fd); });
        }
    }

    // Reads to the blank line that ends the request head, or until the client closes or about 16
    // KB have come, then sends the reply and closes.
    void Handle(int fd) {
        std::string request;
        char chunk[1024];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            request.append(chunk, static_cast<size_t>(n));
        }
        // For "GET /bao.gif HTTP/1.1" the first space is at 3, so start is 4; the next is at 12,
        // which gives the 8 characters "/bao.gif". Without any space npos + 1 wraps to 0, the
        // whole request becomes the path, and the table lookup misses.
        const size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        // The answer for a path nobody registered: an empty body with an announced length of 0.
        Reply reply{404, {}, true, false};
        {
            // The reply is copied out so that the sending runs unlocked and one slow client does
            // not hold up the others.
            std::lock_guard lock(mutex_);
            if (const auto it = replies_.find(path); it != replies_.end()) reply = it->second;
        }
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + (reply.status == 200 ? " OK" : " Not Found") +
                           "\r\nContent-Type: image/gif\r\nConnection: close\r\n";
        if (reply.announce_length) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        head += "\r\n";
        SendAll(fd, head.data(), head.size());
        if (reply.stall) {
            // At most 20 bytes go out although the head may have announced the full length, so the
            // client goes on waiting for the rest.
            SendAll(fd, reply.body.data(), std::min<size_t>(reply.body.size(), 20));
            std::unique_lock lock(mutex_);
            // The destructor normally ends this wait. The 30 seconds are longer than the 20 that
            // WaitFor allows, so the server does not hang up first and end the stall early.
            stop_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
        } else {
            SendAll(fd, reply.body.data(), reply.body.size());
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    // Stops at the first refusal: the client may hang up on purpose.
    static void SendAll(int fd, const void* data, size_t size) {
        const auto* bytes = static_cast<const char*>(data);
        while (size > 0) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed connection into an error return instead of a SIGPIPE that would end the test
            // program.
            const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes += n;
            size -= static_cast<size_t>(n);
        }
    }

    int listen_fd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> handlers_;
    // Guards replies_, stopping_ and, while the acceptor runs, handlers_; stop_ waits on it too.
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::map<std::string, Reply> replies_;
};

// A port that was free a moment ago and has nobody listening.
int ClosedPort() {
    // Binding to port 0 reserves a free port. The socket never listens and is closed before the
    // number is used, so a connection to it is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class AniGifRemote : public ::testing::Test {
protected:
    AniGifRemote() {
        form.SetVisible(true);
        gif.Move(10, 20, 150, 150);
        gif.OnRemoteLoadFailure = [this] { ++failures; };
        // The bool is the cancel flag; leaving it untouched lets the load go ahead.
        gif.OnRemoteLoadComplete = [this](float w, float h, bool&) { arrived.emplace_back(w, h); };
    }

    // Runs the loop until `done` holds; the deadline only stops a test that would hang.
    bool WaitFor(const std::function<bool()>& done) {
        const int64_t deadline = platform.loop().NowMs() + 20000;
        while (!done() && platform.loop().NowMs() < deadline) platform.loop().AdvanceBy(5);
        // Asked once more, so a condition met in the very last step before the deadline still
        // counts.
        return done();
    }

    // Declared first and so destroyed last: the control and the loop are gone before the server
    // stops.
    GifServer server;
    Platform platform{std::make_unique<SystemClock>(), 1};
    Form form{"MainForm", ScaleMode::Pixels};
    ucAniGIF gif{&form, "bombPlayer", platform.loop()};
    int failures = 0;
    std::vector<std::pair<float, float>> arrived;
};

TEST_F(AniGifRemote, AGifReadOverHttpShowsTheSameFramesAsTheFile) {
    const auto bytes = ReadFileBytes(CorpusDir() / "animation-150x143.gif");
    server.Serve("/bao.gif", {200, bytes});
    gif.LoadAnimatedGIF_Remote(server.Address("/bao.gif"));
    EXPECT_TRUE(arrived.empty()) << "the read arrives later, from the loop";
    // Waiting for either outcome makes a failed read show at once instead of after the full
    // deadline.
    ASSERT_TRUE(WaitFor([&] { return !arrived.empty() || failures > 0; }));
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(arrived, (std::vector<std::pair<float, float>>{{150, 143}}));
    ASSERT_EQ(gif.FrameCount(), 13);
    EXPECT_EQ(gif.Width(), 150);
    EXPECT_EQ(gif.Height(), 143);

    // The reference: the same bytes loaded from memory into a control of the same size.
    ucAniGIF file{&form, "file", platform.loop()};
    file.Move(10, 20, 150, 150);
    ASSERT_TRUE(file.LoadAnimatedGIF_Array(bytes));
    // Action 3 shows the next frame and stays paused, so real time cannot move either control
    // between the comparisons. Thirteen steps wrap past the last frame and cover each of the 13
    // once.
    for (int step = 0; step < 13; ++step) {
        SCOPED_TRACE(step);
        gif.SetAction(3);
        file.SetAction(3);
        ASSERT_EQ(gif.Animation().CurrentFrame, file.Animation().CurrentFrame);
        // CurrentFrame counts from 1, the Frames vector from 0.
        const int index = gif.Animation().CurrentFrame - 1;
        EXPECT_EQ(gif.Animation().Frames[index].DelayMs, file.Animation().Frames[index].DelayMs);
        ASSERT_TRUE(gif.Content() && file.Content());
        EXPECT_EQ(gif.Content()->pixels, file.Content()->pixels);
    }
}

TEST_F(AniGifRemote, AFailedReadRaisesTheFailureOnceAndLeavesTheFramesOnShow) {
    const auto gif_bytes = ReadFileBytes(CorpusDir() / "animation-150x143.gif");
    // Each body is a good GIF, so only the status, the time or the limit can refuse it.
    auto padded = gif_bytes;
    // The limit set below is twice the GIF's size, so the plain file passes and this one, three
    // times the size, does not.
    padded.resize(gif_bytes.size() * 3, 0);
    server.Serve("/missing.gif", {404, gif_bytes});
    server.Serve("/slow.gif", {200, gif_bytes, true, true});
    server.Serve("/big.gif", {200, padded});
    // Without an announced length the excess can be noticed only while the body is coming in.
    server.Serve("/big-unannounced.gif", {200, padded, false});
    struct Case {
        const char* name;
        std::string address;
        int timeout_ms;
    };
    // The 60 second time-outs lie beyond WaitFor's 20 second deadline, so only the stalled case,
    // with its 300 ms, can fail by time.
    const Case cases[] = {
        {"not found", server.Address("/missing.gif"), 60000},
        {"server stalls past the time-out", server.Address("/slow.gif"), 300},
        {"announced length over the limit", server.Address("/big.gif"), 60000},
        {"body outgrows the limit", server.Address("/big-unannounced.gif"), 60000},
        {"nobody listening", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/bao.gif", 60000},
    };
    // Puts six frames on show first, so that a failed read has something it must leave alone.
    ASSERT_TRUE(gif.LoadAnimatedGIF_Array(ReadFileBytes(CorpusDir() / "disposals.gif")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gif.RemoteLimits = {gif_bytes.size() * 2, c.timeout_ms};
        failures = 0;
        gif.LoadAnimatedGIF_Remote(c.address);
        EXPECT_EQ(failures, 0) << "the failure comes from the loop";
        ASSERT_TRUE(WaitFor([&] { return failures > 0; }));
        // Gives a second notice of the same failure the chance to arrive before the count is
        // checked.
        platform.loop().AdvanceBy(20);
        EXPECT_EQ(failures, 1);
        EXPECT_TRUE(arrived.empty());
        EXPECT_EQ(gif.FrameCount(), 6);
    }
}

TEST_F(AniGifRemote, AControlGoneBeforeItsReadEndsHearsNothing) {
    server.Serve("/slow.gif", {200, ReadFileBytes(CorpusDir() / "animation-150x143.gif"), true, true});
    {
        ucAniGIF gone{&form, "gone", platform.loop()};
        // The control is destroyed after about 20 ms, before this time-out is due; the 100 ms run
        // afterwards carry the loop past it.
        gone.RemoteLimits.timeout_ms = 50;
        gone.OnRemoteLoadFailure = [] { ADD_FAILURE() << "a failure reached a destroyed control"; };
        gone.LoadAnimatedGIF_Remote(server.Address("/slow.gif"));
        platform.loop().AdvanceBy(20);
    }
    platform.loop().AdvanceBy(100);
}

}  // namespace
}  // namespace hovk
