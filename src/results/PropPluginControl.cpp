// The plug-in's stop; its start, the prop messages and the box phase join with the results code.
#include "results/PropPluginControl.h"

namespace hovk {

// No plug-in file is shipped: the table goes on without one.
bool StartPropPlugin(Client& client) {
    client.state.PropPluginState = PluginState::Unavailable;
    return false;
}

void StopPropPlugin(Client& client, PluginExit mode) {
    GameState& state = client.state;
    if (state.PropPluginState <= PluginState::Off) return;
    if (state.PropPluginObject) state.PropPluginObject->InitExit(static_cast<int16_t>(mode));
    state.PropPluginState = PluginState::Off;
    state.PluginPollOn = False;
    state.BoxCountdownOn = False;
    // At shut-down the main window may be gone already.
    if (MainWindow* main = client.forms.Find<MainWindow>()) {
        main->LbProp.SetCaption("");
        main->LbProp.SetVisible(false);
    }
}

void StartBoxPhase(Client&) {}
void OpenBox(Client&, int16_t) {}
void EndBoxPhase(Client&) {}

namespace MainForm {
void TimerProp_Timer(Client&) {}
void ImgProp_Click(Client&, int) {}
void Bank_Click(Client&) {}
void Bank_MouseMove(Client&) {}
}  // namespace MainForm

}  // namespace hovk
