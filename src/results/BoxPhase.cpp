// The treasure-box phase after a hand: the boxes, the choice and its countdown, the glides of
// box and prize, the prize count-up's timer and the end of the phase at the next deal.
#include <algorithm>
#include <cmath>

#include "core/SharedRoutines.h"
#include "platform/Errors.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"

namespace hovk {

namespace {

constexpr int BoxesPerGroup = 5;
// Three groups of five: group g holds boxes g*5 to g*5+4, so group 1 is boxes 5 to 9.
constexpr int BoxCount = 15;
constexpr int GlideSteps = 5;
constexpr int16_t GlideStepMs = 37;
constexpr int16_t CountdownSeconds = 5;
constexpr float PromptUnitWidth = 14;
constexpr float PromptLabelHeight = 50;
constexpr const char* ChoosePrompt = "请选择一个宝箱打开";
constexpr const char* WaitPrompt = "请等待其他玩家打开宝箱";

bool HasWonBox(const GameState& state, int seat) {
    return !state.BoxAwards[0][seat].empty() || !state.BoxAwards[1][seat].empty();
}

// The plug-in loads the boxes at its start; one missing for whatever reason is made here
// rather than letting the phase stop half-way.
Image& Box(MainWindow& main, int box) {
    if (!main.ImgProp.Exists(box)) main.ImgProp.Load(box);
    return main.ImgProp[box];
}

// Hidden and disabled together, because EndBoxPhase counts a box as still in use when either flag
// is set.
void PutAway(Image& box) {
    box.SetVisible(false);
    box.SetEnabled(false);
}

// Lays out one group from the plug-in's positions, with negative sizes taken as 0. Picture and
// size are set anew each time because AnimateBoxAndPrize turns the opened box into the prize.
void ShowGroup(Client& client, int group, bool clickable) {
    const BoxInfo& info = client.state.PropBoxInfo;
    for (int i = group * BoxesPerGroup; i < (group + 1) * BoxesPerGroup; ++i) {
        Image& box = Box(client.Main(), i);
        box.Move(static_cast<float>(info.BoxPositions[i][0]), static_cast<float>(info.BoxPositions[i][1]),
                 static_cast<float>(std::max(0, info.BoxSize[0])), static_cast<float>(std::max(0, info.BoxSize[1])));
        box.SetPicture(client.state.BoxPicture);
        box.SetVisible(true);
        box.SetEnabled(clickable);
        box.ZOrder(0);
    }
}

// One of the five boxes of a group; the ends come half as often as the middle three.
int16_t RandomBoxOf(Client& client, int group) {
    // For example, a draw of 0.6 gives 2.4, rounded to 2, which in group 1 is box 7.
    return static_cast<int16_t>(group * BoxesPerGroup + std::nearbyint(client.platform.random().Rnd() * 4));
}

// Forces a plug-in timing into 1..32767: zero or a negative becomes 1, and the upper bound keeps
// the narrowing cast from overflowing.
int16_t Clamped(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, 1, 32767)); }

// Runs one of two halves on the same image. With opening -1 the box glides to the opening point
// and is hidden; with any other value the prize picture glides from that point to the seat's
// place. The seat matters only in the second half, though it must be 0 to 3 in both.
void AnimateBoxAndPrize(Client& client, int16_t box, int16_t opening, int16_t seat) {
    if (box < 0 || box >= BoxCount || seat < 0 || seat > 3) return;
    MainWindow& main = client.Main();
    const BoxInfo& info = client.state.PropBoxInfo;
    Image& image = Box(main, box);
    if (opening == -1) {
        image.SetEnabled(false);
        // Integer division finds the group's first box: box 7 gives 7 / 5 * 5 = 5, so boxes 5, 6,
        // 8 and 9 are put away.
        const int first = box / BoxesPerGroup * BoxesPerGroup;
        for (int i = first; i < first + BoxesPerGroup; ++i) {
            if (i != box && main.ImgProp.Exists(i) && main.ImgProp[i].Visible()) PutAway(main.ImgProp[i]);
        }
        // The open point is where the box's centre ends up, so half the size is taken off: a point
        // at 400 and a width of 100 give a left edge of 350.
        const float x1 = std::nearbyint(info.BoxOpenPoint[0] - std::max(0, info.BoxSize[0]) / 2.0f);
        const float y1 = std::nearbyint(info.BoxOpenPoint[1] - std::max(0, info.BoxSize[1]) / 2.0f);
        GlideControl(client, image.Left(), image.Top(), x1, y1, image);
        image.SetVisible(false);
        return;
    }
    const float width = static_cast<float>(std::max(0, info.PrizePictureSize[0]));
    const float height = static_cast<float>(std::max(0, info.PrizePictureSize[1]));
    image.Move(info.BoxOpenPoint[0] - width / 2, info.BoxOpenPoint[1] - height / 2, width, height);
    image.SetPicture(client.state.PrizePicture);
    image.SetVisible(true);
    GlideControl(client, image.Left(), image.Top(), static_cast<float>(info.SeatPrizePoints[seat][0]),
                 static_cast<float>(info.SeatPrizePoints[seat][1]), image);
}

