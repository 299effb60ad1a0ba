// The practice table for the end-to-end tests: started on a free port with its log in the
// rig's folder, and reached through a relay that can cut the connection as a lost network
// would.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Rig.h"

namespace hovk::testing {

// Starts the practice table on a free port from RandomPort's range, or from `lowest` to
// `highest`, its log in practice.log; its port, or 0.
inline int StartPractice(Rig& rig, const std::vector<std::string>& options, int lowest = 20000, int highest = 32000) {
    using namespace std::chrono_literals;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int port = RandomPort(lowest, highest);
        std::vector<std::string> args{"--port", std::to_string(port), "--port-file", rig.folder_.File("port"),
                                      "--log", rig.folder_.File("practice.log")};
        args.insert(args.end(), options.begin(), options.end());
        ::unlink(rig.folder_.File("port").c_str());
        rig.server_ = std::make_unique<ToolProcess>();
        rig.server_->Start(HOVK_PRACTICE_TABLE, args, rig.folder_.File("server.out"), rig.folder_.File("server.err"),
                           rig.Env());
        if (WaitFor([&] { return !ReadBytes(rig.folder_.File("port")).empty(); }, 5s)) return port;
        rig.server_->Wait(1s);
    }
    return 0;
}

inline std::string PracticeLog(const Rig& rig) { return ReadBytes(rig.folder_.File("practice.log")); }

// A loopback relay between the client and the practice table that can cut the connection it
// carries, as a lost network would: both sides are reset, and whatever was on its way is lost.
// Its sockets are closed on exec, so that no program the test starts meanwhile (a screenshot,
// a click) holds a connection open past its cut.
class Relay {
public:
    using Message = std::array<uint8_t, 272>;

    ~Relay() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        CloseCarried(false);
        if (listener_ >= 0) ::close(listener_);
    }

    // Listens on a free port (RandomPort) and carries each connection to `target`; its port, or 0.
    int Start(int target) {
        target_ = target;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int port = RandomPort();
            listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = LoopbackAddress(port);
            if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(listener_, 4) == 0) {
                thread_ = std::thread([this] { Run(); });
                return port;
            }
            ::close(listener_);
            listener_ = -1;
        }
        return 0;
    }
    void Cut() { cut_ = true; }
    bool Cutting() const { return cut_; }
    int Connections() const { return connections_; }

    // Cuts the connection right after the client's next message that `matches` has gone
    // through, unless more from the client came with it: a cut between two messages the client
    // sends a heartbeat tick apart. The client (process `client_pid`) is stopped while the relay
    // looks for more and cuts, so that nothing it sends meanwhile is lost unseen, however late
    // the relay runs.
    enum class ArmedCut { Waiting, Made, TooLate };
    void CutAfterClientMessage(pid_t client_pid, std::function<bool(const Message&)> matches) {
        std::lock_guard<std::mutex> lock(mutex_);
        client_pid_ = client_pid;
        matches_ = std::move(matches);
        armed_ = ArmedCut::Waiting;
    }
    ArmedCut Armed() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return armed_;
    }

    // Holds back the table's next message that `matches` and everything after it: the client
    // gets what came before, and the rest when Release is called.
    void HoldFromServerMessage(std::function<bool(const Message&)> matches) {
        std::lock_guard<std::mutex> lock(mutex_);
        hold_matches_ = std::move(matches);
    }
    bool Holding() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return holding_;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = false;
        release_ = true;
    }

