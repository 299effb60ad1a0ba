// Confirmed exposed and concealed kongs of any seat: the group leaves the concealed run for the
// meld slots, the fourth tile lies on top of it, and the next draw is the replacement from the
// back of the wall.
#include "hands/ClaimLayouts.h"

#include "hands/MeldPlaces.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"

namespace hovk {

namespace {

// Meld tiles lie flat; the own standing hand goes back to its own cell once they are laid.
constexpr CellSize OwnMeldCell = MeldCells[0];
constexpr CellSize OwnStandingCell = StandingCells[0];

// How another seat's kong tile shows: the claimed discard face up, a concealed kong face down.
int16_t OtherKongPicture(const GameState& state, int seat, bool exposed) {
    const auto view = static_cast<int16_t>(seat);
    return exposed ? TilePictureIndex(view, state.ClaimTiles[0]) : LyingBack(view);
}

// The fourth tile of the own kong, flat over the middle meld tile and 18 design pixels higher,
// face up.
void LayOwnFourthTile(Client& client, const FixedTable<int16_t, 3>& tiles) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const SeatHand& own = state.SeatHands[0];
    Image& fourth = main.MJ_Image[state.DiscardImage];
    const float left = main.MJ_Image[own.Slots[own.MeldEnd - 1].TileImage].Left();
    fourth.Move(left, own.HandY - 18 * state.ScaleY, state.SeatTileWidth[0], state.SeatTileHeight[0]);
    fourth.ZOrder(0);
    PaintTile(client, state.DiscardImage, TilePictureIndex(ViewOwnLying, tiles[2]));
}

// Another seat's kong laid out from the slots it has copied: extra 0..3 of its meld tiles are
// not from the concealed run, so fewer tiles join the row and the fourth tile lies elsewhere.
void LayOtherKong(Client& client, int seat, bool exposed, int16_t extra) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SeatHand& hand = state.SeatHands[seat];
    const float w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
    const int16_t picture = OtherKongPicture(state, seat, exposed);
    auto image_of = [&](int slot) -> Image& { return main.MJ_Image[hand.Slots[slot].TileImage]; };

    Image& fourth = main.MJ_Image[state.DiscardImage];
    fourth.SetHeight(h);
    fourth.SetWidth(w);

    if (extra < 3) {
        for (int i = 2; i >= extra; --i) {
            const int slot = hand.MeldEnd - i;
            Image& tile = image_of(slot);
            const MeldPlace place = OtherMeldPlace(state, seat, slot);
            tile.Move(place.left, place.top, w, h);
            StackOtherMeldTile(seat, tile);
            PaintTile(client, hand.Slots[slot].TileImage, picture);
        }
    }

    if (extra == 3) {
        // No meld tile came from the hand: the fourth tile takes the first meld tile's place.
        const MeldPlace place = OtherMeldPlace(state, seat, hand.MeldEnd - 2);
        fourth.Move(place.left, place.top);
        StackOtherMeldTile(seat, fourth);
    } else {
        // On top of the middle tile of three, or of the lowest tile there is.
        const Image& under = image_of(extra == 2 ? hand.MeldEnd - 2 : hand.MeldEnd - 1);
        fourth.Move(under.Left(), under.Top() - 18 * state.ScaleY);
        if (seat != 2) fourth.ZOrder(0);
    }

    PaintTile(client, state.DiscardImage, picture);
    if (!exposed) hand.ConcealedCount = To16(hand.ConcealedCount - 1);

    // The right seat's meld end does not make room for a fourth tile laid in the row.
    if (seat != 3 && extra == 3)
        hand.MeldEnd = To16(hand.MeldEnd + 1);
    else
        hand.MeldEnd = To16(hand.MeldEnd + 3 - extra);
}

// Another seat's kong of which no tile leaves the hand: the hand moves up by half a flat tile
// (17.5 design pixels, scaled in x as the row's cells are) to make room, its last tile closing
// up first unless the seat is the dealer; the fourth tile stays where it stands.
void ShiftOtherHandForKong(Client& client, int seat, bool exposed) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SeatHand& hand = state.SeatHands[seat];
    const float sx = state.ScaleX, sy = state.ScaleY;
    const int first = hand.ConcealedStart, last = hand.ConcealedStart + hand.ConcealedCount - 1;
    auto image_of = [&](int slot) -> Image& { return main.MJ_Image[hand.Slots[slot].TileImage]; };

    if (seat == 2) {
        Image& last_image = image_of(last);
        last_image.Move(image_of(first).Left() + last_image.Width(), hand.HandY);
    } else {
        const float direction = seat == 1 ? -1.0f : 1.0f;
        if (!hand.IsDealer) {
            Image& last_image = image_of(last);
            last_image.SetTop(last_image.Top() + direction * 10 * sy);
        }
        for (int slot = first; slot <= last; ++slot) {
            Image& tile = image_of(slot);
            tile.Move(tile.Left() - 5 * sx, tile.Top() + direction * 17.5f * sx);
        }
    }
    PaintTile(client, state.DiscardImage, OtherKongPicture(state, seat, exposed));
}

}  // namespace

