// A confirmed claim.
#include "hands/ClaimResult.h"

namespace hovk {

void ApplyClaimResult(Client& client, int16_t, uint8_t seat_bit, FixedTable<int16_t, 3>& tiles, int16_t& extra) {
    GameState& state = client.state;
    state.ClaimantSeat = RelativeSeat(state.SeatHands, seat_bit);
    state.ClaimTiles = tiles;
    state.ReceivedClaimExtra = extra;
}

}  // namespace hovk
