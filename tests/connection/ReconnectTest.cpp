// Reconnection on virtual time: the reconnect login byte for byte, the rings across the new
// connection, giving up after 21 attempts, cancelling, and the ends that a leave or a new login
// put to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "connection/Heartbeat.h"
#include "connection/Reconnect.h"
#include "core/Commands.h"
#include "core/LobbyWindow.h"
#include "results/ResultWindows.h"
#include "shell/Leaving.h"
#include "shell/ShellForms.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

using test::LoopbackPeer;
using test::ServerMessage;
using Bytes = std::vector<uint8_t>;

// A client that reaches the server 10.0.0.7:8000 through the proxy at `proxy_port`.
std::string ProxyLine(int proxy_port) {
    return test::Line({"Lee", "pw", "10.0.0.7", "8000", "Room", "5", "127.0.0.1", std::to_string(proxy_port), "", "", "0",
                       "", "", "0", "0"});
}

// The reconnect login as the server must see it: the first login's bytes with the relogin
// command, the session stamp at 260 and 261 and the rejoin ticket, low byte first, at 268..271.
WireMessage ExpectedRelogin(const WireMessage& login, uint8_t stamp0, uint8_t stamp1, std::array<uint8_t, 4> ticket) {
    WireMessage expected = login;
    expected[3] = CmdRelogin;
    expected[260] = stamp0;
    expected[261] = stamp1;
    for (int i = 0; i < 4; ++i) expected[268 + i] = ticket[i];
    return expected;
}

class ReconnectTest : public test::ClientTest {
protected:
    // After an accepted login the connection is lost.
    void LoseAcceptedConnection(LoopbackPeer& server) {
        state().ReconnectAllowed = True;
        state().LoggedIn = True;
        server.Drop();
        EXPECT_TRUE(Deliver([&] { return main().Winsock1.State() != SocketState::Connected; }));
        Advance(50);
        EXPECT_TRUE(client_.forms.IsLoaded<ReconnectForm>());
    }
    // One second after the loss, then the first attempt three seconds later: the server takes
    // the new connection and what the client sends on it.
    void AcceptFirstAttempt(LoopbackPeer& server) {
        Advance(4000);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() == SocketState::Connected; }));
        Advance(200);
    }
    // The server takes the login: the client is seated, and the lobby's orders are a seated
    // player's.
    void AcceptLogin() {
        DecodeAndDispatch(test::Message("cmd=18 p3=1"));
        ASSERT_EQ(state().ReconnectAllowed, True);
        ASSERT_EQ(state().AwaitingLoginReply, False);
    }
    // The proxy, played by hand, takes the client's greeting and opens the tunnel; what the
    // client then sends through it.
    std::optional<WireMessage> Tunnel(LoopbackPeer& proxy) {
        EXPECT_EQ(proxy.Receive(4), (Bytes{5, 2, 0, 2}));
        return OpenTunnel(proxy);
    }
    // The same once the greeting has been taken.
    std::optional<WireMessage> OpenTunnel(LoopbackPeer& proxy) {
        proxy.Send(Bytes{5, 0});
        EXPECT_TRUE(Deliver([&] { return state().ProxyState == ProxyStep::ConnectSent; }));
        EXPECT_EQ(proxy.Receive(10), (Bytes{5, 1, 0, 1, 10, 0, 0, 7, 31, 64}));
        proxy.Send(Bytes{5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x40});
        EXPECT_TRUE(Deliver([&] { return state().ProxyHandshakeDone == True; }));
        return proxy.ReceiveMessage();
    }
    // Seated through the proxy, played by hand; then the tunnel is lost.
    void LoseSeatThroughProxy(LoopbackPeer& proxy) {
        Start(ProxyLine(proxy.Port()));
        ASSERT_TRUE(proxy.Accept());
        ASSERT_TRUE(Tunnel(proxy));
        ASSERT_NO_FATAL_FAILURE(AcceptLogin());
        LoseAcceptedConnection(proxy);
    }
    // Runs a handler as the loop would, keeping a program end.
    template <class Handler>
    void Run(Handler handler) {
        try {
            handler();
        } catch (const ProgramEnd& end) {
            Ended(end);
        }
    }
};

