// The staged program watching a table (`lobby --watch 5001`) the table server restores and then
// plays live: after its login the client sends nothing but keep-alives of the watched seat, also
// after the lobby has taken it off the table and back to another; what the client shows holds
// the table still, measured by when the lobby hears of the next hand; and a table the watching
// view cannot lay ends the client with the lobby window restored.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Rig.h"

namespace hovk {
namespace {

using testing::ReadBytes;
using testing::Rig;
using testing::WaitFor;
using namespace std::chrono_literals;

std::string OwnScript(const std::string& name) { return std::string(HOVK_E2E_SCRIPTS) + "/" + name; }

class WatchEndToEndTest : public ::testing::Test, public Rig {
protected:
    // `sets` go to the script; `lobby_args` come before the watching option.
    void Watch(const std::string& script, const std::vector<std::string>& sets = {},
               std::vector<std::string> lobby_args = {}) {
        // A watched hand's result goes into the history beside the program.
        ASSERT_TRUE(OwnProgramFolder());
        const int port = StartServer(OwnScript(script), sets);
        ASSERT_NE(port, 0);
        lobby_args.insert(lobby_args.end(), {"--server-port", std::to_string(port), "--watch", "5001"});
        StartLobby(lobby_args);
    }
    std::string LobbyLog() const { return ReadBytes(folder_.File("lobby.log")); }
};

// A discard shown enlarged for a second and another seat's peng announced for two: the new hand
// written right behind them reaches the lobby no sooner than three seconds after the write.
TEST_F(WatchEndToEndTest, ADiscardAndAnotherSeatsPengHoldTheNextHandThreeSeconds) {
    Watch("watch-live-pauses.script");
    ASSERT_TRUE(WaitFor([&] { return Record().find("note: written\n") != std::string::npos; }, 120s, 20ms)) << Record();
    const auto written = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return LobbyLog().find("received 1127") != std::string::npos; }, 60s, 20ms)) << LobbyLog();
    const auto took = std::chrono::steady_clock::now() - written;
    // The record's note and the lobby's line are each seen up to a poll late.
    EXPECT_GE(took, 2900ms) << LobbyLog();
    EXPECT_EQ(LobbyLog().find("client ended"), std::string::npos) << LobbyLog();
}

// Draws to one seat beyond every slot of its row: the lobby window is restored and the client
// ends.
TEST_F(WatchEndToEndTest, AFloodOfDrawsRestoresTheLobbyAndEnds) {
    Watch("watch-draw-flood.script");
    ExpectScriptPassed(120s);
    EXPECT_TRUE(LobbyLogHas("received 274 restore wparam=0xf120", 60s)) << LobbyLog();
    EXPECT_TRUE(LobbyLogHas("client ended", 60s)) << LobbyLog();
    EXPECT_TRUE(ClientSaid("DealOrDrawTileWatching")) << ReadBytes(folder_.File("client.err"));
}

// The client watches the whole of watch-hand.script's table, its live play written far faster
// than it is shown: the script checks the login byte for byte, a keep-alive with no seat before
// the seating and with the watched seat's bit after it, and that nothing else leaves the client
// until the leaving player's notice ends it. The notice comes last, so the client got through
// all the play. The restored hand's eleven discards and five claims of other seats hold the new
// hand's start for 21 s at least; the new hand's ten discards after it take longer than the
// keep-alive's five seconds, and the new hand's reset keeps the watched seat's bit.
TEST_F(WatchEndToEndTest, AfterItsLoginAWatcherSendsNothingButKeepAlivesOfTheWatchedSeat) {
    Watch("watch-whole-hand.script");
    ASSERT_TRUE(ReachedNote("live play"));
    const auto live = std::chrono::steady_clock::now();
    ASSERT_TRUE(LobbyLogHas("received 1127", 180s)) << LobbyLog();
    // A second's room for the polls that see the note and the lobby's line.
    EXPECT_GE(std::chrono::steady_clock::now() - live, 20s) << LobbyLog();
    const size_t new_hand = Record().size();
    ExpectScriptPassed(300s);
    EXPECT_TRUE(ClientSaid("有用户退出，旁观结束！")) << ReadBytes(folder_.File("client.err"));
    EXPECT_FALSE(testing::RecordTimes(Record().substr(new_hand), 'C', {" cmd=24 "}).empty())
        << "no keep-alive during the new hand\n" << Record();
}

// The lobby's 771 between hands takes the watcher off the table and its 22 brings it back to
// another: the keep-alives after each seating carry the seat watched then (the script). The
// watcher's name is GBK on the wire, in both logins.
TEST_F(WatchEndToEndTest, ALeaveAndAReEntrySeatTheNewWatchedBit) {
    Watch("watch-reentry.script", {"USER=观战者", "CREDENTIAL=ticket-77"},
          {"--user", "观战者", "--credential", "ticket-77"});
    ASSERT_TRUE(ReachedNote("seated at 8"));
    Lobby("post connected");
    ASSERT_TRUE(LobbyLogHas("received 1024", 60s)) << "left on the lobby's order\n" << LobbyLog();
    Lobby("post enter");
    ExpectScriptPassed(180s);
    EXPECT_TRUE(ClientSaid("有用户退出，旁观结束！")) << ReadBytes(folder_.File("client.err"));
}

}  // namespace
}  // namespace hovk
