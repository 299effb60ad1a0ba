// How a game and a hand begin on the table: the seat-wind draw, the compass, the walls built
// stack by stack, and the dealer's dice.
#pragma once

#include <array>
#include <cstdint>

#include "core/Client.h"

namespace hovk {

// The face (0..5) a die shows: its value's, or the nearest face for a value outside 1..6.
int DieFace(int16_t die);

// Four face-down tiles in the middle; one, chosen at random, turns up the own seat's wind
// (seat index 0 North, 1 West, 2 South, 3 East). Blocks the window for one second in all.
void AnimateSeatWindDraw(Client& client, int16_t own_seat_index);

// The compass turned for the own seat; an unknown own seat is taken as seat index 0.
void ShowCompass(Client& client);

// Shows the walls that ClearTableAndLayWalls laid out, one stack of each wall per step, tells
// the lobby that a hand started and clears the hand's claim, ting and hidden-kong state. Any
// run-time error restores the lobby window and ends the program.
void AnimateWallBuilding(Client& client);

// Throws the dealer's dice twice: first dice 0 and 1, then dice 2 and 3 (elements of the new
// hand's parameters). A die of 0 is turned into 1 in `dice` itself, so the caller counts it as
// 1. `dealer_seat` takes no part in the animation.
void AnimateDiceRoll(Client& client, int16_t dealer_seat, std::array<int16_t, 6>& dice);

}  // namespace hovk