TEST_F(ReconnectTest, ReconnectLoginCarriesStampAndTicketAndTheNewConnectionIsFramedAfresh) {
    LoopbackPeer server;
    const WireMessage login = LogIn(server);
    WireMessage last = ServerMessage(CmdNoop, 1, {0xAB, 0x80});
    server.Send(last);
    // Part of a message is in the ring when the connection drops.
    server.Send(std::vector<uint8_t>(last.begin(), last.begin() + 100));
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == MessageSize + 100; }));
    Advance(100);
    ASSERT_EQ(state().SessionStamp, (std::array<uint8_t, 2>{0xAB, 0x80}));
    state().RejoinTicket = 0x7F80FF01;
    LoseAcceptedConnection(server);

    ASSERT_NO_FATAL_FAILURE(AcceptFirstAttempt(server));
    EXPECT_EQ(server.ReceiveMessage(), ExpectedRelogin(login, 0xAB, 0x80, {0x01, 0xFF, 0x80, 0x7F}));
    EXPECT_EQ(state().ReconnectAttempts, 1);

    WireMessage accepted = ServerMessage(CmdReloginResult, 1, {0x11, 0x11});
    accepted[15] = 1;
    server.Send(accepted);
    server.Send(ServerMessage(CmdNoop, 1, {0, 42}));
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == 2 * MessageSize; }));
    Advance(100);
    EXPECT_EQ(state().SessionStamp, (std::array<uint8_t, 2>{0xAB, 0x80})) << "the answer keeps the stamp";
    EXPECT_EQ(state().LoggedIn, True);
    EXPECT_EQ(state().Reconnected, True);
    EXPECT_EQ(main().Sysmsg(0).List(0), "正在重连服务器，请等待...！");
    Advance(50);
    EXPECT_EQ(state().SessionStamp, (std::array<uint8_t, 2>{0, 42})) << "framed from the new connection's first byte";

    Advance(3000);
    EXPECT_FALSE(client_.forms.IsLoaded<ReconnectForm>()) << "unloaded once the socket is up";
    EXPECT_FALSE(ended_);
}

// Whole messages still waiting when the attempt comes (a long dispatch held them) are the
// table's: they are taken after the reconnection, in order, and before what the new
// connection brings.
TEST_F(ReconnectTest, WholeMessagesStillWaitingAreTakenAfterTheReconnection) {
    LoopbackPeer server;
    LogIn(server);
    state().ReconnectAllowed = True;
    state().LoggedIn = True;
    const WireMessage deal = ServerMessage(CmdNoop, 1, {0x61, 0x0d});
    const WireMessage draw = ServerMessage(CmdNoop, 1, {0x61, 0x0e});
    std::vector<uint8_t> bytes(deal.begin(), deal.end());
    bytes.insert(bytes.end(), draw.begin(), draw.end());
    bytes.insert(bytes.end(), draw.begin(), draw.begin() + 136);
    server.Send(bytes);
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == 2 * MessageSize + 136; }));
    server.Drop();
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() != SocketState::Connected; }));

    // The attempt, as the reconnect window makes it, before a heartbeat tick took anything.
    ReconnectToServer(client_, state().LoginMessage);
    EXPECT_EQ(test::RingBytes(state()), 2 * MessageSize);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() == SocketState::Connected; }));
    Advance(400);
    EXPECT_EQ(test::RingBytes(state()), 0);
    EXPECT_EQ(state().SessionStamp, (std::array<uint8_t, 2>{0x61, 0x0e})) << "both taken, the draw last";
    const WireMessage relogin = server.ReceiveMessage().value_or(WireMessage{});
    EXPECT_EQ(relogin[3], CmdRelogin);
    server.Send(ServerMessage(CmdNoop, 1, {0x61, 0x0f}));
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == MessageSize; }));
    Advance(100);
    EXPECT_EQ(state().SessionStamp, (std::array<uint8_t, 2>{0x61, 0x0f})) << "framed from the new connection's first byte";
    EXPECT_FALSE(ended_);
}

