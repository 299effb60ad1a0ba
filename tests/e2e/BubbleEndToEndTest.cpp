// Speech bubbles on a real X display of the design's size, where the client's window fills the
// screen at (0, 0): another player's quick phrase shows in a shaped, fading window beside
// their seat, which later phrases reuse. The table server's script sends the first phrase once
// the table is seated and each later one once the client has sent a chat line, so the test
// decides when the next phrase comes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "XTableTest.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::CaseScript;
using testing::ReadBytes;
using testing::WaitFor;
using testing::XTable;

// The chat box, in pixels of the table (here the screen).
constexpr int ChatLeft = 318, ChatTop = 729, ChatWidth = 244, ChatHeight = 18;
// The opposite seat's bubble (208 x 104 pixels) shows at (6150, 1050) twips from the main
// window's corner and leaves the screen to twice its width left of it.
constexpr int OppositeX = 410, OppositeY = 70, OppositeWidth = 208, OppositeHeight = 104;
constexpr int OppositeGoneX = -2 * OppositeWidth;
// The left seat's bubble (198 x 92) shows at (1050, 3000) twips.
constexpr int LeftX = 70, LeftY = 200, LeftWidth = 198, LeftHeight = 92;
// The fade's highest opacity with the receiver's values.
constexpr int HeldOpacity = 208;

class BubbleEndToEndTest : public testing::XTableTest {
protected:
    BubbleEndToEndTest() : XTableTest(Screen::DesignSized) {}

    // Sends a chat line, which lets the script go on to its next phrase. Enter goes only once
    // the box shows the word. The box is seen before the word only once the window has the
    // keyboard, which changes how the box looks.
    void SendChatLine(const std::string& word) {
        ASSERT_TRUE(table_.Click(ChatLeft + ChatWidth / 2.0, ChatTop + ChatHeight / 2.0));
        ASSERT_TRUE(table_.WaitForFocus(60s)) << "the window never took the keyboard";
        const auto before = table_.Grab(ChatLeft, ChatTop, ChatWidth, ChatHeight);
        ASSERT_TRUE(before);
        ASSERT_TRUE(table_.Type(word));
        ASSERT_TRUE(table_.WaitForChange(ChatLeft, ChatTop, *before, 60s)) << "the word never showed in the chat box";
        ASSERT_TRUE(table_.Key("Return"));
    }
    static bool Shown(const XTable::Geometry& g) {
        return g.x == OppositeX && g.y == OppositeY && g.width == OppositeWidth && g.height == OppositeHeight;
    }
};

TEST_F(BubbleEndToEndTest, OppositeSeatsPhraseFadesInAShapedBubbleThatLaterPhrasesReuse) {
    ASSERT_NO_FATAL_FAILURE(StartTable(CaseScript("chat-bubble.script")));

    // Phrase 4 of list 2 from the opposite seat.
    const auto bubble = table_.WaitForWindowTitled("speakbox", Shown, 60s);
    ASSERT_TRUE(bubble) << ReadBytes(folder_.File("record"));
    const auto shape = table_.BoundingShape(bubble->id);
    ASSERT_TRUE(shape);
    EXPECT_LT(shape->width * shape->height, OppositeWidth * OppositeHeight) << "cut to the bubble's outline";
    EXPECT_LE(shape->x + shape->width, OppositeWidth - 1) << "the last column is left out";

    // Its opacity, read until the window has left the screen.
    std::vector<int> opacities;
    std::optional<XTable::Geometry> where;
    ASSERT_TRUE(WaitFor([&] {
        if (const auto opacity = table_.Opacity(bubble->id)) opacities.push_back(*opacity);
        where = table_.WindowGeometry(bubble->id);
        return where && where->x == OppositeGoneX;
    }, 60s, 20ms)) << "the bubble never left the screen";
    const auto first_set = std::find_if(opacities.begin(), opacities.end(), [](int o) { return o < 255; });
    ASSERT_NE(first_set, opacities.end());
    EXPECT_LE(*first_set, HeldOpacity) << "it fades in";
    EXPECT_NE(std::find(first_set, opacities.end(), HeldOpacity), opacities.end()) << "it is held at 208/255";
    EXPECT_EQ(*std::max_element(first_set, opacities.end()), HeldOpacity);
    EXPECT_LT(table_.Opacity(bubble->id).value_or(255), HeldOpacity) << "it faded out before it left";
    EXPECT_EQ(where->y, OppositeY);

    // The second phrase shows in the same window.
    ASSERT_NO_FATAL_FAILURE(SendChatLine("again"));
    const auto again = table_.WaitForWindowTitled("speakbox", Shown, 60s);
    ASSERT_TRUE(again) << ReadBytes(folder_.File("record"));
    EXPECT_EQ(again->id, bubble->id);
    EXPECT_EQ(table_.WindowsTitled("speakbox").size(), 1u);
    ASSERT_TRUE(WaitFor([&] {
        where = table_.WindowGeometry(bubble->id);
        return where && where->x == OppositeGoneX;
    }, 60s, 50ms));

    // Phrase 11, which no list has, then a phrase from the left seat: once the left seat's
    // bubble shows, phrase 11 has been handled without showing anything.
    ASSERT_NO_FATAL_FAILURE(SendChatLine("more"));
    const auto left = table_.WaitForWindowTitled("speakbox", [](const XTable::Geometry& g) {
        return g.x == LeftX && g.y == LeftY && g.width == LeftWidth && g.height == LeftHeight;
    }, 60s);
    ASSERT_TRUE(left) << ReadBytes(folder_.File("record"));
    EXPECT_NE(left->id, bubble->id);
    where = table_.WindowGeometry(bubble->id);
    ASSERT_TRUE(where);
    EXPECT_EQ(where->x, OppositeGoneX) << "phrase 11 showed the opposite bubble";
    EndLobby();  // the script holds the connection until the client goes
    ExpectScriptPassed(60s);
}

}  // namespace
}  // namespace hovk
