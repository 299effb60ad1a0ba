// giflib as the reference the anigif tests and benchmark measure against: a GIF read with
// DGifSlurp into plain records, and a small compositor over those frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "anigif/GifStream.h"

namespace hovk::test {

struct GiflibFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indexes;  // de-interlaced, row by row
    ColorTable colors;             // the local table, else the global one
    bool local_colors = false;
    int delay_ms = 0;
    int disposal = 0;              // giflib's reading: all three bits
    int transparent = -1;
};

struct GiflibGif {
    int screen_width = 0, screen_height = 0;
    std::vector<GiflibFrame> frames;
    int loop_count = 0;  // from "NETSCAPE2.0", 0 when absent
};

// Reads the GIF with DGifOpen and DGifSlurp; nothing when giflib refuses it.
std::optional<GiflibGif> SlurpWithGiflib(std::span<const uint8_t> bytes);

// Only reads the GIF with DGifSlurp, for the benchmark; false when giflib refuses it.
bool SlurpOnly(std::span<const uint8_t> bytes);

// The frames composed as a viewer shows them, each over a background colour: an empty
// canvas before frame 1, disposal 2 clears to transparent, 3 restores what was under the
// frame. `black_canvas` starts from an opaque black canvas instead, as the control does when
// its composition has no mask. `mirror` flips the result (bit 1 left to right, bit 2 upside down).
struct ComposeOptions {
    uint32_t background = 0x00336699;
    int mirror = 0;
    bool black_canvas = false;
};
std::vector<std::vector<uint32_t>> ComposeWithReference(const GiflibGif& gif, int canvas_width, int canvas_height,
                                                        const ComposeOptions& options);

}  // namespace hovk::test
