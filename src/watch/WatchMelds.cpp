// A confirmed claim laid out on a watched table. The slot moves are the same for every seat: a
// meld takes the head of the concealed run and the next meld slots, a kong's fourth tile stands
// raised over the middle one, a tile laid aside stacks up beside the hand. Only the watched
// seat's codes are known, so only its codes are put where the moves will take them.
#include "watch/WatchMelds.h"

#include "hands/ClaimLayouts.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "watch/WatchLive.h"

namespace hovk {

// The side seats' melds overlap by 17 design pixels and drift 5 pixels left per slot, the
// right seat's 10 further left.
MeldPoint MeldPlace(const GameState& state, int seat, int slot) {
    const SeatHand& hand = state.SeatHands[seat];
    const float sx = state.ScaleX, sy = state.ScaleY;
    const auto s = static_cast<float>(slot);
    const float w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
    switch (seat) {
        case 0: return {hand.HandX + s * (w - 2 * sx), static_cast<float>(hand.HandY)};
        case 1: return {hand.HandX - 5 * sx * s, hand.HandY + s * (h - 17 * sy)};
        case 2: return {hand.HandX - s * w, static_cast<float>(hand.HandY)};
        default: return {hand.HandX - 5 * sx * s - 10 * sx, hand.HandY - s * (h - 17 * sy)};
    }
}

namespace {

// Element `k` of a seat's tiles laid aside: 0..3 Red dragons, 4..7 special tiles.
int16_t& AsideImage(GameState& state, int seat, int k) { return state.AsideTileImages[seat + 4 * k]; }

Image& SlotImage(Client& client, const SeatHand& hand, int slot) { return client.Main().MJ_Image[hand.Slots[slot].TileImage]; }

void SizeToMeldCell(const GameState& state, int seat, Image& image) {
    image.Move(image.Left(), image.Top(), state.SeatTileWidth[seat], state.SeatTileHeight[seat]);
}

// The claimed discard already lies in its discarder's row: the row's cursor goes back to it.
void RollBackDiscard(GameState& state) {
    SeatHand& discarder = state.SeatHands[state.LastDiscarder];
    discarder.DiscardX = state.SavedDiscardX;
    discarder.DiscardY = state.SavedDiscardY;
    if (state.LastDiscarder == 3) state.RightDiscardCount = To16(state.RightDiscardCount - 1);
}

// Moves code `code` within the watched run to slot `to`, the codes between closing up; false
// when none of slots from..last holds it.
bool MoveCode(SeatHand& hand, TileCode code, int from, int last, int to) {
    for (int k = from; k <= last; ++k) {
        if (hand.Slots[k].TileCode != code) continue;
        for (int j = k; j < to; ++j) hand.Slots[j].TileCode = hand.Slots[j + 1].TileCode;
        for (int j = k; j > to; --j) hand.Slots[j].TileCode = hand.Slots[j - 1].TileCode;
        hand.Slots[to].TileCode = code;
        return true;
    }
    return false;
}

// The watched seat's codes where the layout takes its tiles: a meld's own tiles to the head of
// the run, a concealed kong's fourth, an added kong's tile or a tile laid aside to its end.
void StageWatchedCodes(SeatHand& hand, int16_t op, const FixedTable<int16_t, 3>& tiles) {
    const int head = hand.ConcealedStart, last = hand.ConcealedStart + hand.ConcealedCount - 1;
    const int at_head = op == OpChi || op == OpPeng ? 2 : op == OpExposedKong || op == OpConcealedKong ? 3 : 0;
    for (int i = 0; i < at_head; ++i) MoveCode(hand, tiles[i], head + i, last, head + i);
    if (op == OpConcealedKong) MoveCode(hand, tiles[2], head + 3, last, last);
    if (op == OpAddedKong) MoveCode(hand, tiles[2], head, last, last);
}

void LayChiOrPeng(Client& client, int16_t op, int16_t seat, const FixedTable<int16_t, 3>& tiles) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[seat];
    RollBackDiscard(state);
    const int me = hand.MeldEnd;
    TakeMeldSlots(state, hand, op, tiles);
    for (int k = 2; k >= 0; --k) {
        Image& image = SlotImage(client, hand, me - k);
        const MeldPoint place = MeldPlace(state, seat, me - k);
        image.Move(place.left, place.top, state.SeatTileWidth[seat], state.SeatTileHeight[seat]);
        PaintTile(client, hand.Slots[me - k].TileImage, TilePictureIndex(seat, tiles[2 - k]));
        if (seat == 0 || seat == 1) image.ZOrder(0);
        if (seat == 3) image.ZOrder(1);
    }
    hand.MeldEnd = To16(hand.MeldEnd + 3);
    // The third concealed tile went to the end of the run: another seat's stands there in its
    // row; the watched seat's stays where it stood, the tile its next discard takes.
    const int moved = hand.ConcealedStart + hand.ConcealedCount - 1;
    if (seat != 0) LayStandingTileWatching(client, seat, moved, hand.Slots[moved].TileImage);
}

void LayKong(Client& client, int16_t op, int16_t seat, const FixedTable<int16_t, 3>& tiles) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SeatHand& hand = state.SeatHands[seat];
    const bool concealed = op == OpConcealedKong;
    state.DrawFromFront = False;
    if (!concealed) RollBackDiscard(state);
    const int me = hand.MeldEnd, cs = hand.ConcealedStart;
    hand.Slots[me] = hand.Slots[cs];
    hand.Slots[me - 1] = hand.Slots[cs + 1];
    hand.Slots[me - 2] = hand.Slots[cs + 2];
    if (concealed) state.DiscardImage = hand.Slots[cs + hand.ConcealedCount - 1].TileImage;
    Image& fourth = main.MJ_Image[state.DiscardImage];
    fourth.ZOrder(0);
    hand.ConcealedCount = To16(hand.ConcealedCount - 3);
    hand.ConcealedStart = To16(hand.ConcealedStart + 3);
    SizeToMeldCell(state, seat, fourth);
    // The watched seat sees all four faces; another seat's concealed kong lies face down.
    auto face = [&](int i) -> int16_t {
        if (seat == 0) return TilePictureIndex(ViewOwnLying, tiles[2]);
        return concealed ? LyingBack(seat) : TilePictureIndex(seat, tiles[i]);
    };
    for (int k = 2; k >= 0; --k) {
        Image& image = SlotImage(client, hand, me - k);
        const MeldPoint place = MeldPlace(state, seat, me - k);
        image.Move(place.left, place.top, state.SeatTileWidth[seat], state.SeatTileHeight[seat]);
        if (seat == 1) image.ZOrder(0);
        if (seat == 3) image.ZOrder(1);
        PaintTile(client, hand.Slots[me - k].TileImage, face(2 - k));
    }
    const Image& middle = SlotImage(client, hand, me - 1);
    const float raised = 18 * state.ScaleY;
    switch (seat) {
        case 0: fourth.Move(middle.Left(), hand.HandY - raised); break;
        case 2: fourth.Move(hand.HandX - static_cast<float>(me - 1) * state.SeatTileWidth[2], hand.HandY - raised); break;
        default:
            fourth.Move(middle.Left(), middle.Top() - raised);
            fourth.ZOrder(0);
            break;
    }
    PaintTile(client, state.DiscardImage, face(2));
    if (concealed) hand.ConcealedCount = To16(hand.ConcealedCount - 1);
    hand.MeldEnd = To16(hand.MeldEnd + 3);
}

