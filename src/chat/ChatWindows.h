// The chat-history window `Talk` and the quick-phrase window `huifu`.
#pragma once

#include <string>

#include "core/Client.h"

namespace hovk {

// Measured in pixels inside; its picture is the whole face.
class TalkForm : public Form {
public:
    TalkForm();
    ListBox Text1;  // the history, one display line per entry
    Label Label1;   // the strip along the top: a click closes the window
};

// Measured in twips inside; its picture is the whole face.
class HuifuForm : public Form {
public:
    HuifuForm();
    // The own quick phrases of list 1 and list 2; entry n - 1 is phrase number n. They lie on
    // top of each other, one visible at a time.
    ListBox List1;
    ListBox List2;
    Label Label1;  // the strip along the top: a click hides the window
};

// Loaded hidden on first use; huifu reads its phrases then.
TalkForm& Talk(Client& client);
HuifuForm& huifu(Client& client);

// Keeps `form` above every other window, or lets it go back among them.
void SetFormTopmost(Form& form, bool on_top);
// Gives the window a constant opacity, 0 (invisible) to 255 (opaque). A level outside that
// range changes nothing and gives false.
bool SetWindowAlpha(Form& form, int level);
// The history and the quick phrases are drawn slightly see-through over the table.
void SetSmallWindowOpacity(Form& form);

// Puts a small window over the lower part of the table, in screen twips; the small layout
// moves it further up and left. The history and the quick phrases both sit there.
void PlaceOverTableBottom(Client& client, Form& form);

// Shows the chat history on top of the other windows, over the table.
void OpenChatHistory(Client& client);
// Hides a shown chat history, opens a hidden one.
void ToggleChatHistory(Client& client);

// Follows Alt and C, shared by the table and the history: true, with both forgotten again,
// when this key completes the pair; any other key breaks it off.
bool TalkHotkeyCompleted(Client& client, int16_t key_code);

// Adds a system line to the history (wrapped at 44 columns) and the ticker; the caller's
// text is left holding the ticker's first 45 characters.
void ShowSystemMessage(Client& client, std::string& text);

// The chat history's event handlers.
namespace TalkWindow {
void Form_Load(Client& client);
void Label1_Click(Client& client);
// Alt and C in either order, with no other key between, hide the window.
void Text1_KeyDown(Client& client, int16_t key_code, int16_t shift);
}  // namespace TalkWindow

namespace MainForm {
// The chat label and either ticker line toggle the chat history.
void Lbchat_Click(Client& client);
void Sysmsg_Click(Client& client, int16_t index);
}  // namespace MainForm

// Wires the chat label's and the ticker's clicks and the place bar's phrase buttons.
void WireChatWindows(Client& client);

}  // namespace hovk
