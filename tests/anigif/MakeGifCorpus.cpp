// Writes the committed GIF corpus of the anigif tests with giflib, from fixed seeds, so that
// it can be made again: anigif_make_corpus <folder>. The good files cover palettes of 2 to 256
// entries, global and local, interlacing, transparency, disposals 0 to 3, delays, loop counts
// absent, 0, 1 and 5, offset frames, 1 x 1 images, a 512 x 512 noise image and a 13-frame
// 150 x 143 animation; the files under bad/ are damaged on purpose.
#include <gif_lib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// std::mt19937's output is fixed by the standard; the distributions are not, so none is used.
struct Rng {
    explicit Rng(uint32_t seed) : gen(seed) {}
    int Below(int n) { return static_cast<int>(gen() % static_cast<uint32_t>(n)); }
    std::mt19937 gen;
};

struct FrameRecipe {
    int left = 0, top = 0, width = 0, height = 0;
    int local_colors = 0;  // 0 uses the global table
    bool interlaced = false;
    bool control = true;   // write a graphic control extension
    int disposal = 0;
    int delay_cs = 0;
    int transparent = -1;
    bool noise = false;    // every pixel random rather than shapes
};

struct GifRecipe {
    std::string name;
    uint32_t seed = 1;
    int screen_width = 0, screen_height = 0;
    int global_colors = 0;  // 0: no global table
    std::optional<int> loops;
    std::vector<FrameRecipe> frames;
};

std::vector<GifColorType> RandomColors(Rng& rng, int count) {
    std::vector<GifColorType> colors(count);
    for (auto& c : colors) {
        c.Red = static_cast<GifByteType>(rng.Below(256));
        c.Green = static_cast<GifByteType>(rng.Below(256));
        c.Blue = static_cast<GifByteType>(rng.Below(256));
    }
    return colors;
}

// Shapes over a background, with a little noise: pictures that compress like real ones.
std::vector<uint8_t> Pixels(Rng& rng, const FrameRecipe& f, int colors) {
    std::vector<uint8_t> px(static_cast<size_t>(f.width) * f.height);
    if (f.noise) {
        for (auto& p : px) p = static_cast<uint8_t>(rng.Below(colors));
        return px;
    }
    const int background = f.transparent >= 0 ? f.transparent : rng.Below(colors);
    std::fill(px.begin(), px.end(), static_cast<uint8_t>(background));
    const int shapes = 2 + rng.Below(6);
    for (int s = 0; s < shapes; ++s) {
        const int index = rng.Below(colors);
        const int x0 = rng.Below(f.width), y0 = rng.Below(f.height);
        const int w = 1 + rng.Below(f.width), h = 1 + rng.Below(f.height);
        const bool disc = rng.Below(2) == 0;
        for (int y = y0; y < std::min(f.height, y0 + h); ++y) {
            for (int x = x0; x < std::min(f.width, x0 + w); ++x) {
                const int dx = 2 * (x - x0) - w, dy = 2 * (y - y0) - h;
                if (disc && static_cast<int64_t>(dx) * dx * h * h + static_cast<int64_t>(dy) * dy * w * w >
                                static_cast<int64_t>(w) * w * h * h) {
                    continue;
                }
                px[static_cast<size_t>(y) * f.width + x] = static_cast<uint8_t>(index);
            }
        }
    }
    for (auto& p : px) {
        if (rng.Below(20) == 0) p = static_cast<uint8_t>(rng.Below(colors));
    }
    return px;
}

