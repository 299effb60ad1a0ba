// The other seats' tiles filed as the server reveals them, and the table laid open once the
// last of them has come.
#include "hands/RevealTiles.h"

#include "hands/SortHand.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"

namespace hovk {

namespace {

// The open table: the own hand squeezed when watching, the others lying.
inline constexpr SeatCells RevealCells = {{48, 60}, {45, 35}, {36, 39}, {45, 35}};

// At most fourteen rows a seat are searched; a seat whose rows are all taken reports 14.
constexpr int RevealRowsSearched = 14;

int16_t& RevealedTile(GameState& state, int seat, int row) { return state.RevealedTiles[(seat - 1) + 3 * row]; }

int FirstFreeRow(GameState& state, int seat) {
    for (int row = 0; row < RevealRowsSearched; ++row)
        if (RevealedTile(state, seat, row) == 0) return row;
    return RevealRowsSearched;
}

void ShowOwnHandOpen(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const SeatHand& own = state.SeatHands[0];
    if (!state.SpectatorMode) {
        for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot)
            PaintTile(client, own.Slots[slot].TileImage, TilePictureIndex(ViewOwnLying, own.Slots[slot].TileCode));
        return;
    }
    // The watched hand was standing: it is sorted and squeezed instead of laid down.
    SortAndDrawHand(client, 0, own.ConcealedCount);
    for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot) {
        Image& tile = main.MJ_Image[own.Slots[slot].TileImage];
        tile.SetWidth(state.SeatTileWidth[0]);
        tile.SetHeight(state.SeatTileHeight[0]);
    }
}

// The winner on a discard holds one tile short of a whole hand: the discard, still named by
// DiscardImage, is laid face up beside the hand's last tile.
void ShowWinningDiscard(Client& client, int seat, int revealed) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const SeatHand& hand = state.SeatHands[seat];
    const float x = state.ScaleX, y = state.ScaleY;
    const auto w = static_cast<float>(state.SeatTileWidth[seat]), h = static_cast<float>(state.SeatTileHeight[seat]);
    const Image& last = main.MJ_Image[hand.Slots[hand.ConcealedStart + revealed - 1].TileImage];
    Image& discard = main.MJ_Image[state.DiscardImage];
    PaintTile(client, state.DiscardImage, TilePictureIndex(static_cast<int16_t>(seat), state.LastDiscardCode));
    switch (seat) {
        case 1:
            discard.Move(last.Left() - 5 * x, last.Top() + h - 13 * y, w, h);
            discard.ZOrder(0);
            break;
        case 2:
            discard.Move(static_cast<float>(hand.HandX) - static_cast<float>(hand.ConcealedStart + revealed) * w - 5 * x,
                         static_cast<float>(hand.HandY), w, h);
            break;
        default:
            discard.Move(last.Left() - 5 * x, last.Top() - h + 13 * y, w, h);
            discard.ZOrder(1);
            break;
    }
}

void ShowOtherHandOpen(Client& client, int seat) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const int revealed = FirstFreeRow(state, seat);
    SetCells(state, RevealCells);
    const SeatHand& hand = state.SeatHands[seat];
    const int first = hand.ConcealedStart;

    // A hand of 3k + 2 tiles holds a drawn tile: it stays last, apart from the sort.
    int sorted = revealed;
    if (revealed % 3 == 2) {
        const TileSlot& drawn = hand.Slots[first + revealed - 1];
        PaintTile(client, drawn.TileImage, TilePictureIndex(static_cast<int16_t>(seat), drawn.TileCode));
        sorted = revealed - 1;
    }
    SortAndDrawHand(client, static_cast<uint8_t>(seat), static_cast<int16_t>(sorted));
    for (int slot = first; slot < first + revealed; ++slot) {
        Image& tile = main.MJ_Image[hand.Slots[slot].TileImage];
        tile.SetWidth(state.SeatTileWidth[seat]);
        tile.SetHeight(state.SeatTileHeight[seat]);
    }

    if (state.WinnerSeat == seat && (revealed - state.KongAdjust[seat] - 2) % 3 != 0 && state.DiscardImage >= 0)
        ShowWinningDiscard(client, seat, revealed);
}

}  // namespace

void RevealSeatTiles(Client& client, uint8_t seat_bit, const std::array<int16_t, 6>& entries) {
    GameState& state = client.state;
    const int seat = RelativeSeat(state.SeatHands, seat_bit);
    SetCells(state, RevealCells);
    if (seat == 0) return;

    SeatHand& hand = state.SeatHands[seat];
    int row = FirstFreeRow(state, seat);
    for (int k = 0; k < 4 && hand.ConcealedCount > 0; ++k, ++row) {
        // The high byte is a kind this client has no use for; the tile is the low byte alone.
        const auto tile = static_cast<TileCode>(entries[static_cast<size_t>(3 - k)] & 0xFF);
        RevealedTile(state, seat, row) = tile;
        hand.Slots[hand.ConcealedStart + row].TileCode = tile;
        --hand.ConcealedCount;
    }

    for (int other = 1; other <= 3; ++other)
        if (state.SeatHands[other].ConcealedCount != 0) return;
    ShowOwnHandOpen(client);
    for (int other = 1; other <= 3; ++other) ShowOtherHandOpen(client, other);
}

}  // namespace hovk
