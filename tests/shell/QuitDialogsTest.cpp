// The quit dialog and the server's notice on a started client: their faces, the leave with and
// without a connection, a plug-in and a lobby, staying after the notice, and the player card's
// translucency.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "media/PictureResources.h"
#include "shell/ButtonBar.h"
#include "shell/ShellForms.h"
#include "shell/ShellServices.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using test::LoopbackPeer;
using test::Message;
using test::RecordingPlugin;

// Starts a client with a lobby window and, where a case needs one, a loopback server, then calls
// the dialogs' click handlers directly and checks what is left of the table. Connect must run
// before LobbyHeard, because it notes how many lobby commands start-up caused and LobbyHeard
// returns only what came later. Answer turns a thrown program end into ended_, so a test can tell
// a leave that returned from one that ended the program. LeavingFromTheQuitDialog does without
// this client: its cases build their own and measure the wait on the virtual clock.
class QuitDialogsTest : public test::ShellTest {
protected:
    // Started and logged in with `server` as far as the client goes, the own seat's bit 2.
    void Connect(LoopbackPeer& server) {
        // The login is read off the peer here, so that a later Quiet or ReceiveMessage sees only
        // what the dialog under test sends.
        StartConnected(server);
        Advance(200);
        ASSERT_TRUE(server.ReceiveMessage().has_value()) << "the login";
        // Values that a leave has to undo: the seat bit must fall from 2 to 0 and the connection
        // watch must go off, which a state left at its defaults could not show.
        state().SeatHands[0].SeatBit = 2;
        state().ConnectionWatchOn = true;
        state().WatchTicks = 3;
        lobby_heard_ = HeardAfterStart();
    }

    // Waits up to 2000 ms for the lobby to have heard something, then returns the count, which
    // serves as the index of the first command still to come.
    size_t HeardAfterStart() {
        LetLobbyHear();
        return lobby_.system_commands.size();
    }

    // Runs a dialog's handler; a program end is kept in ended_.
    template <class Handler>
    void Answer(Handler handler) {
        // Only ProgramEnd is caught. A handler that returns leaves ended_ as it was, so a test
        // that answers more than once has to reset it between the answers.
        try {
            handler(client_);
        } catch (const ProgramEnd& end) {
            ended_ = end.reason;
        }
    }

    // Waits for one command beyond the start-up count and returns the tail of the list. If none
    // comes within 2000 ms the result is empty, and the caller's comparison fails instead of the
    // test hanging.
    std::vector<uint32_t> LobbyHeard() {
        Deliver([&] { return lobby_.system_commands.size() > lobby_heard_; }, 2000);
        return {lobby_.system_commands.begin() + static_cast<long>(lobby_heard_), lobby_.system_commands.end()};
    }

    // What the reset of a leave leaves behind.
    void ExpectLeftTheTable() {
        EXPECT_EQ(state().TableResetDone, False);
        EXPECT_EQ(main().Winsock1.State(), SocketState::Closed);
        EXPECT_EQ(state().SeatHands[0].SeatBit, 0);
        EXPECT_EQ(main().WindowState(), WindowState::Minimized);
    }

    // Index into the lobby's command list of the first command after start-up; set by Connect.
    size_t lobby_heard_ = 0;
};

