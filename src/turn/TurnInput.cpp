// Turn input; the claim buttons, choosers and keys join with the player-turn code.
#include "turn/TurnInput.h"

namespace hovk {

void AutoPlayOnTimeout(Client&) {}

namespace MainForm {
void Pic1_KeyDown(Client&, int16_t, int16_t) {}
}  // namespace MainForm

}  // namespace hovk
