// Our GIF loading and drawing against giflib's, in one run over the test corpus. Each pair
// ends in one line naming giflib with `ratio X.XX`, our time over giflib's:
//   load: our full load (parse, every frame decoded into the strip, surfaces made) against
//     DGifSlurp of the same bytes;
//   load+compose: the same plus every frame composed and drawn at scale 1, against DGifSlurp
//     plus a plain compositor over its frames.
// Painting one frame of the 150 x 143 animation through the control, at scale 1 and at the
// small screen's 0.78125, is timed on its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "GiflibReference.h"
#include "anigif/GifAnimation.h"
#include "anigif/ucAniGIF.h"
#include "platform/Platform.h"

namespace hovk {
namespace {

std::vector<uint8_t> ReadCorpusFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(ANIGIF_CORPUS_DIR) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const Files[] = {"noise-512.gif", "animation-150x143.gif", "palette-256-local.gif", "disposals.gif",
                             "offset-frames.gif"};

struct NullHost : GifAnimationHost {
    bool StartStopTimer(TimerKind) override { return false; }
    int InnerWidth() const override { return 0; }
    int InnerHeight() const override { return 0; }
    void Repaint() override {}
};

// Our load as the control does it: the bytes copied in, every frame built. One animation
// loads again and again, as the control's does at every bao change.
int LoadOurs(GifAnimation& animation, const std::vector<uint8_t>& bytes) {
    animation.DelayMode = 0;
    animation.StretchMode = 4;
    animation.GifBytes = bytes;
    return animation.LoadGifBytes();
}

void OursLoad(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    NullHost host;
    GifAnimation animation(host);
    for (auto _ : state) benchmark::DoNotOptimize(LoadOurs(animation, bytes));
}

void GiflibLoad(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    for (auto _ : state) benchmark::DoNotOptimize(test::SlurpOnly(bytes));
}

void OursCompose(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    NullHost host;
    GifAnimation animation(host);
    Bitmap target;
    for (auto _ : state) {
        const int frames = LoadOurs(animation, bytes);
        if (target.Width() != animation.Info.CanvasWidth || target.Height() != animation.Info.CanvasHeight) {
            target.Allocate(animation.Info.CanvasWidth, animation.Info.CanvasHeight, 24);
        }
        for (int i = 1; i <= frames; ++i) {
            FillRect(target, {0, 0, target.Width(), target.Height()}, ucAniGIF::BackColor);
            animation.PaintCurrentFrame(i, target);
        }
        benchmark::DoNotOptimize(target.Pixels().data());
    }
}

// DGifSlurp and a plain compositor: an RGB canvas with a coverage flag per pixel, disposal 2
// clearing and 3 restoring the frame's rectangle, each frame written out over a background.
void GiflibCompose(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    struct Input {
        const std::vector<uint8_t>* bytes;
        size_t pos;
    };
    auto read = [](GifFileType* gif, GifByteType* out, int length) {
        auto* in = static_cast<Input*>(gif->UserData);
        const size_t n = std::min(static_cast<size_t>(length), in->bytes->size() - in->pos);
        std::copy_n(in->bytes->data() + in->pos, n, out);
        in->pos += n;
        return static_cast<int>(n);
    };
    std::vector<uint32_t> canvas, saved, target;
    for (auto _ : state) {
        Input input{&bytes, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&input, read, &error);
        if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
            state.SkipWithError("giflib refused the file");
            break;
        }
        int width = 0, height = 0;
        for (int i = 0; i < gif->ImageCount; ++i) {
            const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
            width = std::max(width, d.Left + d.Width);
            height = std::max(height, d.Top + d.Height);
        }
        canvas.assign(static_cast<size_t>(width) * height, 0);
        target.resize(canvas.size());
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const GifImageDesc& d = image.ImageDesc;
            GraphicsControlBlock gcb{0, false, 0, NO_TRANSPARENT_COLOR};
            DGifSavedExtensionToGCB(gif, i, &gcb);
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            uint32_t colors[256] = {};
            for (int c = 0; c < map->ColorCount; ++c) {
                colors[c] = 0x01000000u | (uint32_t{map->Colors[c].Red} << 16) | (uint32_t{map->Colors[c].Green} << 8) |
                            map->Colors[c].Blue;
            }
            if (i == 0) std::fill(canvas.begin(), canvas.end(), 0u);
            if (gcb.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;
            for (int y = 0; y < d.Height; ++y) {
                const GifByteType* row = image.RasterBits + static_cast<size_t>(y) * d.Width;
                uint32_t* out = canvas.data() + static_cast<size_t>(d.Top + y) * width + d.Left;
                for (int x = 0; x < d.Width; ++x) {
                    if (row[x] != gcb.TransparentColor) out[x] = colors[row[x]];
                }
            }
            for (size_t p = 0; p < canvas.size(); ++p) target[p] = canvas[p] ? canvas[p] : ucAniGIF::BackColor;
            if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
                for (int y = 0; y < d.Height; ++y) {
                    std::fill_n(canvas.data() + static_cast<size_t>(d.Top + y) * width + d.Left, d.Width, 0u);
                }
            } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
                canvas = saved;
            }
        }
        benchmark::DoNotOptimize(target.data());
        DGifCloseFile(gif, &error);
    }
}

