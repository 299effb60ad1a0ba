// Time as the game code reads it: a monotonic millisecond count, the seconds since midnight,
// and a blocking sleep. Tests swap in VirtualClock so no test waits in real time.
#pragma once

#include <cstdint>

namespace hovk {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds from an arbitrary start; never goes back.
    virtual int64_t NowMs() const = 0;
    // Local wall-clock time of day in seconds, with fractions.
    virtual double SecondsSinceMidnight() const = 0;
    // Blocks the thread; a virtual clock just moves on.
    virtual void SleepMs(int64_t ms) = 0;
    virtual bool IsVirtual() const { return false; }
};

class SystemClock final : public Clock {
public:
    int64_t NowMs() const override;
    double SecondsSinceMidnight() const override;
    void SleepMs(int64_t ms) override;
};

// Time that moves only when told to. The event loop advances it to the next due timer while
// a wait is in progress, so minutes of timer ticks run in microseconds.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(int64_t start_ms = 1'000'000, double midnight_offset_s = 12 * 3600.0)
        : now_ms_(start_ms), midnight_offset_s_(midnight_offset_s) {}
    int64_t NowMs() const override { return now_ms_; }
    double SecondsSinceMidnight() const override;
    void SleepMs(int64_t ms) override { Advance(ms); }
    bool IsVirtual() const override { return true; }
    void Advance(int64_t ms) { if (ms > 0) now_ms_ += ms; }
    void AdvanceTo(int64_t ms) { if (ms > now_ms_) now_ms_ = ms; }

private:
    int64_t now_ms_;
    double midnight_offset_s_;
};

}  // namespace hovk
