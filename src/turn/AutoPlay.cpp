// The time-out play: a turn left alone passes the open offer and, when a discard is due, throws
// away the tile in the last slot of the concealed run, which after a draw is the drawn tile.
#include "hands/TileCells.h"
#include "turn/TileInput.h"
#include "turn/TurnInput.h"
#include "turn/TurnShared.h"

namespace hovk {

namespace {
constexpr int ClaimButtons = 5, KongImages = 5, ChooserImages = 10;
}  // namespace

void AutoPlayOnTimeout(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    for (int i = 0; i < ClaimButtons; ++i) {
        main.Operation[i].SetEnabled(false);
        main.Operation[i].SetVisible(false);
        ShowClaimButtonPicture(client, i, false);
    }
    for (int i = 0; i < KongImages; ++i) {
        main.Gang[i].SetEnabled(false);
        main.Gang[i].SetVisible(false);
    }
    for (int i = 0; i < ChooserImages; ++i) {
        main.Chi[i].SetEnabled(false);
        main.Chi[i].SetVisible(false);
    }
    PassOnce(client);
    SeatHand& own = state.SeatHands[0];
    // An offer that grants a discard to an empty hand has no tile to take.
    if (!InOwnDiscardTurn(state) || own.ConcealedCount <= 0) return;

    // The bars stay as they are: this discard takes no notice of them.
    const TileSlot last = own.Slots[own.ConcealedStart + own.ConcealedCount - 1];
    ShowOwnDiscard(client, last.TileImage, last.TileCode);
    SendDiscard(client, last.TileCode);
    own.ConcealedCount = To16(own.ConcealedCount - 1);
    if (!state.BaoRevealedToOwn) return;
    for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot)
        main.MJ_Image[own.Slots[slot].TileImage].SetEnabled(true);
}

}  // namespace hovk
