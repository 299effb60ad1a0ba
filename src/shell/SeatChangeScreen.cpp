// The seat-change screen, as the waiting notice, the ready step and the game start use it.
#include "shell/SeatChangeScreen.h"

#include "shell/ShellServices.h"

namespace hovk {

namespace {
// With four captions, one full cycle takes 4 × 300 ms = 1.2 s.
constexpr int32_t CaptionIntervalMs = 300;
}  // namespace

void ShowSeatChangeScreen(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.ImgShuffle.SetVisible(true);
    // ZOrder(0) brings a control to the front, so the label must follow the bar; the other way
    // round the bar would cover its caption.
    main.ImgShuffle.ZOrder(0);
    main.LblShuffle.SetVisible(true);
    main.LblShuffle.ZOrder(0);
    main.TimerShuffle.SetInterval(CaptionIntervalMs);
    main.TimerShuffle.SetEnabled(true);
    main.LblShuffle.SetCaption(state.ShuffleCaptions[0]);
    state.SeatChangeScreenOn = True;
    state.ShuffleCaptionIndex = 0;
    ShowWaitingPage(client, state.WaitingAdUrl);
}

void ShowSeatChangeOnReady(Client& client) {
    GameState& state = client.state;
    // LeaveTable sends seat 0's bit, so a leave before the new bits arrive carries 0 rather than
    // the old seat.
    for (int seat = 0; seat < 4; ++seat) state.SeatHands[seat].SeatBit = 0;
    ShowSeatChangeScreen(client);
    state.WaitingScreenOn = False;
}

void HideSeatChangeScreen(Client& client) {
    MainWindow& main = client.Main();
    main.ImgShuffle.SetVisible(false);
    main.LblShuffle.SetVisible(false);
    HideWaitingPage(client);
}

namespace MainForm {

void TimerShuffle_Timer(Client& client) {
    GameState& state = client.state;
    // An index outside 0 to 3 falls back to the first caption instead of reading past the four.
    // After caption 3 the next index is (3 + 1) % 4 = 0.
    const int16_t shown = state.ShuffleCaptionIndex >= 0 && state.ShuffleCaptionIndex < 4 ? state.ShuffleCaptionIndex : 0;
    client.Main().LblShuffle.SetCaption(state.ShuffleCaptions[shown]);
    state.ShuffleCaptionIndex = static_cast<int16_t>((shown + 1) % 4);
}

}  // namespace MainForm

}  // namespace hovk
