// Hand-made GIF files for the tests, written block by block so that a test reads like the
// file it checks. Image data is written as plain literal codes with a clear code before the
// code width would grow, which every decoder reads.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace hovk::test {

class GifBuilder {
public:
    // Colour i of every table this builder writes.
    static uint32_t TableColor(int i) { return static_cast<uint32_t>(((i * 3) & 0xFF) << 16 | ((i * 5) & 0xFF) << 8 | (i * 7 & 0xFF)); }

    // Header and logical screen descriptor, with a global table of 2^global_bits entries
    // (none when 0).
    GifBuilder& Screen(int width, int height, int global_bits = 1, std::string_view signature = "GIF89a") {
        for (char c : signature) bytes.push_back(static_cast<uint8_t>(c));
        Word(width);
        Word(height);
        bytes.push_back(static_cast<uint8_t>(global_bits ? 0x80 | (global_bits - 1) : 0));
        bytes.push_back(0);  // background colour index
        bytes.push_back(0);  // pixel aspect ratio
        if (global_bits) Table(global_bits);
        return *this;
    }

    GifBuilder& Netscape(int loops, std::string_view name = "NETSCAPE2.0", int id = 1) {
        bytes.insert(bytes.end(), {0x21, 0xFF, static_cast<uint8_t>(name.size())});
        for (char c : name) bytes.push_back(static_cast<uint8_t>(c));
        bytes.insert(bytes.end(), {3, static_cast<uint8_t>(id)});
        Word(loops);
        bytes.push_back(0);
        return *this;
    }

    // Graphic control extension; `disposal_field` is the raw three-bit field.
    GifBuilder& Control(int disposal_field, int delay_cs, int transparent = -1) {
        bytes.insert(bytes.end(), {0x21, 0xF9, 4});
        bytes.push_back(static_cast<uint8_t>((disposal_field & 7) << 2 | (transparent >= 0 ? 1 : 0)));
        Word(delay_cs);
        bytes.push_back(static_cast<uint8_t>(transparent >= 0 ? transparent : 0));
        bytes.push_back(0);
        return *this;
    }

    GifBuilder& Comment(std::string_view text) {
        bytes.insert(bytes.end(), {0x21, 0xFE, static_cast<uint8_t>(text.size())});
        for (char c : text) bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
        return *this;
    }

    // Image descriptor, local table of 2^local_bits entries (none when 0) and the data of
    // `pixels` (all 0 when empty), rows stored pass by pass when interlaced.
    GifBuilder& Image(int left, int top, int width, int height, std::vector<uint8_t> pixels = {}, int local_bits = 0,
                      bool interlaced = false) {
        bytes.push_back(0x2C);
        Word(left);
        Word(top);
        Word(width);
        Word(height);
        bytes.push_back(static_cast<uint8_t>((local_bits ? 0x80 | (local_bits - 1) : 0) | (interlaced ? 0x40 : 0)));
        if (local_bits) Table(local_bits);
        if (pixels.empty()) pixels.assign(static_cast<size_t>(width) * height, 0);
        std::vector<uint8_t> stored;
        static constexpr int PassStart[] = {0, 4, 2, 1};
        static constexpr int PassStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
            for (int y = interlaced ? PassStart[pass] : 0; y < height; y += interlaced ? PassStep[pass] : 1) {
                stored.insert(stored.end(), pixels.begin() + static_cast<ptrdiff_t>(y) * width,
                              pixels.begin() + static_cast<ptrdiff_t>(y + 1) * width);
            }
        }
        ImageData(stored);
        return *this;
    }

    GifBuilder& Raw(std::initializer_list<uint8_t> raw) {
        bytes.insert(bytes.end(), raw);
        return *this;
    }

    GifBuilder& Trailer() {
        bytes.push_back(0x3B);
        return *this;
    }

    std::vector<uint8_t> bytes;

private:
    void Word(int value) {
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    }

    void Table(int bits) {
        for (int i = 0; i < (1 << bits); ++i) {
            const uint32_t c = TableColor(i);
            bytes.insert(bytes.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
        }
    }

    void ImageData(const std::vector<uint8_t>& stored) {
        const int code_size = 8;
        const int clear = 1 << code_size;
        bytes.push_back(code_size);
        std::vector<uint8_t> data;
        uint32_t bits = 0;
        int count = 0;
        auto put = [&](int code) {
            bits |= static_cast<uint32_t>(code) << count;
            count += code_size + 1;
            while (count >= 8) {
                data.push_back(static_cast<uint8_t>(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (size_t i = 0; i < stored.size(); ++i) {
            if (i % (clear - 2) == 0) put(clear);
            put(stored[i]);
        }
        put(clear + 1);
        if (count > 0) data.push_back(static_cast<uint8_t>(bits & 0xFF));
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t n = std::min<size_t>(255, data.size() - at);
            bytes.push_back(static_cast<uint8_t>(n));
            bytes.insert(bytes.end(), data.begin() + at, data.begin() + at + n);
        }
        bytes.push_back(0);
    }
};

}  // namespace hovk::test
