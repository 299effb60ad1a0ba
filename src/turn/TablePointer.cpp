// The mouse over the table: the own concealed tile under the pointer is lifted while the Start
// button is off, and a right release on the table passes the open offer while the pass button
// shows. Also where the tile images and the table pictures get their mouse handlers.
#include "platform/Keys.h"
#include "turn/TileInput.h"
#include "turn/TurnInput.h"

namespace hovk {

namespace {

constexpr int PassButton = 4;
// How far the tile under the pointer stands above the hand.
constexpr int Lift = 10;

void SetPointer(Control& control, int pointer) {
    if (control.MousePointer() != pointer) control.SetMousePointer(pointer);
}

// The right release of both table pictures; only the full-size one sets the countdown to 0 for
// a ready hand (the small-layout table never shows, so its difference never matters).
void RightReleaseOnTable(Client& client, int16_t button, bool zero_countdown_on_bao) {
    GameState& state = client.state;
    if (!state.LoggedIn || button != MouseButton::Right || !client.Main().Operation[PassButton].Visible() ||
        state.TurnInputState >= TurnInput::ClaimAnswered)
        return;
    state.TurnInputState = TurnInput::OwnAction;
    RightClickPass(client);
    state.TurnInputState = TurnInput::ClaimAnswered;
    if (zero_countdown_on_bao && state.BaoRevealedToOwn) state.CountdownSeconds = 0;
}

}  // namespace

namespace MainForm {

void MJ_Image_MouseMove(Client& client, int16_t index, int16_t, int16_t, float, float) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    Image& image = main.MJ_Image[index];
    const SeatHand& own = state.SeatHands[0];
    const float base = own.HandY;
    if (!state.BarButtonDisabled[BarStart] || state.SpectatorMode || image.Top() < base - Lift ||
        !IsOwnHandImage(state.SeatHands, index)) {
        SetPointer(image, 0);
        return;
    }
    SetPointer(image, CustomMousePointer);
    if (image.Top() != base) return;
    for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot) {
        const int16_t other = own.Slots[slot].TileImage;
        if (main.MJ_Image.Exists(other) && main.MJ_Image[other].Top() == base - Lift) main.MJ_Image[other].SetTop(base);
    }
    image.SetTop(base - Lift);
}

void Pic1_MouseUp(Client& client, int16_t button, int16_t, float, float) { RightReleaseOnTable(client, button, true); }

void Pic2_MouseUp(Client& client, int16_t button, int16_t, float, float) { RightReleaseOnTable(client, button, false); }

}  // namespace MainForm

void WireTileInput(Client& client) {
    MainWindow& main = client.Main();
    // Elements loaded later copy element 0's handlers.
    for (int i = 0; i <= main.MJ_Image.UBound(); ++i) {
        if (!main.MJ_Image.Exists(i)) continue;
        main.MJ_Image[i].OnMouseDown = [&client](Control& c, const MouseEvent& e) {
            MainForm::MJ_Image_MouseDown(client, static_cast<int16_t>(c.Index()), static_cast<int16_t>(e.button),
                                         static_cast<int16_t>(e.shift), e.x, e.y);
        };
        main.MJ_Image[i].OnMouseMove = [&client](Control& c, const MouseEvent& e) {
            MainForm::MJ_Image_MouseMove(client, static_cast<int16_t>(c.Index()), static_cast<int16_t>(e.button),
                                         static_cast<int16_t>(e.shift), e.x, e.y);
        };
    }
    main.Pic1.OnMouseUp = [&client](Control&, const MouseEvent& e) {
        MainForm::Pic1_MouseUp(client, static_cast<int16_t>(e.button), static_cast<int16_t>(e.shift), e.x, e.y);
    };
    main.Pic2.OnMouseUp = [&client](Control&, const MouseEvent& e) {
        MainForm::Pic2_MouseUp(client, static_cast<int16_t>(e.button), static_cast<int16_t>(e.shift), e.x, e.y);
    };
}

}  // namespace hovk
