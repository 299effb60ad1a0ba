// The event loop and window timers.
#include "platform/EventLoop.h"

#include <algorithm>
#include <climits>

namespace hovk {

LoopBackend::~LoopBackend() {
    // Clears the pointers on both sides, so the loop never calls into a backend that is gone; the
    // loop's own destructor does the same from its end.
    if (serving_) serving_->SetBackend(nullptr);
}

EventLoop::EventLoop(Clock& clock) : clock_(clock) {}

EventLoop::~EventLoop() { SetBackend(nullptr); }

// Unlinks both old partners before joining the new pair, so neither side keeps a one-sided
// pointer. Moving a backend from one loop to another leaves the first loop with none.
void EventLoop::SetBackend(LoopBackend* backend) {
    if (backend_) backend_->serving_ = nullptr;
    if (backend && backend->serving_) backend->serving_->backend_ = nullptr;
    backend_ = backend;
    if (backend_) backend_->serving_ = this;
}

void EventLoop::Post(std::function<void()> work) { posted_.push_back(std::move(work)); }

EventLoop::WatchId EventLoop::WatchFd(int fd, short events, FdHandler on_ready) {
    WatchId id = next_watch_id_++;
    // The handler sits behind a shared pointer so that PollFds can hold it while it runs, even if
    // it unwatches itself and this entry is erased.
    watches_[id] = Watch{fd, events, std::make_shared<FdHandler>(std::move(on_ready))};
    return id;
}

EventLoop::WatchId EventLoop::WatchFdThroughPauses(int fd, short events, FdHandler on_ready) {
    const WatchId id = WatchFd(fd, events, std::move(on_ready));
    watches_[id].through_pauses = true;
    return id;
}

void EventLoop::SetWatchEvents(WatchId id, short events) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    // Only bits that go away concern the backend: from POLLIN|POLLOUT to POLLIN drops POLLOUT,
    // while adding bits drops nothing.
    const short dropped = static_cast<short>(it->second.events & ~events);
    it->second.events = events;
    if (dropped) StopWatching(id, it->second.fd, dropped);
}

void EventLoop::Unwatch(WatchId id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    // Copied because the erase destroys the entry, whose descriptor and events are still needed
    // below.
    const Watch watch = it->second;
    watches_.erase(it);
    StopWatching(id, watch.fd, watch.events);
}

void EventLoop::StopWatching(WatchId except, int fd, short events) {
    if (!backend_) return;
    // Several watches may share a descriptor. If one wants POLLIN|POLLOUT and another POLLIN,
    // removing the first reports only POLLOUT.
    for (const auto& [id, w] : watches_)
        if (id != except && w.fd == fd) events = static_cast<short>(events & ~w.events);
    if (events) backend_->StopWatching(fd, events);
}

std::vector<pollfd> EventLoop::WatchedFds() const {
    std::vector<pollfd> fds;
    fds.reserve(watches_.size());
    // A running handler's descriptor is left out: its unread input would otherwise end every
    // nested wait at once.
    for (const auto& [id, w] : watches_)
        if (!w.running) fds.push_back(pollfd{w.fd, w.events, 0});
    return fds;
}

void EventLoop::PollFds(int timeout_ms, bool pausing) {
    // The two vectors run in parallel, and the loop below walks them instead of watches_, which
    // handlers may change.
    std::vector<WatchId> ids;
    std::vector<pollfd> fds;
    for (const auto& [id, w] : watches_) {
        if (w.running || (pausing && !w.through_pauses)) continue;
        ids.push_back(id);
        fds.push_back(pollfd{w.fd, w.events, 0});
    }
    if (fds.empty()) {
        if (timeout_ms != 0) ::poll(nullptr, 0, timeout_ms);  // nothing to watch: just sleep
        return;
    }
    int n = ::poll(fds.data(), fds.size(), timeout_ms);
    // Covers a timeout and a failed poll, such as one interrupted by a signal; the waiting loops
    // simply come round again.
    if (n <= 0) return;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        // A handler may unwatch itself or others; look the watch up again before each call.
        auto it = watches_.find(ids[i]);
        if (it == watches_.end() || it->second.running) continue;
        auto handler = it->second.handler;
        it->second.running = true;
        // A destructor clears the mark, so it also goes when the handler throws, as EndProgram
        // does.
        struct Reset {
            EventLoop& loop;
            WatchId id;
            ~Reset() {
                // The handler may have unwatched itself, and the id is never reused.
                auto watch = loop.watches_.find(id);
                if (watch != loop.watches_.end()) watch->second.running = false;
            }
        } reset{*this, ids[i]};
        (*handler)(fds[i].revents);
    }
}

void EventLoop::RunPosted() {
    // The count is fixed first, so work that posts more work cannot keep this pass going. A nested
    // wait may drain the queue meanwhile, hence the check for empty.
    size_t n = posted_.size();
    for (size_t i = 0; i < n && !posted_.empty(); ++i) {
        // Taken off the queue before it runs; otherwise a nested pass would run it again.
        auto work = std::move(posted_.front());
        posted_.pop_front();
        work();
    }
}

