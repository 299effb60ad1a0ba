// The one event loop of the user-interface thread: window-system input, watched sockets,
// posted work and timers, all on one injectable clock.
#pragma once

#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/Clock.h"

namespace hovk {

class Timer;

class EventLoop;

// The window system's share of the loop. The Qt view installs one; without it the loop
// waits on its descriptors alone (headless tests, tools).
class LoopBackend {
public:
    LoopBackend() = default;
    LoopBackend(const LoopBackend&) = delete;
    LoopBackend& operator=(const LoopBackend&) = delete;
    // A backend that goes before its loop leaves it: the loop runs on without one.
    virtual ~LoopBackend();
    // Delivers window-system events that are ready now, without blocking.
    virtual void ProcessReady() = 0;
    // Blocks until window-system input, readiness of one of `fds`, or `timeout_ms` (-1: none).
    // The loop polls the descriptors itself afterwards, so the backend only needs to wake.
    virtual void WaitForActivity(int timeout_ms, const std::vector<pollfd>& fds) = 0;
    // Makes every pending repaint reach the screen before the thread blocks.
    virtual void FlushPaint() = 0;
    // The loop no longer watches `fd` for `events`, and the descriptor may be closed at once:
    // whatever the backend keeps to wake for them goes now, also in a wait further up the
    // stack (a handler's responsive wait runs inside the backend's own).
    virtual void StopWatching(int fd, short events) {
        (void)fd;
        (void)events;
    }

private:
    friend class EventLoop;
    EventLoop* serving_ = nullptr;  // the loop this is the backend of
};

class EventLoop {
public:
    using WatchId = int;
    using FdHandler = std::function<void(short revents)>;

    explicit EventLoop(Clock& clock);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    Clock& clock() { return clock_; }
    int64_t NowMs() const { return clock_.NowMs(); }
    // The backend serves this loop alone, and until either of them goes.
    void SetBackend(LoopBackend* backend);
    LoopBackend* backend() const { return backend_; }

    // Work to run on the loop after the current handler returns.
    void Post(std::function<void()> work);

    // Calls `on_ready` from the loop whenever `fd` has any of `events` (POLLIN, POLLOUT).
    // A handler is never re-entered: while it runs (a responsive wait inside it included) its
    // descriptor is not watched, so what arrives meanwhile waits until it returns.
    WatchId WatchFd(int fd, short events, FdHandler on_ready);
    // As WatchFd, for what cannot wait until a blocking pause is over (the program asked to
    // end): a Pause on the system clock wakes for it too and runs its handler from inside.
    WatchId WatchFdThroughPauses(int fd, short events, FdHandler on_ready);
    void SetWatchEvents(WatchId id, short events);
    // Stops watching; the descriptor may be closed as soon as this returns.
    void Unwatch(WatchId id);

    // One pass over everything that is ready now: window input, sockets, posted work
    // (only what was posted before the pass began), then timers that are due.
    void DoEvents();

    // Responsive wait: handles events until the clock reaches `deadline_ms`. On a virtual
    // clock the time jumps from one due timer to the next. A wait nested inside
    // MaxWaitNesting others handles nothing and blocks instead, so that no sequence of events
    // can grow the stack without bound; DoEvents counts as a wait too.
    void RunUntil(int64_t deadline_ms);
    static constexpr int MaxWaitNesting = 16;
    // How many responsive waits are running now, one inside the other.
    int WaitDepth() const { return wait_depth_; }
    // Test helper: RunUntil(now + ms).
    void AdvanceBy(int64_t ms) { RunUntil(NowMs() + ms); }
    // Blocking pause: repaints first, then nothing runs for `ms` but the handlers of the watches
    // made with WatchFdThroughPauses.
    void Pause(int64_t ms);

    // The program's main loop; returns after Quit(). A ProgramEnd thrown by a handler
    // propagates out of it.
    void Run();
    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    // Timers register themselves.
    void AddTimer(Timer* timer);
    void RemoveTimer(Timer* timer);
    // The earliest time a timer falls due, or INT64_MAX.
    int64_t NextTimerDue() const;

private:
    struct Watch {
        int fd;
        short events;
        std::shared_ptr<FdHandler> handler;
        bool running = false;
        bool through_pauses = false;
    };

    // Counts one responsive wait for as long as it lives.
    struct WaitScope {
        explicit WaitScope(EventLoop& loop) : loop(loop) { ++loop.wait_depth_; }
        ~WaitScope() { --loop.wait_depth_; }
        EventLoop& loop;
    };

    void ProcessReadyEvents();
    // Runs the handlers of the watched descriptors that are ready within `timeout_ms`; only
    // those of the watches made to wake pauses when `pausing`.
    void PollFds(int timeout_ms, bool pausing = false);
    // Tells the backend about the events of `fd` that no watch but `except` still wants.
    void StopWatching(WatchId except, int fd, short events);
    void RunPosted();
    void RunDueTimers();
    void WaitUntil(int64_t deadline_ms);
    std::vector<pollfd> WatchedFds() const;

    Clock& clock_;
    LoopBackend* backend_ = nullptr;
    std::deque<std::function<void()>> posted_;
    std::map<WatchId, Watch> watches_;
    WatchId next_watch_id_ = 1;
    std::vector<Timer*> timers_;
    bool quit_ = false;
    int wait_depth_ = 0;
};

// A window timer: fires every Interval ms while Enabled. Enabling (or changing the interval
// of an enabled timer) restarts the count. A handler still running when the timer falls due
// again is not re-entered: that tick is skipped. Ticks missed while the thread was blocked
// collapse into one.
class Timer {
public:
    explicit Timer(EventLoop& loop, int interval_ms = 0, bool enabled = false);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    int Interval() const { return interval_ms_; }
    void SetInterval(int interval_ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Running() const { return running_; }

    std::function<void()> OnTimer;

private:
    friend class EventLoop;
    void Restart();
    bool Armed() const { return enabled_ && interval_ms_ > 0; }

    EventLoop& loop_;
    int interval_ms_;
    bool enabled_;
    bool running_ = false;
    int64_t next_due_ = 0;
};

}  // namespace hovk
