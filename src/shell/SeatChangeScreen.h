// The seat-change screen: the bar with its cycling caption and the waiting page under it, shown
// while the server draws new seats and hidden once the game starts or the table is left.
#pragma once

#include "core/Client.h"

namespace hovk {

// Shows the bar and the page in front of the table and starts the caption cycling from the
// first caption.
void ShowSeatChangeScreen(Client& client);
// Hides the bar and the page; the caption timer and the screen's flags are the caller's.
void HideSeatChangeScreen(Client& client);

}  // namespace hovk
