// The lobby window link.
#include "connection/LobbyMessages.h"

#include "connection/Socks5.h"
#include "connection/StartUp.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "media/PictureResources.h"
#include "platform/Errors.h"
#include "shell/Leaving.h"
#include "table/TableReset.h"

namespace hovk {

namespace {

bool SocketConnected(Client& client) { return client.Main().Winsock1.State() == SocketState::Connected; }

// Leaves while still connected: the server is told, then everything of the table goes.
void LeaveOnLobbyOrder(Client& client) {
    if (SocketConnected(client)) {
        client.state.ConnectionWatchOn = false;
        client.state.WatchTicks = 0;
        LeaveTable(client);
    }
    CloseSession(client);
}

void ConnectAndLogIn(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    // A new login, not a return to the old table: no attempt may close its connection or send
    // the reconnect login in its place, and a loss before its answer is not taken up again.
    EndReconnection(client);
    state.ProxyHandshakeDone = True;
    state.AwaitingLoginReply = True;
    if (state.ProxyKind == ProxyKindDirect) {
        ConnectDirectly(client);
        // An earlier reconnection may have turned the login into the reconnect login.
        state.LoginMessage[WireOffset::Command] = CmdLogin;
    } else if (state.ProxyKind == ProxyKindSocks5) {
        state.LoginPending = false;
        state.LoginMessage[WireOffset::Command] = CmdLogin;
        ConnectThroughProxy(client);
    } else {
        // No connection is opened, so no login is under way.
        state.AwaitingLoginReply = False;
    }
    state.BarButtonDisabled[BarStart] = False;
    LoadResourcePicture(client, BarPictureId(state, BarPicture::Start), "GIF", main.AnNiu[BarStart]);
    main.Time_Img.SetVisible(false);
    main.Number.SetVisible(false);
}

}  // namespace

int32_t HandleLobbyMessage(Client& client, WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    GameState& state = client.state;
    switch (message) {
        case LobbyMsgBusy: {
            const WindowHandle lobby = FindLobbyWindow(client);
            if (lobby != 0) PostToLobby(client, lobby, state.HandInProgress ? LobbyMsgBusy : LobbyMsgLeft);
            return 0;
        }
        case LobbyMsgConnected: {
            const WindowHandle lobby = FindLobbyWindow(client);
            if (lobby == 0) return 0;
            if (state.AwaitingLoginReply) {
                PostToLobby(client, lobby, LobbyMsgLoggingIn);
            } else if (state.HandInProgress) {
                PostToLobby(client, lobby, LobbyMsgBusy);
            } else {
                LeaveOnLobbyOrder(client);
                ClearTableAndLayWalls(client);
                PostToLobby(client, lobby, LobbyMsgLeft);
            }
            return 0;
        }
        case LobbyMsgLeft:
            LeaveOnLobbyOrder(client);
            return 0;
        case LobbyMsgEnter:
            ConnectAndLogIn(client);
            return 0;
        default:
            return CallWindowProcA(state.OldWindowProc, window, message, wparam, lparam);
    }
}

int32_t MainWindowProc(Client& client, WindowHandle, uint32_t message, uint32_t wparam, uint32_t) {
    if (message != WmSysCommand) return 0;
    MainWindow& main = client.Main();
    if (wparam == ScRestore) {
        main.SetWindowState(WindowState::Normal);
        main.Show();
    } else if (wparam == ScMinimize) {
        main.SetWindowState(WindowState::Minimized);
    }
    return 0;
}

}  // namespace hovk
