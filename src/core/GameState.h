// The shared game state: every record and flag the subsystems share, created at start-up and
// living until the program ends. Each subsystem adds the fields it owns, grouped and commented.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hovk {

// Boolean flags shared with the game code are 16-bit integers holding -1 for true, 0 for false.
using Flag = int16_t;
constexpr Flag True = -1;
constexpr Flag False = 0;

struct GameState {
    // Layout factors: 1.0 on a screen of at least 1024 x 768, 0.78125 otherwise.
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;

    // The wealth rate of each seated player by RelativeSeat (0 own seat, 1 left, 2 opposite,
    // 3 right); 0 for a seat without one.
    std::array<int32_t, 4> SeatWealthRates{};
};

}  // namespace hovk
