// The restore of a watched table. Every tile the restore lays takes the next wall image counted
// from the front, so the restored table uses consecutive images: the hands in the order their
// messages come, the wall tile shown face up, then the face-down discards. The live wall starts
// after the share of the wall the server names.
#include "watch/WatchRestore.h"

#include <algorithm>
#include <vector>

#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "table/TableReset.h"
#include "watch/FaceDownRows.h"
#include "watch/WatchMelds.h"
#include "watch/WatchSort.h"

namespace hovk {

namespace {

constexpr int EntryOffset = 16, EntryCount = 24;
constexpr uint8_t KindExposed = 2, KindConcealed = 1;
// A hand has at most 14 concealed tiles, and each seat four places for each kind of tile laid
// aside.
constexpr size_t MaxConcealed = 14;
constexpr int16_t MaxAside = 4;

// Exposed and aside tiles of a restored hand; the concealed ones stand as a deal leaves them.
constexpr SeatCells ExposedCells = {{45, 56}, {45, 35}, {34, 40}, {45, 35}};

// The dealer's wind by the dealer's seat index.
const char* const DealerWinds[4] = {"南", "西", "北", "东"};

struct HandTiles {
    std::vector<TileCode> exposed, concealed;
};

// Entries whose kind is neither exposed nor concealed are no tile; a concealed tile past the
// fourteen a hand can hold is dropped.
HandTiles ReadEntries(const ReceivedMessage& message) {
    HandTiles tiles;
    for (int i = 0; i < EntryCount; ++i) {
        const uint8_t kind = message.Byte(EntryOffset + 2 * i) >> 4;
        const TileCode tile = message.Byte(EntryOffset + 2 * i + 1);
        if (kind == KindExposed) tiles.exposed.push_back(tile);
        if (kind == KindConcealed && tiles.concealed.size() < MaxConcealed) tiles.concealed.push_back(tile);
    }
    return tiles;
}

// A Red dragon or a special tile laid aside face up at the head of the seat's row, each kind
// in a short column of its own. A fifth of a kind has no place and is dropped.
void LayAside(Client& client, int seat, TileCode tile, bool red) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[seat];
    int16_t& count = red ? hand.RedAsideCount : hand.SpecialAsideCount;
    const int16_t n = count;
    if (n >= MaxAside) return;
    const int16_t image = TakeRestoreImage(state);
    count = To16(n + 1);
    state.AsideTileImages[seat + 4 * (red ? n : n + 4)] = image;

    const float w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
    const float x = hand.HandX, y = static_cast<float>(hand.HandY - 18 * n);
    float left = x, top = y;
    if (red) {
        if (seat == 3) left = x - 10;
    } else {
        switch (seat) {
            case 0: left = x + w - 2; break;
            case 1:
                left = x - 5;
                top = y + (h - 17);
                break;
            case 2: left = x - w; break;
            default:
                left = x - 15;
                top = y - (h - 17);
                break;
        }
    }
    Image& picture = client.Main().MJ_Image[image];
    picture.Move(left, top, w, h);
    PaintTile(client, image, TilePictureIndex(static_cast<int16_t>(seat), red ? RedDragon : tile));
    // The left seat's column lies under its hand, except the Reds after the first.
    if (seat == 1 && !(red && count > 1))
        picture.ZOrder(1);
    else
        picture.ZOrder(0);
}

// The exposed tiles, sorted, face up from the head of the row; the fourth of four equal tiles
// lies on the middle one of the three before it and takes no place of its own. Each tile is
// recorded in the slot it is drawn at, two below MeldEnd, and drawn where live play draws
// that slot, at either scale: a later added kong looks for the peng there and rises onto its
// middle tile.
void LayExposed(Client& client, int seat, const std::vector<TileCode>& exposed) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SeatHand& hand = state.SeatHands[seat];
    const size_t count = exposed.size();
    std::vector<bool> in_peng(count, false);
    for (size_t j = 0; j + 2 < count; ++j)
        if (exposed[j] == exposed[j + 1] && exposed[j] == exposed[j + 2]) in_peng[j] = in_peng[j + 1] = in_peng[j + 2] = true;

