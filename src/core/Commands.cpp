// Names of the command numbers.
#include "core/Commands.h"

namespace hovk {

// Maps a command number to its constant's spelling with a switch over the header's constants.
// Renumbering a constant needs no change here, but a renamed or added one needs its text edited by
// hand. The results are string literals, so they stay valid for the whole run and are never freed.
const char* CommandName(int command) {
    switch (command) {
        case CmdDeal: return "CmdDeal";
        case CmdDiscard: return "CmdDiscard";
        case CmdSeatName: return "CmdSeatName";
        case CmdNewHand: return "CmdNewHand";
        case CmdDrawTile: return "CmdDrawTile";
        case CmdTurn: return "CmdTurn";
        case CmdClaim: return "CmdClaim";
        case CmdNoop: return "CmdNoop";
        case CmdHandResult: return "CmdHandResult";
        case CmdBaoTile: return "CmdBaoTile";
        case CmdRevealTiles: return "CmdRevealTiles";
        // TableRequestReady gets no case: it is a parameter value, and its 1 would collide with
        // CmdDeal's label.
        case CmdTableState: return "CmdTableState";
        case CmdScoreDetail: return "CmdScoreDetail";
        case CmdLogin: return "CmdLogin";
        case CmdChat: return "CmdChat";
        case CmdPlayerInfo: return "CmdPlayerInfo";
        case CmdPlayerLeft: return "CmdPlayerLeft";
        case CmdExitNotice: return "CmdExitNotice";
        case CmdPlayerReady: return "CmdPlayerReady";
        case CmdKeepAlive: return "CmdKeepAlive";
        case CmdRelogin: return "CmdRelogin";
        case CmdReloginResult: return "CmdReloginResult";
        case CmdWatchHand: return "CmdWatchHand";
        case CmdWatchTable: return "CmdWatchTable";
        case CmdPropEvent: return "CmdPropEvent";
        case CmdPropRelay: return "CmdPropRelay";
        case CmdBoxInfo: return "CmdBoxInfo";
        case CmdOwnCoins: return "CmdOwnCoins";
        case CmdPlayerCoins: return "CmdPlayerCoins";
        // Gaps in the numbering, such as 10 to 13, land here, so test the result before printing
        // it as text.
        default: return nullptr;
    }
}

}  // namespace hovk
