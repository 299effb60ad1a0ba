// What the table code asks of the picture and sound code, recorded: every tile painted, every
// resource picture loaded into an image and every sound file played. The test programs that
// include this are linked with the media calls wrapped (see CMakeLists.txt), so the program's
// own code runs unchanged and each call still reaches the real routine afterwards.
//
// Until the art joins, resource pictures resolve to nothing; a painted tile then gets a
// stand-in picture of its picture index (one shared picture per index, a tile face in the
// colour of its view), so pictures copied between images can still be told apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Picture.h"

namespace hovk::test {

struct PaintedTile {
    int16_t image;
    int16_t picture;
    bool operator==(const PaintedTile&) const = default;
};

struct MediaRecord {
    std::vector<PaintedTile> painted;
    std::vector<int16_t> loaded_ids;  // LoadResourcePicture into an image, by resource id
    std::vector<std::string> sounds;  // PlaySoundFile, by path

    void Clear() { *this = MediaRecord{}; }
};

MediaRecord& Media();

// The stand-in of tile picture `picture` (a TilePictures index).
Picture StandInTilePicture(int16_t picture);

}  // namespace hovk::test
