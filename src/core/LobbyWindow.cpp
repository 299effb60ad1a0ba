// Reaching the lobby's window.
#include "core/LobbyWindow.h"

#include "core/SharedRoutines.h"
#include "platform/Errors.h"

namespace hovk {

namespace {

void SendSystemCommand(Client& client, uint32_t command) {
    const std::string title = Trim(client.state.LobbyTitle);
    // A blank title returns before LobbyWindow is touched, so the handle stored earlier stays,
    // whereas FindLobbyWindow resets it to 0.
    if (title.empty()) return;
    const WindowHandle lobby = client.lobby_link.FindWindowA(title);
    // Stored before the test, so a failed search replaces the old handle with 0 before EndProgram
    // is called.
    client.state.LobbyWindow = lobby;
    if (lobby == 0) EndProgram("the lobby window \"" + title + "\" is gone");
    client.lobby_link.SendMessageA(lobby, WmSysCommand, command, 0);
}

}  // namespace

WindowHandle FindLobbyWindow(Client& client) {
    const std::string title = Trim(client.state.LobbyTitle);
    // Searches anew on each call instead of reusing the stored handle.
    client.state.LobbyWindow = title.empty() ? 0 : client.lobby_link.FindWindowA(title);
    return client.state.LobbyWindow;
}

void PostToLobby(Client& client, WindowHandle lobby, uint32_t message) {
    client.lobby_link.PostMessageA(lobby, message, 0, 0);
}

void PostLobbyMessage(Client& client, uint32_t message) {
    // The lookup updates LobbyWindow even when it finds nothing and no message is posted.
    if (WindowHandle lobby = FindLobbyWindow(client)) PostToLobby(client, lobby, message);
}

void RestoreLobbyWindow(Client& client) { SendSystemCommand(client, ScRestore); }

void MinimizeLobbyWindow(Client& client) { SendSystemCommand(client, ScMinimize); }

}  // namespace hovk
