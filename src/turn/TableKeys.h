// The main window's keys: F1 hides the game, Esc opens or closes the quit dialog, Alt then C
// opens the chat history, and F1..F6 also go to the lobby plug-in. The window previews every
// key; then the chat box handles it while it has the focus, else the table picture.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

namespace MainForm {
// The window's preview of every key: F1..F6 to the plug-in (only F1 while the chat box has
// the focus, which passes F2..F6 itself).
void Form_KeyDown(Client& client, int16_t key_code, int16_t shift);
void Chat_KeyDown(Client& client, int16_t key_code, int16_t shift);
void Chat_GotFocus(Client& client);
void Chat_LostFocus(Client& client);
// The small layout's table picture: as Pic1_KeyDown, but a failing step is skipped, Esc tells
// the plug-in nothing, and the chat box takes the focus after any other key.
void Pic2_KeyDown(Client& client, int16_t key_code, int16_t shift);
}  // namespace MainForm

// Gives the main window key preview and connects its key and focus events to the handlers.
void WireKeys(Client& client);

}  // namespace hovk
