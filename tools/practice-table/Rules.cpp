/*
 * Decides whether a hand wins, what it waits for and what the win pays, working on counts of tiles
 * per kind. Everything rests on one recursive search that splits the concealed tiles into sets and
 * a pair; the win and closed-wait tests look at the readings it finds. Waits adds one tile and
 * asks for a win, and TingDiscards removes one and asks for waits. For a finished win, the flags
 * give the units and the units give each seat's gain or loss. No state is kept between calls.
 */
#include "Rules.h"

#include <functional>

namespace hovk::practice {

bool IsKong(MeldKind kind) {
    return kind == MeldKind::ExposedKong || kind == MeldKind::ConcealedKong || kind == MeldKind::AddedKong;
}

bool IsOpen(const std::vector<Meld>& melds) {
    for (const Meld& m : melds)
        if (m.kind != MeldKind::ConcealedKong) return true;
    return false;
}

namespace {

// One way to split the concealed tiles; run_starts holds the kind of each run's lowest tile, and
// melded runs are not in it.
struct Reading {
    bool has_run = false;
    std::vector<int> run_starts;
};

// Calls `found` for every way to read `counts` as sets and exactly one pair.
void Readings(Counts& counts, bool pair_taken, Reading& so_far, const std::function<void(const Reading&)>& found) {
    // The lowest kind left must go into the pair, a triplet or a run that starts with it, since no
    // lower tile remains. Trying just these three covers every reading, and each branch puts its
    // tiles back before the next is tried.
    int kind = 0;
    while (kind < Kinds && counts[kind] == 0) ++kind;
    if (kind == Kinds) {
        if (pair_taken) found(so_far);
        return;
    }
    if (!pair_taken && counts[kind] >= 2) {
        counts[kind] -= 2;
        Readings(counts, true, so_far, found);
        counts[kind] += 2;
    }
    if (counts[kind] >= 3) {
        counts[kind] -= 3;
        Readings(counts, pair_taken, so_far, found);
        counts[kind] += 3;
    }
    // Runs stay within a suit: kind % 9 is at most 6, so the last run is 7-8-9, and kinds from 27
    // up form none.
    if (kind < 27 && kind % 9 <= 6 && counts[kind + 1] > 0 && counts[kind + 2] > 0) {
        --counts[kind], --counts[kind + 1], --counts[kind + 2];
        // The whole reading is saved because an outer call may already have set has_run; resetting
        // it to false would lose that run.
        const Reading before = so_far;
        so_far.has_run = true;
        so_far.run_starts.push_back(kind);
        Readings(counts, pair_taken, so_far, found);
        so_far = before;
        ++counts[kind], ++counts[kind + 1], ++counts[kind + 2];
    }
}

int Total(const Counts& counts) {
    int n = 0;
    for (int c : counts) n += c;
    return n;
}

bool MeldsHaveRun(const std::vector<Meld>& melds) {
    for (const Meld& m : melds)
        if (m.kind == MeldKind::Chi) return true;
    return false;
}

bool HasTerminalOrHonour(const Counts& concealed, const std::vector<Meld>& melds) {
    for (int kind = 0; kind < Kinds; ++kind)
        if (concealed[kind] > 0 && IsTerminalOrHonour(TileOf(kind))) return true;
    for (const Meld& m : melds) {
        if (IsTerminalOrHonour(m.tile)) return true;
        if (m.kind == MeldKind::Chi && Rank(m.tile) == 7) return true;  // 7-8-9
    }
    return false;
}

// Every reading of a winning hand, or none.
void WinningReadings(const Counts& concealed, const std::vector<Meld>& melds, const std::function<void(const Reading&)>& found) {
    // A kong counts as three tiles here, like any other set: two melds need 8 concealed tiles, 8 +
    // 3 * 2 = 14.
    if (Total(concealed) + 3 * static_cast<int>(melds.size()) != 14) return;
    if (!HasTerminalOrHonour(concealed, melds)) return;
    const bool meld_run = MeldsHaveRun(melds);
    Counts counts = concealed;
    Reading reading;
    Readings(counts, false, reading, [&](const Reading& r) {
        if (r.has_run || meld_run) found(r);
    });
}

}  // namespace

bool IsWinningHand(const Counts& concealed, const std::vector<Meld>& melds) {
    bool wins = false;
    WinningReadings(concealed, melds, [&](const Reading&) { wins = true; });
    return wins;
}

bool IsClosedWait(const Counts& concealed, const std::vector<Meld>& melds, Tile tile) {
    const int kind = KindOf(tile);
    if (kind < 0 || kind >= 27) return false;
    bool closed = false;
    WinningReadings(concealed, melds, [&](const Reading& r) {
        // One reading is enough: a run starting at kind 3 makes kind 4 a closed wait, even if
        // other readings use that tile differently.
        for (int start : r.run_starts)
            if (start + 1 == kind) closed = true;
    });
    return closed;
}

std::vector<Tile> Waits(const Counts& concealed, const std::vector<Meld>& melds) {
    std::vector<Tile> waits;
    for (int kind = 0; kind < Kinds; ++kind) {
        // A fifth tile of a kind cannot be drawn.
        if (concealed[kind] >= 4) continue;
        Counts with = concealed;
        ++with[kind];
        if (IsWinningHand(with, melds)) waits.push_back(TileOf(kind));
    }
    return waits;
}

std::vector<Tile> TingDiscards(const Counts& concealed, const std::vector<Meld>& melds) {
    std::vector<Tile> discards;
    for (int kind = 0; kind < Kinds; ++kind) {
        if (concealed[kind] == 0) continue;
        Counts without = concealed;
        --without[kind];
        if (!Waits(without, melds).empty()) discards.push_back(TileOf(kind));
    }
    return discards;
}

int WinFlagsOf(const Counts& hand, const std::vector<Meld>& melds, Tile tile, bool bao_draw, Tile bao) {
    if (!bao_draw) return IsClosedWait(hand, melds, tile) ? FlagClosedWait : FlagPlain;
    Counts before = hand;
    // The hand already holds the drawn tile; taking it out gives back the ready hand whose waits
    // are needed.
    if (KindOf(tile) >= 0 && before[KindOf(tile)] > 0) --before[KindOf(tile)];
    const std::vector<Tile> waits = Waits(before, melds);
    for (Tile w : waits)
        if (w == bao) return FlagBaoInBao;
    for (Tile w : waits) {
        Counts with = before;
        ++with[KindOf(w)];
        // The bao is tried in place of each wait, and one that fills the middle of a run is
        // enough.
        if (IsClosedWait(with, melds, w)) return FlagBaoStandIn | FlagClosedWait;
    }
    return FlagBaoDraw;
}

int WinUnits(int flags, bool self_draw, bool dealer_won) {
    int units = 1;
    if (self_draw) units *= 2;
    // Both bits are needed for the quadrupling; a closed wait alone only doubles. A self-drawn bao
    // closed wait by the dealer is 1 * 2 * 4 * 2 = 16 units.
    if (flags & FlagBaoInBao || (flags & (FlagBaoStandIn | FlagClosedWait)) == (FlagBaoStandIn | FlagClosedWait))
        units *= 4;
    else if (flags & (FlagClosedWait | FlagBaoDraw))
        units *= 2;
    if (dealer_won) units *= 2;
    return units;
}

std::array<int, 4> Settle(int winner, int discarder, int units) {
    std::array<int, 4> gains{};
    for (int seat = 0; seat < 4; ++seat) {
        if (seat == winner) continue;
        // A negative discarder means a self-draw. With 2 units the winner gets 4 + 2 + 2 = 8 on a
        // discard and 3 * 4 = 12 on a self-draw.
        const int pays = discarder < 0 || seat == discarder ? 2 * units : units;
        gains[seat] -= pays;
        gains[winner] += pays;
    }
    return gains;
}

// The last two dice play no part: 3, 3, 5, 1 gives 6.
int DiceMultiplier(const std::array<int, 4>& dice) { return dice[0] == dice[1] ? dice[0] + dice[1] : 0; }

}  // namespace hovk::practice
