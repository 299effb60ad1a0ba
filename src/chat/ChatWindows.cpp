// The chat windows: the history with its hot keys and the ticker beside the table, and the
// quick-phrase window's frame (its lists and buttons are in QuickPhrases.cpp).
#include "chat/ChatWindows.h"

#include "chat/IncomingChat.h"
#include "chat/QuickPhrases.h"
#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "platform/Keys.h"

namespace hovk {

namespace {

// Small windows are drawn slightly see-through over the table.
constexpr int SmallWindowOpacity = 200;

// The transparent strip along a small window's top that closes it.
void MakeClosingStrip(Label& strip) {
    strip.SetBackStyle(0);
    strip.SetMousePointer(CustomMousePointer);
}

}  // namespace

// The window is sized in twips but its controls in pixels: at 15 twips to the pixel, 4800 x 2700
// is 320 x 180, so the list's right edge at 8 + 305 = 313 and its bottom at 16 + 158 = 174 stay
// inside.
TalkForm::TalkForm() : Form("Talk", ScaleMode::Pixels), Text1(this, "Text1"), Label1(this, "Label1") {
    SetCaption("聊天");
    Move(0, 0, 4800, 2700);
    SetBackColor(RGB(224, 224, 224));
    Text1.Move(8, 16, 305, 158);
    Label1.Move(8, 0, 305, 17);
    MakeClosingStrip(Label1);
    ApplyLayoutPictures(*this);
}

HuifuForm::HuifuForm()
    : Form("huifu", ScaleMode::Twips), List1(this, "List1"), List2(this, "List2"), Label1(this, "Label1") {
    Move(0, 0, 4785, 2700);
    FontSpec font;
    font.name = "宋体";
    font.size = 14.25f;
    for (ListBox* list : {&List1, &List2}) {
        list->Move(120, 270, 4575, 2310);
        list->SetFont(font);
        list->SetBackColor(RGB(192, 255, 255));
    }
    List2.SetToolTipText("双击后发送你想说的话");
    // List 1 is the one showing at first; OpenPhraseList sets both visibilities again whenever it
    // opens or switches the window.
    List2.SetVisible(false);
    Label1.Move(120, 0, 4575, 255);
    MakeClosingStrip(Label1);
    ApplyLayoutPictures(*this);
}

// The handlers hold `client` by reference, so it must outlive the window. Form_Load calls Talk
// again, which relies on the new window being findable before its load step runs; otherwise the
// two would call each other without end.
TalkForm& Talk(Client& client) {
    auto make = [&] {
        auto window = std::make_unique<TalkForm>();
        window->Label1.OnClick = [&client](Control&) { TalkWindow::Label1_Click(client); };
        // Nothing on the window takes typing, so the list's keys reach the window's handler.
        window->OnKeyDown = [&client](int& key_code, int shift) {
            // The handler gets a copy of the key code, so it cannot change or swallow the key for
            // the list.
            TalkWindow::Text1_KeyDown(client, static_cast<int16_t>(key_code), static_cast<int16_t>(shift));
        };
        return window;
    };
    return client.forms.Get<TalkForm>(make, [&](auto&) { TalkWindow::Form_Load(client); });
}

// Built like Talk, with the same condition on its load step. Both lists' double clicks end in
// SendPhrase and differ only in the list number.
HuifuForm& huifu(Client& client) {
    auto make = [&] {
        auto window = std::make_unique<HuifuForm>();
        window->List1.OnDblClick = [&client](Control&) { HuifuWindow::List1_DblClick(client); };
        window->List2.OnDblClick = [&client](Control&) { HuifuWindow::List2_DblClick(client); };
        window->Label1.OnClick = [&client](Control&) { HuifuWindow::Label1_Click(client); };
        return window;
    };
    return client.forms.Get<HuifuForm>(make, [&](auto&) { HuifuWindow::Form_Load(client); });
}

void SetFormTopmost(Form& form, bool on_top) { form.SetAlwaysOnTop(on_top); }

void SetSmallWindowOpacity(Form& form) { SetWindowAlpha(form, SmallWindowOpacity); }

void PlaceOverTableBottom(Client& client, Form& form) {
    const MainWindow& main = client.Main();
    const PictureBox& table = main.Pic1;
    // The small layout takes its fractions from the whole main window, the other from the table
    // picture. With a table 10000 twips wide, the latter starts 3000 twips right of the table's
    // left edge.
    if (SmallLayout(client.state)) {
        form.SetLeft(main.Left() + table.Left() + 0.22f * main.Width());
        form.SetTop(main.Top() + table.Top() + 0.6f * main.Height());
    } else {
        form.SetLeft(main.Left() + table.Left() + 0.3f * table.Width());
        form.SetTop(main.Top() + table.Top() + 0.66f * table.Height());
    }
}

void OpenChatHistory(Client& client) {
    TalkForm& talk = Talk(client);
    talk.Show();
    SetFormTopmost(talk, true);
    // Placed anew at each opening, which overrides the position from Form_Load and follows a main
    // window that has moved.
    PlaceOverTableBottom(client, talk);
}

void ToggleChatHistory(Client& client) {
    if (Talk(client).Visible())
        Talk(client).Hide();
    else
        OpenChatHistory(client);
}

// Alt gives {1, 0} and false, then C gives {1, 1} and true; Alt, X, C gives false because X clears
// the Alt. Key releases are not tracked, so the two need not be held together.
bool TalkHotkeyCompleted(Client& client, int16_t key_code) {
    FixedTable<int16_t, 2>& pressed = client.state.TalkHotkeyState;
    if (key_code == Key::Alt) {
        pressed[0] = 1;
    } else if (key_code == Key::Letter('C')) {
        pressed[1] = 1;
    } else {
        pressed[0] = pressed[1] = 0;
    }
    if (pressed[0] != 1 || pressed[1] != 1) return false;
    // Clearing both makes a C that repeats while held down count as half a pair, not as another
    // completion.
    pressed[0] = pressed[1] = 0;
    return true;
}

void ShowSystemMessage(Client& client, std::string& text) {
    ListBox& history = Talk(client).Text1;
    // The history takes the full text, so this must come before `text` is cut for the ticker.
    AddWrappedLines(history, text, 44);
    if (history.ListCount() > 0) history.SetTopIndex(history.ListCount() - 1);
    text = TickerLine(text);
    PushTickerLine(client, text);
}

namespace TalkWindow {

void Form_Load(Client& client) {
    TalkForm& talk = Talk(client);
    SetSmallWindowOpacity(talk);
    const MainWindow& main = client.Main();
    talk.SetTop(0.66f * main.Height());
    talk.SetLeft(0.3f * main.Width());
}

void Label1_Click(Client& client) { Talk(client).Hide(); }

void Text1_KeyDown(Client& client, int16_t key_code, int16_t) {
    if (TalkHotkeyCompleted(client, key_code)) Talk(client).Hide();
}

}  // namespace TalkWindow

namespace MainForm {
void Lbchat_Click(Client& client) { ToggleChatHistory(client); }
void Sysmsg_Click(Client& client, int16_t) { ToggleChatHistory(client); }
}  // namespace MainForm

void WireChatWindows(Client& client) {
    MainWindow& main = client.Main();
    main.Lbchat.OnClick = [&client](Control&) { MainForm::Lbchat_Click(client); };
    // `i` is captured by value because the click comes long after the loop counter is gone.
    for (int16_t i = 0; i < 2; ++i) main.Sysmsg(i).OnClick = [&client, i](Control&) { MainForm::Sysmsg_Click(client, i); };
    main.imgword1.OnClick = [&client](Control&) { MainForm::imgword1_Click(client); };
    main.imgword2.OnClick = [&client](Control&) { MainForm::imgword2_Click(client); };
}

bool SetWindowAlpha(Form& form, int level) {
    // A bubble fading out asks for levels below 0 on its last tick; it keeps the one it had.
    if (level < 0 || level > 255) return false;
    form.SetOpacity(level);
    return true;
}

}  // namespace hovk
