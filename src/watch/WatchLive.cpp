// Deals, draws, discards and claims on a watched table. Every tile given to a seat is laid as a
// standing back, the watched seat's too: the dispatcher turns the watched hand face up when it
// sorts it. A discard goes straight into its row, so no tile ever waits in the middle.
#include "watch/WatchLive.h"

#include <string>

#include "core/SharedRoutines.h"
#include "hands/ClaimResult.h"
#include "hands/DealAndDraw.h"
#include "hands/Discards.h"
#include "hands/EndOnError.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "media/Sound.h"
#include "results/ResultWindows.h"
#include "watch/FaceDownRows.h"
#include "watch/WatchMelds.h"

namespace hovk {

namespace {

// The meld cells of the watching view: the watched seat's melds are lower than a player's own.
constexpr SeatCells WatchMeldCells = {{45, 56}, {45, 35}, {34, 40}, {45, 35}};

constexpr float ZoomFactor = 1.2f;
constexpr float ZoomSeconds = 1.0f;
constexpr float ClaimSeconds = 2.0f;

int16_t SeatOf(const GameState& state, uint8_t seat_bit) { return RelativeSeat(state.SeatHands, seat_bit & 0x0F); }

// The watched seat's drawn tile: its code, the earlier tiles back on their grid when a special
// tile is in play, and the image half a cell apart from the grid when it came from the back or
// a special tile is in play.
void DrawWatchedTile(Client& client, int slot, TileCode code, bool from_back) {
    GameState& state = client.state;
    SeatHand& hand = state.SeatHands[0];
    const float w = state.SeatTileWidth[0];
    if (state.SpecialTile > 0) {
        for (int s = hand.ConcealedStart; s < slot; ++s) {
            Image& earlier = client.Main().MJ_Image[hand.Slots[s].TileImage];
            earlier.Move(hand.HandX + static_cast<float>(s) * w, hand.HandY);
        }
    }
    hand.Slots[slot].TileCode = code;
    const int16_t image = WallImage(from_back ? state.WallBack : state.WallFront);
    LayStandingTileWatching(client, 0, slot, image);
    if (from_back || state.SpecialTile > 0) {
        Image& drawn = client.Main().MJ_Image[image];
        drawn.SetLeft(drawn.Left() + w / 2);
    }
    hand.Slots[slot].SlotState = SlotConcealed;
    hand.Slots[slot].TileImage = image;
}

void TakeFromWall(GameState& state, bool from_back) {
    if (from_back)
        state.WallBack = NextBackImage(WallImage(state.WallBack));
    else
        state.WallFront = FrontImageAfter(state.WallFront, 1);
}

// The watched seat holds its tiles' codes, so the discarded code leaves the run wherever it
// stands (the codes after it close up) and the tiles it moved that show a face show their new
// codes; the last slot's image, which the discard takes, goes with the last slot. A code the
// run does not hold leaves the codes as they are.
int TakeDiscardedCodeOut(SeatHand& hand, TileCode tile) {
    const int end = hand.ConcealedStart + hand.ConcealedCount;
    for (int k = hand.ConcealedStart; k < end; ++k) {
        if (hand.Slots[k].TileCode != tile) continue;
        for (int j = k; j < end - 1; ++j) hand.Slots[j].TileCode = hand.Slots[j + 1].TileCode;
        return k;
    }
    return end;
}

// The discard enlarged in the middle of the table for a second, stacked as its row stacks it.
void ZoomDiscard(Client& client, int16_t seat) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    Image& image = main.MJ_Image[state.DiscardImage];
    const float width = ZoomFactor * state.SeatTileWidth[seat], height = ZoomFactor * state.SeatTileHeight[seat];
    image.Move((main.Pic1.Width() / TwipsPerPixel - width) / 2, (main.Pic1.Height() / TwipsPerPixel - height) / 2,
               width, height);
    image.ZOrder(seat == 0 || seat == 3 ? 1 : 0);
    PauseSeconds(client, ZoomSeconds);
}

// The word of a claim (an entry of ClaimWordPictures) and its voice clip's suffix; no word
// for a claim code outside the table. A Red dragon or a special tile reported as an added
// kong is that tile laid aside, the Red dragon first.
struct ClaimWord {
    int word = -1;
    const char* voice = "";
};

ClaimWord ClaimWordOf(const GameState& state, int16_t op, TileCode tile) {
    switch (op) {
        case OpChi: return {0, "01"};
        case OpPeng: return {1, "02"};
        case OpExposedKong: return {2, "03"};
        case OpConcealedKong: return {3, "03"};
        case OpAddedKong:
            if (IsRedDragon(tile)) return {4, "04"};
            if (tile == state.SpecialTile) return {5, "05"};
            return {6, "03"};
        case OpHu: return {7, "09"};
        default: return {};
    }
}

// Another seat's claim: its bubble with the claim word on it and its voice, standing for two
// seconds while the table waits. A code that names no claim loads no word, so the bubble keeps
// the last claim's; a word the program has no picture for (a tile laid aside) shows none
// rather than another claim's.
void AnnounceClaimWatching(Client& client, int16_t op, int16_t seat, TileCode tile) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    Image& bubble = main.Speak[seat - 1];
    if (op > OpPass) {
        switch (seat) {
            case 1: bubble.Move(8 * state.ScaleX, 280 * state.ScaleY); break;
            case 2: {
                const Image& portrait = main.Tou[2];
                bubble.Move(portrait.Left() + 0.8f * portrait.Width(), 110 * state.ScaleY);
                break;
            }
            default: bubble.Move(936 * state.ScaleX, 280 * state.ScaleY); break;
        }
        ShowBubbleAndWord(main, bubble);
    }
    const ClaimWord claim = ClaimWordOf(state, op, tile);
    if (claim.word >= 0) {
        if (!LoadResourcePicture(client, PictureId(state.ClaimWordPictures[claim.word]), "GIF", main.Words))
            main.Words.SetPicture(nullptr);
        if (state.SoundOn) {
            PlaySoundFile(client, VoiceFileName(state, state.PlayerProfiles[seat], claim.voice), 0);
            SetSoundVolume(client, FullVolume);
        }
    }
    PauseSeconds(client, ClaimSeconds);
    bubble.SetVisible(false);
    main.Words.SetVisible(false);
}

