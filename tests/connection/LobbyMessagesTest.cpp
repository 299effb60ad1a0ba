// The lobby's messages at each state of the client, the answers it gets, and restoring and
// minimising its window.
#include <gtest/gtest.h>

#include <vector>

#include "connection/LobbyMessages.h"
#include "core/Commands.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

using test::LoopbackPeer;

class LobbyMessagesTest : public test::ClientTest {
protected:
    // Logs in and forgets what the lobby was told on the way.
    void LogInQuietly(LoopbackPeer& server) {
        LogIn(server);
        CountHandled();
        Deliver([&] { return lobby_.messages.size() >= 2; });
        lobby_.messages.clear();
    }
    // Posts a lobby message to the client and lets it through, and the answer expected.
    void LobbySays(uint32_t message, size_t answers_expected) {
        const uint32_t handled_before = handled_;
        lobby_.Post("hovk", message);
        Deliver([&] { return handled_ > handled_before && lobby_.messages.size() >= answers_expected; });
    }
    // Counts what reaches the client's window procedure, in front of it.
    void CountHandled() {
        WindowProc lobby_proc = client_.lobby_link.SetWindowProc(nullptr);
        client_.lobby_link.SetWindowProc([this, lobby_proc](WindowHandle w, uint32_t m, uint32_t wp, uint32_t lp) {
            const int32_t result = lobby_proc(w, m, wp, lp);
            ++handled_;
            return result;
        });
    }
    uint32_t handled_ = 0;
    WireMessage LeaveMessage(uint8_t seat_bit) {
        WireMessage leave{};
        leave[3] = CmdTableState;
        leave[6] = seat_bit;
        return leave;
    }
};

TEST_F(LobbyMessagesTest, BusyQuestionIsAnsweredByTheHandState) {
    LoopbackPeer server;
    LogInQuietly(server);
    state().HandInProgress = True;
    LobbySays(LobbyMsgBusy, 1);
    state().HandInProgress = False;
    LobbySays(LobbyMsgBusy, 2);
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{LobbyMsgBusy, LobbyMsgLeft}));
    EXPECT_EQ(main().Winsock1.State(), SocketState::Connected) << "a question only";
}

TEST_F(LobbyMessagesTest, ConnectedWhileLoggingInOrDuringAHandChangesNothing) {
    LoopbackPeer server;
    LogInQuietly(server);
    ASSERT_EQ(state().AwaitingLoginReply, True);
    LobbySays(LobbyMsgConnected, 1);
    state().AwaitingLoginReply = False;
    state().HandInProgress = True;
    LobbySays(LobbyMsgConnected, 2);
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{LobbyMsgLoggingIn, LobbyMsgBusy}));
    EXPECT_EQ(main().Winsock1.State(), SocketState::Connected);
    EXPECT_TRUE(server.Quiet());
}

TEST_F(LobbyMessagesTest, ConnectedBetweenHandsLeavesTheTableAndAnswersLeft) {
    LoopbackPeer server;
    LogInQuietly(server);
    state().AwaitingLoginReply = False;
    state().SeatHands[0].SeatBit = 4;
    LobbySays(LobbyMsgConnected, 1);
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{LobbyMsgLeft}));
    EXPECT_EQ(server.ReceiveMessage(), LeaveMessage(4));
    EXPECT_TRUE(server.ClosedByClient());
    EXPECT_EQ(main().Winsock1.State(), SocketState::Closed);
    EXPECT_EQ(main().WindowState(), WindowState::Minimized) << "minimised until the lobby calls it back";
}

TEST_F(LobbyMessagesTest, LeftDuringAHandLeavesAtOnceWithoutAnswer) {
    LoopbackPeer server;
    LogInQuietly(server);
    state().HandInProgress = True;
    state().SeatHands[0].SeatBit = 2;
    LobbySays(LobbyMsgLeft, 0);
    EXPECT_EQ(server.ReceiveMessage(), LeaveMessage(2));
    EXPECT_TRUE(server.ClosedByClient());
    EXPECT_EQ(state().HandInProgress, False);
    EXPECT_TRUE(lobby_.messages.empty());
}