// Ends the count-up: shows the final step, sends the prizes to their seats, and only then shows
// the hand's result. The timer was stopped by TimerProp_Timer and is not started again here.
void FinishCountUp(Client& client) {
    GameState& state = client.state;
    state.PrizeCountUpOn = False;
    state.PrizeTick = 0;
    ShowPrizeText(client, state.PrizeSteps);
    if (PropPlugin* plugin = RunningPlugin(state)) plugin->ShowGif(1, false);
    // No box of the player's own was opened, so the prizes of the other winning seats glide
    // instead; otherwise only the player's own does.
    if (state.ChosenBox[0] == -1) {
        for (int16_t s = 1; s <= 3; ++s) {
            if (state.ChosenBox[s] != -1) AnimateBoxAndPrize(client, state.ChosenBox[s], 0, s);
        }
    } else {
        AnimateBoxAndPrize(client, state.ChosenBox[0], 0, 0);
    }
    ShowHandResult(client);
    if (PropPlugin* plugin = RunningPlugin(state)) plugin->InitShowNext(false);
    PauseSeconds(client, 1);
    client.Main().LbProp.SetVisible(false);
}

}  // namespace

// Each position is computed from the start point, not from the previous one, so rounding does not
// build up: from 100 to 200 the stops are 120, 140, 160, 180 and 200. A RuntimeError on the way
// gives false and leaves the control where it had got to.
bool GlideControl(Client& client, float x0, float y0, float x1, float y1, Control& control) {
    const float step_x = (x1 - x0) / GlideSteps;
    const float step_y = (y1 - y0) / GlideSteps;
    try {
        for (int i = 1; i <= GlideSteps; ++i) {
            control.Move(x0 + static_cast<float>(i) * step_x, y0 + static_cast<float>(i) * step_y);
            WaitMilliseconds(client, GlideStepMs);
        }
    } catch (const RuntimeError&) {
        return false;
    }
    return true;
}

// Three outcomes: nobody won a box and the result is shown at once; the player won and gets a
// clickable group; or only others won and their groups are shown for watching, with the choices
// drawn here.
void StartBoxPhase(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    try {
        main.LbProp.SetCaption("");
        // -1 means no box chosen. OpenBox and FinishCountUp decide by these values whose box to
        // animate, so last hand's choices must go first.
        for (int s = 0; s < 4; ++s) state.ChosenBox[s] = -1;
        bool anyone = false;
        for (int s = 0; s < 4; ++s) anyone = anyone || HasWonBox(state, s);
        if (!anyone) {
            ShowHandResult(client);
            if (PropPlugin* plugin = RunningPlugin(state)) plugin->InitShowNext(false);
            return;
        }
        std::string prompt;
        if (HasWonBox(state, 0)) {
            if (state.PropPluginState == PluginState::RunningWithBoxes) ShowGroup(client, 0, true);
            prompt = ChoosePrompt;
        } else {
            // Groups are handed out by winner, not by seat: if only seats 1 and 3 won, they get
            // boxes 0 to 4 and 5 to 9. With at most three other winners, the groups always
            // suffice.
            int group = 0;
            for (int s = 1; s <= 3; ++s) {
                if (!HasWonBox(state, s)) continue;
                ShowGroup(client, group, false);
                state.ChosenBox[s] = RandomBoxOf(client, group);
                ++group;
            }
            prompt = WaitPrompt;
        }
        // The label is centred by hand on the plug-in's point: a prompt of 18 units is 252 wide
        // and starts 126 to the left of it.
        const float width = static_cast<float>(MeasureTextUnits(prompt)) * PromptUnitWidth;
        const BoxInfo& info = state.PropBoxInfo;
        Label& label = main.LbProp;
        label.SetAlignment(Alignment::Center);
        label.Move(static_cast<float>(info.PrizeLabelCentre[0]) - width / 2, static_cast<float>(info.PrizeLabelCentre[1]),
                   width, PromptLabelHeight);
        label.SetCaption(std::to_string(CountdownSeconds) + "\r\n" + prompt);
        label.SetForeColor(RGB(255, 0, 0));
        label.SetVisible(true);
        label.ZOrder(0);
        // Set after the layout, so that a RuntimeError above leaves the countdown's state
        // untouched.
        state.PropMessageOn = False;
        state.BoxCountdownOn = True;
        state.BoxCountdownTicks = 0;
        state.BoxCountdownSeconds = CountdownSeconds;
    } catch (const RuntimeError&) {
        // A phase that cannot be laid out is skipped; the next hand's deal ends it.
    }
}

