// What the notices that take players off the table share: the seat-change screen taken down,
// a vacated seat panel, the time of day as the ticker writes it, and the notice dialog.
#pragma once

#include <string>

#include "core/Client.h"

namespace hovk {

// Hides the seat-change screen and its page and disarms it; its caption timer keeps running
// harmlessly until the next screen or leaving the table stops it.
void HideSeatChangeScreen(Client& client);

// Empties the panel of position 1..3 and forgets its player: ready mark, portrait, name,
// coins and level, the account name, and what the profile says of the occupant.
void VacateSeatPanel(Client& client, int position);

// The local time of day as "9:5:7": hours, minutes and seconds without leading zeros.
std::string TickerTime(Client& client);

// Puts `text` into the notice dialog and shows it topmost, centred over the main window,
// without waiting for the player.
void ShowNoticeDialog(Client& client, const std::string& text);

}  // namespace hovk
