// The heartbeat on virtual time against a game server on a loopback socket: the login step,
// one message each way per tick, the player-left hold, the plug-in relay hold, the keep-alive,
// the countdowns and the connection watch.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "connection/Heartbeat.h"
#include "connection/LobbyMessages.h"
#include "connection/Receiving.h"
#include "connection/Reconnect.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "media/PictureResources.h"
#include "platform/Errors.h"
#include "results/ResultWindows.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using test::LoopbackPeer;
using test::ServerMessage;

class HeartbeatTest : public test::ClientTest {
protected:
    // Sends the messages in one write and waits until all of them are in the receive ring.
    void ServerSends(LoopbackPeer& server, const std::vector<WireMessage>& messages) {
        std::vector<uint8_t> bytes;
        for (const WireMessage& m : messages) bytes.insert(bytes.end(), m.begin(), m.end());
        const int32_t expected = (state().ReceiveWriteIndex + static_cast<int32_t>(bytes.size())) % RingSize;
        server.Send(bytes);
        ASSERT_TRUE(Deliver([&] { return state().ReceiveWriteIndex == expected; }));
    }

    void Tick() { Advance(50); }

    // The session stamp after each of `ticks` ticks: it tells which message was dispatched.
    std::vector<int> StampsPerTick(int ticks) {
        std::vector<int> stamps;
        for (int i = 0; i < ticks; ++i) {
            Tick();
            stamps.push_back(state().SessionStamp[1]);
        }
        return stamps;
    }

    static WireMessage Relay(int16_t param0) {
        WireMessage relay{};
        relay[WireOffset::Command] = CmdPropRelay;
        WriteParamOnWire(relay, 0, param0);
        return relay;
    }
};

TEST_F(HeartbeatTest, LoginStepAsksTheLobbyEvery200MsWhileTheSocketIsNotUp) {
    Start(DirectLine(test::RefusingPort()));
    Advance(1000);
    Deliver([&] { return lobby_.messages.size() >= 5; });
    EXPECT_EQ(lobby_.messages, std::vector<uint32_t>(5, LobbyMsgEnter));
    EXPECT_TRUE(state().LoginPending);
    EXPECT_FALSE(state().AwaitingLoginReply);
}

