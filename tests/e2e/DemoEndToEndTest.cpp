// ./run demo's hand left alone: the staged client against the table server playing
// demo-hand.script, with short pauses and turns. Nobody clicks, so the countdowns answer every
// own turn, and the hand must still reach its end: the opposite seat's win and every hand laid
// open, with each own answer as the script waits for it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Rig.h"

namespace hovk {
namespace {

using testing::ReadBytes;
using testing::WaitFor;
using namespace std::chrono_literals;

class DemoEndToEndTest : public ::testing::Test, public testing::Rig {
};

TEST_F(DemoEndToEndTest, LeftAloneTheDemoHandPlaysItselfToTheWin) {
    const int port = StartServer(std::string(HOVK_TOOL_SCRIPTS) + "/demo-hand.script",
                                 {"STEP=150", "TURN=03", "QUIET=200"});
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});

    // The script holds once its last empty message has gone; the client still sits there. A
    // script that failed on the way has ended by then.
    std::optional<int> ended;
    const bool held = WaitFor([&] {
        if (ReadBytes(folder_.File("record")).find("note: the table holds") != std::string::npos) return true;
        ended = server_->Wait(0ms);
        return ended.has_value();
    }, 300s, 100ms);
    ASSERT_TRUE(held && !ended) << ReadBytes(folder_.File("server.err")) << ReadBytes(folder_.File("record"));
    const std::string record = ReadBytes(folder_.File("record"));
    size_t at = 0;
    for (const char* note : {"note: the own seat passes on the chi", "note: the own seat passes on the peng",
                             "note: the own seat discards without ting", "note: the opposite seat wins",
                             "note: every hand is open"}) {
        const size_t found = record.find(note, at);
        EXPECT_NE(found, std::string::npos) << note << " (in this order)\n" << record;
        if (found != std::string::npos) at = found;
    }
    EndLobby();
    ExpectScriptPassed();
}

}  // namespace
}  // namespace hovk
