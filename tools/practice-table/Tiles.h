// The practice table's tiles: three suits of nine ranks and one honour, the Red dragon, four
// of each, 112 in all. A tile travels as the client's one-byte code (suit flag in the high
// nibble, rank in the low one), and the rules count tiles by kind, 0..27.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hovk::practice {

using Tile = uint8_t;
using Counts = std::array<int, 28>;

constexpr int Kinds = 28;
constexpr int WallTiles = 112;
constexpr Tile Bamboo = 0x20, Characters = 0x40, Dots = 0x80;
constexpr Tile RedDragon = 0x15;

constexpr bool IsSuited(Tile t) {
    const int suit = t & 0xF0, rank = t & 0x0F;
    return (suit == Bamboo || suit == Characters || suit == Dots) && rank >= 1 && rank <= 9;
}
constexpr bool IsTile(Tile t) { return IsSuited(t) || t == RedDragon; }
constexpr int Rank(Tile t) { return t & 0x0F; }
constexpr int Suit(Tile t) { return t & 0xF0; }
// 1s, 9s and the Red dragon: a winning hand holds at least one of them.
constexpr bool IsTerminalOrHonour(Tile t) { return t == RedDragon || (IsSuited(t) && (Rank(t) == 1 || Rank(t) == 9)); }

// -1 for a byte that is no tile of this table.
constexpr int KindOf(Tile t) {
    if (t == RedDragon) return 27;
    if (!IsSuited(t)) return -1;
    const int base = Suit(t) == Bamboo ? 0 : Suit(t) == Characters ? 9 : 18;
    return base + Rank(t) - 1;
}
constexpr Tile TileOf(int kind) {
    if (kind == 27) return RedDragon;
    const Tile suit = kind < 9 ? Bamboo : kind < 18 ? Characters : Dots;
    return static_cast<Tile>(suit | (kind % 9 + 1));
}

inline std::vector<Tile> FullSet() {
    std::vector<Tile> tiles;
    for (int kind = 0; kind < Kinds; ++kind)
        for (int copy = 0; copy < 4; ++copy) tiles.push_back(TileOf(kind));
    return tiles;
}

inline Counts CountOf(const std::vector<Tile>& tiles) {
    Counts counts{};
    for (Tile t : tiles)
        if (KindOf(t) >= 0) ++counts[KindOf(t)];
    return counts;
}

// "b5", "c9", "d1", "Rd"; the hex code for anything else, so a log shows what came.
inline std::string TileName(Tile t) {
    if (t == RedDragon) return "Rd";
    if (IsSuited(t)) {
        const char suit = Suit(t) == Bamboo ? 'b' : Suit(t) == Characters ? 'c' : 'd';
        return std::string(1, suit) + std::to_string(Rank(t));
    }
    static const char* digits = "0123456789abcdef";
    return std::string("0x") + digits[t >> 4] + digits[t & 15];
}

}  // namespace hovk::practice
