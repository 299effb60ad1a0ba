// Process services: the command line, the screen-size override, the message box and the signals
// that end the program.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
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

// SIGTERM and SIGHUP, once the program asks for it, only wake the loop, also from inside a
// blocking pause or a responsive wait: the loop runs the shut-down once, though another signal
// comes while it runs, and ends the program with status 128 + the signal and its name.
TEST(PlatformTest, ATerminationSignalRunsTheShutDownOnceFromTheLoopAndEndsTheProgram) {
    struct Case {
        const char* name;
        int signal;
        bool in_pause;
    } const cases[] = {{"SIGTERM", SIGTERM, true}, {"SIGHUP", SIGHUP, false}};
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
    for (const int number : {SIGTERM, SIGHUP}) std::signal(number, SIG_DFL);
}

}  // namespace
}  // namespace hovk
