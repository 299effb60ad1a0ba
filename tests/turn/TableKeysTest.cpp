// The main window's keys as the window delivers them: F1 hides the game and the lobby, Esc opens
// and closes the quit dialog, Alt then C opens the chat history, F1..F6 reach the plug-in; the
// chat box takes the keys while it has the focus, the table picture otherwise.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/ChatWindows.h"
#include "media/VosSet.h"
#include "results/ResultWindows.h"
#include "shell/ShellForms.h"
#include "support/RecordingPlugin.h"
#include "turn/TableKeys.h"
#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

// Key codes as the window receives them: a letter is its capital's character code, and F1 is the
// 112 that the plug-in calls below report.
constexpr int AltKey = Key::Alt, CKey = 'C', Esc = Key::Escape, F1 = Key::F1;

class TableKeysTest : public TurnTest {
protected:
    // The tests that check where a window opens add up from these numbers: the main window at 3000
    // and 1500, and the table 8 pixels right and 20 down inside it. Changing them here means
    // changing the expected places too.
    void SetUp() override {
        TurnTest::SetUp();
        WireKeys(client_);
        // The window and its table somewhere on the screen, in twips.
        MainWindow& m = main();
        m.Move(3000, 1500, 1040 * TwipsPerPixel, 796 * TwipsPerPixel);
        m.Pic1.Move(8 * TwipsPerPixel, 20 * TwipsPerPixel, m.Pic1.Width(), m.Pic1.Height());
        m.Show();
    }

    // A key pressed on the window, as the view delivers it.
    void Press(int key, int shift = 0) { main().KeyInput(true, key, shift); }
    void Press(const std::vector<int>& keys) {
        for (int key : keys) Press(key);
    }

    // A left press and release on the table, away from every control on it.
    void ClickTable() {
        const float x = main().Pic1.PixelLeft() + 300, y = main().Pic1.PixelTop() + 200;
        main().MouseInput(MouseAction::Down, MouseButton::Left, 0, x, y);
        main().MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
    }

    RecordingPlugin& RunPlugin() { return test::RunRecordingPlugin(state()); }

    // Find gives null for a window that was never loaded, and the check then answers false without
    // creating it. Talk(client_) would not do here, as it is also the way the tests get a window
    // that was not open yet.
    bool TalkShown() {
        const TalkForm* talk = client_.forms.Find<TalkForm>();
        return talk && talk->Visible();
    }
    bool QuitDialogShown() {
        const FrmExitForm* dialog = client_.forms.Find<FrmExitForm>();
        return dialog && dialog->Visible();
    }
    // Lets the lobby's window take what was posted to it.
    void LetLobbyHear() {
        // The command is posted to the lobby, so it is not there yet when the key press returns.
        // This waits until at least one has arrived or the limit is reached.
        Deliver([&] { return !lobby_.system_commands.empty(); }, 2000);
    }
};

// Entry 0 of TalkHotkeyState marks Alt and entry 1 marks C, and the window opens once both are
// set, in either order. Opening clears both. For Alt, X, C: Alt gives {1, 0}, X clears it, and C
// leaves {0, 1} with nothing opened.
TEST_F(TableKeysTest, AltThenCOpensTheChatHistoryWithNoOtherKeyBetween) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool opens;
        std::vector<int16_t> left;  // TalkHotkeyState afterwards
    };
    const std::vector<Case> cases = {
        {"Alt then C", {AltKey, CKey}, true, {0, 0}},
        {"C then Alt", {CKey, AltKey}, true, {0, 0}},
        {"Alt twice then C", {AltKey, AltKey, CKey}, true, {0, 0}},
        {"Alt, another key, C", {AltKey, 'X', CKey}, false, {0, 1}},
        {"Alt, Esc twice, C: Esc leaves the sequence alone", {AltKey, Esc, Esc, CKey}, true, {0, 0}},
        {"Alt alone", {AltKey}, false, {1, 0}},
        {"opened, then C again", {AltKey, CKey, CKey}, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window and both marks would carry over from the case before, so each case starts
        // without them.
        client_.forms.Unload<TalkForm>();
        state().TalkHotkeyState.fill(0);
        Press(c.keys);
        EXPECT_EQ(TalkShown(), c.opens);
        EXPECT_EQ(state().TalkHotkeyState[0], c.left[0]);
        EXPECT_EQ(state().TalkHotkeyState[1], c.left[1]);
    }
}

TEST_F(TableKeysTest, TheChatHistoryOpensOnTopInTheLowerPartOfTheTable) {
    Press({AltKey, CKey});
    const TalkForm& talk = Talk(client_);
    ASSERT_TRUE(talk.Visible());
    EXPECT_TRUE(talk.AlwaysOnTop());
    const PictureBox& table = main().Pic1;
    // The table's place is relative to the main window, while the chat history is placed on the
    // screen. The window's 1500 and 3000 are therefore added before the share of the table's size.
    EXPECT_FLOAT_EQ(talk.Top(), table.Top() + 1500 + table.Height() * 0.66f);
    EXPECT_FLOAT_EQ(talk.Left(), table.Left() + 3000 + table.Width() * 0.3f);
}

