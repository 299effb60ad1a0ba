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

namespace MainForm {
// The main window closes: the whole client shuts down and the program ends.
void Form_Unload(Client& client);
}  // namespace MainForm

}  // namespace hovk
