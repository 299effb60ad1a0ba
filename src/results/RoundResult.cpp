// The won hand's display: each seat's hand settled into its coins, points, counts and level,
// written as a column of the result window, added to the hand list and the history file, and
// the next hand called.
#include <climits>
#include <string>
#include <string_view>

#include "anigif/BombPlayer.h"
#include "core/Client.h"
#include "core/SharedRoutines.h"
#include "platform/Text.h"
#include "results/HandHistory.h"
#include "results/HandTypeLines.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"

namespace hovk {

namespace {

using SettlementRows = FixedTable<int16_t, 101>;

// Rows of a seat's settlement words that the display reads.
constexpr int RowStake = 0, RowCurrency = 1, RowOutcome = 8, RowDealer = 17;
constexpr int RowScoreLow = 22, RowScoreHigh = 29, RowScoreSign = 30;
constexpr int RowLevelName = 31, LevelNameRows = 16;

constexpr int16_t OutcomeDealtIn = 3;
constexpr int16_t ScoreNegative = 2;
constexpr int16_t CappedWin = 1;
constexpr int16_t ReadyCountdownSeconds = 15;

constexpr Color Black = RGB(0, 0, 0);
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

// Only the low byte of the currency row is compared: 1 is a coin table, anything else gold bars.
bool CoinTable(const SettlementRows& rows) { return (rows[RowCurrency] & 0xFF) == 1; }
std::string Unit(const SettlementRows& rows) { return CoinTable(rows) ? "金币" : "金条"; }

// The magnitude travels unsigned and little-endian with its sign apart; folded in floating
// point from the top byte down, as large as it comes.
double SettledScore(const SettlementRows& rows) {
    double value = 0;
    for (int row = RowScoreHigh; row >= RowScoreLow; --row) value = value * 256 + rows[row];
    return rows[RowScoreSign] == ScoreNegative ? -value : value;
}

// One character of the level name. Only a pair that GBK reads as exactly one two-byte character
// counts as one; anything else shows as U+FFFD, so the name never gains a NUL or a character from
// half a pair.
std::string LevelCharacter(int16_t lead, int16_t trail) {
    const char pair[2] = {static_cast<char>(lead & 0xFF), static_cast<char>(trail & 0xFF)};
    if (!IsGbkLeadByte(static_cast<uint8_t>(pair[0]))) return std::string(Replacement);
    std::string character = GbkToUtf8(std::string_view(pair, 2));
    if (Utf8CharCount(character) != 1 || character.size() < 2) return std::string(Replacement);
    return character;
}

// Up to eight pairs, ended by a pair whose first byte is 0.
std::string LevelName(const SettlementRows& rows) {
    std::string name;
    for (int j = 0; j < LevelNameRows && rows[RowLevelName + j] != 0; j += 2)
        name += LevelCharacter(rows[RowLevelName + j], rows[RowLevelName + j + 1]);
    return name;
}

// A count the server gave as the largest it holds stays there.
void CountOne(int32_t& count) {
    if (count < INT32_MAX) ++count;
}

// With a seat that dealt in, it takes the loss and the winner the win; otherwise the sign of
// each seat's score decides.
void CountWinOrLoss(GameState& state, int seat) {
    PlayerProfile& profile = state.PlayerProfiles[seat];
    const double score = state.HandScore[seat];
    if (state.HandDealtIn) {
        if (state.SettlementDetail[seat][RowOutcome] == OutcomeDealtIn)
            CountOne(profile.LossCount);
        else if (seat == state.WinnerSeat)
            CountOne(profile.WinCount);
    } else if (score > 0) {
        CountOne(profile.WinCount);
    } else if (score < 0) {
        CountOne(profile.LossCount);
    }
}

void SettleScoresAndLevels(Client& client) {
    GameState& state = client.state;
    for (int s = 0; s < 4; ++s) {
        const SettlementRows& rows = state.SettlementDetail[s];
        state.HandScore[s] = SettledScore(rows);
        state.TotalScore[s] += state.HandScore[s];
        state.PlayerProfiles[s].LevelName = LevelName(rows);
        client.Main().Level[s].SetCaption(state.PlayerProfiles[s].LevelName);
    }
}

void AddHeaderLines(Client& client) {
    const GameState& state = client.state;
    ScoreForm& score = Score(client);
    for (int s = 0; s < 4; ++s) {
        const SettlementRows& rows = state.SettlementDetail[s];
        ListBox& column = score.State(s);
        column.AddItem("房间底金:  " + std::to_string(rows[RowStake]));
        column.AddItem("初始金币： " + NumberText(state.PlayerProfiles[s].Coins));
        column.AddItem(" ");
        column.AddItem(rows[RowDealer] == 1 ? "庄家" : " ");
    }
}

// The coin change before the multipliers, and the multipliers of the hand.
void AddMultiplierLines(Client& client) {
    const GameState& state = client.state;
    const std::string dice = client.Main().lblDifen.Caption();
    for (int s = 0; s < 4; ++s) {
        ListBox& column = Score(client).State(s);
        if (state.DiceMultiplier != 0 || state.WealthRate != 0)
            column.AddItem("小计:" + std::to_string(state.HandCoinChange[s]) + "金币");
        if (state.DiceMultiplier != 0) column.AddItem("骰子加倍 ×" + dice);
        if (state.WealthRate != 0) column.AddItem("财富加倍 ×" + state.WealthCaption);
    }
}

void AddToEveryColumn(Client& client, const std::string& line) {
    for (int s = 0; s < 4; ++s) Score(client).State(s).AddItem(line);
}

// Coins never go below 0; points that would go below 0 stay at 1.
void SettleSeat(Client& client, int seat) {
    GameState& state = client.state;
    PlayerProfile& profile = state.PlayerProfiles[seat];
    const SettlementRows& rows = state.SettlementDetail[seat];
    profile.Coins += state.HandScore[seat];
    if (profile.Coins < 0) profile.Coins = 0;
    CountWinOrLoss(state, seat);
    profile.Points += state.HandScore[seat];
    if (profile.Points < 0) profile.Points = 1;

    ListBox& column = Score(client).State(seat);
    column.AddItem("胡牌总分：" + std::to_string(state.SeatHands[seat].ResultScore) + Unit(rows));
    column.AddItem("");
    if (CoinTable(rows)) column.AddItem(state.HandWinnerFlags[seat] == CappedWin ? "灵活封顶" : "");
}

void AddFinalScore(Client& client, int seat) {
    GameState& state = client.state;
    ScoreForm& score = Score(client);
    HeroForm& hero = Hero(client);
    const std::string unit = Unit(state.SettlementDetail[seat]);
    ListBox& column = score.State(seat);
    if (seat != state.WinnerSeat && state.HandScore[seat] <= 0) column.AddItem("    ");
    column.AddItem("最终分：" + NumberText(state.HandScore[seat]) + unit);
    column.SetForeColor(Black);
    AppendBoxPrize(client, seat);
    client.Main().Cash[seat].SetCaption(NumberText(state.PlayerProfiles[seat].Coins) + unit);
    score.State(seat + 4).AddItem("最终分：" + NumberText(state.HandScore[seat]) + unit);
    hero.Grade(seat).AddItem(PadRight(NumberText(state.HandScore[seat]), 9) + unit);
    hero.sumScore[seat].SetCaption(NumberText(state.TotalScore[seat]) + unit);
}

// While the bao-change animation plays the heartbeat shows the window once it stops; while the
// hide key hides the game the window stays hidden.
void ShowWindow(Client& client) {
    GameState& state = client.state;
    ScoreForm& score = Score(client);
    PlaceOverTable(client, score);
    if (BombPlayerAction(client) != 0) {
        state.ScoreFormPending = True;
    } else if (!state.HiddenByHideKey) {
        CentreOnMainForm(client, score);
        score.Show();
        score.ZOrder(0);
    }
}

}  // namespace

void ShowRoundResult(Client& client) {
    GameState& state = client.state;
    ScoreForm& score = Score(client);
    // A hand reloaded from the history since the last result messages would stay above the
    // new columns and be archived with them.
    for (int k = 0; k < 8; ++k) score.State(k).Clear();

    SettleScoresAndLevels(client);
    Hero(client).Num.AddItem(PadRight(std::to_string(state.HandNumber), 12));
    AddHeaderLines(client);
    FillHandTypeLines(client);
    AddToEveryColumn(client, std::string(30, '-'));
    AddMultiplierLines(client);
    AddToEveryColumn(client, " ");

    state.HandDealtIn = False;
    for (int s = 0; s < 4; ++s)
        if (state.SettlementDetail[s][RowOutcome] == OutcomeDealtIn) state.HandDealtIn = True;
    for (int s = 0; s < 4; ++s) SettleSeat(client, s);

    // Taken from the fourth score detail: whatever message came after it says nothing here.
    for (int s = 0; s < 4; ++s)
        if (state.HandNoteShown == 1 && state.HandScore[s] > 0) score.State(s).AddItem(state.HandResultNote);

    for (int s = 0; s < 4; ++s) AddFinalScore(client, s);

    for (int s = 0; s < 4; ++s) {
        ShowResultPortrait(client, score.Tou[s], state.ResultSeats[s].PicIndex);
        score.ID[s].SetCaption(state.ResultSeats[s].Name);
    }
    ShowWindow(client);

    AnnounceNextHand(client);
    state.TurnCountdownOn = false;
    state.HandInProgress = False;
    // A player-left message held behind the result goes out now.
    state.HandOver = False;
    StartNextHandCountdown(client, ReadyCountdownSeconds);

    SaveRoundHistory(client, state.HandNumber);

    if (state.PluginExitPending) {
        StopPropPlugin(client, PluginExit::TableLeft);
        state.ResultStage = ResultPhase::None;
    } else {
        state.ResultStage = ResultPhase::Shown;
    }
}

}  // namespace hovk
