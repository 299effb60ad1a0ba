// The staged client at the practice table, left alone with a short turn time: its own
// time-out play answers every offer, the robots play on, and whole hands end in results that
// the client takes, answering with the ready message that starts the next hand. The table
// refuses nothing the client sends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "PracticeRig.h"

namespace hovk {
namespace {

using testing::ReadBytes;
using testing::WaitFor;
using namespace std::chrono_literals;

class PracticeEndToEndTest : public ::testing::Test, public testing::Rig {
protected:
    int StartPractice(const std::vector<std::string>& options) { return testing::StartPractice(*this, options); }
    std::string Log() const { return testing::PracticeLog(*this); }
    bool LogHas(const std::string& text, std::chrono::milliseconds limit) const {
        return WaitFor([&] { return Log().find(text) != std::string::npos; }, limit, 200ms);
    }
};

TEST_F(PracticeEndToEndTest, LeftAloneTheClientPlaysWholeHands) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = StartPractice({"--seed", "7", "--turn-seconds", "1", "--pace-ms", "0"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});

    // The second hand starts only after the first one's results and the client's ready message.
    // Generous: a hand takes about two minutes on the release build, longer under the sanitizers.
    ASSERT_TRUE(LogHas("# hand 2,", 540s)) << Log() << ReadBytes(folder_.File("client.err"));
    const std::string log = Log();
    EXPECT_EQ(log.find("REFUSED"), std::string::npos) << log;
    EXPECT_NE(log.find("C CmdLogin(18)"), std::string::npos) << log;
    EXPECT_NE(log.find("C CmdTableState(16) seat=1 state=1"), std::string::npos) << "the ready message\n" << log;
    EXPECT_NE(log.find("S CmdHandResult(9)"), std::string::npos) << log;
    // The client answered its own turns: a discard of its own came for every offer that wanted one.
    EXPECT_NE(log.find("C CmdDiscard(2) seat=1"), std::string::npos) << log;
    const std::string history = ReadBytes(ProgramFolder() + "/info.bw");
    EXPECT_NE(history.find("[juNum:1]"), std::string::npos) << history;
}

// A table on a port in the upper half, where the kernel puts the ports it hands out: the
// client started by the lobby connects, logs in and plays the dealt hand.
TEST_F(PracticeEndToEndTest, ATableOnAPortAbove32767IsPlayed) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = testing::StartPractice(*this, {"--seed", "7", "--turn-seconds", "1", "--pace-ms", "0"}, 32768, 65535);
    ASSERT_GT(port, 32767);
    StartLobby({"--server-port", std::to_string(port)});
    ASSERT_TRUE(LogHas("C CmdDiscard(2) seat=1", 300s)) << "the client's own turn in the dealt hand\n"
                                                         << Log() << ReadBytes(folder_.File("client.err"));
    EXPECT_EQ(Log().find("REFUSED"), std::string::npos) << Log();
}

// The connection is cut in the middle of a hand. The client comes back with its reconnect
// login, the table sends again what the client had not taken, and the hand goes on to its
// result without anything refused: the client's table was whole again.
TEST_F(PracticeEndToEndTest, AConnectionCutMidHandResumesWhereTheClientStopped) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = StartPractice({"--seed", "11", "--turn-seconds", "1", "--pace-ms", "0"});
    ASSERT_NE(port, 0);
    testing::Relay relay;
    const int relay_port = relay.Start(port);
    ASSERT_NE(relay_port, 0);
    StartLobby({"--server-port", std::to_string(relay_port)});

    // Well into the first hand: the player has been asked to play twice.
    ASSERT_TRUE(WaitFor([&] { return Count(Log(), "S CmdTurn(6)") >= 2; }, 300s, 200ms)) << Log();
    relay.Cut();
    ASSERT_TRUE(WaitFor([&] { return !relay.Cutting(); }, 10s, 50ms));
    ASSERT_TRUE(LogHas("# resumed after message", 180s)) << Log() << ReadBytes(folder_.File("client.err"));
    ASSERT_TRUE(LogHas("# hand 2,", 540s)) << Log() << ReadBytes(folder_.File("client.err"));
    const std::string log = Log();
    EXPECT_EQ(log.find("REFUSED"), std::string::npos) << log;
    EXPECT_GE(relay.Connections(), 2);
    const std::string history = ReadBytes(ProgramFolder() + "/info.bw");
    EXPECT_NE(history.find("[juNum:1]"), std::string::npos) << history;
}

}  // namespace
}  // namespace hovk
