// The seat-change screen, as the waiting notice, the ready step and the game start use it.
#include "shell/SeatChangeScreen.h"

#include "shell/ShellServices.h"

namespace hovk {

namespace {
constexpr int32_t CaptionIntervalMs = 300;
}  // namespace

void ShowSeatChangeScreen(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.ImgShuffle.SetVisible(true);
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

void HideSeatChangeScreen(Client& client) {
    MainWindow& main = client.Main();
    main.ImgShuffle.SetVisible(false);
    main.LblShuffle.SetVisible(false);
    HideWaitingPage(client);
}

}  // namespace hovk
