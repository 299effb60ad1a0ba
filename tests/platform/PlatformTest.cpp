// Process services: the command line, the screen-size override and the message box.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace hovk
