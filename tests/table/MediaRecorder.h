// What the table code asks of the picture and sound code, recorded: every tile painted, every
// resource picture loaded into an image and every sound file played. The test programs that
// include this are linked with the media calls wrapped (see CMakeLists.txt), so the program's
// own code runs unchanged and each call still reaches the real routine afterwards. A wrapped
// name that no longer matches leaves its `__real_` reference unresolved, so the tests fail to
// link rather than silently recording nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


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

}  // namespace hovk::test
