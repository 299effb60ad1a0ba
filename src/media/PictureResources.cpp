// The picture-id tables, the compiled-in pictures and the tile painter.
#include "media/PictureResources.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>

#include "media/PicturePack.h"

namespace hovk {

namespace {

// Writes each entry as the decimal text of id_of(index), the form PictureId parses back. The
// array's own size sets how many entries are written. Since id_of is a plain function pointer, a
// lambda passed here can't capture anything.
template <size_t N>
void Fill(FixedTable<std::string, N>& table, int (*id_of)(int)) {
    for (int i = 0; i < static_cast<int>(N); ++i) table[i] = std::to_string(id_of(i));
}

// A view straight into the compiled-in pack; no bytes are copied.
std::span<const uint8_t> BytesOf(const PackedPicture& packed) {
    return {PackedPictureBytes() + packed.offset, packed.size};
}

// Decoded pictures, kept for the life of the process: they never change once decoded, so
// every control showing one id shares one Picture.
class DecodedPictures {
public:
    // The lock is held through the decoding, so two threads asking for one new id can't both
    // decode it. An id the pack lacks is remembered as null, and later calls skip the search.
    Picture Resource(int16_t id) {
        std::lock_guard lock(mutex_);
        auto it = resources_.find(id);
        if (it != resources_.end()) return it->second;
        const auto bytes = ResourceBytes(id);
        Picture picture = bytes.empty() ? nullptr : DecodePicture(bytes);
        resources_.emplace(id, picture);
        return picture;
    }
    Picture Layout(std::string_view name) {
        std::lock_guard lock(mutex_);
        auto it = layouts_.find(name);
        if (it != layouts_.end()) return it->second;
        const auto packed = PackedLayoutPictures();
        // The binary search relies on the pack being sorted by name. It yields the first name not
        // below the wanted one, so both the end and a mismatch must be ruled out before decoding.
        auto at = std::lower_bound(packed.begin(), packed.end(), name,
                                   [](const PackedPicture& p, std::string_view n) { return p.name < n; });
        Picture picture = at != packed.end() && at->name == name ? DecodePicture(BytesOf(*at)) : nullptr;
        layouts_.emplace(std::string(name), picture);
        return picture;
    }

private:
    // Guards both maps. It is not recursive, so Resource and Layout must not call each other while
    // holding it.
    std::mutex mutex_;
    std::map<int16_t, Picture> resources_;
    // The transparent comparator lets find take a string_view directly; a std::string key is built
    // only when an entry is added.
    std::map<std::string, Picture, std::less<>> layouts_;
};

// Built on the first call, and the language makes that initialisation safe between threads.
DecodedPictures& Decoded() {
    static DecodedPictures decoded;
    return decoded;
}

void ApplyToChildren(const std::string& form_name, Container& container) {
    for (Control* control : container.PaintOrder()) {
        std::string name = form_name + "." + control->Name();
        if (control->Index() >= 0) name += "(" + std::to_string(control->Index()) + ")";
        const bool holds_picture = control->Kind() == ControlKind::Image || control->Kind() == ControlKind::PictureBox;
        if (holds_picture) {
            if (Picture picture = LayoutPicture(name)) {
                if (control->Kind() == ControlKind::Image)
                    static_cast<Image*>(control)->SetPicture(std::move(picture));
                else
                    static_cast<Container*>(control)->SetPicture(std::move(picture));
            }
        }
        // The form's name is passed down, not the box's, because stored names have no level for
        // nesting: a control inside a box is still "<Form>.<Control>".
        if (control->Kind() == ControlKind::PictureBox) ApplyToChildren(form_name, *static_cast<Container*>(control));
    }
}

}  // namespace

// The result picks a block of nine pictures in TilePictureIndex, so this order must match the
// order of the faces in TilePictures.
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
    // A code that names no tile, as the wire may carry, gets no picture rather than a
    // neighbour's: the faces of one view sit next to the backs and the next view's faces.
    if (view < ViewOwnLying || view > ViewOwnStanding || code < 0) return -1;
    const int16_t suit = SuitIndex(code);
    const int16_t rank = TileRank(code);
    if (suit < 0) {
        // SuitIndex gives -1 for flowers and for unknown suits alike, so the flag is tested again
        // here. The last flower, view 4 and rank 8, lands on 180 + 36 + 7 = 223, the highest index
        // PaintTile accepts.
        if (TileSuitFlag(code) != SuitFlowers || rank < 1 || rank > 8) return -1;
        return FlowerPictureIndex(view, rank);
    }
    if (rank < 1 || rank > (suit == 0 ? 7 : 9)) return -1;
    // Characters 5 in view 1 gives 36 + 18 + 4 = 58. Honours stop at rank 7 because offsets 7 and
    // 8 of each view are its backs. The top value, dots 9 in view 4, is 179, just below the
    // flowers.
    return static_cast<int16_t>(view * 36 + suit * 9 + rank - 1);
}

