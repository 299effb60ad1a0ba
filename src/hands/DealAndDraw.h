// Giving wall tiles to a seat: six at a time while a hand is dealt, one for every draw.
#pragma once

#include <array>
#include <cstdint>

#include "core/Client.h"

namespace hovk {

// Gives `count` wall tiles to the seat with `seat_bit` (1 a draw, anything else a deal call,
// in which the own seat always gets six), after filing the discard standing in the middle.
// The own tiles show face up with their codes, another seat's as standing backs. For a deal,
// `values` holds the own seat's six codes of the pass; for a draw, the draw message's
// parameters: values[1] 1 leaves the middle discard where it is, 2 gives no tile, and values[3]
// is the own seat's drawn code. Only the low byte of a value is a code.
void DealOrDrawTile(Client& client, uint8_t seat_bit, int count, std::array<int16_t, 6>& values);

// Brings the special tiles the own seat laid aside in front of the left seat's column, which
// a tile given to that seat would otherwise cover.
void RaiseOwnAsideTiles(Client& client);

// The wall cursors as a tile is taken, by a draw or by the bao tile. Taking names the image the
// cursor points at, first moving the other cursor aside should both name it; advancing moves
// the cursor on: the front by one image, jumping over the even image of a stack the back has
// taken; the back a stack at a time towards the front, the even image of a stack first.
int16_t TakeWallFront(GameState& state);
void AdvanceWallFront(GameState& state);
int16_t TakeWallBack(GameState& state);
void AdvanceWallBack(GameState& state);
// The image the back of the wall gives after `image`, and the image `steps` past `image` at the
// front, both within the 112 images.
int16_t NextBackImage(int16_t image);
int16_t FrontImageAfter(int16_t image, int steps);

}  // namespace hovk
