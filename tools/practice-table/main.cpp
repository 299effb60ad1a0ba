// practice-table: a game server for one player and three robots on a loopback port. Usage is
// in tools/README.md.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <iostream>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "HexLog.h"
#include "Listening.h"
#include "Table.h"

namespace {

constexpr const char* Program = "practice-table";

void Usage() {
    std::fputs("usage: practice-table [options]\n", stderr);
    std::fputs(hovk::tools::ListeningUsage, stderr);
    std::fputs(
        "  --log FILE           one line per message each way (standard output after the port line)\n"
        "  --hex-log FILE       each message each way whole: its log line and its bytes in hex\n"
        "  --seed N             the shuffle and the dice (random by default)\n"
        "  --turn-seconds N     the player's turn time, 1..99 (15)\n"
        "  --pace-ms N          the pause between the robots' moves (600)\n"
        "  --page URL           the table's page named in the login answer (none)\n"
        "  --change-robot-after N  after hand N the robot opposite leaves and another sits down (never)\n"
        "  --coin-change N      after each hand's results every player's coins change by N, with\n"
        "                       commands 91 and 92, apart from the results (none)\n"
        "The port is printed as the first line of standard output.\n",
        stderr);
}

// Binds the program's name, so the option chain in main gives only the option, its text and the
// range.
int64_t ParseNumber(const std::string& option, const std::string& text, int64_t min, int64_t max) {
    return hovk::tools::ParseNumber(Program, option, text, min, max);
}

// Appends, so the lines of earlier runs stay in the file and this run's lines follow them.
bool OpenForAppending(std::ofstream& file, const std::string& path) {
    file.open(path, std::ios::app);
    if (file) return true;
    std::fprintf(stderr, "practice-table: cannot write %s\n", path.c_str());
    return false;
}

// Every time handed to the table or put in a log counts from `start`. The steady clock keeps these
// times from jumping when the system's clock is set.
int64_t NowMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Repeats `send` until all bytes are taken, since a socket may accept fewer than asked: if 100 of
// 272 go out, the loop comes round for the other 172. False can mean that part of a message has
// gone, so the caller has to close the connection.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Everything runs on this one thread. Each round advances the table, sends what it has queued,
// writes the logs, then sleeps in `poll` until the table's next due move or until a socket has
// something. Messages from the player go to `table.Receive`, and whatever the table queues in
// answer is sent at the top of the next round. Faulty settings end the program with status 2
// before the loop, which itself has no exit.
int main(int argc, char** argv) {
    std::string host = "127.0.0.1", port_file, log_path, hex_log_path;
    int port = 0;
    hovk::practice::TableOptions options;
    // Drawn even when --seed follows and replaces it. The value in use is logged below, so a
    // random run can be repeated.
    options.seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        }
        // Every option except help takes a value, so this is checked before the name is looked at.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "practice-table: %s needs a value\n", arg.c_str());
            Usage();
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--host") host = value;
        else if (arg == "--port") port = static_cast<int>(ParseNumber(arg, value, 0, 65535));
        else if (arg == "--port-file") port_file = value;
        else if (arg == "--log") log_path = value;
        else if (arg == "--hex-log") hex_log_path = value;
        else if (arg == "--seed") options.seed = static_cast<uint64_t>(ParseNumber(arg, value, 0, INT64_MAX));
        else if (arg == "--turn-seconds") options.turn_seconds = static_cast<int>(ParseNumber(arg, value, 1, 99));
        else if (arg == "--pace-ms") options.pace_ms = static_cast<int>(ParseNumber(arg, value, 0, 60000));
        else if (arg == "--page") options.page = value;
        else if (arg == "--change-robot-after") options.change_robot_after = static_cast<int>(ParseNumber(arg, value, 1, 1000000));
        else if (arg == "--coin-change") options.coin_change = ParseNumber(arg, value, -1000000000, 1000000000);
        else {
            std::fprintf(stderr, "practice-table: unknown option %s\n", arg.c_str());
            Usage();
            return 2;
        }
    }
    ::signal(SIGPIPE, SIG_IGN);

    // `bound_port` is announced rather than `port`, because port 0, the default, leaves the choice
    // to the system.
    int bound_port = 0;
    const int listener = hovk::tools::Listen(Program, host, port, bound_port);
    // The port has to be announced before anything is logged: without --log the log shares
    // standard output, whose first line is the port.
    if (listener < 0 || !hovk::tools::AnnouncePort(Program, bound_port, port_file)) return 2;
    std::ofstream log_file;
    if (!log_path.empty() && !OpenForAppending(log_file, log_path)) return 2;
    // The cast gives both arms the type std::ostream&, so `log` refers to one of the two streams
    // and nothing is copied.
    std::ostream& log = log_path.empty() ? static_cast<std::ostream&>(std::cout) : log_file;
    const auto start = std::chrono::steady_clock::now();
    // Flushed with the readable log, so the two end at the same message when the table is stopped.
    std::ofstream hex_log;
    if (!hex_log_path.empty() && !OpenForAppending(hex_log, hex_log_path)) return 2;
    const auto hex_event = [&](const char* text) {
        if (hex_log.is_open()) hex_log << hovk::practice::LogStamp(NowMs(start)) << "# " << text << '\n';
    };
    const auto hex_message = [&](char from, const hovk::practice::Wire& message) {
        if (hex_log.is_open()) hex_log << hovk::practice::HexLogEntry(NowMs(start), from, message);
    };

    hovk::practice::Table table(options);
    const std::string settings = "seed " + std::to_string(options.seed) + ", turn " + std::to_string(options.turn_seconds) +
                                 " s, pace " + std::to_string(options.pace_ms) + " ms";
    log << "0.000 # " << settings << std::endl;
    hex_event(settings.c_str());
    int client = -1;
    // Bytes of the current connection that do not yet make a whole message. They are cleared with
    // each new connection, or a leftover part would shift the start of every message after it.
    std::vector<uint8_t> received;
    for (;;) {
        const int64_t now = NowMs(start);
        // The table is advanced first, so messages that fall due now leave in this same round.
        table.Tick(now);
        // Taking the messages empties the round's queue even with no player connected; they are
        // then dropped, not held for the next connection. After a failed write the rest of the
        // batch goes the same way.
        for (const hovk::practice::Wire& message : table.TakeOutgoing()) {
            if (client < 0) continue;
            if (!WriteAll(client, message.bytes.data(), message.bytes.size())) {
                ::close(client);
                client = -1;
                table.Disconnected(now);
                hex_event("connection lost");
                continue;
            }
            hex_message('S', message);
        }
        for (const std::string& line : table.TakeLog()) log << line << '\n';
        log.flush();
        hex_log.flush();
        // Only the sending side is shut, after the queued messages have been written. The socket
        // stays readable, so the client's own close is still noticed by `recv` below.
        if (client >= 0 && table.LeaveRequested()) {
            ::shutdown(client, SHUT_WR);
        }

        // Without a player both entries hold the listener and only the first is polled. With one,
        // the first is the player and the second watches for a new connection.
        pollfd fds[2] = {{client >= 0 ? client : listener, POLLIN, 0}, {listener, POLLIN, 0}};
        const int64_t wake = table.NextWake();
        // Sleeps at most a second. With the clock at 5000, a wake at 5600 gives 600 ms, one at
        // 4000 gives 0 and one at 9000 gives 1000.
        const int timeout = wake < 0 ? 1000 : static_cast<int>(std::clamp<int64_t>(wake - NowMs(start), 0, 1000));
        ::poll(fds, client >= 0 ? 2 : 1, timeout);
        if (client < 0) {
            if (fds[0].revents & POLLIN) {
                client = ::accept(listener, nullptr, nullptr);
                if (client >= 0) {
                    received.clear();
                    table.Connected(NowMs(start));
                    hex_event("connected");
                }
            }
            continue;
        }
        // One player at a time: a second connection replaces the first (a reconnecting client
        // may come before the old connection is seen to close).
        if (fds[1].revents & POLLIN) {
            const int next = ::accept(listener, nullptr, nullptr);
            // A failed accept leaves the present player connected.
            if (next >= 0) {
                ::close(client);
                table.Disconnected(NowMs(start));
                hex_event("connection lost");
                client = next;
                received.clear();
                table.Connected(NowMs(start));
                hex_event("connected");
                // The poll results still describe the old socket, so they must not lead to a read
                // from the new one, which could block.
                continue;
            }
        }
        // A hang-up or an error can be reported without POLLIN; `recv` then returns at once and
        // the closing below is done.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            uint8_t buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(client);
                client = -1;
                table.Disconnected(NowMs(start));
                hex_event("connection lost");
                if (!received.empty()) log << NowMs(start) / 1000.0 << " ! REFUSED a part message of " << received.size() << " bytes at the close\n";
                continue;
            }
            received.insert(received.end(), buffer, buffer + n);
            // TCP keeps no message borders, so a read may end anywhere. With 600 bytes held, two
            // messages are cut off and 56 bytes wait for the next read.
            while (received.size() >= hovk::practice::Wire::Size) {
                hovk::practice::Wire message;
                std::copy_n(received.begin(), hovk::practice::Wire::Size, message.bytes.begin());
                received.erase(received.begin(), received.begin() + hovk::practice::Wire::Size);
                hex_message('C', message);
                table.Receive(message, NowMs(start));
            }
        }
    }
}
