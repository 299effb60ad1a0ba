// The speech-bubble windows: shaping to the bubble's outline, parking, showing and the fade.
#include "chat/SpeakBox.h"

#include <array>
#include <functional>
#include <memory>

#include "chat/ChatWindows.h"
#include "media/PictureResources.h"
#include "platform/Errors.h"

namespace hovk {

namespace {

constexpr int SeatCount = 4;

// Design places of the window's controls, twips: imgSpeakBox(0..3) left and top.
constexpr std::array<std::array<float, 2>, SeatCount> BubbleImagePlaces{{{960, 480}, {3360, 360}, {840, 1800}, {3600, 1920}}};

// A point in twips of the 1024 x 768 design, before the scale factors.
struct DesignPoint {
    float x, y;
};
// Where the phrase sits inside each seat's bubble.
constexpr std::array<DesignPoint, SeatCount> PhrasePlaces{{{260, 185}, {620, 355}, {450, 625}, {270, 475}}};
// Where each seat's bubble shows, from the main window's top-left corner. The own seat's
// bubble sits elsewhere on the small layout, whose hand row lies differently.
constexpr std::array<DesignPoint, SeatCount> ShownPlaces{{{750, 7950}, {1050, 3000}, {6150, 1050}, {11400, 3000}}};
constexpr DesignPoint OwnShownPlaceSmall{300, 7650};

// Runs each statement of a routine whose failing statements are skipped.
void Skipping(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const RuntimeError&) {
    }
}

// A colour as the window shows it at (x, y): its picture over its back colour.
Color ShownPixel(const Form& form, int x, int y) {
    const Color back = form.BackColor();
    const Picture& picture = form.GetPicture();
    if (!picture || x >= picture->width || y >= picture->height) return back;
    const uint32_t argb = picture->At(x, y);
    const uint32_t alpha = argb >> 24;
    auto blend = [&](uint32_t over, uint32_t under) { return (over * alpha + under * (255 - alpha) + 127) / 255; };
    return RGB(static_cast<int>(blend(argb >> 16 & 0xFF, back & 0xFF)),
               static_cast<int>(blend(argb >> 8 & 0xFF, back >> 8 & 0xFF)),
               static_cast<int>(blend(argb & 0xFF, back >> 16 & 0xFF)));
}

// The window's pixels that differ from `transparent`, as one-row runs. A run that reaches the
// right edge stops short of the last column, as the desktop's region builder did.
std::vector<RectPx> OpaqueRuns(const Form& form, Color transparent) {
    const int last_row = static_cast<int>(form.Height() / TwipsPerPixel) - 1;
    const int last_column = static_cast<int>(form.Width() / TwipsPerPixel) - 1;
    std::vector<RectPx> runs;
    for (int y = 0; y <= last_row; ++y) {
        int x = 0;
        while (x <= last_column) {
            while (x <= last_column && ShownPixel(form, x, y) == transparent) ++x;
            if (x > last_column) break;
            const int start = x;
            while (x <= last_column && ShownPixel(form, x, y) != transparent) ++x;
            const int end = std::min(x, last_column);
            if (end > start) runs.push_back({start, y, end - start, 1});
        }
    }
    return runs;
}

}  // namespace

SpeakBoxForm::SpeakBoxForm(EventLoop& loop)
    : Form("frmSpeakBox"),
      imgSpeakBox(this, "imgSpeakBox"),
      picSplash(this, "picSplash", ScaleMode::Twips),
      labPhrase(this, "labPhrase"),
      tmrFadeIn(loop, FadeTickMs) {
    SetCaption(SpeakBoxCaption);
    Move(0, 0, 10455, 8745);
    for (int seat = 1; seat < SeatCount; ++seat) imgSpeakBox.Load(seat);
    for (int seat = 0; seat < SeatCount; ++seat) {
        imgSpeakBox[seat].Move(BubbleImagePlaces[seat][0], BubbleImagePlaces[seat][1]);
        imgSpeakBox[seat].SetVisible(false);
    }
    picSplash.Move(120, 720, 735, 615);
    picSplash.SetVisible(false);
    labPhrase.Move(1200, 720, 2100, 750);
    labPhrase.SetBackStyle(0);
    labPhrase.SetFont(FontSpec{.name = "宋体", .size = 10.5f});
    tmrFadeIn.OnTimer = [this] { tmrFadeIn_Timer(); };
    ApplyLayoutPictures(*this);
}

