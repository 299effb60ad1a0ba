// The staged program at the end of a hand: a won hand settled and shown, two drawn hands, each
// followed by the countdown to the ready message; the history file beside the program holds
// each hand's result window line for line, leaving the table on the lobby's order deletes it,
// and what a killed run left is kept apart from the next run's history. Each test runs the
// client from a program folder of its own, so the history files of tests running side by side
// stay apart.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HistoryFile.h"
#include "Rig.h"
#include "platform/ProfileStrings.h"
#include "platform/Text.h"

namespace hovk {
namespace {

using testing::NoLaterThan;
using testing::ReadBytes;
using testing::RecordTimes;
using testing::SectionLines;
using testing::WaitFor;
using namespace std::chrono_literals;

std::string OwnScript(const std::string& name) { return std::string(HOVK_E2E_SCRIPTS) + "/" + name; }

// The section of a hand as the history file should hold it: the four seats' names and portraits
// (own, left, opposite, right, from seating.inc), the eight lists line by line, the name
// colours and the list colours.
std::vector<std::string> ExpectedSection(const std::vector<std::vector<std::string>>& lists,
                                         const std::vector<long>& name_colours) {
    const char* names[4] = {"东方一鸣", "北斗星君", "西门听雪", "南山客"};
    // m3, w10, m7, w5: the men's portraits first, then the women's.
    const char* portraits[4] = {"2", "19", "6", "14"};
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) {
        const std::string seat = "( " + std::to_string(i) + " )";
        lines.push_back("name" + seat + "=" + names[i]);
        lines.push_back("PicIndex" + seat + "=" + portraits[i]);
    }
    for (size_t k = 0; k < lists.size(); ++k) {
        const std::string count = "count( " + std::to_string(k) + " )";
        lines.push_back(count + "=" + std::to_string(lists[k].size()));
        for (size_t j = 0; j < lists[k].size(); ++j) lines.push_back(count + "( " + std::to_string(j) + " )=" + lists[k][j]);
    }
    for (int i = 0; i < 4; ++i) lines.push_back("count( " + std::to_string(i) + " ) IDColor=" + std::to_string(name_colours[i]));
    for (int i = 0; i < 4; ++i) lines.push_back("count( " + std::to_string(i) + " ) ForeColor=0");
    return lines;
}

// Compares line by line, so that a failure names the first lines that differ.
void ExpectSameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const std::string got = i < actual.size() ? actual[i] : "(none)";
        const std::string want = i < expected.size() ? expected[i] : "(none)";
        EXPECT_EQ(got, want) << "line " << i + 1 << " of the section";
    }
}

class ResultEndToEndTest : public ::testing::Test, public testing::Rig {
protected:
    void SetUp() override { ASSERT_TRUE(OwnProgramFolder()); }

    void Start(const std::string& script) {
        const int port = StartServer(OwnScript(script));
        ASSERT_NE(port, 0);
        StartLobby({"--server-port", std::to_string(port)});
        WatchProcessorWaits();
    }

    std::string HistoryFile() const { return ProgramFolder() + "/info.bw"; }

    // The lobby orders the leave: the script sees the leave message and the close, and the
    // history file goes.
    void LeaveOnTheLobbysOrder() {
        Lobby("post connected");
        ExpectScriptPassed(90s);
        EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(HistoryFile()); }, 30s)) << "the history file stays";
    }
};

const std::string Blanks6 = "      ";
const std::string Hyphens26(26, '-');
const std::string Hyphens30(30, '-');

