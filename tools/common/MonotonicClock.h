// The clock the table server's record names its start on. What other programs measure beside
// the record (the end-to-end tests' waits for a processor) reads this same clock, or the two
// could not be set side by side.
#pragma once

#include <time.h>

namespace hovk::tools {

// Seconds on the system's monotonic clock.
inline double MonotonicSeconds() {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace hovk::tools
