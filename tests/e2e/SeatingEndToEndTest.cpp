// The staged program at a table that fills, changes and empties: newcomers, the game start,
// players leaving or quitting, a coin shortage, the server's exit notice and a watched table.
// The scripts check the bytes on the wire and the silences; the lobby's log what the client
// told the lobby; the record's times how long the client took.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Rig.h"

namespace hovk {
namespace {

using testing::NoLaterThan;
using testing::ReadBytes;
using testing::RecordTime;
using testing::Rig;
using testing::WaitFor;
using namespace std::chrono_literals;

std::string OwnScript(const std::string& name) { return std::string(HOVK_E2E_SCRIPTS) + "/" + name; }

constexpr const char* LobbyMinimised = "received 274 minimise wparam=0xf020";

class SeatingEndToEndTest : public ::testing::Test, public Rig {
protected:
    void Start(Rig& rig, const std::string& script, const std::vector<std::string>& sets = {},
               const std::vector<std::string>& client_args = {}) {
        const int port = rig.StartServer(OwnScript(script), sets);
        ASSERT_NE(port, 0);
        std::vector<std::string> args{"--server-port", std::to_string(port)};
        args.insert(args.end(), client_args.begin(), client_args.end());
        rig.StartLobby(args);
    }

    static std::string Record(const Rig& rig) { return ReadBytes(rig.folder_.File("record")); }
    static std::string LobbyLog(const Rig& rig) { return ReadBytes(rig.folder_.File("lobby.log")); }

