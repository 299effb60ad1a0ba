// The wall as the client lays it out: 112 tile images in stacks of two, a front cursor that
// draws and a back cursor that gives kong replacements and the changed bao tile. The cursor
// steps are the client's, so the tile the table hands out is the image the client moves.
// Image numbers are the human seat's view: the break depends on where the dealer sits from it.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "Tiles.h"

namespace hovk::practice {

class Wall {
public:
    // Where the front cursor starts: `dealer_view` is the dealer's seat seen from the human
    // seat (0 itself, 1 left, 2 opposite, 3 right), `dice` the four dice of the hand (1..6).
    static int Break(int dealer_view, const std::array<int, 4>& dice);
    static int NextBack(int image);

    // Shuffles a fresh wall and breaks it.
    void Start(std::mt19937_64& random, int dealer_view, const std::array<int, 4>& dice);
    // The same with the tiles laid as given (image 0 first), for tests.
    void Start(const std::array<Tile, WallTiles>& images, int dealer_view, const std::array<int, 4>& dice);

    int Left() const { return left_; }
    // Each takes one tile and moves its cursor on; the wall must not be empty.
    Tile TakeFront();
    Tile TakeBack();
    // The image the last take came from.
    int LastImage() const { return last_image_; }
    int Front() const { return front_; }
    int Back() const { return back_; }
    // The tiles at the two next back images and the three next front images, 0 for one taken.
    std::array<Tile, 5> NextTiles() const;

private:
    void Take(int image);

    std::array<Tile, WallTiles> images_{};
    std::array<bool, WallTiles> gone_{};
    int front_ = 0, back_ = 0, left_ = 0, last_image_ = -1;
};

}  // namespace hovk::practice
