// How long the client and the table server waited for a processor. A loaded machine can keep
// either of them off the processor for seconds between two of its steps, and a bound on how
// late the client answers the server is a bound on the client's own work: it holds for the time
// both had the processor. The kernel counts, for each thread, the time it was ready to run and
// not running (the second field of /proc/<pid>/task/<tid>/schedstat); the client does its work
// on its main thread alone, and so does the table server.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "MonotonicClock.h"

namespace hovk::testing {

// The seconds the main thread of `pid` has waited for a processor since it started; nothing
// when the kernel does not say (the process is gone, or the kernel keeps no such count).
inline std::optional<double> SecondsWaitedForAProcessor(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    unsigned long long running_ns = 0, waiting_ns = 0;
    if (!(in >> running_ns >> waiting_ns)) return std::nullopt;
    return static_cast<double>(waiting_ns) / 1e9;
}

class ProcessorWaits {
public:
    ProcessorWaits() = default;
    ProcessorWaits(const ProcessorWaits&) = delete;
    ProcessorWaits& operator=(const ProcessorWaits&) = delete;
    ~ProcessorWaits() {
        stop_ = true;
        if (sampler_.joinable()) sampler_.join();
    }

    // Samples every 20 ms, from now on, the processes that `processes` names at each sample (it
    // runs on the sampling thread). A process keeps what it waited after it ends.
    void Start(std::function<std::vector<pid_t>()> processes) {
        if (sampler_.joinable()) return;
        sampler_ = std::thread([this, processes = std::move(processes)] {
            while (!stop_) {
                Sample(processes());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }

    // The seconds the watched processes waited between two times of the monotonic clock, each
    // process counted apart; what they waited around the two times counts too, to the samples
    // on either side of them.
    double Between(double from, double to) const {
        std::lock_guard<std::mutex> lock(mutex_);
        if (samples_.empty()) return 0;
        auto before = std::upper_bound(samples_.begin(), samples_.end(), from,
                                       [](double t, const Point& p) { return t < p.at; });
        if (before != samples_.begin()) --before;
        auto after = std::lower_bound(samples_.begin(), samples_.end(), to, [](const Point& p, double t) { return p.at < t; });
        if (after == samples_.end()) --after;
        return std::max(0.0, after->waited - before->waited);
    }

private:
    struct Point {
        double at;      // the monotonic clock
        double waited;  // every watched process's wait so far, summed
    };

    void Sample(const std::vector<pid_t>& processes) {
        for (pid_t pid : processes)
            if (pid > 0)
                if (const std::optional<double> waited = SecondsWaitedForAProcessor(pid)) last_[pid] = *waited;
        double sum = 0;
        for (const auto& [pid, waited] : last_) sum += waited;
        std::lock_guard<std::mutex> lock(mutex_);
        samples_.push_back({tools::MonotonicSeconds(), sum});
    }

    std::map<pid_t, double> last_;  // the sampling thread's alone
    mutable std::mutex mutex_;
    std::vector<Point> samples_;
    std::atomic<bool> stop_{false};
    std::thread sampler_;
};

}  // namespace hovk::testing