// A Red dragon laid aside: the seat's Red dragons stack up 18 pixels apart at the hand's
// anchor. The opposite seat's are not listed: nothing restacks them.
void LayRedAside(Client& client, int16_t seat, Image& tile) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[seat];
    const int n = hand.RedAsideCount;
    if (n > 3) throw RuntimeError("Subscript out of range: " + std::to_string(n), 9);
    const float top = hand.HandY - 18 * static_cast<float>(n) * state.ScaleY;
    tile.Move(seat == 3 ? hand.HandX - 10 * state.ScaleX : hand.HandX, top);
    if (seat != 2) AsideImage(state, seat, n) = static_cast<int16_t>(tile.Index());
    if (seat == 1) tile.ZOrder(1);
    if (seat == 3) tile.ZOrder(0);
    hand.RedAsideCount = To16(n + 1);
}

// A special tile laid aside, one place further along the hand than the Red dragons. The 2 of
// the watched seat and the 17 of the right seat are unscaled pixels.
void LaySpecialAside(Client& client, int16_t seat, Image& tile) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[seat];
    const int m = hand.SpecialAsideCount;
    if (m > 3) throw RuntimeError("Subscript out of range: " + std::to_string(4 + m), 9);
    const float sx = state.ScaleX, sy = state.ScaleY;
    const float w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
    const float up = 18 * static_cast<float>(m) * sy;
    switch (seat) {
        case 0: tile.Move(hand.HandX + w - 2, hand.HandY - up); break;
        case 1: tile.Move(hand.HandX - 5 * sx, hand.HandY + (h - 17 * sy) - up); break;
        case 2: tile.Move(hand.HandX - w, hand.HandY - up); break;
        default: tile.Move(hand.HandX - 15 * sx, hand.HandY - (h - 17) - up); break;
    }
    if (seat != 2) AsideImage(state, seat, 4 + m) = static_cast<int16_t>(tile.Index());
    if (seat == 1) tile.ZOrder(1);
    if (seat == 3) tile.ZOrder(0);
    hand.SpecialAsideCount = To16(m + 1);
}

