// The seat-change screen: the bar with its cycling caption and the waiting page under it, shown
// while the server draws new seats and hidden once the game starts or the table is left.
#pragma once

#include "core/Client.h"

namespace hovk {

// Shows the bar and the page in front of the table and starts the caption cycling from the
// first caption.
void ShowSeatChangeScreen(Client& client);
// The ready step's showing: the seats are drawn anew, so none of the four keeps its bit until
// the seat names come.
void ShowSeatChangeOnReady(Client& client);
// Hides the bar and the page; the caption timer and the screen's flags are the caller's.
void HideSeatChangeScreen(Client& client);

namespace MainForm {
// One step of the caption cycle; the first step after the start shows the first caption again.
void TimerShuffle_Timer(Client& client);
}  // namespace MainForm

}  // namespace hovk