void EventLoop::RunDueTimers() {
    int64_t now = clock_.NowMs();
    // Due order, then the order the timers were created in, as the window system does.
    std::vector<Timer*> due;
    for (Timer* t : timers_)
        if (t->Armed() && t->next_due_ <= now) due.push_back(t);
    std::stable_sort(due.begin(), due.end(),
                     [](const Timer* a, const Timer* b) { return a->next_due_ < b->next_due_; });
    for (Timer* t : due) {
        // An earlier handler may have stopped or destroyed this timer.
        if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
        // A nested wait in an earlier handler may already have fired this timer or restarted its
        // count.
        if (!t->Armed() || t->next_due_ > now) continue;
        // Set before the handler runs, so a restart made by the handler stands. With interval 100
        // and due time 1000, a pass at 1030 gives 1100, but one at 1250 gives 1350, dropping the
        // missed ticks.
        int64_t next = t->next_due_ + t->interval_ms_;
        t->next_due_ = next > now ? next : now + t->interval_ms_;
        if (t->running_ || !t->OnTimer) continue;
        t->running_ = true;
        struct Reset {
            EventLoop& loop;
            Timer* timer;
            ~Reset() {
                if (std::find(loop.timers_.begin(), loop.timers_.end(), timer) != loop.timers_.end())
                    timer->running_ = false;
            }
        } reset{*this, t};
        auto handler = t->OnTimer;  // the handler may replace itself
        handler();
    }
}

// Posted work comes after input and descriptors, so what their handlers post still runs in this
// pass; what timers post waits for the next.
void EventLoop::ProcessReadyEvents() {
    if (backend_) backend_->ProcessReady();
    PollFds(0);
    RunPosted();
    RunDueTimers();
}

void EventLoop::DoEvents() {
    if (wait_depth_ >= MaxWaitNesting) {
        if (backend_) backend_->FlushPaint();
        return;
    }
    WaitScope scope(*this);
    ProcessReadyEvents();
}

int64_t EventLoop::NextTimerDue() const {
    int64_t next = INT64_MAX;
    // A running timer cannot fire again until its handler returns, so a nested wait does not wake
    // for it.
    for (const Timer* t : timers_)
        if (t->Armed() && !t->running_) next = std::min(next, t->next_due_);
    return next;
}

void EventLoop::WaitUntil(int64_t deadline_ms) {
    int64_t now = clock_.NowMs();
    int64_t wake = std::min(deadline_ms, NextTimerDue());
    if (!posted_.empty()) wake = now;
    if (clock_.IsVirtual()) {
        static_cast<VirtualClock&>(clock_).AdvanceTo(wake);
        return;
    }
    // Capped to what poll's int can hold; a longer wait is resumed by the caller's loop.
    int timeout = wake <= now ? 0 : static_cast<int>(std::min<int64_t>(wake - now, INT_MAX));
    // Only Run passes INT64_MAX; with no armed timer and nothing posted, the wait has no time
    // limit.
    if (deadline_ms == INT64_MAX && wake == INT64_MAX) timeout = -1;
    if (backend_)
        backend_->WaitForActivity(timeout, WatchedFds());
    else if (timeout != 0)
        PollFds(timeout);
}

void EventLoop::RunUntil(int64_t deadline_ms) {
    if (wait_depth_ >= MaxWaitNesting) {
        Pause(deadline_ms - clock_.NowMs());
        return;
    }
    WaitScope scope(*this);
    for (;;) {
        ProcessReadyEvents();
        // Checked after the pass, so a deadline already past still gets one pass, and a timer due
        // exactly at the deadline fires.
        if (clock_.NowMs() >= deadline_ms || quit_) return;
        WaitUntil(deadline_ms);
    }
}

void EventLoop::Pause(int64_t ms) {
    if (backend_) backend_->FlushPaint();
    if (ms <= 0) return;
    if (clock_.IsVirtual()) {
        clock_.SleepMs(ms);
        return;
    }
    // Sleeping in poll: a signal cuts a sleep short, and what must not wait is answered.
    const int64_t deadline = clock_.NowMs() + ms;
    for (int64_t now = clock_.NowMs(); now < deadline; now = clock_.NowMs())
        PollFds(static_cast<int>(std::min<int64_t>(deadline - now, INT_MAX)), true);
}

void EventLoop::Run() {
    // A Quit made before Run is forgotten.
    quit_ = false;
    while (!quit_) {
        ProcessReadyEvents();
        if (quit_) break;
        WaitUntil(INT64_MAX);
        if (clock_.IsVirtual() && NextTimerDue() == INT64_MAX && posted_.empty() && watches_.empty())
            break;  // nothing could ever happen again
    }
}

// Appending keeps creation order, which the stable sort in RunDueTimers relies on for timers due
// at the same time.
void EventLoop::AddTimer(Timer* timer) { timers_.push_back(timer); }

void EventLoop::RemoveTimer(Timer* timer) { std::erase(timers_, timer); }

Timer::Timer(EventLoop& loop, int interval_ms, bool enabled)
    : loop_(loop), interval_ms_(interval_ms), enabled_(enabled) {
    loop_.AddTimer(this);
    Restart();
}

Timer::~Timer() { loop_.RemoveTimer(this); }

void Timer::Restart() { next_due_ = loop_.NowMs() + interval_ms_; }

void Timer::SetInterval(int interval_ms) {
    // Zero or less never fires, since Armed asks for a positive interval.
    interval_ms_ = interval_ms < 0 ? 0 : interval_ms;
    if (enabled_) Restart();
}

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    // Restarts even when already enabled: with interval 500 and due time 1000, enabling again at
    // 900 moves it to 1400.
    if (enabled_) Restart();
}

}  // namespace hovk