// A direct attempt that fails is said, one line naming the server for each attempt: the
// start's, and each the lobby orders; the heartbeat's ticks in between say nothing.
TEST(DirectConnectTest, EachFailedAttemptIsSaidOnce) {
    struct Case {
        const char* name;
        std::string host;
        int port;
        std::string line;  // its start; the reason follows
    };
    const int refusing = test::RefusingPort();
    const Case cases[] = {
        {"nothing listens", "127.0.0.1", refusing,
         "hovk: 127.0.0.1:" + std::to_string(refusing) + ": Connection refused\n"},
        {"a name that does not resolve", "no-such-host.invalid", 5000, "hovk: no-such-host.invalid:5000: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FreshClient fresh;
        GameState& state = fresh.client.state;
        ::testing::internal::CaptureStderr();
        ASSERT_FALSE(fresh.Start(test::Line({"Lee", "x", c.host, std::to_string(c.port), "R", "0"})));
        fresh.platform.loop().AdvanceBy(2000);
        fresh.lobby.Post("hovk", LobbyMsgEnter);
        ASSERT_TRUE(fresh.Deliver([&] { return state.AwaitingLoginReply == True; })) << "the order taken";
        fresh.platform.loop().AdvanceBy(2000);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
        const size_t second = said.find('\n') + 1;
        EXPECT_TRUE(said.starts_with(c.line)) << said;
        EXPECT_TRUE(said.substr(second).starts_with(c.line)) << said;
        EXPECT_TRUE(state.LoginPending) << "still waiting at the table";
        EXPECT_TRUE(fresh.platform.message_boxes.empty());
    }
}

// A login the server never answers is said: once when the connection closes or fails before
// the answer, once when 30 s have passed without one; an answered login is not.
struct UnansweredCase {
    const char* name;
    void (*server_does)(LoopbackPeer& server);  // or nothing at all
    const char* at_once;  // said at once, after "hovk: 127.0.0.1:<port>: "; or nothing
    const char* later;    // said 30 s after the login; or nothing
};

void PrintTo(const UnansweredCase& c, std::ostream* out) { *out << c.name; }

class UnansweredLoginTest : public HeartbeatTest, public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(UnansweredLoginTest, IsSaidOnce) {
    const UnansweredCase& c = GetParam();
    LoopbackPeer server;
    LogIn(server);
    const std::string prefix = "hovk: 127.0.0.1:" + std::to_string(server.Port()) + ": ";
    ::testing::internal::CaptureStderr();
    // What the server did reaches the client before the clock moves on.
    if (c.server_does) {
        c.server_does(server);
        Deliver([&] { return main().Winsock1.State() != SocketState::Connected || test::RingBytes(state()) > 0; });
    }
    Advance(LoginAnswerWaitMs - 500);
    const std::string at_once = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    Advance(LoginAnswerWaitMs);
    const std::string later = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(at_once, c.at_once ? prefix + c.at_once + "\n" : "");
    EXPECT_EQ(later, c.later ? prefix + c.later + "\n" : "");
    EXPECT_FALSE(ended_);
}

INSTANTIATE_TEST_SUITE_P(
    Server, UnansweredLoginTest,
    ::testing::Values(
        UnansweredCase{"Closes", [](LoopbackPeer& server) { server.Drop(); },
                       "the connection closed before the login was answered", nullptr},
        UnansweredCase{"Resets", [](LoopbackPeer& server) { server.Abort(); },
                       "the connection failed before the login was answered: Connection reset by peer", nullptr},
        UnansweredCase{"NeverAnswers", nullptr, nullptr,
                       "no answer to the login 30 s after it went out; still waiting"},
        UnansweredCase{"Answers", [](LoopbackPeer& server) { server.Send(test::Message("cmd=18 p3=1")); }, nullptr,
                       nullptr}),
    [](const ::testing::TestParamInfo<UnansweredCase>& info) { return std::string(info.param.name); });

TEST_F(HeartbeatTest, LoginStepSendsTheLoginOnceTheSocketIsUp) {
    LoopbackPeer server;
    const WireMessage login = LogIn(server);
    EXPECT_EQ(login[3], CmdLogin);
    Deliver([&] { return lobby_.messages.size() >= 2; });
    EXPECT_EQ(lobby_.messages, (std::vector<uint32_t>{LobbyMsgEnter, LobbyMsgConnected}));
    EXPECT_EQ(state().AwaitingLoginReply, True);
    EXPECT_FALSE(state().LoginPending);
    EXPECT_TRUE(state().ConnectionWatchOn);
    Advance(1000);
    EXPECT_TRUE(server.Quiet()) << "the login goes out once";
}

TEST_F(HeartbeatTest, SeveralMessagesInOneWriteAreDispatchedOnePerTickInOrder) {
    LoopbackPeer server;
    LogIn(server);
    ServerSends(server, {ServerMessage(CmdNoop, 1, {0, 1}), ServerMessage(CmdNoop, 1, {0, 2}),
                         ServerMessage(CmdNoop, 1, {0, 3})});
    EXPECT_EQ(StampsPerTick(5), (std::vector<int>{0, 1, 2, 3, 3}));

    // A message split across writes waits for its second part.
    WireMessage split = ServerMessage(CmdNoop, 1, {0, 4});
    server.Send(std::vector<uint8_t>(split.begin(), split.begin() + 100));
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == 100; }));
    EXPECT_EQ(StampsPerTick(3), (std::vector<int>{3, 3, 3}));
    server.Send(std::vector<uint8_t>(split.begin() + 100, split.end()));
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == MessageSize; }));
    EXPECT_EQ(StampsPerTick(2), (std::vector<int>{3, 4}));
}

// A server that sends one message every tick: each arrival finds the one before it whole and
// waiting, and that one keeps its turn; the stream is worked off one message per tick instead
// of piling up until the ring overflows.
TEST_F(HeartbeatTest, AMessageEveryTickIsWorkedOffOnePerTick) {
    LoopbackPeer server;
    LogIn(server);
    for (int i = 1; i <= 600; ++i) {
        ServerSends(server, {ServerMessage(CmdNoop, 1, {static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)})});
        Tick();
        ASSERT_FALSE(ended_) << "after " << i << " messages: " << *ended_;
        const int stamp = state().SessionStamp[0] * 256 + state().SessionStamp[1];
        ASSERT_GE(stamp, i - 1) << "one message per tick";
    }
}

TEST_F(HeartbeatTest, PlayerLeftWaitsAtTheHeadOfTheRingWhileTheHandIsOver) {
    LoopbackPeer server;
    LogIn(server);
    state().SeatHands[0].SeatBit = 1;
    state().HandOver = True;
    ASSERT_FALSE(main().TimerKeepAlive.Enabled());
    const int32_t head = state().ReceiveReadIndex;
    ServerSends(server, {ServerMessage(CmdPlayerLeft, 2, {0, 9}), ServerMessage(CmdNoop, 1, {0, 10})});

    EXPECT_EQ(StampsPerTick(6), (std::vector<int>(6, 0))) << "neither it nor what follows is dispatched";
    EXPECT_EQ(state().ReceiveReadIndex, head);
    EXPECT_EQ(state().ReceivedHeader.Command, CmdPlayerLeft) << "decoded again on every tick";
    EXPECT_TRUE(main().TimerKeepAlive.Enabled()) << "another seat left";

    state().HandOver = False;
    EXPECT_EQ(StampsPerTick(2), (std::vector<int>{9, 10}));
}

