// The handlers of the server's commands, one per command.
#pragma once

#include "core/Client.h"
#include "core/ReceivedMessage.h"

namespace hovk {

void OnSeatName(Client& client, ReceivedMessage& message);
void OnNewHand(Client& client, ReceivedMessage& message);
void OnTableState(Client& client, ReceivedMessage& message);
void OnLogin(Client& client, ReceivedMessage& message);
void OnReloginResult(Client& client, ReceivedMessage& message);

}  // namespace hovk
