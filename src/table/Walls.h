// The four walls of a hand: 14 stacks of two tile images in front of each seat, and the tile
// cell sizes and seat anchors that the hand's layout starts from.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

// A design length times the scale, rounded to a whole pixel with halves going to the even
// neighbour (48 x 0.78125 = 37.5 gives 38).
int16_t WholePixels(int design, float scale);

// The tile cells of the walls by RelativeSeat: 36 x 50, 48 x 35, 30 x 36, 48 x 35 design pixels.
void SetWallTileCells(Client& client);

// Sizes and places MJ_Image(0..111) as the four walls (wall s is MJ_Image(28s .. 28s + 27),
// stack k the pair 28s + 2k over 28s + 2k + 1) and stacks them so that nearer tiles cover
// farther ones. Uses the cells SetWallTileCells leaves.
void LayOutWalls(Client& client);

// The hand and discard anchors of every seat for the coming hand.
void PlaceSeatAnchors(Client& client);

}  // namespace hovk
