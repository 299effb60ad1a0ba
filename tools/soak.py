#!/usr/bin/env python3
"""Leaves the client alone at the practice table for many hands and checks that it holds up.

    tools/soak.py STAGE [--hands 50] [--out DIR] [--seed N] [--turn-seconds 2] [--pace-ms 20]
                        [--hand-limit 600] [--time-limit S] [--probe-seconds 10]

STAGE is a staged tree (build/stage, or build/asan/stage for the sanitizer build). The client
runs from a copy of its program folder in OUT (STAGE/../soak by default), against the practice
table and the lobby stand-in. With a short turn time nobody plays the player's seat but the
client's own time-out play, and its ready countdown starts each next hand; the lobby asks it
every few seconds whether a hand is running (1125).

It fails, with the reason, on a sanitizer report in the output of the client (or of the tools),
a message the practice table refuses, a lobby question left unanswered, a client that ends or
stops playing, a history file without a section for every hand played, or a client whose
resident memory at the end of the last hand is more than 10 % above the one at the end of hand 5
(needs 6 hands or more). Every wait has a deadline; every process it started is ended when it
ends, whichever way. It prints the hands played, the messages each way, and the peak and the final
resident memory of the client.
"""
import argparse
import ctypes
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

SANITIZER = re.compile(
    rb"(ERROR|WARNING): (Address|Leak|UndefinedBehavior|Memory|Thread)Sanitizer|runtime error: |SUMMARY: \w+Sanitizer")
HISTORY_SECTION = re.compile(rb"^\[juNum:(\d+)\]", re.MULTILINE)
RSS_FROM_HAND = 5
RSS_GROWTH_LIMIT = 0.10
CLIENT_PROCESSORS = 2
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lsan.supp")


class Failure(Exception):
    pass


