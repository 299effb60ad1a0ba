// Turn input; the claim buttons, choosers and keys join with the player-turn code.
#include "turn/TurnInput.h"

namespace hovk {

namespace MainForm {
void Pic1_KeyDown(Client&, int16_t, int16_t) {}
}  // namespace MainForm

}  // namespace hovk
