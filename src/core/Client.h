// The one context every subsystem works on: shared game state, the loaded windows and the
// platform services. `main` makes one; each test makes a fresh one.
#pragma once

#include "core/GameState.h"
#include "platform/Forms.h"
#include "platform/Platform.h"

namespace hovk {

class Client {
public:
    explicit Client(Platform& platform) : platform(platform) {}
    ~Client() { forms.UnloadAll(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    EventLoop& loop() { return platform.loop(); }
    Clock& clock() { return platform.clock(); }

    Platform& platform;
    GameState state;
    Forms forms;
};

}  // namespace hovk
