// Deals and draws. The wall is made of the tile images themselves: a tile given to a seat is
// the image a wall cursor names, moved into the seat's hand, repainted and recorded in the
// seat's next slot.
#include "hands/DealAndDraw.h"

#include "hands/Discards.h"
#include "hands/EndOnError.h"
#include "hands/SortHand.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"

namespace hovk {

namespace {

constexpr int WallImages = 112;

int16_t WallIndex(int index) { return static_cast<int16_t>((index % WallImages + WallImages) % WallImages); }

}  // namespace

// The back cursor goes back a stack at a time, the even (top) tile of a stack first.
int16_t NextBackImage(int16_t image) { return WallIndex(image % 2 != 0 ? image - 3 : image + 1); }

int16_t FrontImageAfter(int16_t image, int steps) { return WallIndex(image + steps); }

// The two cursors never name the same image when a tile is taken: the other one moves aside.
int16_t TakeWallFront(GameState& state) {
    if (state.WallBack == state.WallFront) state.WallBack = NextBackImage(state.WallBack);
    return state.WallFront;
}

// The front skips the even tile of a stack the back has already taken.
void AdvanceWallFront(GameState& state) {
    state.WallFront = WallIndex(state.WallFront + 1);
    if (state.WallFront + 1 == state.WallBack && state.WallBack % 2 != 0) state.WallFront = state.WallBack;
}

int16_t TakeWallBack(GameState& state) {
    if (state.WallFront == state.WallBack) state.WallFront = WallIndex(state.WallFront + 1);
    return state.WallBack;
}

void AdvanceWallBack(GameState& state) {
    state.WallBack = NextBackImage(state.WallBack);
    if (state.WallBack + 1 == state.WallFront) state.WallBack = state.WallFront;
}

namespace {

// A tile every third one, counted so that the tile a seat discards from (3k + 2 in hand)
// stands apart from the rest.
bool StandsApart(int concealed_count) { return (concealed_count - 2) % 3 == 0; }

struct Place {
    float left, top;
};

// Where slot `slot` of another seat's standing hand lies. The side seats' tiles step by half
// a tile and overlap, each further slot 5 pixels further left; a kong's shift of an odd number
// of slots moves the column 3 pixels.
Place OtherHandPlace(const GameState& state, int seat, int slot) {
    const SeatHand& hand = state.SeatHands[seat];
    const float sx = state.ScaleX;
    const float w = state.SeatTileWidth[seat];
    const int shift = state.HandSlotShift[seat];
    switch (seat) {
        case 1: return {hand.HandX - 5 * sx * slot - 3 * sx * (shift % 2), hand.HandY + (slot - shift) * w * 0.5f};
        case 2: return {hand.HandX - (slot - shift) * w, static_cast<float>(hand.HandY)};
        default:
            return {hand.HandX - 5 * sx * (slot + 1) - 3 * sx * (shift % 2), hand.HandY - (slot + 1 - shift) * w * 0.5f};
    }
}

// The gap that sets a tile apart moves only the coordinate the seat's hand runs along; a
// replacement from the back stands further apart on the opposite side.
void MoveApart(Client& client, int seat, int slot, Image& image, bool from_back) {
    const GameState& state = client.state;
    const float sx = state.ScaleX, sy = state.ScaleY;
    float left = image.Left(), top = image.Top();
    switch (seat) {
        case 1: top += 10 * sy; break;
        case 2: left -= (from_back ? 25 : 10) * sx; break;
        default:
            top -= 10 * sy;
            if (!from_back) left = state.SeatHands[3].HandX - 5 * sx * (slot + 1);
            break;
    }
    image.Move(left, top, image.Width(), image.Height());
}

void Record(TileSlot& slot, int16_t image) {
    slot.TileImage = image;
    slot.SlotState = SlotConcealed;
}

// The own deal: six tiles face up side by side, taken straight from the front of the wall.
void DealOwn(Client& client, int slot, const std::array<int16_t, 6>& values) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[0];
    const int16_t w = state.SeatTileWidth[0], h = state.SeatTileHeight[0];
    for (int k = 0; k < 6; ++k, ++slot) {
        const auto code = static_cast<TileCode>(values[k] & 0xFF);
        hand.Slots[slot] = {SlotConcealed, code, state.WallFront};
        PaintTile(client, state.WallFront, TilePictureIndex(ViewOwnStanding, code));
        Image& image = client.Main().MJ_Image[state.WallFront];
        image.ZOrder(0);
        image.Move(static_cast<float>(hand.HandX + slot * w), hand.HandY, w, h);
        state.WallFront = WallIndex(state.WallFront + 1);
    }
}

void DrawOwn(Client& client, int slot, TileCode code, bool from_back) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[0];
    const int16_t w = state.SeatTileWidth[0], h = state.SeatTileHeight[0];
    auto left_of = [&](int s) { return static_cast<float>(hand.HandX + (s - state.HandSlotShift[0]) * w); };