// The fourth tile onto the seat's peng of the same code, raised over its middle tile. The
// watched seat's melds start at slot 1, the others' at slot 2. No such peng: the tile stays.
void RaiseOntoPeng(Client& client, int16_t seat, Image& tile, TileCode code) {
    GameState& state = client.state;
    const SeatHand& hand = state.SeatHands[seat];
    const float sx = state.ScaleX, sy = state.ScaleY;
    for (int f = seat == 0 ? 1 : 2; f <= hand.MeldEnd - 5; f += 3) {
        if (hand.Slots[f].TileCode != code || hand.Slots[f].SlotState != SlotPeng) continue;
        const auto middle = static_cast<float>(f + 1);
        const float w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
        switch (seat) {
            case 0: tile.Move(hand.HandX + middle * (w - 2 * sx), hand.HandY - 18 * sy); break;
            case 1: tile.Move(hand.HandX - 5 * sx * middle, hand.HandY + middle * (h - 17 * sy) - 17 * sy); break;
            case 2: tile.Move(hand.HandX - middle * w, hand.HandY - 18 * sy); break;
            default: tile.Move(SlotImage(client, hand, f + 1).Left(), hand.HandY - middle * (h - 17 * sy) - 17 * sy); break;
        }
        PaintTile(client, static_cast<int16_t>(tile.Index()), TilePictureIndex(seat, code));
        return;
    }
}

// The server reports a tile laid aside as an added kong of it: either way the last concealed
// tile leaves the run, parked in the next meld's first slot.
void LayAddedKongOrAside(Client& client, int16_t seat, const FixedTable<int16_t, 3>& tiles) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[seat];
    const TileCode code = tiles[2];
    state.DrawFromFront = False;
    const int parked = hand.MeldEnd - 2;
    hand.Slots[parked] = hand.Slots[hand.ConcealedStart + hand.ConcealedCount - 1];
    Image& tile = SlotImage(client, hand, parked);
    tile.ZOrder(0);
    SizeToMeldCell(state, seat, tile);
    hand.ConcealedCount = To16(hand.ConcealedCount - 1);
    if (code == RedDragon && hand.RedAsideCount == 0) hand.Slots[0] = hand.Slots[parked];
    const bool red = IsRedDragon(code);
    if (red || code == state.SpecialTile) {
        PaintTile(client, static_cast<int16_t>(tile.Index()), TilePictureIndex(seat, code));
        if (red)
            LayRedAside(client, seat, tile);
        else
            LaySpecialAside(client, seat, tile);
        return;
    }
    RaiseOntoPeng(client, seat, tile, code);
}

