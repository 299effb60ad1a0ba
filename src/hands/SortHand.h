// Keeping a seat's concealed run in display order.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

// Whether `a` belongs after `b` in hand order: suits by flag descending (dots 8 .. flowers 0),
// then by rank.
bool TileSortsAfter(TileCode a, TileCode b);

// Sorts the `count` concealed slots of `seat` (RelativeSeat) from its ConcealedStart, dots
// first, then characters, bamboo, honours and flowers, each by rank, and repaints their images:
// the own seat's in its standing view, another seat's lying face up in its own view. Only the
// codes move; every slot keeps its image where it stands. A count of 1 repaints without sorting,
// 0 or less does nothing.
void SortAndDrawHand(Client& client, uint8_t seat, int16_t count);

}  // namespace hovk
