// The watching view's tile order and the one wall tile a restored table shows face up.
#pragma once

#include <cstdint>
#include <span>

#include "core/Client.h"

namespace hovk {

// Sorts codes[0 .. n - 1] in place into hand order (dots, characters, bamboo, honours, flowers,
// each by rank); fewer than two codes stay as they are. An n beyond the codes is a run-time
// error, which restores the lobby window and ends the program.
void SortTileCodesWatching(Client& client, std::span<TileCode> codes, uint8_t n);

// Lays ShownWallTile face up in MJ_Image(`image`), over the wall tile at the back cursor, in
// the size and view of that tile's wall. A code that names no tile is not shown.
void ShowWallTileWatching(Client& client, int16_t image);

}  // namespace hovk