// The side rows overlap: the left seat's tiles each cover the one above, the right seat's each
// lie under the one below; after an added kong the tiles laid aside are put back over or under
// the hand as they stood.
void RestackSideRows(Client& client, int16_t op, int16_t seat) {
    if (seat != 1 && seat != 3) return;
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const SeatHand& hand = state.SeatHands[seat];
    const int first = hand.ConcealedStart, end = hand.ConcealedStart + hand.ConcealedCount;
    for (int slot = first; slot < end; ++slot) SlotImage(client, hand, slot).SetVisible(false);
    for (int slot = first; slot < end; ++slot) {
        Image& image = SlotImage(client, hand, slot);
        image.SetVisible(true);
        image.ZOrder(seat == 1 ? 0 : 1);
    }
    if (op != OpAddedKong) return;
    const int reds = hand.RedAsideCount, specials = hand.SpecialAsideCount;
    auto stack = [&](int k, int order) { main.MJ_Image[AsideImage(state, seat, k)].ZOrder(order); };
    if (seat == 1) {
        if (hand.Slots[1].TileImage >= 0) SlotImage(client, hand, 1).ZOrder(1);
        for (int k = 1; k < specials; ++k) stack(4 + k, 0);
        if (hand.Slots[0].TileImage >= 0) {
            for (int k = 0; k < reds; ++k) stack(k, 1);
            for (int k = specials; k < reds; ++k) stack(k, 0);
        }
    } else {
        for (int k = 0; k < specials; ++k) stack(4 + k, 0);
        for (int k = 0; k < reds; ++k) stack(k, 0);
    }
}

}  // namespace

void RepaintWatchedRun(Client& client, int from) {
    const SeatHand& hand = client.state.SeatHands[0];
    for (int slot = from; slot < hand.ConcealedStart + hand.ConcealedCount; ++slot)
        PaintTile(client, hand.Slots[slot].TileImage, TilePictureIndex(ViewOwnStanding, hand.Slots[slot].TileCode));
}

// Only the dispatcher's sort turns the watched hand face up; until then its tiles keep the
// backs the restore and the draws gave them, whatever codes move behind them.
void RefreshWatchedFaces(Client& client, int from) {
    const SeatHand& hand = client.state.SeatHands[0];
    const ControlArray<Image>& images = client.Main().MJ_Image;
    const Picture back = ResourcePicture(PictureId(client.state.TilePictures[StandingBack(ViewOwnLying)]));
    for (int slot = from; slot < hand.ConcealedStart + hand.ConcealedCount; ++slot) {
        const TileSlot& tile = hand.Slots[slot];
        if (!images.Exists(tile.TileImage) || images[tile.TileImage].GetPicture() == back) continue;
        PaintTile(client, tile.TileImage, TilePictureIndex(ViewOwnStanding, tile.TileCode));
    }
}

void LayClaimWatching(Client& client, int16_t op, int16_t seat, const FixedTable<int16_t, 3>& tiles) {
    SeatHand& hand = client.state.SeatHands[seat];
    if (seat == 0) StageWatchedCodes(hand, op, tiles);
    switch (op) {
        case OpChi:
        case OpPeng: LayChiOrPeng(client, op, seat, tiles); break;
        case OpExposedKong:
        case OpConcealedKong: LayKong(client, op, seat, tiles); break;
        case OpAddedKong: LayAddedKongOrAside(client, seat, tiles); break;
        default: break;
    }
    if (seat == 0) RefreshWatchedFaces(client, hand.ConcealedStart);
    RestackSideRows(client, op, seat);
}

}  // namespace hovk
