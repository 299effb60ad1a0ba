// The handlers of the server's commands, one per command.
#pragma once

#include "core/Client.h"
#include "core/ReceivedMessage.h"

namespace hovk {

void OnSeatName(Client& client, ReceivedMessage& message);
void OnNewHand(Client& client, ReceivedMessage& message);
void OnTableState(Client& client, ReceivedMessage& message);
// Coins given or taken outside a hand's result.
void OnOwnCoins(Client& client, ReceivedMessage& message);
void OnPlayerCoins(Client& client, ReceivedMessage& message);
void OnLogin(Client& client, ReceivedMessage& message);
void OnReloginResult(Client& client, ReceivedMessage& message);
// A player's profile: the seat it describes, its panel and the plug-in's view of the player.
void OnPlayerInfo(Client& client, ReceivedMessage& message);

// The people at the table: a player leaving (which may end the client), the server's exit
// notice, a player ready for the next hand.
void OnPlayerLeft(Client& client, ReceivedMessage& message);
void OnExitNotice(Client& client, ReceivedMessage& message);
void OnPlayerReady(Client& client, ReceivedMessage& message);

// The hand as the server plays it.
void OnDeal(Client& client, ReceivedMessage& message);
void OnDrawTile(Client& client, ReceivedMessage& message);
void OnDiscard(Client& client, ReceivedMessage& message);
void OnClaim(Client& client, ReceivedMessage& message);
void OnRevealTiles(Client& client, ReceivedMessage& message);
void OnBaoTile(Client& client, ReceivedMessage& message);
// The own seat's turn offer: the claim buttons and the countdown.
void OnTurn(Client& client, ReceivedMessage& message);

// The lobby plug-in's own traffic: handed over whole while it runs, dropped otherwise.
void ForwardToPropPlugin(Client& client, ReceivedMessage& message);
void OnBoxInfo(Client& client, ReceivedMessage& message);

// The end of a hand: each seat's result, then its settlement detail.
void OnHandResult(Client& client, ReceivedMessage& message);
void OnScoreDetail(Client& client, ReceivedMessage& message);

}  // namespace hovk
