// A confirmed chi or peng: the claimant's two tiles and the claimed discard become a face-up
// meld at the head of its tile row, and its concealed row closes up behind it.
#include "hands/ClaimLayouts.h"

#include "hands/MeldPlaces.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"

namespace hovk {

namespace {

// Slot `from` copied whole into slot `to`, its image shifted `by` pixels to the right.
void ShiftSlot(Client& client, SeatHand& hand, int to, int from, float by) {
    hand.Slots[to] = hand.Slots[from];
    Image& image = client.Main().MJ_Image[hand.Slots[to].TileImage];
    image.SetLeft(image.Left() + by);
}

// The own meld's three staged slots laid face up in a row at the head of the hand, each lying
// tile overlapping the one before by 2 design pixels; leaves the standing cell set for the
// closing of the row, and returns its width.
float LayOwnMeldTiles(Client& client, const FixedTable<int16_t, 3>& tiles) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const SeatHand& own = state.SeatHands[0];
    SetCell(state, 0, MeldCells[0]);
    const float width = state.SeatTileWidth[0], height = state.SeatTileHeight[0];
    for (int i = 2; i >= 0; --i) {
        const int slot = own.MeldEnd - i;
        const int16_t image = own.Slots[slot].TileImage;
        main.MJ_Image[image].Move(OwnMeldLeft(state, slot), own.HandY, width, height);
        PaintTile(client, image, TilePictureIndex(ViewOwnLying, tiles[2 - i]));
        main.MJ_Image[image].ZOrder(0);
    }
    SetCell(state, 0, StandingCells[0]);
    return state.SeatTileWidth[0];
}

// Every concealed tile from the end of the row down to slot `lowest` moves one slot up.
void CloseRowEnd(Client& client, SeatHand& hand, int lowest, float width) {
    for (int j = hand.ConcealedStart + hand.ConcealedCount; j >= lowest; --j) ShiftSlot(client, hand, j, j - 1, width);
}

// Another seat's meld tiles face up in its view at the head of its row, and its last concealed
// tile (the one moved behind the row) put back in line with its neighbour.
void LayOtherSeatsMeld(Client& client, int16_t seat) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SeatHand& hand = state.SeatHands[seat];
    const float sx = state.ScaleX;
    const float width = state.SeatTileWidth[seat], height = state.SeatTileHeight[seat];
    for (int i = 2; i >= 0; --i) {
        const int slot = hand.MeldEnd - i;
        const int16_t image_index = hand.Slots[slot].TileImage;
        Image& image = main.MJ_Image[image_index];
        PaintTile(client, image_index, TilePictureIndex(seat, state.ClaimTiles[2 - i]));
        const MeldPlace place = OtherMeldPlace(state, seat, slot);
        image.Move(place.left, place.top, width, height);
        StackOtherMeldTile(seat, image);
    }
    hand.MeldEnd = To16(hand.MeldEnd + 3);

    const int last = hand.ConcealedStart + hand.ConcealedCount - 1;
    Image& moved = main.MJ_Image[hand.Slots[last].TileImage];
    const Image& neighbour = main.MJ_Image[hand.Slots[last - 1].TileImage];
    switch (seat) {
        case 1: moved.Move(neighbour.Left() - 5 * sx, neighbour.Top() + 0.65f * width); break;
        case 2: moved.SetLeft(static_cast<float>(hand.HandX) - (static_cast<float>(last) + 1.3f) * width); break;
        default: moved.Move(neighbour.Left() - 5 * sx, neighbour.Top() - 0.65f * width); break;
    }
}

// Once the own hand was open before this meld, the tiles barred as the next discard cannot be
// clicked until that discard.
void DisableBarredTiles(Client& client) {
    GameState& state = client.state;
    const SeatHand& own = state.SeatHands[0];
    for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot) {
        const int16_t code = own.Slots[slot].TileCode & 0xFF;
        for (int16_t barred : state.BarredDiscards)
            if (barred != 0 && code == barred) client.Main().MJ_Image[own.Slots[slot].TileImage].SetEnabled(false);
    }
}

}  // namespace

void TakeMeldSlots(GameState& state, SeatHand& hand, int16_t op, const FixedTable<int16_t, 3>& tiles) {
    const int meld_end = hand.MeldEnd, start = hand.ConcealedStart;
    hand.Slots[meld_end - 2] = hand.Slots[start];
    hand.Slots[meld_end - 1] = hand.Slots[start + 1];
    hand.Slots[meld_end].TileImage = state.DiscardImage;
    if (op == OpPeng) {
        for (int n = 0; n < 3; ++n) {
            hand.Slots[meld_end - 2 + n].SlotState = SlotPeng;
            hand.Slots[meld_end - 2 + n].TileCode = tiles[n];
        }
    }
    hand.Slots[start + hand.ConcealedCount] = hand.Slots[start + 2];
    hand.ConcealedCount = To16(hand.ConcealedCount - 2);
    hand.ConcealedStart = To16(hand.ConcealedStart + 3);
}

void LayOwnChiMeld(Client& client, int16_t p, int16_t q, const FixedTable<int16_t, 3>& tiles) {
    SeatHand& own = client.state.SeatHands[0];
    const float width = LayOwnMeldTiles(client, tiles);
    // The tiles between the pair move one slot up, those before it two, then every tile one
    // more: the row keeps its order with the pair's places closed.
    for (int j = q; j >= p + 2; --j) ShiftSlot(client, own, j, j - 1, width);
    for (int j = p + 1; j >= own.ConcealedStart + 2; --j) ShiftSlot(client, own, j, j - 2, 2 * width);
    CloseRowEnd(client, own, own.ConcealedStart + 3, width);
}

void LayOwnPengMeld(Client& client, FixedTable<int16_t, 3>& tiles) {
    SeatHand& own = client.state.SeatHands[0];
    const float width = LayOwnMeldTiles(client, tiles);
    tiles[0] = static_cast<int16_t>(tiles[0] & 0xFF);
    // The used pair is still in the row; without it only the row's end moves up.
    int pair = 0;
    for (int j = own.ConcealedStart; j <= own.ConcealedStart + own.ConcealedCount - 2; ++j) {
        if (own.Slots[j].TileCode == tiles[0] && own.Slots[j + 1].TileCode == tiles[0]) {
            pair = j;
            break;
        }
    }
    for (int j = pair + 1; j >= own.ConcealedStart + 2; --j) ShiftSlot(client, own, j, j - 2, 2 * width);
    CloseRowEnd(client, own, own.ConcealedStart + 3, width);
}

void LayChiOrPengMeld(Client& client, int16_t op) {
    GameState& state = client.state;
    const int16_t seat = state.ClaimantSeat;
    SeatHand& hand = state.SeatHands[seat];
    state.DiscardImage = state.MiddleTileImage;
    if (seat > 0) {
        TakeMeldSlots(state, hand, op, state.ClaimTiles);
        LayOtherSeatsMeld(client, seat);
        return;
    }
    if (op == OpChi)
        LayOwnChiMeld(client, state.ChiOptions[0], state.ChiOptions[1], state.ClaimTiles);
    else
        LayOwnPengMeld(client, state.ClaimTiles);
    hand.ConcealedCount = To16(hand.ConcealedCount - 2);
    hand.ConcealedStart = To16(hand.ConcealedStart + 3);
    hand.MeldEnd = To16(hand.MeldEnd + 3);
    if (state.OwnHandOpen) DisableBarredTiles(client);
    state.OwnHandOpen = True;
}

}  // namespace hovk
