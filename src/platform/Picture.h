// A decoded picture: 32-bit pixels, shared and immutable once made, so handing one to many
// controls copies nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace hovk {

struct PictureData {
    int width = 0;
    int height = 0;
    // Row-major 0xAARRGGBB; alpha 0 is a transparent pixel (a GIF's transparent index).
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

using Picture = std::shared_ptr<const PictureData>;

// Decodes a GIF, JPEG, PNG or BMP image from memory by its content; null when the bytes are
// not a picture.
Picture DecodePicture(std::span<const uint8_t> bytes);

// A solid picture, for tests and fills.
Picture MakeSolidPicture(int width, int height, uint32_t argb);

}  // namespace hovk
