// Chat lines from the server: a plug-in message riding in a chat message goes to the plug-in;
// a quick phrase shows in the sender's bubble and is spoken; every line goes, own name made
// "你" and filtered, into the chat history and the two-line ticker.
#pragma once

#include <string>

#include "core/Client.h"
#include "core/ReceivedMessage.h"

namespace hovk {

// Handles a CmdChat, before the dispatcher sees it (whose handler then has nothing to do).
void ReceiveChat(Client& client, const ReceivedMessage& message);

// The seat a chat line comes from as the client shows it: the sender's RelativeSeat when both
// the own seat bit and the sender's are known, else the sender's seat bit as it came.
int16_t ChatSenderSeat(uint8_t own_bit, uint8_t sender_bit);

// The characters of a line the ticker shows.
inline constexpr size_t TickerLineLength = 45;
std::string TickerLine(const std::string& text);
// Adds a line to the ticker: it fills Sysmsg(0) first, then Sysmsg(1), then scrolls up by one.
void PushTickerLine(Client& client, const std::string& line);

}  // namespace hovk
