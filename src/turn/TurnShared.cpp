// What the turn handlers share.
#include "turn/TurnShared.h"

#include "core/Commands.h"
#include "core/Rings.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"

namespace hovk {

void SendClaim(Client& client, int16_t op, int16_t p1, int16_t p2, int16_t p3) {
    CommandRecord record;
    record.Command = CmdClaim;
    record.SeatBit = client.state.SeatHands[0].SeatBit;
    record.Params[0] = op;
    record.Params[1] = p1;
    record.Params[2] = p2;
    record.Params[3] = p3;
    SendCommand(client, record);
}

// SendClaim leaves ClaimAnswered untouched, so the flag is set here once the pass is queued;
// without it, a second call for the same offer would queue another pass.
void PassOnce(Client& client) {
    if (client.state.ClaimAnswered) return;
    SendClaim(client, OpPass);
    client.state.ClaimAnswered = True;
}

bool OwnDiscardDue(const GameState& state) {
    const SeatHand& own = state.SeatHands[0];
    // With KongAdjust 0, 14 concealed tiles give 12 % 3 = 0, so a discard is due; 13 give 11 % 3 =
    // 2, so it is not. An empty hand gives -2, also not due.
    return (own.ConcealedCount - state.KongAdjust[0] - 2) % 3 == 0;
}

void SetOwnStandingCell(GameState& state) { SetCell(state, 0, StandingCells[0]); }

void ShowClaimButtonPicture(Client& client, int button, bool lit) {
    LoadResourcePicture(client, ClaimPictureId(client.state, static_cast<ClaimPicture>(button), lit), "GIF",
                        client.Main().Operation[button]);
}

void HideClaimButtons(Client& client, int first, int last) {
    // `last` is included, and only visibility changes: the buttons' enabled state stays as it was.
    for (int i = first; i <= last; ++i) client.Main().Operation[i].SetVisible(false);
}

void HideTurnCountdown(Client& client) {
    client.Main().Number.SetVisible(false);
    client.Main().Time_Img.SetVisible(false);
}

}  // namespace hovk
