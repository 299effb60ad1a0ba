// The table's prop label as the prize count-up and as the plug-in's own messages, and the
// display width both size it by.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "chat/ChatWindows.h"
#include "chat/IncomingChat.h"
#include "core/SharedRoutines.h"
#include "platform/Text.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"

namespace hovk {

namespace {

// Label width allowed per text unit, as MeasureTextUnits counts them.
constexpr int PixelsPerUnit = 14;
constexpr int HistoryWidth = 44;
const std::string Coins = "金币";

// The plug-in's prizes are not to be trusted: one that is not a number counts nothing.
double SeatPrize(const GameState& state, int seat) {
    // Infinities count as 0 too, which keeps the increments, the sums and the label width finite.
    const double prize = state.BoxPrizes[seat];
    return std::isfinite(prize) ? prize : 0;
}

// Scrolls so that the newest line is in view; the count is checked because an empty list has no
// last row to scroll to.
void AddHistoryLine(Client& client, const std::string& line) {
    ListBox& history = Talk(client).Text1;
    AddWrappedLines(history, line, HistoryWidth);
    if (history.ListCount() > 0) history.SetTopIndex(history.ListCount() - 1);
}

// The break goes before a line and not after it, so the text never ends in an empty row.
void AppendLine(std::string& text, const std::string& line) {
    if (!text.empty()) text += "\r\n";
    text += line;
}

// Has to run before the first count-up step: it zeroes the running amounts and sets the
// increments, names and digit width that CountUpText and FinalText read.
void LayOutPrizeLabel(Client& client) {
    GameState& state = client.state;
    auto& count_up = state.PrizeCountUp;
    // A count-up of no steps would divide by zero; the box phase keeps it at one or more.
    const int steps = std::max<int>(state.PrizeSteps, 1);
    int name_units = 0;
    for (int s = 0; s < 4; ++s) {
        count_up.PrizeIncrements[s] = 0;
        count_up.PrizeRunning[s] = 0;
        state.PrizeNames[s] = state.BoxAwards[0][s];
        name_units = std::max(name_units, MeasureTextUnits(state.PrizeNames[s]));
    }
    count_up.PrizeNameUnits = static_cast<int16_t>(std::min(name_units, 32767));

    int lines = 0;
    int widest_extra = 0;
    double largest = 0;
    for (int s = 0; s < 4; ++s) {
        const double prize = SeatPrize(state, s);
        if (prize > 0) {
            largest = std::max(largest, prize);
            // A prize of 100 over 20 steps adds 5 per step.
            count_up.PrizeIncrements[s] = static_cast<float>(prize / steps);
            lines += 2;
        }
        if (!state.BoxAwards[1][s].empty()) {
            for (const std::string& piece : SplitAtBars(state.BoxAwards[1][s])) {
                widest_extra = std::max(widest_extra, MeasureTextUnits(piece));
                ++lines;
            }
        }
    }
    // A prize reserves two lines and each extra piece one. One prize alone makes 2 and gets the
    // minimum height of 50; with two extra pieces it makes 4 and gets 120.
    const int height = lines >= 3 ? lines * 30 : 50;
    count_up.PrizeDigits = static_cast<int16_t>(std::min<size_t>(NumberText(largest).size(), 32767));
    const int prize_units = count_up.PrizeDigits + count_up.PrizeNameUnits;
    // The 4 added units equal the width of the coin word. Names of 8 units and 4 digits give (12 +
    // 4) * 14 = 224 pixels; an extra line of 20 units would raise that to 336.
    const int width = (std::max(prize_units, widest_extra) + 4) * PixelsPerUnit;

    Label& label = client.Main().LbProp;
    label.SetCaption("");
    // The first coordinate is the middle of the label, so half the width is taken off; the second
    // is used as the top edge.
    label.Move(state.PropBoxInfo.PrizeLabelCentre[0] - width / 2.0f,
               static_cast<float>(state.PropBoxInfo.PrizeLabelCentre[1]), static_cast<float>(width),
               static_cast<float>(height));
    label.SetAlignment(Alignment::Center);
    label.SetForeColor(RGB(255, 255, 0));
    label.SetVisible(true);
    label.ZOrder(0);
}

// Only the prize lines count up; extra lines wait for the final amounts.
std::string CountUpText(GameState& state) {
    // Each amount is shown before its increment is added, so 100 in 4 steps reads 0, 25, 50, 75,
    // and FinalText supplies the 100. Progress follows the number of calls, not the step number.
    auto& count_up = state.PrizeCountUp;
    std::string text;
    for (int s = 0; s < 4; ++s) {
        if (SeatPrize(state, s) == 0) continue;
        const std::string amount = NumberText(std::nearbyint(count_up.PrizeRunning[s]));
        AppendLine(text, state.PrizeNames[s] + PadRight(amount, count_up.PrizeDigits) + Coins);
        count_up.PrizeRunning[s] += count_up.PrizeIncrements[s];
    }
    return text;
}

// The history names the coins once, on the first line; the label on every prize line.
std::string FinalText(Client& client) {
    // Uses the prizes themselves and not the running sums, so rounding in the float increments
    // never reaches the final amounts.
    GameState& state = client.state;
    std::string text;
    for (int s = 0; s < 4; ++s) {
        if (const double prize = SeatPrize(state, s); prize != 0) {
            const std::string line = state.PrizeNames[s] + PadRight(NumberText(prize), state.PrizeCountUp.PrizeDigits);
            // Must come before AppendLine, which makes `text` non-empty and would lose the coin
            // word in the history.
            AddHistoryLine(client, text.empty() ? line + Coins : line);
            AppendLine(text, line + Coins);
        }
        if (!state.BoxAwards[1][s].empty()) {
            state.BoxPrizeLines = SplitAtBars(state.BoxAwards[1][s]);
            for (const std::string& piece : state.BoxPrizeLines) {
                AppendLine(text, piece);
                AddHistoryLine(client, piece);
            }
        }
    }
    state.BoxPrizeLines.clear();
    std::string ticker = text;
    // Each "\r\n" becomes one space, since the ticker takes a single line; the label keeps the
    // breaks.
    std::replace(ticker.begin(), ticker.end(), '\r', ' ');
    ticker.erase(std::remove(ticker.begin(), ticker.end(), '\n'), ticker.end());
    PushTickerLine(client, ticker);
    return text;
}

}  // namespace

// "A金币" measures 1 + 2 + 2 = 5. The walk goes by whole UTF-8 characters, because counting bytes
// would make Chinese names too wide.
int MeasureTextUnits(const std::string& text) {
    int units = 0;
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = Utf8CharLength(text, pos);
        units += IsSingleByteChar(std::string_view(text).substr(pos, length)) ? 1 : 2;
        pos += length;
    }
    return units;
}

