// What the anigif tests share: the committed corpus, a recording stand-in for the control
// that holds an animation, and painting a frame into a fresh target.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "anigif/GifAnimation.h"

namespace hovk::test {

inline std::filesystem::path CorpusDir() { return ANIGIF_CORPUS_DIR; }

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the corpus files, sorted; `folder` "bad" for the damaged ones.
inline std::vector<std::string> CorpusNames(const std::string& folder = "") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir() / folder)) {
        if (entry.path().extension() == ".gif") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Stands in for the control: records what the animation asks of its timer.
struct RecordingHost : GifAnimationHost {
    bool StartStopTimer(TimerKind kind) override {
        timer_calls.push_back(kind);
        return kind != TimerKind::Stop;
    }
    int InnerWidth() const override { return inner_width; }
    int InnerHeight() const override { return inner_height; }
    void Repaint() override { ++repaints; }

    std::vector<TimerKind> timer_calls;
    int inner_width = 0;
    int inner_height = 0;
    int repaints = 0;
};

// An animation loaded from `bytes` the way the control loads one, at scale 1 unless the host
// says otherwise; the frames are all built when `delay_mode` is 0.
struct LoadedGif {
    explicit LoadedGif(std::vector<uint8_t> bytes, int delay_mode = 0, int mirror = 0, int stretch = 4)
        : animation(host) {
        animation.DelayMode = delay_mode;
        animation.MirrorStyle = mirror;
        animation.StretchMode = stretch;
        animation.GifBytes = std::move(bytes);
        frames = animation.LoadGifBytes();
    }

    RecordingHost host;
    GifAnimation animation;
    int frames = 0;
};

// One paint of `frame` onto a target of `width` x `height` filled with `background`; the
// pixels as 0x00RRGGBB, row by row.
inline std::vector<uint32_t> PaintFrame(GifAnimation& animation, int frame, int width, int height,
                                        uint32_t background) {
    Bitmap target;
    target.Allocate(width, height, 24);
    FillRect(target, {0, 0, width, height}, background);
    animation.PaintCurrentFrame(frame, target);
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels.push_back(target.ColorAt(x, y));
    }
    return pixels;
}

// The colour indexes of a built frame as they stand in the strip, row by row.
inline std::vector<uint8_t> StripIndexes(const GifAnimation& animation, int frame) {
    const GifFrame& f = animation.Frames.at(frame - 1);
    std::vector<uint8_t> indexes;
    for (int y = 0; y < f.Height; ++y) {
        const uint8_t* row = animation.Strip.Row(y) + f.StripX;
        indexes.insert(indexes.end(), row, row + f.Width);
    }
    return indexes;
}

}  // namespace hovk::test
