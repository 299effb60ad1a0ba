// The staged client at the practice table, left alone with a short turn time: its own
// time-out play answers every offer, the robots play on, and whole hands end in results that
// the client takes, answering with the ready message that starts the next hand. The table
// refuses nothing the client sends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Rig.h"

namespace hovk {
namespace {

using testing::ReadBytes;
using testing::WaitFor;
using namespace std::chrono_literals;

class PracticeEndToEndTest : public ::testing::Test, public testing::Rig {
protected:
    // Starts the practice table on a free port below 32768; its port, or 0.
    int StartPractice(const std::vector<std::string>& options) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int port = testing::RandomPort();
            std::vector<std::string> args{"--port", std::to_string(port), "--port-file", folder_.File("port"),
                                          "--log", folder_.File("practice.log")};
            args.insert(args.end(), options.begin(), options.end());
            ::unlink(folder_.File("port").c_str());
            server_ = std::make_unique<testing::ToolProcess>();
            server_->Start(HOVK_PRACTICE_TABLE, args, folder_.File("server.out"), folder_.File("server.err"), Env());
            if (WaitFor([&] { return !ReadBytes(folder_.File("port")).empty(); }, 5s)) return port;
            server_->Wait(1s);
        }
        return 0;
    }
    std::string Log() const { return ReadBytes(folder_.File("practice.log")); }
    bool LogHas(const std::string& text, std::chrono::milliseconds limit) const {
        return WaitFor([&] { return Log().find(text) != std::string::npos; }, limit, 200ms);
    }
};

TEST_F(PracticeEndToEndTest, LeftAloneTheClientPlaysWholeHands) {
    ASSERT_TRUE(OwnProgramFolder());
    const int port = StartPractice({"--seed", "7", "--turn-seconds", "2", "--pace-ms", "60"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});

    // The second hand starts only after the first one's results and the client's ready message.
    ASSERT_TRUE(LogHas("# hand 2,", 400s)) << Log() << ReadBytes(folder_.File("client.err"));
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

}  // namespace
}  // namespace hovk