TEST_F(TableKeysTest, TheHideKeyMinimisesBothWindowsClosesThePopUpsAndLetsTheTurnsRunOut) {
    Talk(client_).Show();
    frmExit(client_).Show();
    Score(client_).Show();
    VosSetWindow(client_).Show();
    state().TalkHotkeyState[0] = 1;  // Alt pressed: the hide key breaks the sequence
    Press(F1);
    EXPECT_EQ(state().HiddenByHideKey, True);
    // With a limit of zero the player's turns get no time, so play goes on without waiting for a
    // hidden window.
    EXPECT_EQ(state().TurnTimeLimit, 0);
    EXPECT_EQ(main().WindowState(), WindowState::Minimized);
    EXPECT_FALSE(TalkShown());
    EXPECT_FALSE(QuitDialogShown());
    EXPECT_FALSE(Score(client_).Visible());
    EXPECT_FALSE(VosSetWindow(client_).Visible());
    // Windows never opened are not made for it.
    EXPECT_FALSE(client_.forms.IsLoaded<HeroForm>());
    EXPECT_FALSE(client_.forms.IsLoaded<InformationForm>());
    EXPECT_EQ(state().TalkHotkeyState[0], 0);
    LetLobbyHear();
    // The whole list is compared, so a second minimise command would fail here as well.
    EXPECT_EQ(lobby_.system_commands, (std::vector<uint32_t>{ScMinimize}));

    // Pressed in the chat box, the same.
    main().SetWindowState(WindowState::Normal);
    // Together with the restored window state this undoes the first press; otherwise the checks
    // below would pass on what that press left behind.
    state().HiddenByHideKey = False;
    main().Chat.SetFocus();
    Press(F1);
    EXPECT_EQ(state().HiddenByHideKey, True);
    EXPECT_EQ(main().WindowState(), WindowState::Minimized);
}

// Run returns a reason when the program ends within the call. The hidden flag is already set by
// then, so it is written before the lobby is found to be gone.
TEST_F(TableKeysTest, TheHideKeyEndsTheProgramOnceTheLobbyIsGone) {
    lobby_.Close();
    const auto reason = Run([&] { Press(F1); });
    EXPECT_TRUE(reason.has_value());
    EXPECT_EQ(state().HiddenByHideKey, True);
}

