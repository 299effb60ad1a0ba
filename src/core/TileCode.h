// One tile as a byte: the high nibble a one-hot suit flag, the low nibble the rank; and the
// claim codes that travel as parameter 0 of a claim and as bits of an offered-claims mask.
#pragma once

#include <cstdint>

namespace hovk {

// 0 means no tile: an empty slot, or another seat's tile whose face we have not been told.
using TileCode = int16_t;

enum SuitFlag : int16_t {
    SuitFlowers = 0,  // ranks 1..8
    SuitHonours = 1,  // 1 East, 2 South, 3 West, 4 North, 5 Red, 6 Green, 7 White
    SuitBamboo = 2,
    SuitCharacters = 4,
    SuitDots = 8,
};

// Marker bits the client Ors onto the 12 low bits of the tiles it sends.
inline constexpr int16_t TileFlagMeld = 0x2000;     // the tiles of a claim
inline constexpr int16_t TileFlagDiscard = 0x4000;  // a discard

// Arithmetic on the signed value, truncating towards zero, as every caller expects.
constexpr int16_t TileSuitFlag(TileCode code) { return static_cast<int16_t>((code / 16) % 16); }
constexpr int16_t TileRank(TileCode code) { return static_cast<int16_t>(code % 16); }

// All but OpChiTing are also bits of the offered-operations mask of a turn offer.
enum ClaimOp : int16_t {
    OpPass = 1,
    OpChi = 4,
    OpPeng = 8,
    OpExposedKong = 16,
    OpConcealedKong = 32,
    OpAddedKong = 64,
    OpChiTing = 65,  // sent only
    OpHu = 128,
};

}  // namespace hovk
