// A confirmed added kong of any seat: the fourth tile leaves the concealed run and lies raised
// over the middle tile of the seat's peng, and the next draw is the replacement from the back
// of the wall.
#include "hands/ClaimLayouts.h"

#include "hands/SortHand.h"
#include "hands/TileCells.h"

namespace hovk {

namespace {

struct PengSlots {
    int first = -1;   // the peng's first slot with the kong's code, -1 none
    int middle = -1;  // the slot its raised tile lies over
};

// The first slot of the seat's melds that holds a peng of `code`; only the first match counts.
PengSlots FindPeng(const SeatHand& hand, int seat, TileCode code) {
    auto is_peng = [&](int slot) {
        return hand.Slots[slot].SlotState == SlotPeng && hand.Slots[slot].TileCode == code;
    };
    PengSlots peng;
    for (int slot = seat == 0 ? 1 : 2; slot <= hand.MeldEnd - 3; ++slot) {
        if (!is_peng(slot)) continue;
        peng.first = slot;
        peng.middle = is_peng(slot + 1) ? slot + 1 : slot;
        break;
    }
    return peng;
}

// Another seat's added tile over its peng (its meld slot j is drawn at position j + 1): 17
// design pixels above that tile in the side rows, at the row's top less 18 in the opposite row.
void RaiseOverOtherPeng(Client& client, int seat, const PengSlots& peng, Image& added) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const SeatHand& hand = state.SeatHands[seat];
    const float sx = state.ScaleX, sy = state.ScaleY;
    const float k = static_cast<float>(peng.middle + 1);
    const float h = state.SeatTileHeight[seat], w = state.SeatTileWidth[seat];
    const Image& middle = main.MJ_Image[hand.Slots[peng.middle].TileImage];
    switch (seat) {
        case 1: added.Move(hand.HandX - 5 * sx * k, hand.HandY + k * (h - 17 * sy) - 17 * sy); break;
        case 2: added.Move(hand.HandX - k * w, hand.HandY - 18 * sy); break;
        default: added.Move(middle.Left(), hand.HandY - k * (h - 17 * sy) - 17 * sy); break;
    }
    added.SetPicture(main.MJ_Image[hand.Slots[peng.first + 1].TileImage].GetPicture());
}

// The last concealed tile of another seat closes up 10 design pixels towards the row's start.
void NudgeLastConcealed(Client& client, int seat) {
    GameState& state = client.state;
    const SeatHand& hand = state.SeatHands[seat];
    Image& last = client.Main().MJ_Image[hand.Slots[hand.ConcealedStart + hand.ConcealedCount - 1].TileImage];
    switch (seat) {
        case 1: last.SetTop(last.Top() - 10 * state.ScaleY); break;
        case 2: last.SetLeft(last.Left() + 10 * state.ScaleX); break;
        default: last.SetTop(last.Top() + 10 * state.ScaleY); break;
    }
}

}  // namespace

void LayOwnAddedKong(Client& client, int16_t k) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SeatHand& own = state.SeatHands[0];
    const int n = own.ConcealedStart + own.ConcealedCount;

    state.DiscardImage = own.Slots[own.MeldEnd - 2].TileImage;
    SetCell(state, 0, StandingCells[0]);
    const float w = state.SeatTileWidth[0];
    for (int i = k; i <= n - 3; ++i) {
        own.Slots[i] = own.Slots[i + 1];
        Image& tile = main.MJ_Image[own.Slots[i].TileImage];
        tile.SetLeft(tile.Left() - w);
    }
    if (k < n - 1) {
        own.Slots[n - 2] = own.Slots[n - 1];
        const float left = main.MJ_Image[own.Slots[n - 3].TileImage].Left() + w;
        main.MJ_Image[own.Slots[n - 2].TileImage].SetLeft(left);
    }
}

void LayAddedKong(Client& client, int16_t extra) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const int seat = state.ClaimantSeat;
    SeatHand& hand = state.SeatHands[seat];
    const TileCode code = state.ClaimTiles[2];

    state.DrawFromFront = False;
    state.SkipDiscardFiling = True;
    if (seat != 0) state.KongAdjust[seat] = To16(state.KongAdjust[seat] + extra);

    if (extra == 0) {
        if (seat != 0) {
            // Another seat's added tile is its last concealed one, hidden until it is laid.
            const TileSlot last = hand.Slots[hand.ConcealedStart + hand.ConcealedCount - 1];
            hand.Slots[hand.MeldEnd - 2] = last;
            main.MJ_Image[last.TileImage].SetVisible(false);
            state.DiscardImage = last.TileImage;
            hand.ConcealedCount = To16(hand.ConcealedCount - 1);
        }
        Image& added = main.MJ_Image[hand.Slots[hand.MeldEnd - 2].TileImage];
        added.ZOrder(0);
        added.SetHeight(state.SeatTileHeight[seat]);
        added.SetWidth(state.SeatTileWidth[seat]);
    }

    const PengSlots peng = FindPeng(hand, seat, code);
    if (seat == 0) {
        LayOwnAddedKong(client, state.KongOptions[0]);
        hand.ConcealedCount = To16(hand.ConcealedCount - 1);
        if (peng.first >= 0) {
            Image& added = main.MJ_Image[hand.Slots[hand.MeldEnd - 2].TileImage];
            added.Move(main.MJ_Image[hand.Slots[peng.middle].TileImage].Left(), hand.HandY - 18 * state.ScaleY);
            added.SetPicture(main.MJ_Image[hand.Slots[peng.first + 1].TileImage].GetPicture());
        }
        // The new last tile stands apart and stays where it is.
        SortAndDrawHand(client, 0, To16(hand.ConcealedCount - 1));
        return;
    }

    if (extra == 0) {
        Image& added = main.MJ_Image[hand.Slots[hand.MeldEnd - 2].TileImage];
        // Without its peng the tile still shows, where it stands and as it was.
        if (peng.first >= 0) RaiseOverOtherPeng(client, seat, peng, added);
        added.SetVisible(true);
    }
    NudgeLastConcealed(client, seat);
}

}  // namespace hovk