// Opens the player's box, or with -1 the boxes drawn for the other seats, one after another. It
// then clears the chosen boxes away and starts the prize count-up, which TimerProp_Timer carries
// on and FinishCountUp ends.
void OpenBox(Client& client, int16_t box) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (box == -1) {
        for (int s = 1; s <= 3; ++s) {
            if (state.ChosenBox[s] != -1) AnimateBoxAndPrize(client, state.ChosenBox[s], -1, 0);
        }
    } else {
        state.ChosenBox[0] = box;
        AnimateBoxAndPrize(client, box, -1, 0);
    }
    for (int s = 0; s < 4; ++s) {
        const int chosen = state.ChosenBox[s];
        if (chosen >= 0 && chosen < BoxCount && main.ImgProp.Exists(chosen)) PutAway(main.ImgProp[chosen]);
    }
    if (state.PropPluginState == PluginState::RunningWithBoxes) {
        if (PropPlugin* plugin = RunningPlugin(state)) plugin->ShowGif(1, true);
    }
    // The first timing is the milliseconds between ticks, the second the number of steps. The
    // timer is enabled last, once the count-up's state is complete.
    main.TimerProp.SetInterval(Clamped(state.PropBoxInfo.PrizeTiming[0]));
    state.PrizeTick = 0;
    state.PrizeCountUpOn = True;
    state.PropMessageOn = False;
    state.PrizeSteps = Clamped(state.PropBoxInfo.PrizeTiming[1]);
    ShowPrizeText(client, -1);
    main.TimerProp.SetEnabled(true);
}

// Does its work once: further calls return at the flag until it is cleared again. The prizes and
// their texts are emptied so that none carry over into the next hand.
void EndBoxPhase(Client& client) {
    GameState& state = client.state;
    if (state.BoxPhaseEnded) return;
    state.BoxPhaseEnded = True;
    MainWindow& main = client.Main();
    for (int i = 0; i <= main.ImgProp.UBound(); ++i) {
        if (main.ImgProp.Exists(i) && (main.ImgProp[i].Visible() || main.ImgProp[i].Enabled())) PutAway(main.ImgProp[i]);
    }
    if (main.LbProp.Visible()) {
        main.LbProp.SetCaption("");
        main.LbProp.SetVisible(false);
    }
    if (PropPlugin* plugin = RunningPlugin(state)) plugin->InitShowNext(true);
    for (int s = 0; s < 4; ++s) {
        state.BoxPrizeTexts[s].clear();
        state.BoxPrizes[s] = 0;
    }
    state.BoxPrizeLines.clear();
}

namespace MainForm {

// One timer serves both the plug-in's message and the count-up, and a running count-up goes first.
// It is stopped on entry so that no tick comes in during slow work such as FinishCountUp's glides
// and pause; the branches that need another tick start it again.
void TimerProp_Timer(Client& client) {
    GameState& state = client.state;
    Timer& timer = client.Main().TimerProp;
    timer.SetEnabled(false);
    if (state.PropMessageOn && !state.PrizeCountUpOn) {
        PropMessageTick(client);
        return;
    }
    if (!state.PrizeCountUpOn) {
        timer.SetEnabled(true);
        return;
    }
    // With 3 steps, ticks 1 and 2 show their text and the third goes to FinishCountUp, which shows
    // step 3.
    ++state.PrizeTick;
    if (state.PrizeTick < state.PrizeSteps) {
        ShowPrizeText(client, state.PrizeTick);
        timer.SetEnabled(true);
        return;
    }
    FinishCountUp(client);
}

void ImgProp_Click(Client& client, int index) {
    GameState& state = client.state;
    // Without the boxes running, a click opens nothing and only clears every loaded box away.
    if (state.PropPluginState != PluginState::RunningWithBoxes) {
        MainWindow& main = client.Main();
        for (int i = 0; i <= main.ImgProp.UBound(); ++i) {
            if (main.ImgProp.Exists(i)) PutAway(main.ImgProp[i]);
        }
        return;
    }
    // Once the countdown is over the hand's prizes are counted or shown already; another
    // opening would add them to the result a second time.
    if (!state.BoxCountdownOn || state.BoxChosen) return;
    // Set before OpenBox, whose glides take time: a second click handled meanwhile is turned away
    // by the check above.
    state.BoxChosen = True;
    OpenBox(client, static_cast<int16_t>(index));
}

void Bank_Click(Client& client) {
    if (PropPlugin* plugin = RunningPlugin(client.state)) plugin->setbankstate(0);
}

// The hover picture is not among the program's pictures, so only the flag changes.
void Bank_MouseMove(Client& client) { client.state.BankHoverShown = True; }

}  // namespace MainForm

}  // namespace hovk
