// The player's turn: the automatic play of a timed-out turn, the chooser clicks and the keys.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

// Plays a timed-out turn by the fixed rule: passes an open claim offer, discards when due.
void AutoPlayOnTimeout(Client& client);

namespace MainForm {
// Takes choice `index` of the open chi or ting chooser.
void Chi_Click(Client& client, int16_t index);
// The table's key handler; F1 (112) is the hide key.
void Pic1_KeyDown(Client& client, int16_t key_code, int16_t shift);
// A mouse press on tile image `index`: the own discard, or a right-press pass; then the
// after-hand reveal. `button` is 1 left, 2 right, 4 middle.
void MJ_Image_MouseDown(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
// The mouse over tile image `index`: lifts the own concealed tile under it.
void MJ_Image_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
// A mouse release over the table (Pic2: the small-layout table): a right release passes.
void Pic1_MouseUp(Client& client, int16_t button, int16_t shift, float x, float y);
void Pic2_MouseUp(Client& client, int16_t button, int16_t shift, float x, float y);
}  // namespace MainForm

// The end of every tile press the tile click accepts: once the hand has a winner, turns up
// the face-down tile `index` when it is another seat's concealed kong or a wall tile whose face
// the server sent.
void RevealAfterHand(Client& client, int16_t index);

// Connects the tile images' presses and moves and the table pictures' releases to their
// handlers.
void WireTileInput(Client& client);

// Connects the clicks of the claim buttons and chooser images to their handlers.
void WireClaimControls(Client& client);

}  // namespace hovk