// A departure that comes amid a hand's result waits until the result shows, but the messages
// that complete the result do not wait for it: they are taken past it, and once the result
// shows, the departure and everything that waited behind it follow in their order.
TEST_F(HeartbeatTest, ADepartureAmidAHandsResultWaitsForTheResultAndNotTheOtherWayRound) {
    const std::string winner = "cmd=9 seat=1 p1=0 le64@16=20 @25=01", nothing = "p1=1 @25=01";
    const std::vector<std::string> won_results = {winner, "cmd=9 seat=2 " + nothing, "cmd=9 seat=8 " + nothing,
                                                  "cmd=9 seat=4 " + nothing};
    const std::vector<std::string> details = {"cmd=17 seat=1", "cmd=17 seat=2", "cmd=17 seat=8", "cmd=17 seat=4"};
    const std::string departure = "cmd=21 seat=8", other = "cmd=8";
    auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* name;
        bool plugin;
        std::vector<std::string> sent;
        std::vector<int> dispatched;  // the sent messages by their place, from 1, in the order dispatched
    };
    const Case cases[] = {
        {"a won hand's details", false, join({won_results, {departure, other}, details, {other}}),
         {1, 2, 3, 4, 7, 8, 9, 10, 5, 6, 11}},
        {"a drawn hand's results", false,
         {"cmd=9 seat=1 " + nothing, departure, "cmd=9 seat=2 " + nothing, other, "cmd=9 seat=8 " + nothing,
          "cmd=9 seat=4 " + nothing, other},
         {1, 3, 5, 6, 2, 4, 7}},
        {"a won hand handed to the plug-in", true, join({won_results, {departure, "cmd=46 seat=1"}, details, {other}}),
         {1, 2, 3, 4, 6, 7, 8, 9, 10, 5, 11}},
        {"not past the next hand", false, join({won_results, {departure, "cmd=4", "cmd=9 seat=1 " + nothing}}),
         {1, 2, 3, 4}},
    };
    LoopbackPeer server;
    LogIn(server);
    const uint8_t seat_bits[] = {2, 1, 8, 4};  // own, left, opposite, right
    for (int r = 0; r < 4; ++r) state().SeatHands[r].SeatBit = seat_bits[r];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingPlugin* plugin = nullptr;
        if (c.plugin) {
            plugin = &test::RunRecordingPlugin(state());
            plugin->score_answer = 1;
            state().PluginPollOn = True;
        }
        state().HandOver = False;
        Score(client_).Hide();
        std::vector<WireMessage> messages;
        for (size_t k = 0; k < c.sent.size(); ++k)
            messages.push_back(test::Message(c.sent[k] + " stamp=" + std::to_string(k + 1)));
        ServerSends(server, messages);

        std::vector<int> dispatched;
        int last = state().SessionStamp[1];
        for (int stamp : StampsPerTick(3 * static_cast<int>(c.sent.size())))
            if (stamp != last) dispatched.push_back(last = stamp);
        EXPECT_EQ(dispatched, c.dispatched);
        if (c.dispatched.size() < c.sent.size()) {
            // Nothing of a later hand is taken past a departure (the last case: the ring is left
            // as it is).
            EXPECT_EQ(state().HandOver, True);
            continue;
        }
        EXPECT_EQ(state().HandOver, False);
        EXPECT_TRUE(Score(client_).Visible());
        EXPECT_TRUE(state().ReadyCountdownOn);
        if (plugin) {
            EXPECT_EQ(std::count(plugin->calls.begin(), plugin->calls.end(), "InitShowEnd"), 1);
            EXPECT_EQ(std::count(plugin->calls.begin(), plugin->calls.end(), "InitShowNext(false)"), 1);
            state().PropPluginObject.reset();
            state().PropPluginState = PluginState::Off;
            state().PluginPollOn = False;
        }
    }
}

