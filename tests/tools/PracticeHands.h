// Hands for the practice table's tests, written as "b123 c55 R": a suit letter (b bamboo,
// c characters, d dots) and its ranks; R is one Red dragon.
#pragma once

#include <string>
#include <vector>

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

}  // namespace hovk::practice::testing
