// The 50 ms heartbeat that drives all periodic work, and the 5-second keep-alive.
#pragma once

#include <string>

#include "core/Client.h"

namespace hovk {

// How long the login may go unanswered before the client says so; it keeps waiting.
inline constexpr int LoginAnswerWaitMs = 30'000;

// The login (or the reconnect login) has gone out: one line on standard error says so if its
// answer has not come LoginAnswerWaitMs later, while the connection is still up.
void WatchForLoginAnswer(Client& client);
// The game server's address as the lines about its connection name it, "host:port".
std::string ServerAddressText(const GameState& state);

namespace MainForm {
// One tick: at most one queued message sent, at most one received message decoded and
// dispatched, the login once the socket is up, the blinks, the countdowns, the connection
// watch, the bubbles and the plug-in. The timer is off while the tick runs.
void TimerBong_Timer(Client& client);
void TimerKeepAlive_Timer(Client& client);
// While the client has no connection (none opened, or the last one failed or was left), it
// looks for its lobby window as the connection watch does, and ends when it is gone.
void TimerLobbyWatch_Timer(Client& client);
void TimerLoginAnswer_Timer(Client& client);
}  // namespace MainForm

}  // namespace hovk
