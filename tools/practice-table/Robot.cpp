#include "Robot.h"

#include <algorithm>

namespace hovk::practice {

namespace {

// How much a tile holds the hand together: pairs and triplets most, then neighbours in a run.
int Keep(const Counts& counts, int kind) {
    int keep = 4 * (counts[kind] - 1);
    if (kind < 27) {
        const int rank = kind % 9;
        for (int d : {-2, -1, 1, 2}) {
            if (rank + d < 0 || rank + d > 8) continue;
            if (counts[kind + d] > 0) keep += d == -1 || d == 1 ? 3 : 2;
        }
        if (rank == 0 || rank == 8) keep += 1;  // a 1 or a 9 is what a winning hand needs
    } else {
        keep += 1;
    }
    return keep;
}

}  // namespace

TurnMove ChooseTurn(const Game& game, int seat) {
    const TurnChoices choices = game.TurnChoicesOf(seat);
    const SeatState& s = game.seat(seat);
    if (choices.hu) return {TurnMove::Hu, s.drawn};
    if (choices.locked) return {TurnMove::Discard, s.drawn};
    if (!choices.concealed_kongs.empty()) return {TurnMove::ConcealedKong, choices.concealed_kongs.front()};
    if (!choices.added_kongs.empty()) return {TurnMove::AddedKong, choices.added_kongs.front()};
    const Counts counts = CountOf(s.hand);
    if (!choices.ting_discards.empty()) {
        // The ting discard that leaves the most winning kinds.
        Tile best = choices.ting_discards.front();
        size_t most = 0;
        for (Tile t : choices.ting_discards) {
            Counts without = counts;
            --without[KindOf(t)];
            const size_t waits = Waits(without, s.melds).size();
            if (waits > most) most = waits, best = t;
        }
        return {TurnMove::Ting, best};
    }
    int best_kind = -1, least = 1 << 20;
    for (int kind = 0; kind < Kinds; ++kind) {
        if (counts[kind] == 0) continue;
        const int keep = Keep(counts, kind);
        if (keep < least) least = keep, best_kind = kind;
    }
    return {TurnMove::Discard, TileOf(best_kind)};
}

ClaimAnswer ChooseClaim(const Game& game, int seat) {
    const ClaimChoices choices = game.ClaimChoicesOf(seat);
    if (choices.hu) return {OpHu, {}};
    if (choices.kong) return {OpExposedKong, {}};
    if (choices.peng) return {OpPeng, {}};
    if (!choices.chi_tings.empty()) return {OpChiTing, choices.chi_tings.front()};
    // A chi only of two single tiles: it must not break a pair or a triplet to make a run.
    const Counts counts = CountOf(game.seat(seat).hand);
    for (const auto& pair : choices.chis)
        if (counts[KindOf(pair[0])] == 1 && counts[KindOf(pair[1])] == 1) return {OpChi, pair};
    return {OpPass, {}};
}

std::string PlayTurn(Game& game, int seat, const TurnMove& move) {
    switch (move.kind) {
        case TurnMove::Hu: return game.SelfDrawHu(seat);
        case TurnMove::ConcealedKong: return game.ConcealedKong(seat, move.tile);
        case TurnMove::AddedKong: return game.AddedKong(seat, move.tile);
        case TurnMove::Ting: return game.Discard(seat, move.tile, true);
        case TurnMove::Discard: break;
    }
    return game.Discard(seat, move.tile, false);
}

}  // namespace hovk::practice
