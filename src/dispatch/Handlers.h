// The handlers of the server's commands, one per command.
#pragma once

#include "core/Client.h"

namespace hovk {

void OnSeatName(Client& client, CommandRecord& header);
void OnNewHand(Client& client, CommandRecord& header);
void OnTableState(Client& client, CommandRecord& header);
void OnLogin(Client& client, CommandRecord& header);
void OnReloginResult(Client& client, CommandRecord& header);

}  // namespace hovk
