// The lobby's messages at each state of the client, the answers it gets, and restoring and
// minimising its window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "connection/Heartbeat.h"
#include "connection/LobbyMessages.h"
#include "core/Commands.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

using test::FreshClient;
using test::LoopbackPeer;
using Bytes = std::vector<uint8_t>;

// The lobby asks "leave if possible" (771); the client's answer to it, or 0 for none.
uint32_t AnswerToLeaveIfPossible(FreshClient& fresh) {
    // Picks the first of the three possible answers and skips whatever else the client sent the
    // lobby, so an unrelated message never passes for an answer.
    auto answer = [&] {
        for (uint32_t message : fresh.lobby.messages)
            if (message == LobbyMsgLeft || message == LobbyMsgLoggingIn || message == LobbyMsgBusy) return message;
        return 0u;
    };
    // Cleared first, because an answer kept from the failed attempt would end the wait before the
    // question was even handled. If no answer comes, the wait runs out and the result is 0.
    fresh.lobby.messages.clear();
    fresh.lobby.Post("hovk", LobbyMsgConnected);
    fresh.Deliver([&] { return answer() != 0; });
    return answer();
}

// The sixth field is the proxy kind, and 0 there makes the client connect straight to the server
// named in the third and fourth fields.
std::string DirectLine(int port) { return "Lee$secret$127.0.0.1$" + std::to_string(port) + "$Room 1$0$$0$$$0$$$0$0$"; }

// Kind 5 in the sixth field selects the proxy, whose host and port follow it. The proxy listens
// locally, while the server's host is a separate argument, so a case can spoil the one and keep
// the other.
std::string ProxyLine(int proxy_port, const std::string& server_host = "10.0.0.7") {
    return test::Line({"Lee", "pw", server_host, "8000", "Room", "5", "127.0.0.1", std::to_string(proxy_port), "", "", "0",
                       "", "", "0", "0"});
}

// Tests call LogInQuietly first: it installs the counter that LobbySays waits on and leaves the
// login unanswered, with AwaitingLoginReply still True. A test that needs a client past its login
// clears that flag itself.
class LobbyMessagesTest : public test::ClientTest {
protected:
    // Logs in and forgets what the lobby was told on the way.
    void LogInQuietly(LoopbackPeer& server) {
        LogIn(server);
        CountHandled();
        // Logging in brings the lobby at least two messages. They have to arrive before the list
        // is cleared, or they would turn up later and be counted as answers.
        Deliver([&] { return lobby_.messages.size() >= 2; });
        lobby_.messages.clear();
    }
    // Posts a lobby message to the client and lets it through, and the answer expected.
    void LobbySays(uint32_t message, size_t answers_expected) {
        // answers_expected is the total since the list was last cleared, not the number for this
        // message: a second question in the same test passes 2. With 0 the handled count alone
        // ends the wait, which is how a message without an answer is followed.
        const uint32_t handled_before = handled_;
        lobby_.Post("hovk", message);
        Deliver([&] { return handled_ > handled_before && lobby_.messages.size() >= answers_expected; });
    }
    // Counts what reaches the client's window procedure, in front of it.
    void CountHandled() {
        // Setting a null procedure hands back the installed one, which the wrapper then calls.
        // Installing the wrapper twice would count each message twice.
        WindowProc lobby_proc = client_.lobby_link.SetWindowProc(nullptr);
        client_.lobby_link.SetWindowProc([this, lobby_proc](WindowHandle w, uint32_t m, uint32_t wp, uint32_t lp) {
            const int32_t result = lobby_proc(w, m, wp, lp);
            // Counted after the client's procedure returns, so a higher count means the message
            // has been dealt with and not merely received.
            ++handled_;
            return result;
        });
    }
    uint32_t handled_ = 0;
    // Tests compare the whole message, so apart from the command at 3 and the seat bit at 6 each
    // byte the client sends must be zero.
    WireMessage LeaveMessage(uint8_t seat_bit) {
        WireMessage leave{};
        leave[3] = CmdTableState;
        leave[6] = seat_bit;
        return leave;
    }
};

