// Chat lines from the server: a plug-in message riding in a chat message goes to the plug-in;
// a quick phrase shows in the sender's bubble and is spoken; every line goes, own name made
// "你" and filtered, into the chat history and the two-line ticker.
#pragma once

#include <string>

#include "core/Client.h"

namespace hovk {

// Handles the CmdChat in CurrentMessage, whose header has been decoded.
void ReceiveChat(Client& client);

// The characters of a line the ticker shows.
inline constexpr size_t TickerLineLength = 45;
std::string TickerLine(const std::string& text);
// Adds a line to the ticker: it fills Sysmsg(0) first, then Sysmsg(1), then scrolls up by one.
void PushTickerLine(Client& client, const std::string& line);

}  // namespace hovk
