// The dispatch frame: the session stamp, then one handler per command. This is the second half
// of a message's one path: the heartbeat has had it decoded by DecodeReceivedMessage
// (connection/Receiving.cpp), which already took the seat names, the ting offer and chat
// lines, before it comes here.
#include "dispatch/Dispatch.h"

#include "dispatch/Handlers.h"

namespace hovk {

Disposition DispatchServerMessage(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    // The stamp of the last message before a loss is what a reconnect login must carry, so the
    // answer to that login does not replace it.
    if (message.Byte(WireOffset::Command) != CmdReloginResult) state.SessionStamp = ReadSessionStamp(message.Bytes());
    switch (message.Header().Command) {
        case CmdSeatName: OnSeatName(client, message); break;
        case CmdNewHand: OnNewHand(client, message); break;
        case CmdTableState: OnTableState(client, message); break;
        case CmdLogin: OnLogin(client, message); break;
        case CmdReloginResult: OnReloginResult(client, message); break;
        default: return UnhandledDisposition(message.Header().Command);
    }
    return Disposition::Handled;
}

}  // namespace hovk
