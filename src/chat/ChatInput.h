// The chat box: typed lines to everyone or to one player, with the flood guard.
#pragma once

#include <cstdint>
#include <string>

#include "core/Client.h"
#include "core/WireMessage.h"

namespace hovk {

// Composes `typed` as a public or private line into OutgoingChat and fills `record` as a
// CmdChat of the own seat; the private prefix is then used up (PrivatePrefix empty). False,
// with nothing changed, when there is nothing to send (an empty text, or only the private
// prefix among blanks). Enter and the bar's Send button share it.
bool ComposeTypedLine(Client& client, const std::string& typed, CommandRecord& record);

// The chat box's keys and changes, the flood-guard timer and the portraits' clicks reach
// their handlers; the box takes Enter and Backspace only after its key handler.
void WireChatInput(Client& client);

namespace MainForm {
// Every key typed into the chat box, before the box acts on it: Enter sends, Backspace into
// the private prefix arms its removal.
void Chat_KeyPress(Client& client, int16_t& key_ascii);
// Every change of the box text.
void Chat_Change(Client& client);
// Reopens the flood guard.
void TimerChat_Timer(Client& client);
// A click on the portrait of seat 1..3 starts a private line to that player, or turns the one
// being typed to that player.
void Tou_Click(Client& client, int16_t index);
}  // namespace MainForm

}  // namespace hovk
