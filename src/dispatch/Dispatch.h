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
    ForPlugin,      // the message is the lobby plug-in's: handed over whole while it runs,
                    // dropped otherwise
};

// Keeps the session stamp and runs the handler of `message`, which DecodeReceivedMessage
// (connection/Receiving.h) has made and taken through the steps that come first; returns what
// became of it. The heartbeat calls it once per message and ignores the result.
Disposition DispatchServerMessage(Client& client, ReceivedMessage& message);

}  // namespace hovk