// A won hand: the opposite seat wins on the right seat's discard, on a closed wait, at a table
// of coins with the dice and the wealth multiplier on; the own seat deals and was ready, the
// left and right hands were open. The result window comes at the fourth score detail, and the
// ready message when its 15-second countdown has run out.
TEST_F(ResultEndToEndTest, AWonHandIsArchivedAndTheReadyFollowsTheCountdown) {
    Start("won-hand.script");
    ASSERT_TRUE(ReachedNote("ready"));

    const auto detail_and_ready = LastDetailAndReady();
    ASSERT_TRUE(detail_and_ready);
    const auto [detail, ready] = *detail_and_ready;
    EXPECT_GE(ready - detail, 14.0) << Record();
    EXPECT_TRUE(AnsweredWithin(detail, ready, NoLaterThan(19.0))) << Record();

    // Columns: own, left, opposite (the winner), right (dealt in).
    const std::vector<std::vector<std::string>> lists = {
        {"房间底金:  100", "初始金币： 52000", " ", "庄家",
         Blanks6, Blanks6, Blanks6, Blanks6, Blanks6, "听牌", "  ", Hyphens26, Hyphens30,
         "小计:-300金币", "骰子加倍 ×8", "财富加倍 ×80", " ",
         "胡牌总分：-3金币", "", "", "    ", "最终分：-300金币"},
        {"房间底金:  100", "初始金币： 9900", " ", " ",
         Blanks6, Blanks6, Blanks6, Blanks6, "开门", Blanks6, "  ", Hyphens26, Hyphens30,
         "小计:-300金币", "骰子加倍 ×8", "财富加倍 ×80", " ",
         "胡牌总分：-3金币", "", "", "    ", "最终分：-300金币"},
        {"房间底金:  100", "初始金币： 120000", " ", " ",
         "夹", Blanks6, Blanks6, Blanks6, Blanks6, "  ", Hyphens26, Hyphens30,
         "小计:1500金币", "骰子加倍 ×8", "财富加倍 ×80", " ",
         "胡牌总分：15金币", "", "灵活封顶", "海底捞月", "最终分：1500金币"},
        {"房间底金:  100", "初始金币： 38800", " ", " ",
         Blanks6, Blanks6, "放炮", Blanks6, "开门", Blanks6, "  ", Hyphens26, Hyphens30,
         "小计:-900金币", "骰子加倍 ×8", "财富加倍 ×80", " ",
         "胡牌总分：-9金币", "", "", "    ", "最终分：-900金币"},
        {"最终分：-300金币"},
        {"最终分：-300金币"},
        {"最终分：1500金币"},
        {"最终分：-900金币"},
    };
    // The winner's name in blue, the others' in red.
    const std::vector<long> name_colours = {255, 255, 0xFF0000, 255};
    const std::string file = ReadBytes(HistoryFile());
    ExpectSameLines(SectionLines(file, "juNum:1"), ExpectedSection(lists, name_colours));
    EXPECT_EQ(file.find("[juNum:2]"), std::string::npos);

    LeaveOnTheLobbysOrder();
}

// Two drawn hands: each shows "黄  庄" in every column at the fourth hand result, its 10-second
// countdown brings the ready message, and the ready brings the next hand. The second hand's
// save leaves the first hand's section as it was.
TEST_F(ResultEndToEndTest, TwoDrawnHandsAreArchivedAndEachReadyFollowsTheCountdown) {
    Start("drawn-hand.script");
    ASSERT_TRUE(ReachedNote("first ready"));
    const std::string first_file = ReadBytes(HistoryFile());
    ASSERT_TRUE(ReachedNote("second ready"));
    const std::string file = ReadBytes(HistoryFile());

    const std::string record = Record();
    const std::vector<double> results = RecordTimes(record, 'S', {" cmd=9 "});
    const std::vector<double> ready = RecordTimes(record, 'C', {" cmd=16 ", " p=0,0,0,1 "});
    ASSERT_EQ(results.size(), 8u) << record;
    ASSERT_EQ(ready.size(), 2u) << record;
    for (int hand = 0; hand < 2; ++hand) {
        SCOPED_TRACE("hand " + std::to_string(hand + 1));
        const double result = results[static_cast<size_t>(4 * hand + 3)], readied = ready[static_cast<size_t>(hand)];
        EXPECT_GE(readied - result, 9.0) << record;
        EXPECT_TRUE(AnsweredWithin(result, readied, NoLaterThan(14.0))) << record;
    }

    const std::string drawn = Blanks6 + "黄  庄";
    const std::vector<std::vector<std::string>> lists = {{drawn}, {drawn}, {drawn}, {drawn}, {}, {}, {}, {}};
    const std::vector<long> red = {255, 255, 255, 255};
    for (const char* section : {"juNum:1", "juNum:2"}) {
        SCOPED_TRACE(section);
        ExpectSameLines(SectionLines(file, section), ExpectedSection(lists, red));
        // Read back, the line loses its leading blanks and keeps the inner ones.
        EXPECT_EQ(GbkToUtf8(GetProfileString(HistoryFile(), section, "count( 2 )( 0 )")), "黄  庄");
    }
    EXPECT_EQ(SectionLines(first_file, "juNum:1"), SectionLines(file, "juNum:1"));

    LeaveOnTheLobbysOrder();
}

