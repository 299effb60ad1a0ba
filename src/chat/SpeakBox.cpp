// Bubble windows. The bubble's face and its fading join with the chat code.
#include "chat/SpeakBox.h"

namespace hovk {

SpeakBoxForm::SpeakBoxForm(int16_t seat) : Form("frmSpeakBox") {
    SetCaption("speakbox");
    SetTag(SpeakBoxTag(seat));
    SetAlwaysOnTop(true);
}

void SpeakBoxForm::showMe(int16_t, const std::string&, int, int, int, int) {}

std::string SpeakBoxTag(int16_t seat) { return std::to_string(seat) + "speak"; }

void CreateSpeakBox(Client& client, int16_t seat) {
    if (client.forms.FindByTag(SpeakBoxTag(seat))) return;
    auto box = std::make_unique<SpeakBoxForm>(seat);
    box->Show();
    client.forms.Adopt(std::move(box));
}

}  // namespace hovk
