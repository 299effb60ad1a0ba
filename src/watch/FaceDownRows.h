// The discard rows of a watched table: the face-down tiles of a hand joined in the middle, and
// the laying of one tile into a seat's rows that the watching view's discards share.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

// The wall image `position` images on from image 0, whatever the sign: on a crowded table the
// restore counts past the end of the wall and round again.
inline int16_t WallImage(long position) { return static_cast<int16_t>((position % 112 + 112) % 112); }

// The next wall image of a restore, counted from WallFront; the count moves on by one.
int16_t TakeRestoreImage(GameState& state);

// Lays `image` at the cursor of `seat`'s discard rows, as a played discard is filed, and moves
// the cursor on. A right-seat tile past the three rows the list holds is laid and counted but
// not listed, so that a claim taking it back leaves the listed tiles alone.
void LayIntoRowWatching(Client& client, int seat, Image& image);

// Lays each seat's WatchDiscardCounts entry of face-down tiles into its discard rows, taking
// the next images of the restore, until the restore's share of the wall is used up.
void LayFaceDownDiscardsWatching(Client& client);

}  // namespace hovk
