// Hands for the practice table's tests, written as "b123 c55 R": a suit letter (b bamboo,
// c characters, d dots) and its ranks; R is one Red dragon.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "Game.h"
#include "Tiles.h"

namespace hovk::practice::testing {

inline std::vector<Tile> TilesOf(const std::string& text) {
    std::vector<Tile> tiles;
    Tile suit = 0;
    for (char ch : text) {
        if (ch == 'b') suit = Bamboo;
        else if (ch == 'c') suit = Characters;
        else if (ch == 'd') suit = Dots;
        else if (ch == 'R') tiles.push_back(RedDragon);
        else if (ch >= '1' && ch <= '9') tiles.push_back(static_cast<Tile>(suit | (ch - '0')));
    }
    return tiles;
}

inline Counts CountsOf(const std::string& text) { return CountOf(TilesOf(text)); }

inline Tile T(const std::string& text) { return TilesOf(text).at(0); }

// Thirteen tiles that claim nothing of a bamboo 5 and make no ready hand.
inline const char* const Scattered = "c1 c4 c7 d2 d5 d8 b1 b9 c9 d9 d1 c2 b2";

inline std::array<std::vector<Tile>, 4> TilesOfEach(const std::array<std::string, 4>& hands) {
    std::array<std::vector<Tile>, 4> tiles;
    for (int s = 0; s < 4; ++s) tiles[s] = TilesOf(hands[s]);
    return tiles;
}

// A hand dealt by seat 0, its concealed tiles then replaced by `hands`; `turn` plays, with the
// last tile of its hand as the one drawn.
inline Game ArrangedHand(uint64_t seed, const std::array<std::string, 4>& hands, int turn) {
    Game game(seed, 0);
    game.StartHand(0);
    game.ArrangeForTest(TilesOfEach(hands), turn);
    return game;
}

}  // namespace hovk::practice::testing
