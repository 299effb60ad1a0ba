// The main window's keys. The heartbeat also presses F1 on the table when the time-outs reach
// their limit, and the plug-in may press a key there; neither goes through the window's preview.
#include "turn/TableKeys.h"

#include <functional>

#include "chat/ChatWindows.h"
#include "core/LobbyWindow.h"
#include "media/VosSet.h"
#include "platform/Keys.h"
#include "results/ResultWindows.h"
#include "shell/ShellForms.h"
#include "turn/TurnInput.h"

namespace hovk {

namespace {

bool IsPluginKey(int16_t key_code) { return key_code >= Key::F1 && key_code <= Key::F6; }

// From now on the game plays itself in the background: every turn offer runs out at once and
// the time-out play takes it, until the window is restored.
void HideGame(Client& client) {
    GameState& state = client.state;
    state.HiddenByHideKey = True;
    client.forms.HideIfLoaded<InformationForm>();
    client.forms.HideIfLoaded<TalkForm>();
    client.forms.HideIfLoaded<VosSetForm>();
    client.forms.HideIfLoaded<FrmExitForm>();
    client.forms.HideIfLoaded<HeroForm>();
    client.forms.HideIfLoaded<ScoreForm>();
    state.TurnTimeLimit = 0;
    client.Main().SetWindowState(WindowState::Minimized);
    MinimizeLobbyWindow(client);
}

// Alt then C, with no other key between, opens the chat history.
void FollowTalkHotkey(Client& client, int16_t key_code) {
    if (TalkHotkeyCompleted(client, key_code)) OpenChatHistory(client);
}

// Runs a step of a handler whose failing steps are skipped.
void SkippingFailure(const std::function<void()>& step) {
    try {
        step();
    } catch (const RuntimeError&) {
    }
}

}  // namespace

namespace MainForm {

void Form_KeyDown(Client& client, int16_t key_code, int16_t) {
    GameState& state = client.state;
    if (key_code != Key::F1 && state.ChatHasFocus) return;
    PropPlugin* plugin = RunningPlugin(state);
    if (plugin && IsPluginKey(key_code)) plugin->SetKeyDown(key_code);
}

void Chat_KeyDown(Client& client, int16_t key_code, int16_t) {
    if (PropPlugin* plugin = RunningPlugin(client.state); plugin && IsPluginKey(key_code)) plugin->SetKeyDown(key_code);
    if (key_code == Key::F1) HideGame(client);
}

void Chat_GotFocus(Client& client) { client.state.ChatHasFocus = True; }
void Chat_LostFocus(Client& client) { client.state.ChatHasFocus = False; }

void Pic1_KeyDown(Client& client, int16_t key_code, int16_t) {
    if (key_code == Key::F1) HideGame(client);
    if (key_code == Key::Escape) {
        if (PropPlugin* plugin = RunningPlugin(client.state)) plugin->setbankstate(2);
        ToggleQuitDialog(client);
        return;
    }
    FollowTalkHotkey(client, key_code);
}

void Pic2_KeyDown(Client& client, int16_t key_code, int16_t) {
    if (key_code == Key::F1) SkippingFailure([&] { HideGame(client); });
    if (key_code == Key::Escape) {
        SkippingFailure([&] { ToggleQuitDialog(client); });
        return;
    }
    SkippingFailure([&] { FollowTalkHotkey(client, key_code); });
    SkippingFailure([&] { client.Main().Chat.SetFocus(); });
}

}  // namespace MainForm

void WireKeys(Client& client) {
    MainWindow& main = client.Main();
    main.SetKeyPreview(true);
    main.OnKeyDown = [&client](int& key_code, int shift) {
        const auto key = static_cast<int16_t>(key_code);
        const auto held = static_cast<int16_t>(shift);
        MainForm::Form_KeyDown(client, key, held);
        // The chat box's own handler follows while it has the focus.
        if (client.state.ChatHasFocus) return;
        if (client.Main().Pic2.Visible())
            MainForm::Pic2_KeyDown(client, key, held);
        else
            MainForm::Pic1_KeyDown(client, key, held);
    };
    main.Chat.OnKeyDown = [&client](TextBox&, int& key_code, int shift) {
        MainForm::Chat_KeyDown(client, static_cast<int16_t>(key_code), static_cast<int16_t>(shift));
    };
    main.Chat.OnGotFocus = [&client](TextBox&) { MainForm::Chat_GotFocus(client); };
    main.Chat.OnLostFocus = [&client](TextBox&) { MainForm::Chat_LostFocus(client); };
}

}  // namespace hovk