bool Write(const std::filesystem::path& folder, const GifRecipe& recipe) {
    Rng rng(recipe.seed);
    int error = 0;
    const std::string path = (folder / recipe.name).string();
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = nullptr;
    if (recipe.global_colors > 0) {
        auto colors = RandomColors(rng, recipe.global_colors);
        global = GifMakeMapObject(recipe.global_colors, colors.data());
    }
    bool ok = EGifPutScreenDesc(gif, recipe.screen_width, recipe.screen_height, 8, 0, global) == GIF_OK;
    if (recipe.loops) {
        const GifByteType sub_block[3] = {1, static_cast<GifByteType>(*recipe.loops & 0xFF),
                                          static_cast<GifByteType>(*recipe.loops >> 8)};
        ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif, 3, sub_block) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const FrameRecipe& f : recipe.frames) {
        if (f.control) {
            GraphicsControlBlock gcb{f.disposal, false, f.delay_cs, f.transparent};
            GifByteType extension[4];
            EGifGCBToExtension(&gcb, extension);
            ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
        }
        ColorMapObject* local = nullptr;
        if (f.local_colors > 0) {
            auto colors = RandomColors(rng, f.local_colors);
            local = GifMakeMapObject(f.local_colors, colors.data());
        }
        const int colors = f.local_colors > 0 ? f.local_colors : recipe.global_colors;
        auto px = Pixels(rng, f, colors);
        ok = ok && EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local) == GIF_OK;
        GifFreeMapObject(local);
        // giflib writes rows in the order given, so an interlaced image gets them pass by pass.
        static constexpr int PassStart[] = {0, 4, 2, 1};
        static constexpr int PassStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass) {
            for (int y = f.interlaced ? PassStart[pass] : 0; y < f.height; y += f.interlaced ? PassStep[pass] : 1) {
                std::vector<GifPixelType> row(px.begin() + static_cast<ptrdiff_t>(y) * f.width,
                                              px.begin() + static_cast<ptrdiff_t>(y + 1) * f.width);
                ok = ok && EGifPutLine(gif, row.data(), f.width) == GIF_OK;
            }
        }
    }
    GifFreeMapObject(global);
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<GifRecipe> GoodFiles() {
    std::vector<GifRecipe> files;
    // One still picture per palette size, global or local, some interlaced.
    for (int bits = 1; bits <= 8; ++bits) {
        const int colors = 1 << bits;
        const bool local = bits % 2 == 0;
        FrameRecipe f{.width = 17 + 9 * bits, .height = 11 + 5 * bits, .local_colors = local ? colors : 0,
                    .interlaced = bits % 3 == 0, .control = bits > 4};
        files.push_back({.name = "palette-" + std::to_string(colors) + (local ? "-local" : "-global") + ".gif",
                         .seed = 100u + bits, .screen_width = f.width, .screen_height = f.height,
                         .global_colors = local ? 0 : colors, .frames = {f}});
    }
    files.push_back({.name = "one-pixel.gif", .seed = 200, .screen_width = 1, .screen_height = 1,
                     .global_colors = 2, .frames = {{.width = 1, .height = 1, .control = false}}});
    files.push_back({.name = "one-pixel-animation.gif", .seed = 201, .screen_width = 1, .screen_height = 1,
                     .global_colors = 4, .loops = 0,
                     .frames = {{.width = 1, .height = 1, .delay_cs = 5},
                                {.width = 1, .height = 1, .local_colors = 2, .delay_cs = 7, .transparent = 1}}});
    files.push_back({.name = "noise-512.gif", .seed = 300, .screen_width = 512, .screen_height = 512,
                     .global_colors = 256, .frames = {{.width = 512, .height = 512, .control = false, .noise = true}}});

    // The table's bao-change animation has this shape: 13 frames of 150 x 143.
    GifRecipe anim{.name = "animation-150x143.gif", .seed = 400, .screen_width = 150, .screen_height = 143,
                  .global_colors = 64, .loops = 0};
    anim.frames.push_back({.width = 150, .height = 143, .disposal = 1, .delay_cs = 10});
    for (int i = 1; i < 13; ++i) {
        const int w = 30 + 7 * i, h = 20 + 9 * i;
        anim.frames.push_back({.left = (i * 37) % (150 - w), .top = (i * 23) % (143 - h), .width = w, .height = h,
                               .local_colors = i % 4 == 0 ? 128 : 0, .interlaced = i % 5 == 0,
                               .disposal = i % 4, .delay_cs = 6 + i % 5, .transparent = i % 3 == 0 ? -1 : i});
    }
    files.push_back(anim);

    // Every disposal over a full first frame, transparency on and off, loop count 5.
    files.push_back({.name = "disposals.gif", .seed = 500, .screen_width = 60, .screen_height = 40,
                     .global_colors = 16, .loops = 5,
                     .frames = {{.width = 60, .height = 40, .disposal = 1, .delay_cs = 20},
                                {.left = 5, .top = 4, .width = 30, .height = 20, .disposal = 2, .delay_cs = 15, .transparent = 3},
                                {.left = 21, .top = 13, .width = 35, .height = 25, .disposal = 3, .delay_cs = 0},
                                {.left = 9, .top = 9, .width = 19, .height = 22, .disposal = 3, .delay_cs = 4, .transparent = 0},
                                {.left = 40, .top = 0, .width = 20, .height = 40, .disposal = 0, .delay_cs = 100, .transparent = 7},
                                {.left = 0, .top = 30, .width = 60, .height = 10, .local_colors = 8, .disposal = 2, .delay_cs = 3}}});
    // A first frame smaller than the canvas, frames at odd offsets, loop count 1.
    files.push_back({.name = "offset-frames.gif", .seed = 600, .screen_width = 90, .screen_height = 70,
                     .global_colors = 32, .loops = 1,
                     .frames = {{.left = 3, .top = 5, .width = 40, .height = 30, .disposal = 1, .delay_cs = 8},
                                {.left = 47, .top = 1, .width = 41, .height = 33, .local_colors = 4, .disposal = 1, .delay_cs = 8, .transparent = 2},
                                {.left = 13, .top = 37, .width = 70, .height = 31, .interlaced = true, .disposal = 3, .delay_cs = 8},
                                {.left = 1, .top = 2, .width = 88, .height = 65, .disposal = 2, .delay_cs = 8, .transparent = 5}}});
    // Opaque full frames that only replace each other: a back buffer without a mask.
    files.push_back({.name = "opaque-sequence.gif", .seed = 700, .screen_width = 48, .screen_height = 32,
                     .global_colors = 8,
                     .frames = {{.width = 48, .height = 32, .disposal = 1, .delay_cs = 10},
                                {.width = 48, .height = 32, .local_colors = 16, .disposal = 0, .delay_cs = 10},
                                {.left = 8, .top = 8, .width = 20, .height = 10, .disposal = 1, .delay_cs = 10}}});
    // Every frame restored to background: frames go straight to the target.
    files.push_back({.name = "all-background.gif", .seed = 800, .screen_width = 40, .screen_height = 40,
                     .global_colors = 4, .loops = 0,
                     .frames = {{.left = 0, .top = 0, .width = 20, .height = 20, .disposal = 2, .delay_cs = 5},
                                {.left = 20, .top = 0, .width = 20, .height = 20, .disposal = 2, .delay_cs = 5, .transparent = 1},
                                {.left = 10, .top = 20, .width = 30, .height = 20, .interlaced = true, .disposal = 2, .delay_cs = 5}}});
    // Restore-previous on the first frame, which the control reads as leave-in-place.
    files.push_back({.name = "first-frame-restore-previous.gif", .seed = 900, .screen_width = 30, .screen_height = 30,
                     .global_colors = 16,
                     .frames = {{.width = 30, .height = 30, .disposal = 3, .delay_cs = 10, .transparent = 4},
                                {.left = 10, .top = 10, .width = 10, .height = 10, .disposal = 0, .delay_cs = 10}}});
    // Restore-previous frames whose mask bytes do not start on a whole byte of the canvas.
    files.push_back({.name = "restore-previous-unaligned.gif", .seed = 1000, .screen_width = 40, .screen_height = 20,
                     .global_colors = 8,
                     .frames = {{.width = 8, .height = 20, .disposal = 1, .delay_cs = 10},
                                {.left = 5, .top = 2, .width = 32, .height = 16, .disposal = 3, .delay_cs = 10},
                                {.left = 36, .top = 0, .width = 4, .height = 4, .disposal = 1, .delay_cs = 10}}});
    files.push_back({.name = "restore-previous-top-right.gif", .seed = 1100, .screen_width = 32, .screen_height = 12,
                     .global_colors = 8,
                     .frames = {{.width = 8, .height = 8, .disposal = 1, .delay_cs = 10},
                                {.left = 8, .top = 0, .width = 24, .height = 4, .disposal = 3, .delay_cs = 10},
                                {.left = 0, .top = 10, .width = 32, .height = 2, .disposal = 1, .delay_cs = 10}}});
    return files;
}

