// The hand as the server plays it: the deal, the draws, the discards and the confirmed claims
// of every seat, and the hands laid open at its end, handed to the table.
#include <array>
#include <string>

#include "dispatch/Handlers.h"
#include "hands/ClaimResult.h"
#include "hands/DealAndDraw.h"
#include "hands/Discards.h"
#include "hands/RevealTiles.h"
#include "hands/SortHand.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "media/Sound.h"
#include "results/PropPluginControl.h"
#include "watch/WatchLive.h"
#include "watch/WatchMelds.h"

namespace hovk {

namespace {

constexpr int DealWords = 16;
constexpr int ClaimExtraOffset = 17;
constexpr int EndWallOffset = 16, EndWallTiles = 5;
constexpr int16_t PenaltyAtNextSeat = 3, PenaltyAtDiscarder = 4;
constexpr int16_t TingWordPicture = 182;

void PlayDealSound(Client& client) {
    if (!client.state.SoundOn) return;
    PlaySoundFile(client, client.state.SoundFiles[SoundDeal], 0);
    SetSoundVolume(client, FullVolume);
}

// The own concealed run turned over and shown again face up in order, so that no tile shows a
// face the sort is about to move. With a special tile the sort repaints only the slots whose
// code it moved, so the watched hand would stay turned over: every face is shown again.
void ShowOwnHandSorted(Client& client) {
    SeatHand& own = client.state.SeatHands[0];
    for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot)
        PaintTile(client, own.Slots[slot].TileImage, StandingBack(ViewOwnLying));
    SortAndDrawHand(client, 0, own.ConcealedCount);
    if (client.state.SpecialTile > 0) RepaintWatchedRun(client, own.ConcealedStart);
}

// The bubble with the penalty points beside seat `seat` (1..3), its tail towards that seat.
void ShowPenaltyBubble(Client& client, int seat) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    Image& bubble = main.tsSpeak[seat - 1];
    const Image& portrait = main.Tou[2];
    switch (seat) {
        case 1: bubble.Move(8 * state.ScaleX, 280 * state.ScaleY); break;
        case 2: bubble.Move(portrait.Left() + 0.8f * portrait.Width(), 110 * state.ScaleY); break;
        default: bubble.Move(936 * state.ScaleX, 280 * state.ScaleY); break;
    }
    LoadResourcePicture(client, PictureId(state.PenaltyBubblePictures[seat - 1]), "GIF", bubble);
    main.Speak[seat - 1].SetVisible(false);
    bubble.ZOrder(0);
    bubble.SetVisible(true);
    state.BubbleTimerOn = True;
    state.BubbleTicks = 0;
    state.BubbleSeat = static_cast<int16_t>(seat - 1);
}

// A seat declares ting: its mark and voice; the own seat is shown the bao tile where it lies in
// the wall, another seat's hand is laid face down.
void DeclareTing(Client& client, int16_t seat) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (state.FirstTingSeat == -1) state.FirstTingSeat = seat;
    if (state.SoundOn) PlaySoundFile(client, VoiceFileName(state, state.PlayerProfiles[seat], "04"), 0);
    // In front: on the small layout the wealth multiplier's plate lies over the left seat's mark.
    main.imgTing[seat].ZOrder(0);
    main.imgTing[seat].SetVisible(true);
    if (seat == 0) {
        // Before the bao tile is set there is no face to show.
        PaintTile(client, state.BaoWallSlot, TilePictureIndex(ViewOwnStanding, state.BaoTile));
        state.BaoRevealedToOwn = True;
        return;
    }
    LoadResourcePicture(client, TingWordPicture, "GIF", main.Words);
    const SeatHand& hand = state.SeatHands[seat];
    // The opposite hand's backs are wider than its standing tiles, so they spread out; a side
    // hand's backs overlap where its tiles stood.
    int k = 0;
    for (int slot = hand.ConcealedStart; slot < hand.ConcealedStart + hand.ConcealedCount; ++slot) {
        SetCells(state, MeldCells);
        Image& tile = main.MJ_Image[hand.Slots[slot].TileImage];
        LoadResourcePicture(client, PictureId(state.TilePictures[LyingBack(seat)]), "GIF", tile);
        tile.Move(tile.Left() + 2 * k * state.ScaleX, tile.Top(), state.SeatTileWidth[seat], state.SeatTileHeight[seat]);
        if (seat == 2) ++k;
    }
}

}  // namespace

