// The staged program through one scripted hand whose connection is lost at every message the
// server sends: once with half of the message written, once right after the whole of it. Each
// loss must bring the reconnect login, byte for byte, as the first message of the new
// connection, and the hand must go on from there framed from the new connection's first byte.
//
// Every server message carries a stamp of its own, so each reconnect login, which carries the
// stamp of the last message the client took, shows that the message before the loss was taken
// whole (or, cut in half, not at all) and that the messages since the previous loss were framed
// right. Each case is a slice of the hand's messages played by a client of its own, so that the
// slices run side by side and no client piles up more attempts than the reconnection allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "Rig.h"

namespace hovk {
namespace {

using testing::ReadBytes;
using testing::Rig;
using namespace std::chrono_literals;

// One step of the hand: a message the server sends (its fields, without the stamp) or, with
// `client`, a message the client must send next.
struct HandStep {
    bool client;
    const char* fields;
};

// The seating, the game start with the own seat (1) dealing, the deal, the own turn played by
// the time-out (a pass, then the discard, which the server echoes), the opposite seat's win on
// the right seat's discard, the results, the winner's hand laid open and the score details.
const std::vector<HandStep>& Hand() {
    static const std::vector<HandStep> steps{
        {false, "cmd=18 p1=0x0a p3=1"},
        {false, "cmd=3 seat=1 text@16=player1"},
        {false, "cmd=3 seat=2 text@16=robot-south"},
        {false, "cmd=3 seat=4 text@16=robot-west"},
        {false, "cmd=3 seat=8 text@16=robot-north"},
        {false, "cmd=16 p3=0"},
        {false, "cmd=20 seat=15 text@16=东方一鸣 text@48=m3 @64=01 le64@96=52000 text@168=player1 le64@226=100001 le32@234=100"},
        {false, "cmd=20 seat=2 text@16=南山客 text@48=w5 le64@96=38800 text@168=robot-south @208=01 le64@226=100002 le32@234=150"},
        {false, "cmd=20 seat=4 text@16=西门听雪 text@48=m7 @64=01 le64@96=120000 text@168=robot-west @208=01 le64@226=100003 le32@234=80"},
        {false, "cmd=20 seat=8 text@16=北斗星君 text@48=w10 le64@96=9900 text@168=robot-north le64@226=100004 le32@234=120"},
        // The rejoin ticket's bytes 01 ff 80 7f: two of them 128 or more.
        {false, "cmd=16 seat=1 p3=2 ticket=0x7f80ff01"},
        {false, "cmd=4 seat=1 p0=3 p1=5 p2=2 p3=6"},
        {false, "cmd=1 @16=\"0081 0042 0023 0045 0011 0082 0042 0024 0046 0026 0083 0027\""},
        {false, "cmd=5 seat=1 p3=0x47"},
        {false, "cmd=5 seat=2"},
        {false, "cmd=5 seat=4"},
        {false, "cmd=5 seat=8"},
        {false, "cmd=5 seat=1 p3=0x14"},
        {false, "cmd=6 seat=1 p2=1 @100=03"},
        {true, "cmd=7 seat=1 p0=1"},
        {true, "cmd=2 seat=1 p1=0 p3=0x4014 save TILE@15:1"},
        {false, "cmd=2 seat=1 p3=0x${TILE}"},
        {false, "cmd=5 seat=2"},
        {false, "cmd=2 seat=2 p3=0x86"},
        {false, "cmd=7 seat=4 p0=128 p1=0x86 p3=0x0110 p2=0x86"},
        {false, "cmd=9 seat=1 p1=1 le64@16=-3 @25=01 le64@26=-300"},
        {false, "cmd=9 seat=2 p1=0 le64@16=9 @25=00 le64@26=900"},
        {false, "cmd=9 seat=4 p1=1 le64@16=15 @24=01 @25=01 le64@26=1500"},
        {false, "cmd=9 seat=8 p1=1 le64@16=-3 @25=01 le64@26=-300"},
        {false, "cmd=15 seat=4 p3=0x85 p2=0x87 p1=0x22 p0=0x23 @16=2115430000"},
        {false, "cmd=15 seat=4 p3=0x24 p2=0x46 p1=0x46 p0=0x46"},
        {false, "cmd=15 seat=4 p3=0x27 p2=0x28 p1=0x29 p0=0x11"},
        {false, "cmd=15 seat=4 p3=0x11"},
        {false, "cmd=17 seat=1 p1=100 p3=1 @29=02 @31=01 le64@36=300 @44=02"},
        {false, "cmd=17 seat=2 p1=100 p3=1 @22=03 @28=01 le64@36=900 @44=02"},
        {false, "cmd=17 seat=4 p1=100 p3=1 @18=04 @22=01 le64@36=1500"},
        {false, "cmd=17 seat=8 p1=100 p2=1 p3=1 @28=01 le64@36=300 @44=02"},
        // The result shown and counted down: the client is ready for the next hand.
        {true, "cmd=16 seat=1 p3=1 rest=0"},
    };
    return steps;
}

// The server's messages are numbered from 1 in the order of the hand. Before the login answer
// the client may not reconnect; the game start hands out the rejoin ticket.
constexpr int LoginAnswer = 1;
constexpr int GameStart = 11;
constexpr uint32_t Ticket = 0x7f80ff01;

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// Message k's stamp: a high byte that no message of the hand leaves at offset 260 by accident.
unsigned Stamp(int k) { return 0x6100u + static_cast<unsigned>(k); }

// The reconnect login as it must be: the login the client sent first, turned into the
// reconnect login with the stamp of message k, the last the client has taken, and the ticket
// it had by then. The branch goes on at `label` when it comes.
std::string ReconnectLogin(const std::string& label, int k) {
    return "when " + label + " cmd=28 @0=${HEAD} @4=${BODY} @262=${TAIL} stamp=" + Hex(Stamp(k)) +
           " ticket=" + Hex(k >= GameStart ? Ticket : 0) + " rest=0\n";
}

// The connection is lost after message `last` came whole, and the client must come back with
// its reconnect login as the first message of the new connection. A long dispatch (the wall
// being built, the deal) may still hold messages that came before the loss; their stamps are
// not in the login yet, and the connection is lost again until they are. The messages were
// the table's: a client that dropped them would never catch up. The answer takes the client
// back; its own stamp is not one the client may keep.
std::string Reconnect(int last, int loss) {
    const std::string n = std::to_string(loss);
    std::string script = "ignore none\nlabel again" + n + "\naccept timeout=60000\nbranch timeout=60000\n" +
                         ReconnectLogin("back" + n, last);
    for (int k = last - 1; k >= LoginAnswer; --k) script += ReconnectLogin("behind" + n, k);
    return script + "label behind" + n + "\ndrop\ngoto again" + n + "\nlabel back" + n +
           "\nsend cmd=29 p3=1 stamp=0xeeee\nignore cmd=24\n";
}

// The hand, with the connection lost in the middle of each message from `first` to `last`
// and, once that message has come again whole, right after it. The client's own messages carry
// the stamp of the server's message before them.
std::string SliceScript(int first, int last) {
    std::string script =
        "accept timeout=60000\n"
        "expect cmd=18 text@16=player1 save HEAD@0:3 save BODY@4:256 save TAIL@262:6 timeout=60000\n"
        "ignore cmd=24\n";
    int k = 0;
    int losses = 0;
    for (const HandStep& step : Hand()) {
        if (step.client) {
            script += std::string("expect ") + step.fields + " stamp=" + Hex(Stamp(k)) + " timeout=60000\n";
            continue;
        }
        ++k;
        const std::string message = std::string(step.fields) + " stamp=" + Hex(Stamp(k)) + "\n";
        if (k >= first && k <= last) {
            // Before the login is accepted a lost connection is not taken up again.
            if (k > LoginAnswer) script += "queue " + message + "flush 136\nclose\n" + Reconnect(k - 1, ++losses);
            script += "send " + message + "drop\n" + Reconnect(k, ++losses);
        } else {
            script += "send " + message;
        }
    }
    return script;
}

// The messages from `first` to `last` of the hand. Three a client keep its attempts, which
// add up while the losses come faster than the reconnect window closes, well below the number
// after which it gives up.
struct Slice {
    int first;
    int last;
};
void PrintTo(const Slice& slice, std::ostream* out) { *out << slice.first << ".." << slice.last; }

std::vector<Slice> Slices() {
    int messages = 0;
    for (const HandStep& step : Hand()) messages += step.client ? 0 : 1;
    std::vector<Slice> slices;
    for (int first = 1; first <= messages; first += 3) slices.push_back({first, std::min(first + 2, messages)});
    return slices;
}

class DroppedConnectionEndToEndTest : public ::testing::TestWithParam<Slice>, public Rig {};

TEST_P(DroppedConnectionEndToEndTest, EachLossBringsTheReconnectLoginAndTheHandGoesOn) {
    const Slice slice = GetParam();
    ASSERT_TRUE(OwnProgramFolder());  // the result is archived beside the program
    // After the hand the lobby's order to leave is taken: the leave message, then the close.
    const std::string script = SliceScript(slice.first, slice.last) +
                               "note ready\nexpect cmd=16 seat=1 rest=0 timeout=60000\nexpect-close timeout=60000\n";
    testing::WriteBytes(folder_.File("slice.script"), script);
    const int port = StartServer(folder_.File("slice.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port)});
    ASSERT_TRUE(ReachedNote("ready", 240s));

    // No loss ended the client or gave the lobby its window back, which every abnormal end
    // comes with; the hand started once. Back at the table between hands, the client takes
    // the lobby's order to leave as a seated player, not as one still logging in.
    const std::string during = ReadBytes(folder_.File("lobby.log"));
    const size_t entered = during.find("received 771");
    ASSERT_NE(entered, std::string::npos) << during;
    EXPECT_EQ(Count(during.substr(entered), "wparam=0xf120"), 0) << during;
    EXPECT_EQ(Count(during, "client ended"), 0) << during;
    EXPECT_EQ(Count(during, "received 1127"), 1) << during;
    Lobby("post connected");
    EXPECT_TRUE(LobbyLogHas("received 1024", 60s)) << ReadBytes(folder_.File("lobby.log"));
    ExpectScriptPassed(120s);
    EXPECT_EQ(Count(ReadBytes(folder_.File("lobby.log")), "received 1126"), 0);
}

INSTANTIATE_TEST_SUITE_P(Hand, DroppedConnectionEndToEndTest, ::testing::ValuesIn(Slices()),
                         [](const ::testing::TestParamInfo<Slice>& info) {
                             return "Messages" + std::to_string(info.param.first) + "To" + std::to_string(info.param.last);
                         });

}  // namespace
}  // namespace hovk
