// The nine buttons under the table on a started client: getting ready (or leaving after the
// server's notice), the pop-up windows they toggle, the rules page, the plug-in's bank, the
// lit pictures and tips, the seat-change captions and the click on the bare table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "chat/ChatWindows.h"
#include "core/Commands.h"
#include "media/PictureResources.h"
#include "media/VosSet.h"
#include "platform/Keys.h"
#include "results/HandHistory.h"
#include "results/ResultWindows.h"
#include "shell/ButtonBar.h"
#include "shell/SeatChangeScreen.h"
#include "shell/ShellForms.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using test::Message;
using test::RecordingPlugin;

// Indexed by seat; each value is one distinct bit. Seat 0, the own seat, holds 2, and that is the
// "seat=2" a ready message carries.
constexpr uint8_t SeatBits[4] = {2, 4, 8, 1};

// Each test puts the client's state into a known shape, presses or hovers through the handlers of
// MainForm, then reads back the state, the windows, the messages queued for the server and what
// the lobby heard. One client lives for a whole test, so a case in a loop must undo whatever an
// earlier case left behind.
class ButtonBarTest : public test::ShellTest {
protected:
    void SetUp() override {
        // Must come first: the lines after it write into the state of the started client.
        StartAway();
        for (int seat = 0; seat < 4; ++seat) state().SeatHands[seat].SeatBit = SeatBits[seat];
        // Enabled here so that a press of Start gets through; tests of the disabled button set it
        // back to True themselves.
        state().BarButtonDisabled[BarStart] = False;
        // Start-up restores the lobby: what it hears from now on is the bar's.
        LetLobbyHear();
        // Taken after the lobby has heard the start-up's commands. Taken earlier, it would let
        // LobbyHeard return those as if a button had caused them.
        lobby_heard_ = lobby_.system_commands.size();
    }

    // A press of bar button `index`; a program end is kept in ended_.
    void Press(int index) {
        // A handler ends the program by throwing ProgramEnd. Catching it lets the test go on and
        // check the end. Nothing here clears ended_ again, so cases that expect no end must run
        // before the one that does.
        try {
            MainForm::AnNiu_Click(client_, static_cast<int16_t>(index));
        } catch (const ProgramEnd& end) {
            ended_ = end.reason;
        }
    }
    void Hover(int index) { MainForm::AnNiu_MouseMove(client_, static_cast<int16_t>(index), 0, 0, 10, 10); }

    // The id is looked up with the state as it is at the call, so ask for the expected picture
    // only once the state is what the check assumes.
    Picture BarPicture(BarPicture pair, bool lit = false) { return ResourcePicture(BarPictureId(state(), pair, lit)); }
    // Returns a reference to the button's current picture. To compare with an earlier picture,
    // copy it before the press.
    const Picture& Shows(int button) { return main().AnNiu[button].GetPicture(); }

    // What the lobby heard since the set-up, once it heard anything.
    std::vector<uint32_t> LobbyHeard() {
        // The lobby gets its commands with a delay, so the list is read only after it has grown
        // past the count taken in SetUp.
        Deliver([&] { return lobby_.system_commands.size() > lobby_heard_; }, 2000);
        return {lobby_.system_commands.begin() + static_cast<long>(lobby_heard_), lobby_.system_commands.end()};
    }

    // The recorder belongs to the client's state. A test with several cases runs a new one for
    // each, so its calls hold only what that case caused.
    RecordingPlugin& RunPlugin() { return test::RunRecordingPlugin(state()); }

    // How many commands the lobby had at the end of SetUp, and so the index of the first one a
    // test caused.
    size_t lobby_heard_ = 0;
};

// What a press of Start must queue. Its seat field is SeatBits[0], so the tests using it depend on
// the own seat's bit still being in place when the message is built.
const WireMessage Ready = Message("cmd=16 seat=2 p3=1 stamp=0x1234");

