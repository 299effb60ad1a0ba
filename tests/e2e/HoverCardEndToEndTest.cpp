// The staged client seated at a full table on a screen of the table's own size, the pointer
// moved by xdotool: the opposite player's card opens over the table where its seat is, and the
// bare table puts it away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "XTableTest.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::WaitFor;

// The opposite seat's portrait and a bare place of the table, in design pixels; the card,
// 220 x 330, opens a third of the way across the table and 0.11 of its height down.
constexpr double OppositePortraitX = 350 + 35, OppositePortraitY = 15 + 31;
constexpr double BareTableX = 700, BareTableY = 450;
const std::string Card = "220x330+341+84";

class HoverCardEndToEndTest : public testing::XTableTest {
protected:
    HoverCardEndToEndTest() : XTableTest(Screen::DesignSized) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(XTableTest::SetUp());
        StartTable(testing::CaseScript("card-table.script"));
    }

    // The client's mapped windows, each as "WIDTHxHEIGHT+X+Y". The card has no caption, and so
    // no name to be found by: the program's class finds it.
    std::vector<std::string> Windows() const {
        const std::string xdotool = "DISPLAY=" + display_ + " xdotool ";
        const auto out = testing::CommandOutput(
            xdotool + "search --onlyvisible --class '^hovk$' 2>/dev/null | while read id; do " + xdotool +
            "getwindowgeometry --shell $id | tr '\\n' ' '; echo; done");
        std::vector<std::string> windows;
        std::istringstream lines(out.value_or(""));
        for (std::string line; std::getline(lines, line);) {
            int x = 0, y = 0, width = 0, height = 0;
            if (std::sscanf(line.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &x, &y, &width, &height) == 4)
                windows.push_back(std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" +
                                  std::to_string(y));
        }
        return windows;
    }
    bool CardShows() const {
        const std::vector<std::string> windows = Windows();
        return std::find(windows.begin(), windows.end(), Card) != windows.end();
    }
    std::string WindowList() const {
        std::string list;
        for (const std::string& window : Windows()) list += window + "\n";
        return list;
    }
};

TEST_F(HoverCardEndToEndTest, TheOppositeCardOpensOverItsSeatAndTheBareTableHidesIt) {
    ASSERT_TRUE(ReachedNote("seated"));
    // The profiles reach the client one heartbeat after another: the pointer comes back over the
    // portrait until the opposite player's card opens.
    const bool opened = WaitFor([&] {
        table_.Hover(OppositePortraitX, OppositePortraitY);
        return WaitFor([&] { return CardShows(); }, 1s, 100ms);
    }, 60s, 100ms);
    ASSERT_TRUE(opened) << WindowList() << ReadBytes(folder_.File("client.err"));

    ASSERT_TRUE(table_.Hover(BareTableX, BareTableY));
    EXPECT_TRUE(WaitFor([&] { return !CardShows(); }, 30s, 100ms)) << WindowList();

    // Back over the portrait, the card opens again.
    ASSERT_TRUE(table_.Hover(OppositePortraitX, OppositePortraitY));
    EXPECT_TRUE(WaitFor([&] { return CardShows(); }, 30s, 100ms));
}

}  // namespace
}  // namespace hovk
