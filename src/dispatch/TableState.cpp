// The table's state between hands: the waiting notice, the game start, players quitting and
// players short of coins.
#include <string>

#include "core/LobbyWindow.h"
#include "core/SharedRoutines.h"
#include "dispatch/CountdownPlace.h"
#include "dispatch/Handlers.h"
#include "dispatch/TableNotices.h"
#include "dispatch/WealthLabel.h"
#include "hands/TileCells.h"
#include "platform/Errors.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"
#include "shell/Leaving.h"
#include "shell/SeatChangeScreen.h"
#include "shell/ShellForms.h"

namespace hovk {

namespace {

constexpr int16_t TableStateWaiting = 0, TableStatePlayersQuit = 1, TableStateGameStart = 2;
constexpr int WealthRateOffset = 16;
constexpr uint8_t AllSeats = 15;
constexpr uint8_t SeatBitsInOrder[] = {1, 2, 4, 8};
constexpr float QuitNoticePauseSeconds = 2;

// A seat's bit with only the four seat bits kept: the rest of the byte is not ours to trust.
uint8_t OwnSeatBit(const GameState& state) { return state.SeatHands[0].SeatBit & AllSeats; }

int16_t Scaled(float design, float scale) { return Nearest(design * scale); }

// The seat-change screen is placed now so that the ready step only has to show it: the bar
// low on the table, its caption on it, the page right under it at twice its height.
void PlaceSeatChangeScreen(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    PlaceCountdownUnderWealth(client);
    main.ImgShuffle.Move(Scaled(136, state.ScaleX), Scaled(520, state.ScaleY));
    main.LblShuffle.Move(main.ImgShuffle.Left(), main.ImgShuffle.Top() + Scaled(6, state.ScaleY));
    state.WaitingScreenOn = True;
    const Image& bar = main.ImgShuffle;
    main.WebBrowser2.Move(bar.Left(), bar.Top() + bar.Height(), bar.Width(), 2 * bar.Height());
}

// Only the first waiting notice after a start or a departure prepares the seat change; later
// ones of the same pause only refresh the wealth multiplier.
void OnTableWaiting(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    const CommandRecord& header = message.Header();
    MainWindow& main = client.Main();
    if (state.GameRunning) {
        state.GameRunning = False;
        state.HandInProgress = False;
        if (!state.SpectatorMode) {
            if (header.Params[1] == 1) state.SeatShuffleAnnounced = True;
            PlaceSeatChangeScreen(client);
            if (header.Params[2] == 1) ShowSeatChangeScreen(client);
        }
    }
    // A table without a multiplier keeps none, whatever the notice carries.
    if (!state.WealthRate) {
        ShowWealth(client, false);
        return;
    }
    state.WealthRate = ReadWealthRate(message, WealthRateOffset);
    main.lbwealth.SetCaption(NumberText(state.WealthRate));
    PlaceWealthLabel(client, state.WealthRate);
    ShowWealth(client, true);
}

void OnGameStart(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    const CommandRecord& header = message.Header();
    MainWindow& main = client.Main();
    const uint8_t dealer = header.SeatBit & AllSeats;
    static const char* const Winds[] = {"南", "西", "北", "东"};
    main.Zhuang.SetCaption(Winds[BitIndex(dealer)]);
    for (SeatHand& seat : state.SeatHands) {
        if (seat.SeatBit == dealer) {
            seat.IsDealer = True;
            break;
        }
    }
    // The table comes to the front for the start, unless the player hid it with the hide key.
    if (main.WindowState() != WindowState::Normal && !state.HiddenByHideKey) {
        main.SetWindowState(WindowState::Normal);
        MinimizeLobbyWindow(client);
        main.Activate();
    }
    // The ticket is never negative: one whose top byte would make it so is not taken.
    if (const auto ticket = message.LittleEndian<int32_t>(WireOffset::RejoinTicket); ticket >= 0)
        state.RejoinTicket = ticket;
    // The caption timer and the screen's flags stay as they are.
    HideSeatChangeScreen(client);
    state.GameRunning = True;
}

void StopRunningPlugin(Client& client) {
    if (client.state.PropPluginState > PluginState::Off) StopPropPlugin(client, PluginExit::TableLeft);
}

// Params(3) 1: 6 holds the seats that stay; the others quit. The highest quitting seat decides:
// when it is our own, the client shuts down as a closed window does, without a notice, but
// the program's end says why: the server, not the player, ended it.
void OnPlayersQuit(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const uint8_t staying = message.Header().SeatBit & AllSeats;
    if (staying == AllSeats) return;
    const auto quitting = static_cast<uint8_t>(AllSeats - staying);
    const auto highest = static_cast<uint8_t>(1 << BitIndex(quitting));
    state.ReadyCountdownOn = false;
    state.HandInProgress = False;
    state.LeaveOnStart = True;
    // Compared by bit: while a seat change has taken the own seat's bit away, no quitting seat
    // is ours, though bit 1 would sit where the own seat does.
    if (highest == OwnSeatBit(state)) {
        StopRunningPlugin(client);
        main.Winsock1.Close();
        ShutDownWindows(client);
        EndProgram("the server says this player quit the table");
    }

    state.TableResetDone = False;
    std::string names;
    for (const uint8_t bit : SeatBitsInOrder) {
        if (!(quitting & bit)) continue;
        names += state.PlayerProfiles[RelativeSeat(state.SeatHands, bit)].DisplayName + ",";
        --state.PlayerCount;
    }
    for (int position = 1; position <= 3; ++position) ClearSeatPanel(client, position);
    main.Sysmsg(0).Clear();
    main.Sysmsg(1).Clear();
    main.Sysmsg(0).AddItem(names + "退出了游戏！ " + TimeOfDayText(client));
    main.Sysmsg(1).AddItem(names + "请退出重新开始游戏.");
    Hero(client).Show();
    // Blocking: nothing else is handled before the notice is up.
    PauseSeconds(client, QuitNoticePauseSeconds);
    ShowOtherExitNotice(client, "玩家" + names + "退出了游戏！游戏结束！");
    // With the socket closed first the server hears no leave message.
    main.Winsock1.Close();
    LeaveTable(client);
    if (state.SpectatorMode) EndWatching(client);
}

// The own seat is off the table: nothing may log in, reconnect or keep the connection alive.
void LeaveForCoins(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    // A result still on show through the plug-in's box phase stops the plug-in when it ends.
    if (state.ResultStage == ResultPhase::InBoxPhase)
        state.PluginExitPending = True;
    else
        StopRunningPlugin(client);
    state.LoginPending = false;
    state.ReconnectAllowed = False;
    state.ConnectionWatchOn = false;
    main.TimerBong.SetEnabled(false);
    main.Winsock1.Close();
    state.ReadyCountdownOn = false;
    for (int16_t position = 1; position <= 3; ++position) {
        state.TableResetDone = False;
        --state.PlayerCount;
        ClearSeatPanel(client, position);
        if (PropPlugin* plugin = RunningPlugin(state)) plugin->ClearUser(position);
        if (!state.WealthRate) {
            ShowWealth(client, false);
            continue;
        }
        state.SeatWealthRates[position] = 0;
        const int32_t lowest = GetLowestWealthRate(client);
        main.lbwealth.SetCaption(NumberText(lowest));
        const bool small_rate = lowest < 100;
        main.lbwealth.SetFontSize(SmallLayout(state) ? (small_rate ? 15 : 11) : (small_rate ? 16 : 12));
        ShowWealth(client, true);
    }
    if (main.TimerKeepAlive.Enabled()) main.TimerKeepAlive.SetEnabled(false);
    LeaveTable(client);
}

// Params(3) 3..255: 6 holds the seats that stay; the others are short of coins. Only a
// shortage of the own seat takes this client off the table.
void OnCoinShortage(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.HandInProgress = False;
    HideSeatChangeScreen(client);
    state.WaitingScreenOn = False;
    state.SeatChangeScreenOn = False;

    const auto short_seats = static_cast<uint8_t>(AllSeats - (message.Header().SeatBit & AllSeats));
    const uint8_t own_bit = OwnSeatBit(state);
    std::string names;
    for (const uint8_t bit : SeatBitsInOrder) {
        if (!(short_seats & bit) || bit == own_bit) continue;
        if (!names.empty()) names += "，";
        names += state.PlayerProfiles[RelativeSeat(state.SeatHands, bit)].DisplayName;
    }
    const bool own_short = (short_seats & own_bit) != 0;
    const std::string own_part = own_short ? "，" + state.SeatHands[0].AccountName : "";
    main.Sysmsg(0).Clear();
    main.Sysmsg(0).AddItem("玩家" + names + own_part + "金币不够，退出游戏！");

    if (own_short) {
        state.LeaveOnStart = True;
        ShowOtherExitNotice(client, names.empty() ? "您的金币不够，退出游戏！游戏结束！"
                                             : "玩家" + names + "以及您的金币不够，退出游戏！游戏结束！");
        LeaveForCoins(client);
    }
    state.ReadyCountdownOn = false;
    state.HandInProgress = False;
    state.TableResetDone = False;
    if (state.SpectatorMode) EndWatching(client);
}

}  // namespace

// CmdTableState: 6 game start: the dealer's bit; players quit and coin shortage: the seats that
//                stay; 11 waiting: 1 a seat change is announced; 13 waiting: 1 show the
//                seat-change screen now; 15 0 waiting, 1 players quit, 2 game start, else coin
//                shortage; 16..19 waiting: the wealth multiplier; 268..271 game start: the
//                rejoin ticket, little-endian
void OnTableState(Client& client, ReceivedMessage& message) {
    switch (message.Header().Params[3]) {
        case TableStateWaiting: OnTableWaiting(client, message); break;
        case TableStatePlayersQuit: OnPlayersQuit(client, message); break;
        case TableStateGameStart: OnGameStart(client, message); break;
        default: OnCoinShortage(client, message); break;
    }
}

}  // namespace hovk