// A move the player made as the connection went is not lost: queued while the link was down,
// or taken by a send that found the connection reset before the socket had said so, it waits
// in the ring through the reconnection and goes out once, as it was queued, after the
// reconnect login.
struct QueuedMoveCase {
    const char* name;
    bool sent_into_the_reset;

    friend void PrintTo(const QueuedMoveCase& c, std::ostream* out) { *out << c.name; }
};

class QueuedMoveTest : public ReconnectTest, public ::testing::WithParamInterface<QueuedMoveCase> {};

TEST_P(QueuedMoveTest, GoesOutOnceAfterTheReconnectLogin) {
    LoopbackPeer server;
    LogIn(server);
    state().SessionStamp = {0x5a, 0x17};
    CommandRecord discard;
    discard.Command = CmdDiscard;
    discard.SeatBit = 1;
    discard.Params[3] = 0x4025;
    if (GetParam().sent_into_the_reset) {
        state().ReconnectAllowed = True;
        state().LoggedIn = True;
        server.Abort();
        SendCommand(client_, discard);
        // The tick after the click, before any event has told the client of the reset.
        MainForm::TimerBong_Timer(client_);
        EXPECT_NE(main().Winsock1.State(), SocketState::Connected) << "the send met the reset";
        Advance(50);
        ASSERT_TRUE(client_.forms.IsLoaded<ReconnectForm>());
    } else {
        LoseAcceptedConnection(server);
        SendCommand(client_, discard);
    }
    int32_t read = state().SendReadIndex;
    const std::vector<WireMessage> queued = test::TakeQueued(state(), read);
    ASSERT_EQ(queued.size(), 1u) << "the discard waits in the ring";

    ASSERT_NO_FATAL_FAILURE(AcceptFirstAttempt(server));
    EXPECT_EQ(server.ReceiveMessage().value_or(WireMessage{})[3], CmdRelogin) << "the reconnect login comes first";
    WireMessage accepted = ServerMessage(CmdReloginResult, 1);
    accepted[15] = 1;
    server.Send(accepted);
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == MessageSize; }));
    Advance(200);
    EXPECT_EQ(server.ReceiveMessage(), queued[0]) << "the discard as it was queued, its stamp included";
    Advance(1000);
    EXPECT_TRUE(server.Quiet(100)) << "and only once";
    EXPECT_FALSE(ended_);
}

INSTANTIATE_TEST_SUITE_P(Loss, QueuedMoveTest,
                         ::testing::Values(QueuedMoveCase{"QueuedWhileTheLinkWasDown", false},
                                           QueuedMoveCase{"SentIntoTheReset", true}),
                         [](const ::testing::TestParamInfo<QueuedMoveCase>& info) { return std::string(info.param.name); });

// While the client is logged out its countdowns stand still. A turn or ready countdown that was
// running when the connection dropped goes on after the relogin from where it stood, however
// long the reconnection took: its next second is due once the rest of the second it stood in
// has passed, and every later one a second after that, so the time-out or the ready still
// leaves the player the seconds they had.
class CountdownAcrossReconnectionTest : public ReconnectTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CountdownAcrossReconnectionTest, StandsStillWhileLoggedOutAndGoesOnAfterTheRelogin) {
    const bool turn = GetParam();
    LoopbackPeer server;
    LogIn(server);
    state().SeatHands[0].SeatBit = 8;
    state().TurnTimeLimit = 10;
    state().ReconnectAllowed = True;
    state().LoggedIn = True;
    const VirtualClock& clock = *platform_.virtual_clock();
    const auto counting = [&] { return turn ? state().TurnCountdownOn : state().ReadyCountdownOn; };
    int64_t lost_at = -1, relogin_at = -1;
    std::vector<std::pair<int64_t, std::string>> steps;  // when, and the number shown or "out"
    main().TimerBong.OnTimer = [&] {
        const bool was_logged_in = state().LoggedIn, was_counting = counting();
        const std::string caption = main().Number.Caption();
        MainForm::TimerBong_Timer(client_);
        if (was_logged_in && !state().LoggedIn) lost_at = clock.NowMs();
        if (!was_logged_in && state().LoggedIn) relogin_at = clock.NowMs();
        if (was_counting && !counting())
            steps.emplace_back(clock.NowMs(), "out");
        else if (main().Number.Caption() != caption)
            steps.emplace_back(clock.NowMs(), main().Number.Caption());
    };

