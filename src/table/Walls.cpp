// The four walls. Positions stay fractional pixels of the table; only the cell sizes and the
// seat anchors are whole pixels.
#include "table/Walls.h"

#include <cmath>

namespace hovk {

namespace {

constexpr int WallImages = 28;
constexpr int StacksPerWall = 14;

constexpr int DesignCellWidth[4] = {36, 48, 30, 48};
constexpr int DesignCellHeight[4] = {50, 35, 36, 35};

// Front and back of the windowless layer: later stacking steps rely on the order these leave.
void Raise(Image& image) { image.ZOrder(0); }
void Lower(Image& image) { image.ZOrder(1); }

void Place(Image& image, double left, double top) {
    image.SetLeft(static_cast<float>(left));
    image.SetTop(static_cast<float>(top));
}

// The bottom tile of a stack stands `drop` pixels below its top tile.
void PlaceBelow(Image& bottom, const Image& top, double drop) {
    Place(bottom, top.Left(), static_cast<double>(top.Top()) + drop);
}

}  // namespace

int16_t WholePixels(int design, float scale) {
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int16_t>(std::nearbyint(static_cast<float>(design) * scale));
}

void SetWallTileCells(Client& client) {
    GameState& state = client.state;
    for (int s = 0; s < 4; ++s) {
        state.SeatTileWidth[s] = WholePixels(DesignCellWidth[s], state.ScaleX);
        state.SeatTileHeight[s] = WholePixels(DesignCellHeight[s], state.ScaleY);
    }
}

void LayOutWalls(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    auto tile = [&](int index) -> Image& { return main.MJ_Image[index]; };
    const double x = state.ScaleX;
    const double y = state.ScaleY;

    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < WallImages; ++i) {
            Image& image = tile(WallImages * s + i);
            image.SetWidth(state.SeatTileWidth[s]);
            image.SetHeight(state.SeatTileHeight[s]);
        }
    }

    // Stack 0 of each wall. The own wall starts at the right, the left wall at the bottom, the
    // opposite wall at the left and the right wall at the top: the stacks run clockwise.
    Place(tile(0), 809 * x - 1.9 * state.SeatTileWidth[0], 476 * y);
    PlaceBelow(tile(1), tile(0), 22 * y);
    Place(tile(28), (SmallLayout(state) ? 162 : 172) * x, 520 * y - 2 * state.SeatTileHeight[1]);
    PlaceBelow(tile(29), tile(28), 20 * y);
    Place(tile(56), 236 * x + 2.5 * state.SeatTileWidth[2], 192 * y);
    PlaceBelow(tile(57), tile(56), 16 * y);
    Place(tile(84), 768 * x, 192 * y + 2 * state.SeatTileHeight[3]);
    Raise(tile(84));
    PlaceBelow(tile(85), tile(84), 20 * y);

    // Each further stack from the one before it. The own and the opposite wall lie flat side by
    // side; the side walls climb in steps that overlap, 15 pixels a stack.
    for (int k = 1; k < StacksPerWall; ++k) {
        const int own = 2 * k, left = 28 + 2 * k, opposite = 56 + 2 * k, right = 84 + 2 * k;

        const Image& own_before = tile(own - 2);
        Place(tile(own), own_before.Left() - own_before.Width(), own_before.Top());
        PlaceBelow(tile(own + 1), tile(own), 22 * y);
        Raise(tile(own));
        Lower(tile(own + 1));

        const Image& left_before = tile(left - 2);
        Place(tile(left), left_before.Left() + 4 * x, left_before.Top() - 15 * y);
        PlaceBelow(tile(left + 1), tile(left), 20 * y);

        const Image& opposite_before = tile(opposite - 2);
        Place(tile(opposite), opposite_before.Left() + opposite_before.Width(), opposite_before.Top());
        PlaceBelow(tile(opposite + 1), tile(opposite), 16 * y);
        Raise(tile(opposite));
        Lower(tile(opposite + 1));

        const Image& right_before = tile(right - 2);
        Place(tile(right), right_before.Left() + 4 * x, right_before.Top() + 15 * y);
        PlaceBelow(tile(right + 1), tile(right), 20 * y);
        Raise(tile(right + 1));
        Raise(tile(right));
    }

    Raise(tile(0));
    Raise(tile(2));
    // The left wall, farthest stack first, so that each stack covers the one above it. Its
    // stack 13 (54 and 55) is left as it stood.
    for (int j = 12; j >= 0; --j) {
        Raise(tile(29 + 2 * j));
        Raise(tile(28 + 2 * j));
    }
    // The right wall again, nearest stack last.
    for (int k = 1; k < StacksPerWall; ++k) {
        Raise(tile(85 + 2 * k));
        Raise(tile(84 + 2 * k));
    }
    for (int index : {1, 0, 3, 2, 27, 26}) Raise(tile(index));
    Lower(tile(57));
    Lower(tile(59));
}

void PlaceSeatAnchors(Client& client) {
    GameState& state = client.state;
    struct Anchors {
        int hand_x, hand_y, discard_x, discard_y;
    };
    constexpr Anchors design[4] = {{19, 564, 358, 438}, {163, 192, 287, 238}, {842, 122, 635, 238}, {942, 560, 758, 438}};
    for (int s = 0; s < 4; ++s) {
        SeatHand& seat = state.SeatHands[s];
        seat.HandX = WholePixels(design[s].hand_x, state.ScaleX);
        seat.HandY = WholePixels(design[s].hand_y, state.ScaleY);
        seat.DiscardX = WholePixels(design[s].discard_x, state.ScaleX);
        seat.DiscardY = WholePixels(design[s].discard_y, state.ScaleY);
        seat.DiscardRowX = seat.DiscardX;
        seat.DiscardRowY = seat.DiscardY;
    }
}

}  // namespace hovk