// The hand's first win: the winner's name red in the result window, the others green.
void MarkFirstWinner(Client& client, int16_t seat) {
    GameState& state = client.state;
    if (state.WinnerSeat >= 0) return;
    ScoreForm& score = Score(client);
    for (int s = 0; s < 4; ++s) score.ID[s].SetForeColor(RGB(0, 255, 0));
    state.WinnerSeat = seat;
    score.ID[seat].SetForeColor(RGB(255, 0, 0));
}

}  // namespace

void LayStandingTileWatching(Client& client, int seat, int slot, int16_t image_index) {
    const GameState& state = client.state;
    const SeatHand& hand = state.SeatHands[seat];
    const float sx = state.ScaleX;
    const float w = WholePixels(StandingCells[seat].width, sx);
    const float h = WholePixels(StandingCells[seat].height, state.ScaleY);
    const auto s = static_cast<float>(slot);
    Image& image = client.Main().MJ_Image[image_index];
    image.Move(image.Left(), image.Top(), w, h);
    PaintTile(client, image_index, StandingBack(static_cast<int16_t>(seat)));
    // The side rows step by half a tile and overlap, each tile 5 pixels further left: the
    // left row runs down, each tile covering the one above; the right row runs up, each tile
    // under the one below.
    switch (seat) {
        case 0: image.Move(hand.HandX + s * w, hand.HandY); break;
        case 1:
            image.Move(hand.HandX - 5 * s * sx, hand.HandY + s * w / 2);
            image.ZOrder(0);
            break;
        case 2: image.Move(hand.HandX - s * w, hand.HandY); break;
        default:
            image.Move(hand.HandX - 5 * (s + 1) * sx, hand.HandY - (s + 1) * w / 2);
            image.ZOrder(1);
            break;
    }
}

