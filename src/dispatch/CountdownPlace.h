// Where the countdown clock stands while the table waits for the player, its digits on the
// clock's face.
#pragma once

#include "core/Client.h"
#include "hands/TileCells.h"

namespace hovk {

// The clock at (left, top) pixels of the table.
inline void PlaceCountdown(Client& client, float left, float top) {
    const GameState& state = client.state;
    MainWindow& main = client.Main();
    main.Time_Img.Move(left, top);
    main.Number.Move(Nearest(main.Time_Img.Left() + 48 * state.ScaleX), Nearest(main.Time_Img.Top() + 5 * state.ScaleY));
}

// Under the wealth multiplier's picture.
inline void PlaceCountdownUnderWealth(Client& client) {
    const Image& wealth = client.Main().Imgwealth;
    PlaceCountdown(client, wealth.Left(), Nearest(wealth.Top() + 200 * client.state.ScaleY));
}

// At the table's right edge, where a drawn hand's countdown stands.
inline void PlaceCountdownAtRight(Client& client) {
    PlaceCountdown(client, Nearest(938 * client.state.ScaleX), Nearest(240 * client.state.ScaleY));
}

}  // namespace hovk
