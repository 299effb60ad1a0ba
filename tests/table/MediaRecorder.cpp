// The wrapped media calls; the linker sends the table code's calls here (-Wl,--wrap).
#include "table/MediaRecorder.h"

#include <string>

#include "core/Client.h"
#include "media/PictureResources.h"

namespace hovk::test {

// Each wrapper appends to the one record Media() returns, then hands the same arguments to the
// real routine. The record is built on the first call and lives until the program ends, so entries
// from earlier tests stay in it until Clear() is called.
MediaRecord& Media() {
    static MediaRecord record;
    return record;
}

}  // namespace hovk::test

using hovk::Client;
using hovk::test::Media;

// The real routines, as the linker names them.
extern "C" {
// The mangled names spell out the parameter types, with `s` for short, so changing a signature
// also changes the name needed here and in its wrapper.
void __real__ZN4hovk9PaintTileERNS_6ClientEss(Client&, int16_t, int16_t);
bool __real__ZN4hovk19LoadResourcePictureERNS_6ClientEsRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_5ImageE(
    Client&, int16_t, const std::string&, hovk::Image&);
void __real__ZN4hovk13PlaySoundFileERNS_6ClientERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEs(
    Client&, const std::string&, int16_t);

// hovk::PaintTile(Client&, short, short)
void __wrap__ZN4hovk9PaintTileERNS_6ClientEss(Client& client, int16_t image, int16_t picture) {
    // The entry goes in before the real call, so a paint that throws is still recorded.
    Media().painted.push_back({image, picture});
    __real__ZN4hovk9PaintTileERNS_6ClientEss(client, image, picture);
}

// hovk::LoadResourcePicture(Client&, short, const std::string&, Image&)
bool __wrap__ZN4hovk19LoadResourcePictureERNS_6ClientEsRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_5ImageE(
    Client& client, int16_t id, const std::string& type, hovk::Image& target) {
    // A load is recorded whether or not it succeeds; the caller gets the real result.
    Media().loaded_ids.push_back(id);
    return __real__ZN4hovk19LoadResourcePictureERNS_6ClientEsRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_5ImageE(
        client, id, type, target);
}

// hovk::PlaySoundFile(Client&, const std::string&, short)
void __wrap__ZN4hovk13PlaySoundFileERNS_6ClientERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEs(
    Client& client, const std::string& path, int16_t looped) {
    Media().sounds.push_back(path);
    __real__ZN4hovk13PlaySoundFileERNS_6ClientERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEs(client, path,
                                                                                                          looped);
}
}
