// The error trap of the table routines that move tiles: once such a routine has begun to lay
// tiles out, a run-time error leaves the table in a state no later message can mend, so the
// lobby window is restored and the program ends.
#pragma once

#include <string>

#include "core/LobbyWindow.h"
#include "platform/Errors.h"

namespace hovk {

template <class Steps>
void EndOnRuntimeError(Client& client, const char* routine, Steps&& steps) {
    try {
        steps();
    } catch (const RuntimeError& error) {
        RestoreLobbyWindow(client);
        EndProgram(std::string("run-time error in ") + routine + ": " + error.what());
    }
}

}  // namespace hovk
