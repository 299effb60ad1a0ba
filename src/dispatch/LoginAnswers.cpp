// The answers to the login and to the reconnect login.
#include <cmath>

#include "core/LobbyWindow.h"
#include "dispatch/Handlers.h"
#include "platform/Errors.h"
#include "results/PropPluginControl.h"
#include "shell/WebPages.h"

namespace hovk {

namespace {

constexpr int TimeoutLimitOffset = 9;
constexpr int ResultOffset = 15;
constexpr int PageLength = 100;
constexpr int16_t LoginAccepted = 1, LoginNotSeated = 2;

void ShowTicker(Client& client, const std::string& older, const std::string& newer = "") {
    MainWindow& main = client.Main();
    main.Sysmsg(0).Clear();
    main.Sysmsg(1).Clear();
    main.Sysmsg(0).AddItem(older);
    if (!newer.empty()) main.Sysmsg(1).AddItem(newer);
}

// The page loads out of sight above the table; once loaded the shell places it over Bird. A
// page still loading (already above) stays above rather than flipping back into sight. An
// address the page may not load fails as a load would, after these steps.
void ShowAdPage(Client& client, const std::string& url) {
    WebView& page = client.Main().WebBrowser1;
    const bool loading = NavigateToWebAddress(page, url);
    page.SetVisible(true);
    page.SetTop(-std::abs(page.Top()));
    if (!loading) page.NavigateError(url, NavigateStatusRefusedScheme);
}

[[noreturn]] void LoginRefused(Client& client, const std::string& text) {
    PostLobbyMessage(client, LobbyMsgEnter);
    ShowTicker(client, text);
    RestoreLobbyWindow(client);
    EndProgram("the login was refused");
}

}  // namespace

// CmdLogin from the server:
//   9   time-out limit
//   11  bits 0..3: turn seconds
//   15  1 accepted, 2 not seated, else a verification error
//   16..115  the table's page address, ended by 0
void OnLogin(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    const CommandRecord& header = message.Header();
    state.HoldFlag1 = state.HoldFlag2 = False;
    state.TableInPlay = False;
    state.HeldMessage1 = state.HeldMessage2 = WireMessage{};
    state.HandOver = False;
    state.FirstHandDealt = False;
    for (int seat = 0; seat < 4; ++seat) state.TotalScore[seat] = 0.0;
    client.Main().TimerKeepAlive.SetEnabled(true);
    state.HandNumber = 0;
    state.StartNotPressed = True;
    state.AwaitingLoginReply = False;
    if (header.Params[3] == LoginNotSeated) LoginRefused(client, "启动游戏失败，请重新在大厅就座后进入游戏！");
    if (header.Params[3] != LoginAccepted) LoginRefused(client, "验证错误，请重新登陆游戏！");

    state.LoggedIn = True;
    ShowTicker(client, "连接服务器成功！", "欢迎进入Varnholt!");
    PostLobbyMessage(client, LobbyMsgConnected);
    state.TimeoutLimit = message.Byte(TimeoutLimitOffset);
    state.ReconnectAllowed = True;
    state.TurnTimeLimit = static_cast<int16_t>(header.Params[1] & 15);
    // At most through offset 115, whatever the byte there; the bytes as they came, so that an
    // address that is not plain ASCII stays one that no page loads.
    state.AdPageUrl = message.RawText(WireOffset::Body, PageLength);
    if (state.AdPageUrl.empty()) return;
    state.WaitingAdUrl = state.AdPageUrl + ".gamead";
    ShowAdPage(client, state.AdPageUrl);
}

// CmdReloginResult: 15  1 reconnected, anything else refused
void OnReloginResult(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    if (message.Byte(ResultOffset) == 1) {
        ShowTicker(client, "正在重连服务器，请等待...！");
        state.LoggedIn = True;
        state.Reconnected = True;
        // The reconnect login has had its answer: the lobby's orders are a seated player's
        // again, not refused for a login still under way.
        state.AwaitingLoginReply = False;
        // What was queued while the connection was down goes out now.
        state.SendPending = true;
        if (PropPlugin* plugin = RunningPlugin(state)) plugin->rec_state(3, true, 0);
        return;
    }
    if (state.PropPluginState > PluginState::Off) StopPropPlugin(client, PluginExit::TableLeft);
    client.platform.MessageBox("重连服务器失败，退出后请重新入座！", "hovk");
    RestoreLobbyWindow(client);
    EndProgram("the reconnection was refused");
}

}  // namespace hovk
