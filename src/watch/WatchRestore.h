// The restore of a watched table whose hand is under way: the table message, then one hand
// message per seat, the fourth of which completes the table and starts live watching.
#pragma once

#include "core/Client.h"
#include "core/ReceivedMessage.h"

namespace hovk {

void OnWatchTable(Client& client, ReceivedMessage& message);
void OnWatchHand(Client& client, ReceivedMessage& message);

}  // namespace hovk
