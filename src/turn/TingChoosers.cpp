// Declaring ting: the server's candidates matched to own concealed tiles, offered in the chi
// chooser when there is more than one, and the discard that declares the hand ready.
#include <algorithm>
#include <vector>

#include "hands/SortHand.h"
#include "turn/Claims.h"
#include "turn/OwnTiles.h"
#include "turn/TileInput.h"
#include "turn/TurnShared.h"

namespace hovk {

namespace {

// The chooser has ten images, Chi(0..9); choices beyond them are not offered.
constexpr int ChooserImages = 10;

// How many candidates the offer carries, within the table that holds them.
int CandidateCount(const GameState& state) {
    return std::clamp<int>(state.TingCandidates[0], 0, static_cast<int>(state.TingCandidates.size()) - 1);
}

// The first own concealed slot holding `code` (low bytes compared), -1 none.
int FindConcealed(const SeatHand& hand, int16_t code) {
    for (int slot = hand.ConcealedStart; slot < hand.ConcealedStart + hand.ConcealedCount; ++slot)
        if ((hand.Slots[slot].TileCode & 0xFF) == code) return slot;
    return -1;
}

// Every ting offer looks at the hand as it stands, sorted and in standing cells.
void SortOwnHand(Client& client) {
    SetOwnStandingCell(client.state);
    SortAndDrawHand(client, 0, client.state.SeatHands[0].ConcealedCount);
}

// Hides and disables the claim buttons, then shows `kept` again, disabled, beside its chooser.
void KeepOnlyButton(MainWindow& main, int kept) {
    for (int button = 0; button <= 4; ++button) {
        main.Operation[button].SetVisible(false);
        main.Operation[button].SetEnabled(false);
    }
    main.Operation[kept].SetVisible(true);
}

// The pairs of own slots for the chi-ting candidates, which come in pairs: candidates 2p + 1 and
// 2p + 2 are the two hand tiles of pair p. A pair is taken only when both its tiles are found,
// so a missing tile never joins the halves of two pairs; of two equal candidates each takes a
// tile of its own.
std::vector<int16_t> ChiTingSlots(const GameState& state) {
    const SeatHand& hand = state.SeatHands[0];
    std::vector<bool> used(static_cast<size_t>(std::max<int>(hand.ConcealedCount, 0)), false);
    auto take = [&](int16_t candidate) {
        for (size_t j = 0; j < used.size(); ++j)
            if (!used[j] && (hand.Slots[hand.ConcealedStart + static_cast<long>(j)].TileCode & 0xFF) == candidate)
                return static_cast<int>(j);
        return -1;
    };
    std::vector<int16_t> slots;
    const int count = CandidateCount(state);
    for (int p = 0; 2 * p + 2 <= count && static_cast<int>(slots.size()) + 2 <= ChooserImages; ++p) {
        const int16_t first = state.TingCandidates[2 * p + 1], second = state.TingCandidates[2 * p + 2];
        const bool equal = first == second;
        const int j1 = take(first);
        if (j1 < 0) continue;
        if (equal) used[static_cast<size_t>(j1)] = true;
        const int j2 = take(second);
        if (j2 < 0) {
            used[static_cast<size_t>(j1)] = false;
            continue;
        }
        if (equal) used[static_cast<size_t>(j2)] = true;
        slots.push_back(static_cast<int16_t>(hand.ConcealedStart + j1));
        slots.push_back(static_cast<int16_t>(hand.ConcealedStart + j2));
    }
    return slots;
}

}  // namespace

void OfferChiTingChoices(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SortOwnHand(client);
    const std::vector<int16_t> slots = ChiTingSlots(state);
    for (size_t i = 0; i < slots.size(); ++i) state.ChiOptions[static_cast<long>(i)] = slots[i];

    if (slots.size() == 2) {
        main.Operation[0].SetVisible(false);
        SendChi(client, slots[0], slots[1]);
        return;
    }
    if (slots.empty()) {
        NothingToClaim(client);
        return;
    }
    KeepOnlyButton(main, 0);
    const SeatHand& hand = state.SeatHands[0];
    for (size_t i = 0; i < slots.size(); ++i)
        PlaceChooserImage(client, ChooserLayout::ChiTingPairs, static_cast<int>(i), ChooserPicture(hand.Slots[slots[i]].TileCode));
    StartChooserCountdown(client);
    state.TingChooserKind = TingChooser::ChiTingPairs;
}

void OfferTingDiscards(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SortOwnHand(client);
    const SeatHand& hand = state.SeatHands[0];

    // Each image remembers the tile it shows: a candidate without a tile is left out, so image i
    // need not stand for candidate i + 1.
    std::vector<int> shown;
    state.TingChooserCodes.fill(0);
    const int count = CandidateCount(state);
    for (int i = 1; i <= count && static_cast<int>(shown.size()) < ChooserImages; ++i) {
        const int16_t candidate = state.TingCandidates[i];
        const int slot = FindConcealed(hand, candidate);
        if (slot < 0) continue;
        state.TingChooserCodes[static_cast<long>(shown.size())] = candidate;
        shown.push_back(slot);
    }

    if (shown.size() == 1) {
        main.Operation[0].SetVisible(false);
        DiscardForTing(client, state.TingChooserCodes[0]);
        return;
    }
    if (shown.empty()) {
        NothingToClaim(client);
        return;
    }
    KeepOnlyButton(main, 3);
    for (size_t i = 0; i < shown.size(); ++i)
        PlaceChooserImage(client, ChooserLayout::TingDiscards, static_cast<int>(i), ChooserPicture(hand.Slots[shown[i]].TileCode));
    StartChooserCountdown(client);
    state.TingChooserKind = TingChooser::TingDiscards;
}

int16_t TingChoiceCode(const GameState& state, int index) {
    if (index < 0 || index >= state.TingChooserCodes.size()) return 0;
    return state.TingChooserCodes[index];
}

void DiscardForTing(Client& client, int16_t code) {
    GameState& state = client.state;
    const SeatHand& hand = state.SeatHands[0];
    // Without a tile of that code there is nothing to discard: the turn is left as it stands,
    // and no pass goes out either.
    const int slot = FindConcealed(hand, code);
    if (slot < 0) return;
    if (!state.LoggedIn) return;

    state.TimeoutCount = 0;
    state.TurnInputState = TurnInput::OwnAction;
    state.OwnDiscardTurn = False;
    state.TurnCountdownOn = false;
    state.CountdownSeconds = state.TurnTimeLimit;
    HideTurnCountdown(client);
    PassOnce(client);

    // As a discard by click, but declaring ting, and the bars stay as they are.
    const TileSlot discarded = hand.Slots[slot];
    ShowOwnDiscard(client, discarded.TileImage, discarded.TileCode);
    SendDiscard(client, discarded.TileCode, true);
    CloseOwnHandGap(client, slot);
}

}  // namespace hovk
