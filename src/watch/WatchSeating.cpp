// The watched table's seating joins with the watching view.
#include "watch/WatchSeating.h"

namespace hovk {

void ArrangeSpectatorSeats(Client&) {}

}  // namespace hovk
