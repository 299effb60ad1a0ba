// The one entry through which every message from the game server takes effect.
#pragma once

#include "core/Client.h"

namespace hovk {

// Runs the handler of the message in CurrentMessage, whose header is `header`.
void DispatchServerMessage(Client& client, CommandRecord& header);

}  // namespace hovk
