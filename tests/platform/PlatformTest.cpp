// Process services: the command line, the screen-size override, the message box and the signals
// that end the program.
#include <iconv.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "platform/Platform.h"
#include "support/ScopedEnv.h"

namespace hovk {
namespace {

// Decoded by the C library's converter, which refuses what the standard refuses (overlong
// forms, surrogates, code points beyond U+10FFFF) as well as stray and missing bytes.
bool WellFormedUtf8(const std::string& text) {
    const iconv_t converter = ::iconv_open("UTF-32LE", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = text, out(text.size() * 4 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t left = in.size(), room = out.size();
    const bool whole = ::iconv(converter, &from, &left, &to, &room) != static_cast<size_t>(-1) && left == 0;
    ::iconv_close(converter);
    return whole;
}

TEST(PlatformTest, TheCommandLineIsTheArgumentsJoinedByBlanksAndTrimmed) {
    struct Case {
        const char* name;
        std::vector<const char*> args;  // without the program
        std::string expected;
    };
    const Case cases[] = {
        {"none", {}, ""},
        {"one field line", {"玩家一$pw$127.0.0.1$8000$"}, "玩家一$pw$127.0.0.1$8000$"},
        {"split by the shell", {"a$b", "c$d$"}, "a$b c$d$"},
        {"blanks at the ends", {"  ", "a$", " "}, "a$"},
        {"only blanks", {" ", "  "}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv{"hovk"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(JoinCommandLine(static_cast<int>(argv.size()), argv.data()), c.expected);
    }
}

TEST(PlatformTest, HovkScreenOverridesTheDetectedSizeOnlyWhenWellFormed) {
    struct Case {
        std::optional<std::string> value;
        int width, height;
    };
    const ScreenSize detected{1280, 1024};
    for (const Case& c : {Case{std::nullopt, 1280, 1024}, Case{"800x600", 800, 600}, Case{"1024X768", 1024, 768},
                          Case{"", 1280, 1024}, Case{"800", 1280, 1024}, Case{"800x", 1280, 1024},
                          Case{"x600", 1280, 1024}, Case{"0x600", 1280, 1024}, Case{"-800x600", 1280, 1024},
                          Case{"800x600junk", 1280, 1024}, Case{"800 x 600", 1280, 1024},
                          Case{"800x-600", 1280, 1024}, Case{"99999999x600", 1280, 1024}}) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        testing::ScopedEnv screen("HOVK_SCREEN", c.value);
        const ScreenSize size = ScreenSizeFromEnvironment(detected);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

TEST(PlatformTest, AMessageBoxIsOneLineOnStandardErrorThenShownAndRecorded) {
    Platform platform(std::make_unique<VirtualClock>(), 1);
    std::vector<std::string> shown;
    platform.message_box_presenter = [&](const std::string& title, const std::string& text) {
        shown.push_back(title + "|" + text);
    };

    ::testing::internal::CaptureStderr();
    platform.MessageBox("Varnholt游戏已经运行！", "警告");
    platform.MessageBox("第一行\r\n第二行\n", "hovk");
    const std::string err = ::testing::internal::GetCapturedStderr();

    // A box titled with the program's name does not say the name twice.
    EXPECT_EQ(err, "hovk: 警告: Varnholt游戏已经运行！\nhovk: 第一行  第二行 \n");
    // The box itself shows the text as it was given.
    EXPECT_EQ(shown, (std::vector<std::string>{"警告|Varnholt游戏已经运行！", "hovk|第一行\r\n第二行\n"}));
    ASSERT_EQ(platform.message_boxes.size(), 2u);
    EXPECT_EQ(platform.message_boxes[1].text, "第一行\r\n第二行\n");
}

// SIGTERM at its default, and SIGHUP and SIGINT as a test asks, for the test's time; as they were
// after it. What the program makes of them depends on how it found them, and a test program run
// from a script's background job finds SIGINT ignored.
class ScopedDispositions {
public:
    explicit ScopedDispositions(sighandler_t hang_up_and_interrupt) {
        for (size_t i = 0; i < std::size(Signals); ++i) ::sigaction(Signals[i], nullptr, &saved_[i]);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, hang_up_and_interrupt);
        std::signal(SIGINT, hang_up_and_interrupt);
    }
    ScopedDispositions(const ScopedDispositions&) = delete;
    ScopedDispositions& operator=(const ScopedDispositions&) = delete;
    ~ScopedDispositions() {
        for (size_t i = 0; i < std::size(Signals); ++i) ::sigaction(Signals[i], &saved_[i], nullptr);
    }

private:
    static constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};
    struct sigaction saved_[std::size(Signals)] {};
};

// SIGTERM, SIGHUP and SIGINT, once the program asks for it, only wake the loop, also from inside a
// blocking pause or a responsive wait: the loop runs the shut-down once, though another signal
// comes while it runs, and ends the program with status 128 + the signal and its name.
TEST(PlatformTest, ATerminationSignalRunsTheShutDownOnceFromTheLoopAndEndsTheProgram) {
    const ScopedDispositions at_default(SIG_DFL);
    struct Case {
        const char* name;
        int signal;
        bool in_pause;
    } const cases[] = {{"SIGTERM", SIGTERM, true}, {"SIGHUP", SIGHUP, false}, {"SIGINT", SIGINT, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform platform(std::make_unique<SystemClock>(), 1);
        platform.EndOnTerminationSignals();
        ASSERT_GE(platform.TerminationFd(), 0);
        EventLoop& loop = platform.loop();
        int shut_downs = 0;
        platform.shut_down = [&] {
            ++shut_downs;
            EXPECT_EQ(::kill(::getpid(), c.signal), 0);
            loop.RunUntil(loop.NowMs() + 50);
        };
        // Sent while this thread sleeps, if it is there by then; before, else.
        std::thread sender([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(::kill(::getpid(), c.signal), 0);
        });
        const int64_t started = loop.NowMs();
        std::optional<ProgramEnd> end;
        try {
            if (c.in_pause)
                loop.Pause(60'000);
            else
                loop.RunUntil(started + 60'000);
        } catch (const ProgramEnd& e) {
            end = e;
        }
        sender.join();
        ASSERT_TRUE(end) << "the wait ran its course";
        EXPECT_EQ(end->reason, std::string("ended by ") + c.name);
        EXPECT_EQ(end->exit_code, 128 + c.signal);
        EXPECT_EQ(shut_downs, 1);
        EXPECT_LT(loop.NowMs() - started, 60'000);
        // What the second signal left in the pipe is not the next case's.
        char byte;
        while (::read(platform.TerminationFd(), &byte, 1) == 1) {
        }
    }
}

// A hang-up or an interrupt that the program found ignored (nohup, a script's background job)
// stays ignored: it neither wakes the loop nor ends anything. SIGTERM ends the program as ever.
TEST(PlatformTest, AHangUpOrAnInterruptIgnoredAtStartStaysIgnoredWhileSigtermEndsTheProgram) {
    const ScopedDispositions ignored(SIG_IGN);
    Platform platform(std::make_unique<SystemClock>(), 1);
    platform.EndOnTerminationSignals();
    const int fd = platform.TerminationFd();
    ASSERT_GE(fd, 0);
    int shut_downs = 0;
    platform.shut_down = [&] { ++shut_downs; };
    for (const int number : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(SignalName(number));
        struct sigaction now {};
        ASSERT_EQ(::sigaction(number, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_IGN);
        // Raised in this thread, a signal is handled before raise() returns, if it is at all.
        ASSERT_EQ(::raise(number), 0);
        pollfd ready{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&ready, 1, 0), 0) << "the loop would wake";
    }
    ASSERT_EQ(::raise(SIGTERM), 0);
    EventLoop& loop = platform.loop();
    const int64_t started = loop.NowMs();
    std::optional<ProgramEnd> end;
    try {
        loop.RunUntil(started + 60'000);
    } catch (const ProgramEnd& e) {
        end = e;
    }
    ASSERT_TRUE(end) << "the wait ran its course";
    EXPECT_EQ(end->reason, "ended by SIGTERM");
    EXPECT_EQ(end->exit_code, 128 + SIGTERM);
    EXPECT_EQ(shut_downs, 1);
}

// A box the player answers goes on to what follows it; a box that a signal to end closed was
// not answered, and the program ends for the signal there, once, as from the loop.
TEST(PlatformTest, ABoxClosedByASignalToEndEndsTheProgramForIt) {
    const ScopedDispositions at_default(SIG_DFL);
    struct Case {
        const char* name;
        int signal;
    } const cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform platform(std::make_unique<VirtualClock>(), 1);
        platform.EndOnTerminationSignals();
        const int fd = platform.TerminationFd();
        ASSERT_GE(fd, 0);
        int shut_downs = 0;
        platform.shut_down = [&] { ++shut_downs; };
        bool signal_comes = false;
        // As the view's box does: it stays open until the player answers or the signal is there.
        platform.message_box_presenter = [&](const std::string&, const std::string&) {
            if (!signal_comes) return;
            ASSERT_EQ(::kill(::getpid(), c.signal), 0);
            pollfd ready{fd, POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 10'000), 1);
        };
        ::testing::internal::CaptureStderr();
        EXPECT_NO_THROW(platform.MessageBox("请求代理失败！", "hovk"));
        signal_comes = true;
        std::optional<ProgramEnd> end;
        try {
            platform.MessageBox("Varnholt游戏已经运行！", "警告");
        } catch (const ProgramEnd& e) {
            end = e;
        }
        ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(end) << "the program went on after the box";
        EXPECT_EQ(end->reason, std::string("ended by ") + c.name);
        EXPECT_EQ(end->exit_code, 128 + c.signal);
        EXPECT_EQ(shut_downs, 1);
        EXPECT_EQ(platform.message_boxes.size(), 2u);
    }
}

// Whatever a line quotes (a field of the command line in GBK, a file's name), it reaches the
// terminal as UTF-8: well-formed characters as they are, any other byte as \xNN.
TEST(PlatformTest, ALineIsUtf8WithEveryOtherByteWrittenAsItsHexCode) {
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    } const cases[] = {
        {"ASCII", "the server port \"abc\"", "the server port \"abc\""},
        {"two, three and four bytes", "\u00e9 玩家一 \U0001F004", "\u00e9 玩家一 \U0001F004"},
        {"the edges of the ranges", "\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF",
         "\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF"},
        {"line breaks", "a\r\nb\nc", "a  b c"},
        {"a lone continuation byte", "a\x80" "b", "a\\x80b"},
        {"a lead byte and no more", "port \xE4", "port \\xE4"},
        {"a sequence cut short by the end", "\xE4\xB8", "\\xE4\\xB8"},
        {"a sequence cut short by a character", "\xF0\x9F\x80" "x\xE4\xB8" "一", "\\xF0\\x9F\\x80x\\xE4\\xB8一"},
        {"overlong forms", "\xC0\xAF \xC1\xBF \xE0\x80\xAF \xF0\x80\x80\xAF",
         "\\xC0\\xAF \\xC1\\xBF \\xE0\\x80\\xAF \\xF0\\x80\\x80\\xAF"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80 \xF5\x80", "\\xF4\\x90\\x80\\x80 \\xF5\\x80"},
        {"bytes that start nothing", "\xFE\xFF", "\\xFE\\xFF"},
        // 国 and 端口 in GBK: a pair that happens to be well-formed UTF-8 (CB BF) is a character.
        {"a GBK port field", "the server port \"80\xB9\xFA\"", "the server port \"80\\xB9\\xFA\""},
        {"a GBK host field", "\xB6\xCB\xBF\xDA", "\\xB6\xCB\xBF\\xDA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = OneLine(c.text);
        EXPECT_EQ(line, c.line);
        EXPECT_TRUE(WellFormedUtf8(line)) << line;
        ::testing::internal::CaptureStderr();
        ReportLine(c.text);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "hovk: " + c.line + "\n");
    }
}

}  // namespace
}  // namespace hovk
