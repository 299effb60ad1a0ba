// The chi: the runs the discard completes with two own concealed tiles, and the claim that lays
// them provisionally into the next meld slots and, on an open hand, bars the discards that would
// undo it.
#include <algorithm>
#include <utility>
#include <vector>

#include "hands/SortHand.h"
#include "hands/TileCells.h"
#include "turn/Claims.h"
#include "turn/OwnTiles.h"
#include "turn/TurnShared.h"

namespace hovk {

namespace {

// The suit flag and rank of a tile as the chi reads them: the two nibbles of its low byte.
int SuitOf(int code) { return (code / 16) & 15; }
int RankOf(int code) { return code & 15; }

// How many tiles equal to SpecialTile head the concealed run; they take no part in a chi.
int16_t LeadingSpecialTiles(const GameState& state) {
    const SeatHand& hand = state.SeatHands[0];
    int16_t count = 0;
    while (count < hand.ConcealedCount && hand.Slots[hand.ConcealedStart + count].TileCode == state.SpecialTile) ++count;
    return count;
}

// The own slots of the discard's suit: the sorted run keeps them in one stretch. first is -1
// when the run has none.
struct SuitStretch {
    int first = -1, last = -1;
};

SuitStretch FindSuitStretch(const SeatHand& hand, int suit) {
    SuitStretch stretch;
    const int end = hand.ConcealedStart + hand.ConcealedCount;
    for (int slot = hand.ConcealedStart + hand.LeadingSpecialCount; slot < end; ++slot) {
        const bool in_suit = SuitOf(hand.Slots[slot].TileCode) == suit;
        if (stretch.first < 0) {
            if (in_suit) stretch.first = stretch.last = slot;
        } else if (in_suit) {
            stretch.last = slot;
        } else {
            break;
        }
    }
    return stretch;
}

// The last slot of the stretch holding `rank`, -1 none: of two equal tiles the later is taken.
int LastOfRank(const SeatHand& hand, SuitStretch stretch, int rank) {
    if (stretch.first < 0) return -1;
    for (int slot = stretch.last; slot >= stretch.first; --slot)
        if (RankOf(hand.Slots[slot].TileCode) == rank) return slot;
    return -1;
}

// The pairs of own slots that make a run with the discard, in the order the chooser shows them:
// below it, around it, above it.
std::vector<std::pair<int, int>> ChiPairs(const SeatHand& hand, int16_t code) {
    std::vector<std::pair<int, int>> pairs;
    const int rank = RankOf(code);
    // A rank outside 1..9 names no tile that a run could hold.
    if (rank < 1 || rank > 9) return pairs;
    const SuitStretch stretch = FindSuitStretch(hand, SuitOf(code));
    auto offer = [&](int low, int high) {
        const int a = LastOfRank(hand, stretch, low), b = LastOfRank(hand, stretch, high);
        if (a >= 0 && b >= 0) pairs.emplace_back(a, b);
    };
    if (rank >= 3) offer(rank - 2, rank - 1);
    if (rank >= 2 && rank <= 8) offer(rank - 1, rank + 1);
    if (rank <= 7) offer(rank + 1, rank + 2);
    return pairs;
}

// On a hand already open, the next discard may not be the claimed tile, nor the tile three ranks
// away at the far end of the run, which would make the same run again.
void BarUndoingDiscards(GameState& state, int rank_a, int rank_b) {
    const TileCode discard = state.LastDiscardCode;
    const int d = RankOf(discard);
    state.BarredDiscardsOn = True;
    state.BarredDiscards[0] = static_cast<int16_t>(discard & 0xFF);
    if (d > rank_a && d > rank_b && d - 3 > 0)
        state.BarredDiscards[1] = static_cast<int16_t>((discard - 3) & 0xFF);
    else if (d < rank_a && d < rank_b && d + 3 <= 9)
        state.BarredDiscards[1] = static_cast<int16_t>((discard + 3) & 0xFF);
}

}  // namespace

void OfferChiChoices(Client& client, int16_t code) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SetCells(state, FiledStandingCells);
    SeatHand& hand = state.SeatHands[0];
    SortAndDrawHand(client, 0, hand.ConcealedCount);
    hand.LeadingSpecialCount = LeadingSpecialTiles(state);

    const std::vector<std::pair<int, int>> pairs = ChiPairs(hand, code);
    for (size_t k = 0; k < pairs.size(); ++k) {
        state.ChiOptions[static_cast<long>(2 * k)] = static_cast<int16_t>(pairs[k].first);
        state.ChiOptions[static_cast<long>(2 * k + 1)] = static_cast<int16_t>(pairs[k].second);
    }
    if (pairs.size() == 1) {
        main.Operation[0].SetVisible(false);
        SendChi(client, state.ChiOptions[0], state.ChiOptions[1]);
        return;
    }
    if (pairs.empty()) {
        main.Operation[0].SetVisible(false);
        NothingToClaim(client);
        return;
    }
    for (int button = 1; button <= 4; ++button) {
        main.Operation[button].SetVisible(false);
        main.Operation[button].SetEnabled(false);
    }
    for (int i = 0; i < static_cast<int>(2 * pairs.size()); ++i)
        PlaceChooserImage(client, ChooserLayout::ChiPairs, i, ChooserPicture(hand.Slots[state.ChiOptions[i]].TileCode));
    StartChooserCountdown(client);
}

void SendChi(Client& client, int16_t a, int16_t b) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[0];
    const int end = hand.MeldEnd;
    state.DiscardImage = state.MiddleTileImage;
    HideTurnCountdown(client);

    // The meld stands provisionally in the next meld slots; the two hand tiles stay in the
    // concealed run until the server confirms the claim.
    const TileSlot tile_a = hand.Slots[a], tile_b = hand.Slots[b];
    hand.Slots[end - 2] = {SlotChi, tile_a.TileCode, tile_a.TileImage};
    hand.Slots[end - 1] = {SlotChi, tile_b.TileCode, tile_b.TileImage};
    hand.Slots[end] = {SlotChi, state.LastDiscardCode, state.DiscardImage};
    // The confirmation lays the meld out from this pair and needs it in slot order; the message
    // names the tiles in the order they were chosen.
    state.ChiOptions[0] = std::min(a, b);
    state.ChiOptions[1] = std::max(a, b);

    state.ClaimExtra = 0;
    SendClaim(client, state.TingMode == 2 && state.TingChosen ? OpChiTing : OpChi, MeldTile(hand.Slots[end - 2].TileCode),
              MeldTile(hand.Slots[end - 1].TileCode), MeldTile(hand.Slots[end].TileCode));
    state.ClaimAnswered = True;

    state.BarredDiscards[0] = state.BarredDiscards[1] = 0;
    state.BarredDiscardsOn = False;
    if (state.OwnHandOpen) BarUndoingDiscards(state, RankOf(tile_a.TileCode), RankOf(tile_b.TileCode));
}

}  // namespace hovk
