// The program's pictures: resources compiled into the program and looked up by numeric id,
// the tables that map a role to an id, and the tile painter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Client.h"
#include "platform/Picture.h"

namespace hovk {

// The views a tile picture is drawn for.
enum TileView : int16_t {
    ViewOwnLying = 0,  // own melds and discards, upright
    ViewLeft = 1,
    ViewOpposite = 2,
    ViewRight = 3,
    ViewOwnStanding = 4,  // own concealed hand
};

// 0 honours, 1 bamboo, 2 characters, 3 dots; -1 for flowers and anything else.
int16_t SuitIndex(TileCode code);
// The index into TilePictures of a suited tile or honour in a view, or of flower n (1..8).
int16_t TilePictureIndex(int16_t view, TileCode code);
inline constexpr int16_t StandingBack(int16_t view) { return static_cast<int16_t>(view * 36 + 7); }
inline constexpr int16_t LyingBack(int16_t view) { return static_cast<int16_t>(view * 36 + 8); }
inline constexpr int16_t FlowerPictureIndex(int16_t view, int16_t n) { return static_cast<int16_t>(180 + view * 9 + n - 1); }

// Fills the fifteen picture-id tables for the screen scale (ScaleX must be set).
void BuildPictureTables(Client& client);
// The resource id a picture table holds as decimal text; 0 when it holds none.
int16_t PictureId(const std::string& table_entry);

// The decoded picture of resource `id`, or null when the program has no such resource.
// Decoded on first use and kept: every caller of one id gets the same Picture.
Picture ResourcePicture(int16_t id);
// A picture stored with a window's layout, named "<Form>.<Control>" or
// "<Form>.<Control>(<index>)", for instance "MainForm.Pic1" or "VosSet.Image1(2)"; null when
// the layout has none.
Picture LayoutPicture(std::string_view name);
// Gives every control of `form` the picture its layout stores for it, as the window does when
// it is created; controls without one keep theirs.
void ApplyLayoutPictures(Form& form);

// Puts resource `id` of `type` ("GIF") into the control; false leaves its picture unchanged.
bool LoadResourcePicture(Client& client, int16_t id, const std::string& type, Image& target);
bool LoadResourcePicture(Client& client, int16_t id, const std::string& type, PictureBox& target);
// Shows MJ_Image(image) with TilePictures(picture); out-of-range arguments do nothing.
void PaintTile(Client& client, int16_t image, int16_t picture);

}  // namespace hovk
