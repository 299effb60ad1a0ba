// The result window and the hand-list window: the controls the table code fills and clears.
// The result display joins with the results code; the hand-list window is laid out with the
// hand history.
#include "results/ResultWindows.h"

#include "platform/Errors.h"

namespace hovk {

ListBox& ListElement(std::deque<ListBox>& lists, int index) {
    if (index < 0 || index >= static_cast<int>(lists.size()))
        throw RuntimeError("Control array element " + std::to_string(index) + " doesn't exist", 340);
    return lists[static_cast<size_t>(index)];
}

ScoreForm::ScoreForm() : Form("Score"), Tou(this, "Tou"), ID(this, "ID") {
    for (int i = 1; i <= 3; ++i) {
        Tou.Load(i).SetVisible(true);
        ID.Load(i).SetVisible(true);
    }
    for (int i = 0; i < 8; ++i) state_.emplace_back(this, "State");
}

ListBox& ScoreForm::State(int index) { return ListElement(state_, index); }

ScoreForm& Score(Client& client) {
    return client.forms.Get<ScoreForm>([] { return std::make_unique<ScoreForm>(); });
}

void ShowRoundResult(Client&) {}
void ShowDrawnHandResult(Client&) {}

}  // namespace hovk