// The revealed tiles complete a won hand's result as the details do: a held departure lets
// them pass wherever it comes among them, so they reach their seats while the seat bits still
// name them, and the departure's ready countdown, which starts after them, stays on show.
TEST_F(HeartbeatTest, TheRevealedTilesPassAHeldDepartureAndReachTheirSeats) {
    const std::string nothing = "p1=1 @25=01";
    const std::vector<std::string> results = {"cmd=9 seat=1 p1=0 le64@16=20 @25=01", "cmd=9 seat=2 " + nothing,
                                              "cmd=9 seat=8 " + nothing, "cmd=9 seat=4 " + nothing};
    // The opposite seat's and the right seat's tiles, Params(3) first.
    const std::string reveal_opposite = "cmd=15 seat=8 p0=0x0124 p1=0x0123 p2=0x0122 p3=0x0121";
    const std::string reveal_right = "cmd=15 seat=4 p0=0x0148 p1=0x0147 p2=0x0146 p3=0x0145";
    const std::vector<std::string> details = {"cmd=17 seat=1", "cmd=17 seat=2", "cmd=17 seat=8", "cmd=17 seat=4"};
    // Offset 11 = 0: a 15-second ready.
    const std::string departure = "cmd=21 seat=8", other = "cmd=8";
    struct Case {
        const char* name;
        std::vector<std::string> after_results;  // what follows the four results
        std::vector<int> dispatched;             // the messages by their place, from 1, as dispatched
    };
    const std::vector<std::string>& d = details;
    const Case cases[] = {
        {"before the reveals", {departure, reveal_opposite, reveal_right, d[0], d[1], d[2], d[3], other},
         {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 5, 12}},
        {"among the reveals", {reveal_opposite, departure, other, reveal_right, d[0], d[1], d[2], d[3]},
         {1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 6, 7}},
        {"among the details", {reveal_opposite, reveal_right, d[0], departure, d[1], d[2], d[3], other},
         {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 8, 12}},
        {"after the details", {reveal_opposite, reveal_right, d[0], d[1], d[2], d[3], departure, other},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    LoopbackPeer server;
    LogIn(server);
    const uint8_t seat_bits[] = {2, 1, 8, 4};  // own, left, opposite, right
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 0; r < 4; ++r) {
            state().SeatHands[r].SeatBit = seat_bits[r];
            // Hands too long to be laid open by one reveal each.
            state().SeatHands[r].ConcealedCount = 13;
        }
        state().RevealedTiles.fill(0);
        state().HandOver = False;
        state().GameRunning = True;
        Score(client_).Hide();
        std::vector<std::string> sent = results;
        sent.insert(sent.end(), c.after_results.begin(), c.after_results.end());
        std::vector<WireMessage> messages;
        for (size_t k = 0; k < sent.size(); ++k) messages.push_back(test::Message(sent[k] + " stamp=" + std::to_string(k + 1)));
        ServerSends(server, messages);

        std::vector<int> dispatched;
        int last = state().SessionStamp[1];
        for (int stamp : StampsPerTick(3 * static_cast<int>(sent.size())))
            if (stamp != last) dispatched.push_back(last = stamp);
        EXPECT_EQ(dispatched, c.dispatched);
        // RevealedTiles holds seat s's row k at (s - 1) + 3k.
        EXPECT_EQ(state().RevealedTiles[1], 0x21) << "the opposite seat's first tile";
        EXPECT_EQ(state().RevealedTiles[1 + 3 * 3], 0x24) << "and its fourth";
        EXPECT_EQ(state().RevealedTiles[2], 0x45) << "the right seat's first tile";
        EXPECT_EQ(state().RevealedTiles[0], 0) << "nothing for the left seat";
        EXPECT_EQ(state().SeatHands[2].ConcealedCount, 9);
        EXPECT_EQ(state().SeatHands[3].ConcealedCount, 9);
        EXPECT_TRUE(Score(client_).Visible());
        EXPECT_TRUE(state().ReadyCountdownOn);
        EXPECT_TRUE(main().Time_Img.Visible()) << "the departure's ready countdown on show";
        EXPECT_TRUE(main().Number.Visible());
        EXPECT_GT(state().CountdownSeconds, 10) << "still the departure's 15 seconds";
    }
}

TEST_F(HeartbeatTest, OwnSeatLeavingDoesNotStartTheKeepAlive) {
    LoopbackPeer server;
    LogIn(server);
    state().SeatHands[0].SeatBit = 4;
    state().HandOver = True;
    ServerSends(server, {ServerMessage(CmdPlayerLeft, 4, {0, 9})});
    StampsPerTick(4);
    EXPECT_FALSE(main().TimerKeepAlive.Enabled());
}

TEST_F(HeartbeatTest, OneQueuedMessagePerTickAndHeldPluginRelays) {
    struct Case {
        const char* name;
        Flag hold1, hold2, hand_in_progress;
        int16_t param0;
        int held_in;  // 0: sent
    };
    const Case cases[] = {
        {"group 129 held by flag 1", True, False, False, 1035, 1},
        {"group 129 from 1032", True, False, False, 1032, 1},
        {"1040 is another group", True, False, False, 1040, 0},
        {"group 386 held by flag 2 between hands", False, True, False, 3090, 2},
        {"group 386 goes out during a hand", False, True, True, 3090, 0},
        {"no flag, no hold", False, False, False, 1035, 0},
    };
    LoopbackPeer server;
    LogIn(server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().HoldFlag1 = c.hold1;
        state().HoldFlag2 = c.hold2;
        state().HandInProgress = c.hand_in_progress;
        state().HeldMessage1 = state().HeldMessage2 = WireMessage{};
        WireMessage first = Relay(c.param0), second = Relay(c.param0);
        second[20] = 2;
        QueueRawMessage(client_, first);
        QueueRawMessage(client_, second);
        Tick();
        if (c.held_in == 0) {
            EXPECT_EQ(server.ReceiveMessage(), first);
        } else {
            EXPECT_EQ(c.held_in == 1 ? state().HeldMessage1 : state().HeldMessage2, first);
            EXPECT_EQ(c.held_in == 1 ? state().HoldFlag1 : state().HoldFlag2, False);
        }
        Tick();
        EXPECT_EQ(server.ReceiveMessage(), second) << "the next one is sent";
        EXPECT_TRUE(server.Quiet(20));
    }
}

TEST_F(HeartbeatTest, MessagesQueuedWhileNotConnectedStayInTheRing) {
    Start(DirectLine(test::RefusingPort()));
    CommandRecord ready;
    ready.Command = CmdTableState;
    SendCommand(client_, ready);
    Advance(200);
    EXPECT_FALSE(state().SendPending);
    EXPECT_EQ(RingBytesWaiting(state().SendReadIndex, state().SendWriteIndex), MessageSize);
}

