// The staged client on an X display of its own, played with the mouse and the keyboard as a
// person would: each test waits until a screenshot shows the control it clicks, and the
// table server's script checks every byte the client answers with.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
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

// The claim buttons 0 chi, 1 peng, 2 kong, 3 ting, 4 pass side by side, and the pictures they
// show while offered.
constexpr int ButtonLeft = 358, ButtonTop = 461, ButtonWidth = 50;
constexpr int16_t LitButtonPictures[5] = {142, 145, 148, 154, 157};
// A chooser image is 0.8 of the own tile cell; each row or column step is 0.8 of that again.
constexpr double ChooserWidth = 38.4, ChooserHeight = 62.4, ChooserStep = 0.8 * ChooserHeight;

// A control to click (or only to see), and how the test knows it shows: a claim button by
// its lit picture, a chooser image by the change at its place since the click that opened it.
struct Target {
    std::string name;
    int button = -1;
    double left = 0, top = 0;  // a chooser image's place
    bool click = true;
};
Target Button(int i) { return {"button " + std::to_string(i), i}; }
// The kong options, one column at the ting button's left.
Target KongImage(int i) { return {"kong image " + std::to_string(i), -1, ButtonLeft + 3 * ButtonWidth, ButtonTop - i * ChooserStep}; }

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

    // Where a chooser image shows whole: the image of the row above lies over its top.
    static std::array<int, 4> Visible(const Target& t) {
        return {static_cast<int>(t.left) + 4, static_cast<int>(t.top + ChooserHeight - ChooserStep) + 4,
                static_cast<int>(ChooserWidth) - 8, static_cast<int>(ChooserStep) - 8};
    }

    // Waits for each target in turn and clicks it.
    void Play(const std::vector<Target>& targets) {
        std::optional<testing::Shot> before;  // the next chooser image's place, before the click that opens it
        for (size_t k = 0; k < targets.size(); ++k) {
            const Target& t = targets[k];
            SCOPED_TRACE(t.name);
            double x = 0, y = 0;
            if (t.button >= 0) {
                const Picture lit = ResourcePicture(LitButtonPictures[t.button]);
                ASSERT_TRUE(lit);
                const int left = ButtonLeft + ButtonWidth * t.button;
                ASSERT_TRUE(table_.WaitForPicture(left, ButtonTop, *lit, 120s))
                    << "the lit button never showed\n" << ReadBytes(folder_.File("record"));
                x = left + lit->width / 2.0;
                y = ButtonTop + lit->height / 2.0;
            } else {
                const auto place = Visible(t);
                ASSERT_TRUE(before) << "a chooser image needs a click before it";
                ASSERT_TRUE(table_.WaitForChange(place[0], place[1], *before, 60s)) << "the chooser never showed";
                x = place[0] + place[2] / 2.0;
                y = place[1] + place[3] / 2.0;
            }
            if (k + 1 < targets.size() && targets[k + 1].button < 0) {
                const auto next = Visible(targets[k + 1]);
                before = table_.Grab(next[0], next[1], next[2], next[3]);
            }
            if (t.click) {
                ASSERT_TRUE(table_.Click(x, y));
            }
        }
    }

    bool RecordHas(const std::string& text, std::chrono::milliseconds limit) const {
        return WaitFor([&] { return ReadBytes(folder_.File("record")).find(text) != std::string::npos; }, limit, 50ms);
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

struct ClickCase {
    const char* name;
    const char* script;
    std::vector<Target> targets;

    friend void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }
};

class ClaimByClickTest : public TurnEndToEndTest, public ::testing::WithParamInterface<ClickCase> {};

// Each claim from its button, and from its chooser where there is more than one way; the
// scripts check the claim byte for byte and that nothing follows it.
TEST_P(ClaimByClickTest, SendsTheClaimOnce) {
    StartTable(CaseScript(GetParam().script));
    Play(GetParam().targets);
    ExpectScriptPassed(180s);
}

INSTANTIATE_TEST_SUITE_P(
    Claims, ClaimByClickTest,
    ::testing::Values(ClickCase{"Peng", "claim-peng.script", {Button(1)}},
                      ClickCase{"ConcealedKongFromTheChooser", "claim-concealed-kong.script", {Button(2), KongImage(1)}},
                      ClickCase{"ExposedKong", "claim-exposed-kong.script", {Button(2)}},
                      ClickCase{"TingWithoutTiles", "claim-ting-declare.script", {Button(3)}}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// The pass button passes once: a second click where it stood sends nothing more.
TEST_F(TurnEndToEndTest, PassByButtonOnlyOnce) {
    StartTable(CaseScript("pass-by-button.script"));
    Play({Button(4)});
    ASSERT_TRUE(RecordHas("note: passed", 60s)) << ReadBytes(folder_.File("record"));
    ASSERT_TRUE(table_.Click(ButtonLeft + 4 * ButtonWidth + ButtonWidth / 2.0, ButtonTop + 30));
    EXPECT_FALSE(RecordHas("script done", 0ms)) << "the second click came after the script's quiet time";
    ExpectScriptPassed(60s);
}

// With the own ting shown, an offer of hu is answered at once, without a click.
TEST_F(TurnEndToEndTest, HuAtOnceAfterTheOwnTing) {
    StartTable(CaseScript("hu-at-once.script"));
    ExpectScriptPassed(120s);
}

}  // namespace
}  // namespace hovk
