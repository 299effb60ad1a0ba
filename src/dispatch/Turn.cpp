// The turn offer: the server tells the own seat it may claim the latest discard or play its
// turn. The claim buttons light up for what is offered and the countdown starts; the player's
// answers are the turn code's (src/turn).
#include <limits>

#include "core/Commands.h"
#include "core/Rings.h"
#include "dispatch/CountdownPlace.h"
#include "dispatch/Handlers.h"
#include "hands/TileCells.h"
#include "turn/Claims.h"
#include "turn/TurnShared.h"

namespace hovk {

namespace {

constexpr int TurnTimeOffset = 100;
// A countdown left below this many seconds gives the next turn a fresh 8 s, whatever the
// server asks for.
constexpr int16_t LowSecondsLeft = 2;
constexpr int16_t FreshTurnSeconds = 8;
// While the game is hidden by the hide key every turn plays itself after a second.
constexpr int16_t HiddenTurnSeconds = 1;

// ClaimOp bits of the offer and the claim button each lights.
constexpr int ChiButton = 0, PengButton = 1, KongButton = 2, TingButton = 3, PassButton = 4;
constexpr int KongBits = OpExposedKong | OpConcealedKong | OpAddedKong;
constexpr int TingOrHuBit = 128;

bool Lit(const GameState& state, int button) {
    return state.OperationButtonState[button] == ClaimButtonState::Offered;
}

void LightButton(Client& client, int button) {
    ShowClaimButtonPicture(client, button, true);
    client.Main().Operation[button].SetEnabled(true);
    client.state.OperationButtonState[button] = ClaimButtonState::Offered;
}

// Every button back to grey, disabled; `hide` takes them off the table as well.
void GreyButtons(Client& client, bool hide) {
    for (int i = 0; i <= PassButton; ++i) {
        Image& button = client.Main().Operation[i];
        ShowClaimButtonPicture(client, i, false);
        button.SetEnabled(false);
        if (hide) button.SetVisible(false);
    }
}

// Bit 128: the ting discard that completes a chi-ting, ting, or, once the own ready hand has
// been shown the bao tile, the win at once. False when the win went out and the offer ends.
bool OfferTingOrHu(Client& client) {
    GameState& state = client.state;
    if (state.TingAfterChi) {
        state.OwnDiscardTurn = False;
        state.TingAfterChi = False;
        state.TingAfterChiShown = True;
        OfferTingDiscards(client);
        return true;
    }
    client.Main().Operation[TingButton].SetEnabled(true);
    if (state.BaoRevealedToOwn) {
        SendHu(client);
        return false;
    }
    ShowClaimButtonPicture(client, TingButton, true);
    state.OperationButtonState[TingButton] = ClaimButtonState::Offered;
    return true;
}

void StartTurnCountdown(Client& client, const ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (!Lit(state, KongButton) && !Lit(state, TingButton) && state.BaoRevealedToOwn) {
        // Nothing but the discard is left, and the time-out play makes it.
        state.CountdownSeconds = 0;
    } else {
        if (state.HiddenByHideKey)
            state.TurnTimeLimit = HiddenTurnSeconds;
        else if (state.CountdownSeconds < LowSecondsLeft)
            state.TurnTimeLimit = FreshTurnSeconds;
        else
            state.TurnTimeLimit = message.Byte(TurnTimeOffset);
        state.CountdownSeconds = state.TurnTimeLimit;
    }
    state.TurnTimeoutArmed = True;
    PlaceCountdownUnderWealth(client);
    main.Number.SetCaption(std::to_string(state.CountdownSeconds));
    main.Number.SetForeColor(Green);
    main.Time_Img.SetVisible(true);
    main.Time_Img.ZOrder(0);
    main.Number.SetVisible(true);
    main.Number.ZOrder(0);
    state.TurnCountdownOn = true;
    state.LastTurnSecond = client.clock().NowMs();
}

// Nothing in hand to play: the own seat passes, and with no peng offered and no concealed tile
// left makes a discard without a tile, for which its hand size counts one tile less.
void AnswerForNothingToPlay(Client& client) {
    GameState& state = client.state;
    GreyButtons(client, false);
    PassOnce(client);
    if (!Lit(state, PengButton) && state.SeatHands[0].ConcealedCount == 0) {
        // Never reset, so a server that repeats such offers must not wrap it.
        if (state.KongAdjust[0] < std::numeric_limits<int16_t>::max()) ++state.KongAdjust[0];
        CommandRecord discard;
        discard.Command = CmdDiscard;
        discard.SeatBit = state.SeatHands[0].SeatBit;
        SendCommand(client, discard);
    }
    state.OperationButtonState[PengButton] = ClaimButtonState::NotOffered;
}

void ShowButtons(Client& client, bool something_to_play) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    for (int i = 0; i <= PassButton; ++i) {
        // Once the own ready hand has seen the bao tile, chi, peng and kong look grey.
        if (i < TingButton && state.BaoRevealedToOwn) ShowClaimButtonPicture(client, i, false);
        if (something_to_play) {
            main.Operation[i].SetVisible(true);
            main.Operation[i].ZOrder(0);
        }
    }
    if (Lit(state, ChiButton)) {
        main.Operation[ChiButton].SetVisible(true);
        main.Operation[ChiButton].ZOrder(0);
    }
    if ((state.SeatHands[0].ConcealedCount - 2) % 3 == 0) state.OwnDiscardTurn = True;
}

}  // namespace

// CmdTurn: 6 the seat the offer is for; 9 (Params(0)) the offered claims as ClaimOp bits (2
// means nothing); 13 (Params(2)) 1 the own seat may discard now; 15 (Params(3)) above 0 ting
// mode, with 16 the number of candidates and 17.. their codes (the decoder takes these);
// 100 the turn time in seconds.
void OnTurn(Client& client, ReceivedMessage& message) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    const CommandRecord& header = message.Header();
    if (header.SeatBit > 8 || header.SeatBit != (state.SeatHands[0].SeatBit & 0x0F)) return;

    GreyButtons(client, true);
    const int ops = header.Params[0] & 0xFF;
    state.ClaimAnswered = False;
    state.TurnInputState = TurnInput::PromptOpen;
    state.OperationButtonState.fill(ClaimButtonState::NotOffered);

    if (ops & OpPass) LightButton(client, PassButton);
    if (ops & OpChi) LightButton(client, ChiButton);
    if (ops & OpPeng) LightButton(client, PengButton);
    if (ops & KongBits) {
        LightButton(client, KongButton);
        state.OfferedOps = header.Params[0];
    }
    if ((ops & TingOrHuBit) && !OfferTingOrHu(client)) return;
    // A ting discard after a chi-ting that this offer does not ask for is dropped.
    state.TingAfterChi = False;

    const bool something_to_play = state.SeatHands[0].ConcealedCount > 0 || Lit(state, KongButton) || Lit(state, TingButton);
    if (something_to_play)
        StartTurnCountdown(client, message);
    else
        AnswerForNothingToPlay(client);

    // Once the ting discard after a chi-ting has been offered, the buttons show again only with
    // the ting or hu button.
    if (!(state.TingAfterChiShown && !main.Operation[TingButton].Enabled())) ShowButtons(client, something_to_play);

    if (header.Params[2] == 1) state.OwnDiscardTurn = True;
    // The discard of a ready hand is the time-out play's.
    if (state.BaoRevealedToOwn) state.OwnDiscardTurn = False;
    // A single ting discard goes out by itself; the countdown behind it runs unseen.
    if (state.TingCandidates[0] == 1 && state.TingAfterChiShown) HideTurnCountdown(client);
}

}  // namespace hovk
