// The skinned frame, its glyphs and caption strip, and the window's minimise and restore.
#include "shell/SkinFrame.h"

#include <algorithm>
#include <vector>

#include "chat/ChatWindows.h"
#include "chat/SpeakBox.h"
#include "core/LobbyWindow.h"
#include "media/VosSet.h"
#include "platform/Errors.h"
#include "platform/Keys.h"
#include "results/ResultWindows.h"
#include "shell/ButtonBar.h"
#include "shell/ShellServices.h"

namespace hovk {

namespace {

// Glyph pictures by array element.
constexpr int GlyphShown = 0, GlyphNormal = 1, GlyphHover = 2, GlyphPressed = 3;
constexpr int ArrowPointer = 1, SizeAllPointer = 15;
constexpr const char* SpeechBubbleCaption = "speakbox";

// Element 0 shows the picture of element `state`.
void ShowGlyph(ControlArray<Image>& glyph, int state) { glyph[GlyphShown].SetPicture(glyph[state].GetPicture()); }

void GlyphMouseMove(Client& client, ControlArray<Image>& glyph, int16_t index) {
    // Once one glyph is lit the other stays dark until the pointer has been over the frame.
    if (index != GlyphShown || !client.state.GlyphsNormal) return;
    ShowGlyph(glyph, GlyphHover);
    client.state.GlyphsNormal = False;
}

void GlyphMouseDown(ControlArray<Image>& glyph, int16_t index) {
    if (index == GlyphShown) ShowGlyph(glyph, GlyphPressed);
}

void GlyphMouseUp(ControlArray<Image>& glyph, int16_t index) {
    if (index == GlyphShown) ShowGlyph(glyph, GlyphHover);
}

void GlyphsBackToNormal(Client& client) {
    GameState& state = client.state;
    if (state.GlyphsNormal) return;
    state.GlyphsNormal = True;
    MainWindow& main = client.Main();
    ShowGlyph(main.ImgClose, GlyphNormal);
    ShowGlyph(main.ImgMin, GlyphNormal);
}

std::vector<Form*> SpeechBubbles(Client& client) {
    std::vector<Form*> bubbles;
    for (Form* form : client.forms.All())
        if (form->Caption() == SpeechBubbleCaption) bubbles.push_back(form);
    return bubbles;
}

// A bubble half faded when the window went away would come back half shown: it starts over,
// out of sight and above the table. Its fade stops too, so that nothing touches it again until
// the next phrase starts it afresh.
void ResetSpeechBubble(Form& bubble) {
    if (auto* box = dynamic_cast<SpeakBoxForm*>(&bubble)) box->tmrFadeIn.SetEnabled(false);
    bubble.SetOpacity(0);
    bubble.Hide();
    SetFormTopmost(bubble, true);
}

// The restore's later steps each go on when one before them failed: a plug-in or bubble in
// trouble must not keep the others from their part.
template <class Step>
void Skipping(Step&& step) {
    try {
        step();
    } catch (const RuntimeError&) {
    }
}

void Minimised(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    if (state.SoundOn) {
        state.SoundOn = False;
        state.SoundMutedByMinimise = True;
    }
    if (main.bombPlayer) main.bombPlayer->SetVisible(false);
    main.Img_bg.SetVisible(false);
    for (Form* bubble : SpeechBubbles(client)) bubble->Hide();
}

void Restored(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    // To the front without staying above every other window: one raise, as the two changes
    // of the stacking flag in a row would have been.
    main.Activate();
    if (state.HiddenByHideKey) {
        state.TurnTimeLimit = 10;
        state.HiddenByHideKey = False;
    }
    Skipping([&] {
        if (!state.SoundMutedByMinimise) return;
        state.SoundOn = True;
        state.SoundMutedByMinimise = False;
    });
    // Ends the program when the lobby has gone.
    Skipping([&] { MinimizeLobbyWindow(client); });
    Skipping([&] { state.TimeoutCount = 0; });
    if (state.HandNumber > 0)
        for (Form* bubble : SpeechBubbles(client)) Skipping([&] { ResetSpeechBubble(*bubble); });
    Skipping([&] {
        if (PropPlugin* plugin = RunningPlugin(state)) plugin->FixBuffPos();
    });
}

}  // namespace

std::array<SkinPiece, 8> SkinPieces(float width, float height) {
    const float w = width, h = height;
    return {{
        {{0, 0, 120, 300}, {0, 0, 120, 300}},
        {{120, 0, 120, 300}, {120, 0, w - 240, 300}},
        {{570, 0, 120, 300}, {w - 120, 0, 120, 300}},
        {{0, 300, 120, 2880}, {0, 300, 120, h - 420}},
        {{570, 300, 120, 2880}, {w - 120, 300, 120, h - 420}},
        {{0, 3180, 120, 120}, {0, h - 120, 120, 120}},
        {{120, 3180, 120, 120}, {120, h - 120, w - 240, 120}},
        {{570, 3180, 120, 120}, {w - 120, h - 120, 120, 120}},
    }};
}

void PaintSkinFrame(Client& client) {
    MainWindow& main = client.Main();
    for (const SkinPiece& piece : SkinPieces(main.Width(), main.Height())) {
        const TwipRect& d = piece.destination;
        const TwipRect& s = piece.source;
        main.PaintPicture(main.Skin.GetPicture(), d.left, d.top, d.width, d.height, s.left, s.top, s.width, s.height);
    }
    // The window's icon is the picture its design gives ImgIcon.
    if (main.ImgIcon.GetPicture()) {
        main.ImgIcon.SetStretch(true);
        main.ImgIcon.Move(50, 50, 240, 240);
    }
    Image& close = main.ImgClose[GlyphShown];
    close.SetLeft(main.ScaleWidth() - close.Width() - 70);
    close.SetTop(25);
    close.SetPicture(main.ImgClose[GlyphNormal].GetPicture());
    close.ZOrder(0);
    Image& minimise = main.ImgMin[GlyphShown];
    minimise.SetLeft(close.Left() - minimise.Width() - 30);
    minimise.SetTop(25);
    minimise.SetPicture(main.ImgMin[GlyphNormal].GetPicture());
    minimise.ZOrder(0);
    main.LbMove.Move(290, 0, std::max(0.0f, minimise.Left() - 290), close.Height() + 50);
    main.lcaption.Move(300, 25);
    main.lcaption.SetForeColor(RGB(0xFF, 0xFF, 0xFF));
}

void WireFrameEvents(Client& client) {
    MainWindow& main = client.Main();
    auto mouse = [&client](auto handler) {
        return [&client, handler](Control& c, const MouseEvent& e) {
            handler(client, static_cast<int16_t>(c.Index()), static_cast<int16_t>(e.button),
                    static_cast<int16_t>(e.shift), e.x, e.y);
        };
    };
    for (int i = 0; i <= 3; ++i) {
        main.ImgClose[i].OnClick = [&client](Control& c) { MainForm::ImgClose_Click(client, static_cast<int16_t>(c.Index())); };
        main.ImgClose[i].OnMouseDown = mouse(MainForm::ImgClose_MouseDown);
        main.ImgClose[i].OnMouseMove = mouse(MainForm::ImgClose_MouseMove);
        main.ImgClose[i].OnMouseUp = mouse(MainForm::ImgClose_MouseUp);
        main.ImgMin[i].OnClick = [&client](Control& c) { MainForm::ImgMin_Click(client, static_cast<int16_t>(c.Index())); };
        main.ImgMin[i].OnMouseDown = mouse(MainForm::ImgMin_MouseDown);
        main.ImgMin[i].OnMouseMove = mouse(MainForm::ImgMin_MouseMove);
        main.ImgMin[i].OnMouseUp = mouse(MainForm::ImgMin_MouseUp);
    }
    main.LbMove.OnMouseDown = [&client](Control&, const MouseEvent& e) {
        MainForm::LbMove_MouseDown(client, static_cast<int16_t>(e.button), static_cast<int16_t>(e.shift), e.x, e.y);
    };
    main.LbMove.OnMouseMove = [&client](Control&, const MouseEvent& e) {
        MainForm::LbMove_MouseMove(client, static_cast<int16_t>(e.button), static_cast<int16_t>(e.shift), e.x, e.y);
    };
    main.OnMouseMove = [&client](Control&, const MouseEvent& e) {
        MainForm::Form_MouseMove(client, static_cast<int16_t>(e.button), static_cast<int16_t>(e.shift), e.x, e.y);
    };
    main.OnResize = [&client] { MainForm::Form_Resize(client); };
}

namespace MainForm {

void ImgClose_Click(Client& client, int16_t index) {
    if (index == GlyphShown) AnNiu_Click(client, BarExit);
}

void ImgClose_MouseDown(Client& client, int16_t index, int16_t, int16_t, float, float) {
    GlyphMouseDown(client.Main().ImgClose, index);
}

void ImgClose_MouseMove(Client& client, int16_t index, int16_t, int16_t, float, float) {
    GlyphMouseMove(client, client.Main().ImgClose, index);
}

void ImgClose_MouseUp(Client& client, int16_t index, int16_t, int16_t, float, float) {
    GlyphMouseUp(client.Main().ImgClose, index);
}

void ImgMin_Click(Client& client, int16_t index) {
    if (index != GlyphShown) return;
    client.Main().SetWindowState(WindowState::Minimized);
    AnNiu_Click(client, BarHide);
}

void ImgMin_MouseDown(Client& client, int16_t index, int16_t, int16_t, float, float) {
    GlyphMouseDown(client.Main().ImgMin, index);
}

void ImgMin_MouseMove(Client& client, int16_t index, int16_t, int16_t, float, float) {
    GlyphMouseMove(client, client.Main().ImgMin, index);
}

void ImgMin_MouseUp(Client& client, int16_t index, int16_t, int16_t, float, float) {
    GlyphMouseUp(client.Main().ImgMin, index);
}

void LbMove_MouseDown(Client& client, int16_t button, int16_t, float, float) {
    if (button != MouseButton::Left) return;
    // The pop-ups would stay behind where the window left them; the quit dialog stays, as it
    // asks a question.
    client.forms.HideIfLoaded<TalkForm>();
    client.forms.HideIfLoaded<HuifuForm>();
    client.forms.HideIfLoaded<ScoreForm>();
    client.forms.HideIfLoaded<HeroForm>();
    client.forms.HideIfLoaded<VosSetForm>();
    MainWindow& main = client.Main();
    main.LbMove.SetMousePointer(SizeAllPointer);
    main.BeginSystemMove();
}

void LbMove_MouseMove(Client& client, int16_t, int16_t, float, float) {
    GlyphsBackToNormal(client);
    client.Main().LbMove.SetMousePointer(ArrowPointer);
}

void Form_MouseMove(Client& client, int16_t, int16_t, float, float) { GlyphsBackToNormal(client); }

void Form_Resize(Client& client) {
    if (client.Main().WindowState() == WindowState::Minimized)
        Minimised(client);
    else
        Restored(client);
}

}  // namespace MainForm

}  // namespace hovk
