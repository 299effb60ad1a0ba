// Placeholder until these claims are written.
#include "turn/Claims.h"

namespace hovk {

void SendPeng(Client&, int16_t) {}
void OfferKongChoices(Client&) {}
void SendExposedKong(Client&, int16_t) {}
void SendAddedKong(Client&, int16_t) {}
void SendConcealedKong(Client&, int16_t) {}
void SendHu(Client&) {}

}  // namespace hovk
