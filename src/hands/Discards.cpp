// A discard in the middle of the table and its filing into the discarder's rows.
#include "hands/Discards.h"

#include <string>

#include "core/SharedRoutines.h"
#include "hands/EndOnError.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "media/Sound.h"

namespace hovk {

namespace {

// Another seat's discard: whichever tile it was, the seat's last concealed image is the one
// that goes to the middle, face up in the seat's own view, centred on the table from the size
// it stood at in the hand.
void TurnUpInMiddle(Client& client, int16_t seat, TileCode tile) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SetCell(state, seat, LyingCells[seat]);
    SeatHand& hand = state.SeatHands[seat];
    state.DiscardImage = hand.Slots[hand.ConcealedStart + hand.ConcealedCount - 1].TileImage;
    Image& image = main.MJ_Image[state.DiscardImage];
    PaintTile(client, state.DiscardImage, TilePictureIndex(seat, tile));
    const float left = (main.Pic1.Width() / TwipsPerPixel - image.Width()) / 2;
    const float top = (main.Pic1.Height() / TwipsPerPixel - image.Height()) / 2;
    image.Move(left, top, state.SeatTileWidth[seat], state.SeatTileHeight[seat]);
    image.ZOrder(seat == 3 ? 1 : 0);
    // The slot keeps its stale entry; the next tile the seat gets overwrites it.
    hand.ConcealedCount = To16(hand.ConcealedCount - 1);
}

// The right seat's rows climb the screen, so each row must cover the one laid before it and,
// within a row, each tile the one above it: the current row is brought to the front from its
// newest tile to its oldest, and the third row first brings the second back over the first.
void RestackRightRows(GameState& state, MainWindow& main) {
    const int count = state.RightDiscardCount;
    auto raise = [&](int newest, int oldest) {
        for (int entry = newest; entry >= oldest; --entry) main.MJ_Image[state.RightDiscardImages[entry]].ZOrder(0);
    };
    if (count <= 8) {
        raise(count - 1, 0);
    } else if (count <= 16) {
        raise(count - 1, 8);
    } else {
        raise(15, 8);
        raise(count - 1, 16);
    }
}

}  // namespace

// The voice packs number the suits as the suit flags do, except that characters are 8 and
// dots 4. A suit or rank of more than one digit, or a negative one (the tile comes from the
// wire), names no clip: its digits would run into another clip's name.
std::string VoiceSuitAndRank(TileCode tile) {
    int16_t suit = TileSuitFlag(tile);
    const int16_t rank = TileRank(tile);
    if (suit < 0 || suit > 9 || rank < 0 || rank > 9) return "";
    if (suit == SuitCharacters)
        suit = SuitDots;
    else if (suit == SuitDots)
        suit = SuitCharacters;
    return std::to_string(suit) + std::to_string(rank);
}

// The 5 and the 40 are unscaled pixels.
void LayIntoRow(Client& client, int seat, Image& image, RightRowMove move) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[seat];
    const int w = state.SeatTileWidth[seat], h = state.SeatTileHeight[seat];
    const float sx = state.ScaleX, sy = state.ScaleY;
    const int row_x = hand.DiscardRowX, row_y = hand.DiscardRowY;
    int x = hand.DiscardX, y = hand.DiscardY;
    // The side seats' tiles overlap: a row steps by the part of a tile that shows.
    const int side_step = seat == 1 || seat == 3 ? Nearest(static_cast<float>(h) - 17 * sy) : 1;

    const bool hide = seat == 3 && move == RightRowMove::Hidden;
    if (hide) image.SetVisible(false);
    image.Move(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    image.ZOrder(seat == 0 || seat == 3 ? 1 : 0);
    if (hide) image.SetVisible(true);

    switch (seat) {
        case 0:  // rows run right, each new one higher
            x += w;
            if ((x - row_x) / w == 8) {
                x = row_x;
                y = Nearest(static_cast<float>(y - h) + 18 * sy);
            }
            break;
        case 1:  // rows run down, each new one further right
            y = Nearest(static_cast<float>(y + h) - 17 * sy);
            x -= 5;
            if ((y - row_y) / side_step == 8) {
                y = row_y;
                x = Nearest(static_cast<float>(x + 40 + w) - 5 * sx);
            }
            break;
        case 2:  // rows run left, each new one lower
            x -= w;
            if ((row_x - x) / w == 8) {
                x = row_x;
                y = Nearest(static_cast<float>(y + h) - 14 * sy);
            }
            break;
        default:  // rows run up, each new one further left
            y = Nearest(static_cast<float>(y - h) + 17 * sy);
            x -= 5;
            if ((row_y - y) / side_step == 8) {
                y = row_y;
                x = Nearest(static_cast<float>(x + 40 - w) + 5 * sx);
            }
            break;
    }
    hand.DiscardX = To16(x);
    hand.DiscardY = To16(y);

    // Three rows of eight are all a hand can hold; a tile beyond them is laid and sent back
    // but neither recorded nor restacked.
    if (seat == 3 && state.RightDiscardCount < state.RightDiscardImages.size()) {
        state.RightDiscardImages[state.RightDiscardCount] = static_cast<int16_t>(image.Index());
        ++state.RightDiscardCount;
        RestackRightRows(state, client.Main());
    }
}

void ShowOtherDiscard(Client& client, uint8_t seat_bit, TileCode tile, int16_t) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.LastDiscardCode = tile;
    if (tile == 0) return;

    state.CountdownSeconds = state.TurnTimeLimit;
    state.TurnCountdownOn = false;
    main.Number.SetVisible(false);
    main.Time_Img.SetVisible(false);
    PauseSeconds(client, 0.05f);

    const int16_t seat = RelativeSeat(state.SeatHands, seat_bit);
    if (state.SoundOn)
        PlaySoundFile(client, VoiceFileName(state, state.PlayerProfiles[seat], VoiceSuitAndRank(tile)), 0);
    state.LastDiscarder = static_cast<uint8_t>(seat);

    EndOnRuntimeError(client, "ShowOtherDiscard", [&] {
        // The own tile is in the middle already: the click put it there.
        if (seat != 0) TurnUpInMiddle(client, seat, tile);
        state.MiddleTileImage = state.DiscardImage;
        state.MiddleTileCode = state.LastDiscardCode;
    });
}

void FileMiddleDiscard(Client& client, uint8_t receiver_seat_bit, int count) {
    GameState& state = client.state;
    if (state.SkipDiscardFiling || state.DiscardImage <= -1 || state.LastDiscardCode <= 0) return;
    state.DiscardImage = state.MiddleTileImage;
    // Long enough for the player to see the unclaimed tile go.
    if (count == 1) PauseSeconds(client, 0.4f);

    const int seat = state.LastDiscarder;
    if (seat > 3) return;
    // The own discard stays in the middle until the right seat, the next to play, gets a tile.
    if (seat == 0 && receiver_seat_bit != state.SeatHands[3].SeatBit) return;

    SetCell(state, seat, LyingCells[seat]);
    LayIntoRow(client, seat, client.Main().MJ_Image[state.DiscardImage], RightRowMove::Hidden);
    SetCell(state, seat, FiledStandingCells[seat]);
    state.BlinkCount = 3;
}

}  // namespace hovk