def end_with_parent():
    """In a child before it runs: it gets SIGTERM when the soak goes, even by SIGKILL, so a hard
    time limit over the soak leaves nothing running."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def say(text):
    print("soak: " + text, flush=True)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def wait_for(test, seconds, step=0.2):
    """True as soon as test() holds, False once `seconds` have passed without it."""
    end = time.monotonic() + seconds
    while True:
        if test():
            return True
        if time.monotonic() >= end:
            return False
        time.sleep(step)


def proc_status(pid):
    """The kB figures of /proc/PID/status that name memory, or {} when the process is gone."""
    figures = {}
    for line in read(f"/proc/{pid}/status").decode(errors="replace").splitlines():
        name, _, value = line.partition(":")
        if name.startswith(("Vm", "Rss")) and value.strip().endswith("kB"):
            figures[name] = int(value.split()[0])
    return figures


def mib(kb):
    return f"{kb / 1024:.1f} MiB"


class TableLog:
    """The practice table's log, read as it grows: the hands played, the messages each way and
    what the table refused."""

    def __init__(self, path):
        self.path = path
        self.offset = 0
        self.partial = b""
        self.from_client = 0
        self.from_table = 0
        self.refused = []
        self.robot_faults = []
        self.hands_started = 0
        self.hands_ended = 0
        self.result_pending = False
        self.leave_seen = False

    def update(self):
        data = read(self.path)[self.offset:]
        self.offset += len(data)
        lines = (self.partial + data).split(b"\n")
        self.partial = lines.pop()
        for raw in lines:
            line = raw.decode("utf-8", errors="replace")
            words = line.split(" ", 2)
            kind = words[1] if len(words) > 1 else ""
            text = words[2] if len(words) > 2 else ""
            if kind == "C":
                self.from_client += 1
                # A hand has ended for the client once its ready message answers the results.
                if text.startswith("CmdTableState(16)") and " state=1" in text and self.result_pending:
                    self.result_pending = False
                    self.hands_ended += 1
            elif kind == "S":
                self.from_table += 1
                if text.startswith("CmdHandResult("):
                    self.result_pending = True
            elif kind == "!":
                (self.refused if text.startswith("REFUSED") else self.robot_faults).append(line)
            elif kind == "#":
                if text.startswith("hand "):
                    self.hands_started += 1
                elif text.startswith("the player leaves"):
                    self.leave_seen = True


class Soak:
    def __init__(self, args):
        self.args = args
        self.stage = os.path.abspath(args.stage)
        self.out = os.path.abspath(args.out or os.path.join(self.stage, "..", "soak"))
        self.processes = []  # (name, Popen), ended in reverse order
        self.client = None
        self.seed = args.seed if args.seed is not None else random.randrange(1, 2**31)
        self.rss = {}  # hand -> VmRSS in kB at its end
        self.peak_kb = 0
        self.probes_answered = 0
        self.history_due = []  # (hand, time it was due)
        self.log = None
        self.started = 0.0
        self.played_seconds = 0.0

    def file(self, name):
        return os.path.join(self.out, name)

    # --- starting and ending -------------------------------------------------------------

    def env(self):
        env = dict(os.environ)
        env.update({
            "XDG_RUNTIME_DIR": self.file("run"),
            "QT_QPA_PLATFORM": "offscreen",
            "SDL_AUDIODRIVER": "dummy",
            # Leaks are reported when the client ends; an error stops it at once. The freed
            # memory ASan holds back is kept small: cycling many megabytes of freed blocks
            # through its allocator's size classes leaves pages behind in each, which reads as
            # growth of the client. Each thread also parks the blocks it frees in a quarantine of
            # its own until that holds 1 MiB; Qt's pool threads free a little now and then, so
            # theirs fill over an hour, a megabyte each, and would read as growth too. A use
            # after a recent free is still caught.
            "ASAN_OPTIONS": "detect_leaks=1:quarantine_size_mb=1:thread_local_quarantine_size_kb=64:"
                            + os.environ.get("ASAN_OPTIONS", ""),
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1:" + os.environ.get("UBSAN_OPTIONS", ""),
            # The leaks of the desktop's libraries that are not ours are left out, so that a
            # report is one of the program's own.
            "LSAN_OPTIONS": f"suppressions={LSAN_SUPPRESSIONS}:print_suppressions=0:" + os.environ.get("LSAN_OPTIONS", ""),
        })
        # The page engine's sandbox refuses to start as root; the program never turns it off itself.
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        return env

    def start(self, name, argv, stdout, stderr, processors=None):
        def prepare_child():
            end_with_parent()
            if processors:
                os.sched_setaffinity(0, processors)

        with open(self.file(stdout), "wb") as out, open(self.file(stderr), "wb") as err:
            process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=self.env(),
                                       preexec_fn=prepare_child)
        self.processes.append((name, process))
        return process

    def end_all(self):
        for _, process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for _, process in reversed(self.processes):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=10)

    def prepare(self):
        for tool in ("hovk/hovk", "tools/practice-table", "tools/lobby"):
            if not os.access(os.path.join(self.stage, tool), os.X_OK):
                raise Failure(f"{os.path.join(self.stage, tool)} is not built")
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.file("run"), mode=0o700)
        os.chmod(self.file("run"), 0o700)
        # The client writes its history beside itself, so it runs from a copy of its own folder.
        program = self.file("program/hovk")
        os.makedirs(os.path.join(program, "plugin", "tools"))
        for name in ("hovk", "chat.ini", "hovk-webpage.so"):
            source = os.path.join(self.stage, "hovk", name)
            if os.path.exists(source):
                shutil.copy2(source, program)
        if os.path.isdir(os.path.join(self.stage, "common")):
            os.symlink(os.path.join(self.stage, "common"), self.file("program/common"))

    def start_table(self):
        port_file = self.file("practice-table.port")
        table = self.start("practice table", [
            os.path.join(self.stage, "tools/practice-table"), "--port", "0", "--port-file", port_file,
            "--log", self.file("practice-table.log"), "--seed", str(self.seed),
            "--turn-seconds", str(self.args.turn_seconds), "--pace-ms", str(self.args.pace_ms)],
            "practice-table.out", "practice-table.err")
        if not wait_for(lambda: read(port_file).strip() != b"" or table.poll() is not None, 10) or table.poll() is not None:
            raise Failure("the practice table did not start:\n" + read(self.file("practice-table.err")).decode(errors="replace"))
        return int(read(port_file))

    def start_lobby_and_client(self, port):
        lobby = os.path.join(self.stage, "tools/lobby")
        options = ["--server-port", str(port), "--user", "soak-player"]
        line = subprocess.run([lobby, "--print-command-line", *options], capture_output=True, check=True,
                              timeout=30).stdout.decode().rstrip("\n")
        self.start("lobby", [lobby, "--no-stdin", "--log", self.file("lobby.log"), "--control", self.file("control"),
                             *options], "lobby.out", "lobby.err")
        if not wait_for(lambda: b"reading commands" in read(self.file("lobby.log")), 30):
            raise Failure("the lobby did not start:\n" + read(self.file("lobby.err")).decode(errors="replace"))
        # Started here rather than by the lobby, so its end and its exit status are ours to see.
        # Qt starts a paint helper thread for each processor the client may run on, and the
        # sanitizer's allocator keeps caches of free blocks for each thread, which fill slowly
        # and read as growth; on a fixed number of processors the figure is the same on any
        # machine.
        processors = sorted(os.sched_getaffinity(0))[:CLIENT_PROCESSORS]
        self.client = self.start("client", [self.file("program/hovk/hovk"), line], "client.out", "client.err",
                                 processors)

    def lobby(self, command):
        fd = os.open(self.file("control"), os.O_WRONLY | os.O_NONBLOCK)
        try:
            os.write(fd, (command + "\n").encode())
        finally:
            os.close(fd)

    # --- the checks --------------------------------------------------------------------

    def check_sanitizers(self):
        for name in ("client.err", "client.out", "practice-table.err", "lobby.err"):
            data = read(self.file(name))
            match = SANITIZER.search(data)
            if match:
                start = data.rfind(b"\n", 0, max(0, match.start() - 2000)) + 1
                raise Failure(f"a sanitizer report in {self.file(name)}:\n" +
                              data[start:match.start() + 6000].decode(errors="replace"))

    def lobby_answers(self):
        return len(re.findall(rb"received (1125|1024) ", read(self.file("lobby.log"))))

    def probe(self):
        """Asks the client, through the lobby, whether a hand is running; it must answer."""
        before = self.lobby_answers()
        self.lobby("post busy")
        if not wait_for(lambda: self.lobby_answers() > before, self.args.answer_seconds):
            raise Failure(f"the client did not answer the lobby's 1125 within {self.args.answer_seconds} s "
                          f"(see {self.file('lobby.log')})")
        self.probes_answered += 1

    def history_hands(self):
        return {int(n) for n in HISTORY_SECTION.findall(read(self.file("program/hovk/info.bw")))}

    def check_history(self, final=False):
        """Each hand's section may come a moment after the hand's end, never much later."""
        if not self.history_due:
            return
        held = self.history_hands()
        now = time.monotonic()
        for hand, due in self.history_due:
            if hand not in held and (final or now - due > 15):
                raise Failure(f"the history file {self.file('program/hovk/info.bw')} holds no section for hand "
                              f"{hand} (it holds {sorted(held)})")
        self.history_due = [(hand, due) for hand, due in self.history_due if hand not in held]

    def hand_ended(self, hand):
        figures = proc_status(self.client.pid)
        if figures:
            self.rss[hand] = figures.get("VmRSS", 0)
            self.peak_kb = max(self.peak_kb, figures.get("VmHWM", 0), self.rss[hand])
        self.history_due.append((hand, time.monotonic()))
        say(f"hand {hand} played, client RSS {mib(self.rss.get(hand, 0))} (anonymous {mib(figures.get('RssAnon', 0))}, "
            f"file {mib(figures.get('RssFile', 0))})")

    # --- the run -----------------------------------------------------------------------

    def run(self):
        self.prepare()
        port = self.start_table()
        self.start_lobby_and_client(port)
        say(f"{self.args.hands} hands at the practice table, seed {self.seed}, turn {self.args.turn_seconds} s, "
            f"pace {self.args.pace_ms} ms; client {self.stage}/hovk/hovk; files in {self.out}")
        log = self.log = TableLog(self.file("practice-table.log"))
        started = self.started = time.monotonic()
        last_progress = started
        next_probe = started + self.args.probe_seconds
        while log.hands_ended < self.args.hands:
            time.sleep(0.5)
            now = time.monotonic()
            log.update()
            if log.refused:
                raise Failure("the practice table refused what the client sent:\n" + "\n".join(log.refused[:20]))
            self.check_sanitizers()
            if self.client.poll() is not None:
                raise Failure(f"the client ended with status {self.client.returncode} after "
                              f"{log.hands_ended} hands:\n" + tail(self.file("client.err")))
            ended = log.hands_ended
            while len(self.rss) < ended:
                self.hand_ended(len(self.rss) + 1)
                last_progress = now
            self.check_history()
            if now - last_progress > self.args.hand_limit:
                raise Failure(f"no hand ended in {self.args.hand_limit} s (hand {ended + 1} started: "
                              f"{log.hands_started > ended})")
            if self.args.time_limit and now - started > self.args.time_limit:
                raise Failure(f"{log.hands_ended} hands in the time limit of {self.args.time_limit} s")
            if now >= next_probe:
                self.probe()
                next_probe = time.monotonic() + self.args.probe_seconds
        self.probe()
        self.check_history(final=True)
        self.played_seconds = time.monotonic() - started
        self.finish(log)

    def finish(self, log):
        """Leaves the table by the lobby's order and closes the lobby: the client, left without
        table or lobby, ends by itself, and the sanitizers report what it leaks."""
        self.lobby("post left")
        wait_for(lambda: (log.update(), log.leave_seen)[1], 30)
        self.lobby("quit")
        lobby = next(process for name, process in self.processes if name == "lobby")
        try:
            lobby.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the lobby did not close")
        try:
            self.client.wait(timeout=self.args.end_seconds)
        except subprocess.TimeoutExpired:
            raise Failure(f"the client did not end within {self.args.end_seconds} s of leaving the table "
                          "with the lobby gone")
        self.check_sanitizers()

    def report(self):
        """Prints the figures, also those of a run cut short; fails on a client whose memory grew."""
        log = self.log
        if log is None:
            return
        log.update()
        played_seconds = self.played_seconds or time.monotonic() - self.started
        minutes, seconds = divmod(int(played_seconds), 60)
        say(f"hands played: {log.hands_ended} in {minutes} min {seconds} s")
        say(f"messages: {log.from_client} from the client, {log.from_table} from the table")
        last = max(self.rss) if self.rss else 0
        if self.rss:
            say(f"client RSS: peak {mib(self.peak_kb)}, final {mib(self.rss[last])}")
        else:
            say("client RSS: not sampled (no hand ended)")
        say(f"lobby questions answered: {self.probes_answered}")
        for line in log.robot_faults:
            say("the table logged: " + line)
        if last > RSS_FROM_HAND:
            base, end = self.rss[RSS_FROM_HAND], self.rss[last]
            growth = (end - base) / base if base else 0.0
            say(f"RSS growth from hand {RSS_FROM_HAND} to hand {last}: {mib(base)} to {mib(end)} ({growth:+.1%})")
            if growth > RSS_GROWTH_LIMIT:
                raise Failure(f"the client's resident memory grew by {growth:.1%} from hand {RSS_FROM_HAND} to "
                              f"hand {last}, more than {RSS_GROWTH_LIMIT:.0%}")
        else:
            say(f"RSS growth: not checked (it needs more than {RSS_FROM_HAND} hands)")


def tail(path, lines=40):
    return "\n".join(read(path).decode(errors="replace").splitlines()[-lines:])


def main():
    parser = argparse.ArgumentParser(description="The client left alone at the practice table for many hands.")
    parser.add_argument("stage", help="a staged tree: build/stage or build/asan/stage")
    parser.add_argument("--hands", type=int, default=50)
    parser.add_argument("--out", help="the folder for the logs and the client's copy (STAGE/../soak)")
    parser.add_argument("--seed", type=int, help="the practice table's seed (random by default)")
    parser.add_argument("--turn-seconds", type=int, default=2)
    parser.add_argument("--pace-ms", type=int, default=20)
    parser.add_argument("--hand-limit", type=float, default=600, help="seconds one hand may take")
    parser.add_argument("--time-limit", type=float, default=0, help="seconds the whole play may take (none)")
    parser.add_argument("--probe-seconds", type=float, default=10, help="seconds between the lobby's 1125")
    parser.add_argument("--answer-seconds", type=float, default=30, help="seconds the client may take to answer")
    parser.add_argument("--end-seconds", type=float, default=90, help="seconds the client may take to end")
    args = parser.parse_args()
    if args.hands < 1:
        parser.error("--hands wants a positive number")

    # A signal ends the run the same way a failure does: everything started is ended.
    def stop(signum, _frame):
        raise Failure(f"stopped by signal {signum}")
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, stop)

    soak = Soak(args)
    failure = None
    try:
        soak.run()
    except (Failure, OSError, subprocess.SubprocessError) as error:
        failure = error
    finally:
        soak.end_all()
    try:
        soak.report()
    except Failure as error:
        failure = failure or error
    if failure:
        say(f"FAILED (seed {soak.seed}): {failure}")
        return 1
    say("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
