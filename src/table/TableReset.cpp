// The table resets; they join with the table code.
#include "table/TableReset.h"

namespace hovk {

void ResetForNewHand(Client&) {}
void ClearTableAndLayWalls(Client&) {}
void ResetSeatRecords(Client&) {}
void ResetSeatRecordsOnReady(Client&) {}

}  // namespace hovk
