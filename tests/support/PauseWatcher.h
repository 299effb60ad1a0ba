// A stand-in for the window system that looks at the table whenever the program is about to
// block in a pause, the moment the table is brought on screen.
#pragma once

#include <functional>
#include <vector>

#include "platform/EventLoop.h"

namespace hovk::test {

// Stands in for the window system, which is told to show what changed before each blocking
// pause: the test looks at the table there.
class PauseWatcher final : public LoopBackend {
public:
    void ProcessReady() override {}
    void WaitForActivity(int, const std::vector<pollfd>&) override {}
    void FlushPaint() override {
        if (look) look();
    }
    std::function<void()> look;
};

}  // namespace hovk::test
