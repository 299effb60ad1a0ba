// Steps the departure and table-state notices share.
#include "dispatch/TableNotices.h"

#include <cmath>

#include "chat/ChatWindows.h"
#include "platform/Errors.h"
#include "shell/ShellForms.h"

namespace hovk {

void ClearSeatPanel(Client& client, int position) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.OK[position].SetVisible(false);
    main.Tou[position].SetPicture(nullptr);
    main.Nid[position].SetCaption("");
    main.Cash[position].SetCaption("");
    main.Level[position].SetCaption("");
    main.Sysmsg(0).Clear();
    state.SeatHands[position].AccountName.clear();
    ClearOccupant(state.PlayerProfiles[position]);
}

std::string TimeOfDay(Client& client) {
    const auto seconds = static_cast<long>(std::floor(client.clock().SecondsSinceMidnight()));
    return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":" + std::to_string(seconds % 60);
}

void ShowExitNotice(Client& client, const std::string& text) {
    MainWindow& main = client.Main();
    FrmOtherExitForm& dialog = frmOtherExit(client);
    dialog.Label1.SetCaption(text);
    SetFormTopmost(dialog, true);
    dialog.SetTop(main.Top() + (main.Height() - dialog.Height()) / 2);
    dialog.SetLeft(main.Left() + (main.Width() - dialog.Width()) / 2);
    dialog.Show();
}

void EndWatching(Client& client) {
    client.platform.MessageBox("有用户退出，旁观结束！", "hovk");
    EndProgram("a player left the watched table");
}

}  // namespace hovk
