// Start-up: the main window's load, which does everything in one pass (the one-copy check,
// the window size and layout scale, start values, sound and pictures, the command line, the
// login message, the first connection, and the lobby link), and the program's run.
#pragma once

#include <string>

#include "core/Client.h"
#include "platform/Errors.h"

namespace hovk {

inline constexpr char PlatformLobbyTitle[] = "Brellwick山庄";

namespace MainForm {
void Form_Load(Client& client);
}  // namespace MainForm

// Reads the lobby's command line into the settings: fifteen fields, each ended by "$"; a
// line that does not end with "$" watches a table. A field that is missing, not a number or
// out of range reads as empty or 0; a port of the connection the line asks for that is not
// one from 1 to 65535 is said on standard error, naming its field.
void ReadCommandLine(Client& client, const std::string& line);
// The login as it goes on the wire: command 18, the name from 16, the credential from 32.
void BuildLoginMessage(Client& client);
// Connects straight to the game server; the heartbeat sends the login once the socket is up.
void ConnectDirectly(Client& client);

// Loads the main window and runs the loop until the program ends; returns how it ended. A
// run-time error that reaches the loop restores the lobby window and ends the program too.
ProgramEnd RunClient(Client& client);
// Says why an abnormal end happened, one line `hovk: <reason>` on standard error, and gives
// the exit status; the normal close says nothing.
int ReportProgramEnd(const ProgramEnd& end);

}  // namespace hovk
