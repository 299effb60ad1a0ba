// A player's profile from the server: which seat it describes, its panel, the wealth multiplier,
// the plug-in's view of the player, the resets once the table is full or everybody is ready,
// and, at the end of a seating, the seat-wind draw and a voice for every player.
#include <cmath>
#include <string>

#include "core/LobbyWindow.h"
#include "core/PlayerProfile.h"
#include "core/SharedRoutines.h"
#include "dispatch/Handlers.h"
#include "dispatch/WealthLabel.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"
#include "shell/SeatChangeScreen.h"
#include "shell/ShellServices.h"
#include "table/SetupAnimations.h"
#include "table/TableReset.h"
#include "watch/WatchSeating.h"

namespace hovk {

namespace {

constexpr int SeatNameOffset = 168, SeatNameWidth = 16;
constexpr int ReadyMarkOffset = 208;
constexpr int WealthRateOffset = 234;
constexpr int DiceDoublingOffset = 238;
constexpr int PluginSwitchOffset = 255;
constexpr uint8_t OwnPlayerBit = 15;
constexpr int16_t SeatsTakenState = 2;

// The smallest rate of the table on the wealth label.
void CaptionLowestWealthRate(Client& client) {
    client.Main().lbwealth.SetCaption(NumberText(GetLowestWealthRate(client)));
}

void LayOutWealthLabel(Client& client) { PlaceWealthLabel(client, GetLowestWealthRate(client)); }

// A result handed to the plug-in waits for its prizes or its box phase; with the plug-in gone
// nothing else would show it, and the hand would never be settled. Prizes it reported stand.
void ShowResultHeldForPlugin(Client& client) {
    GameState& state = client.state;
    if (!state.ResultDisplayPending && state.ResultStage != ResultPhase::InBoxPhase) return;
    state.ResultDisplayPending = False;
    state.BoxInfoAnnounced = False;
    HaltBoxPhase(client);
    ShowHandResult(client);
}

// Hands the player at `position` to the plug-in, which then shows the player in place of the
// portrait. A plug-in that refuses the player is stopped and not started again in this run.
void PassPlayerToPlugin(Client& client, int position, uint8_t seat_bit, int16_t position_argument) {
    GameState& state = client.state;
    const PlayerProfile& profile = state.PlayerProfiles[position];
    if (!state.PropPluginObject || profile.Coins <= 0) return;
    const bool accepted = state.PropPluginObject->SetUserinfo(
        profile.DisplayName, state.SeatHands[position].AccountName, seat_bit, position_argument, profile.Credit != 0,
        profile.Gender, profile.Title, profile.AvatarCode);
    if (!accepted) {
        StopPropPlugin(client, PluginExit::TableLeft);
        state.PropPluginState = PluginState::Unavailable;
        ShowResultHeldForPlugin(client);
    }
    client.Main().Tou[position].SetVisible(false);
    client.Main().Tou[position].SetEnabled(false);
}

// The seat-change screen goes once players are being seated.
void ClearSeatChangeScreen(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (main.TimerShuffle.Enabled() || main.LblShuffle.Visible() || state.WaitingScreenOn) {
        main.TimerShuffle.SetEnabled(false);
        HideSeatChangeScreen(client);
        state.WaitingScreenOn = False;
        state.SeatChangeScreenOn = False;
    }
    HideWaitingPage(client);
}

// A message from the own seat's server seat changes nothing of the own profile: the plug-in
// hears of the own player again and the wealth rate is taken.
void TakeOwnSeatMessage(Client& client, const ReceivedMessage& message) {
    GameState& state = client.state;
    PassPlayerToPlugin(client, 0, state.SeatHands[0].SeatBit, 0);
    state.WealthRate = ReadWealthRate(message, WealthRateOffset);
    if (state.WealthRate != 0) {
        state.SeatWealthRates[0] = state.WealthRate;
        CaptionLowestWealthRate(client);
    }
    ShowWealth(client, state.WealthRate != 0);
}

// The position a newcomer takes: the first after the own seat when nobody else has come, else
// the last empty panel. 0 when every panel is taken.
int NewcomerPosition(Client& client) {
    if (client.state.PlayerCount <= 0) return 1;
    for (int k = 3; k >= 1; --k)
        if (client.Main().Nid[k].Caption().empty()) return k;
    return 0;
}

// Before the first hand the third newcomer completes the table: the game window comes to the
// front in place of the lobby.
void SeatNewcomer(Client& client, int position, const std::string& seat_name) {
    GameState& state = client.state;
    state.SeatHands[position].AccountName = seat_name;
    if (++state.PlayerCount == 3 && !state.FirstHandDealt) {
        client.Main().SetWindowState(WindowState::Normal);
        MinimizeLobbyWindow(client);
        client.Main().Activate();
    }
}

void ResetTableForNextHand(Client& client) {
    ResetForNewHand(client);
    ClearTableAndLayWalls(client);
    ResetSeatRecords(client);
    client.state.TableResetDone = True;
}

void TakeProfileAndStartPlugin(Client& client, const ReceivedMessage& message, int position) {
    GameState& state = client.state;
    if (message.Byte(ReadyMarkOffset) == 1) {
        client.Main().OK[position].SetVisible(true);
        client.Main().OK[position].ZOrder(0);
    }
    DecodePlayerProfile(state.PlayerProfiles[position], message.Bytes());
    if (message.Byte(PluginSwitchOffset) == 0 && state.PropsSwitch == 1) {
        if (state.PropPluginState == PluginState::Off) StartPropPlugin(client);
    } else {
        state.PropPluginState = PluginState::Unavailable;
    }
    const uint8_t seat_bit = state.SeatHands[position].SeatBit;
    PassPlayerToPlugin(client, position, seat_bit != 0 ? seat_bit : static_cast<uint8_t>(PowerOfTwo(static_cast<int16_t>(position))),
                       static_cast<int16_t>(position));
}

// Once a hand has been played, the last of the three others getting ready readies the table.
void ResetWhenEverybodyReady(Client& client) {
    MainWindow& main = client.Main();
    if (!main.OK[1].Visible() || !main.OK[2].Visible() || !main.OK[3].Visible() || !client.state.FirstHandDealt) return;
    LoadResourcePicture(client, BarPictureId(client.state, BarPicture::Continue), "GIF", main.AnNiu[BarStart]);
    ResetTableForNextHand(client);
}

void ResetWhenTableFull(Client& client) {
    if (client.state.PlayerCount != 3 || client.state.TableResetDone) return;
    ResetTableForNextHand(client);
    client.Main().Sysmsg(0).Clear();
    client.Main().Sysmsg(0).AddItem("游戏将在15秒内开始");
}

void ShowWealthAndNotices(Client& client, const ReceivedMessage& message, int position) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.WealthRate = ReadWealthRate(message, WealthRateOffset);
    main.lbfont[0].SetVisible(message.Byte(DiceDoublingOffset) != 0);
    if (state.WealthRate == 0) {
        ShowWealth(client, false);
        return;
    }
    main.lbfont[1].SetVisible(true);
    main.lbfont[2].SetVisible(true);
    state.SeatWealthRates[position] = state.WealthRate;
    CaptionLowestWealthRate(client);
    LayOutWealthLabel(client);
    ShowWealth(client, true);
}

// Each player of a gender gets a voice variant of its own, by lot; one whose variant is taken
// gets the last one free. A player of any other gender keeps the voice its profile names.
void GiveVoices(Client& client) {
    GameState& state = client.state;
    state.MaleVoiceTaken.fill(False);
    state.FemaleVoiceTaken.fill(False);
    Random& random = client.platform.random();
    random.Seed(static_cast<uint64_t>(std::floor(client.clock().SecondsSinceMidnight())));
    static const char* const Variants[] = {"10", "20", "30", "40"};
    for (int k = 0; k < 4; ++k) {
        PlayerProfile& profile = state.PlayerProfiles[k];
        if (profile.Gender == 0 || profile.Gender == 1) {
            auto& taken = profile.Gender == 0 ? state.FemaleVoiceTaken : state.MaleVoiceTaken;
            int r = random.Below(4);
            if (taken[r]) {
                for (int j = 3; j >= 0; --j) {
                    if (!taken[j]) {
                        r = j;
                        break;
                    }
                }
            }
            taken[r] = True;
            profile.VoiceGroup = "27";
            profile.VoiceVariant = Variants[r];
        }
        state.SavedVoiceVariants[k] = profile.VoiceVariant;
        profile.VoiceStyle = profile.Gender == 0 ? 2 : 3;
    }
}

// The fourth profile after the seat names ends the seating.
void EndSeatingWhenComplete(Client& client) {
    GameState& state = client.state;
    if (!state.SeatNamesComplete || state.SeatMessageCount != 4) return;
    state.SeatNamesComplete = False;
    // Profiles of players who come later are not counted until the next seat names.
    state.SeatMessageCount = 5;
    AnimateSeatWindDraw(client, BitIndex(state.SeatHands[0].SeatBit));
    ShowCompass(client);
    state.BarButtonDisabled[BarResult] = False;
    state.BarButtonDisabled[BarHistory] = False;
    GiveVoices(client);
}

// Watching: the four profiles of the watched table are kept and seated together once the
// fourth has come. False while the table is still incomplete. A later profile finds the store
// full and is taken like any other.
bool StoreWatchedProfile(Client& client, const ReceivedMessage& message) {
    GameState& state = client.state;
    for (int slot = 0; slot < 4; ++slot) {
        if (state.SpectatorProfileStore[slot][WireOffset::Command] != 0) continue;
        state.SpectatorProfileStore[slot] = message.Bytes();
        if (slot < 3) return false;
        ArrangeSpectatorSeats(client);
        return true;
    }
    return true;
}

}  // namespace

