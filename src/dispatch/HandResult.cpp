// The end of a hand: each seat's score and coin change, a drawn hand shown at once, and the
// settlement detail after which a won hand is shown, by the client or after the plug-in's
// treasure-box phase.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/SharedRoutines.h"
#include "dispatch/CountdownPlace.h"
#include "dispatch/Handlers.h"
#include "media/PictureResources.h"
#include "platform/Text.h"
#include "results/HandHistory.h"
#include "results/ResultWindows.h"

namespace hovk {

namespace {

constexpr int ScoreOffset = 16, CapFlagOffset = 24, CoinSignOffset = 25, CoinChangeOffset = 26;
constexpr int NoteOffset = 46, NoteLength = 20;
constexpr int DetailOffset = 16, DetailRows = 99;
// The low byte of Params(2) of the fourth detail: 1 shows the note to the seats that gained.
constexpr int NoteShownOffset = 13;
constexpr int DrawnHandSeconds = 10;

// A score or coin change as the server writes it: eight bytes low first, read as two's
// complement except that a highest byte of 128 still counts positive. The store is 32 bits, so
// a value beyond ±(2^31 - 1) is clamped; the range is symmetric so that negating stays in it.
int32_t ResultAmount(const ReceivedMessage& message, int offset) {
    constexpr int64_t Most = std::numeric_limits<int32_t>::max();
    const uint64_t raw = message.LittleEndian<uint64_t>(offset);
    if (raw >> 56 <= 128) return static_cast<int32_t>(std::min<uint64_t>(raw, Most));
    return static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(raw), -Most));
}

// The note of the fourth result: zero bytes stand for blanks, and blanks around it go.
std::string ResultNote(const ReceivedMessage& message) {
    std::string gbk;
    for (uint8_t byte : message.Run(NoteOffset, NoteLength)) gbk += byte == 0 ? ' ' : static_cast<char>(byte);
    const std::string text = GbkToUtf8(gbk);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Everybody sees the bao tile at the end of the hand; the own seat has seen it already once it
// declared ting.
void ShowBaoTileFaceUp(Client& client) {
    GameState& state = client.state;
    if (state.BaoRevealedToOwn || state.BaoTile <= 0) return;
    PaintTile(client, state.BaoWallSlot, TilePictureIndex(ViewOwnStanding, state.BaoTile));
}

// The plug-in takes the result into its treasure-box phase; the heartbeat shows the result once
// that phase is over.
void HandToBoxPhase(Client& client, PropPlugin& plugin) {
    GameState& state = client.state;
    state.ResultStage = ResultPhase::InBoxPhase;
    state.BoxPrizes = {};
    state.BoxPrizeTexts = {};
    state.BoxAwards = {};
    plugin.InitShowEnd();
}

// A drawn hand shown by the client itself: every column the drawn-hand line, a row of zeros in
// the hand list, the hand archived, and the countdown to the next hand.
void ShowDrawnHand(Client& client) {
    GameState& state = client.state;
    ScoreForm& score = Score(client);
    HeroForm& hero = Hero(client);
    state.HandInProgress = False;
    hero.Num.AddItem(PadRight(std::to_string(state.HandNumber), 12));
    // A hand reloaded into the window since the seats' results came must not be archived with
    // this one.
    for (int k = 0; k < 8; ++k) score.State(k).Clear();
    for (int j = 0; j < 4; ++j) {
        score.ID[j].SetForeColor(Red);
        score.State(j).SetForeColor(ResultLook::Black);
        score.State(j).AddItem("      黄  庄");
        hero.Grade(j).AddItem(PadRight("0", 9) + "金币");
    }
    if (!state.HiddenByHideKey) score.Show();
    SaveRoundHistory(client, state.HandNumber);
    AnnounceNextHand(client);
    if (!state.SpectatorMode) PlaceCountdownAtRight(client);
    StartNextHandCountdown(client, DrawnHandSeconds);
    state.HandOver = False;
}

void DrawnHandResult(Client& client) {
    GameState& state = client.state;
    ScoreForm& score = Score(client);
    for (int j = 0; j < 4; ++j) {
        ShowResultPortrait(client, score.Tou[j], state.ResultSeats[j].PicIndex);
        score.ID[j].SetCaption(state.ResultSeats[j].Name);
    }
    if (PropPlugin* plugin = RunningPlugin(state)) {
        state.ResultDisplayPending = True;
        state.DrawnHand = True;
        HandToBoxPhase(client, *plugin);
        return;
    }
    ShowDrawnHand(client);
}

}  // namespace

