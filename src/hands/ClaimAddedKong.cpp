// Placeholder until the layout is written.
#include "hands/ClaimLayouts.h"

namespace hovk {

void LayAddedKong(Client&, int16_t) {}

}  // namespace hovk
