// The wrapped media calls; the linker sends the table code's calls here (-Wl,--wrap).
#include "table/MediaRecorder.h"

#include <map>
#include <memory>
#include <string>

#include "core/Client.h"
#include "media/PictureResources.h"

namespace hovk::test {

MediaRecord& Media() {
    static MediaRecord record;
    return record;
}

Picture StandInTilePicture(int16_t picture) {
    static std::map<int16_t, Picture> made;
    Picture& stand_in = made[picture];
    if (!stand_in) {
        // A 36 x 50 tile: dark edge, a pale top face and a back in the colour of the view.
        constexpr uint32_t backs[6] = {0xFF2E8B57, 0xFF3A6FB0, 0xFFB8860B, 0xFF8E44AD, 0xFFC0392B, 0xFF606060};
        const uint32_t back = backs[picture >= 0 && picture < 180 ? picture / 36 : 5];
        auto data = std::make_shared<PictureData>();
        data->width = 36;
        data->height = 50;
        for (int y = 0; y < data->height; ++y)
            for (int x = 0; x < data->width; ++x) {
                const bool edge = x == 0 || y == 0 || x == data->width - 1 || y == data->height - 1;
                data->pixels.push_back(edge ? 0xFF202020 : y < 12 ? 0xFFF4F0E0 : back);
            }
        stand_in = std::move(data);
    }
    return stand_in;
}

}  // namespace hovk::test

using hovk::Client;
using hovk::test::Media;

// The real routines, as the linker names them.
extern "C" {
void __real__ZN4hovk9PaintTileERNS_6ClientEss(Client&, int16_t, int16_t);
bool __real__ZN4hovk19LoadResourcePictureERNS_6ClientEsRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_5ImageE(
    Client&, int16_t, const std::string&, hovk::Image&);
void __real__ZN4hovk13PlaySoundFileERNS_6ClientERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEs(
    Client&, const std::string&, int16_t);

// hovk::PaintTile(Client&, short, short)
void __wrap__ZN4hovk9PaintTileERNS_6ClientEss(Client& client, int16_t image, int16_t picture) {
    Media().painted.push_back({image, picture});
    __real__ZN4hovk9PaintTileERNS_6ClientEss(client, image, picture);
    if (image >= 0 && image < 112 && !client.Main().MJ_Image[image].GetPicture())
        client.Main().MJ_Image[image].SetPicture(hovk::test::StandInTilePicture(picture));
}

// hovk::LoadResourcePicture(Client&, short, const std::string&, Image&)
bool __wrap__ZN4hovk19LoadResourcePictureERNS_6ClientEsRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_5ImageE(
    Client& client, int16_t id, const std::string& type, hovk::Image& target) {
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