// CmdPlayerInfo: 6 15 the own player, 1/2/4/8 the player at that server seat, 0 a newcomer;
//                16..233 the profile (core/PlayerProfile.cpp); 168..183 the account name, read
//                again as the seat name; 208 1 the player is ready; 234..237 the wealth rate,
//                little-endian; 238 not 0 the dice double; 255 not 0 no plug-in at this table
void OnPlayerInfo(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    CommandRecord& header = message.Header();
    header.SeatBit &= 0x0F;
    state.LeaveOnStart = False;
    if (state.SpectatorMode && !StoreWatchedProfile(client, message)) return;
    ClearSeatChangeScreen(client);
    const std::string seat_name = message.AccountName(SeatNameOffset, SeatNameWidth);
    if (state.SeatNamesComplete) ++state.SeatMessageCount;

    // Only the own player's message may fill the own position: any other message that points
    // there (a newcomer with every panel taken, a seat bit while the own one is unknown, a bit
    // that names no seat) would put another player's identity in place of the own one.
    int position = 0;
    switch (header.SeatBit) {
        case OwnPlayerBit:
            state.BarButtonDisabled[BarStart] = False;
            break;
        case 1:
        case 2:
        case 4:
        case 8:
            if (state.PropPluginObject)
                for (int16_t k = 1; k <= 3; ++k) state.PropPluginObject->rec_state(SeatsTakenState, true, k);
            if (header.SeatBit == state.SeatHands[0].SeatBit) {
                TakeOwnSeatMessage(client, message);
                EndSeatingWhenComplete(client);
                return;
            }
            position = (BitIndex(state.SeatHands[0].SeatBit) + 4 - BitIndex(header.SeatBit)) & 3;
            break;
        case 0:
            position = NewcomerPosition(client);
            if (position != 0) SeatNewcomer(client, position, seat_name);
            break;
        default:
            break;
    }
    if (position == 0 && header.SeatBit != OwnPlayerBit) {
        EndSeatingWhenComplete(client);
        return;
    }

    state.SeatHands[position].AccountName = seat_name;
    TakeProfileAndStartPlugin(client, message, position);
    ResetWhenEverybodyReady(client);
    FillSeatPanel(client, position);
    ResetWhenTableFull(client);
    ShowWealthAndNotices(client, message, position);
    EndSeatingWhenComplete(client);
}

}  // namespace hovk
