// The dispatch frame. The command handlers join it as the dispatcher is built.
#include "dispatch/Dispatch.h"

#include "core/Commands.h"

namespace hovk {

void DispatchServerMessage(Client& client, CommandRecord& header) {
    GameState& state = client.state;
    // The stamp of the last message before a loss is what a reconnect login must carry, so the
    // answer to that login does not replace it.
    if (state.CurrentMessage[WireOffset::Command] != CmdReloginResult)
        state.SessionStamp = ReadSessionStamp(state.CurrentMessage);
    (void)header;
}

}  // namespace hovk
