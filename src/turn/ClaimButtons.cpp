// Placeholder until these claims are written.
#include "turn/Claims.h"

namespace hovk {

namespace MainForm {
void Operation_Click(Client&, int16_t) {}
void Gang_Click(Client&, int16_t) {}
}  // namespace MainForm

}  // namespace hovk