    const int64_t start = clock.NowMs();
    if (turn) {
        state().CountdownSeconds = 10;
        state().TurnCountdownOn = true;
        state().TurnTimeoutArmed = True;
        state().TurnInputState = TurnInput::PromptOpen;
        state().LastTurnSecond = start;
        main().Number.SetVisible(true);
    } else {
        StartNextHandCountdown(client_, 10);
    }
    Advance(2500);
    ASSERT_EQ(main().Number.Caption(), "8");
    LoseAcceptedConnection(server);
    ASSERT_GE(lost_at, start + 2500);
    // Longer logged out than the countdown had left.
    ASSERT_NO_FATAL_FAILURE(AcceptFirstAttempt(server));
    ASSERT_EQ(server.ReceiveMessage().value_or(WireMessage{})[3], CmdRelogin);
    Advance(10000);
    EXPECT_EQ(steps.size(), 2u) << "nothing counted while logged out";
    EXPECT_TRUE(counting());
    EXPECT_EQ(main().Number.Caption(), "8");

    WireMessage accepted = ServerMessage(CmdReloginResult, 1);
    accepted[15] = 1;
    server.Send(accepted);
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == MessageSize; }));
    Advance(12000);
    ASSERT_GT(relogin_at, lost_at + 14000);

    // Eight more numbers, then the time-out or the ready a second after the 0.
    const std::vector<std::string> expected = {"7", "6", "5", "4", "3", "2", "1", "0", "out"};
    ASSERT_EQ(steps.size(), 2 + expected.size());
    // The countdown stood from the tick that saw the loss; the tick that took the relogin may
    // count as time at the table.
    const int64_t rest_of_second = start + 3000 - lost_at;
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k + 3));
        const auto& [at, shown] = steps[k + 2];
        EXPECT_EQ(shown, expected[k]);
        const int64_t due = relogin_at + rest_of_second + 1000 * static_cast<int64_t>(k);
        EXPECT_GE(at, due - 50);
        EXPECT_LT(at, due + 50);
    }
    if (turn) {
        EXPECT_EQ(state().TurnInputState, TurnInput::TimedOut);
        EXPECT_EQ(state().TimeoutCount, 1);
    } else {
        EXPECT_EQ(state().TableResetDone, True) << "the ready went";
    }
}

INSTANTIATE_TEST_SUITE_P(Countdown, CountdownAcrossReconnectionTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Turn" : "Ready"; });

TEST_F(ReconnectTest, ARefusedReconnectLoginEndsTheProgram) {
    LoopbackPeer server;
    LogIn(server);
    LoseAcceptedConnection(server);
    Advance(4000);
    ASSERT_TRUE(server.Accept());
    Advance(200);
    ASSERT_TRUE(server.ReceiveMessage());
    WireMessage refused = ServerMessage(CmdReloginResult, 1);
    refused[15] = 2;
    server.Send(refused);
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == MessageSize; }));
    Advance(100);
    EXPECT_TRUE(ended_);
    ASSERT_EQ(platform_.message_boxes.size(), 1u);
    EXPECT_EQ(platform_.message_boxes[0].text, "重连服务器失败，退出后请重新入座！");
}

// The answer to the reconnect login is the login's answer for the lobby too: once the client
// is back at the table, the lobby's order to move on is refused during a hand and taken between
// hands, never answered as if the client were still logging in.
struct LobbyOrderCase {
    const char* name;
    int16_t hand_in_progress;
    uint32_t answer;
};

class ReconnectedLobbyOrderTest : public ReconnectTest, public ::testing::WithParamInterface<LobbyOrderCase> {};