// CmdHandResult: 6 the seat; 11 (Params(1)) 0 the score is negated; 16..23 the score;
//                24 1 the win was capped; 25 0 the coin change is negated; 26..33 the coin
//                change; 46..65 a note, read from the fourth message only
void OnHandResult(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    const CommandRecord& header = message.Header();
    // Until the next hand the plug-in's relays wait; whatever waited from before is dropped.
    state.HoldFlag1 = True;
    state.HoldFlag2 = True;
    state.HeldMessage1 = {};
    state.HeldMessage2 = {};
    state.HandOver = True;
    ShowBaoTileFaceUp(client);

    const int16_t seat = RelativeSeat(state.SeatHands, header.SeatBit & 0x0F);
    state.HandWinnerFlags[seat] = message.Byte(CapFlagOffset) == 1 ? 1 : 0;
    state.HandResultAwaited = False;
    ScoreForm& score = Score(client);
    score.State(seat).Clear();
    score.State(seat + 4).Clear();
    const int32_t score_value = ResultAmount(message, ScoreOffset);
    state.SeatHands[seat].ResultScore = header.Params[1] == 0 ? -score_value : score_value;
    const int32_t coin_change = ResultAmount(message, CoinChangeOffset);
    state.HandCoinChange[seat] = message.Byte(CoinSignOffset) == 0 ? -coin_change : coin_change;

    if (++state.ResultMessageCount < 4) return;
    state.ResultMessageCount = 0;
    state.HandResultNote = ResultNote(message);
    // A won hand waits for the seats' settlement details.
    for (const SeatHand& hand : state.SeatHands)
        if (hand.ResultScore != 0) return;
    DrawnHandResult(client);
}

// CmdScoreDetail: 6 the seat; 8..11 (Params(0), Params(1)) signed words, Params(0) * 256 +
//                 Params(1) the table's base stake; 13 (Params(2)) of the fourth detail, 1
//                 the note is shown; 14 (Params(3)) the table's currency; 16..114 the
//                 settlement bytes, rows 2..100
void OnScoreDetail(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    const CommandRecord& header = message.Header();
    const int16_t seat = RelativeSeat(state.SeatHands, header.SeatBit & 0x0F);
    FixedTable<int16_t, 101>& rows = state.SettlementDetail[seat];
    const int stake = header.Params[0] * 256 + header.Params[1];
    rows[0] = static_cast<int16_t>(std::clamp<int>(stake, INT16_MIN, INT16_MAX));
    rows[1] = header.Params[3];
    ++state.ScoreDetailCount;
    for (int k = 0; k < DetailRows; ++k) rows[2 + k] = message.Byte(DetailOffset + k);

    if (state.ScoreDetailCount < 4) return;
    state.ScoreDetailCount = 0;
    // Kept now: by the time a box phase ends the message last received is another one.
    state.HandNoteShown = message.Byte(NoteShownOffset);
    // Pending only while the plug-in has it: a result shown here and still marked pending would
    // be shown, and the hand settled, a second time by whatever serves a pending result.
    if (PropPlugin* plugin = RunningPlugin(state)) {
        state.ResultDisplayPending = True;
        HandToBoxPhase(client, *plugin);
    } else {
        ShowRoundResult(client);
    }
}

}  // namespace hovk