// One repaint of the control, cycling through the frames as the timer would.
void ControlPaint(benchmark::State& state, const std::vector<uint8_t>& bytes, int size) {
    Platform platform(std::make_unique<VirtualClock>(), 1);
    Form form("MainForm", ScaleMode::Pixels);
    ucAniGIF control(&form, "bombPlayer", platform.loop());
    control.Move(0, 0, static_cast<float>(size), static_cast<float>(size));
    control.SetDelayAnimation(2);
    control.LoadAnimatedGIF_Array(bytes);
    for (auto _ : state) control.SetAction(3);
}

// Collects the mean real time of each run so that pairs can be set side by side at the end.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void PrintRatios() const {
        std::printf("\n");
        for (const auto& [name, ours] : times_) {
            if (name.rfind("ours/", 0) != 0) continue;
            const std::string rest = name.substr(5);
            const auto theirs = times_.find("giflib/" + rest);
            if (theirs == times_.end()) {
                std::printf("%s: %.3f ms\n", rest.c_str(), ours * 1e3);
                continue;
            }
            const char* what = rest.rfind("load+compose", 0) == 0 ? "giflib DGifSlurp + compositor" : "giflib DGifSlurp";
            std::printf("%s: ours %.1f us, %s %.1f us, ratio %.2f\n", rest.c_str(), ours * 1e6, what,
                        theirs->second * 1e6, ours / theirs->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace
}  // namespace hovk

int main(int argc, char** argv) {
    using namespace hovk;
    benchmark::Initialize(&argc, argv);
    static std::map<std::string, std::vector<uint8_t>> files;
    for (const char* name : Files) {
        files[name] = ReadCorpusFile(name);
        const auto& bytes = files[name];
        const std::string file = name;
        benchmark::RegisterBenchmark(("ours/load " + file).c_str(), OursLoad, bytes);
        benchmark::RegisterBenchmark(("giflib/load " + file).c_str(), GiflibLoad, bytes);
        benchmark::RegisterBenchmark(("ours/load+compose " + file).c_str(), OursCompose, bytes);
        benchmark::RegisterBenchmark(("giflib/load+compose " + file).c_str(), GiflibCompose, bytes);
    }
    const auto& animation = files["animation-150x143.gif"];
    benchmark::RegisterBenchmark("ours/paint one frame 150x143 at scale 1", ControlPaint, animation, 150);
    benchmark::RegisterBenchmark("ours/paint one frame 150x143 at scale 0.78125", ControlPaint, animation, 117);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