TEST_P(ReconnectedLobbyOrderTest, IsAnsweredAsAtTheTable) {
    LoopbackPeer server;
    LogIn(server);
    LoseAcceptedConnection(server);
    ASSERT_NO_FATAL_FAILURE(AcceptFirstAttempt(server));
    ASSERT_EQ(server.ReceiveMessage().value_or(WireMessage{})[3], CmdRelogin);
    WireMessage accepted = ServerMessage(CmdReloginResult, 1);
    accepted[15] = 1;
    server.Send(accepted);
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == MessageSize; }));
    Advance(100);
    ASSERT_EQ(state().LoggedIn, True);

    state().HandInProgress = GetParam().hand_in_progress;
    lobby_.messages.clear();
    lobby_.Post("hovk", LobbyMsgConnected);
    Deliver([&] { return !lobby_.messages.empty(); });
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{GetParam().answer}));
    EXPECT_FALSE(ended_);
}

INSTANTIATE_TEST_SUITE_P(Hand, ReconnectedLobbyOrderTest,
                         ::testing::Values(LobbyOrderCase{"During", True, LobbyMsgBusy},
                                           LobbyOrderCase{"Between", False, LobbyMsgLeft}),
                         [](const ::testing::TestParamInfo<LobbyOrderCase>& info) { return std::string(info.param.name); });

TEST_F(ReconnectTest, GivesUpAfterTwentyOneAttempts) {
    LoopbackPeer server;
    LogIn(server);
    LoseAcceptedConnection(server);
    server.StopListening();
    ::testing::internal::CaptureStderr();
    Advance(1000);
    EXPECT_EQ(client_.forms.Find<ReconnectForm>()->lbTime.Caption(), "1 秒后自动重连");
    Advance(3000);
    EXPECT_EQ(state().ReconnectAttempts, 1);
    EXPECT_EQ(main().Sysmsg(0).List(0), "正在重新连接服务器...");
    Advance(61000);  // about 65 s after the loss
    EXPECT_EQ(state().ReconnectAttempts, MaxReconnectAttempts);
    // Each failed attempt is said.
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string refused = "hovk: 127.0.0.1:" + std::to_string(server.Port()) + ": Connection refused\n";
    std::string expected;
    for (int i = 0; i < MaxReconnectAttempts; ++i) expected += refused;
    EXPECT_EQ(said, expected);
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(platform_.message_boxes.empty());
    lobby_.system_commands.clear();
    Advance(3000);
    EXPECT_EQ(state().ReconnectAttempts, MaxReconnectAttempts);
    ASSERT_TRUE(ended_);
    ASSERT_EQ(platform_.message_boxes.size(), 1u);
    EXPECT_EQ(platform_.message_boxes[0].text, "重连失败，请检查您的网络！");
    Deliver([&] { return !lobby_.system_commands.empty(); });
    EXPECT_EQ(lobby_.system_commands, (std::vector<uint32_t>{ScRestore}));
}

TEST_F(ReconnectTest, CancelWhileDisconnectedLeavesTheTable) {
    LoopbackPeer server;
    LogIn(server);
    LoseAcceptedConnection(server);
    state().TableResetDone = True;
    frmReconnect::pbCancel_Click(client_);
    EXPECT_FALSE(client_.forms.IsLoaded<ReconnectForm>());
    EXPECT_EQ(state().TableResetDone, False);
    EXPECT_EQ(main().WindowState(), WindowState::Minimized);
    EXPECT_EQ(state().BarButtonDisabled[BarStart], True);
    Deliver([&] { return !lobby_.system_commands.empty(); });
    EXPECT_EQ(lobby_.system_commands, (std::vector<uint32_t>{ScRestore}));
    Advance(10000);
    EXPECT_EQ(state().ReconnectAttempts, 0) << "no attempt after cancelling";
}

// Every way off the table ends the reconnection that a lost connection started: the window
// goes with the leave, and no attempt follows it. With the server up, an attempt would open a
// connection the heartbeat no longer sends on (or, through a proxy, seat the player again);
// with the server gone, the attempts would run out and end the program with their box, where
// a client that has left stays running, minimised, for the lobby.
enum class LeavePath { LobbyLeave, LobbyLeaveIfPossible, QuitDialog, NoticeDialog, ServerNotice };

struct LeaveCase {
    const char* name;
    LeavePath path;
    bool minimised;  // the table is left and handed back: the window minimised

    friend void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }
};

