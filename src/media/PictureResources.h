// The program's pictures: resources compiled into the program and looked up by numeric id,
// the tables that map a role to an id, and the tile painter.
#pragma once

#include <cstdint>
#include <span>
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
// The index into TilePictures of a suited tile or honour in a view, or of flower n (1..8);
// -1 (which PaintTile ignores) for a view or code that names no tile.
int16_t TilePictureIndex(int16_t view, TileCode code);
inline constexpr int16_t StandingBack(int16_t view) { return static_cast<int16_t>(view * 36 + 7); }
inline constexpr int16_t LyingBack(int16_t view) { return static_cast<int16_t>(view * 36 + 8); }
inline constexpr int16_t FlowerPictureIndex(int16_t view, int16_t n) { return static_cast<int16_t>(180 + view * 9 + n - 1); }

// Fills the fifteen picture-id tables for the screen scale (ScaleX must be set).
void BuildPictureTables(Client& client);
// The resource id a picture table holds as decimal text; 0 when it holds none.
int16_t PictureId(const std::string& table_entry);

// ButtonPictures holds the bar buttons' pictures as pairs, normal then lit; the start button has
// a second pair, shown while it means "continue".
enum class BarPicture : int16_t {
    Send = 0, Chat = 1, Start = 2, Continue = 3, Settings = 4, Hide = 5, Results = 6, History = 7, Rules = 8, Exit = 9,
};
int16_t BarPictureId(const GameState& state, BarPicture pair, bool lit = false);
// The first picture pair of bar button `button` (BarSend .. BarExit).
BarPicture BarButtonPicture(int button);

// ActionPictures holds the claim buttons' pictures as triples: normal, lit and a third.
enum class ClaimPicture : int16_t { Chi = 0, Peng = 1, Kong = 2, Ting = 3, Pass = 4 };
int16_t ClaimPictureId(const GameState& state, ClaimPicture button, bool lit = false);

// DialogButtonPictures, by entry.
enum class DialogPicture : int16_t {
    Ok = 0, OkLit = 1, Cancel = 2, CancelLit = 3, TurnOff = 4, TurnOn = 5, Mandarin = 6, Dialect = 7,
};
int16_t DialogPictureId(const GameState& state, DialogPicture entry);

// The raw bytes of resource `id` (a GIF, or a JPEG for the photos 870..875), empty when the
// program has no such resource; for readers of their own, like the animated bao change (585).
std::span<const uint8_t> ResourceBytes(int16_t id);
// The decoded picture of resource `id`, or null when the program has no such resource.
// Decoded on first use and kept: every caller of one id gets the same Picture.
Picture ResourcePicture(int16_t id);

// A picture stored with a window's layout, null when the layout has none. The names, with
// their sizes in pixels:
//   MainForm.Pic1 1024x768, MainForm.Pic2 800x600 (the table backgrounds)
//   MainForm.Skin 46x220 (frame pieces), MainForm.ImgIcon 16x16,
//   MainForm.ImgClose(1..3), MainForm.ImgMin(1..3) 16x16 (normal, hover, pressed glyphs)
//   MainForm.Brellwick 74x130, MainForm.OK(0) 45x61,
//   MainForm.Bank 55x31 (stretched to its 54x29 control),
//   MainForm.imgKoupai(0), MainForm.imgKoupai(1) 87x31, MainForm.Time_Img 81x38,
//   MainForm.Bird 82x80, MainForm.imgBeishu 80x29, MainForm.Imgwealth 80x29,
//   MainForm.imgsezi(0), MainForm.imgsezi(1) 24x24, MainForm.imgLocation 394x39,
//   MainForm.imgword1, MainForm.imgword2 57x13,
//   MainForm.Host 30x30, MainForm.Speak(0..2) 114x114, MainForm.ImgShuffle 185x35,
//   MainForm.Img_bg 150x150, MainForm.ImgKuang(1..3) 126x105
//   VosSet.Form 220x330, VosSet.Image1(0..3) 91x35
//   frmReconnect.Form 277x200
//   frmExit.Form 320x180, frmOtherExit.Form 320x180, frmOtherExit.imgOK 70x29,
//   frmOtherExit.imgCancel 70x29
//   Information.Form 220x330, Score.Form 640x480, Hero.Form 655x454
//   Talk.Form 320x180, huifu.Form 320x180
//   frmSpeakBox.imgSpeakBox(0) 174x92, (1) 198x92, (2) 208x104, (3) 208x104
Picture LayoutPicture(std::string_view name);
// Gives `form` its "<Form>.Form" picture and every control on it (inside picture boxes too)
// the picture its layout stores for it, named "<Form>.<Control>", with "(<index>)" for an
// element of a control array; controls without one keep theirs. Run when the window is made.
void ApplyLayoutPictures(Form& form);

// Puts resource `id` of `type` ("GIF") into the control; false leaves its picture unchanged.
bool LoadResourcePicture(Client& client, int16_t id, const std::string& type, Image& target);
bool LoadResourcePicture(Client& client, int16_t id, const std::string& type, PictureBox& target);
// Shows MJ_Image(image) with TilePictures(picture); out-of-range arguments do nothing.
void PaintTile(Client& client, int16_t image, int16_t picture);

}  // namespace hovk