TEST_F(HeartbeatTest, KeepAliveEveryFiveSecondsCarriesTheLastStamp) {
    LoopbackPeer server;
    LogIn(server);
    state().SeatHands[0].SeatBit = 2;
    ServerSends(server, {ServerMessage(CmdNoop, 1, {0x07, 0x09})});
    StampsPerTick(2);
    main().TimerKeepAlive.SetEnabled(true);
    for (int round = 0; round < 2; ++round) {
        Advance(4950);
        EXPECT_TRUE(server.Quiet(20)) << "not before 5 s";
        Advance(100);
        WireMessage expected{};
        expected[3] = CmdKeepAlive;
        expected[6] = 2;
        expected[260] = 0x07;
        expected[261] = 0x09;
        EXPECT_EQ(server.ReceiveMessage(), expected);
    }
}

// The steps that need no server: the client starts against a port that refuses it.
class HeartbeatStepsTest : public HeartbeatTest {
protected:
    void SetUp() override { Start(DirectLine(test::RefusingPort())); }
};

TEST_F(HeartbeatStepsTest, BlinkStepBlinksTheLatestDiscardAndFlashesTheChatButtonFourTimes) {
    Image& discard = main().MJ_Image[5];
    Image& earlier = main().MJ_Image[7];
    discard.SetVisible(true);
    earlier.SetVisible(false);
    state().DiscardImage = 5;
    state().BlinkImage = 7;
    state().BlinkCount = 3;
    state().ChatBlinkCount = 8;
    state().BlinkOn = true;
    state().BlinkTicks = 0;
    const Picture lit = ResourcePicture(PictureId(state().ButtonPictures[3]));
    ASSERT_NE(lit, ResourcePicture(PictureId(state().ButtonPictures[2])));
    std::vector<bool> discard_shown;
    std::string chat;  // per run: 'x' the lit picture, '.' the plain one
    for (int run = 0; run < 10; ++run) {
        Advance(400);
        discard_shown.push_back(discard.Visible());
        chat += main().AnNiu[BarChat].GetPicture() == lit ? 'x' : '.';
    }
    EXPECT_EQ(discard_shown, (std::vector<bool>{false, true, false, true, true, true, true, true, true, true}));
    EXPECT_TRUE(earlier.Visible()) << "the image that blinked before is left shown";
    EXPECT_EQ(state().BlinkImage, 5);
    EXPECT_EQ(chat, ".x.x.x.x..");
}

TEST_F(HeartbeatStepsTest, ClaimBubbleIsHiddenTwoSecondsAfterItAppeared) {
    for (Image* shown : {&main().Speak[1], &main().Speak[2], &main().tsSpeak[2], &main().Words}) shown->SetVisible(true);
    state().BubbleSeat = 2;
    state().BubbleTicks = 0;
    state().BubbleTimerOn = True;
    Advance(1950);
    EXPECT_TRUE(main().Speak[2].Visible());
    Advance(50);
    EXPECT_FALSE(main().Speak[2].Visible());
    EXPECT_FALSE(main().tsSpeak[2].Visible());
    EXPECT_FALSE(main().Words.Visible());
    EXPECT_TRUE(main().Speak[1].Visible()) << "only the bubble of BubbleSeat";
}

TEST_F(HeartbeatStepsTest, PendingResultWindowIsShownCentredOnceTheWinAnimationHasStopped) {
    ScoreForm& score = Score(client_);
    score.Hide();
    main().Img_bg.SetVisible(true);
    state().ScoreFormPending = True;
    main().SetWindowState(WindowState::Minimized);
    main().Img_bg.SetVisible(true);
    Advance(50);
    EXPECT_FALSE(main().Img_bg.Visible());
    EXPECT_FALSE(score.Visible()) << "not over a minimised table";
    EXPECT_EQ(state().ScoreFormPending, True) << "kept for the restore";

    main().SetWindowState(WindowState::Normal);
    Advance(50);
    EXPECT_TRUE(score.Visible());
    EXPECT_EQ(state().ScoreFormPending, False);
    EXPECT_EQ(score.Left(), main().Left() + (main().Width() - score.Width()) / 2);
    EXPECT_EQ(score.Top(), main().Top() + (main().Height() - score.Height()) / 2);
}

TEST_F(HeartbeatStepsTest, ASilentServerDuringAHandGivesTheTableUpAfter5000ReceiveRuns) {
    state().HandInProgress = True;
    state().TableResetDone = True;
    state().ReceivePending = true;
    state().ReceiveTicks = 0;
    state().ReceiveWatchdogTicks = 5000 - 3;
    Advance(200);  // one receive run per two ticks
    EXPECT_EQ(state().ReceiveWatchdogTicks, 4999);
    EXPECT_EQ(state().HandInProgress, True);
    Advance(100);
    EXPECT_EQ(state().ReceiveWatchdogTicks, 0);
    EXPECT_EQ(state().HandInProgress, False) << "the session is closed";
    EXPECT_EQ(state().TableResetDone, False);
    EXPECT_EQ(main().WindowState(), WindowState::Minimized);
    EXPECT_TRUE(Deliver([&] { return !lobby_.system_commands.empty(); }));
    EXPECT_EQ(lobby_.system_commands.back(), ScRestore);
    EXPECT_FALSE(ended_);
}