TEST_F(QuitDialogsTest, TheQuitDialogsFaceAsLoaded) {
    StartAway();
    struct Case {
        const char* name;
        Flag hand_running, watching, seat_change_screen;
        bool warns, background;
    };
    // The warning needs a running hand that the player takes part in: HandInProgress True with
    // SpectatorMode True shows none. The background is missing only under the seat-change screen.
    const Case cases[] = {
        {"between hands", False, False, False, false, true},
        {"own hand running", True, False, False, true, true},
        {"watching a running hand", True, True, False, false, true},
        {"during the seat-change screen", False, False, True, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The face is worked out while the form loads, so the previous case's dialog has to go
        // before the flags change; frmExit below then loads a new one.
        client_.forms.Unload<FrmExitForm>();
        state().HandInProgress = c.hand_running;
        state().SpectatorMode = c.watching;
        state().SeatChangeScreenOn = c.seat_change_screen;

        const FrmExitForm& dialog = frmExit(client_);

        EXPECT_EQ(dialog.Caption(), "退出");
        EXPECT_EQ(dialog.Opacity(), 200);
        EXPECT_EQ(dialog.Label1.Caption(), "您真的要退出吗？");
        EXPECT_EQ(dialog.Label2.Caption(), "游戏正在进行，逃跑会扣分！");
        EXPECT_EQ(dialog.Label2.Visible(), c.warns);
        EXPECT_EQ(dialog.pbCloseMe.GetPicture(), ResourcePicture(130));
        EXPECT_EQ(dialog.pbCancel.GetPicture(), ResourcePicture(132));
        EXPECT_EQ(dialog.GetPicture() != nullptr, c.background);
        // Asking for the form loads it but does not show it.
        EXPECT_FALSE(dialog.Visible());
    }
}

TEST_F(QuitDialogsTest, TheNoticeDialogsFaceAsLoaded) {
    StartAway();
    const FrmOtherExitForm& dialog = frmOtherExit(client_);
    EXPECT_EQ(dialog.Caption(), "退出");
    EXPECT_EQ(dialog.Opacity(), 200);
    EXPECT_NE(dialog.imgOK.GetPicture(), nullptr);
    EXPECT_NE(dialog.imgCancel.GetPicture(), nullptr);
    EXPECT_FLOAT_EQ(dialog.imgOK.Width(), 70);
    EXPECT_FLOAT_EQ(dialog.imgOK.Height(), 30);
    // The player card has the same opacity as the two dialogs.
    EXPECT_EQ(Information(client_).Opacity(), 200);
}

TEST_F(QuitDialogsTest, CancelOnlyUnloadsTheQuitDialog) {
    LoopbackPeer server;
    Connect(server);
    state().HandInProgress = True;
    // Opened through the bar's button, the way a player gets there, so the dialog is both loaded
    // and visible before Cancel.
    MainForm::AnNiu_Click(client_, BarExit);
    ASSERT_TRUE(Shown<FrmExitForm>());

    Answer(FrmExit::pbCancel_Click);

    EXPECT_FALSE(client_.forms.IsLoaded<FrmExitForm>());
    EXPECT_TRUE(server.Quiet(200));
    EXPECT_EQ(main().Winsock1.State(), SocketState::Connected);
    EXPECT_EQ(state().HandInProgress, True);
    EXPECT_FALSE(ended_);
}

// The leave message goes out only while connected; the table is reset and the lobby restored
// either way; with the plug-in running it first puts its props away and gets a quarter second.
TEST_F(QuitDialogsTest, LeavingFromTheQuitDialog) {
    struct Case {
        const char* name;
        bool connected, plugin;
        int64_t waited_ms;  // the leave's own wait after the message, 0.4 s, and the plug-in's
    };
    // The waits add up: 400 ms after the leave message plus 250 ms for the plug-in make 650.
    // Without a connection no message goes out, so the 400 falls away and 0 or 250 is left.
    const Case cases[] = {
        {"connected", true, false, 400},
        {"connected, plug-in running", true, true, 650},
        {"disconnected", false, false, 0},
        {"disconnected, plug-in running", false, true, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FreshClient fresh;  // each case needs a connection of its own
        LoopbackPeer server;
        std::optional<std::string> ended;
        // The port alone decides whether the case is connected: the loopback server's own, or one
        // that refuses.
        const std::string line = test::Line({"Lee", "secret", "127.0.0.1",
                                             std::to_string(c.connected ? server.Port() : test::RefusingPort()),
                                             "Room 1", "0", "", "0", "", "", "0", test::LobbyCaption, "", "0", "0"});
        ASSERT_FALSE(fresh.Start(line));
        Client& client = fresh.client;
        if (c.connected) {
            ASSERT_TRUE(server.Accept());
            ASSERT_TRUE(fresh.Deliver([&] { return client.Main().Winsock1.State() == SocketState::Connected; }));
            // As in Connect, the login is taken off the peer first, so the next message read is
            // the leave message.
            fresh.platform.loop().AdvanceBy(200);
            ASSERT_TRUE(server.ReceiveMessage().has_value()) << "the login";
        }
        // This bit is the seat=2 expected in the leave message.
        client.state.SeatHands[0].SeatBit = 2;
        client.state.ConnectionWatchOn = true;
        client.state.WatchTicks = 3;
        std::vector<std::string> plugin_calls;
        // The calls are recorded in a vector owned by the test, so they can be read after the
        // leave whatever became of the plug-in object.
        if (c.plugin) test::RunRecordingPlugin(client.state).outlives = &plugin_calls;
        fresh.Deliver([&] { return !fresh.lobby.system_commands.empty(); }, 2000);
        // Start-up has already sent the lobby commands; only those beyond this count belong to the
        // leave.
        const size_t heard = fresh.lobby.system_commands.size();
        frmExit(client).Show();

        const int64_t before = fresh.platform.clock().NowMs();
        try {
            FrmExit::pbCloseMe_Click(client);
        } catch (const ProgramEnd& end) {
            ended = end.reason;
        }
        const int64_t waited = fresh.platform.clock().NowMs() - before;

        EXPECT_FALSE(ended);
        // The clock is virtual, so the wait can be held to a narrow window: 650 passes from 650 up
        // to 749 ms. A missing or doubled wait falls outside it.
        EXPECT_GE(waited, c.waited_ms);
        EXPECT_LT(waited, c.waited_ms + 100);
        if (c.connected) {
            EXPECT_EQ(server.ReceiveMessage(), Message("cmd=16 seat=2")) << "the leave message, no stamp";
            EXPECT_TRUE(server.ClosedByClient());
        }
        if (c.plugin) {
            ASSERT_FALSE(plugin_calls.empty());
            // It must be the first call, since the props have to be put away before anything else
            // reaches the plug-in.
            EXPECT_EQ(plugin_calls.front(), "UpdataMyProp(false)");
        }
        EXPECT_FALSE(client.state.ConnectionWatchOn);
        EXPECT_EQ(client.state.TableResetDone, False);
        EXPECT_EQ(client.Main().Winsock1.State(), SocketState::Closed);
        EXPECT_EQ(client.Main().WindowState(), WindowState::Minimized);
        EXPECT_FALSE(client.forms.IsLoaded<FrmExitForm>());
        fresh.Deliver([&] { return fresh.lobby.system_commands.size() > heard; }, 2000);
        ASSERT_GT(fresh.lobby.system_commands.size(), heard);
        EXPECT_EQ(fresh.lobby.system_commands.back(), ScRestore);
    }
}

TEST_F(QuitDialogsTest, WithoutTheLobbyLeavingEndsTheProgram) {
    StartAway();
    struct Case {
        const char* name;
        void (*answer)(Client&);
    };
    const Case cases[] = {{"quit dialog", FrmExit::pbCloseMe_Click}, {"notice dialog", FrmOtherExit::imgOK_Click}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's end, which would otherwise satisfy the check below.
        ended_.reset();
        lobby_.Close();
        Answer(c.answer);
        EXPECT_TRUE(ended_);
        // The handler has thrown by now, so the table must have been reset before the program end
        // was raised.
        ExpectLeftTheTable();
    }
}

// The notice's own handling has told the server already: OK sends nothing more.
TEST_F(QuitDialogsTest, OkOnTheNoticeLeavesWithoutAMessage) {
    LoopbackPeer server;
    Connect(server);
    ShowOtherExitNotice(client_, "本桌游戏结束");

    Answer(FrmOtherExit::imgOK_Click);

    EXPECT_FALSE(ended_);
    EXPECT_FALSE(client_.forms.IsLoaded<FrmOtherExitForm>());
    EXPECT_TRUE(server.ClosedByClient());
    // Read after the close was seen, so a message sent just before closing would still turn up
    // here.
    EXPECT_FALSE(server.ReceiveMessage(200).has_value()) << "nothing before the close";
    ExpectLeftTheTable();
    EXPECT_EQ(LobbyHeard(), std::vector<uint32_t>{ScRestore});
}

// Cancel keeps the client at the table, restored and silent; its next Start leaves.
TEST_F(QuitDialogsTest, CancelOnTheNoticeStaysAndTheStartButtonLeavesLater) {
    LoopbackPeer server;
    Connect(server);
    state().HandInProgress = True;
    // Set to the opposite of what Cancel should leave: no leave on Start, a running timer and a
    // minimised window. Each check after the answer then shows a change that Cancel made.
    state().LeaveOnStart = False;
    main().TimerBong.SetEnabled(true);
    main().SetWindowState(WindowState::Minimized);
    ShowOtherExitNotice(client_, "本桌游戏结束");

    Answer(FrmOtherExit::imgCancel_Click);

    EXPECT_FALSE(client_.forms.IsLoaded<FrmOtherExitForm>());
    EXPECT_EQ(state().LeaveOnStart, True);
    EXPECT_FALSE(main().TimerBong.Enabled());
    EXPECT_EQ(state().HandInProgress, False);
    EXPECT_FALSE(state().ConnectionWatchOn);
    EXPECT_EQ(main().WindowState(), WindowState::Normal);
    EXPECT_EQ(main().Winsock1.State(), SocketState::Connected);
    EXPECT_TRUE(server.Quiet(200));

    // The Start button has to be enabled for the press to count, and the send ring's mark is moved
    // up so that TakeSent returns only what this press queues.
    state().BarButtonDisabled[BarStart] = False;
    sent_from_ = state().SendWriteIndex;
    // Answer passes just the client, so the lambda supplies the button.
    Answer([](Client& client) { MainForm::AnNiu_Click(client, BarStart); });

    EXPECT_FALSE(ended_);
    EXPECT_TRUE(TakeSent().empty()) << "no ready message";
    EXPECT_TRUE(server.ClosedByClient());
    ExpectLeftTheTable();
    // Cancel restores the table, which minimises the lobby; the leave brings the lobby back.
    EXPECT_EQ(LobbyHeard(), (std::vector<uint32_t>{ScMinimize, ScRestore}));
}

TEST_F(QuitDialogsTest, ANewHandClosesTheQuitDialogOnlyWhenItShows) {
    StartAway();
    struct Case {
        const char* name;
        bool shown;
    };
    for (const Case c : {Case{"shown", true}, Case{"hidden", false}}) {
        SCOPED_TRACE(c.name);
        // frmExit loads the dialog in both cases, so the hidden one is loaded but not visible and
        // has to survive the call.
        frmExit(client_).SetVisible(c.shown);
        UnloadQuitDialogIfShown(client_);
        EXPECT_EQ(client_.forms.IsLoaded<FrmExitForm>(), !c.shown);
    }
}

}  // namespace
}  // namespace hovk
