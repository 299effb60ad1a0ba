// The hand-type lines. Blank lines are written exactly: the columns of the result window are
// compared line by line with the history file, so six blanks stay six blanks.
#include "results/HandTypeLines.h"

#include "core/Client.h"
#include "results/ResultWindows.h"

namespace hovk {

namespace {

constexpr const char* Blank6 = "      ";

// Rows of a seat's settlement words.
constexpr int RowBaoAllowed = 3, RowFlags = 4, RowOutcome = 8, RowPaysAll = 9, RowOpen = 14, RowReady = 15;

constexpr int OutcomeNone = 0, OutcomeDiscard = 1, OutcomeSelfDraw = 2, OutcomeDealtIn = 3;

// The winner's hand type, or none in the "摸宝" case without leave to name it.
void AddHandType(std::vector<std::string>& lines, const FixedTable<int16_t, 101>& rows) {
    const int16_t flags = rows[RowFlags];
    const bool self_drawn = rows[RowOutcome] == OutcomeSelfDraw;
    if (!self_drawn && flags == 0)
        lines.emplace_back("穷和    ");
    else if (flags >= 8)
        lines.emplace_back("宝中宝");
    else if ((flags & 5) == 5)
        lines.emplace_back("宝夹");
    else if (flags & 2) {
        if (rows[RowBaoAllowed] & 1) lines.emplace_back("摸宝");
    } else if (flags & 4)
        lines.emplace_back(self_drawn ? "摸夹" : "夹");
    else if (flags & 1)
        lines.emplace_back(self_drawn ? "摸夹" : Blank6);
    else
        lines.emplace_back(Blank6);
}

void AddOutcome(std::vector<std::string>& lines, const FixedTable<int16_t, 101>& rows) {
    const bool plain = rows[RowFlags] == 0;
    switch (rows[RowOutcome]) {
        case OutcomeNone: lines.emplace_back(Blank6); break;
        case OutcomeDiscard: lines.emplace_back(plain ? "吃炮" : Blank6); break;
        case OutcomeSelfDraw: lines.emplace_back(plain ? "自摸" : Blank6); break;
        case OutcomeDealtIn: lines.emplace_back(rows[RowPaysAll] != 0 ? "点炮" : "放炮"); break;
        default: break;  // an outcome the client does not know leaves its column a line short
    }
}

}  // namespace

std::vector<std::string> HandTypeLines(const FixedTable<int16_t, 101>& rows, int seat, int16_t winner_seat) {
    std::vector<std::string> lines;
    const bool winner = seat == winner_seat;
    if (winner_seat == -1 || winner) {
        AddHandType(lines, rows);
    } else {
        lines.emplace_back(Blank6);
        lines.emplace_back(Blank6);
    }
    AddOutcome(lines, rows);
    lines.emplace_back(winner || rows[RowPaysAll] == 0 ? Blank6 : "包牌");
    lines.emplace_back(winner || rows[RowOpen] == 0 ? Blank6 : "开门");
    lines.emplace_back(winner || rows[RowReady] != 2 ? Blank6 : "听牌");
    lines.emplace_back("  ");
    lines.emplace_back(std::string(26, '-'));
    return lines;
}

void FillHandTypeLines(Client& client) {
    const GameState& state = client.state;
    ScoreForm& score = Score(client);
    for (int s = 0; s < 4; ++s)
        for (std::string& line : HandTypeLines(state.SettlementDetail[s], s, state.WinnerSeat))
            score.State(s).AddItem(std::move(line));
}

}  // namespace hovk
