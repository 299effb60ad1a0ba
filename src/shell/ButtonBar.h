// The nine buttons under the table: chat, ready or leave, the history, settings, result and
// round windows, the rules page.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

namespace MainForm {
// A press of bar button `index` (BarSend .. BarExit); the frame's close and minimise glyphs
// come here as BarExit and BarHide.
void AnNiu_Click(Client& client, int16_t index);
// The pointer over bar button `index`: lights it once per hover and gives its tip.
void AnNiu_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
// A click on the bare table.
void Pic1_Click(Client& client);
}  // namespace MainForm

}  // namespace hovk
