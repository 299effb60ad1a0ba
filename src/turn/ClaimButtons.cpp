// The claim buttons and the chooser images: the player's answer to a turn offer. One offer is
// answered through the buttons at most once; the choosers they open are answered by a click on
// one of their images, or by the time-out.
#include "turn/Claims.h"

#include <algorithm>

#include "hands/SortHand.h"
#include "media/PictureResources.h"
#include "turn/TurnInput.h"
#include "turn/TurnShared.h"

namespace hovk {

namespace {

constexpr int16_t ChiButton = 0, PengButton = 1, KongButton = 2, TingButton = 3, PassButton = 4;
constexpr int ChooserImages = 10, KongImages = 5;
// The claim of ting mode 4: ting declared without tiles.
constexpr int16_t TingWithoutTiles = 4;

// What a claim button does once its click has been taken.
void AnswerWithButton(Client& client, int16_t index) {
    GameState& state = client.state;
    switch (index) {
        case ChiButton:
            state.OwnDiscardTurn = False;
            HideClaimButtons(client, PengButton, PassButton);
            OfferChiChoices(client, state.LastDiscardCode);
            break;
        case PengButton:
            state.OwnDiscardTurn = False;
            HideClaimButtons(client);
            SendPeng(client, state.LastDiscardCode);
            break;
        case KongButton:
            state.OwnDiscardTurn = False;
            HideClaimButtons(client);
            // The concealed-kong search needs four equal tiles side by side.
            if (state.OfferedOps & OpConcealedKong) SortAndDrawHand(client, 0, state.SeatHands[0].ConcealedCount);
            OfferKongChoices(client);
            break;
        case TingButton:
            state.OwnDiscardTurn = False;
            if (state.BaoRevealedToOwn) {
                SendHu(client);
                HideClaimButtons(client);
                break;
            }
            HideClaimButtons(client);
            state.TingChosen = True;
            if (state.TingMode == 2)
                OfferChiTingChoices(client);
            else if (state.TingMode == 1)
                OfferTingDiscards(client);
            if (state.TingMode == 4) SendClaim(client, TingWithoutTiles);
            break;
        case PassButton:
            HideClaimButtons(client);
            if (!OwnDiscardDue(state) && !state.OwnDiscardTurn) {
                state.CountdownSeconds = state.TurnTimeLimit;
                state.TurnCountdownOn = false;
                state.LastTurnSecond = client.clock().NowMs();
                HideTurnCountdown(client);
            } else if (state.BaoRevealedToOwn) {
                // The countdown runs on for the discard, which the time-out play makes.
                state.CountdownSeconds = 0;
            }
            PassOnce(client);
            break;
        default:
            break;
    }
}

void CloseChiChooser(Client& client) {
    MainWindow& main = client.Main();
    for (int i = 0; i < ChooserImages; ++i) {
        main.Chi[i].SetVisible(false);
        main.Chi[i].SetEnabled(false);
    }
}

void CloseKongChooser(Client& client) {
    MainWindow& main = client.Main();
    for (int i = 0; i < KongImages; ++i) {
        main.Gang[i].SetVisible(false);
        main.Gang[i].SetEnabled(false);
    }
}

// Each element of `controls` that exists (and element 0, whose handler later elements copy as
// they are loaded) passes its index to `handler`.
template <class Array, class Handler>
void WireClicks(Client& client, Array& controls, Handler handler) {
    for (int i = 0; i <= controls.UBound(); ++i) {
        if (!controls.Exists(i)) continue;
        controls[i].OnClick = [&client, handler](Control& c) { handler(client, static_cast<int16_t>(c.Index())); };
    }
}

}  // namespace

namespace MainForm {

void Operation_Click(Client& client, int16_t index) {
    GameState& state = client.state;
    if (index < ChiButton || index > PassButton) return;
    if (state.OperationButtonState[index] < ClaimButtonState::Offered || !state.LoggedIn ||
        state.TurnInputState != TurnInput::PromptOpen)
        return;
    MainWindow& main = client.Main();
    state.TurnInputState = TurnInput::OwnAction;
    state.OperationButtonState.fill(ClaimButtonState::NotOffered);
    ShowClaimButtonPicture(client, index, false);
    main.Operation[index].SetEnabled(false);
    if (index != PassButton) {
        state.CountdownSeconds = state.TurnTimeLimit;
        state.TurnCountdownOn = false;
        HideTurnCountdown(client);
    }
    SetOwnStandingCell(state);
    state.TimeoutCount = 0;

    AnswerWithButton(client, index);

    for (int i = ChiButton; i <= PassButton; ++i) {
        ShowClaimButtonPicture(client, i, false);
        main.Operation[i].SetEnabled(false);
    }
    if (state.BaoRevealedToOwn) LoadResourcePicture(client, HuPicture, "GIF", main.Operation[TingButton]);
    state.TurnInputState = TurnInput::ClaimAnswered;
}

void Chi_Click(Client& client, int16_t index) {
    GameState& state = client.state;
    if (index < 0 || index >= ChooserImages) return;
    if (!state.LoggedIn || (state.TurnInputState == TurnInput::TimedOut && state.TingChooserKind == TingChooser::None))
        return;
    state.TurnCountdownOn = false;
    state.LastTurnSecond = client.clock().NowMs();
    state.TingChooserKind = TingChooser::None;
    if (state.TingMode == 1 && state.TingChosen) {
        // The code of the tile the image shows: a candidate without a tile has no image.
        DiscardForTing(client, TingChoiceCode(state, index));
    } else {
        // Image i shows the slot in ChiOptions(i); the images of one option are 2k and 2k + 1.
        const int16_t first = state.ChiOptions[index - index % 2];
        const int16_t second = state.ChiOptions[index - index % 2 + 1];
        // The confirmation lays the meld out from entries 0 and 1, lower slot first; the claim
        // keeps the order the option was offered in.
        state.ChiOptions[0] = std::min(first, second);
        state.ChiOptions[1] = std::max(first, second);
        SendChi(client, first, second);
    }
    CloseChiChooser(client);
    HideClaimButtons(client, ChiButton, ChiButton);
    HideClaimButtons(client, TingButton, TingButton);
}

void Gang_Click(Client& client, int16_t index) {
    GameState& state = client.state;
    if (index < 0 || index >= KongImages) return;
    if (state.TurnInputState == TurnInput::TimedOut || !state.LoggedIn) return;
    state.TurnCountdownOn = false;
    state.LastTurnSecond = client.clock().NowMs();
    CloseKongChooser(client);
    HideClaimButtons(client);

    // The chooser keeps no kind per option: the kind follows from the offer and from the tiles
    // around the chosen slot.
    const SeatHand& own = state.SeatHands[0];
    const int16_t k = state.KongOptions[index];
    const int end = own.ConcealedStart + own.ConcealedCount;
    auto code = [&own](int slot) { return own.Slots[slot].TileCode; };
    const bool last = k == end - 1;
    const bool single = k + 1 < end ? code(k) != code(k + 1) : last && code(k) != code(k - 1);
    if ((state.OfferedOps & OpAddedKong) && single) {
        state.KongOptions[0] = k;
        SendAddedKong(client, k);
    } else if (k + 3 < end && (state.OfferedOps & OpConcealedKong) && code(k) == code(k + 3)) {
        state.KongOptions[0] = k;
        SendConcealedKong(client, k);
    } else if (k + 2 < end && (state.OfferedOps & OpExposedKong) && code(k) == code(k + 2)) {
        state.KongOptions[0] = k;
        SendExposedKong(client, k);
    }
}

}  // namespace MainForm

void WireClaimControls(Client& client) {
    MainWindow& main = client.Main();
    WireClicks(client, main.Operation, MainForm::Operation_Click);
    WireClicks(client, main.Gang, MainForm::Gang_Click);
    WireClicks(client, main.Chi, MainForm::Chi_Click);
}

}  // namespace hovk
