// A confirmed claim of any seat, as the server broadcasts it.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

// Takes in the claim `op` of the seat with `seat_bit`: its three tile codes (Params(1), (3)
// and (2) of the broadcast) and the byte at offset 17. For now it records the claimant's
// RelativeSeat, the tiles and the byte; the announcement and the melds are not shown yet.
void ApplyClaimResult(Client& client, int16_t op, uint8_t seat_bit, FixedTable<int16_t, 3>& tiles, int16_t& extra);

}  // namespace hovk