// The windows are hidden before the disabled flag is looked at; the rest of the press, from the
// message to the ready mark, is behind that flag.
TEST_F(ButtonBarTest, APressOfTheDisabledStartButtonOnlyHidesTheResultWindows) {
    Hero(client_).Show();
    Score(client_).Show();
    state().BarButtonDisabled[BarStart] = True;
    // Switched on so that the check below can tell a countdown left running from one that was
    // never on.
    state().ReadyCountdownOn = true;
    const Picture before = Shows(BarStart);

    Press(BarStart);

    EXPECT_FALSE(Hero(client_).Visible());
    EXPECT_FALSE(Score(client_).Visible());
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(state().StartNotPressed, True);
    EXPECT_TRUE(state().ReadyCountdownOn);
    EXPECT_FALSE(main().OK[0].Visible());
    EXPECT_EQ(Shows(BarStart), before);
}

// The press disables its own button, and that flag is what makes the message go out once.
TEST_F(ButtonBarTest, StartSendsTheReadyMessageOnceAndShowsTheOwnReadyMark) {
    // The countdown and its two controls are switched on by hand, so that the checks prove the
    // press put them away.
    state().ReadyCountdownOn = true;
    main().Time_Img.SetVisible(true);
    main().Number.SetVisible(true);

    Press(BarStart);

    // TakeSent also empties the queue, so the later check sees only what the second press adds.
    EXPECT_EQ(TakeSent(), std::vector<WireMessage>{Ready});
    EXPECT_EQ(state().StartNotPressed, False);
    EXPECT_EQ(state().BarButtonDisabled[BarStart], True);
    EXPECT_EQ(Shows(BarStart), BarPicture(BarPicture::Continue));
    EXPECT_TRUE(main().OK[0].Visible());
    EXPECT_FALSE(state().ReadyCountdownOn);
    EXPECT_FALSE(main().Time_Img.Visible());
    EXPECT_FALSE(main().Number.Visible());

    Press(BarStart);
    EXPECT_TRUE(TakeSent().empty()) << "a second press sends nothing";
}