void LayOwnExposedKong(Client& client, int16_t first, const FixedTable<int16_t, 3>& tiles) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SeatHand& own = state.SeatHands[0];
    state.KongAdjust[0] = To16(state.KongAdjust[0] + state.PendingKongGroups);

    SetCell(state, 0, OwnMeldCell);
    for (int i = 2; i >= 0; --i) {
        const int slot = own.MeldEnd - i;
        Image& tile = main.MJ_Image[own.Slots[slot].TileImage];
        tile.Move(OwnMeldLeft(state, slot), own.HandY);
        PaintTile(client, own.Slots[slot].TileImage, TilePictureIndex(ViewOwnLying, tiles[2]));
    }
    LayOwnFourthTile(client, tiles);

    // The tiles before the group close the gap of the three that left; those after it stay.
    SetCell(state, 0, OwnStandingCell);
    const int w = state.SeatTileWidth[0];
    for (int i = first + 2; i >= own.ConcealedStart + 3; --i) {
        own.Slots[i] = own.Slots[i - 3];
        Image& tile = main.MJ_Image[own.Slots[i].TileImage];
        tile.SetLeft(tile.Left() + 3.0f * w);
    }
}

void LayOwnConcealedKong(Client& client, int16_t first, const FixedTable<int16_t, 3>& tiles) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SeatHand& own = state.SeatHands[0];

    SetCell(state, 0, OwnMeldCell);
    const float w0 = state.SeatTileWidth[0], h0 = state.SeatTileHeight[0];
    for (int i = 2; i >= 0; --i) {
        const int slot = own.MeldEnd - i;
        main.MJ_Image[own.Slots[slot].TileImage].Move(OwnMeldLeft(state, slot), own.HandY, w0, h0);
        PaintTile(client, own.Slots[slot].TileImage, LyingBack(ViewOwnLying));
    }
    // The group's fourth tile never left the hand: it shows the kong's face on top.
    state.DiscardImage = own.Slots[first + 3].TileImage;
    LayOwnFourthTile(client, tiles);

    // The tiles before the group move behind it, then the run is laid out again from its new
    // start, three slots on, without the four tiles of the group.
    SetCell(state, 0, OwnStandingCell);
    const float w = state.SeatTileWidth[0], h = state.SeatTileHeight[0];
    for (int i = first + 3; i >= own.ConcealedStart + 4; --i) own.Slots[i] = own.Slots[i - 4];
    for (int i = own.ConcealedStart + 3; i <= own.ConcealedStart + own.ConcealedCount - 2; ++i) {
        own.Slots[i] = own.Slots[i + 1];
        main.MJ_Image[own.Slots[i].TileImage].Move(own.HandX + static_cast<float>(i) * w, own.HandY, w, h);
    }
}

void LayKongMeld(Client& client, int16_t op, int16_t& extra) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const int seat = state.ClaimantSeat;
    SeatHand& hand = state.SeatHands[seat];
    const bool exposed = op == OpExposedKong;
    const bool concealed = op == OpConcealedKong;
    if (!exposed && !concealed) return;

    state.DrawFromFront = False;
    state.SkipDiscardFiling = True;
    // Counted before another seat's larger value is lowered to 4, and for the own seat too.
    if (extra == 4) state.HandSlotShift[seat] = To16(state.HandSlotShift[seat] + 1);
    if (exposed) state.DiscardImage = state.MiddleTileImage;

    if (seat > 0) {
        if (extra > 4) extra = 4;
        state.KongAdjust[seat] = To16(state.KongAdjust[seat] + extra);
        // The first concealed tile goes to the highest meld slot that takes one.
        for (int n = 0; n <= 2 - extra; ++n) hand.Slots[hand.MeldEnd - extra - n] = hand.Slots[hand.ConcealedStart + n];
        if (concealed) {
            state.DiscardImage = hand.Slots[hand.ConcealedStart + hand.ConcealedCount - 1].TileImage;
            // Its face is turned up by a click once the hand has a winner; a 17th entry is a
            // run-time error.
            const int16_t entry = state.HiddenKongCount;
            state.HiddenKongImages[entry] = state.DiscardImage;
            state.HiddenKongCodes[entry] = state.ClaimTiles[0];
            state.HiddenKongViews[entry] = static_cast<int16_t>(seat);
            state.HiddenKongCount = To16(entry + 1);
        }
        main.MJ_Image[state.DiscardImage].ZOrder(0);
        if (extra < 4) {
            hand.ConcealedCount = To16(hand.ConcealedCount + extra - 3);
            hand.ConcealedStart = To16(hand.ConcealedStart + 3 - extra);
        }
    }

    if (extra < 3) {
        for (int i = 2; i >= extra; --i) {
            Image& tile = main.MJ_Image[hand.Slots[hand.MeldEnd - i].TileImage];
            tile.SetHeight(state.SeatTileHeight[seat]);
            tile.SetWidth(state.SeatTileWidth[seat]);
        }
    }

    if (seat == 0) {
        if (exposed) {
            LayOwnExposedKong(client, state.KongOptions[0], state.ClaimTiles);
            state.OwnHandOpen = True;
        } else {
            LayOwnConcealedKong(client, state.KongOptions[0], state.ClaimTiles);
        }
        // The own seat's value is not lowered: above 3 the counters stay as they were.
        if (extra > 3) return;
        hand.ConcealedCount = To16(hand.ConcealedCount + extra - 3 - (concealed ? 1 : 0));
        hand.ConcealedStart = To16(hand.ConcealedStart + 3 - extra);
        hand.MeldEnd = To16(hand.MeldEnd + 3 - extra);
    } else if (extra == 4) {
        ShiftOtherHandForKong(client, seat, exposed);
    } else {
        LayOtherKong(client, seat, exposed, extra);
    }
}

}  // namespace hovk