void ShowPrizeText(Client& client, int16_t step) {
    if (step < 0) {
        LayOutPrizeLabel(client);
        return;
    }
    // Each call at or past PrizeSteps writes the history and the ticker again, so make the final
    // call once per count-up.
    const std::string text = step < client.state.PrizeSteps ? CountUpText(client.state) : FinalText(client);
    Label& label = client.Main().LbProp;
    label.SetCaption(text);
    label.ZOrder(0);
}

void ShowPropMessage(Client& client, const std::string& text, const std::vector<int32_t>& layout,
                     const std::vector<int32_t>& params) {
    // A message with the wrong number of values is dropped before the label is touched.
    if (layout.size() != 4 || params.size() != 5) return;
    GameState& state = client.state;
    MainWindow& main = client.Main();
    Label& label = main.LbProp;
    // Hidden while it changes, so that no half-updated label shows.
    label.SetVisible(false);
    label.Move(static_cast<float>(layout[2]), static_cast<float>(layout[3]), static_cast<float>(std::max(layout[0], 0)),
               static_cast<float>(std::max(layout[1], 0)));
    label.SetFontSize(static_cast<float>(std::clamp(params[2], 6, 72)));
    // A colour out of range keeps the label's present one, while an unknown alignment falls back
    // to left.
    if (params[3] >= 0 && params[3] <= 0xFFFFFF) label.SetForeColor(static_cast<Color>(params[3]));
    label.SetAlignment(params[4] >= 0 && params[4] <= 2 ? static_cast<Alignment>(params[4]) : Alignment::Left);
    label.SetCaption(text);
    label.SetVisible(true);
    label.ZOrder(0);

    // With an interval or tick count below 1 the message is shown but no timer is started for it
    // here.
    if (params[0] >= 1 && params[1] >= 1) {
        main.TimerProp.SetInterval(params[0]);
        state.PropMessageTickLimit = static_cast<int16_t>(std::min(params[1], 32767));
        state.PropMessageTicks = 0;
        state.PropMessageOn = True;
        main.TimerProp.SetEnabled(true);
    }
}

void PropMessageTick(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    // Counts first and compares after: with a limit of 3 the message survives two ticks and goes
    // on the third.
    ++state.PropMessageTicks;
    if (state.PropMessageTicks >= state.PropMessageTickLimit) {
        main.LbProp.SetCaption("");
        main.LbProp.SetVisible(false);
        state.PropMessageTicks = 0;
        state.PropMessageOn = False;
        main.TimerProp.SetEnabled(false);
    } else {
        main.TimerProp.SetEnabled(true);
    }
}

}  // namespace hovk
