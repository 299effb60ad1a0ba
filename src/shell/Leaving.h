// Leaving the table and shutting the client down.
#pragma once

#include "core/Client.h"

namespace hovk {

// Tells the server we leave (while connected) and stops the periodic work; waits 0.4 s
// (0.8 s after a reconnection) so the message is out before the caller closes the socket.
void LeaveTable(Client& client);
// Resets everything of the table and the connection: socket closed, seats and players
// cleared, result windows emptied, history file deleted, plug-in stopped, window minimised.
// The client then idles until the lobby orders a new connection.
void CloseSession(Client& client);

// Ends the reconnection, if one runs, and forbids the next: every leave and the lobby's order
// to connect afresh end it, so that no attempt takes the player back to a table they left, or
// closes or replaces the connection of a new login.
void EndReconnection(Client& client);

// What every way off the table resets after the leave message: the connection, the seats and
// the table, which the next stay lays again.
void ResetTableAndSession(Client& client);
// Hands the screen back to the lobby: this window minimised and the lobby's restored. Without
// a lobby window there is nothing to go back to, and the program ends.
void ReturnToLobby(Client& client);

// The whole client's shut-down: the window procedure put back, sound stopped, every window
// and bubble unloaded, the plug-in told and released. Form_Unload and the ends that unload the
// main window run it, and then end the program each with its own reason.
void ShutDownWindows(Client& client);

namespace MainForm {
// The main window closes: the whole client shuts down and the program ends normally.
[[noreturn]] void Form_Unload(Client& client);
}  // namespace MainForm

}  // namespace hovk
