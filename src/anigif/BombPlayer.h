// The table's one animated-GIF player, `bombPlayer`, as the rest of the table reads it.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

// 0 stopped, 1 playing, 2 paused.
int16_t BombPlayerAction(Client& client);

}  // namespace hovk
