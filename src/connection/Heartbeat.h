// The 50 ms heartbeat that drives all periodic work, and the 5-second keep-alive.
#pragma once

#include "core/Client.h"

namespace hovk {

namespace MainForm {
// One tick: at most one queued message sent, at most one received message decoded and
// dispatched, the login once the socket is up, the blinks, the countdowns, the connection
// watch, the bubbles and the plug-in. The timer is off while the tick runs.
void TimerBong_Timer(Client& client);
void TimerKeepAlive_Timer(Client& client);
// While the client has no connection (none opened, or the last one failed or was left), it
// looks for its lobby window as the connection watch does, and ends when it is gone.
void TimerLobbyWatch_Timer(Client& client);
}  // namespace MainForm

}  // namespace hovk
