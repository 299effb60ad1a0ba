// The own discard and the pass by the mouse, as the tile click, the table's right click and the
// time-out play share them.
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "core/TileCode.h"

namespace hovk {

// Lays own tile image `image` with `code` face up in the middle of the table as the latest
// discard and ends the own discard turn; it sends nothing.
void ShowOwnDiscard(Client& client, int16_t image, TileCode code);
// Queues CmdDiscard from the own seat with `code` marked as a discard, declaring ting when
// `declares_ting`.
void SendDiscard(Client& client, TileCode code, bool declares_ting = false);
// The own concealed tile in `slot`, just laid in the middle, leaves the hand: the later tiles
// close the gap in standing cells and the run is sorted again, one tile shorter.
void CloseOwnHandGap(Client& client, int slot);
// The pass by a right click: the claim buttons leave the table, the countdown stops unless the
// own seat is to discard, and the offer is passed unless it was answered. Returns whether the
// own seat was in its discard turn.
bool RightClickPass(Client& client);
// The own seat is to discard: by hand size, or because the turn offer said so.
bool InOwnDiscardTurn(const GameState& state);

}  // namespace hovk
