// The program's pictures, compiled in and looked up by numeric resource id.
#pragma once

#include <cstdint>
#include <string>

#include "core/Client.h"

namespace hovk {

// Fills the picture-id tables for the screen scale.
void BuildPictureTables(Client& client);
// Loads resource `id` of `type` ("GIF") into the image; false leaves it unchanged.
bool LoadResourcePicture(Client& client, int16_t id, const std::string& type, Image& target);
// The resource id a picture table holds as decimal text; 0 when it holds none.
int16_t PictureId(const std::string& table_entry);

}  // namespace hovk
