// The event loop on virtual time: timers, responsive waits and blocking pauses.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/Platform.h"

namespace hovk {
namespace {

// Records what the loop asks of the window system, with the virtual time it asked at.
class RecordingBackend : public LoopBackend {
public:
    explicit RecordingBackend(Clock& clock) : clock_(clock) {}
    void ProcessReady() override { log.push_back("input@" + std::to_string(clock_.NowMs())); }
    void WaitForActivity(int, const std::vector<pollfd>&) override {}
    void FlushPaint() override { log.push_back("paint@" + std::to_string(clock_.NowMs())); }
    void StopWatching(int fd, short events) override {
        log.push_back("stop " + std::to_string(fd) + (events & POLLIN ? " in" : "") + (events & POLLOUT ? " out" : ""));
    }
    std::vector<std::string> log;

private:
    Clock& clock_;
};

struct LoopFixture : ::testing::Test {
    Platform platform{std::make_unique<VirtualClock>(), 1};
    EventLoop& loop = platform.loop();
    const int64_t start = loop.NowMs();
    int64_t Elapsed() { return loop.NowMs() - start; }
};

TEST_F(LoopFixture, VirtualTimeRunsTenMinutesOfAFiftyMillisecondTimer) {
    Timer heartbeat(loop, 50, true);
    int ticks = 0;
    heartbeat.OnTimer = [&] { ++ticks; };
    loop.AdvanceBy(10 * 60 * 1000);
    EXPECT_EQ(ticks, 12000);
    EXPECT_EQ(Elapsed(), 600000);
}

TEST_F(LoopFixture, ATimerIsNotReenteredWhileItsHandlerWaits) {
    Timer heartbeat(loop, 50, true);
    Timer other(loop, 20, true);
    int depth = 0, deepest = 0, heartbeat_ticks = 0, other_ticks_in_wait = 0;
    bool in_wait = false;
    other.OnTimer = [&] { other_ticks_in_wait += in_wait ? 1 : 0; };
    heartbeat.OnTimer = [&] {
        ++heartbeat_ticks;
        deepest = std::max(deepest, ++depth);
        if (heartbeat_ticks == 1) {
            in_wait = true;
            loop.AdvanceBy(300);  // a responsive wait inside the handler
            in_wait = false;
        }
        --depth;
    };
    loop.AdvanceBy(1000);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(other_ticks_in_wait, 15);  // the other timer kept running meanwhile
    // The ticks due during the wait were dropped, not queued: 50, then 400, 450 ... 1000.
    EXPECT_EQ(heartbeat_ticks, 1 + 13);
}

TEST_F(LoopFixture, SwitchingATimerOnRestartsItsCount) {
    Timer heartbeat(loop, 50, true);
    std::vector<int64_t> at;
    // The heartbeat's own pattern: off while the tick runs, on again at its end.
    heartbeat.OnTimer = [&] {
        at.push_back(Elapsed());
        heartbeat.SetEnabled(false);
        loop.AdvanceBy(120);
        heartbeat.SetEnabled(true);
    };
    loop.AdvanceBy(400);
    EXPECT_EQ(at, (std::vector<int64_t>{50, 220, 390}));

    Timer count(loop, 3000, true);
    int fired = 0;
    count.OnTimer = [&] { ++fired; };
    loop.AdvanceBy(2000);
    count.SetInterval(3000);  // a new interval counts from now
    loop.AdvanceBy(2000);
    EXPECT_EQ(fired, 0);
    loop.AdvanceBy(1000);
    EXPECT_EQ(fired, 1);
    count.SetInterval(0);
    loop.AdvanceBy(10000);
    EXPECT_EQ(fired, 1);
}

TEST_F(LoopFixture, AResponsiveWaitRunsTimersAndPostedWork) {
    RecordingBackend backend(platform.clock());
    loop.SetBackend(&backend);
    Timer chat(loop, 800, true);
    std::vector<std::string> ran;
    chat.OnTimer = [&] { ran.push_back("timer@" + std::to_string(Elapsed())); };
    loop.Post([&] { ran.push_back("posted@" + std::to_string(Elapsed())); });

    loop.RunUntil(start + 1000);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted@0", "timer@800"}));
    EXPECT_FALSE(backend.log.empty());  // window input was taken in too
    EXPECT_EQ(Elapsed(), 1000);
    loop.SetBackend(nullptr);
}

TEST_F(LoopFixture, ABlockingPauseRunsNothingAndRepaintsFirst) {
    RecordingBackend backend(platform.clock());
    loop.SetBackend(&backend);
    Timer heartbeat(loop, 50, true);
    int ticks = 0, posted = 0;
    heartbeat.OnTimer = [&] { ++ticks; };
    loop.Post([&] { ++posted; });

    loop.Pause(400);
    EXPECT_EQ(backend.log, std::vector<std::string>{"paint@" + std::to_string(start)});
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(Elapsed(), 400);

    // What the pause held back runs afterwards; the missed ticks come as one.
    loop.DoEvents();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(ticks, 1);
    loop.AdvanceBy(50);
    EXPECT_EQ(ticks, 2);
    loop.SetBackend(nullptr);
}

TEST_F(LoopFixture, AHandlerMayStopOrDestroyTimersDueInTheSamePass) {
    auto first = std::make_unique<Timer>(loop, 100, true);
    auto second = std::make_unique<Timer>(loop, 100, true);
    int first_ticks = 0, second_ticks = 0;
    first->OnTimer = [&] {
        ++first_ticks;
        second.reset();  // due in this same pass
        first.reset();   // and itself
    };
    second->OnTimer = [&] { ++second_ticks; };
    loop.AdvanceBy(500);
    EXPECT_EQ(first_ticks, 1);
    EXPECT_EQ(second_ticks, 0);
}

// A descriptor whose handler waits responsively: what becomes ready meanwhile is not handled
// inside the wait but after it, in order, so a peer that keeps the descriptor busy cannot
// stack one handler on another.
TEST_F(LoopFixture, AWatchHandlerIsNotReenteredWhileItWaits) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ASSERT_EQ(::write(pipe_fds[1], "abc", 3), 3);
    Timer other(loop, 20, true);
    int depth = 0, deepest = 0, other_ticks = 0;
    std::string read_in_order;
    other.OnTimer = [&] { ++other_ticks; };
    const EventLoop::WatchId watch = loop.WatchFd(pipe_fds[0], POLLIN, [&](short) {
        deepest = std::max(deepest, ++depth);
        char byte = 0;
        if (::read(pipe_fds[0], &byte, 1) == 1) read_in_order += byte;
        loop.AdvanceBy(100);  // the bytes still waiting are ready all along
        --depth;
    });
    loop.AdvanceBy(1000);
    loop.Unwatch(watch);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(read_in_order, "abc");
    EXPECT_EQ(other_ticks, 50) << "everything else ran inside the waits";
}

// The backend keeps its own wake-ups for the watched descriptors, also in waits further up the
// stack: it hears of every event the loop stops watching, as the watch goes or the events are
// taken from it, so that it lets go before the descriptor is closed; not of events another
// watch of the same descriptor still wants.
TEST_F(LoopFixture, TheBackendHearsOfEveryEventNoLongerWatched) {
    RecordingBackend backend(platform.clock());
    loop.SetBackend(&backend);
    const EventLoop::WatchId socket = loop.WatchFd(7, POLLIN | POLLOUT, [](short) {});
    const EventLoop::WatchId link = loop.WatchFd(9, POLLIN, [](short) {});
    const EventLoop::WatchId also_link = loop.WatchFd(9, POLLIN | POLLOUT, [](short) {});
    loop.SetWatchEvents(socket, POLLIN);     // everything sent
    loop.SetWatchEvents(socket, POLLIN);     // nothing changes
    loop.Unwatch(socket);                    // closed
    loop.Unwatch(socket);                    // once only
    loop.Unwatch(also_link);                 // its reading is still wanted
    loop.Unwatch(link);
    EXPECT_EQ(backend.log, (std::vector<std::string>{"stop 7 out", "stop 7 in", "stop 9 out", "stop 9 in"}));
    loop.SetBackend(nullptr);
}

// The view goes before the program's objects that still stop watching as they go, and a test's
// loop may go before the view: neither hears of the other once it is gone.
TEST(LoopBackendTest, ALoopAndItsBackendMayGoInEitherOrder) {
    VirtualClock clock;
    auto loop = std::make_unique<EventLoop>(clock);
    const EventLoop::WatchId watch = loop->WatchFd(0, POLLIN, [](short) {});
    {
        RecordingBackend backend(clock);
        loop->SetBackend(&backend);
    }
    EXPECT_EQ(loop->backend(), nullptr);
    loop->Unwatch(watch);  // nobody left to tell

    RecordingBackend backend(clock);
    loop->SetBackend(&backend);
    EventLoop other(clock);
    other.SetBackend(&backend);  // a backend serves one loop
    EXPECT_EQ(loop->backend(), nullptr);
    loop.reset();
    other.SetBackend(nullptr);
    EXPECT_EQ(other.backend(), nullptr);
}

// A blocking pause on the system clock runs nothing, but a watch made to wake pauses is
// answered from inside it at once: its handler ends the pause long before its time.
TEST(PauseTest, APauseOnTheSystemClockAnswersOnlyTheWatchesThatWakePauses) {
    Platform platform(std::make_unique<SystemClock>(), 1);
    EventLoop& loop = platform.loop();
    int urgent[2], ordinary[2];
    ASSERT_EQ(::pipe(urgent), 0);
    ASSERT_EQ(::pipe(ordinary), 0);
    ASSERT_EQ(::write(ordinary[1], "x", 1), 1);  // ready all along
    int ordinary_runs = 0;
    loop.WatchFd(ordinary[0], POLLIN, [&](short) { ++ordinary_runs; });
    struct Woken {};
    loop.WatchFdThroughPauses(urgent[0], POLLIN, [](short) { throw Woken{}; });
    // Written while the pause sleeps, if this thread is in it by then; before, else.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(::write(urgent[1], "!", 1), 1);
    });
    const int64_t started = loop.NowMs();
    EXPECT_THROW(loop.Pause(60'000), Woken);
    writer.join();
    EXPECT_LT(loop.NowMs() - started, 60'000) << "the pause ran its course";
    EXPECT_EQ(ordinary_runs, 0);
    for (int fd : {urgent[0], urgent[1], ordinary[0], ordinary[1]}) ::close(fd);
}

// Work that posts more work and waits for it, as a chain of lobby orders each waiting would:
// the waits stop nesting at the bound, block there, and the chain still finishes.
TEST_F(LoopFixture, ResponsiveWaitsNestOnlyToTheBound) {
    int depth = 0, deepest = 0, runs = 0;
    std::function<void()> order = [&] {
        deepest = std::max(deepest, ++depth);
        if (++runs < 1000) loop.Post(order);
        loop.AdvanceBy(10);
        --depth;
    };
    loop.Post(order);
    loop.AdvanceBy(60'000);
    EXPECT_EQ(runs, 1000);
    // The test's own wait is the first; the handler inside the last one runs, and its wait blocks.
    EXPECT_EQ(deepest, EventLoop::MaxWaitNesting);
    EXPECT_EQ(loop.WaitDepth(), 0);
}

}  // namespace
}  // namespace hovk
