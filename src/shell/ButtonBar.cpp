// The nine buttons under the table.
#include "shell/ButtonBar.h"

namespace hovk::MainForm {

void AnNiu_Click(Client&, int16_t) {}

void AnNiu_MouseMove(Client&, int16_t, int16_t, int16_t, float, float) {}

void Pic1_Click(Client&) {}

}  // namespace hovk::MainForm
