// The tile click: a press on the own concealed tile discards it during the own discard turn, a
// right press on any other tile image passes the open offer; every press not refused goes on to
// the after-hand reveal.
#include <algorithm>

#include "core/Commands.h"
#include "core/Rings.h"
#include "hands/SortHand.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "platform/Keys.h"
#include "turn/TileInput.h"
#include "turn/TurnInput.h"
#include "turn/TurnShared.h"

namespace hovk {

namespace {

constexpr int PassButton = 4;

// The claim buttons go back to their normal pictures and take no clicks.
void DisableClaimButtons(Client& client) {
    for (int i = 0; i <= PassButton; ++i) {
        ShowClaimButtonPicture(client, i, false);
        client.Main().Operation[i].SetEnabled(false);
    }
}

// A tile the claim that barred it does not let go next.
bool Barred(const GameState& state, TileCode code) {
    if (!state.BarredDiscardsOn) return false;
    const int16_t low = static_cast<int16_t>(code & 0xFF);
    return low == state.BarredDiscards[0] || low == state.BarredDiscards[1];
}

// The own concealed tile in `slot` goes out: the offer is passed first if still open, the tile
// lies in the middle, the hand closes the gap and is sorted again, and every bar is lifted.
void DiscardFromHand(Client& client, int16_t image, int16_t slot) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.TimeoutCount = 0;
    state.TurnInputState = TurnInput::OwnAction;
    state.TurnCountdownOn = false;
    state.CountdownSeconds = state.TurnTimeLimit;
    HideTurnCountdown(client);
    PassOnce(client);
    HideClaimButtons(client);
    DisableClaimButtons(client);

    const SeatHand& own = state.SeatHands[0];
    const TileCode code = own.Slots[slot].TileCode;
    ShowOwnDiscard(client, image, code);
    SendDiscard(client, code);
    state.BarredDiscardsOn = False;
    CloseOwnHandGap(client, slot);
    // A confirmed claim disabled the barred tiles' images; the bar ends with this discard.
    for (int j = own.ConcealedStart; j < own.ConcealedStart + own.ConcealedCount; ++j)
        main.MJ_Image[own.Slots[j].TileImage].SetEnabled(true);
    state.BarredDiscards[0] = 0;
    state.BarredDiscards[1] = 0;
}

}  // namespace

bool InOwnDiscardTurn(const GameState& state) { return OwnDiscardDue(state) || state.OwnDiscardTurn; }

void SendDiscard(Client& client, TileCode code, bool declares_ting) {
    CommandRecord record;
    record.Command = CmdDiscard;
    record.SeatBit = client.state.SeatHands[0].SeatBit;
    record.Params[1] = declares_ting ? 1 : 0;
    record.Params[3] = static_cast<int16_t>((code & 0x0FFF) | TileFlagDiscard);
    SendCommand(client, record);
}

void CloseOwnHandGap(Client& client, int slot) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    SeatHand& own = state.SeatHands[0];
    SetOwnStandingCell(state);
    const int last = own.ConcealedStart + own.ConcealedCount - 1;
    // The old last slot keeps its entry; the count below leaves it outside the run.
    for (int j = slot; j < last; ++j) {
        own.Slots[j] = own.Slots[j + 1];
        Image& moved = main.MJ_Image[own.Slots[j].TileImage];
        moved.Move(static_cast<float>(own.HandX + j * state.SeatTileWidth[0]), own.HandY);
    }
    SortAndDrawHand(client, 0, To16(own.ConcealedCount - 1));
    own.ConcealedCount = To16(own.ConcealedCount - 1);
}

void ShowOwnDiscard(Client& client, int16_t image, TileCode code) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (!main.MJ_Image.Exists(image)) return;
    SetCell(state, 0, LyingCells[0]);
    PaintTile(client, image, TilePictureIndex(ViewOwnLying, code));
    state.DiscardImage = image;
    state.LastDiscarder = 0;
    // Centred from the size it stood at in the hand, then given the lying size: its top left
    // corner stays where the standing tile's would be.
    Image& tile = main.MJ_Image[image];
    const float left = (main.Pic1.Width() / TwipsPerPixel - tile.Width()) / 2;
    const float top = (main.Pic1.Height() / TwipsPerPixel - tile.Height()) / 2;
    tile.Move(left, top, state.SeatTileWidth[0], state.SeatTileHeight[0]);
    tile.ZOrder(1);
    state.OwnDiscardTurn = False;
}

bool RightClickPass(Client& client) {
    GameState& state = client.state;
    HideClaimButtons(client);
    const bool discard_turn = InOwnDiscardTurn(state);
    if (!discard_turn) {
        state.CountdownSeconds = state.TurnTimeLimit;
        state.TurnCountdownOn = false;
        state.LastTurnSecond = client.clock().NowMs();
        HideTurnCountdown(client);
    }
    PassOnce(client);
    DisableClaimButtons(client);
    return discard_turn;
}

namespace MainForm {

void MJ_Image_MouseDown(Client& client, int16_t index, int16_t button, int16_t, float, float) {
    GameState& state = client.state;
    if (state.TurnInputState == TurnInput::TimedOut || !state.LoggedIn) return;
    const SeatHands& hands = state.SeatHands;
    const bool own_tile = IsOwnHandImage(hands, index);
    if (own_tile && state.OwnDiscardTurn) {
        const int16_t slot = FindOwnHandImage(hands, index);
        if (Barred(state, hands[0].Slots[slot].TileCode)) return;
        DiscardFromHand(client, index, slot);
    } else if (button == MouseButton::Right && !own_tile && client.Main().Operation[PassButton].Visible()) {
        if (RightClickPass(client) && state.BaoRevealedToOwn) state.CountdownSeconds = 0;
    }
    RevealAfterHand(client, index);
}

}  // namespace MainForm

}  // namespace hovk
