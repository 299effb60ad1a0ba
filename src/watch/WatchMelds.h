// The claimant's tiles on a watched table once a claim is confirmed: melds, kongs, added kongs
// and tiles laid aside, in the seat's records and on the table.
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "core/TileCode.h"

namespace hovk {

// The Red dragon: the server reports laying one aside as an added kong of it.
inline constexpr TileCode RedDragon = 0x15;
// Whether a claim's tile names the Red dragon: honours, rank 5, whatever its upper bits hold.
inline bool IsRedDragon(TileCode tile) { return ((tile / 16) & 0x0F) == SuitHonours && (tile & 0x0F) == TileRank(RedDragon); }

// Where meld slot `slot` of `seat` (RelativeSeat) stands in the meld cells now set, live or
// restored, so that an added kong's tile rises onto a restored peng as onto a claimed one.
struct MeldPoint {
    float left, top;
};
MeldPoint MeldPlace(const GameState& state, int seat, int slot);

// Lays out the claim `op` of `seat` (RelativeSeat) with the broadcast's tiles (Params(1), (3),
// (2)), with the meld cells of every seat already set, then restacks the side seats' rows;
// a claim code without a layout only restacks. Out-of-table slots and images raise the
// run-time error the caller's trap expects.
void LayClaimWatching(Client& client, int16_t op, int16_t seat, const FixedTable<int16_t, 3>& tiles);

// Paints the watched seat's concealed tiles from slot `from` on face up from their codes.
void RepaintWatchedRun(Client& client, int from);
// After the watched seat's codes have moved within its run: each of its concealed tiles from
// slot `from` on that shows a face shows its slot's code; a tile standing face down (a
// restored hand not yet sorted, a tile just drawn) stays so.
void RefreshWatchedFaces(Client& client, int from);

}  // namespace hovk
