// GIF89a writer. The blocks follow the format's order: header, logical screen descriptor,
// global colour table, the looping application extension, then per frame a graphic control
// extension, an image descriptor and the LZW image data (the animated GIF control's own
// compressor), and the trailer.
#include "GifWriter.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "anigif/GifEncoder.h"

namespace hovk::art {

namespace {

constexpr int TransparentIndex = 255;

uint32_t Key15(QRgb c) { return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3); }

// The palette: every exact colour when they fit, otherwise the most used 5-bit-per-channel
// buckets, each at the mean of its pixels. The drawings are mostly flat colour with
// anti-aliased edges, for which popularity keeps the faces' colours exact.
struct Palette {
    std::vector<QRgb> colors;
    bool transparent = false;
    std::unordered_map<QRgb, uint8_t> cache;

    uint8_t IndexOf(QRgb c) {
        if (qAlpha(c) < 128) return TransparentIndex;
        c |= 0xFF000000u;
        auto it = cache.find(c);
        if (it != cache.end()) return it->second;
        int best = 0;
        long best_d = -1;
        for (size_t i = 0; i < colors.size(); ++i) {
            const long dr = qRed(c) - qRed(colors[i]), dg = qGreen(c) - qGreen(colors[i]), db = qBlue(c) - qBlue(colors[i]);
            const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (best_d < 0 || d < best_d) best_d = d, best = static_cast<int>(i);
        }
        cache.emplace(c, static_cast<uint8_t>(best));
        return static_cast<uint8_t>(best);
    }
};

Palette BuildPalette(const std::vector<QImage>& frames) {
    Palette palette;
    std::map<QRgb, long> exact;
    for (const QImage& f : frames)
        for (int y = 0; y < f.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(f.constScanLine(y));
            for (int x = 0; x < f.width(); ++x) {
                if (qAlpha(row[x]) < 128) palette.transparent = true;
                else if (exact.size() <= 256) ++exact[row[x] | 0xFF000000u];
            }
        }
    const size_t room = 255;  // index 255 stays free for transparency
    if (exact.size() <= room) {
        for (auto& [c, n] : exact) palette.colors.push_back(c);
        return palette;
    }
    struct Bucket { long n = 0; long r = 0, g = 0, b = 0; };
    std::vector<Bucket> buckets(1 << 15);
    for (const QImage& f : frames)
        for (int y = 0; y < f.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(f.constScanLine(y));
            for (int x = 0; x < f.width(); ++x) {
                if (qAlpha(row[x]) < 128) continue;
                Bucket& b = buckets[Key15(row[x])];
                ++b.n, b.r += qRed(row[x]), b.g += qGreen(row[x]), b.b += qBlue(row[x]);
            }
        }
    std::vector<int> order;
    for (int i = 0; i < (1 << 15); ++i)
        if (buckets[i].n) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return buckets[a].n > buckets[b].n; });
    if (order.size() > room) order.resize(room);
    for (int i : order) {
        const Bucket& b = buckets[i];
        palette.colors.push_back(qRgb(int(b.r / b.n), int(b.g / b.n), int(b.b / b.n)));
    }
    return palette;
}

class Writer {
public:
    std::vector<uint8_t> out;
    void Byte(int v) { out.push_back(static_cast<uint8_t>(v)); }
    void Word(int v) { Byte(v & 0xFF), Byte((v >> 8) & 0xFF); }
    void Text(const char* s) { while (*s) Byte(*s++); }
};

}  // namespace

std::vector<uint8_t> EncodeGif(const std::vector<QImage>& source_frames, int delay_cs, int loops) {
    std::vector<QImage> frames;
    for (const QImage& f : source_frames) frames.push_back(f.convertToFormat(QImage::Format_ARGB32));
    const int width = frames.front().width(), height = frames.front().height();
    Palette palette = BuildPalette(frames);
    Writer w;
    w.Text("GIF89a");
    // Logical screen descriptor: a global table of 256 entries (size field 7), 8 bits per colour.
    w.Word(width), w.Word(height);
    w.Byte(0x80 | 0x70 | 0x07), w.Byte(0), w.Byte(0);
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < static_cast<int>(palette.colors.size()) ? palette.colors[i] : qRgb(0, 0, 0);
        w.Byte(qRed(c)), w.Byte(qGreen(c)), w.Byte(qBlue(c));
    }
    const bool animated = frames.size() > 1;
    if (animated) {
        // Application extension NETSCAPE2.0: the loop count.
        w.Byte(0x21), w.Byte(0xFF), w.Byte(11), w.Text("NETSCAPE2.0");
        w.Byte(3), w.Byte(1), w.Word(loops), w.Byte(0);
    }
    for (const QImage& f : frames) {
        if (animated || palette.transparent) {
            // Graphic control extension: disposal "restore to background" for animations,
            // the delay, and the transparent index when some pixel needs it.
            w.Byte(0x21), w.Byte(0xF9), w.Byte(4);
            w.Byte((animated ? 2 << 2 : 0) | (palette.transparent ? 1 : 0));
            w.Word(animated ? delay_cs : 0);
            w.Byte(palette.transparent ? TransparentIndex : 0);
            w.Byte(0);
        }
        // Image descriptor: the whole screen, no local table, not interlaced.
        w.Byte(0x2C), w.Word(0), w.Word(0), w.Word(width), w.Word(height), w.Byte(0);
        std::vector<uint8_t> indexes;
        indexes.reserve(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(f.constScanLine(y));
            for (int x = 0; x < width; ++x) indexes.push_back(palette.IndexOf(row[x]));
        }
        hovk::WriteLzwImageData(w.out, width, height, [&](int y) { return indexes.data() + static_cast<size_t>(y) * width; });
    }
    w.Byte(0x3B);
    return std::move(w.out);
}

}  // namespace hovk::art
