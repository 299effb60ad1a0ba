// The wealth multiplier's label beside its picture, as the waiting notice and the player info
// show it.
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "core/ReceivedMessage.h"

namespace hovk {

// The little-endian rate at `offset`; a rate past the signed 32-bit range is taken as the
// largest one rather than wrapping to a negative multiplier.
int32_t ReadWealthRate(const ReceivedMessage& message, int offset);
// The label's size and place follow the number's width; on the small layout it sits a fixed
// distance below the picture, which is already laid out for that scale.
void PlaceWealthLabel(Client& client, int32_t shown_rate);
void ShowWealth(Client& client, bool on);

}  // namespace hovk