// A run killed after saving two hands leaves its history behind, and a kill inside a rewrite
// leaves the rewrite's temporary file. The next run keeps that history whole under another name,
// removes the temporary file, and its login's first hand begins a history of its own rather than
// taking the place of the killed run's first hand beside its second.
TEST_F(ResultEndToEndTest, AKilledRunsHistoryIsKeptWholeApartFromTheNextLogins) {
    // The last key of a section: the section is saved whole.
    const auto saved_whole = [](const std::string& file, const std::string& section) {
        const std::vector<std::string> lines = SectionLines(file, section);
        return !lines.empty() && lines.back().starts_with("count( 3 ) ForeColor=");
    };
    Start("killed-run.script");
    ASSERT_TRUE(ReachedNote("second drawn"));
    std::string killed_run;
    ASSERT_TRUE(WaitFor([&] { return saved_whole(killed_run = ReadBytes(HistoryFile()), "juNum:2"); }, 60s)) << killed_run;
    ASSERT_TRUE(saved_whole(killed_run, "juNum:1")) << killed_run;
    const pid_t client = ClientPid();
    ASSERT_GT(client, 0);
    ASSERT_EQ(::kill(client, SIGKILL), 0);
    ASSERT_TRUE(LobbyLogHas("client killed by signal 9"));
    const std::string leftover = ProgramFolder() + "/.info.bw.AbC123";
    testing::WriteBytes(leftover, killed_run);

    Start("killed-run.script");
    EXPECT_TRUE(ClientSaid("hovk: the hand history " + HistoryFile() + " was left by an earlier run: it is kept as " +
                           HistoryFile() + ".1, and a new history begins\n"))
        << ReadBytes(folder_.File("client.err"));
    EXPECT_EQ(ReadBytes(HistoryFile() + ".1"), killed_run);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    // The new login's first hand, once the history it began holds it.
    ASSERT_TRUE(ReachedNote("first drawn"));
    std::string file;
    ASSERT_TRUE(WaitFor([&] { return saved_whole(file = ReadBytes(HistoryFile()), "juNum:1"); }, 60s)) << file;
    EXPECT_EQ(file.find("[juNum:1]"), 0u) << file;
    EXPECT_EQ(file.find("[juNum:2]"), std::string::npos) << "the killed run's second hand is in the new history";
}

// With every name up to info.bw.999 taken, the killed run's history cannot be set aside: it
// stays byte for byte through the next run's hands and its leave, which go into no file and are
// each said once.
TEST_F(ResultEndToEndTest, AHistoryThatCannotBeSetAsideIsNeitherWrittenIntoNorDeleted) {
    const std::string earlier = "[juNum:1]\r\nname( 0 )=earlier run\r\n[juNum:2]\r\nname( 0 )=earlier run\r\n";
    testing::WriteBytes(HistoryFile(), earlier);
    for (int n = 1; n <= 999; ++n) testing::WriteBytes(HistoryFile() + "." + std::to_string(n), "run " + std::to_string(n));

    Start("killed-run.script");
    const std::string why = " was left by an earlier run and cannot be set aside: File exists\n";
    EXPECT_TRUE(ClientSaid("hovk: the hand history " + HistoryFile() + why)) << ReadBytes(folder_.File("client.err"));
    ASSERT_TRUE(ReachedNote("second drawn"));
    for (const char* hand : {"1", "2"})
        EXPECT_TRUE(ClientSaid("hovk: hand " + std::string(hand) + " is not saved in the history: " + HistoryFile() + why))
            << ReadBytes(folder_.File("client.err"));
    Lobby("post connected");
    ExpectScriptPassed(90s);

    const std::vector<std::string> lines = ProgramLines();
    const std::string file = HistoryFile();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&file](const std::string& line) { return line.find(file) != std::string::npos; }), 3)
        << ReadBytes(folder_.File("client.err"));
    EXPECT_EQ(ReadBytes(HistoryFile()), earlier);
    EXPECT_FALSE(std::filesystem::exists(HistoryFile() + ".1000"));
}

}  // namespace
}  // namespace hovk
