// What makes a winning hand at the practice table, what a ready hand waits for, and what a
// win is worth. tools/README.md states the rule in words.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "Tiles.h"

namespace hovk::practice {

enum class MeldKind { Chi, Peng, ExposedKong, ConcealedKong, AddedKong };

struct Meld {
    MeldKind kind = MeldKind::Peng;
    Tile tile = 0;     // the run's lowest tile, or the tile of a peng or kong
    Tile claimed = 0;  // the discard taken, 0 for a concealed kong
    int from = -1;     // the seat it came from
};

bool IsKong(MeldKind kind);
bool IsOpen(const std::vector<Meld>& melds);  // any meld but a concealed kong

// The hand type of a win, as the result shows it.
enum WinFlags : int {
    FlagPlain = 0,
    FlagBaoStandIn = 1,  // with FlagClosedWait: the bao stood in for the closed tile
    FlagBaoDraw = 2,     // won by drawing the bao tile's kind
    FlagClosedWait = 4,  // the winning tile is the middle of a run
    FlagBaoInBao = 8,    // the bao tile's kind was itself a winning tile
};

// Whether `concealed` (3n + 2 tiles) with `melds` (4 - n of them) wins: four sets and a pair,
// at least one run among them, and at least one 1, 9 or Red dragon in the whole hand.
bool IsWinningHand(const Counts& concealed, const std::vector<Meld>& melds);
// Whether the winning hand can be read with `tile` as the middle of a concealed run.
bool IsClosedWait(const Counts& concealed, const std::vector<Meld>& melds, Tile tile);
// The kinds that would win with `concealed` (3n + 1 tiles): empty when the hand is not ready.
std::vector<Tile> Waits(const Counts& concealed, const std::vector<Meld>& melds);
// The tiles of `concealed` (3n + 2) whose discard leaves a ready hand, each kind once.
std::vector<Tile> TingDiscards(const Counts& concealed, const std::vector<Meld>& melds);

// A win's hand type. `hand` holds the winning tile already. `bao_draw`: a ready hand drew a tile
// of the bao tile's kind that does not win by itself.
int WinFlagsOf(const Counts& hand, const std::vector<Meld>& melds, Tile tile, bool bao_draw, Tile bao);

// Units a win is worth (the base stake multiplies them into coins): 1, doubled for a
// self-draw, for a closed wait or a bao draw, quadrupled instead for the bao in the bao or the
// bao closed wait, and doubled when the dealer wins.
int WinUnits(int flags, bool self_draw, bool dealer_won);
// What each seat gains (negative: pays): on a discard the discarder pays twice the units and the
// others the units; on a self-draw each pays twice the units. The four sum to zero.
std::array<int, 4> Settle(int winner, int discarder, int units);

// The hand's dice multiplier, 0 for none: when the first two dice show the same face, what the
// hand moves is multiplied by their sum.
int DiceMultiplier(const std::array<int, 4>& dice);

}  // namespace hovk::practice
