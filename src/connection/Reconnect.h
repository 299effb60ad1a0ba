// Reconnection after a lost connection: the hidden window `frmReconnect`, whose two timers
// wait a second and then make one attempt every three seconds, 21 at most, each sending the
// reconnect login (the login turned into CmdRelogin with the session stamp and rejoin ticket).
#pragma once

#include "core/Client.h"
#include "platform/EventLoop.h"

namespace hovk {

inline constexpr int16_t MaxReconnectAttempts = 21;

class ReconnectForm : public Form {
public:
    explicit ReconnectForm(EventLoop& loop);
    Label lbReconnect;
    Label lbTime;  // the seconds before the attempts start
    Image pbReconnect;
    Image pbCancel;
    Timer TimerReconnect;  // 1000 ms
    Timer TimerCount;      // 3000 ms, one attempt per tick
};

// Loads the window hidden, which starts the reconnection; nothing when it is loaded already.
void LoadReconnectWindow(Client& client);

// One attempt: close, connect again and send the reconnect login once the connection is up.
void ReconnectToServer(Client& client, WireMessage& login_message);

namespace frmReconnect {
void Form_Load(Client& client);
void TimerReconnect_Timer(Client& client);
void TimerCount_Timer(Client& client);
void pbReconnect_Click(Client& client);
void pbCancel_Click(Client& client);
}  // namespace frmReconnect

}  // namespace hovk