const LeaveCase LeaveCases[] = {
    {"LobbyOrderToLeave", LeavePath::LobbyLeave, true},
    {"LobbyOrderToLeaveIfPossible", LeavePath::LobbyLeaveIfPossible, true},
    {"QuitDialog", LeavePath::QuitDialog, true},
    {"NoticeDialog", LeavePath::NoticeDialog, true},
    // The notice was still waiting in the ring when the connection went: the leave it brings
    // waits for the dialog's answer, with the window where it is.
    {"ServersNoticeThatTheGameIsOver", LeavePath::ServerNotice, false},
};

class LeaveEndsReconnectionTest : public ReconnectTest,
                                  public ::testing::WithParamInterface<std::tuple<LeaveCase, bool>> {
protected:
    void Leave(LeavePath path) {
        switch (path) {
            case LeavePath::LobbyLeave:
                lobby_.Post("hovk", LobbyMsgLeft);
                ASSERT_TRUE(Deliver([&] { return main().WindowState() == WindowState::Minimized; }));
                break;
            case LeavePath::LobbyLeaveIfPossible: {
                auto answered = [&] {
                    return std::find(lobby_.messages.begin(), lobby_.messages.end(), LobbyMsgLeft) != lobby_.messages.end();
                };
                lobby_.Post("hovk", LobbyMsgConnected);
                ASSERT_TRUE(Deliver(answered)) << "left, and so answered";
                break;
            }
            case LeavePath::QuitDialog:
                frmExit(client_).Show();
                Run([&] { FrmExit::pbCloseMe_Click(client_); });
                break;
            case LeavePath::NoticeDialog:
                ShowOtherExitNotice(client_, "本桌游戏结束");
                Run([&] { FrmOtherExit::imgOK_Click(client_); });
                break;
            case LeavePath::ServerNotice:
                DecodeAndDispatch(test::Message("cmd=22 text@16=\"服务器即将维护，本桌游戏结束，请稍后再来。\""));
                ASSERT_TRUE(client_.forms.IsLoaded<FrmOtherExitForm>()) << "the notice is up";
                break;
        }
    }
};

TEST_P(LeaveEndsReconnectionTest, NoAttemptFollowsTheLeave) {
    const auto& [leave, server_up] = GetParam();
    LoopbackPeer server;
    LogIn(server);
    ASSERT_NO_FATAL_FAILURE(AcceptLogin());
    LoseAcceptedConnection(server);
    if (!server_up) server.StopListening();
    main().SetWindowState(WindowState::Normal);
    lobby_.messages.clear();

    Advance(1000);  // the attempts are about to start
    ASSERT_NO_FATAL_FAILURE(Leave(leave.path));
    EXPECT_FALSE(client_.forms.IsLoaded<ReconnectForm>()) << "the window goes with the leave";
    EXPECT_EQ(state().ReconnectAllowed, False) << "and a later loss is not taken up again";

    Advance(10'000);
    if (server_up) EXPECT_FALSE(server.Accept(100)) << "no connection opened to the server";
    Advance(60'000);  // past the time the last attempt's failure would come
    EXPECT_EQ(state().ReconnectAttempts, 0);
    EXPECT_FALSE(ended_) << *ended_;
    EXPECT_TRUE(platform_.message_boxes.empty()) << platform_.message_boxes.front().text;
    if (leave.minimised) EXPECT_EQ(main().WindowState(), WindowState::Minimized);
    EXPECT_EQ(main().Winsock1.State(), SocketState::Closed) << "no connection left open";
}

INSTANTIATE_TEST_SUITE_P(Path, LeaveEndsReconnectionTest, ::testing::Combine(::testing::ValuesIn(LeaveCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<LeaveCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "ServerUp" : "ServerGone");
                         });

// The lobby's order to leave may come after the connection was lost but before the heartbeat
// saw the loss: no reconnection has started, and none may start for the session left. A new
// login the lobby orders later, lost before its answer, is not taken up as the old one.
TEST_F(ReconnectTest, ALeaveOrderedBeforeTheLossWasSeenForgetsTheSession) {
    LoopbackPeer server;
    LogIn(server);
    ASSERT_NO_FATAL_FAILURE(AcceptLogin());
    server.Drop();
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() != SocketState::Connected; }));
    main().SetWindowState(WindowState::Normal);
    lobby_.Post("hovk", LobbyMsgLeft);
    ASSERT_TRUE(Deliver([&] { return main().WindowState() == WindowState::Minimized; }));
    EXPECT_EQ(state().ReconnectAllowed, False);

    lobby_.Post("hovk", LobbyMsgEnter);
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() != SocketState::Closed; }));
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() == SocketState::Connected; }));
    Advance(200);
    ASSERT_EQ(server.ReceiveMessage().value_or(WireMessage{})[3], CmdLogin);
    server.Drop();
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() != SocketState::Connected; }));
    Advance(10'000);
    EXPECT_FALSE(client_.forms.IsLoaded<ReconnectForm>());
    EXPECT_FALSE(server.Accept(100)) << "no reconnect attempt for a login never answered";
    EXPECT_FALSE(ended_);
}