// The warning needs a hand in progress and a player who is not just watching. Esc works as a
// switch: the first press opens the dialog, the second closes it.
TEST_F(TableKeysTest, EscOpensTheQuitDialogOverTheWindowAndClosesIt) {
    struct Case {
        const char* name;
        Flag hand_in_progress, watching;
        bool warns;
    };
    const std::vector<Case> cases = {
        {"between hands", False, False, false},
        {"in a hand", True, False, true},
        {"watching a hand", True, True, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropped so that each case opens a newly made dialog and takes no label state from the
        // one before.
        client_.forms.Unload<FrmExitForm>();
        state().HandInProgress = c.hand_in_progress;
        state().SpectatorMode = c.watching;
        Press(Esc);
        const FrmExitForm& dialog = frmExit(client_);
        ASSERT_TRUE(dialog.Visible());
        EXPECT_EQ(dialog.Width(), 320 * TwipsPerPixel);
        EXPECT_EQ(dialog.Height(), 180 * TwipsPerPixel);
        // Centred on the window: (1040 - 320) / 2 = 360 pixels from its left edge, and (796 - 180)
        // / 2 = 308 from its top.
        EXPECT_FLOAT_EQ(dialog.Left(), 3000 + (1040 - 320) * TwipsPerPixel / 2);
        EXPECT_FLOAT_EQ(dialog.Top(), 1500 + (796 - 180) * TwipsPerPixel / 2);
        // The text is the same in every case; only its visibility tells whether leaving costs
        // points.
        EXPECT_EQ(dialog.Label2.Caption(), "游戏正在进行，逃跑会扣分！");
        EXPECT_EQ(dialog.Label2.Visible(), c.warns);
        Press(Esc);
        EXPECT_FALSE(QuitDialogShown());
    }
}

TEST_F(TableKeysTest, TheChatBoxTakesTheKeysWhileItHasTheFocusAndAPressOnTheTableTakesItBack) {
    main().Chat.SetFocus();
    EXPECT_EQ(state().ChatHasFocus, True);
    // Sent to the window like any other keys, these would open both windows if the table were
    // given them. ChatHasFocus is what holds them back.
    Press({Esc, AltKey, CKey});
    EXPECT_FALSE(QuitDialogShown());
    EXPECT_FALSE(TalkShown());

    ClickTable();
    EXPECT_EQ(state().ChatHasFocus, False);
    EXPECT_EQ(main().FocusedControl(), &main().Pic1);
    Press(Esc);
    EXPECT_TRUE(QuitDialogShown());

    // A press on a tile image lies on the table too.
    main().Chat.SetFocus();
    const Image& tile = Tile(20);
    // No release follows: the press alone has to take the focus back.
    main().MouseInput(MouseAction::Down, MouseButton::Left, 0, tile.PixelLeft() + 2, tile.PixelTop() + 2);
    EXPECT_EQ(state().ChatHasFocus, False);
}

// The plug-in is told the key codes 112 to 117 for F1 to F6; 118 is the first one past them. Esc
// is reported by another call, and only when the table has the focus.
TEST_F(TableKeysTest, FunctionKeysReachThePlugInOnceExceptF1FromTheChatBox) {
    struct Case {
        const char* name;
        bool chat_focused;
        int key;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"F1 in the chat box: the preview and the box", true, F1, {"SetKeyDown(112)", "SetKeyDown(112)"}},
        {"F3 in the chat box", true, Key::F3, {"SetKeyDown(114)"}},
        {"F6 on the table", false, Key::F6, {"SetKeyDown(117)"}},
        {"F1 on the table", false, F1, {"SetKeyDown(112)"}},
        {"Esc on the table", false, Esc, {"setbankstate(2)"}},
        {"Esc in the chat box", true, Esc, {}},
        {"F7 on the table", false, 118, {}},
        {"a letter in the chat box", true, 'A', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlugin& plugin = RunPlugin();
        if (c.chat_focused)
            main().Chat.SetFocus();
        else
            ClickTable();
        Press(c.key);
        EXPECT_EQ(plugin.calls, c.calls);
        // The hide key also posts a command to the lobby, which is taken in here before the next
        // case.
        if (c.key == F1) LetLobbyHear();
        // F1 leaves the window minimised, so it is restored for the next case.
        main().SetWindowState(WindowState::Normal);
    }

    RecordingPlugin& stopped = RunPlugin();
    // Switched off after the start, so the recorder is still in place to catch a call. F1 and Esc
    // are the keys pressed because each of them reaches a running plug-in from the table.
    state().PropPluginState = PluginState::Off;
    ClickTable();
    Press({F1, Esc});
    EXPECT_TRUE(stopped.calls.empty());
}

// The handlers are called directly here, not through the window's key input. The plug-in is told
// on the window's path only, while hiding and the quit dialog are the handlers' own work and still
// happen.
TEST_F(TableKeysTest, KeysPressedForTheTableByTheProgramTellThePlugInNothingOfTheirOwn) {
    RecordingPlugin& plugin = RunPlugin();
    MainForm::Pic1_KeyDown(client_, F1, 0);  // the time-out limit, reached
    EXPECT_TRUE(plugin.calls.empty());
    EXPECT_EQ(state().HiddenByHideKey, True);
    MainForm::Pic2_KeyDown(client_, Esc, 0);
    EXPECT_TRUE(plugin.calls.empty());
    EXPECT_TRUE(QuitDialogShown());
}

// Alt moves the focus into the chat box, and the C after it still completes the sequence, because
// the handler is called directly and does not look at the focus. Through the window the chat box
// would have taken that C. Esc comes first, while the table still has the focus, to show that it
// leaves it there.
TEST_F(TableKeysTest, TheSmallTablePicturesKeysMoveTheFocusIntoTheChatBoxExceptEsc) {
    ClickTable();
    MainForm::Pic2_KeyDown(client_, Esc, 0);
    EXPECT_EQ(state().ChatHasFocus, False);
    MainForm::Pic2_KeyDown(client_, AltKey, 0);
    EXPECT_EQ(state().ChatHasFocus, True);
    EXPECT_EQ(main().FocusedControl(), &main().Chat);
    MainForm::Pic2_KeyDown(client_, CKey, 0);
    EXPECT_TRUE(TalkShown());
    // The hide key breaks a sequence there too.
    client_.forms.Unload<TalkForm>();
    // F1 between Alt and C clears the mark for Alt, so the C finds no sequence to finish.
    MainForm::Pic2_KeyDown(client_, AltKey, 0);
    MainForm::Pic2_KeyDown(client_, F1, 0);
    MainForm::Pic2_KeyDown(client_, CKey, 0);
    EXPECT_FALSE(TalkShown());
    EXPECT_EQ(state().HiddenByHideKey, True);
}

class TableKeysSmallTest : public TableKeysTest {
protected:
    void SetUp() override {
        // Used in place of the base fixture's SetUp, which would lay out the full table. The keys
        // therefore have to be wired again here, and the table picture keeps the place the small
        // layout gives it.
        NewTurn(SmallScale);
        WireKeys(client_);
        MainWindow& m = main();
        m.Move(3000, 1500, 800 * TwipsPerPixel, 600 * TwipsPerPixel);
        m.Show();
    }
};

TEST_F(TableKeysSmallTest, TheChatHistoryOpensHigherAndFurtherLeftOnTheSmallLayout) {
    Press({AltKey, CKey});
    const TalkForm& talk = Talk(client_);
    ASSERT_TRUE(talk.Visible());
    const PictureBox& table = main().Pic1;
    EXPECT_FLOAT_EQ(talk.Top(), table.Top() + 1500 + 600 * TwipsPerPixel * 0.6f);
    EXPECT_FLOAT_EQ(talk.Left(), table.Left() + 3000 + 800 * TwipsPerPixel * 0.22f);
}

}  // namespace
}  // namespace hovk::test
