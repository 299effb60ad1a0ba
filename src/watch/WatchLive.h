// The watched table in play: every deal, draw, discard and confirmed claim the server reports,
// shown with the watching view's own layout in place of the playing client's.
#pragma once

#include <array>
#include <cstdint>

#include "core/Client.h"

namespace hovk {

// Gives `count` wall tiles to the seat with `seat_bit` (1 a draw, anything else a deal batch,
// always from the front of the wall), each laid as a standing back in the seat's hand row.
// A deal batch's codes are tiles[0 .. count - 1], a draw's is tiles[3]; only the watched
// seat's codes are recorded, and only their low bytes. A draw after a kong or a tile laid
// aside comes from the back of the wall. A tile that does not fit the table (a flood of draws
// to one seat) restores the lobby window and ends the program.
void DealOrDrawTileWatching(Client& client, uint8_t seat_bit, int count, const std::array<int16_t, 6>& tiles);

// The discard `tile` of the seat with `seat_bit`: called out in the discarder's voice, shown
// enlarged in the middle for a second once the table is live, then laid into the discarder's
// row on the image of its last concealed tile. Tile 0 changes nothing.
void ShowDiscardWatching(Client& client, uint8_t seat_bit, TileCode tile);

// A confirmed claim `op` of the seat with `seat_bit`, with the broadcast's tiles in the order
// Params(1), Params(3), Params(2): another seat's claim on a live table is announced for two
// seconds (bubble, claim word, voice), the first win of the hand marks the result window's
// names, and the claimant's tiles are laid out as a meld or aside.
void ApplyClaimResultWatching(Client& client, int16_t op, uint8_t seat_bit, const FixedTable<int16_t, 3>& tiles);

// Lays `image` as a standing back in slot `slot` of `seat`'s hand row (RelativeSeat), at the
// seat's standing cell, and stacks it as that row needs.
void LayStandingTileWatching(Client& client, int seat, int slot, int16_t image);

}  // namespace hovk
