// The hands laid open at the end of a hand, as the server reveals the other seats' tiles.
#pragma once

#include <array>
#include <cstdint>

#include "core/Client.h"

namespace hovk {

// Files up to four revealed tiles of the seat with `seat_bit` into its face-down slots and its
// RevealedTiles rows, entries(3) first; the low byte of each entry is the tile. Once no other
// seat has a face-down tile left, lays the table open: the own hand face up lying (sorted and
// squeezed when watching), every other hand sorted face up in its own view, and a winner's
// discard beside the hand that lacks it. A message for the own seat only sets the cell sizes.
void RevealSeatTiles(Client& client, uint8_t seat_bit, const std::array<int16_t, 6>& entries);

}  // namespace hovk
