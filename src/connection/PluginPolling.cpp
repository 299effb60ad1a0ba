// The plug-in part of the heartbeat.
#include "connection/PluginPolling.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "chat/ChatInput.h"
#include "chat/ChatWindows.h"
#include "core/Rings.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"
#include "shell/HoverCards.h"
#include "turn/TurnInput.h"

namespace hovk {

namespace {

// The numbers are the ones the plug-in writes into PluginItemKind, so they must stay as they are.
// Seven or -1 matches no enumerator and is ignored.
enum class PluginItem : int16_t { SystemLine = 0, PropMessage = 1, Message = 2, PortraitClick = 3, Key = 4, PortraitHover = 5 };

// Counted in heartbeat ticks: 20 ticks of 50 ms make one second, so late ticks stretch the box
// countdown, unlike the turn countdown, which follows the clock.
constexpr int BoxTicksPerSecond = 20;

// The item's number, rounded half to even; nothing for a text that is not a number or does
// not fit 16 bits.
std::optional<int16_t> ItemNumber(const std::string& text) {
    // Only blanks are trimmed; a tab or any other stray character makes the parse fail.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    const size_t last = text.find_last_not_of(' ');
    double value = 0;
    const char* end = text.data() + last + 1;
    auto [stop, error] = std::from_chars(text.data() + first, end, value);
    // The number must fill the whole trimmed text: "12" passes, "12a" stops at the letter and is
    // refused.
    if (error != std::errc() || stop != end) return std::nullopt;
    const double rounded = std::nearbyint(value);
    // Written as a negated range test so that NaN, which from_chars accepts, is refused too. The
    // range is checked after rounding: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768 and
    // fails.
    if (!(rounded >= INT16_MIN && rounded <= INT16_MAX)) return std::nullopt;
    return static_cast<int16_t>(rounded);
}

void HandleItem(Client& client) {
    GameState& state = client.state;
    switch (static_cast<PluginItem>(state.PluginItemKind)) {
        case PluginItem::SystemLine:
            if (!state.PluginItemText.empty()) {
                ShowSystemMessage(client, state.PluginItemText);
                state.PluginItemText.clear();
            }
            break;
        case PluginItem::PropMessage:
            if (!state.PluginItemText.empty() && state.PropMessageLayout.size() == 4) {
                ShowPropMessage(client, state.PluginItemText, state.PropMessageLayout, state.PropMessageParams);
                state.PluginItemText.clear();
                state.PropMessageLayout.clear();
                state.PropMessageParams.clear();
            }
            break;
        case PluginItem::Message:
            // The copy goes into a fixed-size message, so a longer buffer would overrun it and a
            // shorter one would leave its tail unset.
            if (state.PluginOutMessage.size() == MessageSize) {
                WireMessage message;
                std::copy(state.PluginOutMessage.begin(), state.PluginOutMessage.end(), message.begin());
                QueueRawMessage(client, message);
            }
            break;
        case PluginItem::PortraitClick:
            // Seat 0, the player's own, takes no click here, while the hover below accepts it.
            if (auto seat = ItemNumber(state.PluginItemText); seat && *seat >= 1 && *seat <= 3)
                MainForm::Tou_Click(client, *seat);
            break;
        case PluginItem::Key:
            if (auto key = ItemNumber(state.PluginItemText)) MainForm::Pic1_KeyDown(client, *key, 0);
            break;
        case PluginItem::PortraitHover:
            if (auto seat = ItemNumber(state.PluginItemText); seat && *seat >= 0 && *seat <= 3)
                MainForm::Tou_MouseMove(client, *seat, 0, 0, 0, 0);
            break;
        default:
            break;
    }
}

// False when an item's handling stopped the plug-in: the rest of the part waits a tick.
bool ServeItems(Client& client) {
    GameState& state = client.state;
    PropPlugin* plugin = RunningPlugin(state);
    // Without a plug-in the answer is still true, so that a pending hand result gets its turn in
    // ServePendingResult.
    if (!plugin) return true;
    const int32_t count = plugin->CheckSendBuff();
    for (int32_t i = 0; i < count; ++i) {
        // Looked up again for each item, because handling the one before may have stopped the
        // plug-in.
        plugin = RunningPlugin(state);
        if (!plugin) return false;
        // Should GetSendBuff leave the kind untouched, -1 falls to the default case instead of
        // repeating the previous item's action.
        state.PluginItemKind = -1;
        plugin->GetSendBuff(state.PluginItemPicture, state.PluginItemText, state.PluginOutMessage,
                            state.PluginItemKind, state.PropMessageLayout, state.PropMessageParams);
        HandleItem(client);
    }
    return true;
}

// The plug-in writes the prize tables in place, whatever it answers.
int32_t AskScoreInfo(GameState& state, PropPlugin& plugin) {
    // The plug-in works on local copies that are stored back afterwards, so when it is asked again
    // on a later tick it finds what it wrote before.
    std::array<std::string, 4> texts;
    std::array<double, 4> prizes;
    PrizeAwards awards;
    for (int s = 0; s < 4; ++s) {
        texts[s] = state.BoxPrizeTexts[s];
        prizes[s] = state.BoxPrizes[s];
        for (int row = 0; row < 2; ++row) awards[row][s] = state.BoxAwards[row][s];
    }
    const int32_t answer = plugin.GetScoreInfo(texts, prizes, awards);
    for (int s = 0; s < 4; ++s) {
        state.BoxPrizeTexts[s] = std::move(texts[s]);
        state.BoxPrizes[s] = prizes[s];
        for (int row = 0; row < 2; ++row) state.BoxAwards[row][s] = std::move(awards[row][s]);
    }
    return answer;
}

// False when the rest of the part waits a tick.
bool ServePendingResult(Client& client) {
    GameState& state = client.state;
    if (!state.ResultDisplayPending) return true;
    PropPlugin* plugin = RunningPlugin(state);
    // With the plug-in gone nobody can supply prizes, so the result is shown at once, without
    // asking.
    if (!plugin) {
        state.ResultDisplayPending = False;
        ShowHandResult(client);
        return false;
    }
    if (state.BoxInfoAnnounced) {
        // Anything but 1: the prizes are not known yet; ask again next tick.
        if (AskScoreInfo(state, *plugin) != 1) return true;
        // The question is settled: with these flags down the next tick neither asks nor shows the
        // result again.
        state.BoxInfoAnnounced = False;
        state.ResultDisplayPending = False;
        state.BoxChosen = False;
        // Here the box phase takes the place of the immediate ShowHandResult; in other plug-in
        // states the result follows below.
        if (state.PropPluginState == PluginState::RunningWithBoxes) {
            StartBoxPhase(client);
            return true;
        }
    } else {
        state.ResultDisplayPending = False;
    }
    ShowHandResult(client);
    // Looked up afresh, since the plug-in may no longer be running once the result has been shown.
    if (PropPlugin* still = RunningPlugin(state)) still->InitShowNext(false);
    return true;
}

// Runs once a tick while BoxCountdownOn is set; the first 19 calls only count, the 20th takes a
// second off and updates the caption or ends the countdown.
void CountBoxSecond(Client& client) {
    GameState& state = client.state;
    if (++state.BoxCountdownTicks < BoxTicksPerSecond) return;
    state.BoxCountdownTicks = 0;
    --state.BoxCountdownSeconds;
    Label& label = client.Main().LbProp;
    const std::string seconds = std::to_string(state.BoxCountdownSeconds);
    // A choice already made ends the countdown at the next full second, leaving the caption alone.
    if (state.BoxChosen) {
        state.BoxCountdownOn = False;
    } else if (state.BoxPrizes[0] > 0 || !state.BoxAwards[1][0].empty()) {
        // The own seat chooses; when time runs out a box is chosen for it.
        label.SetCaption(seconds + "\r\n请选择一个宝箱打开");
        if (state.BoxCountdownSeconds < 1) {
            state.BoxCountdownOn = False;
            OpenBox(client, static_cast<int16_t>(std::nearbyint(client.platform.random().Rnd() * 4)));
        }
    } else {
        label.SetCaption(seconds + "\r\n请等待玩家打开宝箱");
        // The wait for another player ends with 2 seconds left, whereas the own choice runs down
        // to 0; -1 is passed in place of a box number.
        if (state.BoxCountdownSeconds <= 2) {
            state.BoxCountdownOn = False;
            OpenBox(client, -1);
        }
    }
}

}  // namespace

// The order matters: items come first, and one that stops the plug-in puts off the rest. A box
// phase begun by the pending result can have its first tick counted in the same call.
void ServePlugin(Client& client) {
    if (!ServeItems(client)) return;
    if (!ServePendingResult(client)) return;
    if (client.state.BoxCountdownOn) CountBoxSecond(client);
}

}  // namespace hovk
