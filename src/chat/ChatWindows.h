// The chat-history window `Talk` and the quick-phrase window `huifu`.
#pragma once

#include <string>

#include "core/Client.h"

namespace hovk {

class TalkForm : public Form {
public:
    TalkForm();
    ListBox Text1;  // the history, one display line per entry
};

class HuifuForm : public Form {
public:
    HuifuForm();
    // The own quick phrases of list 1 and list 2; entry n - 1 is phrase number n.
    ListBox List1;
    ListBox List2;
};

// Loaded hidden on first use.
TalkForm& Talk(Client& client);
HuifuForm& huifu(Client& client);

// Keeps `form` above every other window, or lets it go back among them.
void SetFormTopmost(Form& form, bool on_top);

// Adds a system line to the history (wrapped at 44 columns) and the ticker; the caller's
// text is left holding the ticker's first 45 characters.
void ShowSystemMessage(Client& client, std::string& text);

}  // namespace hovk
