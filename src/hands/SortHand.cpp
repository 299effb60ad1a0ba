// Sorting a hand by moving codes between slots, never images: the sorted order shows when the
// images are repainted with the faces of their slots' new codes.
#include "hands/SortHand.h"

#include <utility>
#include <vector>

#include "media/PictureResources.h"

namespace hovk {

bool TileSortsAfter(TileCode a, TileCode b) {
    const int16_t suit_a = TileSuitFlag(a), suit_b = TileSuitFlag(b);
    return suit_a < suit_b || (suit_a == suit_b && TileRank(a) > TileRank(b));
}

void SortAndDrawHand(Client& client, uint8_t seat, int16_t count) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[seat];
    const int first = hand.ConcealedStart;
    const int last = first + count - 1;

    // With a special tile in the watched hand only the slots whose code changed are repainted.
    std::vector<TileCode> before;
    for (int slot = first; slot <= last; ++slot) before.push_back(hand.Slots[slot].TileCode);

    // An exchange sort: at most 14 codes, and the order it leaves is the one the table expects.
    for (int i = first; i < last; ++i)
        for (int j = i + 1; j <= last; ++j)
            if (TileSortsAfter(hand.Slots[i].TileCode, hand.Slots[j].TileCode))
                std::swap(hand.Slots[i].TileCode, hand.Slots[j].TileCode);

    const auto view = static_cast<int16_t>(seat == 0 ? int{ViewOwnStanding} : int{seat});
    const bool only_changed = seat == 0 && state.SpecialTile > 0;
    for (int slot = first; slot <= last; ++slot) {
        const TileSlot& tile = hand.Slots[slot];
        if (only_changed && tile.TileCode == before[static_cast<size_t>(slot - first)]) continue;
        PaintTile(client, tile.TileImage, TilePictureIndex(view, tile.TileCode));
    }
}

}  // namespace hovk
