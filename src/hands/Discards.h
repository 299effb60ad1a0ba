// The discard in the middle of the table: another seat's discard turned face up there, and the
// filing of the tile into its discarder's rows when the next tiles are given out.
#pragma once

#include <cstdint>
#include <string>

#include "core/Client.h"

namespace hovk {

// The part of a discard's voice clip name that names the tile: the voice suit (the suit flag
// with characters and dots exchanged) and the rank, in decimal.
std::string VoiceSuitAndRank(TileCode tile);

// A discard the server announced: stops the turn countdown, calls the tile out in the
// discarder's voice, and for another seat turns that seat's last concealed tile face up in the
// middle; for the own seat (whose tile the click already put there) only the records of the
// middle tile are written. `tile` 0 only records that no tile was discarded. `image` is not
// read.
void ShowOtherDiscard(Client& client, uint8_t seat_bit, TileCode tile, int16_t image);

// Moves the discard standing in the middle into its discarder's row, before the seat with
// `receiver_seat_bit` gets `count` tiles (1 a draw, which first pauses 0.4 s). Nothing happens
// while SkipDiscardFiling is set or no discard is pending; the own discard is filed only when
// the right seat is the one to get tiles.
void FileMiddleDiscard(Client& client, uint8_t receiver_seat_bit, int count);

// Whether a tile going into the right seat's rows is hidden while it moves.
enum class RightRowMove { Hidden, Shown };

// Lays `image` at the cursor of `seat`'s discard rows, at the cell size the caller set, stacks
// it (own and right seat behind, the others in front), and moves the cursor on, starting a new
// row after eight tiles. A right-seat tile is recorded and its rows restacked.
void LayIntoRow(Client& client, int seat, Image& image, RightRowMove move);

}  // namespace hovk
