// The dispatch frame: the session stamp, then one handler per command. Commands whose
// handlers are not here yet are consumed without effect.
#include "dispatch/Dispatch.h"

#include "core/Commands.h"
#include "dispatch/Handlers.h"

namespace hovk {

void DispatchServerMessage(Client& client, CommandRecord& header) {
    GameState& state = client.state;
    // The stamp of the last message before a loss is what a reconnect login must carry, so the
    // answer to that login does not replace it.
    if (state.CurrentMessage[WireOffset::Command] != CmdReloginResult)
        state.SessionStamp = ReadSessionStamp(state.CurrentMessage);
    switch (header.Command) {
        case CmdSeatName: OnSeatName(client, header); break;
        case CmdNewHand: OnNewHand(client, header); break;
        case CmdTableState: OnTableState(client, header); break;
        case CmdLogin: OnLogin(client, header); break;
        case CmdReloginResult: OnReloginResult(client, header); break;
        default: break;
    }
}

}  // namespace hovk
