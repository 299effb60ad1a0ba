// The nine buttons under the table: chat, ready or leave, the history, settings, result and
// round windows, the rules page.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

// Ready for the next hand, as Start and the end of the ready countdown send it: the table reset
// for the hand unless it is already, the ready message queued, and the seat-change screen shown
// when a seat change was announced and the screen prepared.
void SendReadyForNextHand(Client& client);

// Every lit bar button but `except` (-1 none) back to its normal picture.
void DimLitBarButtons(Client& client, int except = -1);

namespace MainForm {
// A press of bar button `index` (BarSend .. BarExit); the frame's close and minimise glyphs
// come here as BarExit and BarHide.
void AnNiu_Click(Client& client, int16_t index);
// The pointer over bar button `index`: lights it once per hover and gives its tip.
void AnNiu_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
// A click on the bare table.
void Pic1_Click(Client& client);
}  // namespace MainForm

// Connects the bar's buttons, the table's click and the seat-change captions to their handlers;
// before the table's layout loads the bar's other buttons.
void WireButtonBar(Client& client);

}  // namespace hovk
