// A confirmed claim: the announcement beside the claimant, the layout branch of its claim code,
// the win, and the restacking of a side claimant's column.
#include "hands/ClaimResult.h"

#include <string>

#include "hands/ClaimLayouts.h"
#include "hands/EndOnError.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "media/Sound.h"
#include "results/ResultWindows.h"

namespace hovk {

namespace {

// Where a win's voice variant travels: the two bytes of the claim's Params(3) on the wire,
// read whole, though the header keeps only the low one.
constexpr int HuVariantByteA = 14;
constexpr int HuVariantByteB = 15;

// The claim word (an entry of ClaimWordPictures, -1 none) and the voice clip's suffix of each
// claim code; the win's suffix gets its variant added.
struct Announcement {
    int word = -1;
    std::string voice;
};

Announcement AnnouncementOf(int16_t op) {
    switch (op) {
        case OpChi: return {0, "01"};
        case OpPeng: return {1, "02"};
        case OpExposedKong: return {2, "03"};
        case OpConcealedKong: return {3, "03"};
        case OpAddedKong: return {6, "03"};
        case OpHu: return {7, "09"};
        default: return {};
    }
}

// The kind of win the server reports in bytes 14 and 15, as the voice packs number its clips;
// the first matching rule counts.
std::string HuVariant(uint8_t b14, uint8_t b15) {
    if (b14 == 1 && b15 == 16) return "01";
    if (b14 != 1 && b15 == 20) return "02";
    if (b14 == 1 && b15 == 20) return "03";
    if (b15 == 18) return "04";
    if (b15 == 22) return "05";
    if (b15 >= 24) return "06";
    return "";
}

// The bubble of another seat (1..3) on that seat's side, with the claim word lying over it.
// The bubbles keep their design size on both layouts; only their places scale, and the 50
// pixels are not scaled.
void ShowBubble(Client& client, int16_t seat) {
    const GameState& state = client.state;
    MainWindow& main = client.Main();
    Image& bubble = main.Speak[seat - 1];
    switch (seat) {
        case 1: bubble.Move(8 * state.ScaleX, 280 * state.ScaleY + 50); break;
        case 2: {
            const Image& portrait = main.Tou[2];
            bubble.Move(portrait.Left() + 0.8f * portrait.Width() - 50, 110 * state.ScaleY);
            break;
        }
        default: bubble.Move(936 * state.ScaleX, 280 * state.ScaleY); break;
    }
    ShowBubbleAndWord(main, bubble);
}

// The claim word and the claimant's voice. A step that fails is skipped and the next one still
// runs: a missing picture or voice never keeps the claim from being laid out.
void Announce(Client& client, int16_t op, int16_t seat) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const Announcement announcement = AnnouncementOf(op);
    if (seat > 0 && announcement.word >= 0)
        SkipOnError([&] {
            LoadResourcePicture(client, PictureId(state.ClaimWordPictures[announcement.word]), "GIF", main.Words);
        });
    // A code outside the six names no clip; playing none leaves the seat's channel as it was.
    if (state.SoundOn && !announcement.voice.empty())
        SkipOnError([&] {
            std::string suffix = announcement.voice;
            if (op == OpHu) suffix += HuVariant(state.CurrentMessage[HuVariantByteA], state.CurrentMessage[HuVariantByteB]);
            PlayVoice(client, VoiceFileName(state, state.PlayerProfiles[seat], suffix), seat);
        });
    if (seat > 0) {
        state.BubbleTimerOn = True;
        state.BubbleTicks = 0;
        state.BubbleSeat = static_cast<int16_t>(seat - 1);
        // The bubble timer now serves this seat alone, so a penalty bubble still showing at
        // another seat would never be hidden: it goes with the other claim bubbles.
        for (int other = 1; other <= 3; ++other) {
            if (other == seat) continue;
            main.Speak[other - 1].SetVisible(false);
            main.tsSpeak[other - 1].SetVisible(false);
        }
    }
}

// The first win of the hand: the result window's names show the winner in blue, and an own
// win on a claimed discard lays that tile beside the hand. A later win changes nothing.
void ShowWin(Client& client) {
    GameState& state = client.state;
    if (state.WinnerSeat >= 0) return;
    ScoreForm& score = Score(client);
    constexpr Color OtherName = RGB(255, 0, 0), OtherLines = RGB(0, 0, 0), Winner = RGB(0, 0, 255);
    for (int seat = 0; seat < 4; ++seat) {
        score.ID[seat].SetForeColor(OtherName);
        score.State(seat).SetForeColor(OtherLines);
    }
    state.WinnerSeat = state.ClaimantSeat;
    score.ID[state.WinnerSeat].SetForeColor(Winner);
    score.State(state.WinnerSeat).SetForeColor(Winner);
    if (state.WinnerSeat != 0) return;

    SetCell(state, 0, StandingCells[0]);
    const SeatHand& own = state.SeatHands[0];
    // A hand of 3k + 2 tiles won on its own draw: the winning tile is in the hand already.
    if ((own.ConcealedCount - state.KongAdjust[0] - 2) % 3 == 0) return;
    MainWindow& main = client.Main();
    Image& winning = main.MJ_Image[state.DiscardImage];
    const Image& last = main.MJ_Image[own.Slots[own.ConcealedStart + own.ConcealedCount - 1].TileImage];
    const float width = state.SeatTileWidth[0];
    winning.Move(last.Left() + width, own.HandY, width, state.SeatTileHeight[0]);
    // The lying face at the standing tile's size.
    PaintTile(client, state.DiscardImage, TilePictureIndex(ViewOwnLying, state.LastDiscardCode));
}

// In the side columns the lower tile on the screen covers the one above it: the left column
// is brought to the front from the top down, the right one sent back from the bottom up.
void RestackSideColumn(Client& client, int16_t seat) {
    if (seat != 1 && seat != 3) return;
    const SeatHand& hand = client.state.SeatHands[seat];
    MainWindow& main = client.Main();
    for (int slot = hand.ConcealedStart; slot < hand.ConcealedStart + hand.ConcealedCount; ++slot)
        main.MJ_Image[hand.Slots[slot].TileImage].ZOrder(seat == 1 ? 0 : 1);
}

}  // namespace

void ShowBubbleAndWord(MainWindow& main, Image& bubble) {
    main.Words.Move(bubble.Left() + 0.17f * bubble.Width(), bubble.Top() + 0.24f * bubble.Height());
    bubble.SetVisible(true);
    main.Words.SetVisible(true);
    bubble.ZOrder(0);
    main.Words.ZOrder(0);
}

void ApplyClaimResult(Client& client, int16_t op, uint8_t seat_bit, FixedTable<int16_t, 3>& tiles, int16_t& extra) {
    GameState& state = client.state;
    SetCells(state, MeldCells);
    state.ClaimantSeat = RelativeSeat(state.SeatHands, seat_bit);
    state.ClaimTiles = tiles;
    state.ReceivedClaimExtra = extra;
    const int16_t seat = state.ClaimantSeat;

    if (seat > 0 && op > OpPass) ShowBubble(client, seat);
    Announce(client, op, seat);

    EndOnRuntimeError(client, "ApplyClaimResult", [&] {
        switch (op) {
            case OpChi:
            case OpPeng: LayChiOrPengMeld(client, op); break;
            case OpExposedKong:
            case OpConcealedKong: LayKongMeld(client, op, extra); break;
            case OpAddedKong: LayAddedKong(client, extra); break;
            case OpHu: ShowWin(client); break;
            default: break;
        }
        RestackSideColumn(client, seat);
    });
}

}  // namespace hovk
