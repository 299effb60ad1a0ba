// Seating a watched table once the four players' profiles are in.
#pragma once

#include "core/Client.h"

namespace hovk {

// Seats the four stored profiles of a watched table around the watched player, who sits at the
// bottom; marks the dealer, places the wall cursors from the dice and fills every seat's panel
// and its names in the result and history windows.
void ArrangeSpectatorSeats(Client& client);

}  // namespace hovk
