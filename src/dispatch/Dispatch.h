// The one entry through which every message from the server takes effect, and what becomes of
// each command number.
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "core/Commands.h"
#include "core/ReceivedMessage.h"

namespace hovk {

// What the dispatcher does with a command number.
enum class Disposition : uint8_t {
    Handled,        // its handler runs: a line of DispatchServerMessage's switch
    Empty,          // consumed without effect on purpose: CmdNoop, and CmdChat, whose line the
                    // decoder has already shown
    HandlerToCome,  // the command has a handler of its own that is not written yet; until it
                    // is, the message is consumed without effect
    PluginToCome,   // the message is for the lobby plug-in, handed over whole while it runs once
                    // that forwarding is written; until then it is dropped
};

// What the switch's default makes of a number. Every command with a handler of its own is
// listed, written or not: one whose line is missing from the switch shows as still to come.
constexpr Disposition UnhandledDisposition(int command) {
    switch (command) {
        case CmdNoop:
        case CmdChat:
            return Disposition::Empty;
        case CmdDeal:
        case CmdDiscard:
        case CmdSeatName:
        case CmdNewHand:
        case CmdDrawTile:
        case CmdTurn:
        case CmdClaim:
        case CmdHandResult:
        case CmdBaoTile:
        case CmdRevealTiles:
        case CmdTableState:
        case CmdScoreDetail:
        case CmdLogin:
        case CmdPlayerInfo:
        case CmdPlayerLeft:
        case CmdExitNotice:
        case CmdPlayerReady:
        case CmdReloginResult:
        case CmdWatchHand:
        case CmdWatchTable:
        case CmdBoxInfo:
        case CmdOwnCoins:
        case CmdPlayerCoins:
            return Disposition::HandlerToCome;
        default:
            return Disposition::PluginToCome;
    }
}

// Keeps the session stamp and runs the handler of `message`, which DecodeReceivedMessage
// (connection/Receiving.h) has made and taken through the steps that come first; returns what
// became of it. The heartbeat calls it once per message and ignores the result.
Disposition DispatchServerMessage(Client& client, ReceivedMessage& message);

}  // namespace hovk
