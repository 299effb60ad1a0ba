// The after-hand tile reveal: once a hand is over, a press on a tile image shows what it hid.
#include "turn/TurnInput.h"

namespace hovk {

void RevealAfterHand(Client&, int16_t) {}

}  // namespace hovk
