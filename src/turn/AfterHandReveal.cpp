// The after-hand reveal: once a hand has a winner, a press on a face-down tile that the table
// still hides turns it up: another seat's concealed kong where it lies, or a wall tile whose face
// the server sent at the end of the hand, which joins the row in the middle of the table.
#include <algorithm>

#include "media/PictureResources.h"
#include "turn/TurnInput.h"

namespace hovk {

namespace {

constexpr int WallImages = 112;
constexpr int ImagesPerWallSide = 28;
// The wall along the top of the table: the tiles moved there go behind their neighbours, which
// stand in front of them on the screen.
constexpr int TopWallSide = 2;

bool IsWallImage(int image) { return image >= 0 && image < WallImages; }
bool OnTopWall(int image) { return image / ImagesPerWallSide == TopWallSide; }

// Image `a` takes the place of image `b` and keeps its size; an image that is not on the table
// (the shown wall tile of a playing client is -1) moves nothing.
void MoveOnto(MainWindow& main, int a, int b) {
    if (!IsWallImage(a) || !IsWallImage(b)) return;
    Image& moved = main.MJ_Image[a];
    moved.Move(main.MJ_Image[b].Left(), main.MJ_Image[b].Top());
}

void ToBackOnTopWall(MainWindow& main, int image, int side_of) {
    if (IsWallImage(image) && OnTopWall(side_of)) main.MJ_Image[image].ZOrder(1);
}

// The wall closes up around the revealed tile `index`, entry `entry` of the revealed wall tiles:
// the stack it leaves keeps a tile on top, and a face-up wall tile shown by the watching view
// follows the back of the wall.
void ShiftWallAround(Client& client, int index, int entry) {
    const GameState& state = client.state;
    MainWindow& main = client.Main();
    const int back = state.WallBack, front = state.WallFront, shown = state.ShownWallImage;
    const bool back_odd = back % 2 != 0, index_odd = index % 2 != 0;
    const bool at_back = entry <= 1;

    if (at_back) {
        if (back_odd && index_odd) {
            MoveOnto(main, shown, back);
            ToBackOnTopWall(main, shown, back);
        } else if (!back_odd && index_odd) {
            if (state.EndWallImages[0] > 0) {
                MoveOnto(main, shown, back);
                MoveOnto(main, back, (back + 1) % WallImages);
                ToBackOnTopWall(main, back, back);
            } else {
                MoveOnto(main, shown, index);
                ToBackOnTopWall(main, shown, index);
            }
        } else if (!back_odd && !index_odd) {
            MoveOnto(main, shown, back);
        }
        return;
    }
    if (index_odd && front != index && state.EndWallImages[entry - 1] > 0) {
        const int below = (index - 1 + WallImages) % WallImages;
        MoveOnto(main, below, index);
        ToBackOnTopWall(main, below, index);
    }
}

}  // namespace

void RevealAfterHand(Client& client, int16_t index) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (state.WinnerSeat < 0 || state.WinnerSeat > 3) return;

    const long kongs = std::min<long>(state.HiddenKongCount, state.HiddenKongImages.size());
    for (long k = 0; k < kongs; ++k) {
        if (state.HiddenKongImages[k] != index) continue;
        PaintTile(client, index, TilePictureIndex(state.HiddenKongViews[k], state.HiddenKongCodes[k] & 0xFF));
        state.HiddenKongImages[k] = -1;
        return;
    }

    const long walls = std::min<long>(state.EndWallCount, state.EndWallImages.size());
    long entry = 0;
    while (entry < walls && state.EndWallImages[entry] != index) ++entry;
    if (entry == walls) return;

    ShiftWallAround(client, index, static_cast<int>(entry));
    PaintTile(client, index, TilePictureIndex(ViewOwnLying, state.EndWallCodes[entry] & 0xFF));
    if (IsWallImage(index)) {
        const float column = 400.0f + 45.0f * static_cast<float>(entry);
        main.MJ_Image[index].Move(column * state.ScaleX, 340.0f * state.ScaleY, 45.0f * state.ScaleX, 60.0f * state.ScaleY);
    }
    state.EndWallImages[entry] = -1;
}

}  // namespace hovk
