// Reconnection.
#include "connection/Reconnect.h"

#include "connection/LobbyMessages.h"
#include "connection/Socks5.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "media/PictureResources.h"
#include "platform/Errors.h"
#include "shell/Leaving.h"
#include "table/TableReset.h"

namespace hovk {

namespace {

// This tells only that the socket is up. Behind a proxy, the handshake may still be running at
// that point, and the login unanswered.
bool Connected(Client& client) { return client.Main().Winsock1.State() == SocketState::Connected; }

void ShowSeconds(Client& client, ReconnectForm& form) {
    form.lbTime.SetCaption(std::to_string(client.state.ReconnectSeconds) + " 秒后自动重连");
}

// From the one-second countdown to the attempts, one every three seconds.
void StartAttempts(Client& client, ReconnectForm& form) {
    // Both the countdown and the OK button come through here. Nothing is sent yet: the first
    // attempt waits for TimerCount's first tick.
    form.TimerReconnect.SetEnabled(false);
    client.state.ReconnectSeconds = 1;
    ShowSeconds(client, form);
    form.TimerCount.SetEnabled(true);
    form.Hide();
}

// Handlers look the form up on each call instead of keeping a pointer, since it can be unloaded
// between ticks; a call without a loaded form throws.
ReconnectForm& Window(Client& client) {
    ReconnectForm* form = client.forms.Find<ReconnectForm>();
    if (!form) throw RuntimeError("frmReconnect is not loaded", 91);
    return *form;
}

}  // namespace

ReconnectForm::ReconnectForm(EventLoop& loop)
    : Form("frmReconnect"),
      lbReconnect(this, "lbReconnect"),
      lbTime(this, "lbTime"),
      pbReconnect(this, "pbReconnect"),
      pbCancel(this, "pbCancel"),
      TimerReconnect(loop, 1000),
      TimerCount(loop, 3000) {
    SetCaption("Form1");
    SetScaleMode(ScaleMode::Pixels);
    // The form's own size is converted to twips, while the controls below are placed in pixels.
    Move(0, 0, 278 * TwipsPerPixel, 200 * TwipsPerPixel);
    lbReconnect.Move(8, 40, 265, 22);
    lbReconnect.SetCaption("网络断开，需要重连吗？");
    lbTime.Move(8, 88, 257, 22);
    pbReconnect.Move(40, 136);
    pbCancel.Move(168, 136);
    pbReconnect.SetMousePointer(CustomMousePointer);
    pbCancel.SetMousePointer(CustomMousePointer);
    ApplyLayoutPictures(*this);
}

void LoadReconnectWindow(Client& client) {
    // A second load would run Form_Load again and zero ReconnectAttempts, so the limit on attempts
    // might never be reached.
    if (client.forms.IsLoaded<ReconnectForm>()) return;
    client.forms.Get<ReconnectForm>([&] { return std::make_unique<ReconnectForm>(client.loop()); });
    frmReconnect::Form_Load(client);
}

void ReconnectToServer(Client& client, WireMessage& login_message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.Sysmsg(0).Clear();
    main.Sysmsg(1).Clear();
    main.Sysmsg(0).AddItem("正在重新连接服务器...");
    // The caller's message is changed in place. TimerCount_Timer passes state.LoginMessage, which
    // is also what the proxy path sends once its tunnel is ready.
    login_message[WireOffset::Command] = CmdRelogin;
    WriteSessionStamp(login_message, state.SessionStamp);
    WriteRejoinTicket(login_message, static_cast<uint32_t>(state.RejoinTicket));
    // With this set, Winsock1_DataArrival puts incoming bytes in the receive ring and
    // ProxyConnectionLost stays silent. ConnectThroughProxy clears it again for its own handshake.
    state.ProxyHandshakeDone = True;
    main.TimerLoginAnswer.SetEnabled(false);
    main.Winsock1.Close();
    if (state.ProxyKind == ProxyKindDirect) {
        // The part of a message that was in the ring when the connection dropped must not
        // misframe everything the new connection brings; the whole ones that came before it,
        // still waiting behind a long dispatch, are the table's and stay. So do the player's
        // moves still queued: the send step holds them until the reconnect login is out.
        ResetRingsKeepingWholeMessages(client);
        main.Winsock1.Connect();
        // The heartbeat sends the reconnect login once the socket is up.
        state.LoginPending = true;
        state.LoginTicks = 0;
    } else if (state.ProxyKind == ProxyKindSocks5) {
        // The proxy path sends the login itself when the tunnel is ready, so a flag left from a
        // direct attempt must not stay set.
        state.LoginPending = false;
        ConnectThroughProxy(client, true);
    }
}

namespace frmReconnect {

void Form_Load(Client& client) {
    GameState& state = client.state;
    ReconnectForm& form = Window(client);
    form.SetOpacity(200);
    form.TimerReconnect.OnTimer = [&client] { TimerReconnect_Timer(client); };
    form.TimerCount.OnTimer = [&client] { TimerCount_Timer(client); };
    form.pbReconnect.OnClick = [&client](Control&) { pbReconnect_Click(client); };
    form.pbCancel.OnClick = [&client](Control&) { pbCancel_Click(client); };
    LoadResourcePicture(client, DialogPictureId(state, DialogPicture::Ok), "GIF", form.pbReconnect);
    LoadResourcePicture(client, DialogPictureId(state, DialogPicture::Cancel), "GIF", form.pbCancel);
    // The count covers one loading of the window, so each new loss of connection starts with the
    // full number of attempts.
    state.ReconnectAttempts = 0;
    state.ReconnectSeconds = 1;
    ShowSeconds(client, form);
    form.TimerReconnect.SetEnabled(true);
    form.TimerCount.SetEnabled(false);
}

void TimerReconnect_Timer(Client& client) {
    ReconnectForm& form = Window(client);
    // The count starts at 1, so the first tick brings it to 0 and starts the attempts; the first
    // of them follows about four seconds after loading.
    --client.state.ReconnectSeconds;
    ShowSeconds(client, form);
    if (client.state.ReconnectSeconds < 1) StartAttempts(client, form);
}

void TimerCount_Timer(Client& client) {
    GameState& state = client.state;
    // Each tick first judges the attempt before it. Ticks 1 to 21 can each start an attempt; tick
    // 22 finds the count at 21 and gives up, so the last attempt also gets its three seconds.
    if (Connected(client)) {
        // Done; the server's answer to the reconnect login is the dispatcher's.
        Window(client).TimerCount.SetEnabled(false);
        client.forms.Unload<ReconnectForm>();
    } else if (state.ReconnectAttempts < MaxReconnectAttempts) {
        // Counted before the attempt, because connecting through a proxy runs the event loop, and
        // other handlers may run before the call returns.
        ++state.ReconnectAttempts;
        ReconnectToServer(client, state.LoginMessage);
    } else {
        client.platform.MessageBox("重连失败，请检查您的网络！", "hovk");
        // The lobby window has to come back first, as EndProgram does not return.
        RestoreLobbyWindow(client);
        EndProgram("reconnection failed");
    }
}

void pbReconnect_Click(Client& client) { StartAttempts(client, Window(client)); }

void pbCancel_Click(Client& client) {
    // If the connection is already back, cancelling only closes this window and the game goes on;
    // otherwise the session is closed and the table cleared.
    if (!Connected(client)) {
        client.Main().SetWindowState(WindowState::Minimized);
        RestoreLobbyWindow(client);
        client.state.TableResetDone = False;
        CloseSession(client);
        ResetSeatRecords(client);
        ClearTableAndLayWalls(client);
    }
    client.forms.Unload<ReconnectForm>();
}

}  // namespace frmReconnect

}  // namespace hovk