TEST_F(LobbyMessagesTest, EnterReconnectsAndLogsInWithTheLoginCommandAgain) {
    LoopbackPeer server;
    LogInQuietly(server);
    state().LoginMessage[3] = CmdRelogin;  // as an earlier reconnection leaves it
    state().AwaitingLoginReply = False;
    LobbySays(LobbyMsgEnter, 0);
    EXPECT_TRUE(server.ClosedByClient()) << "the open socket is closed first";
    ASSERT_TRUE(server.Accept());
    Advance(200);
    const std::optional<WireMessage> login = server.ReceiveMessage();
    ASSERT_TRUE(login);
    EXPECT_EQ((*login)[3], CmdLogin);
    EXPECT_EQ(state().BarButtonDisabled[BarStart], False);
    EXPECT_FALSE(main().Number.Visible());
}

TEST_F(LobbyMessagesTest, OtherMessagesReachTheWindowsOwnProcedure) {
    LoopbackPeer server;
    LogInQuietly(server);
    main().SetWindowState(WindowState::Normal);
    LobbySays(15, 0);            // a paint, say: nothing happens
    LobbySays(WmSysCommand, 0);  // with wParam 0: not a restore or minimise
    EXPECT_EQ(main().WindowState(), WindowState::Normal);
    client_.lobby_link.PostMessageA(client_.lobby_link.OwnWindow(), WmSysCommand, ScMinimize, 0);
    Deliver([&] { return main().WindowState() == WindowState::Minimized; });
    client_.lobby_link.PostMessageA(client_.lobby_link.OwnWindow(), WmSysCommand, ScRestore, 0);
    Deliver([&] { return main().WindowState() == WindowState::Normal; });
    EXPECT_EQ(main().WindowState(), WindowState::Normal);
    EXPECT_TRUE(lobby_.messages.empty());
}

TEST_F(LobbyMessagesTest, RestoreAndMinimiseTheLobbyByItsTitle) {
    state().LobbyTitle = "  Brellwick山庄 ";
    RestoreLobbyWindow(client_);
    MinimizeLobbyWindow(client_);
    Deliver([&] { return lobby_.system_commands.size() >= 2; });
    EXPECT_EQ(lobby_.system_commands, (std::vector<uint32_t>{ScRestore, ScMinimize}));

    state().LobbyTitle = "   ";
    RestoreLobbyWindow(client_);
    MinimizeLobbyWindow(client_);
    PostLobbyMessage(client_, LobbyMsgLeft);
    Deliver([] { return false; }, 50);
    EXPECT_EQ(lobby_.messages.size(), 2u) << "no lobby window without a title";

    state().LobbyTitle = "Brellwick山庄";
    lobby_.Close();
    EXPECT_THROW(RestoreLobbyWindow(client_), ProgramEnd) << "the lobby is gone";
    EXPECT_THROW(MinimizeLobbyWindow(client_), ProgramEnd);
    EXPECT_NO_THROW(PostLobbyMessage(client_, LobbyMsgLeft));
}

TEST_F(LobbyMessagesTest, TheLobbyFindsTheWindowUnderANewCaption) {
    LoopbackPeer server;
    LogInQuietly(server);
    ASSERT_NE(client_.lobby_link.FindWindowA("hovk"), 0u);
    main().SetCaption("Table 7");
    EXPECT_EQ(client_.lobby_link.FindWindowA("hovk"), 0u);
    EXPECT_EQ(client_.lobby_link.FindWindowA("Table 7"), client_.lobby_link.OwnWindow());
    lobby_.Post("Table 7", LobbyMsgBusy);
    Deliver([&] { return !lobby_.messages.empty(); });
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{LobbyMsgLeft}));
}

}  // namespace
}  // namespace hovk
