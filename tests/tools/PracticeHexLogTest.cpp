// The practice table's hex log: written and read back whole, refused when malformed, written by
// the program for every message each way, and the recorded session that seeds the dispatch
// fuzzer still reads as the messages it names.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "HexLog.h"
#include "support/LoopbackAddress.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace hovk::practice {
namespace {

using testing::ReadBytes;
using testing::WaitFor;

Wire Sample(int command, uint8_t fill) {
    Wire message;
    for (int i = 0; i < Wire::Size; ++i) message.bytes[i] = static_cast<uint8_t>(fill + 37 * i);
    message.Cmd(command).Seat(1);
    return message;
}

std::vector<HexLogConnection> Read(const std::string& text) {
    std::istringstream in(text);
    return ReadHexLog(in);
}

// What follows the stamp on a message line: the direction and the message in words.
std::string Words(const std::string& line) { return line.substr(line.find(' ') + 1); }

TEST(PracticeHexLog, EveryByteComesBackInItsConnection) {
    const Wire login = Sample(CmdLogin, 0x00), answer = Sample(CmdLogin, 0xff), deal = Sample(CmdDeal, 0x80);
    const std::string log = "0.000 # seed 7, turn 2 s, pace 60 ms\n"
                            "0.100 # connected\n" + HexLogEntry(150, 'C', login) + HexLogEntry(1200, 'S', answer) +
                            "2.000 # connection lost\n"
                            "3.000 # connected\n" + HexLogEntry(3001, 'S', deal);
    const std::vector<HexLogConnection> connections = Read(log);
    ASSERT_EQ(connections.size(), 2u);
    ASSERT_EQ(connections[0].size(), 2u);
    ASSERT_EQ(connections[1].size(), 1u);
    EXPECT_EQ(connections[0][0].from, 'C');
    EXPECT_EQ(connections[0][0].message.bytes, login.bytes);
    EXPECT_EQ(connections[0][0].line, "0.150 C " + login.Describe());
    EXPECT_EQ(connections[0][1].from, 'S');
    EXPECT_EQ(connections[0][1].message.bytes, answer.bytes);
    EXPECT_EQ(connections[0][1].line, "1.200 S " + answer.Describe());
    EXPECT_EQ(connections[1][0].message.bytes, deal.bytes);
}

TEST(PracticeHexLog, AMalformedLogNamesItsLine) {
    const std::string entry = HexLogEntry(0, 'S', Sample(CmdDeal, 1));
    const std::string message_line = entry.substr(0, entry.find('\n') + 1);
    const std::string hex_line = entry.substr(message_line.size());
    struct Case {
        const char* name;
        std::string log;
        const char* error;
    };
    const Case cases[] = {
        {"a digit short", message_line + hex_line.substr(0, hex_line.size() - 2) + "\n", "line 2: a message is 544 hex digits, not 543"},
        {"a digit long", message_line + "  0" + hex_line.substr(2), "line 2: a message is 544 hex digits, not 545"},
        {"not hex", message_line + "  zz" + hex_line.substr(4), "line 2: not a hex digit at byte 0"},
        {"hex after an event", "0.000 # connected\n" + hex_line, "line 2: hex digits that follow no message line"},
        {"hex twice", entry + hex_line, "line 3: hex digits that follow no message line"},
        {"a message line then another", message_line + entry, "line 1: a message line without its hex digits"},
        {"a message line at the end", entry + message_line, "line 3: a message line without its hex digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Read(c.log);
            ADD_FAILURE() << "read without an error";
        } catch (const HexLogError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

// The program, logged in to by hand: the hex log holds the login as sent and the answers as they
// came, byte for byte, and the connection's end.
TEST(PracticeHexLog, TheTableLogsEveryMessageEachWayWhole) {
    testing::TempFolder folder;
    testing::ToolProcess table;
    ASSERT_TRUE(table.Start(HOVK_PRACTICE_TABLE,
                            {"--port-file", folder.File("port"), "--log", folder.File("log"), "--hex-log",
                             folder.File("hexlog"), "--seed", "7", "--pace-ms", "0"},
                            folder.File("out"), folder.File("err")));
    ASSERT_TRUE(WaitFor([&] { return !ReadBytes(folder.File("port")).empty(); })) << ReadBytes(folder.File("err"));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const timeval limit{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address = testing::LoopbackAddress(std::atoi(ReadBytes(folder.File("port")).c_str()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    Wire login;
    login.Cmd(CmdLogin).Byte(14, 1).Raw(16, "player1", 16).Ticket(0xfedcba98);
    ASSERT_EQ(::send(fd, login.bytes.data(), Wire::Size, MSG_NOSIGNAL), Wire::Size);
    // The login answer and the seating after it.
    std::vector<Wire> got(3);
    for (Wire& message : got)
        for (size_t have = 0; have < message.bytes.size();) {
            const ssize_t n = ::recv(fd, message.bytes.data() + have, message.bytes.size() - have, 0);
            ASSERT_GT(n, 0) << "the table stopped after " << have << " bytes";
            have += static_cast<size_t>(n);
        }
    ::close(fd);
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(folder.File("hexlog")).find("# connection lost") != std::string::npos; }))
        << ReadBytes(folder.File("hexlog"));

    std::ifstream in(folder.File("hexlog"));
    const std::vector<HexLogConnection> connections = ReadHexLog(in);
    ASSERT_EQ(connections.size(), 1u);
    const HexLogConnection& session = connections[0];
    ASSERT_GT(session.size(), got.size());
    EXPECT_EQ(session[0].from, 'C');
    EXPECT_EQ(session[0].message.bytes, login.bytes);
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i + 1) + " from the table");
        EXPECT_EQ(session[1 + i].from, 'S');
        EXPECT_EQ(session[1 + i].message.bytes, got[i].bytes) << session[1 + i].line;
    }
    // The readable log keeps its lines: the hex log only adds the bytes to the same words.
    const std::string readable = ReadBytes(folder.File("log"));
    for (const HexLogMessage& m : session) EXPECT_NE(readable.find(Words(m.line)), std::string::npos) << m.line;
}

// The session the dispatch fuzzer's seeds are cut from: still readable, every line naming the
// message its bytes hold, and a whole hand in it. Remade by the script beside it.
TEST(PracticeHexLog, TheRecordedSessionReadsAsTheMessagesItNames) {
    std::ifstream in(HOVK_DISPATCH_SEEDS "/practice-table.hexlog");
    ASSERT_TRUE(in);
    const std::vector<HexLogConnection> connections = ReadHexLog(in);
    ASSERT_FALSE(connections.empty());
    ASSERT_FALSE(connections[0].empty());
    EXPECT_EQ(connections[0][0].message.Command(), CmdLogin) << connections[0][0].line;
    bool result = false;
    for (const HexLogConnection& connection : connections)
        for (const HexLogMessage& m : connection) {
            EXPECT_EQ(Words(m.line), std::string(1, m.from) + " " + m.message.Describe());
            result = result || (m.from == 'S' && m.message.Command() == CmdHandResult);
        }
    EXPECT_TRUE(result) << "no hand played to its result";
}

}  // namespace
}  // namespace hovk::practice
