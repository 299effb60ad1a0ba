// The heartbeat's plug-in part: the plug-in's queued items, a pending hand result (perhaps
// after a treasure-box phase) and the one-second box countdown.
#pragma once

#include "core/Client.h"

namespace hovk {

// Runs once per tick while PluginPollOn is set.
void ServePlugin(Client& client);

}  // namespace hovk
