// What the notices that take players off the table share: an emptied seat panel, the time of
// day as the ticker writes it, the notice dialog and the end of watching.
#pragma once

#include <string>

#include "core/Client.h"

namespace hovk {

// The seat panel of position 1..3 emptied of its player, and the newer ticker line with it;
// the account, title and voice stay in the profile for whoever reads them until the next
// player sits down.
void ClearSeatPanel(Client& client, int position);

// "h:m:s" of the local time of day, without leading zeros.
std::string TimeOfDay(Client& client);

// The notice stays open after the handler: its buttons decide whether the player goes back to
// the lobby or stays at the table.
void ShowExitNotice(Client& client, const std::string& text);

// A watching client has nothing left to watch once a player is gone.
[[noreturn]] void EndWatching(Client& client);

}  // namespace hovk
