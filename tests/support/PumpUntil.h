// Runs a real-time loop until a condition holds, for tests over real sockets: each round
// waits in poll for the loop's descriptors at most a few milliseconds, and the whole wait is
// bounded by a generous deadline.
#pragma once

#include <chrono>

#include "platform/EventLoop.h"

namespace hovk::testing {

template <class Condition>
bool PumpUntil(EventLoop& loop, Condition done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        loop.RunUntil(loop.NowMs() + 5);
    }
    return true;
}

}  // namespace hovk::testing
