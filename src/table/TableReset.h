// The resets before a hand and after leaving: the per-hand state, the table and the walls,
// and the seat records.
#pragma once

#include "core/Client.h"

namespace hovk {

void ResetForNewHand(Client& client);
void ClearTableAndLayWalls(Client& client);
void ResetSeatRecords(Client& client);
void ResetSeatRecordsOnReady(Client& client);

}  // namespace hovk
