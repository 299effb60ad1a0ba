// The tile cell sizes the hand routines set before they lay tiles out, and the whole-pixel
// arithmetic they share. Sizes are design pixels by RelativeSeat; SetCell scales and rounds
// them into SeatTileWidth and SeatTileHeight.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/GameState.h"
#include "platform/Errors.h"
#include "table/Walls.h"

namespace hovk {

struct CellSize {
    int width, height;
};
using SeatCells = CellSize[4];

// Lying tiles: discards in the middle and in the rows.
inline constexpr SeatCells LyingCells = {{36, 50}, {48, 35}, {30, 36}, {48, 35}};
// Standing tiles in the hands, as a deal or draw places them.
inline constexpr SeatCells StandingCells = {{48, 78}, {35, 66}, {36, 50}, {35, 66}};
// What filing a discard leaves behind: the standing sizes, the opposite seat one pixel wider.
inline constexpr SeatCells FiledStandingCells = {{48, 78}, {35, 66}, {37, 50}, {35, 66}};
// Meld tiles, and another seat's hand laid face down at its ting.
inline constexpr SeatCells MeldCells = {{45, 60}, {45, 35}, {34, 40}, {45, 35}};

inline void SetCell(GameState& state, int seat, CellSize design) {
    state.SeatTileWidth[seat] = WholePixels(design.width, state.ScaleX);
    state.SeatTileHeight[seat] = WholePixels(design.height, state.ScaleY);
}

inline void SetCells(GameState& state, const SeatCells& cells) {
    for (int seat = 0; seat < 4; ++seat) SetCell(state, seat, cells[seat]);
}

// A 16-bit table value; one that does not fit is the overflow error the traps expect.
inline int16_t To16(long value) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw RuntimeError("Overflow", 6);
    return static_cast<int16_t>(value);
}

// The nearest whole pixel, halves to even.
inline int16_t Nearest(float value) { return To16(std::lrint(value)); }

}  // namespace hovk
