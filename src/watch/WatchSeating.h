// Seating a watched table once the four players' profiles are in.
#pragma once

#include "core/Client.h"

namespace hovk {

// Seats the four stored profiles of a watched table at their places.
void ArrangeSpectatorSeats(Client& client);

}  // namespace hovk
