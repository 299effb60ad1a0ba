// Picture resources. The pictures join as the media code is built; until then nothing loads.
#include "media/PictureResources.h"

#include <charconv>

namespace hovk {

void BuildPictureTables(Client&) {}

bool LoadResourcePicture(Client&, int16_t, const std::string&, Image&) { return false; }

int16_t PictureId(const std::string& table_entry) {
    int16_t id = 0;
    std::from_chars(table_entry.data(), table_entry.data() + table_entry.size(), id);
    return id;
}

}  // namespace hovk
