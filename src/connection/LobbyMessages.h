// The link with the lobby window: finding it by its caption, the private messages in both
// directions, restoring and minimising it, and the main window's procedure that takes the
// lobby's messages.
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "platform/LobbyLink.h"

namespace hovk {

inline constexpr uint32_t LobbyMsgEnter = 22;       // to us: connect and log in
inline constexpr uint32_t LobbyMsgConnected = 771;  // to us: leave the table if possible
inline constexpr uint32_t LobbyMsgLeft = 1024;      // to us: leave now; from us: we have left
inline constexpr uint32_t LobbyMsgBusy = 1125;      // to us: is a hand running? from us: yes
inline constexpr uint32_t LobbyMsgLoggingIn = 1126;
inline constexpr uint32_t LobbyMsgHandStart = 1127;

// The lobby window by LobbyTitle (kept in LobbyWindow); 0 when there is none, and always 0
// for a blank LobbyTitle.
WindowHandle FindLobbyWindow(Client& client);
// Posts `message` with wParam and lParam 0; nothing without a lobby window.
void PostLobbyMessage(Client& client, uint32_t message);
// Restores or minimises the lobby window. With a blank LobbyTitle nothing happens; a title
// that names no window ends the program: it is how the client ends once the lobby is gone.
void RestoreLobbyWindow(Client& client);
void MinimizeLobbyWindow(Client& client);

// The main window's procedure: the four lobby messages are handled here and answered 0;
// everything else goes on to OldWindowProc.
int32_t HandleLobbyMessage(Client& client, WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam);
// The main window's own procedure: restore and minimise.
int32_t MainWindowProc(Client& client, WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam);

}  // namespace hovk
