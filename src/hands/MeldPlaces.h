// Where meld tiles lie: the places every claim layout shares for the meld slots of a seat.
#pragma once

#include "core/GameState.h"
#include "platform/Controls.h"

namespace hovk {

struct MeldPlace {
    float left, top;
};

// Another seat's meld tile of slot `slot`, in that seat's current cell: the side seats' melds
// run down (left) or up (right) the screen, overlapping, each slot 5 pixels further left; the
// opposite seat's run to the left.
inline MeldPlace OtherMeldPlace(const GameState& state, int seat, int slot) {
    const SeatHand& hand = state.SeatHands[seat];
    const float sx = state.ScaleX, sy = state.ScaleY;
    const float k = static_cast<float>(slot + 1);
    const float w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
    switch (seat) {
        case 1: return {hand.HandX - 5 * sx * k, hand.HandY + k * (h - 17 * sy)};
        case 2: return {hand.HandX - k * w, static_cast<float>(hand.HandY)};
        default: return {hand.HandX - 5 * sx * k - 10 * sx, hand.HandY - k * (h - 17 * sy)};
    }
}

// The left seat's meld tiles cover the ones above them, the right seat's lie under the ones
// below them; the opposite seat's row does not overlap.
inline void StackOtherMeldTile(int seat, Image& image) {
    if (seat == 1) image.ZOrder(0);
    if (seat == 3) image.ZOrder(1);
}

// The own meld tile of slot `slot`: flat tiles side by side from the hand's anchor, each
// overlapping the one before by 2 design pixels; the own cell must be the flat one.
inline float OwnMeldLeft(const GameState& state, int slot) {
    const SeatHand& own = state.SeatHands[0];
    return own.HandX + static_cast<float>(slot + 2) * (state.SeatTileWidth[0] - 2 * state.ScaleX);
}

}  // namespace hovk