int16_t BarPictureId(const GameState& state, BarPicture pair, bool lit) {
    return PictureId(state.ButtonPictures[2 * static_cast<int>(pair) + (lit ? 1 : 0)]);
}

BarPicture BarButtonPicture(int button) {
    // The start button's second pair sits between it and the settings button.
    return static_cast<BarPicture>(button <= BarStart ? button : button + 1);
}

// The stride is three although only the first two of each triple are reachable here: Ting lit is
// entry 3 * 3 + 1 = 10.
int16_t ClaimPictureId(const GameState& state, ClaimPicture button, bool lit) {
    return PictureId(state.ActionPictures[3 * static_cast<int>(button) + (lit ? 1 : 0)]);
}

int16_t DialogPictureId(const GameState& state, DialogPicture entry) {
    return PictureId(state.DialogButtonPictures[static_cast<int>(entry)]);
}

// Has to run before the id lookups above, since PictureId reads 0 from an entry still empty.
void BuildPictureTables(Client& client) {
    GameState& state = client.state;
    const bool small = SmallLayout(state);
    // The first pair is shared by both layouts; from entry 2 the small one uses its own run,
    // starting at 381.
    if (small)
        Fill(state.ButtonPictures, [](int i) { return i < 2 ? 101 + i : 379 + i; });
    else
        Fill(state.ButtonPictures, [](int i) { return 101 + i; });
    Fill(state.BirdPictures, [](int i) { return 123 + i; });
    // Entries 0 to 179, the suited tiles, honours and backs, map to 201 to 380; the flowers from
    // entry 180 continue at 501.
    Fill(state.TilePictures, [](int i) { return i < 180 ? 201 + i : 321 + i; });
    // The ids skip three after the third triple: entry 8 is 149 and entry 9 is 153.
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

// Text that doesn't start with a number, or a number too large for 16 bits, leaves id at 0.
int16_t PictureId(const std::string& table_entry) {
    int16_t id = 0;
    std::from_chars(table_entry.data(), table_entry.data() + table_entry.size(), id);
    return id;
}

std::span<const uint8_t> ResourceBytes(int16_t id) {
    const auto packed = PackedResourcePictures();
    auto at = std::lower_bound(packed.begin(), packed.end(), id,
                               [](const PackedPicture& p, int16_t wanted) { return p.id < wanted; });
    // The end test comes first because an id above the last one has no element to compare.
    if (at == packed.end() || at->id != id) return {};
    return BytesOf(*at);
}

Picture ResourcePicture(int16_t id) { return Decoded().Resource(id); }

Picture LayoutPicture(std::string_view name) { return Decoded().Layout(name); }

void ApplyLayoutPictures(Form& form) {
    if (Picture face = LayoutPicture(form.Name() + ".Form")) form.SetPicture(std::move(face));
    ApplyToChildren(form.Name(), form);
}

// The resource is decoded in memory and kept decoded; nothing is written to disk, so a
// read-only program folder loads as well as any, and a failed load leaves nothing behind.
namespace {

// Any control with a picture: images and picture boxes alike.
template <class Target>
bool LoadInto(int16_t id, const std::string& type, Target& target) {
    if (type != "GIF") return false;
    Picture picture = ResourcePicture(id);
    // Leaving before SetPicture is what lets the control keep its old picture when the load fails.
    if (!picture) return false;
    target.SetPicture(std::move(picture));
    return true;
}

}  // namespace

bool LoadResourcePicture(Client&, int16_t id, const std::string& type, Image& target) {
    return LoadInto(id, type, target);
}

bool LoadResourcePicture(Client&, int16_t id, const std::string& type, PictureBox& target) {
    return LoadInto(id, type, target);
}

void PaintTile(Client& client, int16_t image, int16_t picture) {
    // The -1 that TilePictureIndex returns for an unknown tile stops here, before either array is
    // indexed, leaving the image's picture and visibility as they were.
    if (image < 0 || image >= 112 || picture < 0 || picture >= 224) return;
    MainWindow& main = client.Main();
    LoadResourcePicture(client, PictureId(client.state.TilePictures[picture]), "GIF", main.MJ_Image[image]);
    main.MJ_Image[image].SetVisible(true);
}

}  // namespace hovk
