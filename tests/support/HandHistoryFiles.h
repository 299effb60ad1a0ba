// Real hand histories of any length, for the tests and the benchmark of the history save: the
// result window filled as a won hand fills it (some 110 keys, 3 KiB a hand in the file), and a
// file of many such hands.
#pragma once

#include <string>

#include "core/Client.h"
#include "results/ResultWindows.h"

namespace hovk::testing {

// The result window and the seats' record as a won hand leaves them.
inline void FillResultWindowAsAWonHand(Client& client) {
    const char* const names[] = {"东方一鸣", "南山客", "西门听雪", "北斗星君"};
    for (int i = 0; i < 4; ++i) client.state.ResultSeats[i] = {names[i], std::to_string(3 + 4 * i)};
    ScoreForm& score = Score(client);
    for (int k = 0; k < 8; ++k) {
        ListBox& list = score.State(k);
        list.Clear();
        if (k >= 4) {
            list.AddItem("最终分：" + std::to_string(100 * k - 500) + "金币");
            continue;
        }
        list.AddItem("房间底金:  100");
        list.AddItem("初始金币： 50000");
        for (int j = 0; j < 16; ++j) list.AddItem("穷和    x" + std::to_string(j % 3 + 1) + "   宝中宝 +" + std::to_string(j));
        list.AddItem(std::string(26, '-'));
        list.AddItem("合计：" + std::to_string(40 * k) + "金币");
    }
    for (int i = 0; i < 4; ++i) {
        score.ID[i].SetForeColor(0x0000FF);
        score.State(i).SetForeColor(0);
    }
}

// `hands` sections, numbered 1..hands, each the section of hand 1 in `one_hand` (a history file
// holding that hand alone) under its own number.
inline std::string HistoryOfHands(const std::string& one_hand, int hands) {
    const std::string header = "[juNum:1]";
    const std::string body = one_hand.substr(one_hand.find(header) + header.size());
    std::string history;
    history.reserve((one_hand.size() + 8) * static_cast<size_t>(hands));
    for (int n = 1; n <= hands; ++n) history.append("[juNum:" + std::to_string(n) + "]").append(body);
    return history;
}

}  // namespace hovk::testing
