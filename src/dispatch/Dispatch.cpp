// The dispatch frame: the session stamp, then one handler per command. This is the second half
// of a message's one path: the heartbeat has had it decoded by DecodeReceivedMessage
// (connection/Receiving.cpp), which already took the seat names, the ting offer and chat
// lines, before it comes here. Every number without a handler of its own is the plug-in's.
//
// Plug-in traffic: 44 CmdPropEvent, 45 CmdPropRelay and every unassigned number, whole;
// 46 CmdBoxInfo announces the hand's treasure-box prizes to it.
#include "dispatch/Dispatch.h"

#include "dispatch/Handlers.h"
#include "watch/WatchRestore.h"

namespace hovk {

void ForwardToPropPlugin(Client& client, ReceivedMessage& message) {
    if (PropPlugin* plugin = RunningPlugin(client.state)) {
        WireMessage whole = message.Bytes();
        plugin->Rec_MSG(whole);
    }
}

// The heartbeat asks the plug-in for the box prizes only once they have been announced.
void OnBoxInfo(Client& client, ReceivedMessage& message) {
    if (!RunningPlugin(client.state)) return;
    client.state.BoxInfoAnnounced = True;
    ForwardToPropPlugin(client, message);
}

Disposition DispatchServerMessage(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    // The stamp of the last message before a loss is what a reconnect login must carry, so the
    // answer to that login does not replace it.
    if (message.Byte(WireOffset::Command) != CmdReloginResult) state.SessionStamp = ReadSessionStamp(message.Bytes());
    switch (message.Header().Command) {
        case CmdDeal: OnDeal(client, message); break;
        case CmdDiscard: OnDiscard(client, message); break;
        case CmdSeatName: OnSeatName(client, message); break;
        case CmdNewHand: OnNewHand(client, message); break;
        case CmdDrawTile: OnDrawTile(client, message); break;
        case CmdClaim: OnClaim(client, message); break;
        case CmdTurn: OnTurn(client, message); break;
        case CmdHandResult: OnHandResult(client, message); break;
        case CmdBaoTile: OnBaoTile(client, message); break;
        case CmdRevealTiles: OnRevealTiles(client, message); break;
        case CmdScoreDetail: OnScoreDetail(client, message); break;
        case CmdTableState: OnTableState(client, message); break;
        case CmdLogin: OnLogin(client, message); break;
        case CmdReloginResult: OnReloginResult(client, message); break;
        case CmdPlayerLeft: OnPlayerLeft(client, message); break;
        case CmdExitNotice: OnExitNotice(client, message); break;
        case CmdPlayerReady: OnPlayerReady(client, message); break;
        case CmdBoxInfo: OnBoxInfo(client, message); break;
        case CmdPlayerInfo: OnPlayerInfo(client, message); break;
        case CmdOwnCoins: OnOwnCoins(client, message); break;
        case CmdPlayerCoins: OnPlayerCoins(client, message); break;
        case CmdWatchHand: OnWatchHand(client, message); break;
        case CmdWatchTable: OnWatchTable(client, message); break;

        case CmdNoop:
        case CmdChat: return Disposition::Empty;

        default: ForwardToPropPlugin(client, message); return Disposition::ForPlugin;
    }
    return Disposition::Handled;
}

}  // namespace hovk
