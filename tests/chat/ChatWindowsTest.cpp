// The chat history window and the ticker: system lines, opening and closing the window, where
// it opens at both table sizes, and its hot keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/ChatTestSupport.h"
#include "chat/ChatWindows.h"
#include "chat/QuickPhrases.h"
#include "platform/Keys.h"
#include "platform/Text.h"
#include "support/ClientTest.h"
#include "support/Clicks.h"

namespace hovk {
namespace {

using test::ClickOn;

// Checks the history window and the two-line ticker through their handlers, with the main window
// laid out by LayOut for the full or the small screen. A system line goes to both places, whole
// into the history and shortened into the ticker. Clicks on the chat label or the ticker show and
// hide one shared TalkForm, whose position is worked out from the main window or its table, so
// LayOut has to run before a test that checks positions. Hot-key flags and ticker lines live on
// between the cases of a table, and the tests reset them or allow for them.
class ChatWindowsTest : public test::ChatTest {
protected:
    // The main window and its table as the start-up leaves them on a screen of that size.
    void LayOut(bool small) {
        if (small) {
            // 800 / 1024 and 600 / 768 both give 0.78125. At this size the table fills the window
            // from its corner, whereas the full one sits 120 and 300 twips inside.
            state().ScaleX = state().ScaleY = 0.78125f;
            main().Move(0, 0, 800 * TwipsPerPixel, 600 * TwipsPerPixel);
            main().Pic1.Move(0, 0, 800 * TwipsPerPixel, 600 * TwipsPerPixel);
        } else {
            state().ScaleX = state().ScaleY = 1.0f;
            main().Move(0, 0, 15600, 11940);
            main().Pic1.Move(120, 300, 15360, 11520);
        }
    }
};

TEST_F(ChatWindowsTest, SystemLinesFillTheTickerTopFirstThenScrollUpAndAllStayInTheHistory) {
    for (const char* line : {"A", "B", "C"}) {
        // A fresh string for each call, because ShowSystemMessage shortens the text it is handed.
        std::string text = line;
        ShowSystemMessage(client_, text);
    }
    EXPECT_EQ(History(), (std::vector<std::string>{"A", "B", "C"}));
    // A takes the upper line and B the lower one; C then pushes B up and A out.
    EXPECT_EQ(Ticker(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(Talk(client_).Text1.TopIndex(), 2) << "the history shows its last line";
}

TEST_F(ChatWindowsTest, ALongSystemLineStandsWholeInTheHistoryAndCutInTheTickerAndTheCallersText) {
    struct Case {
        const char* name;
        std::string line;
    };
    std::string latin, chinese;
    for (int i = 0; i < 60; ++i) latin += static_cast<char>('a' + i % 26);
    // Alternates one-byte and three-byte characters, so a cut counted in bytes would show: the 45
    // characters that must remain take 23 + 22 * 3 = 89 bytes.
    for (int i = 0; i < 60; ++i) chinese += i % 2 ? "中" : "x";
    const Case cases[] = {{"single-byte characters", latin}, {"mixed with double-byte ones", chinese}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Talk(client_).Text1.Clear();
        std::string text = c.line;
        ShowSystemMessage(client_, text);
        EXPECT_EQ(Utf8CharCount(text), 45u);
        EXPECT_TRUE(c.line.starts_with(text));
        // The ticker is not cleared between the cases as the history is. The first case finds it
        // empty and fills the upper line, the second fills the lower one, so the newest text is in
        // the lower line unless that is empty.
        EXPECT_EQ(Ticker()[1].empty() ? Ticker()[0] : Ticker()[1], text);
        ASSERT_GE(History().size(), 2u) << "wrapped at 44 columns";
        std::string joined = History()[0];
        for (size_t i = 1; i < History().size(); ++i) joined += History()[i].substr(1);  // each later line starts with a blank
        EXPECT_EQ(joined, c.line);
    }
}

TEST_F(ChatWindowsTest, TheChatLabelAndTheTickerToggleTheHistoryOverTheTableAtBothSizes) {
    struct Case {
        const char* name;
        bool small;
        float left, top;  // screen twips
    };
    // Full size: over the table's lower part; small: further up and left, from the window.
    const Case cases[] = {
        {"full table", false, 120 + 0.3f * 15360, 300 + 0.66f * 11520},
        {"small table", true, 0.22f * 12000, 0.6f * 9000},
    };
    WireChatWindows(client_);
    main().Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each size starts with a newly loaded window, hidden and without the position of the
        // previous case. The reference to it is fetched again below, since the old form is gone.
        client_.forms.Unload<TalkForm>();
        LayOut(c.small);
        const float scale = state().ScaleX;
        main().Lbchat.Move(594 * scale, 694 * scale, 25 * scale, 33 * scale);  // where the table layout puts it
        main().Lbchat.SetVisible(true);
        ClickOn(main().Lbchat);
        TalkForm& talk = Talk(client_);
        ASSERT_TRUE(talk.Visible());
        EXPECT_TRUE(talk.AlwaysOnTop());
        EXPECT_FLOAT_EQ(talk.Left(), c.left);
        EXPECT_FLOAT_EQ(talk.Top(), c.top);
        // Opened by the label, closed by one ticker line, opened by the other and closed by the
        // label again: all of them switch the same window, whichever was used before.
        MainForm::Sysmsg_Click(client_, 1);
        EXPECT_FALSE(talk.Visible()) << "a second click hides it";
        MainForm::Sysmsg_Click(client_, 0);
        EXPECT_TRUE(talk.Visible());
        MainForm::Lbchat_Click(client_);
        EXPECT_FALSE(talk.Visible());
    }
}

TEST_F(ChatWindowsTest, TheHistoryLoadsSeeThroughWithItsClosingStrip) {
    LayOut(false);
    TalkForm& talk = Talk(client_);
    EXPECT_FALSE(talk.Visible());
    EXPECT_EQ(talk.Opacity(), 200);
    EXPECT_EQ(talk.Caption(), "聊天");
    EXPECT_FLOAT_EQ(talk.Width(), 4800);
    EXPECT_FLOAT_EQ(talk.Height(), 2700);
    // Loading places the window by the size of the main window, here at 7880.4 and 4680 twips.
    // Opening it over the full table measures from the table instead, which gives 7903.2 and 4728.
    EXPECT_FLOAT_EQ(talk.Top(), 0.66f * 11940);
    EXPECT_FLOAT_EQ(talk.Left(), 0.3f * 15600);
    EXPECT_EQ(talk.Label1.MousePointer(), CustomMousePointer);

    OpenChatHistory(client_);
    ClickOn(talk.Label1);
    EXPECT_FALSE(talk.Visible()) << "a click on the strip closes the window";
}

TEST_F(ChatWindowsTest, AltAndCInTheHistoryHideItUnlessAnotherKeyComesBetween) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool hidden;
        std::vector<int16_t> left;  // TalkHotkeyState afterwards
    };
    const std::vector<Case> cases = {
        {"Alt then C", {Key::Alt, 'C'}, true, {0, 0}},
        {"C then Alt", {'C', Key::Alt}, true, {0, 0}},
        {"Alt, Shift, C", {Key::Alt, Key::Shift, 'C'}, false, {0, 1}},
        {"Alt alone", {Key::Alt}, false, {1, 0}},
        {"another key only", {'X'}, false, {0, 0}},
    };
    TalkForm& talk = Talk(client_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags outlast a case: "Alt alone" leaves the first one at 1, and a following C would
        // then hide the window.
        state().TalkHotkeyState.fill(0);
        // Brings the window back after a case that hid it, and leaves it open if it still is.
        OpenChatHistory(client_);
        talk.Text1.RootForm()->SetFocusedControl(&talk.Text1);
        for (int key : c.keys) talk.KeyInput(true, key, 0);
        EXPECT_EQ(talk.Visible(), !c.hidden);
        // The first flag stands for Alt and the second for C. Shift in between drops the Alt flag,
        // so the C that follows sets its own and the window stays; a completed pair clears both.
        EXPECT_EQ(state().TalkHotkeyState[0], c.left[0]);
        EXPECT_EQ(state().TalkHotkeyState[1], c.left[1]);
    }
}

}  // namespace
}  // namespace hovk
