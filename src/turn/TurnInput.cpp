// Turn input; the claim buttons, choosers and keys join with the player-turn code.
#include "turn/TurnInput.h"

namespace hovk {

void AutoPlayOnTimeout(Client&) {}

}  // namespace hovk