    const float w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
    for (size_t j = 0; j < count; ++j) {
        const int slot = hand.MeldEnd - 2;
        if (slot >= hand.Slots.size()) return;  // past the table: dropped, as are the rest
        const int16_t image = TakeRestoreImage(state);
        // A later tile in the slot of a fourth tile does not inherit its peng mark.
        hand.Slots[slot] = {in_peng[j] ? int16_t{SlotPeng} : int16_t{SlotEmpty}, exposed[j], image};

        Image& tile = main.MJ_Image[image];
        const MeldPoint place = MeldPlace(state, seat, slot);
        tile.Move(place.left, place.top, w, h);
        PaintTile(client, image, TilePictureIndex(static_cast<int16_t>(seat), exposed[j]));
        if (seat == 0 || seat == 1) tile.ZOrder(0);
        if (seat == 3) tile.ZOrder(1);

        if (j >= 3 && exposed[j] == exposed[j - 3]) {
            const Image& middle = main.MJ_Image[(image + 110) % 112];
            tile.Move(middle.Left(), middle.Top() - 17);
            tile.ZOrder(0);
        } else {
            hand.MeldEnd = To16(hand.MeldEnd + 1);
        }
    }
}

// The concealed tiles stand face down in the order the message gives them, the watched
// player's too; their codes go into the slots for live play. A tile past the table is dropped.
void LayConcealed(Client& client, int seat, const std::vector<TileCode>& concealed) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[seat];
    for (const TileCode code : concealed) {
        SetCells(state, StandingCells);
        const int slot = hand.ConcealedStart + hand.ConcealedCount;
        if (slot >= hand.Slots.size()) return;
        hand.ConcealedCount = To16(hand.ConcealedCount + 1);
        const int16_t image = TakeRestoreImage(state);
        hand.Slots[slot] = {SlotConcealed, code, image};

        const float w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
        const float s = static_cast<float>(slot);
        Image& tile = client.Main().MJ_Image[image];
        switch (seat) {
            case 0: tile.Move(hand.HandX + s * w, hand.HandY, w, h); break;
            case 1: tile.Move(hand.HandX - 5 * s, hand.HandY + s * w / 2, w, h); break;
            case 2: tile.Move(hand.HandX - s * w, hand.HandY, w, h); break;
            default: tile.Move(hand.HandX - 5 * (s + 1), hand.HandY - (s + 1) * w / 2, w, h); break;
        }
        PaintTile(client, image, StandingBack(static_cast<int16_t>(seat)));
        if (seat == 1) tile.ZOrder(0);
        if (seat == 3) tile.ZOrder(1);
    }
}

// The side seats' rows overlap: the left seat's hand covers its melds and all but its first
// special tile covers the hand; the right seat's hand lies under everything laid aside.
void StackSideSeat(Client& client, int seat) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const SeatHand& hand = state.SeatHands[seat];
    if (seat != 1 && seat != 3) return;
    const int z = seat == 1 ? 0 : 1;
    for (int slot = hand.ConcealedStart; slot < hand.ConcealedStart + hand.ConcealedCount; ++slot)
        main.MJ_Image[hand.Slots[slot].TileImage].ZOrder(z);
    if (seat == 1) {
        for (int k = 1; k < hand.SpecialAsideCount; ++k) main.MJ_Image[state.AsideTileImages[1 + 4 * (k + 4)]].ZOrder(0);
    } else {
        for (int k = 0; k < hand.SpecialAsideCount; ++k) main.MJ_Image[state.AsideTileImages[3 + 4 * (k + 4)]].ZOrder(0);
        for (int k = 0; k < hand.RedAsideCount; ++k) main.MJ_Image[state.AsideTileImages[3 + 4 * k]].ZOrder(0);
    }
}

void ShowWallImageFaceDown(Client& client, int image) {
    PaintTile(client, static_cast<int16_t>(image), LyingBack(static_cast<int16_t>(image / 28)));
}

// The special tile in its frame, when it names a tile.
void ShowSpecialTile(Client& client) {
    GameState& state = client.state;
    const int16_t picture = TilePictureIndex(ViewOwnStanding, state.SpecialTile);
    if (picture < 0) return;
    client.Main().BW_Image.SetVisible(true);
    LoadResourcePicture(client, PictureId(state.TilePictures[picture]), "GIF", client.Main().BW_Image);
}

