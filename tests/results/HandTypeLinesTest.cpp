// The hand-type block of each column: the winner's hand type, the outcome line and the notes
// on the other seats, from the settlement rows and the winner's seat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/HandTypeLines.h"
#include "results/ResultWindows.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

const std::string B6 = "      ";
const std::string Hyphens(26, '-');

struct Rows {
    int16_t bao_allowed = 0;  // row 3
    int16_t flags = 0;        // row 4
    int16_t outcome = 0;      // row 8
    int16_t pays_all = 0;     // row 9
    int16_t open = 0;         // row 14
    int16_t ready = 0;        // row 15
};

FixedTable<int16_t, 101> Settlement(const Rows& r) {
    FixedTable<int16_t, 101> rows{};
    rows[3] = r.bao_allowed;
    rows[4] = r.flags;
    rows[8] = r.outcome;
    rows[9] = r.pays_all;
    rows[14] = r.open;
    rows[15] = r.ready;
    return rows;
}

struct Case {
    const char* name;
    int16_t winner;
    int seat;
    Rows rows;
    // The block without its closing "  " and hyphen lines, which every block ends with.
    std::vector<std::string> lines;
};

TEST(HandTypeLinesTest, EachSeatsBlockFollowsItsRowsAndTheWinner) {
    const Case cases[] = {
        // The winner's hand type, first matching rule.
        {"plain win on a discard", 0, 0, {.flags = 0, .outcome = 1}, {"穷和    ", "吃炮", B6, B6, B6}},
        {"plain self-drawn win", 1, 1, {.flags = 0, .outcome = 2}, {B6, "自摸", B6, B6, B6}},
        {"flags 4 self-drawn", 2, 2, {.flags = 4, .outcome = 2}, {"摸夹", B6, B6, B6, B6}},
        {"flags 4 on a discard", 2, 2, {.flags = 4, .outcome = 1}, {"夹", B6, B6, B6, B6}},
        {"flags 2 with row 3 bit 0", 0, 0, {.bao_allowed = 1, .flags = 2, .outcome = 2}, {"摸宝", B6, B6, B6, B6}},
        {"flags 2 without row 3 bit 0: no hand-type line", 0, 0, {.bao_allowed = 2, .flags = 2, .outcome = 1},
         {B6, B6, B6, B6}},
        {"flags 2 wins over bit 2", 0, 0, {.bao_allowed = 1, .flags = 6, .outcome = 1}, {"摸宝", B6, B6, B6, B6}},
        {"flags 12: 宝中宝 over 夹", 3, 3, {.flags = 12, .outcome = 1}, {"宝中宝", B6, B6, B6, B6}},
        {"flags 8 and a zero outcome", 3, 3, {.flags = 8, .outcome = 0}, {"宝中宝", B6, B6, B6, B6}},
        {"flags 5", 0, 0, {.flags = 5, .outcome = 2}, {"宝夹", B6, B6, B6, B6}},
        {"flags 7", 0, 0, {.flags = 7, .outcome = 1}, {"宝夹", B6, B6, B6, B6}},
        {"flags 1 self-drawn", 0, 0, {.flags = 1, .outcome = 2}, {"摸夹", B6, B6, B6, B6}},
        {"flags 1 on a discard", 0, 0, {.flags = 1, .outcome = 1}, {B6, B6, B6, B6, B6}},
        {"flags that read negative as 16 bits", 0, 0, {.flags = -8, .outcome = 1}, {B6, B6, B6, B6, B6}},
        // The winner's notes stay blank whatever its rows say.
        {"winner's own notes", 0, 0, {.flags = 0, .outcome = 1, .pays_all = 1, .open = 1, .ready = 2},
         {"穷和    ", "吃炮", B6, B6, B6}},
        // Another seat: two blank lines, its outcome and its notes.
        {"dealt in and pays for all", 0, 1, {.flags = 3, .outcome = 3, .pays_all = 1, .open = 1, .ready = 2},
         {B6, B6, "点炮", "包牌", "开门", "听牌"}},
        {"dealt in", 0, 2, {.outcome = 3, .open = 1}, {B6, B6, "放炮", B6, "开门", B6}},
        {"a seat that was only ready", 0, 3, {.outcome = 0, .ready = 2}, {B6, B6, B6, B6, B6, "听牌"}},
        {"ready is 2 and nothing else", 0, 3, {.outcome = 0, .ready = 1}, {B6, B6, B6, B6, B6, B6}},
        {"an outcome the client does not know", 0, 1, {.outcome = 4}, {B6, B6, B6, B6, B6}},
        {"a negative outcome", 0, 0, {.flags = 4, .outcome = -1}, {"夹", B6, B6, B6}},
        // No winner recorded: every seat gets a hand type from its own flags, and its notes.
        {"no winner, plain", -1, 2, {.flags = 0, .outcome = 3, .pays_all = 2, .ready = 2},
         {"穷和    ", "点炮", "包牌", B6, "听牌"}},
        {"no winner, self-drawn flags 0", -1, 1, {.flags = 0, .outcome = 2, .open = 1}, {B6, "自摸", B6, "开门", B6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected = c.lines;
        expected.push_back("  ");
        expected.push_back(Hyphens);
        EXPECT_EQ(HandTypeLines(Settlement(c.rows), c.seat, c.winner), expected);
    }
}

struct FillHandTypeLinesTest : test::ClientTest {};

TEST_F(FillHandTypeLinesTest, EachBlockGoesBelowItsOwnColumnAndNowhereElse) {
    state().WinnerSeat = 2;
    state().SettlementDetail[2] = Settlement({.flags = 0, .outcome = 2});
    state().SettlementDetail[1] = Settlement({.outcome = 3, .pays_all = 1});
    ScoreForm& score = Score(client_);
    for (int k = 0; k < 8; ++k) score.State(k).AddItem("line " + std::to_string(k));

    FillHandTypeLines(client_);

    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        std::vector<std::string> expected = {"line " + std::to_string(s)};
        for (const std::string& line : HandTypeLines(state().SettlementDetail[s], s, 2)) expected.push_back(line);
        EXPECT_EQ(score.State(s).Items(), expected);
        EXPECT_EQ(score.State(s + 4).Items(), std::vector<std::string>{"line " + std::to_string(s + 4)});
    }
    EXPECT_EQ(score.State(1).List(3), "点炮");
    EXPECT_EQ(score.State(2).List(2), "自摸");
}

}  // namespace
}  // namespace hovk
