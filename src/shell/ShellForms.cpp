// The quit dialog, the notice dialog and the player card.
#include "shell/ShellForms.h"

#include "chat/ChatWindows.h"
#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "shell/Leaving.h"

namespace hovk {

namespace {

// The small windows let the table show through.
constexpr int DialogOpacity = 200;
// Time for the plug-in to put its props away before the leave message goes.
constexpr float PluginPutAwaySeconds = 0.25f;

constexpr Color LightYellow = RGB(0xFF, 0xFF, 0xC0);
constexpr Color White = RGB(0xFF, 0xFF, 0xFF);

// Back style 0 is transparent, so the dialog's own picture shows behind the text.
void StyleDialogLabel(Label& label, bool bold) {
    label.SetBackStyle(0);
    label.SetAlignment(Alignment::Center);
    label.SetForeColor(LightYellow);
    label.SetFont(FontSpec{.name = "宋体", .size = 14.25f, .bold = bold});
}

// The warning about losing points is for a player in a running hand; spectators and players
// between hands see just the question. It is worked out both at loading and at each showing,
// because a dialog hidden by ToggleQuitDialog stays loaded while the hand starts or ends.
void ShowQuitWarning(Client& client, FrmExitForm& dialog) {
    const GameState& state = client.state;
    dialog.Label2.SetVisible(state.HandInProgress && !state.SpectatorMode);
}

// Does the part of the set-up that needs the client, which the constructor does not have: the
// button pictures picked by the current state, the warning and the click handlers. The handlers
// keep a reference to the client, so it must outlive the dialog.
void LoadQuitDialog(Client& client, FrmExitForm& dialog) {
    const GameState& state = client.state;
    dialog.SetOpacity(DialogOpacity);
    LoadResourcePicture(client, DialogPictureId(state, DialogPicture::Ok), "GIF", dialog.pbCloseMe);
    LoadResourcePicture(client, DialogPictureId(state, DialogPicture::Cancel), "GIF", dialog.pbCancel);
    ShowQuitWarning(client, dialog);
    if (state.SeatChangeScreenOn) dialog.SetPicture(Picture());
    dialog.pbCloseMe.OnClick = [&client](Control&) { FrmExit::pbCloseMe_Click(client); };
    dialog.pbCancel.OnClick = [&client](Control&) { FrmExit::pbCancel_Click(client); };
}

void LoadNoticeDialog(Client& client, FrmOtherExitForm& dialog) {
    dialog.SetOpacity(DialogOpacity);
    // The constructor gives these pictures a position but no size; here the position is kept and
    // the size set to 70 by 30 pixels.
    dialog.imgOK.Move(dialog.imgOK.Left(), dialog.imgOK.Top(), 70, 30);
    dialog.imgCancel.Move(dialog.imgCancel.Left(), dialog.imgCancel.Top(), 70, 30);
    dialog.imgOK.OnClick = [&client](Control&) { FrmOtherExit::imgOK_Click(client); };
    dialog.imgCancel.OnClick = [&client](Control&) { FrmOtherExit::imgCancel_Click(client); };
}

// Both forms must be measured in the same unit. A form 2700 high over a main window 9000 high with
// its top at 600 lands at 600 + (9000 - 2700) / 2 = 3750. A form larger than the main window
// sticks out equally on both sides.
void CentreOnMainWindow(Client& client, Form& form) {
    const MainWindow& main = client.Main();
    form.SetTop(main.Top() + (main.Height() - form.Height()) / 2);
    form.SetLeft(main.Left() + (main.Width() - form.Width()) / 2);
}

// The card's rows as designed in twips; the card measures in pixels.
struct CardRow {
    // A pointer to member lets the constant table name a label before any card exists; the
    // constructor applies it to the card being built.
    Label InformationForm::*caption;
    const char* text;
    float caption_left;
    float top;
};
// The row number is also the index into Inf, and FillCard writes its nine values by that index, so
// both lists must keep the same order. Rows are 480 twips apart, which is 32 pixels at 15 twips to
// the pixel.
constexpr CardRow CardRows[9] = {
    {&InformationForm::Label1, "玩家昵称", 330, 600},  {&InformationForm::Label2, "性    别", 360, 1080},
    {&InformationForm::Label3, "所 在 地", 360, 1560}, {&InformationForm::Label4, "积    分", 360, 2040},
    {&InformationForm::Label5, "信 用 度", 360, 2520}, {&InformationForm::Label6, "登录次数", 360, 3000},
    {&InformationForm::Label7, "掉线次数", 360, 3480}, {&InformationForm::Label8, "胜场次数", 360, 3960},
    {&InformationForm::Label9, "败场次数", 360, 4440},
};
// At 15 twips to the pixel the values start at 128 and are 68 by 15 pixels, ending at 196 within
// the card's width of 220.
constexpr float CardValueLeft = 1920, CardValueWidth = 1020, CardValueHeight = 225;

}  // namespace

// The name "frmExit" is what ShutDownWindows looks for in its fixed order, so the two must stay
// the same.
FrmExitForm::FrmExitForm()
    : Form("frmExit", ScaleMode::Pixels),
      Label2(this, "Label2"),
      Label1(this, "Label1"),
      pbCloseMe(this, "pbCloseMe"),
      pbCancel(this, "pbCancel") {
    // The form's own size is in twips, while its controls below are placed in pixels: 4800 by 2700
    // is 320 by 180 pixels.
    Move(0, 0, 4800, 2700);
    SetCaption("退出");
    Label2.Move(32, 32, 265, 22);
    Label2.SetCaption("游戏正在进行，逃跑会扣分！");
    StyleDialogLabel(Label2, true);
    Label2.SetVisible(false);
    Label1.Move(48, 64, 233, 22);
    Label1.SetCaption("您真的要退出吗？");
    StyleDialogLabel(Label1, true);
    pbCloseMe.Move(48, 112);
    pbCancel.Move(184, 112);
    pbCloseMe.SetMousePointer(CustomMousePointer);
    pbCancel.SetMousePointer(CustomMousePointer);
    ApplyLayoutPictures(*this);
}

FrmOtherExitForm::FrmOtherExitForm()
    : Form("frmOtherExit", ScaleMode::Pixels),
      Label1(this, "Label1"),
      imgOK(this, "imgOK"),
      imgCancel(this, "imgCancel") {
    Move(0, 0, 4785, 2700);
    SetCaption("退出");
    Label1.Move(31, 40, 259, 19);
    StyleDialogLabel(Label1, false);
    // The text comes later from ShowOtherExitNotice and varies in length, so the label fits itself
    // to it.
    Label1.SetAutoSize(true);
    imgOK.Move(76, 124);
    imgOK.SetStretch(true);
    imgCancel.Move(180, 124);
    imgOK.SetMousePointer(CustomMousePointer);
    imgCancel.SetMousePointer(CustomMousePointer);
    ApplyLayoutPictures(*this);
}

InformationForm::InformationForm()
    : Form("Information", ScaleMode::Pixels),
      Label1(this, "Label1"),
      Label2(this, "Label2"),
      Label3(this, "Label3"),
      Label4(this, "Label4"),
      Label5(this, "Label5"),
      Label6(this, "Label6"),
      Label7(this, "Label7"),
      Label8(this, "Label8"),
      Label9(this, "Label9"),
      Inf(this, "Inf") {
    Move(0, 0, 220 * TwipsPerPixel, 330 * TwipsPerPixel);
    for (int row = 0; row < 9; ++row) {
        const CardRow& design = CardRows[row];
        Label& caption = this->*design.caption;
        caption.SetFont(FontSpec{.name = "宋体", .size = 14.25f, .bold = true});
        caption.SetForeColor(LightYellow);
        caption.SetBackStyle(0);
        caption.SetAutoSize(true);
        caption.SetCaption(design.text);
        caption.Move(design.caption_left / TwipsPerPixel, design.top / TwipsPerPixel);
        // Element 0 comes with the array; rows 1 to 8 have to be loaded before they can be used.
        Label& value = row == 0 ? Inf[0] : Inf.Load(row);
        value.SetVisible(true);
        value.SetForeColor(White);
        value.Move(CardValueLeft / TwipsPerPixel, design.top / TwipsPerPixel, CardValueWidth / TwipsPerPixel,
                   CardValueHeight / TwipsPerPixel);
    }
    ApplyLayoutPictures(*this);
}

// Building and loading are separate steps because the constructor takes no client. After either
// button has unloaded the dialog, the next call builds and loads a new one.
FrmExitForm& frmExit(Client& client) {
    auto make = [] { return std::make_unique<FrmExitForm>(); };
    return client.forms.Get<FrmExitForm>(make, [&](FrmExitForm& dialog) { LoadQuitDialog(client, dialog); });
}

FrmOtherExitForm& frmOtherExit(Client& client) {
    auto make = [] { return std::make_unique<FrmOtherExitForm>(); };
    return client.forms.Get<FrmOtherExitForm>(make, [&](FrmOtherExitForm& dialog) { LoadNoticeDialog(client, dialog); });
}

// The card needs no load step with the client: it has no click handlers, and Tou_MouseMove places
// and fills it before showing it.
InformationForm& Information(Client& client) {
    return client.forms.Get<InformationForm>([] {
        auto card = std::make_unique<InformationForm>();
        card->SetOpacity(DialogOpacity);
        // A value grows with its text: a long name or place runs on rather than being cut.
        for (int row = 0; row < 9; ++row) {
            Label& value = card->Inf[row];
            value.SetAutoSize(true);
            value.SetFontSize(12);
            value.SetBackStyle(0);
        }
        return card;
    });
}

void ShowOtherExitNotice(Client& client, const std::string& text) {
    FrmOtherExitForm& dialog = frmOtherExit(client);
    dialog.Label1.SetCaption(text);
    SetFormTopmost(dialog, true);
    CentreOnMainWindow(client, dialog);
    dialog.Show();
}

// Closing by toggle just hides the dialog, so each showing centres it again, in case the main
// window has moved, and works out the warning afresh.
void ToggleQuitDialog(Client& client) {
    FrmExitForm& dialog = frmExit(client);
    if (dialog.Visible()) {
        dialog.Hide();
        return;
    }
    CentreOnMainWindow(client, dialog);
    SetFormTopmost(dialog, true);
    ShowQuitWarning(client, dialog);
    dialog.Show();
}

namespace FrmExit {

// The order matters: the plug-in puts its props away, the server is told, and then the reset
// closes the socket. The dialog goes before ReturnToLobby, which ends the program if there is no
// lobby window.
void pbCloseMe_Click(Client& client) {
    GameState& state = client.state;
    if (PropPlugin* plugin = RunningPlugin(state)) {
        plugin->UpdataMyProp(false);
        // This comes on top of LeaveTable's own wait: 0.25 + 0.4 = 0.65 s in all, or 1.05 s after
        // a reconnection.
        WaitSeconds(client, PluginPutAwaySeconds);
    }
    // Without a connection there is nobody to tell and no wait; the reset below still ends any
    // reconnection through CloseSession.
    if (client.Main().Winsock1.State() == SocketState::Connected) {
        state.ConnectionWatchOn = false;
        state.WatchTicks = 0;
        LeaveTable(client);
    }
    ResetTableAndSession(client);
    client.forms.Unload<FrmExitForm>();
    ReturnToLobby(client);
}

// Unloads rather than hides, so the next opening picks the pictures again for the state at that
// time.
void pbCancel_Click(Client& client) { client.forms.Unload<FrmExitForm>(); }

}  // namespace FrmExit

namespace FrmOtherExit {

// The server has already been told: the notice's own handling left the table.
void imgOK_Click(Client& client) {
    ResetTableAndSession(client);
    client.forms.Unload<FrmOtherExitForm>();
    ReturnToLobby(client);
}

// The player stays: the socket, seats and table are left as they are, and LeaveOnStart records the
// choice. With HandInProgress off, the quit dialog shows no warning about losing points.
void imgCancel_Click(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    state.LeaveOnStart = True;
    main.TimerBong.SetEnabled(false);
    state.HandInProgress = False;
    state.ConnectionWatchOn = false;
    main.SetWindowState(WindowState::Normal);
    client.forms.Unload<FrmOtherExitForm>();
}

}  // namespace FrmOtherExit

}  // namespace hovk
