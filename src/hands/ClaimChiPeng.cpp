// Placeholder until the layout is written.
#include "hands/ClaimLayouts.h"

namespace hovk {

void LayChiOrPengMeld(Client&, int16_t) {}

}  // namespace hovk