void SpeakBoxForm::showMe(Client& client, int16_t seat, const std::string& phrase, int perc_, int fade_in, int fade_out,
                          int show_time) {
    if (seat >= 0 && seat < SeatCount) {
        const MainWindow& main = client.Main();
        const GameState& state = client.state;
        const DesignPoint at = seat == 0 && SmallLayout(state) ? OwnShownPlaceSmall : ShownPlaces[seat];
        SetLeft(main.Left() + at.x * state.ScaleX);
        SetTop(main.Top() + at.y * state.ScaleY);
    }
    perc = perc_;
    fadeIn = fade_in;
    fadeOut = fade_out;
    showTime = show_time;
    labPhrase.SetCaption(phrase);
    // Enabling a running timer restarts its interval, so a new phrase fades in from the start.
    tmrFadeIn.SetEnabled(true);
    FadeLevel = 0;
}

void SpeakBoxForm::tmrFadeIn_Timer() {
    FadeLevel += fadeIn;
    if (FadeLevel < perc) SetWindowAlpha(*this, FadeLevel);
    if (FadeLevel > perc + showTime) {
        perc -= fadeOut;
        // The last step asks for a level below 0, which is refused: the bubble leaves the
        // screen at the faint level it had.
        SetWindowAlpha(*this, perc);
        if (perc <= 1) {
            tmrFadeIn.SetEnabled(false);
            labPhrase.SetCaption("");
            SetLeft(-2 * Width());
        }
    }
}

std::string SpeakBoxTag(int16_t seat) { return std::to_string(seat) + "speak"; }

bool ShapeSpeakBox(Client& client, SpeakBoxForm& form, int16_t seat, Color& transparent) {
    if (seat < 0 || seat >= SeatCount) return false;
    if (client.forms.FindByTag(SpeakBoxTag(seat))) return false;
    form.SetTag(SpeakBoxTag(seat));
    Skipping([&] {
        form.picSplash.SetAutoSize(true);
        form.picSplash.SetPicture(form.imgSpeakBox[seat].GetPicture());
    });
    Skipping([&] { form.SetPicture(form.picSplash.GetPicture()); });
    Skipping([&] { form.picSplash.SetBorderStyle(0); });
    form.Hide();
    form.SetWidth(form.picSplash.Width());
    form.SetHeight(form.picSplash.Height());
    if (transparent < 1) transparent = ShownPixel(form, 0, 0);
    form.SetShapeMask(OpaqueRuns(form, transparent));
    form.picSplash.SetPicture(Picture());
    return true;
}

void CreateSpeakBox(Client& client, int16_t seat) {
    Color transparent = 0;
    auto box = std::make_unique<SpeakBoxForm>(client.loop());
    bool shaped = false;
    Skipping([&] { shaped = ShapeSpeakBox(client, *box, seat, transparent); });
    if (!shaped) return;

    SpeakBoxForm& form = *box;
    client.forms.Adopt(std::move(box));
    const MainWindow& main = client.Main();
    const GameState& state = client.state;
    const float sx = state.ScaleX, sy = state.ScaleY;
    const float left = main.Left(), top = main.Top(), width = form.Width(), height = form.Height();
    // Parked just outside the screen on the seat's side, so a later phrase only has to move it in.
    const std::array<DesignPoint, SeatCount> parked{{{-width, top + 8550 * sy},
                                                     {10 * sx - width, top + 3000 * sy},
                                                     {left + 6150 * sx, 40 * sy - height},
                                                     {left + 11400 * sx, -height}}};
    Skipping([&] { form.labPhrase.SetCaption("  "); });
    Skipping([&] {
        form.SetLeft(parked[seat].x);
        form.SetTop(parked[seat].y);
    });
    Skipping([&] { form.labPhrase.Move(PhrasePlaces[seat].x * sx, PhrasePlaces[seat].y * sy); });
    Skipping([&] { SetFormTopmost(form, true); });
    Skipping([&] { form.Show(); });
}

}  // namespace hovk