// The same question gets "busy" during a hand and "left" outside one. Here "left" only says that
// the client could go: no leave follows and the socket stays open.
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
    // The unanswered login is the first reason to refuse. It is cleared below before the hand is
    // set, so that each refusal has one cause.
    ASSERT_EQ(state().AwaitingLoginReply, True);
    LobbySays(LobbyMsgConnected, 1);
    state().AwaitingLoginReply = False;
    state().HandInProgress = True;
    LobbySays(LobbyMsgConnected, 2);
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{LobbyMsgLoggingIn, LobbyMsgBusy}));
    EXPECT_EQ(main().Winsock1.State(), SocketState::Connected);
    // A refused order must not reach the server either, so no leave message may have gone out.
    EXPECT_TRUE(server.Quiet());
}

TEST_F(LobbyMessagesTest, ConnectedBetweenHandsLeavesTheTableAndAnswersLeft) {
    LoopbackPeer server;
    LogInQuietly(server);
    // With the login answered and no hand running, neither reason to refuse is left.
    state().AwaitingLoginReply = False;
    // The seat bit is copied into the leave message at byte 6, so a value other than zero shows
    // that the client's own seat is the one given up.
    state().SeatHands[0].SeatBit = 4;
    LobbySays(LobbyMsgConnected, 1);
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{LobbyMsgLeft}));
    EXPECT_EQ(server.ReceiveMessage(), LeaveMessage(4));
    EXPECT_TRUE(server.ClosedByClient());
    EXPECT_EQ(main().Winsock1.State(), SocketState::Closed);
    EXPECT_EQ(main().WindowState(), WindowState::Minimized) << "minimised until the lobby calls it back";
}

// Unlike LobbyMsgConnected, which a hand in progress turns away, LobbyMsgLeft is an order: it ends
// the hand's state, sends the leave and closes the connection.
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
    // The listener takes a second connection here, the first being the one LogIn used.
    ASSERT_TRUE(server.Accept());
    // The login goes out on a later heartbeat and not at the moment of connecting, so virtual time
    // has to pass before it can be read.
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
    // Posted straight to the client's window, since the lobby stand's Post takes no wParam and the
    // wParam is what tells minimise from restore.
    client_.lobby_link.PostMessageA(client_.lobby_link.OwnWindow(), WmSysCommand, ScMinimize, 0);
    Deliver([&] { return main().WindowState() == WindowState::Minimized; });
    client_.lobby_link.PostMessageA(client_.lobby_link.OwnWindow(), WmSysCommand, ScRestore, 0);
    Deliver([&] { return main().WindowState() == WindowState::Normal; });
    EXPECT_EQ(main().WindowState(), WindowState::Normal);
    EXPECT_TRUE(lobby_.messages.empty());
}

TEST_F(LobbyMessagesTest, RestoreAndMinimiseTheLobbyByItsTitle) {
    // The blanks around the title must not matter: the lobby is still found and gets both
    // commands.
    state().LobbyTitle = "  Brellwick山庄 ";
    RestoreLobbyWindow(client_);
    MinimizeLobbyWindow(client_);
    Deliver([&] { return lobby_.system_commands.size() >= 2; });
    EXPECT_EQ(lobby_.system_commands, (std::vector<uint32_t>{ScRestore, ScMinimize}));

    // A title of blanks alone counts as no lobby at all. The three calls then do nothing, whereas
    // a named lobby that is gone ends the program on restore and minimise.
    state().LobbyTitle = "   ";
    RestoreLobbyWindow(client_);
    MinimizeLobbyWindow(client_);
    PostLobbyMessage(client_, LobbyMsgLeft);
    // The condition never holds, so the loop runs for the full time and a message wrongly sent
    // would have arrived before the count is checked.
    Deliver([] { return false; }, 50);
    EXPECT_EQ(lobby_.messages.size(), 2u) << "no lobby window without a title";

    state().LobbyTitle = "Brellwick山庄";
    lobby_.Close();
    EXPECT_THROW(RestoreLobbyWindow(client_), ProgramEnd) << "the lobby is gone";
    EXPECT_THROW(MinimizeLobbyWindow(client_), ProgramEnd);
    // Posting a message to a lobby that is gone is let pass, so a client can still leave its table
    // after the lobby has closed.
    EXPECT_NO_THROW(PostLobbyMessage(client_, LobbyMsgLeft));
}

