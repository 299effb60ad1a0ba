// What the pointer shows on the table: a player's card over the seat's portrait, name, coins or
// level, the plug-in's video over the own prop label, the multipliers' tips, and the return to
// the bare table that puts all of it away again.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

namespace MainForm {
// The card of seat `index` (0..3), unless a card is on show already or the seat is empty.
void Tou_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
void Nid_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
void Level_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
void Cash_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
// x and y in the main window's twips.
void Proponeself_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y);
// The pointer back on the bare table, x and y in its pixels.
void Pic1_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y);
void imgLocation_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y);
void imgBeishu_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y);
void lblDifen_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y);
void Imgwealth_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y);
void lbwealth_MouseMove(Client& client, int16_t button, int16_t shift, float x, float y);
}  // namespace MainForm

// Connects the pointer's moves over the table, the seats and the tip controls to the handlers
// above; before the table's layout loads the seats' other elements.
void WireHoverCards(Client& client);

}  // namespace hovk
