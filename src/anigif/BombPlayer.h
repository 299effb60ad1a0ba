// The table's one animated-GIF player, `bombPlayer`, as the rest of the table reads and sets it.
#pragma once

#include <cstdint>

#include "anigif/ucAniGIF.h"
#include "core/Client.h"

namespace hovk {

// The player on the table picture Pic1, made hidden and empty on first use.
ucAniGIF& BombPlayer(Client& client);

// 0 stopped, 1 playing, 2 paused.
int16_t BombPlayerAction(Client& client);

// The player as a control of the table picture: shown or hidden, and its rectangle in pixels.
void SetBombPlayerVisible(Client& client, bool visible);
void MoveBombPlayer(Client& client, float left, float top, float width, float height);
// Setting its animation to nothing: the stored animation goes and the player redraws empty.
void ClearBombPlayerAnimation(Client& client);

}  // namespace hovk
