// The one context every subsystem works on: shared game state, the loaded windows and the
// platform services. `main` makes one; each test makes a fresh one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/GameState.h"
#include "core/MainWindow.h"
#include "platform/Forms.h"
#include "platform/LobbyLink.h"
#include "platform/Platform.h"

namespace hovk {

class Client {
public:
    explicit Client(Platform& platform) : platform(platform), lobby_link(platform.loop()) {}
    ~Client() { forms.UnloadAll(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    EventLoop& loop() { return platform.loop(); }
    Clock& clock() { return platform.clock(); }

    // The main window, loaded on first use (start-up loads it).
    MainWindow& Main() {
        return forms.Get<MainWindow>([this] { return std::make_unique<MainWindow>(loop()); });
    }

    Platform& platform;
    GameState state;
    Forms forms;
    // Window messages to and from the lobby program, and the one-copy-per-user lock.
    LobbyLink lobby_link;
    RunningCopyLock running_copy_lock;
    // Makes the lobby plug-in from its library file, null with a reason when it cannot; empty
    // means the library is opened for real. Tests put their own plug-ins in its place.
    std::function<std::unique_ptr<PropPlugin>(const std::string& path, std::string& reason)> plugin_source;
};

}  // namespace hovk
