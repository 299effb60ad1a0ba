// The discard rows of a watched table.
#include "watch/FaceDownRows.h"

#include "hands/Discards.h"
#include "hands/EndOnError.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"

namespace hovk {

int16_t TakeRestoreImage(GameState& state) {
    // WallFront itself stays put; only the offset advances. With WallFront 110 and offset 5,
    // position 115 wraps to image 3.
    const int16_t image = WallImage(static_cast<long>(state.WallFront) + state.WatchLaidOffset);
    ++state.WatchLaidOffset;
    return image;
}

void LayIntoRowWatching(Client& client, int seat, Image& image) {
    GameState& state = client.state;
    // Tested before the tile is laid, because laying may raise the count: the tile filling the
    // last list entry would then pass for one beyond it and be counted again below.
    const bool beyond_list = seat == 3 && state.RightDiscardCount >= state.RightDiscardImages.size();
    LayIntoRow(client, seat, image, RightRowMove::Shown);
    if (beyond_list) state.RightDiscardCount = To16(state.RightDiscardCount + 1);
}

void LayFaceDownDiscardsWatching(Client& client) {
    EndOnRuntimeError(client, "LayFaceDownDiscardsWatching", [&] {
        GameState& state = client.state;
        SetCells(state, LyingCells);
        for (int seat = 0; seat < 4; ++seat) {
            for (int n = 0; n < state.WatchDiscardCounts[seat]; ++n) {
                // The limit is inclusive: starting from offset 0, a limit of 3 allows four tiles.
                // The return leaves the whole lambda, so later seats get none either.
                if (state.WatchLaidOffset > state.WatchLaidLimit) return;
                const int16_t image = TakeRestoreImage(state);
                state.DiscardImage = image;
                SeatHand& hand = state.SeatHands[seat];
                // The cursor is saved before LayIntoRowWatching moves it on, so the saved position
                // is where this tile goes.
                state.SavedDiscardX = hand.DiscardX;
                state.SavedDiscardY = hand.DiscardY;
                PaintTile(client, image, LyingBack(static_cast<int16_t>(seat)));
                LayIntoRowWatching(client, seat, client.Main().MJ_Image[image]);
                // A claim on a discard made before the watcher came takes the last tile laid.
                state.LastDiscarder = static_cast<uint8_t>(seat);
            }
        }
    });
}

}  // namespace hovk
