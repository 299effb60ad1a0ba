// The result window `Score` and the hand-list window `Hero`, and showing a hand's result.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/Client.h"
#include "platform/ControlArray.h"

namespace hovk {

// A hand's settlement, one column per seat: its lines, and below them its final score.
class ScoreForm : public Form {
public:
    ScoreForm();
    ControlArray<Image> Tou;  // portraits by seat
    ControlArray<Label> ID;   // names by seat
    // The result lines of seats 0..3, then the final-score lines of seats 0..3.
    ListBox& State(int index);
    ControlArray<Image> Image1;  // click areas over the minimise and close glyphs

private:
    std::deque<ListBox> state_;
};

// The result window's event handlers.
namespace ScoreWindow {
void Form_Load(Client& client);
// A press on the background drags the window; one on a list, a name, a portrait or a glyph
// does not reach here.
void Form_MouseDown(Client& client);
// Either glyph hides the window; its lists keep the hand.
void Image1_Click(Client& client);
}  // namespace ScoreWindow

// One row per hand since the login: its number and each seat's final score, with each seat's
// total below.
class HeroForm : public Form {
public:
    HeroForm();
    ControlArray<Image> Tou;
    ControlArray<Label> ID;
    ListBox Num;  // hand numbers
    ListBox& Grade(int seat);
    ControlArray<Label> sumScore;
    Label Label1;  // "点击查看明细"
    Label Label2;  // "输赢总分："
    ControlArray<Image> Image1;  // click areas over the minimise and close glyphs

private:
    std::deque<ListBox> grade_;
};

// The list at `index`; an index outside is the run-time error of a missing array element.
ListBox& ListElement(std::deque<ListBox>& lists, int index);

// The look both windows share: 宋体 bold, lists on light orange, names in light yellow.
namespace ResultLook {
inline constexpr Color LightYellow = RGB(255, 255, 128);
inline constexpr Color LightOrange = RGB(255, 192, 128);
inline constexpr Color Black = RGB(0, 0, 0);
FontSpec Bold(float size);
void StyleList(ListBox& list, float size);
// A transparent caption.
void StyleCaption(Label& label, Color colour, float size);
}  // namespace ResultLook

// Loaded hidden on first use.
ScoreForm& Score(Client& client);
// Loaded hidden on first use, when its load handler runs.
HeroForm& Hero(Client& client);

// The seat panel of `position` on the table (portrait, name, coins, level) and its name and
// portrait in the result and history windows, from its PlayerProfiles entry.
void FillSeatPanel(Client& client, int position);

void ShowRoundResult(Client& client);
void ShowDrawnHandResult(Client& client);
// The result window of the hand that waited for the plug-in: the drawn hand's or the settled one's.
void ShowHandResult(Client& client);

// The plug-in's prize texts and extra lines: pieces between "|"; an empty text is one empty piece.
std::vector<std::string> SplitAtBars(const std::string& text);

// Where the result windows stand: over the table picture, or in the middle of the main window.
void PlaceOverTable(Client& client, Form& form);
void CentreOnMainForm(Client& client, Form& form);

// A seat's treasure-box prize, appended to its column Score.State(seat) as an empty line, the
// pieces of its prize text and an empty line. A piece ends in eight digits of a colour: the
// last valid one colours the column, and each piece is shown without them. The prize then
// joins the seat's hand score, coins and total, and the plug-in's award is consumed. Nothing
// without a prize text.
void AppendBoxPrize(Client& client, int seat);

// After a hand's result: the ticker asks for the Start button, which is enabled, and the table
// is to be cleared before the next hand.
void AnnounceNextHand(Client& client);
// The ready countdown to the next hand, `seconds` long, shown in green in front of the table;
// nothing while watching.
void StartNextHandCountdown(Client& client, int16_t seconds);

}  // namespace hovk