// The lobby's order to connect afresh while the attempts run ends them: a new login is not a
// return to the old table. Here its connection fails (the server is gone), and still no attempt
// follows to replace it with the reconnect login, nor does the program end when they would
// have run out.
TEST_F(ReconnectTest, TheLobbysOrderToConnectEndsTheAttempts) {
    LoopbackPeer server;
    LogIn(server);
    ASSERT_NO_FATAL_FAILURE(AcceptLogin());
    LoseAcceptedConnection(server);
    server.StopListening();
    Advance(1000);
    ::testing::internal::CaptureStderr();
    lobby_.Post("hovk", LobbyMsgEnter);
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() == SocketState::Error; }));
    EXPECT_FALSE(client_.forms.IsLoaded<ReconnectForm>());
    EXPECT_EQ(state().ReconnectAllowed, False);
    Advance(70'000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(state().ReconnectAttempts, 0);
    EXPECT_EQ(state().LoginMessage[3], CmdLogin) << "never turned into the reconnect login";
    EXPECT_EQ(said, "hovk: 127.0.0.1:" + std::to_string(server.Port()) + ": Connection refused\n")
        << "the ordered connection's failure alone";
    EXPECT_FALSE(ended_) << *ended_;
    EXPECT_TRUE(platform_.message_boxes.empty());
}

// The lobby's order to connect may come while an attempt through the proxy waits for the proxy
// to accept, and is handled inside that wait: it closes the attempt's connection, opens its own
// and greets the proxy on it. The attempt then goes no further, so the order's connection is
// greeted once and carries the order's login.
TEST_F(ReconnectTest, AConnectOrderInsideAnAttemptsWaitForTheProxyGreetsItOnce) {
    LoopbackPeer proxy;
    ASSERT_NO_FATAL_FAILURE(LoseSeatThroughProxy(proxy));

    // The order waits when the window's tick makes the attempt, so the wait takes it in.
    lobby_.Post("hovk", LobbyMsgEnter);
    Run([&] { frmReconnect::TimerCount_Timer(client_); });
    ASSERT_TRUE(proxy.Accept()) << "the attempt's connection";
    EXPECT_TRUE(proxy.Receive(4, 200).empty()) << "closed by the order before any greeting";
    ASSERT_TRUE(proxy.Accept()) << "the order's connection";
    EXPECT_EQ(proxy.Receive(4), (Bytes{5, 2, 0, 2}));
    EXPECT_TRUE(proxy.Quiet(200)) << "greeted once";
    EXPECT_FALSE(client_.forms.IsLoaded<ReconnectForm>());

    EXPECT_EQ(OpenTunnel(proxy).value_or(WireMessage{})[3], CmdLogin) << "the order's login";
    Advance(10'000);
    EXPECT_EQ(main().Winsock1.State(), SocketState::Connected) << "no later attempt closed it";
    EXPECT_EQ(state().ReconnectAttempts, 1);
    EXPECT_TRUE(platform_.message_boxes.empty());
    EXPECT_FALSE(ended_);
}

// A leave can come while an attempt is under way: the server's notice that the game is over,
// still waiting whole in the ring when the connection went, is dispatched after the attempt's
// connection opened but before its reconnect login went out. The attempt goes no further: its
// connection closes having carried nothing, neither the reconnect login nor the leave.
TEST_F(ReconnectTest, ADirectAttemptUnderWayWhenTheServersNoticeLeavesSendsNothingMore) {
    LoopbackPeer server;
    LogIn(server);
    ASSERT_NO_FATAL_FAILURE(AcceptLogin());
    LoseAcceptedConnection(server);
    Advance(4000);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() == SocketState::Connected; }));
    ASSERT_TRUE(state().LoginPending) << "connected, the login step still due";
    DecodeAndDispatch(test::Message("cmd=22 text@16=\"本桌游戏结束\""));
    Advance(10'000);
    EXPECT_TRUE(server.ClosedByClient()) << "nothing sent, and closed";
    EXPECT_FALSE(client_.forms.IsLoaded<ReconnectForm>());
    EXPECT_EQ(state().ReconnectAttempts, 1);
}