TEST_F(HeartbeatStepsTest, ASilentServerWithTheLobbyGoneEndsTheProgram) {
    lobby_.Close();
    state().HandInProgress = True;
    state().ReceivePending = true;
    state().ReceiveTicks = 0;
    state().ReceiveWatchdogTicks = 5000 - 1;
    Advance(100);
    EXPECT_TRUE(ended_);
}

TEST_F(HeartbeatStepsTest, ReceiveRingThatWouldFillUpEndsTheProgramAfterRestoringTheLobby) {
    // One byte short of the whole ring still fits: equal indexes would mean "empty".
    AppendToReceiveRing(client_, std::vector<uint8_t>(RingSize - 1, 0));
    EXPECT_EQ(test::RingBytes(state()), RingSize - 1);
    EXPECT_THROW(AppendToReceiveRing(client_, {0}), ProgramEnd);
    EXPECT_TRUE(Deliver([&] { return !lobby_.system_commands.empty(); }));
    EXPECT_EQ(lobby_.system_commands.back(), ScRestore);
}

class CountdownTest : public HeartbeatTest {
protected:
    void SetUp() override {
        Start(DirectLine(test::RefusingPort()));
        state().LoggedIn = True;
        state().TurnTimeLimit = 10;
    }
    void StartTurn(int16_t seconds) {
        state().CountdownSeconds = seconds;
        state().TurnCountdownOn = true;
        state().TurnTimeoutArmed = True;
        state().TurnInputState = TurnInput::PromptOpen;
        state().LastTurnSecond = platform_.clock().NowMs();
        main().Number.SetVisible(true);
    }
};

TEST_F(CountdownTest, TurnCountsDownBySecondsAndTimesOutASecondAfterZero) {
    StartTurn(7);
    struct Step {
        std::string caption;
        Color colour;
    };
    const Step steps[] = {{"6", 65280}, {"5", 255}, {"4", 255}, {"3", 255}, {"2", 255}, {"1", 255}, {"0", 255}};
    for (const Step& step : steps) {
        Advance(950);
        EXPECT_NE(main().Number.Caption(), step.caption) << "not before the second is full";
        Advance(50);
        EXPECT_EQ(main().Number.Caption(), step.caption);
        EXPECT_EQ(main().Number.ForeColor(), step.colour);
    }
    EXPECT_EQ(state().TurnInputState, TurnInput::PromptOpen);
    Advance(1000);
    EXPECT_EQ(state().TurnInputState, TurnInput::TimedOut);
    EXPECT_EQ(state().TimeoutCount, 1);
    EXPECT_EQ(state().CountdownSeconds, 10);
    EXPECT_FALSE(state().TurnCountdownOn);
    EXPECT_FALSE(main().Number.Visible());
}

