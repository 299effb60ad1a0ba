// The robots' play: keep pairs and runs, throw the most isolated tile, peng a pair, chi two
// single tiles, declare ting when a discard or a chi makes the hand ready, win whenever they can
// (a kong's added tile included). No chance in it: the same
// table gives the same moves.
#pragma once

#include "Game.h"

namespace hovk::practice {

struct TurnMove {
    enum Kind { Discard, Ting, ConcealedKong, AddedKong, Hu } kind = Discard;
    Tile tile = 0;
};

TurnMove ChooseTurn(const Game& game, int seat);
ClaimAnswer ChooseClaim(const Game& game, int seat);
// Plays a seat's move on the game; the text is empty when it was legal.
std::string PlayTurn(Game& game, int seat, const TurnMove& move);

}  // namespace hovk::practice
