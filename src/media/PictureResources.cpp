// The picture-id tables and the tile painter. The resource pictures themselves join with the
// program's art; until then no id resolves and nothing loads.
#include "media/PictureResources.h"

#include <charconv>

namespace hovk {

namespace {

template <size_t N>
void Fill(FixedTable<std::string, N>& table, int (*id_of)(int)) {
    for (int i = 0; i < static_cast<int>(N); ++i) table[i] = std::to_string(id_of(i));
}

}  // namespace

int16_t SuitIndex(TileCode code) {
    switch (TileSuitFlag(code)) {
        case SuitHonours: return 0;
        case SuitBamboo: return 1;
        case SuitCharacters: return 2;
        case SuitDots: return 3;
        default: return -1;
    }
}

int16_t TilePictureIndex(int16_t view, TileCode code) {
    const int16_t suit = SuitIndex(code);
    if (suit < 0) return FlowerPictureIndex(view, TileRank(code));
    return static_cast<int16_t>(view * 36 + suit * 9 + TileRank(code) - 1);
}

void BuildPictureTables(Client& client) {
    GameState& state = client.state;
    // The small layout is any scale that is not exactly the full one.
    const bool small = state.ScaleX != 1.0f;
    if (small)
        Fill(state.ButtonPictures, [](int i) { return i < 2 ? 101 + i : 379 + i; });
    else
        Fill(state.ButtonPictures, [](int i) { return 101 + i; });
    Fill(state.BirdPictures, [](int i) { return 123 + i; });
    Fill(state.TilePictures, [](int i) { return i < 180 ? 201 + i : 321 + i; });
    Fill(state.ActionPictures, [](int i) { return i <= 8 ? 141 + i : 144 + i; });
    Fill(state.DicePictures, [](int i) { return 161 + i; });
    Fill(state.ClaimWordPictures, [](int i) { return 183 + i; });
    Fill(state.AvatarPictures, [](int i) { return i < 10 ? 191 + i : 391 + i; });
    Fill(state.DialogButtonPictures, [](int i) { return 130 + i; });
    if (small)
        Fill(state.CompassPictures, [](int i) { return 126 + i; });
    else
        Fill(state.CompassPictures, [](int i) { return 565 + i; });
    Fill(state.SparePictures, [](int i) { return 415 + i; });
    Fill(state.PenaltyBubblePictures, [](int i) { return 418 + i; });
    Fill(state.FlowerBubblePictures, [](int i) { return 562 + i; });
    Fill(state.FlowerKongBubblePictures, [](int i) { return 569 + i; });
    Fill(state.PhotoPictures, [](int i) { return 870 + i; });
    Fill(state.IconPictures, [](int i) { return 850 + i; });
}

int16_t PictureId(const std::string& table_entry) {
    int16_t id = 0;
    std::from_chars(table_entry.data(), table_entry.data() + table_entry.size(), id);
    return id;
}

Picture ResourcePicture(int16_t) { return nullptr; }

Picture LayoutPicture(std::string_view) { return nullptr; }

void ApplyLayoutPictures(Form&) {}

bool LoadResourcePicture(Client&, int16_t id, const std::string& type, Image& target) {
    if (type != "GIF") return false;
    Picture picture = ResourcePicture(id);
    if (!picture) return false;
    target.SetPicture(std::move(picture));
    return true;
}

bool LoadResourcePicture(Client&, int16_t id, const std::string& type, PictureBox& target) {
    if (type != "GIF") return false;
    Picture picture = ResourcePicture(id);
    if (!picture) return false;
    target.SetPicture(std::move(picture));
    return true;
}

void PaintTile(Client& client, int16_t image, int16_t picture) {
    if (image < 0 || image >= 112 || picture < 0 || picture >= 224) return;
    MainWindow& main = client.Main();
    LoadResourcePicture(client, PictureId(client.state.TilePictures[picture]), "GIF", main.MJ_Image[image]);
    main.MJ_Image[image].SetVisible(true);
}

}  // namespace hovk
