// Leaving the table and shut-down.
#include "shell/Leaving.h"

#include "chat/ChatWindows.h"
#include "core/Commands.h"
#include "core/LobbyWindow.h"
#include "core/SharedRoutines.h"
#include "media/Sound.h"
#include "platform/Errors.h"
#include "results/HandHistory.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"
#include "shell/SeatChangeScreen.h"
#include "table/TableReset.h"

namespace hovk {

namespace {

const char* const ShutDownOrder[] = {"frmExit", "frmOtherExit", "frmReconnect", "Hero", "huifu",
                                     "Information", "Score",   "Talk",         "VosSet"};

void UnloadSpeechBubbles(Client& client) {
    while (Form* bubble = client.forms.FindByCaption("speakbox")) client.forms.UnloadForm(bubble);
}

void StopHeartbeatSteps(GameState& state) {
    state.SendPending = state.ReceivePending = state.LoginPending = state.BlinkOn = false;
    state.ConnectionWatchOn = false;
    state.WatchTicks = 0;
    state.TurnCountdownOn = state.ReadyCountdownOn = false;
    state.BubbleTimerOn = False;
}

void ClearSeatPanels(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    for (int seat = 0; seat < 4; ++seat) {
        main.Tou[seat].SetPicture(nullptr);
        main.Nid[seat].SetCaption("");
        main.Cash[seat].SetCaption("");
        main.Level[seat].SetCaption("");
        state.SeatHands[seat].AccountName.clear();
        state.SeatHands[seat].SeatBit = 0;
        ClearOccupant(state.PlayerProfiles[seat]);
    }
}

void ClearResultWindows(Client& client) {
    HeroForm& hero = Hero(client);
    ScoreForm& score = Score(client);
    MainWindow& main = client.Main();
    for (int seat = 0; seat < 4; ++seat) {
        hero.Tou[seat].SetPicture(nullptr);
        hero.ID[seat].SetCaption("");
        hero.Num.Clear();
        hero.Grade(seat).Clear();
        hero.Hide();
        score.Tou[seat].SetPicture(nullptr);
        score.ID[seat].SetCaption("");
        score.State(seat).Clear();
        score.State(seat + 4).Clear();
        score.Hide();
        hero.sumScore[seat].SetCaption("");
        main.OK[seat].SetVisible(false);
    }
}

}  // namespace

void LeaveTable(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    // No session stamp: the server takes this one as it stands.
    WireMessage leave{};
    leave[WireOffset::Command] = CmdTableState;
    leave[WireOffset::SeatBit] = state.SeatHands[0].SeatBit;
    state.SeatHands[0].AccountName.clear();
    // Before the wait below, in which an attempt would otherwise still fall due, and before the
    // steps stop, which would hide whether an attempt's login is still to go.
    EndReconnection(client);
    StopHeartbeatSteps(state);
    main.TimerBong.SetEnabled(false);
    main.TimerKeepAlive.SetEnabled(false);
    if (main.Winsock1.State() == SocketState::Connected) main.Winsock1.SendData(leave);
    WaitSeconds(client, state.Reconnected ? 0.8f : 0.4f);
    UnloadSpeechBubbles(client);
    HideSeatChangeScreen(client);
    main.TimerShuffle.SetEnabled(false);
    state.WaitingScreenOn = False;
    state.SeatChangeScreenOn = False;
}

void CloseSession(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.HandInProgress = False;
    StopHeartbeatSteps(state);
    // Also when the socket was already down, and LeaveTable, which ends it too, was not run.
    EndReconnection(client);
    state.BarButtonDisabled[BarStart] = True;
    main.TimerBong.SetEnabled(false);
    main.TimerKeepAlive.SetEnabled(false);
    main.Sysmsg(0).Clear();
    main.Sysmsg(1).Clear();
    state.HandOver = False;
    // Our socket reports closed as soon as it is closed, so there is nothing to wait for.
    main.Winsock1.Close();
    state.AwaitingLoginReply = False;

    ClearSeatPanels(client);
    ClearResultWindows(client);
    for (int bubble = 0; bubble < 3; ++bubble) {
        main.Speak[bubble].SetVisible(false);
        main.tsSpeak[bubble].SetVisible(false);
    }
    main.Words.SetVisible(false);
    Talk(client).Text1.Clear();
    state.PlayerCount = 0;
    state.HandInProgress = False;
    main.BW_Image.SetVisible(false);
    main.imgKoupai[0].SetVisible(false);
    main.imgKoupai[1].SetVisible(false);
    state.TimeoutCount = 0;
    state.StartNotPressed = True;

    DeleteHistory(client);
    state.TableResetDone = False;
    state.HandNumber = 0;
    main.SetWindowState(WindowState::Minimized);
    if (state.PropPluginState > PluginState::Off) StopPropPlugin(client, PluginExit::TableLeft);
    UnloadSpeechBubbles(client);
    state.SpeechBubblesOn = False;
    main.lbwealth.SetCaption("0");
    main.lbwealth.SetVisible(false);
    main.Imgwealth.SetVisible(false);
    for (int seat = 0; seat < 4; ++seat) state.SeatWealthRates[seat] = 0;
}

void EndReconnection(Client& client) {
    GameState& state = client.state;
    state.ReconnectAllowed = False;
    // The window's timers make the attempts and go with it. The window belongs to the
    // connection code, above this one, so it is found by its name, as the shut-down finds it.
    for (Form* form : client.forms.All()) {
        if (form->Name() == "frmReconnect") {
            client.forms.UnloadForm(form);
            // An attempt still under way (its connection opening, its proxy handshake not done,
            // or its login step still due) would otherwise go on to send the reconnect login and
            // seat the player again; its connection has carried nothing of the session yet.
            Winsock& socket = client.Main().Winsock1;
            if (socket.State() == SocketState::Connecting || state.LoginPending || !state.ProxyHandshakeDone)
                socket.Close();
            return;
        }
    }
}

void ResetTableAndSession(Client& client) {
    client.state.TableResetDone = False;
    CloseSession(client);
    ResetSeatRecords(client);
    ClearTableAndLayWalls(client);
}

void ReturnToLobby(Client& client) {
    if (FindLobbyWindow(client) == 0) EndProgram("the table is left and the lobby is gone");
    client.Main().SetWindowState(WindowState::Minimized);
    RestoreLobbyWindow(client);
}

void ShutDownWindows(Client& client) {
    GameState& state = client.state;
    client.lobby_link.SetWindowProc(state.OldWindowProc);
    if (state.MusicOn) StopMusic(client);
    if (state.SoundOn) StopSound(client);
    // The dialogs and pop-up windows in a fixed order, then any other window, then the
    // bubbles that remain.
    MainWindow* main = client.forms.Find<MainWindow>();
    for (const char* name : ShutDownOrder) {
        const std::vector<Form*> loaded = client.forms.All();
        for (Form* form : loaded)
            if (form->Name() == name) client.forms.UnloadForm(form);
    }
    const std::vector<Form*> rest = client.forms.All();
    for (Form* form : rest)
        if (form != main && form->Caption() != "speakbox") client.forms.UnloadForm(form);
    UnloadSpeechBubbles(client);
    // The plug-in is told before the main window goes, while its controls still exist.
    if (state.PropPluginState > PluginState::Off) StopPropPlugin(client, PluginExit::ProgramExit);
    state.PropPluginObject.reset();
    if (main) client.forms.UnloadForm(main);
}

namespace MainForm {

void Form_Unload(Client& client) {
    ShutDownWindows(client);
    CloseProgram();
}

}  // namespace MainForm

}  // namespace hovk