// Each second of a countdown is due a whole second after the one before, counted from its start
// wherever in a second of the clock that comes. On a busy machine the heartbeat's ticks come
// late; a late tick delays its own step and never the ones after it, so step k comes at the
// first tick k seconds or more after the start, and a 15-second ready countdown sends the ready
// 16 s after it starts, give or take how late the tick that sends it is.
TEST_F(CountdownTest, StepsKeepToTheClocksSecondsWhenTicksComeLate) {
    VirtualClock& clock = *platform_.virtual_clock();
    std::mt19937 random(46);
    int64_t most_late = 0;
    std::vector<int64_t> steps_at;  // each number shown, then the ready
    main().TimerBong.OnTimer = [&] {
        clock.Advance(std::uniform_int_distribution<int64_t>(0, most_late)(random));
        const bool counting = state().ReadyCountdownOn;
        const int16_t shown = state().CountdownSeconds;
        MainForm::TimerBong_Timer(client_);
        const bool stepped = state().CountdownSeconds != shown || !state().ReadyCountdownOn;
        if (counting && stepped) steps_at.push_back(clock.NowMs());
    };
    state().SeatHands[0].SeatBit = 8;
    struct Case {
        int64_t start_in_second;  // ms into a second of the clock
        int64_t most_late;        // ms a tick may come late
    } const cases[] = {{0, 0},   {300, 0},   {700, 0},   {990, 0},   {999, 0},
                       {0, 500}, {300, 500}, {700, 500}, {990, 500}, {999, 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE("starts " + std::to_string(c.start_in_second) + " ms into a second, ticks up to " +
                     std::to_string(c.most_late) + " ms late");
        most_late = 0;
        Advance(1000 - platform_.clock().NowMs() % 1000 + c.start_in_second);
        most_late = c.most_late;
        steps_at.clear();
        const int32_t sent_before = state().SendWriteIndex;
        const int64_t start = platform_.clock().NowMs();
        StartNextHandCountdown(client_, 15);
        Advance(20000);
        ASSERT_EQ(steps_at.size(), 16u);
        for (int64_t k = 1; k <= 16; ++k) {
            SCOPED_TRACE("step " + std::to_string(k));
            const int64_t after = steps_at[static_cast<size_t>(k - 1)] - start;
            EXPECT_GE(after, 1000 * k);
            EXPECT_LT(after, 1000 * k + 50 + c.most_late);
        }
        int32_t read = sent_before;
        ASSERT_EQ(RingBytesWaiting(read, state().SendWriteIndex), MessageSize);
        EXPECT_EQ(TakeMessage(state().SendRing, read)[3], CmdTableState);
    }
}

// The heartbeat stalls for seconds: the seconds that fell due meanwhile are counted on the
// ticks that follow, one per tick, none skipped, and the ready still goes 8 s after the start
// of a 7-second countdown.
TEST_F(CountdownTest, AfterAStallTheSecondsDueAreCountedOnePerTick) {
    VirtualClock& clock = *platform_.virtual_clock();
    Advance(1000 - platform_.clock().NowMs() % 1000 + 400);
    const int64_t start = platform_.clock().NowMs();
    bool stalled = false;
    std::vector<std::pair<int64_t, std::string>> shown;  // ms after the start, caption
    main().TimerBong.OnTimer = [&] {
        if (!stalled && clock.NowMs() - start >= 1500) {
            stalled = true;
            clock.Advance(3500);
        }
        const bool counting = state().ReadyCountdownOn;
        const std::string caption = main().Number.Caption();
        MainForm::TimerBong_Timer(client_);
        if (!counting) return;
        if (!state().ReadyCountdownOn)
            shown.emplace_back(clock.NowMs() - start, "ready");
        else if (main().Number.Caption() != caption)
            shown.emplace_back(clock.NowMs() - start, main().Number.Caption());
    };
    state().SeatHands[0].SeatBit = 8;
    StartNextHandCountdown(client_, 7);
    Advance(10000);

    ASSERT_EQ(shown.size(), 8u);
    const std::string captions[] = {"6", "5", "4", "3", "2", "1", "0", "ready"};
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].second, captions[i]) << i;
    EXPECT_GE(shown[0].first, 1000);
    EXPECT_LT(shown[0].first, 1050);
    // The first tick after the stall counts the second second, and the next ticks the third to
    // the fifth; the later ones come when they are due.
    EXPECT_GE(shown[1].first, 5000);
    EXPECT_LT(shown[1].first, 5050);
    for (size_t i = 2; i <= 4; ++i) EXPECT_EQ(shown[i].first - shown[i - 1].first, 50) << i;
    for (size_t i = 5; i < shown.size(); ++i) {
        EXPECT_GE(shown[i].first, 1000 * static_cast<int64_t>(i + 1)) << i;
        EXPECT_LT(shown[i].first, 1000 * static_cast<int64_t>(i + 1) + 50) << i;
    }
}

TEST_F(CountdownTest, RepeatedTimeOutsPressTheHideKeyFromTheLimitOn) {
    auto plugin = std::make_unique<test::RecordingPlugin>();
    test::RecordingPlugin& recorded = *plugin;
    state().PropPluginObject = std::move(plugin);
    state().PropPluginState = PluginState::Running;
    for (int16_t limit : {int16_t{3}, int16_t{0}}) {
        SCOPED_TRACE(limit);
        state().TimeoutLimit = limit;
        state().TimeoutCount = 0;
        recorded.calls.clear();
        std::vector<int> hide_key_at;
        for (int turn = 1; turn <= 4; ++turn) {
            StartTurn(0);
            Advance(1000);
            if (std::count(recorded.calls.begin(), recorded.calls.end(), "SetKeyDown(112)") > 0) hide_key_at.push_back(turn);
            recorded.calls.clear();
        }
        // The hide key hides the game, and time-outs of a hidden game are not counted.
        const std::vector<int> expected = limit == 3 ? std::vector<int>{3} : std::vector<int>{};
        EXPECT_EQ(state().HiddenByHideKey, limit == 3 ? True : False);
        state().HiddenByHideKey = False;
        EXPECT_EQ(hide_key_at, expected);
    }
}

TEST_F(CountdownTest, AfterTheBaoIsRevealedTimeOutsAreNotCounted) {
    state().BaoRevealedToOwn = True;
    StartTurn(0);
    Advance(1000);
    EXPECT_EQ(state().TurnInputState, TurnInput::TimedOut);
    EXPECT_EQ(state().TimeoutCount, 0);
    EXPECT_EQ(state().CountdownSeconds, 0);
}

