// Placeholder until these claims are written.
#include "turn/Claims.h"

namespace hovk {

void OfferChiTingChoices(Client&) {}
void OfferTingDiscards(Client&) {}
void DiscardForTing(Client&, int16_t) {}

}  // namespace hovk
