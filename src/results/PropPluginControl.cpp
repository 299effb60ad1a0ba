// Starting and stopping the lobby plug-in.
#include "results/PropPluginControl.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/Picture.h"
#include "results/PluginLoader.h"

namespace hovk {

namespace {

constexpr int BoxCount = 15;

// The plug-in's geometry is used as it stands, except values that would break the table: a
// negative size draws nothing, and a zero interval or step count would never end the count-up.
void ClampBoxInfo(BoxInfo& info) {
    for (auto* size : {&info.BoxSize, &info.PrizePictureSize})
        for (int32_t& v : *size) v = std::max(v, 0);
    for (int32_t& v : info.PrizeTiming) v = std::clamp(v, 1, 32767);
}

std::unique_ptr<PropPlugin> CreatePlugin(Client& client, const std::string& path, std::string& reason) {
    if (client.plugin_source) return client.plugin_source(path, reason);
    return CreateGuardedPlugin(OpenPluginLibrary, path, reason);
}

uint64_t MainWindowId(Client& client, MainWindow& main) {
    return client.platform.native_window_of ? client.platform.native_window_of(main) : 0;
}

bool StartSteps(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    main.Bank.SetVisible(true);
    main.Bank.ZOrder(0);
    main.SetKeyPreview(true);
    for (std::string& name : state.PrizeNames) name.clear();

    if (!state.PropPluginObject) {
        const std::string path = client.platform.program_folder + "/" + PluginRelativePath;
        std::error_code ec;
        if (!state.LoggedIn || !std::filesystem::is_regular_file(path, ec)) {
            state.PropPluginState = PluginState::Unavailable;
            return false;
        }
        std::string reason;
        state.PropPluginObject = CreatePlugin(client, path, reason);
        if (!state.PropPluginObject) {
            // The state stays as it is, so that the next profile tries again.
            if (!state.PluginLoadFailureReported) {
                state.PluginLoadFailureReported = true;
                std::fprintf(stderr, "hovk: plug-in: %s: %s\n", OneLine(path).c_str(), OneLine(reason).c_str());
            }
            return false;
        }
    }
    if (!state.LoggedIn) {
        state.PropPluginState = PluginState::Unavailable;
        return false;
    }

    state.PropPluginState = PluginState::Unavailable;
    const int16_t display_mode = state.ScaleY == 1.0f ? 1 : 2;
    PropPlugin& plugin = *state.PropPluginObject;
    if (!plugin.Initdll(state.UserName, state.LoginCredential, "DLL", MainWindowId(client, main), "newbwp",
                        display_mode, state.PropsParam)) {
        state.PluginPollOn = False;
        state.PropPluginState = PluginState::Off;
        state.PropPluginObject.reset();
        return false;
    }

    BoxInfo info;
    const bool boxes = plugin.GetBaoInfo(info);
    ClampBoxInfo(info);
    state.BoxPicture = DecodePicture(info.BoxPicture);
    state.PrizePicture = DecodePicture(info.PrizePicture);
    state.PropBoxInfo = std::move(info);
    state.PropPluginState = boxes ? PluginState::RunningWithBoxes : PluginState::Running;

    main.ImgProp[0].SetVisible(false);
    main.ImgProp[0].SetEnabled(false);
    for (int i = 1; i < BoxCount; ++i) {
        // Elements stay loaded after a stop, so a restart finds them there.
        Image& box = main.ImgProp.Exists(i) ? main.ImgProp[i] : main.ImgProp.Load(i);
        box.SetVisible(false);
        box.SetEnabled(false);
    }
    state.PluginPollOn = True;
    return true;
}

}  // namespace

bool StartPropPlugin(Client& client) {
    // Whatever fails on the way leaves the state as it stands then: -1 once the plug-in was
    // being started, so a plug-in that throws at start-up is not tried again this run.
    try {
        return StartSteps(client);
    } catch (...) {
        return false;
    }
}

void HaltBoxPhase(Client& client) {
    client.state.BoxCountdownOn = False;
    client.state.PrizeCountUpOn = False;
    // At shut-down the main window may be gone already.
    if (MainWindow* main = client.forms.Find<MainWindow>()) main->TimerProp.SetEnabled(false);
}

void StopPropPlugin(Client& client, PluginExit mode) {
    GameState& state = client.state;
    if (state.PropPluginState <= PluginState::Off) return;
    if (state.PropPluginObject) state.PropPluginObject->InitExit(static_cast<int16_t>(mode));
    state.PropPluginState = PluginState::Off;
    state.PluginPollOn = False;
    HaltBoxPhase(client);
    if (MainWindow* main = client.forms.Find<MainWindow>()) {
        for (int i = 0; i <= main->ImgProp.UBound(); ++i) {
            if (!main->ImgProp.Exists(i)) continue;
            main->ImgProp[i].SetVisible(false);
            main->ImgProp[i].SetEnabled(false);
        }
        main->LbProp.SetCaption("");
        main->LbProp.SetVisible(false);
    }
}

}  // namespace hovk
