// Chat at a seated table, played on an X display of its own as a person would: the line typed
// into the chat box goes out with Enter, to everyone or, after a click on a portrait, to that
// player. The table server's script checks every byte of both lines.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "XTableTest.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::CaseScript;
using testing::ReadBytes;
using testing::WaitFor;

// The chat box and the opposite seat's portrait Tou(2), in design pixels.
constexpr int ChatLeft = 318, ChatTop = 729, ChatWidth = 244, ChatHeight = 18;
constexpr int PortraitLeft = 350, PortraitTop = 15, PortraitWidth = 70, PortraitHeight = 62;

class ChatEndToEndTest : public testing::XTableTest {
protected:
    // Waits until the opposite seat's portrait shows, so every profile of the seating, the
    // own one first, has been taken.
    bool WaitForOppositePortrait() {
        return WaitForSomethingAt(PortraitLeft, PortraitTop, PortraitWidth, PortraitHeight, 120s);
    }

    // Does `act` and waits until the chat box shows something new.
    template <class Act>
    void AndSeeTheBoxChange(const char* what, Act act) {
        const auto before = table_.Grab(ChatLeft, ChatTop, ChatWidth, ChatHeight);
        ASSERT_TRUE(before);
        ASSERT_TRUE(act());
        ASSERT_TRUE(table_.WaitForChange(ChatLeft, ChatTop, *before, 60s)) << what;
    }
};

TEST_F(ChatEndToEndTest, TypedLinesGoToTheTablePublicThenPrivate) {
    StartTable(CaseScript("chat-table.script"));
    ASSERT_TRUE(WaitForOppositePortrait()) << ReadBytes(folder_.File("record"));

    // The window takes the keys when it first shows, so the box may show its caret before the
    // click; the typed text is what shows that the click put it there.
    AndSeeTheBoxChange("the text shows in the box", [&] {
        return table_.Click(ChatLeft + ChatWidth / 2.0, ChatTop + ChatHeight / 2.0) && table_.Type("hello") &&
               table_.Key("space") && table_.Type("1");
    });
    ASSERT_TRUE(table_.Key("Return"));
    ASSERT_TRUE(RecordHas("cmd=19", 60s)) << "the public line never came\n" << ReadBytes(folder_.File("record"));
    // The line was on its way when Enter closed the flood guard for 800 ms.
    const auto sent = std::chrono::steady_clock::now();

    AndSeeTheBoxChange("the prefix shows in the box", [&] {
        return table_.Click(PortraitLeft + PortraitWidth / 2.0, PortraitTop + PortraitHeight / 2.0);
    });
    // Well past the guard's 800 ms; the client takes the typing only after that, so its
    // timer has had its turn before the Enter that follows.
    WaitFor([&] { return std::chrono::steady_clock::now() - sent >= 1500ms; }, 10s, 50ms);
    AndSeeTheBoxChange("the text shows behind the prefix", [&] { return table_.Type("hi"); });
    ASSERT_TRUE(table_.Key("Return"));

    ExpectScriptPassed(120s);
}

// The window's Backspace reaches the chat box's handler before the box deletes anything: with
// the caret right behind the prefix it takes the whole prefix, and the line is public again.
TEST_F(ChatEndToEndTest, OneBackspaceBehindThePrefixMakesTheLinePublic) {
    StartTable(CaseScript("chat-table.script"), {"LINES=chat-backspace.inc"});
    ASSERT_TRUE(WaitForOppositePortrait()) << ReadBytes(folder_.File("record"));

    AndSeeTheBoxChange("the prefix shows in the box", [&] {
        return table_.Click(PortraitLeft + PortraitWidth / 2.0, PortraitTop + PortraitHeight / 2.0);
    });
    AndSeeTheBoxChange("the text shows behind the prefix", [&] { return table_.Type("hi"); });
    AndSeeTheBoxChange("the prefix goes", [&] { return table_.Key("Left Left BackSpace"); });
    ASSERT_TRUE(table_.Key("Return"));

    ExpectScriptPassed(120s);
}

}  // namespace
}  // namespace hovk
