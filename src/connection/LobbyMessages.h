// The main window's procedure that takes the lobby's orders (the lobby window itself, its
// message numbers and the calls that reach it are in core/LobbyWindow.h).
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "core/LobbyWindow.h"
#include "platform/LobbyLink.h"

namespace hovk {

// The main window's procedure: the four lobby messages are handled here and answered 0;
// everything else goes on to OldWindowProc.
int32_t HandleLobbyMessage(Client& client, WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam);
// The main window's own procedure: restore and minimise.
int32_t MainWindowProc(Client& client, WindowHandle window, uint32_t message, uint32_t wparam, uint32_t lparam);

}  // namespace hovk
