// The watching view's tile order and the announced wall tile.
#include "watch/WatchSort.h"

#include <string>
#include <utility>

#include "hands/EndOnError.h"
#include "hands/SortHand.h"
#include "media/PictureResources.h"

namespace hovk {

namespace {

// How the announced tile lies on each wall (by the wall's view): its size in design pixels and
// how far it is lifted above the wall tile it covers, in plain pixels at either scale.
struct WallTileShape {
    float width, height, lift;
};
constexpr WallTileShape WallTileShapes[4] = {{36, 50, 22}, {48, 35, 20}, {30, 36, 16}, {48, 35, 20}};

}  // namespace

void SortTileCodesWatching(Client& client, std::span<TileCode> codes, uint8_t n) {
    EndOnRuntimeError(client, "SortTileCodesWatching", [&] {
        if (n > codes.size()) throw RuntimeError("Subscript out of range: " + std::to_string(n), 9);
        // An exchange sort: a hand holds at most 24 codes, and equal codes stay together.
        for (int i = 0; i + 1 < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (TileSortsAfter(codes[static_cast<size_t>(i)], codes[static_cast<size_t>(j)]))
                    std::swap(codes[static_cast<size_t>(i)], codes[static_cast<size_t>(j)]);
    });
}

void ShowWallTileWatching(Client& client, int16_t image) {
    EndOnRuntimeError(client, "ShowWallTileWatching", [&] {
        GameState& state = client.state;
        MainWindow& main = client.Main();
        const Image& back = main.MJ_Image[state.WallBack];
        const int16_t side = static_cast<int16_t>(state.WallBack / 28);
        const WallTileShape& shape = WallTileShapes[side];
        Image& tile = main.MJ_Image[image];
        tile.Move(back.Left(), back.Top() - shape.lift, shape.width * state.ScaleX, shape.height * state.ScaleY);
        const int16_t picture = TilePictureIndex(side, static_cast<TileCode>(state.ShownWallTile & 0xFF));
        if (picture < 0) return;
        PaintTile(client, image, picture);
        // Over an odd back cursor it keeps its place in the stacking until the next discard
        // brings it forward.
        if (state.WallBack % 2 == 0) tile.ZOrder(0);
        tile.SetVisible(true);
    });
}

}  // namespace hovk
