// The quit dialog, the notice dialog and the player card, as far as the table code uses them.
#include "shell/ShellForms.h"

#include "chat/ChatWindows.h"
#include "media/PictureResources.h"

namespace hovk {

FrmExitForm::FrmExitForm() : Form("frmExit", ScaleMode::Pixels), Label2(this, "Label2") {
    Move(0, 0, 320 * TwipsPerPixel, 180 * TwipsPerPixel);
    Label2.Move(20, 70, 280, 20);
    Label2.SetCaption("游戏正在进行，逃跑会扣分！");
    Label2.SetAlignment(Alignment::Center);
    Label2.SetBackStyle(0);
    Label2.SetForeColor(RGB(0xFF, 0, 0));
    ApplyLayoutPictures(*this);
}

FrmOtherExitForm::FrmOtherExitForm() : Form("frmOtherExit", ScaleMode::Pixels), Label1(this, "Label1") {
    Move(0, 0, 4785, 2700);
    SetCaption("退出");
    Label1.Move(31, 40, 259, 19);
    Label1.SetBackStyle(0);
    Label1.SetAlignment(Alignment::Center);
    Label1.SetForeColor(RGB(0xFF, 0xFF, 0xC0));
    FontSpec font = Label1.Font();
    font.size = 14.25f;
    Label1.SetFont(font);
    Label1.SetAutoSize(true);
    ApplyLayoutPictures(*this);
}

InformationForm::InformationForm() : Form("Information", ScaleMode::Pixels) {
    Move(0, 0, 220 * TwipsPerPixel, 330 * TwipsPerPixel);
    ApplyLayoutPictures(*this);
}

FrmExitForm& frmExit(Client& client) {
    return client.forms.Get<FrmExitForm>([&client] {
        auto dialog = std::make_unique<FrmExitForm>();
        if (client.state.SeatChangeScreenOn) dialog->SetPicture(Picture());
        return dialog;
    });
}

FrmOtherExitForm& frmOtherExit(Client& client) {
    return client.forms.Get<FrmOtherExitForm>([] { return std::make_unique<FrmOtherExitForm>(); });
}

InformationForm& Information(Client& client) {
    return client.forms.Get<InformationForm>([] { return std::make_unique<InformationForm>(); });
}

void ShowOtherExitNotice(Client& client, const std::string& text) {
    MainWindow& main = client.Main();
    FrmOtherExitForm& dialog = frmOtherExit(client);
    dialog.Label1.SetCaption(text);
    SetFormTopmost(dialog, true);
    dialog.SetTop(main.Top() + (main.Height() - dialog.Height()) / 2);
    dialog.SetLeft(main.Left() + (main.Width() - dialog.Width()) / 2);
    dialog.Show();
}

}  // namespace hovk
