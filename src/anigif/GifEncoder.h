// Writes one frame of the frame strip back out as a complete one-image GIF89a file, with
// the variable-length LZW compression of the format.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "anigif/GifStream.h"
#include "platform/Raster.h"

namespace hovk {

// The frame's own rectangle as it stands in the strip (mirrored when the strip is), with its
// colour table as the global table and its transparent index. Empty when the frame does not
// lie within the strip.
std::vector<uint8_t> EncodeFrameGif(const Bitmap& strip, const GifFrame& frame, const ColorTable& colors);

// The table-based image data of one width x height image of 8-bit colour indexes: the minimum
// code size 8, the LZW codes in sub-blocks and the block terminator. `row_at(y)` gives the
// first index of row y.
void WriteLzwImageData(std::vector<uint8_t>& out, int width, int height,
                       const std::function<const uint8_t*(int)>& row_at);

}  // namespace hovk
