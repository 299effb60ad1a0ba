// What the turn handlers share: the claim message, the pass that goes out once per offer, the
// own discard-turn test, and the claim buttons and countdown as the handlers show and hide them.
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "core/TileCode.h"

namespace hovk {

// A claim's tile as it travels: the code's 12 low bits, marked as a meld tile.
constexpr int16_t MeldTile(TileCode code) { return static_cast<int16_t>((code & 0xFFF) | TileFlagMeld); }

// Queues CmdClaim from the own seat with `op` and three parameters as given.
void SendClaim(Client& client, int16_t op, int16_t p1 = 0, int16_t p2 = 0, int16_t p3 = 0);
// Passes the current offer, unless a claim or pass has already gone out for it.
void PassOnce(Client& client);

// The hand size says the own seat is to discard: 3k + 2 concealed tiles, counting the
// correction KongAdjust(0).
bool OwnDiscardDue(const GameState& state);

// The own standing tile cell, 48 x 78 design pixels, which the choosers are sized from.
void SetOwnStandingCell(GameState& state);

// Claim button `button` takes its normal (grey) or its lit picture.
void ShowClaimButtonPicture(Client& client, int button, bool lit);
// Hides claim buttons `first` .. `last`.
void HideClaimButtons(Client& client, int first = 0, int last = 4);
// The countdown's clock and digits leave the table; the countdown itself is not touched.
void HideTurnCountdown(Client& client);

// The hu picture that the ting button shows once the own ready hand has been shown the bao tile.
inline constexpr int16_t HuPicture = 151;

}  // namespace hovk
