// The bao tile: set from the front of the wall onto the special-tile place, and changed with
// its animation, the old tile going face up into the row of the seat that declared ting first
// and the new one coming from the back of the wall.
#include "anigif/BombPlayer.h"
#include "core/SharedRoutines.h"
#include "dispatch/Handlers.h"
#include "hands/DealAndDraw.h"
#include "hands/Discards.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "media/Sound.h"

namespace hovk {

namespace {

constexpr int16_t BaoSet = 1, BaoChange = 2;
// A standing back in the own lying view: the bao tile as a player who has not seen it sees it.
constexpr int16_t BaoBackPicture = 208;
constexpr int16_t BaoChangeAnimation = 585;
// The animation shows for a little over three seconds: 100 ms for its frames to be built, then
// 3 s of play, during which the window stays responsive.
constexpr int16_t AnimationBuildMs = 100, AnimationShowMs = 3000;

// The special-tile place is the rectangle of BW_Image inside the frame; the image itself is
// not used.
void PlaceOnSpecialTilePlace(MainWindow& main, Image& tile) {
    const Image& place = main.BW_Image;
    tile.Move(place.Left(), place.Top(), place.Width(), place.Height());
    tile.ZOrder(0);
}

// The bao tile as the own seat sees it: its face once the seat has declared ting, else a back.
void ShowBaoImage(Client& client, int16_t image) {
    GameState& state = client.state;
    if (state.BaoRevealedToOwn)
        PaintTile(client, image, TilePictureIndex(ViewOwnStanding, state.BaoTile));
    else
        LoadResourcePicture(client, BaoBackPicture, "GIF", client.Main().MJ_Image[image]);
    PlaceOnSpecialTilePlace(client.Main(), client.Main().MJ_Image[image]);
}

void SetBao(Client& client, TileCode tile) {
    GameState& state = client.state;
    state.BaoTile = tile;
    const int16_t image = TakeWallFront(state);
    LoadResourcePicture(client, BaoBackPicture, "GIF", client.Main().MJ_Image[image]);
    PlaceOnSpecialTilePlace(client.Main(), client.Main().MJ_Image[image]);
    state.BaoWallSlot = image;
    AdvanceWallFront(state);
}

// The animation over the middle of the table, played once; the claim bubbles and the claim
// word go with it.
void PlayBaoChangeAnimation(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const float x = state.ScaleX, y = state.ScaleY;
    ucAniGIF& player = BombPlayer(client);
    main.Img_bg.Move(430 * x, 300 * y, 150 * x, 150 * y);
    player.SetVisible(false);
    player.Move(435 * x, 300 * y, 150 * x, 150 * y);
    player.LoadAnimatedGIF_Array(ResourceBytes(BaoChangeAnimation));
    player.Setloops(1);
    player.ZOrder(0);
    WaitMilliseconds(client, AnimationBuildMs);
    main.Img_bg.SetVisible(true);
    main.Img_bg.ZOrder(0);
    player.SetVisible(true);
    player.ZOrder(0);
    WaitMilliseconds(client, AnimationShowMs);
    main.Img_bg.SetVisible(false);
    player.SetVisible(false);
    player.SetAction(0);
    for (int bubble = 0; bubble < 3; ++bubble) main.Speak[bubble].SetVisible(false);
    main.Words.SetVisible(false);
}

// The old bao tile goes face up into the row of seat `seat`, as a discard is filed, except that
// it is repainted in that seat's view, the cursor it takes is kept, and the tile in the middle
// stays the one the heartbeat blinks.
void FileOldBao(Client& client, int seat) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[seat];
    Image& image = client.Main().MJ_Image[state.BaoWallSlot];
    SetCell(state, seat, LyingCells[seat]);
    PaintTile(client, state.BaoWallSlot, TilePictureIndex(static_cast<int16_t>(seat), state.BaoTile));
    state.SavedDiscardX = hand.DiscardX;
    state.SavedDiscardY = hand.DiscardY;
    LayIntoRow(client, seat, image, RightRowMove::Shown);
    SetCell(state, seat, FiledStandingCells[seat]);
    state.BlinkCount = 3;
}

void ChangeBao(Client& client, TileCode new_tile) {
    GameState& state = client.state;
    // Before any bao tile of this hand, BaoWallSlot still names an image of an earlier hand's
    // wall, which this hand may have dealt out: the old tile is neither shown nor filed.
    const bool old_set = state.BaoTile != -1;
    if (old_set && !state.BaoRevealedToOwn)
        PaintTile(client, state.BaoWallSlot, TilePictureIndex(ViewOwnStanding, state.BaoTile));
    if (state.SoundOn) PlaySoundFile(client, state.SoundFiles[SoundBaoChange], 0);
    PlayBaoChangeAnimation(client);
    if (old_set && state.FirstTingSeat >= 0 && state.FirstTingSeat <= 3) FileOldBao(client, state.FirstTingSeat);

    state.BaoTile = new_tile;
    const int16_t image = TakeWallBack(state);
    state.BaoWallSlot = image;
    ShowBaoImage(client, image);
    AdvanceWallBack(state);
}

}  // namespace

// CmdBaoTile: 11 (Params(1)) 1 the bao tile is set, 2 it is changed, anything else is not
// ours; 13 (Params(2)) the bao tile, the new one at a change.
void OnBaoTile(Client& client, ReceivedMessage& message) {
    const CommandRecord& header = message.Header();
    const auto tile = static_cast<TileCode>(header.Params[2] & 0xFF);
    switch (header.Params[1]) {
        case BaoSet: SetBao(client, tile); break;
        case BaoChange: ChangeBao(client, tile); break;
        default: break;
    }
}

}  // namespace hovk
