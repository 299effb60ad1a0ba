// The layout branches of a confirmed claim. ApplyClaimResult runs one of them after its
// announcement, with ClaimantSeat, ClaimTiles and the meld cells of every seat set, and under
// its error trap: a run-time error in a branch ends the program.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

// OpChi or OpPeng: the claimant's two tiles and the discard in the middle become a meld.
void LayChiOrPengMeld(Client& client, int16_t op);

// A chi or peng whose tiles are not staged by the claim's sender: the seat's first two concealed
// tiles and the image DiscardImage names take the meld slots up to MeldEnd, the run's third
// tile moves behind the run, and the run's counters move on; MeldEnd is left to the layout.
// Only a peng's tiles are known, so only a peng writes its states and `tiles` as its codes.
void TakeMeldSlots(GameState& state, SeatHand& hand, int16_t op, const FixedTable<int16_t, 3>& tiles);

// The own seat's confirmed chi and peng, on the meld slots the claim's sender staged and before
// the seat's counters move on: the meld laid face up, the concealed row closed up behind it.
// A chi's pair is own slots p < q (ChiOptions(0) and (1)); a peng looks for its pair of
// tiles[0] (whose low byte alone is kept) in the row.
void LayOwnChiMeld(Client& client, int16_t p, int16_t q, const FixedTable<int16_t, 3>& tiles);
void LayOwnPengMeld(Client& client, FixedTable<int16_t, 3>& tiles);

// OpExposedKong or OpConcealedKong. `extra` is the claim's byte 17: how many of the group's
// meld tiles do not come from the concealed run; another seat's value above 4 is lowered to 4.
void LayKongMeld(Client& client, int16_t op, int16_t& extra);

// The own seat's confirmed kongs, laid out before its counters change: the three meld slots as
// the claim sender staged them, the fourth tile on top, and the concealed run closed up.
// `first` is the own slot of the group's first tile (KongOptions(0)), `tiles` the claim's codes.
void LayOwnExposedKong(Client& client, int16_t first, const FixedTable<int16_t, 3>& tiles);
void LayOwnConcealedKong(Client& client, int16_t first, const FixedTable<int16_t, 3>& tiles);

// OpAddedKong: the fourth tile raised over the claimant's peng; `extra` as for a kong.
void LayAddedKong(Client& client, int16_t extra);

// Closes the gap the own concealed tile in slot `k` leaves when it goes onto a peng, before the
// own ConcealedCount is lowered; the run's last tile, which stands apart, closes up to the rest.
void LayOwnAddedKong(Client& client, int16_t k);

}  // namespace hovk
