// The speech bubbles: one small shaped window per seat, made at the seat's first quick phrase,
// that fades in beside the seat, holds, fades out and leaves the screen.
#pragma once

#include <cstdint>
#include <string>

#include "core/Client.h"
#include "platform/ControlArray.h"
#include "platform/EventLoop.h"

namespace hovk {

// The original desktop ran the bubble's "1 ms" timer at its timer resolution, about 16 ms a
// tick; the fade's pace was measured in those ticks, so a bubble lives about 5.3 s.
inline constexpr int FadeTickMs = 16;
// The mark by which bubble windows are found, and unloaded when the table is left.
inline constexpr const char* SpeakBoxCaption = "speakbox";

class SpeakBoxForm : public Form {
public:
    explicit SpeakBoxForm(EventLoop& loop);
    // Places the bubble beside the seat with `phrase` and starts the fade from its beginning:
    // the opacity climbs by `fade_in` a tick while below `perc`, holds until the count passes
    // `perc` + `show_time`, then falls by `fade_out` a tick and the window leaves the screen.
    void showMe(Client& client, int16_t seat, const std::string& phrase, int perc, int fade_in, int fade_out,
                int show_time);
    void tmrFadeIn_Timer();

    ControlArray<Image> imgSpeakBox;  // the bubble picture of each seat, hidden
    PictureBox picSplash;             // where the shaping takes the picture from
    Label labPhrase;
    Timer tmrFadeIn;

    int FadeLevel = 0;
    int perc = 0, fadeIn = 0, fadeOut = 0, showTime = 0;
};

// The tag a seat's bubble window carries, for example "2speak".
std::string SpeakBoxTag(int16_t seat);
// Gives the window the size and picture of the seat's bubble and cuts it to the bubble's
// outline: every pixel of `transparent` colour drops out (a colour below 1 is first taken from
// the top-left pixel and handed back). False, with nothing changed, when a bubble of that seat
// exists already or the seat is not 0..3.
bool ShapeSpeakBox(Client& client, SpeakBoxForm& form, int16_t seat, Color& transparent);
// Makes the bubble window of `seat`, parked just off the screen on its side, unless it exists.
void CreateSpeakBox(Client& client, int16_t seat);

}  // namespace hovk