// CmdDeal: 16..39 the own seat's twelve tiles as big-endian words, six for each of two passes.
void OnDeal(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    CommandRecord& header = message.Header();
    // The next hand's deal ends the last hand's treasure boxes.
    if (state.SeatHands[0].ConcealedCount == 0 && RunningPlugin(state)) EndBoxPhase(client);
    state.SkipDiscardFiling = False;
    PlayDealSound(client);

    // Words are read unsigned: only their low byte is a tile.
    std::array<uint16_t, 12> words{};
    for (int i = 0; i < 12; ++i) words[static_cast<size_t>(i)] = message.BigEndian<uint16_t>(DealWords + 2 * i);
    const uint8_t own = state.SeatHands[0].SeatBit;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 6; ++i) header.Params[static_cast<size_t>(i)] = static_cast<int16_t>(words[static_cast<size_t>(6 * pass + i)]);
        // In the order of play: the own seat, the right, the opposite, the left.
        for (int j = 0; j < 4; ++j) {
            header.SeatBit = static_cast<uint8_t>(PowerOfTwo(static_cast<int16_t>((BitIndex(own) + j) % 4)));
            PlayDealSound(client);
            if (!state.SpectatorMode)
                DealOrDrawTile(client, header.SeatBit, 6, header.Params);
            else
                DealOrDrawTileWatching(client, header.SeatBit, 6, header.Params);
        }
    }
    ShowOwnHandSorted(client);
}

// CmdDrawTile: 6 the drawing seat; 11 (Params(1)) 1 leaves the tile in the middle where it
// stands, 2 gives no tile; 15 (Params(3)) the own seat's drawn tile.
void OnDrawTile(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    CommandRecord& header = message.Header();
    state.ReadyCountdownOn = false;
    if (!state.SpectatorMode)
        DealOrDrawTile(client, header.SeatBit, 1, header.Params);
    else
        DealOrDrawTileWatching(client, header.SeatBit, 1, header.Params);
    // An own hand of 3k + 2 tiles is about to discard: the tile just drawn stays apart at its end.
    if ((state.SeatHands[0].ConcealedCount + 1) % 3 != 0) ShowOwnHandSorted(client);
}

// CmdDiscard: 6 the discarding seat; 9 (Params(0)) 3 a penalty bubble at the seat that plays
// next, 4 at the discarder; 11 (Params(1)) 1 the discard declares ting; 15 (Params(3)) the
// tile, 0 none.
void OnDiscard(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    CommandRecord& header = message.Header();
    if (state.SoundOn) PlaySoundFile(client, state.SoundFiles[SoundDiscard], 0);
    header.SeatBit &= 0x0F;
    const int16_t discarder = RelativeSeat(state.SeatHands, header.SeatBit);
    const TileCode tile = header.Params[3];
    if (!state.SpectatorMode) {
        // The table has the own discard: a discard turn offered again after a reconnection,
        // which that discard had answered before it went out, is over.
        if (discarder == 0) state.OwnDiscardTurn = False;
        if (tile != 0) ShowOtherDiscard(client, header.SeatBit, tile, state.DiscardImage);
        if (header.Params[0] == PenaltyAtNextSeat || header.Params[0] == PenaltyAtDiscarder) {
            const int seat = header.Params[0] == PenaltyAtNextSeat ? (discarder + 3) & 3 : discarder;
            if (seat != 0) ShowPenaltyBubble(client, seat);
        }
    } else {
        ShowDiscardWatching(client, header.SeatBit, tile);
    }
    if (header.Params[1] == 1) DeclareTing(client, discarder);
}

// CmdClaim: 6 the claiming seat; 9 (Params(0)) the claim; 11, 15, 13 (Params(1), (3), (2))
// its three tiles; 14, 15 read again for the voice of a win; 17 a kong's extra.
void OnClaim(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    CommandRecord& header = message.Header();
    FixedTable<int16_t, 3> tiles;
    tiles[0] = header.Params[1];
    tiles[1] = header.Params[3];
    tiles[2] = header.Params[2];
    int16_t extra = message.Byte(ClaimExtraOffset);
    if (!state.SpectatorMode)
        ApplyClaimResult(client, header.Params[0], header.SeatBit, tiles, extra);
    else
        ApplyClaimResultWatching(client, header.Params[0], header.SeatBit, tiles);
}

// CmdRevealTiles: 6 the seat whose tiles are laid open; 8..15 (Params(0..3)) four signed
// words, each a tile in its low byte and a kind in its high byte, Params(3) the first;
// 16..20 the wall's next tiles, 0 none: two from the back, then the front's.
void OnRevealTiles(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    CommandRecord& header = message.Header();
    RevealSeatTiles(client, header.SeatBit & 0x0F, header.Params);
    // The hand is over: a turn countdown still showing would time out into a play.
    if (main.Time_Img.Visible()) {
        state.CountdownSeconds = state.TurnTimeLimit;
        state.TurnCountdownOn = false;
        main.Number.SetVisible(false);
        main.Time_Img.SetVisible(false);
    }
    // Only the first reveal of a hand that names wall tiles places them.
    if (state.EndWallCount != 0) return;
    for (int i = 0; i < EndWallTiles; ++i) {
        state.EndWallCodes[i] = message.Byte(EndWallOffset + i);
        if (state.EndWallCodes[i] != 0) ++state.EndWallCount;
    }
    state.EndWallImages[0] = state.WallBack;
    state.EndWallImages[1] = NextBackImage(state.WallBack);
    for (int k = 2; k < state.EndWallCount; ++k) state.EndWallImages[k] = FrontImageAfter(state.WallFront, k - 2);
}

}  // namespace hovk
