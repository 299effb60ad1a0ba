// What the shell tests share: a started client whose command line names the lobby's window, the
// messages it queued read back from the send ring, and its windows asked without loading them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Rings.h"
#include "support/ClientTest.h"

namespace hovk::test {

inline constexpr const char* LobbyCaption = "Brellwick山庄";

class ShellTest : public ClientTest {
protected:
    // Started against `port` (by default one that refuses), the lobby's window named.
    void StartAt(int port) {
        Start(Line({"Lee", "secret", "127.0.0.1", std::to_string(port), "Room 1", "0", "", "0", "", "", "0",
                    LobbyCaption, "", "0", "0"}));
        ASSERT_FALSE(ended_) << *ended_;
        state().SessionStamp = {0x12, 0x34};
        sent_from_ = state().SendWriteIndex;
    }
    void StartAway() { StartAt(RefusingPort()); }
    // Started and connected to `server`, as far as the socket goes.
    void StartConnected(LoopbackPeer& server) {
        StartAt(server.Port());
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() == SocketState::Connected; }));
        sent_from_ = state().SendWriteIndex;
    }

    // The messages queued since the last call.
    std::vector<WireMessage> TakeSent() { return TakeQueued(state(), sent_from_); }

    template <class F>
    bool Shown() {
        const F* form = client_.forms.Find<F>();
        return form && form->Visible();
    }

    // Lets the lobby's window take what was posted to it.
    void LetLobbyHear() { Deliver([&] { return !lobby_.system_commands.empty(); }, 2000); }

    int32_t sent_from_ = 0;
};

}  // namespace hovk::test
