// The shell's small windows as the table code shows and hides them: the quit dialog `frmExit`,
// the server's notice `frmOtherExit` and the player card `Information`. Their buttons and fields join with the shell.
#pragma once

#include <string>

#include "core/Client.h"

namespace hovk {

class FrmExitForm : public Form {
public:
    FrmExitForm();
    // The warning that leaving a running hand costs points.
    Label Label2;
};

// The notice with which the server ended this client's game.
class FrmOtherExitForm : public Form {
public:
    FrmOtherExitForm();
    Label Label1;  // the notice
};

class InformationForm : public Form {
public:
    InformationForm();
};

// Loaded hidden on first use. The quit dialog shows no background while the seat-change screen
// is up.
FrmExitForm& frmExit(Client& client);
FrmOtherExitForm& frmOtherExit(Client& client);
InformationForm& Information(Client& client);

// The server's notice that this client's game is over: its text, above every other window and
// centred over the table. It stays open for the player's answer.
void ShowOtherExitNotice(Client& client, const std::string& text);

}  // namespace hovk
