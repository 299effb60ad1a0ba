// The lobby's window as every subsystem reaches it: the private message numbers both programs
// use, finding the window by its caption, posting to it, restoring and minimising it.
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
// Posts `message` with wParam and lParam 0 to a window already found.
void PostToLobby(Client& client, WindowHandle lobby, uint32_t message);
// Restores or minimises the lobby window. With a blank LobbyTitle nothing happens; a title
// that names no window ends the program: it is how the client ends once the lobby is gone.
void RestoreLobbyWindow(Client& client);
void MinimizeLobbyWindow(Client& client);

}  // namespace hovk