// Damaged copies of good files and a few made by hand; loading them must fail safely.
void WriteBadFiles(const std::filesystem::path& folder) {
    const auto bad = folder / "bad";
    std::filesystem::create_directories(bad);
    const auto disposals = ReadAll(folder / "disposals.gif");
    auto patched = ReadAll(folder / "one-pixel.gif");
    patched[3] = '9';
    patched[4] = '0';
    WriteAll(bad / "version-90a.gif", patched);
    // Cut inside the third image's data: its first data sub-block is cut short.
    WriteAll(bad / "cut-in-image-data.gif", {disposals.begin(), disposals.end() - disposals.size() / 3});
    WriteAll(bad / "cut-in-color-table.gif", {disposals.begin(), disposals.begin() + 30});
    // Hand-made: a GIF89a header, a 1 x 1 screen with a black-and-white global table, then
    // one image of the given descriptor and data, then the trailer.
    auto one_image = [](std::initializer_list<uint8_t> image) {
        std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
        gif.insert(gif.end(), image);
        gif.push_back(0x3B);
        return gif;
    };
    // A 2 x 2 image whose second code refers to a code that does not exist yet.
    WriteAll(bad / "undefined-code.gif", one_image({0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0xC4, 0x0B, 0}));
    // An image 65535 x 65535 at (65535, 65535), whose canvas nobody can hold.
    WriteAll(bad / "huge-image.gif",
             one_image({0x2C, 255, 255, 255, 255, 255, 255, 255, 255, 0, 2, 2, 0x4C, 0x01, 0}));
    // A minimum code size of 12, and an image of no width.
    WriteAll(bad / "code-size-12.gif", one_image({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 12, 2, 0x00, 0x10, 0}));
    WriteAll(bad / "zero-width.gif", one_image({0x2C, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0}));
    // An image without a colour table in a file without a global one.
    WriteAll(bad / "no-color-table.gif",
             {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x00, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C,
              0x01, 0, 0x3B});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const GifRecipe& recipe : GoodFiles()) {
        if (!Write(folder, recipe)) {
            std::fprintf(stderr, "could not write %s\n", recipe.name.c_str());
            return 1;
        }
    }
    WriteBadFiles(folder);
    return 0;
}