TEST_F(LobbyMessagesTest, TheLobbyFindsTheWindowUnderANewCaption) {
    LoopbackPeer server;
    LogInQuietly(server);
    ASSERT_NE(client_.lobby_link.FindWindowA("hovk"), 0u);
    main().SetCaption("Table 7");
    // The lobby looks the window up by its caption, so a new caption must replace the old one in
    // the lookup, which gives 0 when nothing matches.
    EXPECT_EQ(client_.lobby_link.FindWindowA("hovk"), 0u);
    EXPECT_EQ(client_.lobby_link.FindWindowA("Table 7"), client_.lobby_link.OwnWindow());
    lobby_.Post("Table 7", LobbyMsgBusy);
    Deliver([&] { return !lobby_.messages.empty(); });
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{LobbyMsgLeft}));
}

// A connection attempt that fails leaves no login under way: the lobby's "leave if possible"
// then finds a client free to leave, which leaves the table and answers "left" rather than
// "logging in" for a login that is not happening.
TEST(LobbyLeaveAfterAFailedAttemptTest, ConnectedAfterAFailedAttemptLeavesAndAnswersLeft) {
    // The command line is built by a function because the peer's port is known only once the peer
    // exists, and each case has its own peer.
    struct Case {
        const char* name;
        std::function<std::string(LoopbackPeer&)> line;     // the command line, given the peer
        std::function<void(FreshClient&, LoopbackPeer&)> fail;  // drives the attempt to its failure
    };
    auto enter_and_wait_for_its_box = [](FreshClient& fresh, LoopbackPeer&) {
        // The start-up attempt may already have raised a box, so the wait is for one more than
        // there were before the order.
        const size_t boxes = fresh.platform.message_boxes.size();
        fresh.lobby.Post("hovk", LobbyMsgEnter);
        fresh.Deliver([&] { return fresh.platform.message_boxes.size() > boxes; });
    };
    // An order that opens no connection: taken once it has enabled the Start button.
    auto enter_without_a_connection = [](FreshClient& fresh, LoopbackPeer&) {
        // Disabled by hand so that the order's enabling it again is a visible sign that the order
        // was taken, as no socket event or box marks it.
        fresh.client.state.BarButtonDisabled[BarStart] = True;
        fresh.lobby.Post("hovk", LobbyMsgEnter);
        ASSERT_TRUE(fresh.Deliver([&] { return fresh.client.state.BarButtonDisabled[BarStart] == False; }));
    };
    const Case cases[] = {
        {"a server port that is not a port, ordered by the lobby",
         [](LoopbackPeer&) { return "Lee$secret$127.0.0.1$abc$Room 1$0$$0$$$0$$$0$0$"; }, enter_without_a_connection},
        {"a proxy kind that is neither 0 nor 5, ordered by the lobby",
         [](LoopbackPeer& peer) { return "Lee$secret$127.0.0.1$" + std::to_string(peer.Port()) + "$Room 1$7$$0$$$0$$$0$0$"; },
         enter_without_a_connection},
        {"a refused server, ordered by the lobby",
         [](LoopbackPeer&) { return DirectLine(test::RefusingPort()); },
         [](FreshClient& fresh, LoopbackPeer&) {
             // The socket's errors as they reach the client: the start-up's, then the ordered one's.
             Winsock& socket = fresh.client.Main().Winsock1;
             // Shared, because the wrapped handler stays on the socket and may run after this
             // function has returned.
             auto errors = std::make_shared<int>(0);
             socket.OnError = [errors, handler = socket.OnError](int number, const std::string& description) {
                 ++*errors;
                 handler(number, description);
             };
             // The start-up's own error is waited for first. Otherwise it could be taken for the
             // ordered attempt's, and the question would be put too early.
             fresh.Deliver([&] { return *errors == 1; });
             fresh.lobby.Post("hovk", LobbyMsgEnter);
             ASSERT_TRUE(fresh.Deliver([&] { return *errors == 2; }));
         }},
        {"a server that closes before the login's answer",
         [](LoopbackPeer& server) { return DirectLine(server.Port()); },
         [](FreshClient& fresh, LoopbackPeer& server) {
             ASSERT_TRUE(server.Accept());
             fresh.Deliver([&] { return fresh.client.Main().Winsock1.State() == SocketState::Connected; });
             fresh.platform.loop().AdvanceBy(200);
             ASSERT_TRUE(server.ReceiveMessage()) << "the login";
             // Without this the case would prove nothing: the flag has to be set before the drop
             // for the failure to clear it.
             ASSERT_EQ(fresh.client.state.AwaitingLoginReply, True);
             server.Drop();
             fresh.Deliver([&] { return fresh.client.Main().Winsock1.State() != SocketState::Connected; });
         }},
        {"a proxy that refuses the connection, ordered by the lobby",
         [](LoopbackPeer&) { return ProxyLine(test::RefusingPort()); }, enter_and_wait_for_its_box},
        {"a server without an address, through the proxy, ordered by the lobby",
         [](LoopbackPeer& proxy) { return ProxyLine(proxy.Port(), "no-such-host.invalid"); }, enter_and_wait_for_its_box},
        {"a CONNECT the proxy refuses",
         [](LoopbackPeer& proxy) { return ProxyLine(proxy.Port()); },
         [](FreshClient& fresh, LoopbackPeer& proxy) {
             ASSERT_TRUE(proxy.Accept());
             // The SOCKS5 greeting: version 5, two methods offered, 0 for no authentication and 2
             // for user name and password. The reply below picks 0, so the CONNECT comes next.
             EXPECT_EQ(proxy.Receive(4), (Bytes{5, 2, 0, 2}));
             ASSERT_EQ(fresh.client.state.AwaitingLoginReply, True) << "the proxy reached";
             proxy.Send(Bytes{5, 0});
             fresh.Deliver([&] { return fresh.client.state.ProxyState == ProxyStep::ConnectSent; });
             EXPECT_EQ(proxy.Receive(10).size(), 10u);
             // The second byte of a SOCKS5 reply is its result, and 5 means connection refused; 0
             // would have opened the tunnel.
             proxy.Send(Bytes{5, 5, 0, 1, 0, 0, 0, 0, 0, 0});
             fresh.Deliver([&] { return !fresh.platform.message_boxes.empty(); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        LoopbackPeer peer;
        ::testing::internal::CaptureStderr();
        ASSERT_FALSE(fresh.Start(c.line(peer)));
        // A fatal assertion inside the case's function returns from that function only, so it is
        // checked here before the lobby asks its question.
        ASSERT_NO_FATAL_FAILURE(c.fail(fresh, peer));
        EXPECT_EQ(AnswerToLeaveIfPossible(fresh), LobbyMsgLeft);
        EXPECT_EQ(fresh.client.Main().Winsock1.State(), SocketState::Closed);
        EXPECT_EQ(fresh.client.Main().WindowState(), WindowState::Minimized) << "left: back to the lobby";
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said, "") << "the failure was said";
    }
}

// The line said when a login has had no answer for 30 s is no failure: the answer may still
// come, so the login is still under way for the lobby.
TEST_F(LobbyMessagesTest, StillLoggingInAfterTheLoginWentUnansweredForThirtySeconds) {
    LoopbackPeer server;
    LogInQuietly(server);
    ::testing::internal::CaptureStderr();
    // One second past the wait, so the line has been written by the time the captured output is
    // read.
    Advance(LoginAnswerWaitMs + 1000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no answer to the login 30 s after it went out"), std::string::npos) << said;
    LobbySays(LobbyMsgConnected, 1);
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{LobbyMsgLoggingIn}));
    EXPECT_EQ(main().Winsock1.State(), SocketState::Connected);
}

}  // namespace
}  // namespace hovk
