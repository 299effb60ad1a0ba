// The nine buttons under the table.
#include "shell/ButtonBar.h"

#include "chat/ChatInput.h"
#include "chat/ChatWindows.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "media/PictureResources.h"
#include "media/VosSet.h"
#include "platform/Keys.h"
#include "results/HandHistory.h"
#include "results/ResultWindows.h"
#include "shell/Leaving.h"
#include "shell/SeatChangeScreen.h"
#include "shell/ShellForms.h"
#include "table/TableReset.h"

namespace hovk {

namespace {

constexpr const char* BarTips[9] = {
    "发送信息，快捷键为回车键", "点击打开聊天窗口", "点击开始新一局游戏", "游戏的基本设置", "最小化窗口，快捷键为F1",
    "可以查看当前牌局详细结果", "可以查看本次游戏的所有牌局详细结果", "点击这里了解游戏规则", "退出游戏",
};

// The rules page lives on the game server's own host.
constexpr const char* RulesPagePath = "/gameinfo/hovk/index.php";

void TellPluginBankClosed(Client& client) {
    if (PropPlugin* plugin = RunningPlugin(client.state)) plugin->setbankstate(2);
}

// The start button reads "start" until the first hand of the stay has begun or it was pressed.
BarPicture PictureOf(const GameState& state, int button) {
    if (button == BarStart && !(state.HandNumber < 1 && state.StartNotPressed)) return BarPicture::Continue;
    return BarButtonPicture(button);
}

void LoadBarPicture(Client& client, int button, bool lit) {
    LoadResourcePicture(client, BarPictureId(client.state, PictureOf(client.state, button), lit), "GIF",
                        client.Main().AnNiu[button]);
}

void SendTypedLine(Client& client) {
    // Unlike Enter, the button sends in watching mode too and leaves the flood guard alone.
    TextBox& box = client.Main().Chat;
    CommandRecord record;
    if (!ComposeTypedLine(client, box.Text(), record)) return;
    box.SetText("");
    SendCommand(client, record);
}

// The table is being left for good after the server's notice: the press leaves instead.
void LeaveInsteadOfReady(Client& client) {
    ResetTableAndSession(client);
    ReturnToLobby(client);
}

void GetReady(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    client.forms.HideIfLoaded<HeroForm>();
    client.forms.HideIfLoaded<ScoreForm>();
    if (state.LeaveOnStart) {
        LeaveInsteadOfReady(client);
        return;
    }
    if (state.BarButtonDisabled[BarStart]) return;
    state.StartNotPressed = False;
    LoadBarPicture(client, BarStart, false);
    main.OK[0].SetVisible(true);
    main.OK[0].ZOrder(0);
    state.ReadyCountdownOn = false;
    main.Time_Img.SetVisible(false);
    main.Number.SetVisible(false);
    state.BarButtonDisabled[BarStart] = True;
    SendReadyForNextHand(client);
}

// Near the window's lower right corner, measured from the screen's corner.
void ToggleSettings(Client& client) {
    const MainWindow& main = client.Main();
    VosSetForm& settings = VosSetWindow(client);
    const float below = client.state.ScaleX != 1.0f ? 1.27f : 1.35f;
    settings.SetLeft(main.Width() - 1.1f * settings.Width());
    settings.SetTop(main.Height() - below * settings.Height());
    settings.SetVisible(!settings.Visible());
    TellPluginBankClosed(client);
}

void HideGameWindow(Client& client) {
    client.Main().SetWindowState(WindowState::Minimized);
    client.forms.HideIfLoaded<HeroForm>();
    client.forms.HideIfLoaded<ScoreForm>();
    client.forms.HideIfLoaded<TalkForm>();
    client.forms.HideIfLoaded<VosSetForm>();
    client.forms.HideIfLoaded<FrmExitForm>();
    client.forms.HideIfLoaded<HuifuForm>();
    // As the window's key preview passes F1 on; the hide key's own play-on is not involved.
    if (PropPlugin* plugin = RunningPlugin(client.state)) plugin->SetKeyDown(Key::F1);
}

// During a hand its result is not in yet: the previous hand's shows.
void ToggleHandResult(Client& client) {
    const GameState& state = client.state;
    const MainWindow& main = client.Main();
    ScoreForm& score = Score(client);
    score.SetTop(main.Top() + (main.Height() - score.Height()) / 2);
    score.SetLeft(main.Left() + (main.Width() - score.Width()) / 2);
    if (score.Visible()) {
        score.Hide();
        return;
    }
    LoadRoundHistory(client, static_cast<int16_t>(state.HandResultAwaited ? state.HandNumber - 1 : state.HandNumber));
    score.Show();
}

void ToggleHandList(Client& client) {
    const MainWindow& main = client.Main();
    const PictureBox& table = main.Pic1;
    HeroForm& hero = Hero(client);
    hero.SetTop(main.Top() + table.Top() + (table.Height() - hero.Height()) / 2);
    hero.SetLeft(main.Left() + table.Left() + (table.Width() - hero.Width()) / 2);
    hero.SetVisible(!hero.Visible());
    TellPluginBankClosed(client);
}

void OpenRulesPage(Client& client) {
    // What the desktop makes of the request is its own affair.
    client.platform.OpenUrl("http://" + client.state.ServerHost + RulesPagePath);
}

}  // namespace

void SendReadyForNextHand(Client& client) {
    GameState& state = client.state;
    if (!state.TableResetDone) {
        ResetForNewHand(client);
        ClearTableAndLayWalls(client);
        ResetSeatRecordsOnReady(client);
        state.TableResetDone = True;
    }
    CommandRecord ready;
    ready.Command = CmdTableState;
    ready.SeatBit = state.SeatHands[0].SeatBit;
    ready.Params[3] = TableRequestReady;
    SendCommand(client, ready);
    // After the message is queued: it still carries the own seat's bit.
    if (state.WaitingScreenOn && state.SeatShuffleAnnounced) ShowSeatChangeOnReady(client);
}

void DimLitBarButtons(Client& client, int except) {
    GameState& state = client.state;
    for (int button = 0; button <= BarExit; ++button) {
        if (button == except || !state.BarButtonLit[button]) continue;
        LoadBarPicture(client, button, false);
        state.BarButtonLit[button] = False;
    }
}

namespace MainForm {

void AnNiu_Click(Client& client, int16_t index) {
    switch (index) {
        case BarSend: SendTypedLine(client); break;
        case BarChat: ToggleChatHistory(client); break;
        case BarStart: GetReady(client); break;
        case BarSettings: ToggleSettings(client); break;
        case BarHide: HideGameWindow(client); break;
        case BarResult: ToggleHandResult(client); break;
        case BarHistory: ToggleHandList(client); break;
        case BarRules: OpenRulesPage(client); break;
        case BarExit:
            TellPluginBankClosed(client);
            ToggleQuitDialog(client);
            break;
        default: break;
    }
}

void AnNiu_MouseMove(Client& client, int16_t index, int16_t, int16_t, float, float) {
    GameState& state = client.state;
    if (index < 0 || index > BarExit) return;
    DimLitBarButtons(client, index);
    // Once per entry of the pointer: moves within the button load nothing.
    if (!state.BarButtonLit[index]) {
        LoadBarPicture(client, index, true);
        state.BarButtonLit[index] = True;
    }
    client.Main().AnNiu[index].SetToolTipText(BarTips[index]);
}

void Pic1_Click(Client& client) {
    client.forms.HideIfLoaded<TalkForm>();
    client.forms.HideIfLoaded<HuifuForm>();
    client.forms.HideIfLoaded<ScoreForm>();
    client.forms.HideIfLoaded<HeroForm>();
    client.forms.HideIfLoaded<VosSetForm>();
    client.forms.HideIfLoaded<FrmExitForm>();
}

}  // namespace MainForm

void WireButtonBar(Client& client) {
    MainWindow& main = client.Main();
    // Wired on element 0 before the layout loads the others as its copies, handlers included:
    // each passes its own index.
    Image& first = main.AnNiu[BarSend];
    first.OnClick = [&client](Control& button) { MainForm::AnNiu_Click(client, static_cast<int16_t>(button.Index())); };
    first.OnMouseMove = [&client](Control& button, const MouseEvent& e) {
        MainForm::AnNiu_MouseMove(client, static_cast<int16_t>(button.Index()), static_cast<int16_t>(e.button),
                                  static_cast<int16_t>(e.shift), e.x, e.y);
    };
    main.Pic1.OnClick = [&client](Control&) { MainForm::Pic1_Click(client); };
    main.TimerShuffle.OnTimer = [&client] { MainForm::TimerShuffle_Timer(client); };
}

}  // namespace hovk