private:
    void CloseCarried(bool reset) {
        for (int* fd : {&client_, &server_}) {
            if (*fd < 0) continue;
            if (reset) {
                const linger abort{1, 0};
                ::setsockopt(*fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
            ::close(*fd);
            *fd = -1;
        }
        upstream_.clear();
        downstream_.clear();
    }

    // Whether the process has stopped: the state letter after its name in /proc/PID/stat.
    static bool Stopped(pid_t pid) {
        const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
        const size_t name_end = stat.rfind(')');
        return name_end != std::string::npos && name_end + 2 < stat.size() &&
               (stat[name_end + 2] == 'T' || stat[name_end + 2] == 't');
    }

    static bool SendAll(int to, const char* data, ssize_t n) {
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t k = ::send(to, data + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
            if (k <= 0) return false;
            sent += k;
        }
        return true;
    }

    // The client's side, cut into messages for an armed cut; false when a side is gone or the
    // cut was made.
    bool CarryFromClient() {
        char buffer[4096];
        const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
        if (n <= 0 || !SendAll(server_, buffer, n)) return false;
        upstream_.insert(upstream_.end(), buffer, buffer + n);
        std::lock_guard<std::mutex> lock(mutex_);
        size_t at = 0;
        for (; upstream_.size() - at >= 272; at += 272) {
            Message message;
            std::copy_n(upstream_.begin() + static_cast<std::ptrdiff_t>(at), 272, message.begin());
            if (!matches_ || !matches_(message)) continue;
            matches_ = nullptr;
            ::kill(client_pid_, SIGSTOP);
            WaitFor([&] { return Stopped(client_pid_); }, std::chrono::seconds(10), std::chrono::milliseconds(1));
            pollfd more{client_, POLLIN, 0};
            const bool late = upstream_.size() - at > 272 || ::poll(&more, 1, 0) > 0;
            armed_ = late ? ArmedCut::TooLate : ArmedCut::Made;
            if (!late) CloseCarried(true);
            ::kill(client_pid_, SIGCONT);
            if (late) break;
            return false;
        }
        upstream_.erase(upstream_.begin(), upstream_.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

    // The table's side. Without a hold, armed or made, its bytes go on as they come; with one,
    // whole messages go on up to the one held. False when a side is gone.
    bool CarryFromServer() {
        char buffer[4096];
        const ssize_t n = ::recv(server_, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!hold_matches_ && !holding_ && downstream_.empty()) return SendAll(client_, buffer, n);
        downstream_.insert(downstream_.end(), buffer, buffer + n);
        return ForwardDownstream();
    }
    // With the mutex held.
    bool ForwardDownstream() {
        size_t at = 0;
        for (; !holding_ && downstream_.size() - at >= 272; at += 272) {
            Message message;
            std::copy_n(downstream_.begin() + static_cast<std::ptrdiff_t>(at), 272, message.begin());
            if (hold_matches_ && hold_matches_(message)) {
                hold_matches_ = nullptr;
                holding_ = true;
                break;
            }
            if (!SendAll(client_, reinterpret_cast<const char*>(message.data()), 272)) return false;
        }
        downstream_.erase(downstream_.begin(), downstream_.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

    void Run() {
        while (!stop_) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (release_ && client_ >= 0) {
                    release_ = false;
                    if (!ForwardDownstream()) downstream_.clear();
                }
            }
            if (cut_) {
                CloseCarried(true);
                cut_ = false;
            }
            pollfd fds[3] = {{listener_, POLLIN, 0}, {client_, POLLIN, 0}, {server_, POLLIN, 0}};
            // A short wait, so a cut or the end is seen soon.
            if (::poll(fds, client_ >= 0 ? 3 : 1, 50) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                const int next = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (next < 0) continue;
                CloseCarried(false);
                client_ = next;
                server_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const sockaddr_in address = LoopbackAddress(target_);
                if (::connect(server_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                    CloseCarried(false);
                    continue;
                }
                ++connections_;
                continue;
            }
            if (client_ < 0) continue;
            const bool gone = ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !CarryFromClient()) ||
                              (client_ >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) && !CarryFromServer());
            if (gone) CloseCarried(false);
        }
    }

    int listener_ = -1, client_ = -1, server_ = -1, target_ = 0;
    std::vector<uint8_t> upstream_;  // the client's bytes not yet cut into messages
    std::vector<uint8_t> downstream_;  // the table's bytes held back or not yet whole (relay thread only)
    mutable std::mutex mutex_;
    std::function<bool(const Message&)> matches_;
    pid_t client_pid_ = 0;
    ArmedCut armed_ = ArmedCut::Waiting;
    std::function<bool(const Message&)> hold_matches_;
    bool holding_ = false, release_ = false;
    std::atomic<bool> stop_{false}, cut_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

}  // namespace hovk::testing
