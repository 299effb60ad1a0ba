// The shell's small windows as the table code shows and hides them: the quit dialog `frmExit`,
// the server's notice `frmOtherExit` and the player card `Information`.
#pragma once

#include <string>

#include "core/Client.h"
#include "platform/ControlArray.h"

namespace hovk {

class FrmExitForm : public Form {
public:
    FrmExitForm();
    // The warning that leaving a running hand costs points.
    Label Label2;
    Label Label1;  // the question
    Image pbCloseMe;  // leave
    Image pbCancel;   // stay
};

// The notice with which the server ended this client's game.
class FrmOtherExitForm : public Form {
public:
    FrmOtherExitForm();
    Label Label1;  // the notice
    Image imgOK;      // leave
    Image imgCancel;  // stay; the start button leaves later
};

// The player card: a caption and a value on each of its nine rows.
class InformationForm : public Form {
public:
    InformationForm();
    Label Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9;
    // Name, gender, place, points, credit, logins, drops, wins, losses.
    ControlArray<Label> Inf;
};

// Loaded hidden on first use, translucent, their buttons wired. The quit dialog shows no
// background while the seat-change screen is up. Both dialogs unload themselves when answered,
// so the next use loads them afresh.
FrmExitForm& frmExit(Client& client);
FrmOtherExitForm& frmOtherExit(Client& client);
InformationForm& Information(Client& client);

// The server's notice that this client's game is over: its text, above every other window and
// centred over the table. It stays open for the player's answer.
void ShowOtherExitNotice(Client& client, const std::string& text);

// Opens the quit dialog centred over the main window and above every other window, with the
// warning while the player's own hand runs; closes it when it is open.
void ToggleQuitDialog(Client& client);

// The dialogs' buttons (the forms' own names are taken by the functions that load them).
namespace FrmExit {
void pbCloseMe_Click(Client& client);
void pbCancel_Click(Client& client);
}  // namespace FrmExit

namespace FrmOtherExit {
void imgOK_Click(Client& client);
void imgCancel_Click(Client& client);
}  // namespace FrmOtherExit

}  // namespace hovk
