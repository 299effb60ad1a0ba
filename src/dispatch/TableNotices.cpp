// Steps the departure and table-state notices share.
#include "dispatch/TableNotices.h"

#include "platform/Errors.h"

namespace hovk {

void ClearSeatPanel(Client& client, int position) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.OK[position].SetVisible(false);
    main.Tou[position].SetPicture(nullptr);
    // An empty name caption marks the panel as free: NewcomerPosition looks for one, and
    // OnPlayerReady skips it.
    main.Nid[position].SetCaption("");
    main.Cash[position].SetCaption("");
    main.Level[position].SetCaption("");
    // A line added to this ticker before the call is lost, so VacateSeatsOf adds its departure
    // line afterwards.
    main.Sysmsg(0).Clear();
    state.SeatHands[position].AccountName.clear();
    ClearOccupant(state.PlayerProfiles[position]);
}

void EndWatching(Client& client) {
    client.platform.MessageBox("有用户退出，旁观结束！", "hovk");
    // Must not come back, since EndWatching is declared noreturn.
    EndProgram("a player left the watched table");
}

}  // namespace hovk
