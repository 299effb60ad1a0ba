// Handlers of commands whose work is still to be written. Each consumes its message without
// effect, so the message neither reaches the plug-in nor stops the ones behind it.
#include "dispatch/Handlers.h"

namespace hovk {

void OnWatchHand(Client&, ReceivedMessage&) {}
void OnWatchTable(Client&, ReceivedMessage&) {}

}  // namespace hovk
