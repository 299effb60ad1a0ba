// The chat box: typed lines to everyone or to one player, with the flood guard.
#pragma once

#include <cstdint>
#include <string>

#include "core/Client.h"
#include "core/WireMessage.h"

namespace hovk {

// Composes `typed` as a public or private line into OutgoingChat and fills `record` as a
// CmdChat of the own seat; false, with nothing changed, when there is nothing to send (an
// empty text, or only the private prefix among blanks). Enter and the bar's Send button share it.
bool ComposeTypedLine(Client& client, const std::string& typed, CommandRecord& record);

namespace MainForm {
// Every key typed into the chat box, before the box acts on it: Enter sends, Backspace into
// the private prefix arms its removal.
void Chat_KeyPress(Client& client, int16_t& key_ascii);
// Every change of the box text.
void Chat_Change(Client& client);
// Reopens the flood guard.
void TimerChat_Timer(Client& client);
}  // namespace MainForm

}  // namespace hovk
