// GIF89a writing for the picture generator: a shared palette quantised from the frames, the
// variable-length LZW compression of the format, and optional looping animation.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

namespace hovk::art {

// One image, or an animation when `frames` holds more than one (all of one size), each shown
// for `delay_cs` hundredths of a second and the whole played `loops` times (0 for ever).
// Pixels with alpha below 128 become the transparent colour.
std::vector<uint8_t> EncodeGif(const std::vector<QImage>& frames, int delay_cs = 10, int loops = 1);

}  // namespace hovk::art
