// A confirmed claim of any seat, as the server broadcasts it.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

// Shows the claim `op` of the seat with `seat_bit`, with its three tile codes (Params(1), (3)
// and (2) of the broadcast) and the byte at its offset 17 (`extra`, read by the kongs). Every
// call sets the meld cells and records the claimant's RelativeSeat and the tiles; another
// seat's claim gets its bubble and claim word beside that seat, every claim its voice while
// sound is on (a win's variant from bytes 14 and 15 of CurrentMessage). Then the meld is laid
// out, the hand's first win is recorded and the claimant's side column restacked; a run-time
// error from the layout on restores the lobby window and ends the program.
void ApplyClaimResult(Client& client, int16_t op, uint8_t seat_bit, FixedTable<int16_t, 3>& tiles, int16_t& extra);

// Shows a claim bubble, placed by the caller, with the claim word image lying over it.
void ShowBubbleAndWord(MainWindow& main, Image& bubble);

}  // namespace hovk
