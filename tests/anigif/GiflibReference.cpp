// giflib as the reference: see GiflibReference.h.
#include "GiflibReference.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace hovk::test {

namespace {

// Reads a GIF held in memory through giflib and copies the result into plain records, then
// composes those records into the pictures a viewer would show. DGifOpen is given a MemoryInput
// and calls ReadMemory for its bytes; DGifSlurp then loads the whole file, and the tables, indexes
// and loop count are copied out before the handle is closed. ComposeWithReference works on these
// copies alone and needs no giflib handle.
struct MemoryInput {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

// UserData is the pointer given to DGifOpen. Near the end fewer bytes are returned than asked for,
// which giflib takes as a failed read; `pos` never passes the size, so the subtraction cannot
// wrap.
int ReadMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* in = static_cast<MemoryInput*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(length), in->bytes.size() - in->pos);
    std::memcpy(out, in->bytes.data() + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

ColorTable ToTable(const ColorMapObject* map) {
    ColorTable table;
    if (map == nullptr) return table;
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifColorType& c = map->Colors[i];
        // Packs to 0x00RRGGBB, so 0x11, 0x22, 0x33 becomes 0x112233. Red and green are widened
        // before the shift.
        table.push_back((RasterColor{c.Red} << 16) | (RasterColor{c.Green} << 8) | c.Blue);
    }
    return table;
}

// The loop count the way the control reads it: the first sub-block of size 3 after a
// "NETSCAPE2.0" application block, whatever its id byte.
void ReadLoopCount(const ExtensionBlock* blocks, int count, int& loop_count) {
    // giflib keeps the sub-blocks after the application name as separate entries, so the count is
    // sought in entry i + 1 and the last entry cannot start a match.
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& b = blocks[i];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && blocks[i + 1].ByteCount == 3) {
            // Byte 0 is the id; the count follows low byte first, so 5, 0 gives 5. A later match
            // overwrites an earlier one, and without a match the caller's value stays.
            loop_count = blocks[i + 1].Bytes[1] | (blocks[i + 1].Bytes[2] << 8);
        }
    }
}

}  // namespace

bool SlurpOnly(std::span<const uint8_t> bytes) {
    MemoryInput in{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadMemory, &error);
    if (gif == nullptr) return false;
    const bool ok = DGifSlurp(gif) == GIF_OK;
    DGifCloseFile(gif, &error);
    return ok;
}

std::optional<GiflibGif> SlurpWithGiflib(std::span<const uint8_t> bytes) {
    MemoryInput in{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, ReadMemory, &error);
    if (gif == nullptr) return std::nullopt;
    // The handle exists by now, so it must be closed on this path too.
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    GiflibGif out;
    out.screen_width = gif->SWidth;
    out.screen_height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GiflibFrame f;
        f.left = image.ImageDesc.Left;
        f.top = image.ImageDesc.Top;
        f.width = image.ImageDesc.Width;
        f.height = image.ImageDesc.Height;
        // RasterBits belongs to the handle, so the indexes are copied. The cast makes the product
        // size_t rather than int.
        f.indexes.assign(image.RasterBits, image.RasterBits + static_cast<size_t>(f.width) * f.height);
        f.local_colors = image.ImageDesc.ColorMap != nullptr;
        f.colors = ToTable(f.local_colors ? image.ImageDesc.ColorMap : gif->SColorMap);
        GraphicsControlBlock gcb;
        // This fails for an image without a graphic control extension, and the frame then keeps
        // its defaults: no delay, disposal 0, transparent -1.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            f.delay_ms = gcb.DelayTime * 10;
            f.disposal = gcb.DisposalMode;
            f.transparent = gcb.TransparentColor;
        }
        ReadLoopCount(image.ExtensionBlocks, image.ExtensionBlockCount, out.loop_count);
        out.frames.push_back(std::move(f));
    }
    // Extensions after the last image hang on the file, not on an image. Reading them last keeps
    // file order.
    ReadLoopCount(gif->ExtensionBlocks, gif->ExtensionBlockCount, out.loop_count);
    DGifCloseFile(gif, &error);
    return out;
}

std::vector<std::vector<uint32_t>> ComposeWithReference(const GiflibGif& gif, int canvas_width, int canvas_height,
                                                        const ComposeOptions& options) {
    const size_t size = static_cast<size_t>(canvas_width) * canvas_height;
    std::vector<uint32_t> canvas(size);
    // Kept apart from the colours because 0 is also plain black and could not mark an empty pixel.
    std::vector<bool> covered(size);
    std::vector<std::vector<uint32_t>> shown;
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        const GiflibFrame& f = gif.frames[i];
        if (i == 0) {
            std::fill(canvas.begin(), canvas.end(), 0u);
            // Covered pixels of colour 0 show as black; uncovered ones let the background through.
            std::fill(covered.begin(), covered.end(), options.black_canvas);
        }
        // Taken before drawing, so that disposal 3 can bring back what lay under the frame.
        const auto saved_canvas = canvas;
        const auto saved_covered = covered;
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                const int index = f.indexes[static_cast<size_t>(y) * f.width + x];
                // An opaque frame has -1 here, which no index equals.
                if (index == f.transparent) continue;
                // Nothing clips here: the canvas must be large enough to hold every frame.
                const size_t at = static_cast<size_t>(f.top + y) * canvas_width + f.left + x;
                canvas[at] = index < static_cast<int>(f.colors.size()) ? f.colors[index] : 0;
                covered[at] = true;
            }
        }
        std::vector<uint32_t> picture(size);
        for (int y = 0; y < canvas_height; ++y) {
            for (int x = 0; x < canvas_width; ++x) {
                // Only the picture is flipped, never the canvas, so later frames still draw
                // upright. With bit 1 and a width of 50, column 0 shows column 49.
                const int sx = options.mirror & 1 ? canvas_width - 1 - x : x;
                const int sy = options.mirror & 2 ? canvas_height - 1 - y : y;
                const size_t from = static_cast<size_t>(sy) * canvas_width + sx;
                picture[static_cast<size_t>(y) * canvas_width + x] = covered[from] ? canvas[from] : options.background;
            }
        }
        shown.push_back(std::move(picture));
        // Disposal comes after the picture is stored and so affects only later frames. Values
        // other than 2 and 3 leave the canvas as drawn.
        if (f.disposal == 2) {
            for (int y = 0; y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x) {
                    const size_t at = static_cast<size_t>(f.top + y) * canvas_width + f.left + x;
                    canvas[at] = 0;
                    covered[at] = false;
                }
            }
        } else if (f.disposal == 3) {
            canvas = saved_canvas;
            covered = saved_covered;
        }
    }
    return shown;
}

}  // namespace hovk::test
