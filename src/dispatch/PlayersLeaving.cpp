// The people at the table: a player leaving, the server's exit notice, a player ready.
#include <optional>

#include "core/SharedRoutines.h"
#include "dispatch/Handlers.h"
#include "dispatch/TableNotices.h"
#include "platform/Errors.h"
#include "shell/Leaving.h"
#include "shell/SeatChangeScreen.h"
#include "shell/ShellForms.h"

namespace hovk {

namespace {

constexpr int NameShiftedOffset = 8;
constexpr int ShortCountdownOffset = 11;
constexpr int NameLength = 16;
constexpr int NoticeLength = 200;
constexpr float NoticePauseSeconds = 2.0f;
constexpr int16_t ReadyNow = 1;

// The name of a CmdPlayerLeft, decoded as the seat names are so that the two compare. A first
// byte that is (or, shifted, becomes) 0, or a name that decodes to nothing, names nobody: no
// account name is empty or holds a 0, and an empty one must not pass for the own account
// after leaving the table has cleared it.
std::optional<std::string> DepartedName(const ReceivedMessage& message) {
    WireMessage bytes = message.Bytes();
    uint8_t& first = bytes[WireOffset::Body];
    if (message.Byte(NameShiftedOffset) == 1 && first != 0) --first;
    if (first == 0) return std::nullopt;
    std::string name = AccountNameText(bytes, WireOffset::Body, NameLength);
    if (name.empty()) return std::nullopt;
    return name;
}

void StartReadyCountdown(Client& client, uint8_t short_countdown) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.ReadyCountdownOn = true;
    state.LastReadySecond = client.clock().NowMs();
    // Hidden by the hide key, the player is not there to press Start: ready at once.
    state.CountdownSeconds = state.HiddenByHideKey ? 1 : short_countdown == 1 ? 10 : 15;
    main.Number.SetCaption(std::to_string(state.CountdownSeconds));
    main.Number.SetVisible(true);
    main.Time_Img.SetVisible(true);
    main.Time_Img.ZOrder(0);
    main.Number.ZOrder(0);
}

// Frees the seat panels of positions 1..3 that the departed player held; one account may
// hold more than one.
void VacateSeatsOf(Client& client, const std::string& name) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    for (int position = 1; position <= 3; ++position) {
        if (state.SeatHands[position].AccountName != name) continue;
        state.TableResetDone = False;
        --state.PlayerCount;
        const std::string display_name = state.PlayerProfiles[position].DisplayName;
        ClearSeatPanel(client, position);
        main.Sysmsg(0).AddItem(display_name + "退出了游戏 " + TimeOfDayText(client));
        main.Sysmsg(1).Clear();
        if (PropPlugin* plugin = RunningPlugin(state)) plugin->ClearUser(static_cast<int16_t>(position));
    }
}

}  // namespace

// CmdPlayerLeft:
//   8   1: the name's first byte is one above its character
//   11  1: a ready countdown of 10 s, else 15 s
//   16..31  the account name of the player who left, ended by 0 (the first byte always counts)
void OnPlayerLeft(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    HideSeatChangeScreen(client);
    state.WaitingScreenOn = False;
    state.SeatChangeScreenOn = False;
    const std::optional<std::string> name = DepartedName(message);
    if (name && *name == state.SeatHands[0].AccountName) EndProgram("the server says this player left the table");
    if (name) VacateSeatsOf(client, *name);

    // The seats are free again for the plug-in once per hand played.
    if (PropPlugin* plugin = RunningPlugin(state); plugin && state.FirstHandDealt && state.TableInPlay) {
        state.TableInPlay = False;
        for (int16_t position = 1; position <= 3; ++position) {
            plugin->rec_state(2, false, position);
            main.Tou[position].SetVisible(true);
        }
        plugin->Ainit(std::string("newbwp") + ".xml");
    }
    // The seat bits come back with the next four seat names.
    for (SeatHand& seat : state.SeatHands) seat.SeatBit = 0;
    if (state.GameRunning) {
        state.GameRunning = False;
        state.BarButtonDisabled[BarStart] = False;
        state.HandInProgress = False;
        state.TableResetDone = False;
        if (!state.SpectatorMode) StartReadyCountdown(client, message.Byte(ShortCountdownOffset));
    }
    state.GameRunning = True;
    if (!main.TimerKeepAlive.Enabled()) main.TimerKeepAlive.SetEnabled(true);
    if (state.SpectatorMode) EndWatching(client);
}

// CmdExitNotice: 16..215  the server's text, GBK, ended by 0
void OnExitNotice(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.ConnectionWatchOn = false;
    state.ReadyCountdownOn = false;
    state.HandInProgress = False;
    PauseSeconds(client, NoticePauseSeconds);
    const std::string notice = message.Text(WireOffset::Body, NoticeLength);
    for (int seat = 0; seat < 4; ++seat) main.Tou[seat].SetPicture(nullptr);
    ShowOtherExitNotice(client, notice);
    // The dialog decides what follows; until then the Start button leaves instead of readying.
    state.LeaveOnStart = True;
    LeaveTable(client);
    state.ReadyCountdownOn = false;
    state.ConnectionWatchOn = false;
    state.WatchTicks = 0;
    state.HandInProgress = False;
    state.LeaveOnStart = True;
    state.TableResetDone = False;
}

// CmdPlayerReady: 15  1 ready; 16..31  the account name of the ready player, ended by 0
void OnPlayerReady(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (message.Header().Params[3] != ReadyNow) return;
    const std::string name = message.AccountName(WireOffset::Body, NameLength);
    for (int position = 0; position < 4; ++position) {
        if (main.Nid[position].Caption().empty() || state.SeatHands[position].AccountName != name) continue;
        main.OK[position].SetVisible(true);
        main.OK[position].ZOrder(0);
    }
}

}  // namespace hovk
