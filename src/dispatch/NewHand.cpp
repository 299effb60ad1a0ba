// The start of a hand: the plug-in messages held back since the last result go out, the
// walls are built and the dealer's dice thrown, the wall is broken, and the multiplier
// displays, the dealer marks and the claim buttons take their start state.
#include <array>
#include <string>

#include "core/Rings.h"
#include "dispatch/Handlers.h"
#include "media/PictureResources.h"
#include "shell/ShellServices.h"
#include "table/SetupAnimations.h"
#include "table/TableReset.h"

namespace hovk {

namespace {

constexpr int DiceMultiplierOffset = 18;
constexpr int WallImages = 112;

// A held relay goes out with the own seat bit once its hold has been used up; the buffer is
// then empty again (byte 3 = 0). One whose flag is still set stays held.
void SendHeldMessage(Client& client, WireMessage& held, Flag hold_flag) {
    if (held[WireOffset::Command] == 0 || hold_flag) return;
    held[WireOffset::SeatBit] = client.state.SeatHands[0].SeatBit;
    QueueRawMessage(client, held);
    held[WireOffset::Command] = 0;
}

// The image the front wall cursor starts from, for the dealer at `dealer_seat` (RelativeSeat)
// and the four dice. The factor is 17, not the 14 stacks of a wall: the server counts the same
// way. Dice of 1..6 keep every term non-negative; larger values from a faulty server can make
// the sum negative (dealer 0 with 7, 7, 1, 1 gives -2), so the remainder is taken non-negative
// and the cursor always names one of the 112 images. The % of int keeps the dividend's sign,
// as the count needs for the seat term.
int16_t WallBreak(int dealer_seat, const std::array<int16_t, 6>& dice) {
    const int first_two = dice[0] + dice[1];
    const int seat_term = (13 + dealer_seat - first_two) % 4;
    const int front = 2 * (17 * seat_term + first_two + dice[2] + dice[3]);
    return static_cast<int16_t>((front % WallImages + WallImages) % WallImages);
}

// Dealer and wall break: the dealer's dice are thrown, and only then is the break taken, from
// the values the throw has corrected (a die of 0 counts as 1). Without a seat of that bit there
// is no dealer, no throw, and the cursors keep their values.
void MarkDealerAndBreakWall(Client& client, CommandRecord& header) {
    GameState& state = client.state;
    for (int16_t k = 0; k < 4; ++k) {
        if (state.SeatHands[k].SeatBit != header.SeatBit) continue;
        state.SeatHands[k].IsDealer = True;
        AnimateDiceRoll(client, k, header.Params);
        state.WallFront = WallBreak(k, header.Params);
        state.WallBack = static_cast<int16_t>((state.WallFront + WallImages - 2) % WallImages);
        return;
    }
}

// No picture set holds small dice faces, so the small dice show the table dice's faces shrunk
// to their size.
void ShowSmallDie(Client& client, int index, int16_t die) {
    const int face = DieFace(die);
    Image& small_die = client.Main().imgsezi[index];
    LoadResourcePicture(client, PictureId(client.state.DicePictures[face]), "GIF", small_die);
    small_die.SetVisible(true);
}

void ShowDiceMultiplier(Client& client, const ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const CommandRecord& header = message.Header();
    state.DiceMultiplier = message.Byte(DiceMultiplierOffset);
    if (state.DiceMultiplier != 0) {
        for (int i = 0; i < 3; ++i) main.lbfont[i].SetVisible(false);
        main.lblDifen.SetCaption(std::to_string(header.Params[0] + header.Params[1]));
        main.lblDifen.SetVisible(true);
        main.imgBeishu.SetVisible(true);
        ShowSmallDie(client, 0, header.Params[0]);
        ShowSmallDie(client, 1, header.Params[1]);
    } else {
        main.lblDifen.SetVisible(false);
        main.imgBeishu.SetVisible(false);
        main.imgsezi[0].SetVisible(false);
        main.imgsezi[1].SetVisible(false);
        for (int i = 0; i < 3; ++i) {
            main.lbfont[i].SetVisible(false);
            main.lbfont[i].ZOrder(0);
        }
    }
}

void ShowWealthMultiplier(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const bool on = state.WealthRate != 0;
    if (on) state.WealthCaption = main.lbwealth.Caption();
    main.Imgwealth.SetVisible(on);
    main.lbwealth.SetVisible(on);
}

// The compass, the dealer marks, and the five claim buttons hidden, disabled and back on their
// normal pictures (chi, peng, kong, ting, pass).
void SetStartMarks(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.ZhiNan.SetVisible(true);
    main.Host.SetVisible(true);
    main.Zhuang.SetVisible(true);
    main.Zhuang.ZOrder(0);
    for (int i = 0; i < 5; ++i) {
        Image& button = main.Operation[i];
        button.SetVisible(false);
        button.SetEnabled(false);
        LoadResourcePicture(client, ClaimPictureId(state, static_cast<ClaimPicture>(i)), "GIF", button);
    }
}

}  // namespace

// CmdNewHand:  6 the dealer's seat bit; 8..15 four dice, Params(0) and Params(1) the two shown
//              on the table; 16, 17 unused; 18 0 no dice multiplier, else the first two dice
//              multiply the stake
void OnNewHand(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    CommandRecord& header = message.Header();
    MainWindow& main = client.Main();

    SendHeldMessage(client, state.HeldMessage1, state.HoldFlag1);
    SendHeldMessage(client, state.HeldMessage2, state.HoldFlag2);
    state.HoldFlag1 = False;
    // A player-left message held back since the result may now be dispatched.
    state.HandOver = False;
    state.FirstHandDealt = 1;  // its readers ask only whether it is still 0
    state.SeatShuffleAnnounced = False;
    state.TableInPlay = True;

    UnloadQuitDialogIfShown(client);

    state.LeaveOnStart = False;
    // A player has reset the table on getting ready; a watcher never gets ready.
    if (state.SpectatorMode) {
        ResetForNewHand(client);
        ClearTableAndLayWalls(client);
        ResetSeatRecords(client);
        state.TableResetDone = True;
    }

    state.BlinkOn = true;
    state.BlinkTicks = 0;
    state.HandInProgress = True;
    for (int seat = 0; seat < 4; ++seat) main.OK[seat].SetVisible(false);
    state.HandResultAwaited = True;
    state.HandNumber = static_cast<int16_t>(state.HandNumber + 1);

    ClearTableAndLayWalls(client);
    AnimateWallBuilding(client);
    MarkDealerAndBreakWall(client, header);
    // The wall building has just zeroed the hand's dice.
    state.HandDice[0] = header.Params[0];
    state.HandDice[1] = header.Params[1];

    ShowDiceMultiplier(client, message);
    ShowWealthMultiplier(client);
    SetStartMarks(client);
}

}  // namespace hovk
