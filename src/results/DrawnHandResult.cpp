// A drawn hand's result once the plug-in's treasure-box phase is over: "黄  庄" in every
// column, each seat's box prize, the history, and the countdown to the next hand.
#include <string>

#include "core/SharedRoutines.h"
#include "results/HandHistory.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"

namespace hovk {

void ShowDrawnHandResult(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    ScoreForm& score = Score(client);
    HeroForm& hero = Hero(client);
    // A hand reloaded from the history since the results arrived would otherwise stay above
    // this one's lines and be archived with them.
    for (int k = 0; k < 8; ++k) score.State(k).Clear();

    state.HandInProgress = False;
    hero.Num.AddItem(PadRight(std::to_string(state.HandNumber), 12));
    for (int seat = 0; seat < 4; ++seat) {
        score.State(seat).AddItem("      黄  庄");
        state.HandScore[seat] = 0;
        AppendBoxPrize(client, seat);
        main.Cash[seat].SetCaption(NumberText(state.PlayerProfiles[seat].Coins) + "金币");
        score.State(seat + 4).AddItem("最终分：" + NumberText(state.HandScore[seat]) + "金币");
        hero.Grade(seat).AddItem(PadRight(NumberText(state.HandScore[seat]), 9) + "金币");
        hero.sumScore[seat].SetCaption(NumberText(state.TotalScore[seat]) + "金币");
    }
    // Shown where it stands over the table, without coming to the front.
    if (!state.HiddenByHideKey) {
        PlaceOverTable(client, score);
        score.Show();
    }
    SaveRoundHistory(client, state.HandNumber);

    if (state.PluginExitPending) {
        if (state.PropPluginState > PluginState::Off) StopPropPlugin(client, PluginExit::TableLeft);
        state.ResultStage = ResultPhase::None;
    } else {
        state.ResultStage = ResultPhase::Shown;
    }
    AnnounceNextHand(client);
    // As after any other result: a player's leaving held back behind the hand is taken up
    // again, and no turn is being counted down any more.
    state.HandOver = False;
    state.TurnCountdownOn = false;
    StartNextHandCountdown(client, 10);
}

}  // namespace hovk
