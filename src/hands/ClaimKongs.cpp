// Placeholder until the layout is written.
#include "hands/ClaimLayouts.h"

namespace hovk {

void LayKongMeld(Client&, int16_t, int16_t&) {}

}  // namespace hovk
