// The speech bubbles: one small shaped window per seat, made at the seat's first quick phrase.
#pragma once

#include <cstdint>
#include <string>

#include "core/Client.h"

namespace hovk {

class SpeakBoxForm : public Form {
public:
    explicit SpeakBoxForm(int16_t seat);
    // Shows `phrase` beside the seat, fading in to opacity `perc` by `fade_in` steps, keeps it
    // for `show_time` ms and fades out by `fade_out` steps.
    void showMe(int16_t seat, const std::string& phrase, int perc, int fade_in, int fade_out, int show_time);
};

// The tag a seat's bubble window carries, for example "2speak".
std::string SpeakBoxTag(int16_t seat);
// Makes the bubble window of `seat` unless it exists.
void CreateSpeakBox(Client& client, int16_t seat);

}  // namespace hovk
