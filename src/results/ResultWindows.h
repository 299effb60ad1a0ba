// The result window `Score` and the hand-list window `Hero`, and showing a hand's result.
#pragma once

#include <deque>

#include "core/Client.h"
#include "platform/ControlArray.h"

namespace hovk {

class ScoreForm : public Form {
public:
    ScoreForm();
    ControlArray<Image> Tou;  // portraits by seat
    ControlArray<Label> ID;   // names by seat
    // Hand-type lines of seats 0..3, then money lines of seats 0..3.
    ListBox& State(int index);

private:
    std::deque<ListBox> state_;
};

class HeroForm : public Form {
public:
    HeroForm();
    ControlArray<Image> Tou;
    ControlArray<Label> ID;
    ListBox Num;  // hand numbers
    ListBox& Grade(int seat);
    ControlArray<Label> sumScore;

private:
    std::deque<ListBox> grade_;
};

// Loaded hidden on first use.
ScoreForm& Score(Client& client);
HeroForm& Hero(Client& client);

void ShowRoundResult(Client& client);
void ShowDrawnHandResult(Client& client);

}  // namespace hovk