    // Asks the client a question through the lobby and waits for the answer: whatever the
    // client told the lobby before it took the question is in the log by then.
    static void AskAndWait(Rig& rig) {
        const int answers = Count(LobbyLog(rig), "received 1024") + Count(LobbyLog(rig), "received 1125");
        rig.Lobby("post busy");
        ASSERT_TRUE(WaitFor([&] {
            const std::string log = LobbyLog(rig);
            return Count(log, "received 1024") + Count(log, "received 1125") > answers;
        }, 30s)) << LobbyLog(rig);
    }
};

// Newcomers sit down before the first hand: the third brings the client's window forward and
// minimises the lobby, the others do not. After the newcomers the next keep-alive carries
// their stamp, so the client has taken them all when the test asks its question.
TEST_F(SeatingEndToEndTest, TheThirdNewcomerBeforeTheFirstHandMinimisesTheLobbyOnce) {
    struct Case {
        int newcomers;
        int minimises;
    };
    // The table's first showing minimises the lobby once before any newcomer comes.
    const Case cases[] = {{2, 1}, {3, 2}, {4, 2}};
    std::vector<std::unique_ptr<Rig>> rigs;
    for (const Case& c : cases) {
        std::string script =
            "accept timeout=60000\nexpect cmd=18\nsend cmd=18 p3=1 stamp=0x0101\nignore cmd=24\n";
        for (int i = 1; i <= c.newcomers; ++i) {
            const std::string n = std::to_string(i);
            script += "send cmd=20 seat=0 text@16=\"新来的" + n + "\" text@48=m" + n + " @64=01 le64@96=" + n +
                      "000 text@112=\"雀童\" text@168=guest" + n + " text@184=\"新手\" stamp=0x0102\n";
        }
        script += "expect cmd=24 stamp=0x0102 timeout=30000\nnote taken\nhold\n";
        rigs.push_back(std::make_unique<Rig>());
        Rig& rig = *rigs.back();
        testing::WriteBytes(rig.folder_.File("newcomers.script"), script);
        const int port = rig.StartServer(rig.folder_.File("newcomers.script"));
        ASSERT_NE(port, 0);
        rig.StartLobby({"--server-port", std::to_string(port)});
    }
    for (size_t i = 0; i < rigs.size(); ++i) {
        Rig& rig = *rigs[i];
        SCOPED_TRACE(std::to_string(cases[i].newcomers) + " newcomers");
        ASSERT_TRUE(WaitFor([&] { return Record(rig).find("note: taken") != std::string::npos; }, 60s))
            << Record(rig) << ReadBytes(rig.folder_.File("server.err"));
        AskAndWait(rig);
        const std::string log = LobbyLog(rig);
        EXPECT_EQ(Count(log, LobbyMinimised), cases[i].minimises) << log;
        EXPECT_EQ(Count(log, "client ended"), 0) << log;
        rig.EndLobby();  // ends the client, and with it the script's hold
        rig.ExpectScriptPassed();
    }
}

// A client the lobby minimised comes back at the game start and minimises the lobby. The
// lobby minimises it while its first login waits, then has it connect anew: the window
// messages are taken in order, so the client is minimised before the second connection.
TEST_F(SeatingEndToEndTest, AGameStartBringsAMinimisedClientBackAndMinimisesTheLobby) {
    Start(*this, "minimised-start.script");
    ASSERT_TRUE(WaitFor([&] { return RecordTime(Record(*this), 'C', {" cmd=18 "}).has_value(); }, 60s))
        << Record(*this);
    Lobby("post 274 0xF020");
    Lobby("post enter");
    ASSERT_TRUE(WaitFor([&] { return Record(*this).find("note: started") != std::string::npos; }, 60s))
        << Record(*this) << ReadBytes(folder_.File("server.err"));
    // One minimise from the table's first showing; the game start's restore sends two more
    // at once, one as the window is restored and one from the start itself, which the lobby
    // takes as one when the second arrives while the first still waits.
    ASSERT_TRUE(LobbyLogHasTimes(LobbyMinimised, 2, 30s)) << LobbyLog(*this);
    AskAndWait(*this);
    const std::string log = LobbyLog(*this);
    const size_t posted = log.find("posted 274 minimise");
    ASSERT_NE(posted, std::string::npos) << log;
    EXPECT_EQ(Count(log.substr(0, posted), LobbyMinimised), 1) << log;
    const int after = Count(log.substr(posted), LobbyMinimised);
    EXPECT_TRUE(after == 1 || after == 2) << log;
    EndLobby();
    ExpectScriptPassed();
}

// Another player leaves after a game start: the keep-alive within 6 s, the ready message when
// the 10-second countdown has run out, and not the 15-second one.
TEST_F(SeatingEndToEndTest, ADepartureBringsTheKeepAliveAndTheReadyMessageAfterTheCountdown) {
    Start(*this, "player-left.script");
    WatchProcessorWaits();
    ExpectScriptPassed(120s);
    const std::string record = Record(*this);
    const auto left = RecordTime(record, 'S', {" cmd=21 "});
    // The first keep-alive that carries the departure's stamp.
    const auto keep_alive = RecordTime(record, 'C', {" cmd=24 ", " stamp=0x5a02 "});
    const auto ready = RecordTime(record, 'C', {" cmd=16 ", " p=0,0,0,1 "});
    ASSERT_TRUE(left && keep_alive && ready) << record;
    EXPECT_TRUE(AnsweredWithin(*left, *keep_alive, NoLaterThan(6.0))) << record;
    EXPECT_GE(*ready - *left, 9.0) << record;
    EXPECT_TRUE(AnsweredWithin(*left, *ready, NoLaterThan(13.0))) << record;
    EXPECT_EQ(LobbyLog(*this).find("client ended"), std::string::npos) << "still running";
}

// The server names the own account as the one who left: the client ends at once, sends
// nothing (the script) and leaves the lobby's window alone.
TEST_F(SeatingEndToEndTest, TheOwnAccountLeavingEndsTheClient) {
    Start(*this, "player-left-own.script");
    ExpectScriptPassed();
    ASSERT_TRUE(LobbyLogHas("client ended")) << LobbyLog(*this);
    // Start-up restores the lobby's window; nothing after it does.
    EXPECT_EQ(Count(LobbyLog(*this), "received 274 restore"), 1) << LobbyLog(*this);
}

// Players quit: with another seat the highest that quits the client leaves the table after
// its notice and stays; with the own seat the highest it ends, saying why, with a status that
// tells it from the player's close. The script checks the pause and that no leave message
// comes.
TEST_F(SeatingEndToEndTest, PlayersQuitLeaveTheTableOrEndTheClient) {
    struct Case {
        const char* name;
        const char* remain;  // the seats that stay; the own seat is 1
        const char* quiet;
        bool ends;
    };
    const Case cases[] = {
        {"the opposite seat quits", "REMAIN=11", "QUIET=1950", false},
        {"the own and the right seat quit", "REMAIN=12", "QUIET=1950", false},
        {"the own seat alone quits", "REMAIN=14", "QUIET=0", true},
    };
    Rig others[2];
    Rig* rigs[] = {this, &others[0], &others[1]};
    for (int i = 0; i < 3; ++i) Start(*rigs[i], "players-quit.script", {cases[i].remain, cases[i].quiet});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        Rig& rig = *rigs[i];
        rig.ExpectScriptPassed();
        if (cases[i].ends) {
            EXPECT_TRUE(rig.LobbyLogHas("client ended with status 1")) << LobbyLog(rig);
            EXPECT_TRUE(rig.ClientSaid("hovk: the server says this player quit the table\n"));
        } else {
            AskAndWait(rig);
            EXPECT_EQ(LobbyLog(rig).find("client ended"), std::string::npos) << LobbyLog(rig);
        }
    }
}

// A coin shortage of another seat keeps the connection, open and silent (the script); then one
// of the own seat closes it, and no connection comes back within 10 s: the script's last step,
// an accept, must run out of time, and nothing before it may fail. The client stays.
TEST_F(SeatingEndToEndTest, ACoinShortageClosesTheConnectionOnlyForTheOwnSeat) {
    Start(*this, "coin-shortage.script");
    const std::optional<int> status = server_->Wait(90s);
    const std::string record = Record(*this);
    EXPECT_EQ(status, 1) << record;
    EXPECT_NE(record.find("note: closed"), std::string::npos) << record;
    // The accept is the script's last line.
    const int lines = Count(ReadBytes(OwnScript("coin-shortage.script")), "\n");
    EXPECT_EQ(Count(record, "FAILED at line"), 1) << record;
    EXPECT_NE(record.find("FAILED at line " + std::to_string(lines) + "\n"), std::string::npos) << record;
    EXPECT_NE(record.find("no client connected within the timeout"), std::string::npos) << record;
    EXPECT_EQ(record.find("connection 2 accepted"), std::string::npos) << record;
    EXPECT_EQ(LobbyLog(*this).find("client ended"), std::string::npos) << LobbyLog(*this);
}

// The server's exit notice: the leave message two seconds later, byte for byte, then nothing
// for 12 s (the scripts); once straight after the seating, once with the keep-alive and the
// ready countdown running after a departure. The client stays.
TEST_F(SeatingEndToEndTest, AnExitNoticeSendsTheLeaveMessageAndThenNothing) {
    Rig after_departure;
    Start(*this, "exit-notice.script");
    Start(after_departure, "exit-notice-after-departure.script");
    for (Rig* rig : {static_cast<Rig*>(this), &after_departure}) {
        rig->ExpectScriptPassed(90s);
        EXPECT_EQ(LobbyLog(*rig).find("client ended"), std::string::npos) << LobbyLog(*rig);
    }
}

// A watching client ends when a player leaves the watched table, with its notice.
TEST_F(SeatingEndToEndTest, ADepartureEndsWatching) {
    Start(*this, "watching-departure.script", {}, {"--watch", "100003"});
    ExpectScriptPassed();
    EXPECT_TRUE(ClientSaid("有用户退出，旁观结束！")) << ReadBytes(folder_.File("client.err"));
    EXPECT_TRUE(LobbyLogHas("client ended")) << LobbyLog(*this);
}

}  // namespace
}  // namespace hovk
