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
}  // namespace MainForm

// The end of every tile press the tile click accepts: once the hand has a winner, turns up
// the face-down tile `index` when it is another seat's concealed kong or a wall tile whose face
// the server sent.
void RevealAfterHand(Client& client, int16_t index);

// Connects the clicks of the claim buttons and chooser images to their handlers.
void WireClaimControls(Client& client);

}  // namespace hovk
