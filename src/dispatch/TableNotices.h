// What the notices that take players off the table share: an emptied seat panel and the end
// of watching.
#pragma once

#include "core/Client.h"

namespace hovk {

// The seat panel of position 1..3 emptied of its player, and the newer ticker line with it;
// the account, title and voice stay in the profile for whoever reads them until the next
// player sits down.
void ClearSeatPanel(Client& client, int position);

// A watching client has nothing left to watch once a player is gone.
[[noreturn]] void EndWatching(Client& client);

}  // namespace hovk