void DealOrDrawTileWatching(Client& client, uint8_t seat_bit, int count, const std::array<int16_t, 6>& tiles) {
    GameState& state = client.state;
    SetCells(state, StandingCells);
    EndOnRuntimeError(client, "DealOrDrawTileWatching", [&] {
        const int16_t seat = SeatOf(state, seat_bit);
        SeatHand& hand = state.SeatHands[seat];
        const int first = hand.ConcealedStart + hand.ConcealedCount;
        hand.ConcealedCount = To16(hand.ConcealedCount + count);
        if (count != 1) {
            if (count < 0 || count > static_cast<int>(tiles.size())) throw RuntimeError("Subscript out of range", 9);
            for (int i = 0; i < count; ++i) {
                const int16_t image = WallImage(state.WallFront);
                TileSlot& slot = hand.Slots[first + i];
                slot.SlotState = SlotConcealed;
                slot.TileImage = image;
                if (seat == 0) slot.TileCode = static_cast<TileCode>(tiles[static_cast<size_t>(i)] & 0xFF);
                LayStandingTileWatching(client, seat, first + i, image);
                TakeFromWall(state, false);
            }
        } else {
            const bool from_back = !state.DrawFromFront;
            if (seat == 0) {
                DrawWatchedTile(client, first, static_cast<TileCode>(tiles[3] & 0xFF), from_back);
            } else {
                const int16_t image = WallImage(from_back ? state.WallBack : state.WallFront);
                LayStandingTileWatching(client, seat, first, image);
                hand.Slots[first].SlotState = SlotConcealed;
                hand.Slots[first].TileImage = image;
            }
            TakeFromWall(state, from_back);
        }
        if (seat == 1) RaiseOwnAsideTiles(client);
        state.DrawFromFront = True;
    });
}

void ShowDiscardWatching(Client& client, uint8_t seat_bit, TileCode tile) {
    if (tile == 0) return;
    GameState& state = client.state;
    MainWindow& main = client.Main();
    int16_t seat = 0;
    EndOnRuntimeError(client, "ShowDiscardWatching", [&] {
        state.LastDiscardCode = tile;
        seat = SeatOf(state, seat_bit);
    });
    SeatHand& hand = state.SeatHands[seat];
    // Once the discard display has begun, a step that fails is passed over and the next one
    // runs: the tile is already called out, and the rest of the display still has to happen.
    SkipOnError([&] {
        if (!state.SoundOn) return;
        PlaySoundFile(client, VoiceFileName(state, state.PlayerProfiles[seat], VoiceSuitAndRank(tile)), 0);
        SetSoundVolume(client, FullVolume);
    });
    // Without a concealed tile the image to take would be a meld's.
    if (hand.ConcealedCount <= 0) return;
    state.LastDiscarder = static_cast<uint8_t>(seat);
    int moved_from = hand.ConcealedStart + hand.ConcealedCount;
    SkipOnError([&] { SetCell(state, seat, LyingCells[seat]); });
    SkipOnError([&] {
        if (seat == 0) moved_from = TakeDiscardedCodeOut(hand, tile);
    });
    SkipOnError([&] { state.DiscardImage = hand.Slots[hand.ConcealedStart + hand.ConcealedCount - 1].TileImage; });
    SkipOnError([&] { PaintTile(client, state.DiscardImage, TilePictureIndex(seat, tile)); });
    SkipOnError([&] {
        if (state.WatchingLive) ZoomDiscard(client, seat);
    });
    SkipOnError([&] {
        state.SavedDiscardX = hand.DiscardX;
        state.SavedDiscardY = hand.DiscardY;
        LayIntoRowWatching(client, seat, main.MJ_Image[state.DiscardImage]);
    });
    SkipOnError([&] { SetCell(state, seat, FiledStandingCells[seat]); });
    SkipOnError([&] { hand.ConcealedCount = To16(hand.ConcealedCount - 1); });
    SkipOnError([&] {
        if (seat == 0) RefreshWatchedFaces(client, moved_from);
    });
    SkipOnError([&] {
        if (state.ShownWallImage >= 0) main.MJ_Image[state.ShownWallImage].ZOrder(0);
    });
}

void ApplyClaimResultWatching(Client& client, int16_t op, uint8_t seat_bit, const FixedTable<int16_t, 3>& tiles) {
    GameState& state = client.state;
    SetCells(state, WatchMeldCells);
    EndOnRuntimeError(client, "ApplyClaimResultWatching", [&] {
        const int16_t seat = SeatOf(state, seat_bit);
        // The watched player's own claims, and those the restore replays, are not announced.
        if (seat != 0 && state.WatchingLive) AnnounceClaimWatching(client, op, seat, tiles[2]);
        if (op == OpHu) MarkFirstWinner(client, seat);
        LayClaimWatching(client, op, seat, tiles);
    });
}

}  // namespace hovk
