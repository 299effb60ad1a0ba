// The compiled-in picture pack made by assets/pictures: the bytes of every picture resource by
// id and of every picture stored with a window layout by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace hovk {

struct PackedPicture {
    int16_t id;             // a resource id; 0 for a layout picture
    std::string_view name;  // a layout picture's "<Form>.<Control>" name; empty for a resource
    uint32_t offset;        // into PackedPictureBytes()
    uint32_t size;
};

// Sorted by id.
std::span<const PackedPicture> PackedResourcePictures();
// Sorted by name.
std::span<const PackedPicture> PackedLayoutPictures();
const uint8_t* PackedPictureBytes();

}  // namespace hovk
