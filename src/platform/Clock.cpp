// System and virtual clocks.
#include "platform/Clock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace hovk {

// Durations come from the steady clock, which changes to the system time do not disturb; the time
// of day comes from the wall clock.
int64_t SystemClock::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::SecondsSinceMidnight() const {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Microseconds within the current second: a count ending in 2.345678 s leaves 345678, which
    // gives 0.345678.
    double frac = duration_cast<microseconds>(now.time_since_epoch()).count() % 1'000'000 / 1e6;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + frac;
}

void SystemClock::SleepMs(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double VirtualClock::SecondsSinceMidnight() const {
    // The remainder wraps at midnight: 86399 s plus 2 s gives 1.
    return std::fmod(midnight_offset_s_ + now_ms_ / 1000.0, 86400.0);
}

}  // namespace hovk