// The seat records are reset for the coming hand only when nothing reset them since the last
// one; a left-over meld end tells whether they were.
TEST_F(ButtonBarTest, StartResetsTheTableOnlyWhenItWasNotResetForTheComingHand) {
    struct Case {
        const char* name;
        Flag reset_done;
        // Whether the press is expected to reset the seat records.
        bool resets;
    };
    const Case cases[] = {{"not reset yet", False, true}, {"already reset", True, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The press in the case before left the button disabled; without this line the second case
        // would send nothing.
        state().BarButtonDisabled[BarStart] = False;
        state().TableResetDone = c.reset_done;
        // A marker a reset would overwrite. Not reset yet: 9 becomes 4. Already reset: 9 survives.
        // The flag ends as True either way.
        state().SeatHands[1].MeldEnd = 9;

        Press(BarStart);

        EXPECT_EQ(state().TableResetDone, True);
        EXPECT_EQ(state().SeatHands[1].MeldEnd, c.resets ? 4 : 9);
        EXPECT_EQ(TakeSent(), std::vector<WireMessage>{Ready});
    }
}

// Both flags are needed: SeatShuffleAnnounced and WaitingScreenOn. The ready message goes out in
// all three cases; only the screen depends on them.
TEST_F(ButtonBarTest, TheSeatChangeScreenStartsWithTheReadyOnlyWhenAnnouncedAndPrepared) {
    struct Case {
        const char* name;
        Flag announced, prepared;
        bool shows;
    };
    const Case cases[] = {
        {"announced and prepared", True, True, true},
        {"prepared, not announced", False, True, false},
        {"announced, not prepared", True, False, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case that shows the screen sets all four bits to 0. Without putting them back, the
        // next ready message would carry seat 0 instead of 2.
        for (int seat = 0; seat < 4; ++seat) state().SeatHands[seat].SeatBit = SeatBits[seat];
        state().BarButtonDisabled[BarStart] = False;
        state().SeatShuffleAnnounced = c.announced;
        state().WaitingScreenOn = c.prepared;
        // Together with the hide call below, this takes away the screen an earlier case may have
        // started.
        state().SeatChangeScreenOn = False;
        state().WaitingAdUrl = "http://127.0.0.1/ad.html.gamead";
        HideSeatChangeScreen(client_);

        Press(BarStart);

        // Queued before the bits go: the message still carries the own seat's.
        EXPECT_EQ(TakeSent(), std::vector<WireMessage>{Ready});
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(state().SeatHands[seat].SeatBit, c.shows ? 0 : SeatBits[seat]);
        EXPECT_EQ(main().ImgShuffle.Visible(), c.shows);
        EXPECT_EQ(main().LblShuffle.Visible(), c.shows);
        EXPECT_EQ(main().WebBrowser2.Visible(), c.shows);
        EXPECT_EQ(main().TimerShuffle.Enabled(), c.shows);
        EXPECT_EQ(state().SeatChangeScreenOn, c.shows ? True : False);
        // Starting the screen uses up the prepared flag. Otherwise it stays as the case set it:
        // True when only prepared, False when only announced.
        EXPECT_EQ(state().WaitingScreenOn, c.shows ? False : c.prepared);
        if (c.shows) {
            EXPECT_EQ(main().TimerShuffle.Interval(), 300);
            EXPECT_EQ(main().LblShuffle.Caption(), "正在随机换座中..");
            // The index is still 0 after the first caption is shown, which is why the first tick
            // shows that caption again.
            EXPECT_EQ(state().ShuffleCaptionIndex, 0);
        }
        // Stopped so that a tick cannot fall into the next case.
        main().TimerShuffle.SetEnabled(false);
    }
}

// With LeaveOnStart set, the press takes the leaving path before it looks at the disabled flag. It
// closes the connection and sends no ready message.
TEST_F(ButtonBarTest, AfterTheServersNoticeStartLeavesForTheLobbyOrEndsWithoutIt) {
    struct Case {
        const char* name;
        bool lobby_open;
    };
    // The order matters: closing the lobby and the recorded program end both last for the rest of
    // the test, so the open lobby has to come first.
    for (const Case c : {Case{"lobby open", true}, Case{"lobby gone", false}}) {
        SCOPED_TRACE(c.name);
        state().LeaveOnStart = True;
        // Set to True so that the False expected after the press is a real change.
        state().TableResetDone = True;
        state().BarButtonDisabled[BarStart] = True;  // leaving does not wait for the button
        Hero(client_).Show();
        if (!c.lobby_open) lobby_.Close();

        Press(BarStart);

        EXPECT_FALSE(Hero(client_).Visible());
        EXPECT_TRUE(TakeSent().empty());
        EXPECT_EQ(state().TableResetDone, False);
        EXPECT_EQ(main().Winsock1.State(), SocketState::Closed);
        EXPECT_EQ(state().SeatHands[0].SeatBit, 0) << "the seats are cleared";
        EXPECT_EQ(main().WindowState(), WindowState::Minimized);
        if (c.lobby_open) {
            EXPECT_FALSE(ended_);
            // Exactly one command, the restore, counted from the end of SetUp.
            EXPECT_EQ(LobbyHeard(), std::vector<uint32_t>{ScRestore});
        } else {
            // With no lobby to return to, the press ends the program by the exception that Press
            // catches.
            EXPECT_TRUE(ended_);
        }
    }
}

// During a hand its result has not come yet, so the window shows the hand before it.
TEST_F(ButtonBarTest, TheResultButtonShowsTheLastHandWhoseResultCame) {
    ScoreForm& score = Score(client_);
    // Saves two hands that differ in the name of seat 0. The second pass overwrites that name in
    // the live state, so finding "hand 1" later shows the history kept its own copy.
    for (int16_t hand : {1, 2}) {
        state().ResultSeats[0].Name = "hand " + std::to_string(hand);
        SaveRoundHistory(client_, hand);
    }
    struct Case {
        const char* name;
        Flag awaited;
        const char* shows;
    };
    // The hand number is 2 in both cases. While its result is awaited the button shows 2 - 1 = 1;
    // once settled it shows 2.
    const Case cases[] = {{"hand 2 running", True, "hand 1"}, {"hand 2 settled", False, "hand 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that text left from the case before cannot satisfy the check.
        score.ID[0].SetCaption("");
        state().HandNumber = 2;
        state().HandResultAwaited = c.awaited;

        Press(BarResult);
        EXPECT_TRUE(score.Visible());
        EXPECT_EQ(score.ID[0].Caption(), c.shows);
        // Centred on the whole window, where the hand list is centred on the table. With a window
        // at 100 that is 1000 wide and a form 400 wide, the left edge is 100 + 600 / 2 = 400.
        EXPECT_FLOAT_EQ(score.Left(), main().Left() + (main().Width() - score.Width()) / 2);
        EXPECT_FLOAT_EQ(score.Top(), main().Top() + (main().Height() - score.Height()) / 2);

        // Besides testing the toggle, this leaves the window hidden, so that the first press of
        // the next case opens it.
        Press(BarResult);
        EXPECT_FALSE(score.Visible());
    }
}

TEST_F(ButtonBarTest, TheWindowButtonsToggleTheirWindowsWhereTheyBelong) {
    // The table's position counts from the window's corner, so the expected places add the
    // window's own position to it.
    const PictureBox& table = main().Pic1;
    {
        SCOPED_TRACE("hand list: centred on the table");
        Press(BarHistory);
        const HeroForm& hero = Hero(client_);
        EXPECT_TRUE(hero.Visible());
        EXPECT_FLOAT_EQ(hero.Left(), main().Left() + table.Left() + (table.Width() - hero.Width()) / 2);
        EXPECT_FLOAT_EQ(hero.Top(), main().Top() + table.Top() + (table.Height() - hero.Height()) / 2);
        Press(BarHistory);
        EXPECT_FALSE(hero.Visible());
    }
    struct Scale {
        const char* name;
        float scale_y;
        float top, left;
    };
    // The full layout takes its fractions from the table's size, the small one from the window's.
    // The test only writes the scale fields and lays nothing out again, so these sizes hold for
    // both cases.
    const Scale scales[] = {
        {"chat history, full layout", 1.0f, main().Top() + table.Top() + table.Height() * 0.66f,
         main().Left() + table.Left() + table.Width() * 0.3f},
        {"chat history, small layout", 0.78f, main().Top() + table.Top() + main().Height() * 0.6f,
         main().Left() + table.Left() + main().Width() * 0.22f},
    };
    for (const Scale& s : scales) {
        SCOPED_TRACE(s.name);
        state().ScaleX = state().ScaleY = s.scale_y;  // the layouts change both together
        Press(BarChat);
        const TalkForm& talk = Talk(client_);
        EXPECT_TRUE(talk.Visible());
        EXPECT_TRUE(talk.AlwaysOnTop());
        EXPECT_FLOAT_EQ(talk.Top(), s.top);
        EXPECT_FLOAT_EQ(talk.Left(), s.left);
        Press(BarChat);
        EXPECT_FALSE(talk.Visible());
    }
}

// Near the window's lower right corner, measured from the screen's corner; a little lower on the
// small layout.
TEST(SettingsButtonTest, TheSettingsSitNearTheWindowsLowerRightOnEitherLayout) {
    // The screen size is given at start-up, so each case starts a client of its own instead of
    // using the fixture.
    struct Case {
        const char* name;
        ScreenSize screen;
        float below;
    };
    // The distance from the window's height up to the form's top, in form heights. For a form 4000
    // high, 1.35 puts the top 5400 up and leaves 1400 under the form; 1.27 puts it 5080 up and
    // leaves 1080.
    const Case cases[] = {{"full layout", {1280, 1024}, 1.35f}, {"small layout", {800, 600}, 1.27f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FreshClient fresh(test::LobbyCaption);
        ASSERT_FALSE(fresh.Start(test::Line({"Lee", "secret", "127.0.0.1", std::to_string(test::RefusingPort()),
                                             "Room 1", "0", "", "0", "", "", "0", test::LobbyCaption, "", "0", "0"}),
                                 c.screen));
        Client& client = fresh.client;
        MainForm::AnNiu_Click(client, BarSettings);
        const VosSetForm& settings = VosSetWindow(client);
        const MainWindow& main = client.Main();
        EXPECT_TRUE(settings.Visible());
        // The window's own position is not added. A form 4000 wide starts 4400 before the window's
        // width, so its right edge stops 400 short of it.
        EXPECT_FLOAT_EQ(settings.Left(), main.Width() - 1.1f * settings.Width());
        EXPECT_FLOAT_EQ(settings.Top(), main.Height() - c.below * settings.Height());
        MainForm::AnNiu_Click(client, BarSettings);
        EXPECT_FALSE(settings.Visible());
    }
}

// The warning is Label2. It needs a running hand and a player who is not watching; Label1 shows in
// every case.
TEST_F(ButtonBarTest, TheQuitButtonOpensTheDialogCentredOnTopWithTheWarningOnlyForOwnRunningHand) {
    struct Case {
        const char* name;
        Flag hand_running, watching;
        bool warns;
    };
    const Case cases[] = {
        {"between hands", False, False, false},
        {"own hand running", True, False, true},
        {"watching a running hand", True, True, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().HandInProgress = c.hand_running;
        state().SpectatorMode = c.watching;

        Press(BarExit);
        // This reference is read again after the second press, which works because the dialog is
        // hidden and stays loaded.
        const FrmExitForm& dialog = frmExit(client_);
        EXPECT_TRUE(dialog.Visible());
        EXPECT_TRUE(dialog.AlwaysOnTop());
        EXPECT_EQ(dialog.Label2.Visible(), c.warns);
        EXPECT_TRUE(dialog.Label1.Visible());
        EXPECT_FLOAT_EQ(dialog.Left(), main().Left() + (main().Width() - dialog.Width()) / 2);
        EXPECT_FLOAT_EQ(dialog.Top(), main().Top() + (main().Height() - dialog.Height()) / 2);

        Press(BarExit);
        EXPECT_FALSE(dialog.Visible());
        EXPECT_TRUE(client_.forms.IsLoaded<FrmExitForm>()) << "the bar hides the dialog, it does not unload it";
    }
}

// The button and the F1 key share the minimising and the message to the plug-in, but the button
// must leave the hide key's state alone.
TEST_F(ButtonBarTest, TheHideButtonMinimisesTheWindowClosesThePopUpsAndPassesF1ToThePlugIn) {
    Hero(client_).Show();
    Score(client_).Show();
    Talk(client_).Show();
    VosSetWindow(client_).Show();
    frmExit(client_).Show();
    huifu(client_).Show();
    RecordingPlugin& plugin = RunPlugin();
    // A value to compare with afterwards: the press must leave the turn limit as it is.
    state().TurnTimeLimit = 10;

    Press(BarHide);

    EXPECT_EQ(main().WindowState(), WindowState::Minimized);
    EXPECT_FALSE(Shown<HeroForm>());
    EXPECT_FALSE(Shown<ScoreForm>());
    EXPECT_FALSE(Shown<TalkForm>());
    EXPECT_FALSE(Shown<VosSetForm>());
    EXPECT_FALSE(Shown<FrmExitForm>());
    EXPECT_FALSE(Shown<HuifuForm>());
    // 112 is the key code of F1. The whole list is compared, so the plug-in must get this one call
    // and no other.
    EXPECT_EQ(plugin.calls, std::vector<std::string>{"SetKeyDown(112)"});
    // Not the hide key: the turns do not start running out, and the lobby stays.
    EXPECT_EQ(state().HiddenByHideKey, False);
    EXPECT_EQ(state().TurnTimeLimit, 10);
    // Closing the pop-ups must not load a form merely to hide it; the player card was never opened
    // in this test.
    EXPECT_FALSE(client_.forms.IsLoaded<InformationForm>());
}

// Goes through all nine buttons on one client, so windows and flags pile up from case to case; the
// count of calls to the plug-in does not depend on them.
TEST_F(ButtonBarTest, OnlySettingsHandListAndQuitTellThePlugInItsBankCloses) {
    struct Case {
        int button;
        bool tells;
    };
    const Case cases[] = {{BarSend, false},    {BarChat, false},    {BarStart, false},
                          {BarSettings, true}, {BarHide, false},    {BarResult, false},
                          {BarHistory, true},  {BarRules, false},   {BarExit, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        RecordingPlugin& plugin = RunPlugin();
        Press(c.button);
        // Counts this one call only, since a button may tell the plug-in other things: the hide
        // button, for one, passes a key.
        const int told = static_cast<int>(std::count(plugin.calls.begin(), plugin.calls.end(), "setbankstate(2)"));
        EXPECT_EQ(told, c.tells ? 1 : 0);
    }
    state().PropPluginObject.reset();
    state().PropPluginState = PluginState::Off;
    // Quit is one of the three buttons that tell the plug-in, so this press takes the path that
    // would use the missing object.
    Press(BarExit);  // and without a plug-in nothing is told
    EXPECT_FALSE(ended_);
}

// The host goes between the scheme and a fixed path. When the result is no usable address nothing
// is opened, and the program goes on running.
TEST_F(ButtonBarTest, TheRulesButtonOpensThePageOnTheGameServersHostWhenThatMakesAnAddress) {
    struct Case {
        const char* name;
        std::string host;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {"an address", "127.0.0.1", {"http://127.0.0.1/gameinfo/hovk/index.php"}},
        {"a name", "game.example.net", {"http://game.example.net/gameinfo/hovk/index.php"}},
        {"no host", "", {}},
        {"a blank inside", "game example", {}},
        {"a line break", "host\nname", {}},
        {"not ASCII", "游戏", {}},
        {"only a port mark", ":", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list grows with each page opened, so it is emptied to hold this case's page alone.
        platform_.opened_urls.clear();
        state().ServerHost = c.host;
        Press(BarRules);
        EXPECT_EQ(platform_.opened_urls, c.opened);
        EXPECT_FALSE(ended_);
    }
}

// The pointer lights the button it is over, once per entry, and puts back the one it left.
TEST_F(ButtonBarTest, HoveringLightsEachButtonOnceAndRestoresTheOneLeft) {
    Hover(BarStart);
    EXPECT_EQ(Shows(BarStart), BarPicture(BarPicture::Start, true)) << "no hand yet, not pressed: start";
    EXPECT_EQ(state().BarButtonLit[BarStart], True);
    EXPECT_EQ(main().AnNiu[BarStart].ToolTipText(), "点击开始新一局游戏");

    // A move within the button loads nothing.
    const Picture marker = MakeSolidPicture(55, 31, 0xFF123456);
    // A picture the lookup would not give. If the second hover loaded anything, the marker would
    // be gone.
    main().AnNiu[BarStart].SetPicture(marker);
    Hover(BarStart);
    EXPECT_EQ(Shows(BarStart), marker);

    // Straight on to the next button: only it lights, the one left gets its own picture back.
    Hover(BarSettings);
    EXPECT_EQ(Shows(BarStart), BarPicture(BarPicture::Start));
    EXPECT_EQ(state().BarButtonLit[BarStart], False);
    EXPECT_EQ(Shows(BarSettings), BarPicture(BarPicture::Settings, true));
    EXPECT_EQ(state().BarButtonLit[BarSettings], True);
    EXPECT_EQ(main().AnNiu[BarSettings].ToolTipText(), "游戏的基本设置");

    // Once pressed, or once a hand has begun, the start button means "continue".
    state().StartNotPressed = False;
    // Start was dimmed when the pointer left it, so this counts as a new entry and picks the
    // picture afresh, now by the changed flag. Had it still been lit, the old picture would have
    // stayed.
    Hover(BarStart);
    EXPECT_EQ(Shows(BarStart), BarPicture(BarPicture::Continue, true));
    EXPECT_EQ(Shows(BarSettings), BarPicture(BarPicture::Settings));
}

TEST_F(ButtonBarTest, EveryButtonHasItsTip) {
    // Listed in the order of the button constants, from BarSend at 0 to BarExit at 8; a new button
    // needs its tip at its own index.
    const char* const tips[9] = {
        "发送信息，快捷键为回车键", "点击打开聊天窗口", "点击开始新一局游戏", "游戏的基本设置",
        "最小化窗口，快捷键为F1", "可以查看当前牌局详细结果", "可以查看本次游戏的所有牌局详细结果",
        "点击这里了解游戏规则", "退出游戏",
    };
    for (int button = 0; button <= BarExit; ++button) {
        SCOPED_TRACE("button " + std::to_string(button));
        Hover(button);
        EXPECT_EQ(main().AnNiu[button].ToolTipText(), tips[button]);
        EXPECT_EQ(state().BarButtonLit[button], True);
        // Moving straight from button to button must leave only the newest one lit.
        for (int other = 0; other <= BarExit; ++other)
            if (other != button) {
                EXPECT_EQ(state().BarButtonLit[other], False) << other;
            }
    }
    Hover(-1);
    Hover(9);  // out of range: nothing happens
    // An index out of range does not count as leaving either: the last button entered stays lit.
    EXPECT_EQ(state().BarButtonLit[BarExit], True);
}

// The first tick after the start shows the first caption again: it stands for two ticks.
TEST_F(ButtonBarTest, TheSeatChangeCaptionsCycleEvery300MsWithTheFirstShownTwice) {
    ShowSeatChangeScreen(client_);
    // The list starts with the caption the screen opens with, before any tick.
    std::vector<std::string> shown = {main().LblShuffle.Caption()};
    for (int tick = 0; tick < 6; ++tick) {
        // Equal to the timer's interval, so each pass gives one tick.
        Advance(300);
        shown.push_back(main().LblShuffle.Caption());
    }
    const std::string two = "正在随机换座中..", three = two + ".", four = three + ".", five = four + ".";
    // The opening caption and six ticks make seven entries. Numbering the captions from 0, they
    // run 0, 0, 1, 2, 3, 0, 1.
    EXPECT_EQ(shown, (std::vector<std::string>{two, two, three, four, five, two, three}));
}

TEST_F(ButtonBarTest, AClickOnTheBareTableHidesEveryPopUpAndLoadsNone) {
    {
        // Has to run before the windows are shown below, because showing them loads the forms.
        SCOPED_TRACE("none loaded");
        MainForm::Pic1_Click(client_);
        EXPECT_FALSE(client_.forms.IsLoaded<TalkForm>());
        EXPECT_FALSE(client_.forms.IsLoaded<HuifuForm>());
        EXPECT_FALSE(client_.forms.IsLoaded<ScoreForm>());
        EXPECT_FALSE(client_.forms.IsLoaded<HeroForm>());
        EXPECT_FALSE(client_.forms.IsLoaded<VosSetForm>());
        EXPECT_FALSE(client_.forms.IsLoaded<FrmExitForm>());
    }
    Talk(client_).Show();
    huifu(client_).Show();
    Score(client_).Show();
    Hero(client_).Show();
    VosSetWindow(client_).Show();
    frmExit(client_).Show();
    // Through the window: a press and release on the table away from its controls.
    const float x = main().Pic1.PixelLeft() + 300, y = main().Pic1.PixelTop() + 200;
    // The press and release go through the window's own hit testing, so this also proves that a
    // click on the bare table reaches the handler the first part called directly.
    main().MouseInput(MouseAction::Down, MouseButton::Left, 0, x, y);
    main().MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
    EXPECT_FALSE(Shown<TalkForm>());
    EXPECT_FALSE(Shown<HuifuForm>());
    EXPECT_FALSE(Shown<ScoreForm>());
    EXPECT_FALSE(Shown<HeroForm>());
    EXPECT_FALSE(Shown<VosSetForm>());
    EXPECT_FALSE(Shown<FrmExitForm>());
}

// Every button of the bar reaches the handler with its own index, the ones loaded by the
// layout as well as the first.
TEST_F(ButtonBarTest, AClickOnAButtonReachesTheHandlerWithItsIndex) {
    // The last button, at index 8, is one of those the layout loads; a wrong index would light or
    // open something else.
    const Image& quit = main().AnNiu[BarExit];
    // The middle of the button in window pixels: the table's offset, the button's offset on the
    // table, and half the button's width. With 8, 900 and a width of 50, that is 933.
    const float x = main().Pic1.PixelLeft() + quit.Left() + quit.Width() / 2;
    const float y = main().Pic1.PixelTop() + quit.Top() + quit.Height() / 2;
    // The move comes first and is checked on its own, so a wrong index shows in the lit flag
    // before the click is tried.
    main().MouseInput(MouseAction::Move, MouseButton::Left, 0, x, y);
    EXPECT_EQ(state().BarButtonLit[BarExit], True);
    main().MouseInput(MouseAction::Down, MouseButton::Left, 0, x, y);
    main().MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
    EXPECT_TRUE(Shown<FrmExitForm>());
}

}  // namespace
}  // namespace hovk
