// Writes one frame of the frame strip back out as a complete one-image GIF89a file, with
// the variable-length LZW compression of the format.
#pragma once

#include <cstdint>
#include <vector>

#include "anigif/GifStream.h"
#include "platform/Raster.h"

namespace hovk {

// The frame's own rectangle as it stands in the strip (mirrored when the strip is), with its
// colour table as the global table and its transparent index. Empty when the frame does not
// lie within the strip.
std::vector<uint8_t> EncodeFrameGif(const Bitmap& strip, const GifFrame& frame, const ColorTable& colors);

}  // namespace hovk