TEST_F(CountdownTest, ReadyCountdownSendsReadyAndShowsTheSeatChangeScreen) {
    state().SeatHands[0].SeatBit = 8;
    state().SeatHands[2].SeatBit = 2;
    state().CountdownSeconds = 2;
    state().ReadyCountdownOn = true;
    state().LastReadySecond = platform_.clock().NowMs();
    state().WaitingScreenOn = True;
    state().SeatShuffleAnnounced = True;
    Advance(2000);
    EXPECT_EQ(main().Number.Caption(), "0");
    EXPECT_EQ(RingBytesWaiting(state().SendReadIndex, state().SendWriteIndex), 0);
    Advance(1000);
    EXPECT_FALSE(state().ReadyCountdownOn);
    EXPECT_EQ(state().TableResetDone, True);
    EXPECT_EQ(state().BarButtonDisabled[BarStart], True);
    int32_t read = state().SendReadIndex;
    ASSERT_EQ(RingBytesWaiting(read, state().SendWriteIndex), MessageSize);
    const WireMessage ready = TakeMessage(state().SendRing, read);
    EXPECT_EQ(ready[3], CmdTableState);
    EXPECT_EQ(ready[6], 8) << "the own seat, before the seats are cleared for the change";
    EXPECT_EQ(ready[15], 1);
    EXPECT_EQ(state().SeatHands[0].SeatBit, 0);
    EXPECT_EQ(state().SeatHands[2].SeatBit, 0);
    EXPECT_TRUE(main().LblShuffle.Visible());
    EXPECT_EQ(main().LblShuffle.Caption(), "正在随机换座中..");
    EXPECT_TRUE(main().TimerShuffle.Enabled());
    EXPECT_EQ(state().WaitingScreenOn, False);
    EXPECT_EQ(state().SeatChangeScreenOn, True);
}

TEST_F(HeartbeatTest, LostConnectionAfterAnAcceptedLoginStartsReconnection) {
    LoopbackPeer server;
    LogIn(server);
    state().ReconnectAllowed = True;
    state().LoggedIn = True;
    server.Drop();
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() != SocketState::Connected; }));
    Advance(100);
    EXPECT_TRUE(client_.forms.IsLoaded<ReconnectForm>());
    EXPECT_FALSE(client_.forms.Find<ReconnectForm>()->Visible()) << "loaded hidden";
    EXPECT_EQ(state().LoggedIn, False);
    EXPECT_FALSE(state().ConnectionWatchOn);
    EXPECT_FALSE(ended_);
}

TEST_F(HeartbeatTest, LostConnectionBeforeTheLoginWasAcceptedLoadsNoReconnectWindow) {
    LoopbackPeer server;
    LogIn(server);
    server.Drop();
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() != SocketState::Connected; }));
    Advance(1000);
    EXPECT_FALSE(client_.forms.IsLoaded<ReconnectForm>());
    EXPECT_TRUE(state().ConnectionWatchOn) << "the watch keeps looking";
    EXPECT_FALSE(ended_);
}

// On a new connection the reconnect login is the first message, whatever the keep-alive
// queued meanwhile; the queued message follows it.
TEST_F(HeartbeatTest, OnANewConnectionTheLoginGoesFirst) {
    LoopbackPeer server;
    LogIn(server);
    state().SeatHands[0].SeatBit = 2;
    ReconnectToServer(client_, state().LoginMessage);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() == SocketState::Connected; }));
    MainForm::TimerKeepAlive_Timer(client_);  // queued before the login step's turn
    Advance(400);
    const std::optional<WireMessage> first = server.ReceiveMessage();
    const std::optional<WireMessage> second = server.ReceiveMessage();
    ASSERT_TRUE(first && second);
    EXPECT_EQ((*first)[3], CmdRelogin);
    EXPECT_EQ((*second)[3], CmdKeepAlive);
}

// Without a connection the heartbeat's watch does not run; the client still notices that its
// lobby has gone, and ends.
TEST_F(HeartbeatTest, WithoutAConnectionTheClientEndsOnceTheLobbyIsGone) {
    struct Case {
        const char* name;
        std::string line;
    };
    const Case cases[] = {
        {"the direct connect failed", DirectLine(test::RefusingPort())},
        {"a proxy kind that connects nowhere",
         test::Line({"Lee", "x", "127.0.0.1", std::to_string(test::RefusingPort()), "R", "7"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FreshClient fresh;
        ::testing::internal::CaptureStderr();
        ASSERT_FALSE(fresh.Start(c.line));
        ::testing::internal::GetCapturedStderr();
        fresh.platform.loop().AdvanceBy(3000);  // the lobby is there: nothing happens
        fresh.lobby.Close();
        try {
            fresh.platform.loop().AdvanceBy(1100);
            ADD_FAILURE() << "still running";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.reason, "the lobby window is gone and there is no connection");
            EXPECT_NE(end.exit_code, 0);
        }
    }
}

TEST_F(HeartbeatTest, LostConnectionWithTheLobbyGoneEndsTheProgram) {
    LoopbackPeer server;
    LogIn(server);
    lobby_.Close();
    server.Drop();
    ASSERT_TRUE(Deliver([&] { return main().Winsock1.State() != SocketState::Connected; }));
    Advance(100);
    EXPECT_TRUE(ended_);
}

}  // namespace
}  // namespace hovk
