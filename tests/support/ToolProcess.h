// Runs one of the tools as a child process for a test, with its output in files, and waits
// for files and for its end with generous deadlines.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace hovk::testing {

// Polls `done` every few milliseconds (or every `every`, for a costly check) until it holds
// or the deadline passes.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20),
                    std::chrono::milliseconds every = std::chrono::milliseconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

class ToolProcess {
public:
    ToolProcess() = default;
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;
    ~ToolProcess() {
        if (pid_ > 0) {
            // The whole group: the lobby stand-in starts the client, which would otherwise
            // outlive the test.
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Standard output and error go to `out_path` and `err_path`; `extra_env` is added to ours.
    bool Start(const std::string& program, const std::vector<std::string>& args, const std::string& out_path,
               const std::string& err_path, const std::vector<std::string>& extra_env = {}) {
        std::vector<std::string> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_strings = extra_env;
        for (char** e = environ; *e; ++e) env_strings.push_back(*e);
        std::vector<char*> envp;
        for (auto& e : env_strings) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Each tool leads a process group of its own, so that ending it ends what it started.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attributes, 0);
        // A hang-up and an interrupt at their defaults, as a terminal starts a program, however
        // the test was started (one run from a script's background job finds SIGINT ignored): a
        // program keeps an ignored signal ignored and hands that on to what it starts, the lobby
        // to the client.
        sigset_t hang_up_and_interrupt;
        sigemptyset(&hang_up_and_interrupt);
        sigaddset(&hang_up_and_interrupt, SIGHUP);
        sigaddset(&hang_up_and_interrupt, SIGINT);
        posix_spawnattr_setsigdefault(&attributes, &hang_up_and_interrupt);
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }

    // The exit status, or nothing when the process is still running at the deadline.
    std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::optional<int> result;
        WaitFor(
            [&] {
                int status = 0;
                if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return false;
                pid_ = 0;
                result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            },
            limit);
        return result;
    }

    // The process id, 0 once it has ended and been waited for.
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = 0;
};

}  // namespace hovk::testing