// The fourth hand is in: the wall between the cursors, the shown wall tile and the face-down
// discards complete the table, and the front cursor moves past everything the restore took.
void CompleteWatchedTable(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.SeatMessageCount = 0;
    ShowSpecialTile(client);

    // The back cursor moves by the server's back-of-wall value a stack at a time.
    const int m = state.WatchBackMin;
    state.WallBack = WallImage(m % 2 == 1 ? state.WallBack + m + 1 : state.WallBack + m - 3);

    const int front = WallImage(state.WallFront + state.WatchLaidLimit);
    for (int image = front;; image = (image + 1) % 112) {
        ShowWallImageFaceDown(client, image);
        if (image == state.WallBack) break;
    }
    // Half a stack at the back: its upper tile went when the cursor stopped on an odd image.
    if (m % 2 == 0 && m < 111) main.MJ_Image[(state.WallBack + 111) % 112].SetVisible(false);
    ShowWallImageFaceDown(client, (state.WallBack + 1) % 112);

    const int16_t shown = TakeRestoreImage(state);
    ShowWallTileWatching(client, shown);
    state.ShownWallImage = shown;
    LayFaceDownDiscardsWatching(client);
    state.WallFront = static_cast<int16_t>(front);
    state.WatchingLive = True;
}

}  // namespace

// CmdWatchTable: 6 the dealer's seat bit (low four bits); 9, 11 (Params(0), (1)) the dice;
//                13 (Params(2)) the special tile; 15 (Params(3)) the tile the wall shows face
//                up once the hands are laid
void OnWatchTable(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    CommandRecord& header = message.Header();
    for (int button : {BarSend, BarChat, BarStart}) state.BarButtonDisabled[button] = True;
    ResetForNewHand(client);
    ClearTableAndLayWalls(client);
    ResetSeatRecords(client);
    state.TableResetDone = True;
    // Every restore starts afresh: after leaving and coming back, or a reconnection, the
    // images count from the front again and the players are seated anew.
    state.WatchLaidOffset = 0;
    for (WireMessage& stored : state.SpectatorProfileStore) stored.fill(0);

    header.SeatBit &= 0x0F;
    for (int button : {BarSend, BarChat, BarStart}) main.AnNiu[button].SetEnabled(false);
    for (int button : {BarSend, BarChat, BarStart})
        LoadResourcePicture(client, BarPictureId(state, BarButtonPicture(button), true), "GIF", main.AnNiu[button]);
    main.Zhuang.SetCaption(DealerWinds[BitIndex(header.SeatBit)]);
    main.Host.SetVisible(true);
    main.Zhuang.SetVisible(true);
    main.Zhuang.ZOrder(0);

    // After the reset, which clears the special tile.
    state.WatchDealerSeat = header.SeatBit;
    state.SpecialTile = header.Params[2];
    state.ShownWallTile = header.Params[3];
    state.WatchDice[0] = header.Params[0];
    state.WatchDice[1] = header.Params[1];
}

// CmdWatchHand: 6 the seat whose tiles follow; 7 its face-down discards; 11 (Params(1)) the
//               wall images the restored table takes from the front (the largest of the four
//               counts); 15 (Params(3)) the back-of-wall value (the smallest of the four);
//               16 + 2i, 17 + 2i (i 0..23) an entry's kind in the high nibble (2 exposed,
//               1 concealed, else none) and its tile
void OnWatchHand(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    CommandRecord& header = message.Header();
    const int seat = (BitIndex(state.SeatHands[0].SeatBit) + 4 - BitIndex(header.SeatBit)) % 4;
    header.SeatBit = static_cast<uint8_t>(seat);
    if (seat == 0) state.PlayerProfiles[0].HandVisible = 0;
    state.WatchDiscardCounts[seat] = header.ByteC;

    state.SeatMessageCount = To16(state.SeatMessageCount + 1);
    if (state.SeatMessageCount == 1) {
        state.WatchLaidLimit = header.Params[1];
        state.WatchBackMin = header.Params[3];
    }
    state.WatchLaidLimit = std::max(state.WatchLaidLimit, header.Params[1]);
    state.WatchBackMin = std::min(state.WatchBackMin, header.Params[3]);

    HandTiles tiles = ReadEntries(message);
    SetCells(state, ExposedCells);
    std::vector<TileCode> exposed;
    for (const TileCode tile : tiles.exposed) {
        // The Red test comes first: a special tile that is the Red dragon goes with the Reds.
        if (tile == RedDragon)
            LayAside(client, seat, tile, true);
        else if (tile == state.SpecialTile)
            LayAside(client, seat, tile, false);
        else
            exposed.push_back(tile);
    }
    SeatHand& hand = state.SeatHands[seat];
    hand.ConcealedStart = To16(hand.ConcealedStart + static_cast<long>(exposed.size()));
    SortTileCodesWatching(client, exposed, static_cast<uint8_t>(exposed.size()));
    LayExposed(client, seat, exposed);
    LayConcealed(client, seat, tiles.concealed);
    StackSideSeat(client, seat);

    if (state.SeatMessageCount == 4) CompleteWatchedTable(client);
}

}  // namespace hovk
