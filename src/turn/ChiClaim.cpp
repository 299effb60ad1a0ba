// Placeholder until these claims are written.
#include "turn/Claims.h"

namespace hovk {

void OfferChiChoices(Client&, int16_t) {}
void SendChi(Client&, int16_t, int16_t) {}

}  // namespace hovk
