// Steps the departure and table-state notices share.
#include "dispatch/TableNotices.h"

#include <cmath>

#include "chat/ChatWindows.h"
#include "shell/ShellForms.h"
#include "shell/ShellServices.h"

namespace hovk {

void HideSeatChangeScreen(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.LblShuffle.SetVisible(false);
    main.ImgShuffle.SetVisible(false);
    state.WaitingScreenOn = False;
    state.SeatChangeScreenOn = False;
    HideWaitingPage(client);
}

void VacateSeatPanel(Client& client, int position) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.OK[position].SetVisible(false);
    main.Tou[position].SetPicture(nullptr);
    main.Nid[position].SetCaption("");
    main.Cash[position].SetCaption("");
    main.Level[position].SetCaption("");
    state.SeatHands[position].AccountName.clear();
    ClearOccupant(state.PlayerProfiles[position]);
}

std::string TickerTime(Client& client) {
    const auto seconds = static_cast<long>(std::floor(client.clock().SecondsSinceMidnight()));
    return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":" + std::to_string(seconds % 60);
}

void ShowNoticeDialog(Client& client, const std::string& text) {
    MainWindow& main = client.Main();
    FrmOtherExitForm& dialog = frmOtherExit(client);
    dialog.Label1.SetCaption(text);
    SetFormTopmost(dialog, true);
    dialog.Move(main.Left() + (main.Width() - dialog.Width()) / 2, main.Top() + (main.Height() - dialog.Height()) / 2);
    dialog.Show();
}

}  // namespace hovk
