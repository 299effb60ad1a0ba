#include "Wall.h"

#include <algorithm>
#include <stdexcept>

namespace hovk::practice {

namespace {
int Index(int image) { return (image % WallTiles + WallTiles) % WallTiles; }
}  // namespace

// The client's break: the factor 17 is its own (a wall has 14 stacks), kept so both sides
// start at the same image.
int Wall::Break(int dealer_view, const std::array<int, 4>& dice) {
    const int first_two = dice[0] + dice[1];
    const int seat_term = (13 + dealer_view - first_two) % 4;
    return Index(2 * (17 * seat_term + first_two + dice[2] + dice[3]));
}

int Wall::NextBack(int image) { return Index(image % 2 != 0 ? image - 3 : image + 1); }

void Wall::Start(std::mt19937_64& random, int dealer_view, const std::array<int, 4>& dice) {
    std::vector<Tile> tiles = FullSet();
    // Fisher-Yates by hand: std::shuffle's sequence differs between libraries, and a seed must
    // give the same wall everywhere.
    for (size_t i = tiles.size() - 1; i > 0; --i) std::swap(tiles[i], tiles[random() % (i + 1)]);
    std::array<Tile, WallTiles> images{};
    std::copy(tiles.begin(), tiles.end(), images.begin());
    Start(images, dealer_view, dice);
}

void Wall::Start(const std::array<Tile, WallTiles>& images, int dealer_view, const std::array<int, 4>& dice) {
    images_ = images;
    gone_.fill(false);
    left_ = WallTiles;
    front_ = Break(dealer_view, dice);
    back_ = Index(front_ - 2);
    last_image_ = -1;
}

void Wall::Take(int image) {
    if (left_ == 0 || gone_[image]) throw std::logic_error("the wall gave image " + std::to_string(image) + " twice");
    gone_[image] = true;
    --left_;
    last_image_ = image;
}

Tile Wall::TakeFront() {
    if (back_ == front_) back_ = NextBack(back_);
    const int image = front_;
    Take(image);
    front_ = Index(front_ + 1);
    // The front jumps over the even image of a stack whose odd one the back has taken.
    if (front_ + 1 == back_ && back_ % 2 != 0) front_ = back_;
    return images_[image];
}

Tile Wall::TakeBack() {
    if (front_ == back_) front_ = Index(front_ + 1);
    const int image = back_;
    Take(image);
    back_ = NextBack(back_);
    if (back_ + 1 == front_) back_ = front_;
    return images_[image];
}

// The images the client turns up at the end of a hand: two at the back, three at the front,
// counted as it counts them; an image already taken shows nothing.
std::array<Tile, 5> Wall::NextTiles() const {
    const std::array<int, 5> at = {back_, NextBack(back_), front_, Index(front_ + 1), Index(front_ + 2)};
    std::array<Tile, 5> next{};
    for (int i = 0; i < 5; ++i) next[i] = gone_[at[i]] ? 0 : images_[at[i]];
    return next;
}

}  // namespace hovk::practice
