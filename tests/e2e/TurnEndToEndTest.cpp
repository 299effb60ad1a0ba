// The staged client on an X display of its own, played with the mouse and the keyboard as a
// person would: each test waits until a screenshot shows the control it clicks, and the
// table server's script checks every byte the client answers with.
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

// The own seat's hand row and the chat box, in design pixels.
constexpr int HandX = 19, HandY = 564, TileWidth = 48, TileHeight = 78;
constexpr int ConcealedStart = 4;  // the first slot of a hand without melds
constexpr int ChatLeft = 318, ChatTop = 729, ChatWidth = 244, ChatHeight = 18;

std::string CaseScript(const std::string& name) { return std::string(HOVK_E2E_SCRIPTS) + "/" + name; }

// The part of the table background under a design rectangle, as the table shows it with
// nothing on it.
PictureData Background(int x, int y, int width, int height) {
    const Picture table = LayoutPicture("MainForm.Pic1");
    PictureData part;
    part.width = width;
    part.height = height;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) part.pixels.push_back(table->At(x + column, y + row));
    return part;
}

class TurnEndToEndTest : public ::testing::Test, public testing::Rig {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Start(folder_.Path())) << "no free X display from :100 up";
        display_ = x_.Name();
        table_ = XTable(display_);
    }
    void TearDown() override {
        EndLobby();  // before the display goes
    }

    // The script against the client on this test's display, once its window shows.
    void StartTable(const std::string& script, const std::vector<std::string>& sets = {}) {
        const int port = StartServer(script, sets);
        ASSERT_NE(port, 0);
        StartLobby({"--server-port", std::to_string(port)});
        ASSERT_TRUE(table_.FindWindow(60s)) << ReadBytes(folder_.File("client.err"));
    }

    // Waits until own slot `slot` shows a tile: its middle no longer looks like the table.
    bool WaitForOwnTile(int slot) {
        const int x = HandX + TileWidth * slot + 10, y = HandY + 20;
        const PictureData bare = Background(x, y, TileWidth - 20, TileHeight - 40);
        return WaitFor([&] { return table_.Likeness(x, y, bare) < 0.5; }, 60s, 100ms);
    }

    // The client messages of the record, one "cmd=N" each, keep-alives left out.
    std::vector<std::string> ClientCommands() const {
        std::vector<std::string> commands;
        const std::string record = ReadBytes(folder_.File("record"));
        for (size_t at = record.find("\nC "); at != std::string::npos; at = record.find("\nC ", at + 1)) {
            const size_t cmd = record.find(" cmd=", at);
            const std::string word = record.substr(cmd + 1, record.find(' ', cmd + 1) - cmd - 1);
            if (word != "cmd=24") commands.push_back(word);
        }
        return commands;
    }

    XDisplay x_;
    XTable table_{""};
};

// The harness itself, with what the client answers today: the own hand shows once dealt, a
// click puts the caret into the chat box and typing shows there; none of it goes to the table.
TEST_F(TurnEndToEndTest, ClickAndTypeIntoTheChatBox) {
    StartTable(CaseScript("table-at-rest.script"));
    ASSERT_TRUE(WaitForOwnTile(ConcealedStart)) << ReadBytes(folder_.File("record"));
    ASSERT_TRUE(WaitForOwnTile(ConcealedStart + 12));

    const auto before = table_.Grab(ChatLeft, ChatTop, ChatWidth, ChatHeight);
    ASSERT_TRUE(before);
    ASSERT_TRUE(table_.Click(ChatLeft + ChatWidth / 2.0, ChatTop + ChatHeight / 2.0));
    ASSERT_TRUE(table_.WaitForChange(ChatLeft, ChatTop, *before, 30s)) << "the box shows its focus";
    const auto focused = table_.Grab(ChatLeft, ChatTop, ChatWidth, ChatHeight);
    ASSERT_TRUE(focused);
    ASSERT_TRUE(table_.Type("hello"));
    EXPECT_TRUE(table_.WaitForChange(ChatLeft, ChatTop, *focused, 30s)) << "the text shows in the chat box";

    EndLobby();
    ExpectScriptPassed();
    EXPECT_EQ(ClientCommands(), std::vector<std::string>{"cmd=18"}) << ReadBytes(folder_.File("record"));
}

}  // namespace
}  // namespace hovk