TEST_F(ReconnectTest, AnAttemptThroughTheProxyUnderWayWhenTheServersNoticeLeavesSendsNothingMore) {
    LoopbackPeer proxy;
    ASSERT_NO_FATAL_FAILURE(LoseSeatThroughProxy(proxy));
    Advance(4000);
    ASSERT_TRUE(proxy.Accept());
    EXPECT_EQ(proxy.Receive(4), (Bytes{5, 2, 0, 2}));
    DecodeAndDispatch(test::Message("cmd=22 text@16=\"本桌游戏结束\""));
    proxy.Send(Bytes{5, 0});
    Advance(10'000);
    EXPECT_TRUE(proxy.ClosedByClient()) << "no CONNECT, no reconnect login, and closed";
    EXPECT_EQ(state().ProxyHandshakeDone, False);
    EXPECT_FALSE(client_.forms.IsLoaded<ReconnectForm>());
    EXPECT_EQ(state().ReconnectAttempts, 1);
}

TEST_F(ReconnectTest, TheWindowLoadsHiddenWithItsLayout) {
    LoopbackPeer server;
    LogIn(server);
    LoseAcceptedConnection(server);
    const ReconnectForm& form = *client_.forms.Find<ReconnectForm>();
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.Caption(), "Form1");
    EXPECT_EQ(form.Opacity(), 200);
    ASSERT_TRUE(form.GetPicture());
    EXPECT_EQ(form.GetPicture()->width, 277);
    EXPECT_EQ(form.GetPicture()->height, 200);
    EXPECT_EQ(form.lbReconnect.Caption(), "网络断开，需要重连吗？");
    EXPECT_EQ(form.lbTime.Caption(), "1 秒后自动重连");
    for (const Image* button : {&form.pbReconnect, &form.pbCancel}) {
        SCOPED_TRACE(button->Name());
        EXPECT_EQ(button->Width(), 70);
        EXPECT_EQ(button->Height(), 29);
        EXPECT_EQ(button->MousePointer(), CustomMousePointer);
    }
    EXPECT_EQ(form.pbCancel.Left(), 168);
}

TEST_F(ReconnectTest, AnAttemptThroughTheProxyRunsTheHandshakeAndSendsTheReconnectLogin) {
    LoopbackPeer proxy;
    Start(ProxyLine(proxy.Port()));
    ASSERT_TRUE(proxy.Accept());
    const std::optional<WireMessage> login = Tunnel(proxy);
    ASSERT_TRUE(login);
    state().SessionStamp = {0x12, 0x34};
    state().RejoinTicket = 0x01020304;
    LoseAcceptedConnection(proxy);

    Advance(4000);  // the first attempt: a new connection to the proxy and a new handshake
    ASSERT_TRUE(proxy.Accept());
    ASSERT_TRUE(Deliver([&] { return state().ProxyState == ProxyStep::GreetingSent; }));
    const std::optional<WireMessage> relogin = Tunnel(proxy);
    ASSERT_TRUE(relogin);
    EXPECT_EQ(*relogin, ExpectedRelogin(*login, 0x12, 0x34, {0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(state().ReconnectAttempts, 1);
    EXPECT_TRUE(platform_.message_boxes.empty());
}

}  // namespace
}  // namespace hovk
