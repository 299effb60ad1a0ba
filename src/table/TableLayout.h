// Placing the table's controls for the screen scale, once at start-up, in two passes.
#pragma once

#include "core/Client.h"

namespace hovk {

void LayoutTablePanels(Client& client);
void LayoutTableIndicators(Client& client);

}  // namespace hovk
