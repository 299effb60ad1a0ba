// Chat at a seated table, played on an X display of its own as a person would: the line typed
// into the chat box goes out with Enter, to everyone or, after a click on a portrait, to that
// player. The table server's script checks every byte of both lines.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Rig.h"
#include "XTable.h"
#include "media/PictureResources.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::WaitFor;
using testing::XDisplay;
using testing::XTable;

// The chat box and the opposite seat's portrait Tou(2), in design pixels.
constexpr int ChatLeft = 318, ChatTop = 729, ChatWidth = 244, ChatHeight = 18;
constexpr int PortraitLeft = 350, PortraitTop = 15, PortraitWidth = 70, PortraitHeight = 62;

std::string CaseScript(const std::string& name) { return std::string(HOVK_E2E_SCRIPTS) + "/" + name; }

class ChatEndToEndTest : public ::testing::Test, public testing::Rig {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Start(folder_.Path())) << "no free X display from :100 up";
        display_ = x_.Name();
        table_ = XTable(display_);
    }
    void TearDown() override {
        EndLobby();  // before the display goes
    }

    void StartTable(const std::string& script, const std::vector<std::string>& sets = {}) {
        const int port = StartServer(script, sets);
        ASSERT_NE(port, 0);
        StartLobby({"--server-port", std::to_string(port)});
        ASSERT_TRUE(table_.FindWindow(60s)) << ReadBytes(folder_.File("client.err"));
    }

    // Waits until the opposite seat's portrait shows: its place no longer looks like the bare
    // table, so every profile of the seating, the own one first, has been taken.
    bool WaitForOppositePortrait() {
        const Picture table = LayoutPicture("MainForm.Pic1");
        if (!table) return false;
        PictureData bare;
        bare.width = PortraitWidth;
        bare.height = PortraitHeight;
        for (int row = 0; row < PortraitHeight; ++row)
            for (int column = 0; column < PortraitWidth; ++column)
                bare.pixels.push_back(table->At(PortraitLeft + column, PortraitTop + row));
        return WaitFor([&] { return table_.Likeness(PortraitLeft, PortraitTop, bare) < 0.5; }, 120s, 100ms);
    }

    // Does `act` and waits until the chat box shows something new.
    template <class Act>
    void AndSeeTheBoxChange(const char* what, Act act) {
        const auto before = table_.Grab(ChatLeft, ChatTop, ChatWidth, ChatHeight);
        ASSERT_TRUE(before);
        ASSERT_TRUE(act());
        ASSERT_TRUE(table_.WaitForChange(ChatLeft, ChatTop, *before, 60s)) << what;
    }

    XDisplay x_;
    XTable table_{""};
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
