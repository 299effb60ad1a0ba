// The result and hand-list windows: the controls the table code fills and clears. Their
// layout and the result display join with the results code.
#include "results/ResultWindows.h"

#include "platform/Errors.h"

namespace hovk {

namespace {

ListBox& Element(std::deque<ListBox>& lists, int index) {
    if (index < 0 || index >= static_cast<int>(lists.size()))
        throw RuntimeError("Control array element " + std::to_string(index) + " doesn't exist", 340);
    return lists[static_cast<size_t>(index)];
}

}  // namespace

ScoreForm::ScoreForm() : Form("Score"), Tou(this, "Tou"), ID(this, "ID") {
    for (int i = 1; i <= 3; ++i) {
        Tou.Load(i).SetVisible(true);
        ID.Load(i).SetVisible(true);
    }
    for (int i = 0; i < 8; ++i) state_.emplace_back(this, "State");
}

ListBox& ScoreForm::State(int index) { return Element(state_, index); }

HeroForm::HeroForm() : Form("Hero"), Tou(this, "Tou"), ID(this, "ID"), Num(this, "Num"), sumScore(this, "sumScore") {
    SetCaption("英雄榜");
    for (int i = 1; i <= 3; ++i) {
        Tou.Load(i).SetVisible(true);
        ID.Load(i).SetVisible(true);
        sumScore.Load(i).SetVisible(true);
    }
    for (int i = 0; i < 4; ++i) grade_.emplace_back(this, "Grade");
}

ListBox& HeroForm::Grade(int seat) { return Element(grade_, seat); }

ScoreForm& Score(Client& client) {
    return client.forms.Get<ScoreForm>([] { return std::make_unique<ScoreForm>(); });
}

HeroForm& Hero(Client& client) {
    return client.forms.Get<HeroForm>([] { return std::make_unique<HeroForm>(); });
}

void ShowRoundResult(Client&) {}
void ShowDrawnHandResult(Client&) {}

}  // namespace hovk
