// The hand-type block of each column of the result window: what the winner made, how the hand
// was won or paid for, and the notes on the other seats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/FixedTable.h"

namespace hovk {

class Client;

// The block of one seat, from that seat's settlement rows and the winner's RelativeSeat (-1
// when no winner is recorded), ending with the 26-hyphen line.
std::vector<std::string> HandTypeLines(const FixedTable<int16_t, 101>& rows, int seat, int16_t winner_seat);

// Appends each seat's block to its column Score.State(0..3).
void FillHandTypeLines(Client& client);

}  // namespace hovk
