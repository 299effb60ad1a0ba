// The command numbers of the game-server protocol (offset 3 of every message).
#pragma once

#include <cstdint>

namespace hovk {

inline constexpr int16_t CmdDeal = 1;
inline constexpr int16_t CmdDiscard = 2;
inline constexpr int16_t CmdSeatName = 3;
inline constexpr int16_t CmdNewHand = 4;
inline constexpr int16_t CmdDrawTile = 5;
inline constexpr int16_t CmdTurn = 6;
inline constexpr int16_t CmdClaim = 7;
inline constexpr int16_t CmdNoop = 8;
inline constexpr int16_t CmdHandResult = 9;
inline constexpr int16_t CmdBaoTile = 14;
inline constexpr int16_t CmdRevealTiles = 15;
inline constexpr int16_t CmdTableState = 16;
// Params(3) of the client's CmdTableState: ready for the next hand.
inline constexpr int16_t TableRequestReady = 1;
inline constexpr int16_t CmdScoreDetail = 17;
inline constexpr int16_t CmdLogin = 18;
inline constexpr int16_t CmdChat = 19;
inline constexpr int16_t CmdPlayerInfo = 20;
inline constexpr int16_t CmdPlayerLeft = 21;
inline constexpr int16_t CmdExitNotice = 22;
inline constexpr int16_t CmdPlayerReady = 23;
inline constexpr int16_t CmdKeepAlive = 24;
inline constexpr int16_t CmdRelogin = 28;
inline constexpr int16_t CmdReloginResult = 29;
inline constexpr int16_t CmdWatchHand = 40;
inline constexpr int16_t CmdWatchTable = 41;
inline constexpr int16_t CmdPropEvent = 44;
inline constexpr int16_t CmdPropRelay = 45;
inline constexpr int16_t CmdBoxInfo = 46;
inline constexpr int16_t CmdOwnCoins = 91;
inline constexpr int16_t CmdPlayerCoins = 92;

// The constant's name of a command number, or nullptr for a number without one; for logs.
const char* CommandName(int command);

}  // namespace hovk