    hand.Slots[slot].SlotState = SlotConcealed;
    hand.Slots[slot].TileCode = code;
    // A watched hand with a special tile is laid out afresh before each draw.
    if (state.SpecialTile > 0) {
        for (int s = hand.ConcealedStart; s <= hand.ConcealedStart + hand.ConcealedCount - 2; ++s) {
            Image& earlier = client.Main().MJ_Image[hand.Slots[s].TileImage];
            earlier.Move(left_of(s), hand.HandY, earlier.Width(), earlier.Height());
        }
        if (from_back) SortAndDrawHand(client, 0, To16(hand.ConcealedCount - 1));
    }

    const int16_t index = from_back ? TakeWallBack(state) : TakeWallFront(state);
    hand.Slots[slot].TileImage = index;
    PaintTile(client, index, TilePictureIndex(ViewOwnStanding, code));
    Image& image = client.Main().MJ_Image[index];
    if (from_back) image.ZOrder(0);
    const float gap = StandsApart(hand.ConcealedCount) ? w / 2.0f : 0.0f;
    image.Move(left_of(slot) + gap, hand.HandY, w, h);
    if (from_back)
        AdvanceWallBack(state);
    else
        AdvanceWallFront(state);
}

// One standing back from the front of the wall into another seat's slot. The side seats'
// tiles are hidden while they move, so the overlapping column never shows a half-placed tile.
void TakeFrontForOther(Client& client, int seat, int slot, bool draw) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const int16_t w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
    const int count = state.SeatHands[seat].ConcealedCount;
    const bool side = seat != 2;

    const int16_t index = TakeWallFront(state);
    Image& image = main.MJ_Image[index];
    if (side) image.SetVisible(false);
    const Place place = OtherHandPlace(state, seat, slot);
    image.Move(place.left, place.top, w, h);
    // A right seat that has declared ting draws its tile smaller, above the column.
    bool bao_gap = true;
    if (seat == 3 && main.imgTing[3].Visible()) {
        image.Move(place.left, place.top - 20 * state.ScaleY, 0.8f * w, 0.8f * h);
        bao_gap = false;
    }
    if (draw && ((state.BaoTile > 0 && bao_gap && StandsApart(count)) || (state.BaoTile <= 0 && count == 14)))
        MoveApart(client, seat, slot, image, false);
    PaintTile(client, index, StandingBack(static_cast<int16_t>(seat)));
    if (seat == 1) image.ZOrder(0);
    if (seat == 3) image.ZOrder(1);
    if (side) image.SetVisible(true);
    Record(state.SeatHands[seat].Slots[slot], index);
    AdvanceWallFront(state);
}

// The replacement after a kong, from the back of the wall into another seat's slot.
void TakeBackForOther(Client& client, int seat, int slot) {
    GameState& state = client.state;
    const int16_t w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
    const int16_t index = TakeWallBack(state);
    Image& image = client.Main().MJ_Image[index];
    const Place place = OtherHandPlace(state, seat, slot);
    image.Move(place.left, place.top, w, h);
    if (StandsApart(state.SeatHands[seat].ConcealedCount)) MoveApart(client, seat, slot, image, true);
    PaintTile(client, index, StandingBack(static_cast<int16_t>(seat)));
    if (seat == 1) image.ZOrder(0);
    if (seat == 3) image.ZOrder(1);
    Record(state.SeatHands[seat].Slots[slot], index);
    AdvanceWallBack(state);
}

}  // namespace

void RaiseOwnAsideTiles(Client& client) {
    GameState& state = client.state;
    for (int i = 0; i < state.SeatHands[0].SpecialAsideCount; ++i)
        client.Main().MJ_Image[state.AsideTileImages[4 * (4 + i)]].ZOrder(0);
}

void DealOrDrawTile(Client& client, uint8_t seat_bit, int count, std::array<int16_t, 6>& values) {
    GameState& state = client.state;
    const bool draw = count == 1;
    if (draw && values[1] == 1) state.SkipDiscardFiling = True;
    FileMiddleDiscard(client, seat_bit, count);
    state.SkipDiscardFiling = False;
    if (values[1] == 2 && count != 6) {
        state.DrawFromFront = True;
        return;
    }

    const int16_t seat = RelativeSeat(state.SeatHands, seat_bit);
    SetCells(state, StandingCells);

    EndOnRuntimeError(client, "DealOrDrawTile", [&] {
        SeatHand& hand = state.SeatHands[seat];
        const int slot = hand.ConcealedStart + hand.ConcealedCount;
        hand.ConcealedCount = To16(hand.ConcealedCount + count);
        const bool from_back = draw && !state.DrawFromFront;
        if (seat == 0) {
            if (draw)
                DrawOwn(client, slot, static_cast<TileCode>(values[3] & 0xFF), from_back);
            else
                DealOwn(client, slot, values);
        } else if (from_back) {
            TakeBackForOther(client, seat, slot);
        } else {
            for (int k = 0; k < (draw ? 1 : count); ++k) TakeFrontForOther(client, seat, slot + k, draw);
        }
        if (seat == 1 && count > 0) RaiseOwnAsideTiles(client);
        state.DrawFromFront = True;
    });
}

}  // namespace hovk
