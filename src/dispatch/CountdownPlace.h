// Where the countdown clock stands while the table waits for the player: under the wealth
// multiplier's picture, its digits on the clock's face.
#pragma once

#include "core/Client.h"
#include "hands/TileCells.h"

namespace hovk {

inline void PlaceCountdownUnderWealth(Client& client) {
    const GameState& state = client.state;
    MainWindow& main = client.Main();
    const Image& wealth = main.Imgwealth;
    main.Time_Img.Move(wealth.Left(), Nearest(wealth.Top() + 200 * state.ScaleY));
    main.Number.Move(Nearest(main.Time_Img.Left() + 48 * state.ScaleX), Nearest(main.Time_Img.Top() + 5 * state.ScaleY));
}

}  // namespace hovk
