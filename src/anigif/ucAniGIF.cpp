// The animated GIF control: see ucAniGIF.h. Its one timer serves two kinds of tick: the
// delayed build of frames 2 on, 20 ms after a load, and the step to the next frame once the
// frame on show has lasted its delay.
#include "anigif/ucAniGIF.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "anigif/GifEncoder.h"
#include "platform/FileContents.h"

namespace hovk {

namespace {

constexpr int DelayedBuildMs = 20;
constexpr int WindowTimerMinimumMs = 10;

// The whole file, or nothing when it is missing, not a plain file, too large or unreadable.
std::optional<std::vector<uint8_t>> ReadGifFile(const std::string& path) {
    const FileContents contents = ReadFileContents(path, GifAnimation::MaxGifBytes);
    if (contents.status != FileStatus::Read) return std::nullopt;
    return std::vector<uint8_t>(contents.bytes.begin(), contents.bytes.end());
}

// What a control shows with no frame on show: its background all over. The table clears its
// player at every new hand, and every client's player has the same size, so the one blank of
// the size last asked for is kept and shared; a picture never changes once made.
Picture BlankContent(int width, int height) {
    static std::mutex mutex;
    static Picture last;
    std::lock_guard lock(mutex);
    if (!last || last->width != width || last->height != height) {
        last = MakeSolidPicture(width, height, 0xFF000000u | ucAniGIF::BackColor);
    }
    return last;
}

}  // namespace

ucAniGIF::ucAniGIF(Container* parent, std::string name, EventLoop& loop)
    : Canvas(parent, std::move(name)), loop_(loop), timer_(loop) {
    timer_.OnTimer = [this] {
        if (timer_kind_ == TimerKind::DelayedBuild) {
            OnDelayLoadTimer();
        } else {
            OnAnimationTimer();
        }
    };
}

ucAniGIF::~ucAniGIF() {
    *self_ = nullptr;
    animation_.ReleaseFrames();
}

// ---- Loading ---------------------------------------------------------------------------

int ucAniGIF::LoadGif() {
    // A load starts the count of passes afresh, whatever the last animation had done.
    loops_done_ = 0;
    return animation_.LoadGifBytes();
}

bool ucAniGIF::LoadHeldBytes() {
    const int frames = LoadGif();
    if (frames == 0) return false;
    const int mode = animation_.StretchMode;
    if (mode == 1 || mode == 3 || mode == 4) Resize();
    // Frame 1 shows at once; a single frame was painted by the load itself.
    if (frames > 1) Repaint();
    return true;
}

bool ucAniGIF::LoadAnimatedGIF_File(const std::string& file_name) {
    if (auto bytes = ReadGifFile(file_name)) animation_.GifBytes = std::move(*bytes);
    // With nothing read, the bytes still held are loaded: none once a load has finished.
    return LoadHeldBytes();
}

bool ucAniGIF::LoadAnimatedGIF_Array(std::span<const uint8_t> bytes) {
    if (!bytes.empty() && bytes.size() <= GifAnimation::MaxGifBytes) animation_.GifBytes.assign(bytes.begin(), bytes.end());
    return LoadHeldBytes();
}

void ucAniGIF::LoadAnimatedGIF_Remote(const std::string& remote_path) {
    if (remote_path.empty()) return;
    auto deliver = [self = self_](std::optional<std::vector<uint8_t>> bytes) {
        if (*self == nullptr) return;
        if (bytes) {
            (*self)->AsyncReadComplete(std::move(*bytes));
        } else {
            (*self)->RemoteLoadFailure();
        }
    };
    if (WebDownload::IsWebAddress(remote_path)) {
        download_.Start(remote_path, RemoteLimits, std::move(deliver));
        return;
    }
    // Local paths and file: addresses are read on the next pass of the loop, as a download
    // would arrive.
    std::string path = remote_path;
    if (path.rfind("file://", 0) == 0) {
        path.erase(0, 7);
    } else if (path.find("://") != std::string::npos) {
        RemoteLoadFailure();
        return;
    }
    loop_.Post([deliver = std::move(deliver), path] { deliver(ReadGifFile(path)); });
}

// The download checked before it replaces anything: long enough for a header and a logical
// screen, and a GIF signature. The bytes held until now stay while it is checked: they may
// still feed a pending build, and a cancelled download leaves the frames on show as they were.
void ucAniGIF::AsyncReadComplete(std::vector<uint8_t> bytes) {
    if (bytes.size() <= 14) {
        RemoteLoadFailure();
        return;
    }
    if (!IsGifSignature(std::string_view(reinterpret_cast<const char*>(bytes.data()), 6))) {
        RemoteLoadFailure();
        return;
    }
    const float units = ParentUnitsPerPixel();
    const float gif_width = std::floor(static_cast<float>(bytes[6] | (bytes[7] << 8)) * units);
    const float gif_height = std::floor(static_cast<float>(bytes[8] | (bytes[9] << 8)) * units);
    bool cancel = false;
    if (OnRemoteLoadComplete) OnRemoteLoadComplete(gif_width, gif_height, cancel);
    if (cancel) return;
    animation_.GifBytes = std::move(bytes);
    LoadHeldBytes();
}

void ucAniGIF::RemoteLoadFailure() {
    if (OnRemoteLoadFailure) OnRemoteLoadFailure();
}

void ucAniGIF::SetAnimatedGIF(std::optional<std::vector<uint8_t>> gif) {
    animation_.GifBytes = gif ? std::move(*gif) : std::vector<uint8_t>{};
    LoadGif();
    Repaint();
    PropertyChanged("AnimatedGIF");
}

std::optional<std::vector<uint8_t>> ucAniGIF::AnimatedGIF() const {
    const int current = animation_.CurrentFrame;
    if (current < 1 || current > static_cast<int>(animation_.Frames.size())) return std::nullopt;
    const GifFrame& frame = animation_.Frames[current - 1];
    if (frame.PaletteRow >= static_cast<int>(animation_.Palettes.size())) return std::nullopt;
    auto gif = EncodeFrameGif(animation_.Strip, frame, animation_.Palettes[frame.PaletteRow]);
    if (gif.empty()) return std::nullopt;
    return gif;
}

// ---- Properties ------------------------------------------------------------------------

int ucAniGIF::FrameCount() const {
    return animation_.CurrentFrame != 0 ? static_cast<int>(animation_.Frames.size()) : 0;
}

float ucAniGIF::ActualWidth() const {
    return std::floor(static_cast<float>(animation_.Info.CanvasWidth) * ParentUnitsPerPixel());
}

float ucAniGIF::ActualHeight() const {
    return std::floor(static_cast<float>(animation_.Info.CanvasHeight) * ParentUnitsPerPixel());
}

void ucAniGIF::SetStretch(int mode) {
    if (mode < 0 || mode > 4 || mode == animation_.StretchMode) return;
    FinishPendingBuild();
    const int was = action_state_;
    animation_.StretchMode = mode;
    SetAction(2);
    Resize();
    // A stopped control receives Stop again and empties, as it always has.
    SetAction(was);
    if (was != 1) Repaint();
    PropertyChanged("Stretch");
}

void ucAniGIF::SetMinFrameDelay(int delay_ms) {
    delay_ms = std::clamp(delay_ms, 10, 32700);
    if (delay_ms == min_delay_) return;
    min_delay_ = delay_ms;
    PropertyChanged("Delay");
}

void ucAniGIF::Setloops(int count) {
    if (count == animation_.Info.LoopCount) return;
    animation_.Info.LoopCount = std::abs(count);
    PropertyChanged("Loops");
}

int ucAniGIF::LoopsRemaining() const {
    if (animation_.CurrentFrame == 0) return -1;
    if (animation_.Info.LoopCount == 0) return 0;
    return animation_.Info.LoopCount - loops_done_;
}

void ucAniGIF::SetMirrored(int style) {
    if (style < 0 || style > 3) return;
    if (animation_.CurrentFrame == 0) {
        animation_.MirrorStyle = style;
        PropertyChanged("Mirrored");
        return;
    }
    FinishPendingBuild();
    if (style == animation_.MirrorStyle) return;
    const int was = action_state_;
    SetAction(2);
    animation_.MirrorStrip(style, false, true);
    animation_.MirrorStyle = style;
    if (was == 1) {
        SetAction(1);
    } else {
        Repaint();
    }
    PropertyChanged("Mirrored");
}

void ucAniGIF::SetEnabled(bool enable) {
    Control::SetEnabled(enable);
    PropertyChanged("Enabled");
}

void ucAniGIF::SetMouseIcon(Picture icon) {
    if (!icon) SetMousePointer(0);
    Control::SetMouseIcon(std::move(icon));
    PropertyChanged("MouseIcon");
}

void ucAniGIF::SetDelayAnimation(int mode) {
    if (mode < 0 || mode > 3 || mode == animation_.DelayMode) return;
    animation_.DelayMode = mode;
    PropertyChanged("DelayAnimation");
}

void ucAniGIF::SetAction(int act) {
    GifAnimation& a = animation_;
    if (a.CurrentFrame == 0) return;
    switch (act) {
    case 0:
        StartStopTimer(TimerKind::Stop);
        loops_done_ = 0;
        a.CurrentFrame = 0;
        Repaint();
        break;
    case 1:
        StartStopTimer(TimerKind::Animation);
        break;
    case 2:
        if (action_state_ == 0) break;
        FinishPendingBuild();
        // With DelayAnimation 2 or 3 the finished build leaves the animation stopped, and a
        // pause has no running animation to hold.
        if (action_state_ == 0) break;
        StartStopTimer(TimerKind::Stop);
        action_state_ = 2;
        break;
    case 3:
        FinishPendingBuild();
        StartStopTimer(TimerKind::Stop);
        a.CurrentFrame = a.CurrentFrame % static_cast<int>(a.Frames.size()) + 1;
        action_state_ = 2;
        Repaint();
        break;
    case 4:
        FinishPendingBuild();
        StartStopTimer(TimerKind::Stop);
        loops_done_ = 0;
        a.CurrentFrame = 1;
        Repaint();
        StartStopTimer(TimerKind::Animation);
        break;
    default: break;
    }
}

// A pause, a step or a change of Stretch or Mirrored while frames 2 on still wait for the
// delayed build would stop the only tick that builds them: the build is finished first.
void ucAniGIF::FinishPendingBuild() {
    if (!animation_.BuildPending()) return;
    StartStopTimer(TimerKind::Stop);
    bool first_pass = false;
    animation_.BuildFrameStrip(first_pass);
}

void ucAniGIF::PropertyChanged(std::string_view name) {
    if (OnPropertyChanged) OnPropertyChanged(name);
}

// ---- Host events -----------------------------------------------------------------------

void ucAniGIF::SetVisible(bool v) {
    const bool was = Visible();
    Canvas::SetVisible(v);
    if (v == was) return;
    if (v) {
        StartStopTimer(TimerKind::Animation);
        if (animation_.CurrentFrame != 0) Repaint();
    } else {
        SetAction(2);
    }
}

void ucAniGIF::SetWidth(float v) {
    Canvas::SetWidth(v);
    Resize();
    if (animation_.CurrentFrame != 0) Repaint();
}

void ucAniGIF::SetHeight(float v) {
    Canvas::SetHeight(v);
    Resize();
    if (animation_.CurrentFrame != 0) Repaint();
}

void ucAniGIF::Resize() {
    if (animation_.CurrentFrame == 0 || resizing_) return;
    resizing_ = true;
    int width = InnerWidth();
    int height = InnerHeight();
    animation_.CalcDestRect(width, height, animation_.Info.ScaleFactorX, animation_.Info.ScaleFactorY);
    const float units = ParentUnitsPerPixel();
    Canvas::SetWidth(static_cast<float>(width) * units);
    Canvas::SetHeight(static_cast<float>(height) * units);
    resizing_ = false;
}

int ucAniGIF::InnerWidth() const { return static_cast<int>(std::lround(PixelWidth())); }
int ucAniGIF::InnerHeight() const { return static_cast<int>(std::lround(PixelHeight())); }

void ucAniGIF::Repaint() {
    const int width = InnerWidth();
    const int height = InnerHeight();
    Bitmap target;
    if (animation_.CurrentFrame == 0 && Bitmap::Fits(width, height, 24)) {
        SetContent(BlankContent(width, height));
    } else if (width > 0 && height > 0 && target.Allocate(width, height, 24)) {
        FillRect(target, {0, 0, width, height}, BackColor);
        animation_.PaintCurrentFrame(animation_.CurrentFrame, target);
        auto content = std::make_shared<PictureData>();
        content->width = width;
        content->height = height;
        content->pixels.resize(static_cast<size_t>(width) * height);
        uint32_t* out = content->pixels.data();
        for (int y = 0; y < height; ++y) {
            const uint8_t* in = target.Row(y);
            for (int x = 0; x < width; ++x, in += 3) {
                *out++ = 0xFF000000u | (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | in[0];
            }
        }
        SetContent(std::move(content));
    } else {
        SetContent(nullptr);
    }
    if (animation_.CurrentFrame == animation_.LoadedFrameCount && OnreportOver) OnreportOver(animation_.CurrentFrame);
}

// ---- Timer -----------------------------------------------------------------------------

int ucAniGIF::FrameInterval() const {
    const int current = animation_.CurrentFrame;
    const int delay = current >= 1 && current <= static_cast<int>(animation_.Frames.size())
                          ? animation_.Frames[current - 1].DelayMs
                          : 0;
    // A stored MinFrameDelay is used unchecked and may be 0 or below; a window timer never
    // runs faster than 10 ms, and one of 0 ms would never tick at all.
    return std::max({delay, min_delay_, WindowTimerMinimumMs});
}

bool ucAniGIF::StartStopTimer(TimerKind kind) {
    if (kind == TimerKind::Stop) {
        timer_.SetEnabled(false);
        action_state_ = 0;
        return false;
    }
    if (action_state_ == 1) return false;
    action_state_ = 0;
    const bool several = animation_.Frames.size() > 1;
    if (animation_.CurrentFrame == 0 || (!several && kind != TimerKind::DelayedBuild)) return false;
    // The timer belongs to the window of the form that holds the control.
    if (RootForm() == nullptr) return false;
    timer_kind_ = kind;
    timer_.SetEnabled(false);
    timer_.SetInterval(kind == TimerKind::DelayedBuild ? DelayedBuildMs : FrameInterval());
    timer_.SetEnabled(true);
    action_state_ = 1;
    return true;
}

void ucAniGIF::OnAnimationTimer() {
    timer_.SetEnabled(false);
    GifAnimation& a = animation_;
    const int count = static_cast<int>(a.Frames.size());
    if (a.CurrentFrame == 0 || count == 0) return;
    bool wrapped = false;
    if (++a.CurrentFrame > count) {
        a.CurrentFrame = 1;
        wrapped = true;
    }
    bool ended = false;
    if (count == 1) {
        loops_done_ = 1;
        action_state_ = 0;
        ended = true;
    } else if (wrapped && a.Info.LoopCount != 0 && ++loops_done_ >= a.Info.LoopCount) {
        action_state_ = 0;
        SetAction(0);
        loops_done_ = 0;
        ended = true;
    }
    if (ended) {
        if (OnLoopsEnded) OnLoopsEnded();
        return;
    }
    Repaint();
    // A reportOver handler may have stopped or paused the animation; then no tick follows.
    if (action_state_ == 1 && a.CurrentFrame != 0) {
        timer_.SetInterval(FrameInterval());
        timer_.SetEnabled(true);
    }
}

void ucAniGIF::OnDelayLoadTimer() {
    StartStopTimer(TimerKind::Stop);
    bool first_pass = false;
    animation_.BuildFrameStrip(first_pass);
}

// ---- Persistence -----------------------------------------------------------------------

void ucAniGIF::ReadProperties(const PropertyBag& bag) {
    animation_.GifBytes = bag.ReadProperty("GIF", animation_.GifBytes);
    min_delay_ = bag.ReadProperty<int32_t>("Delay", min_delay_);
    animation_.StretchMode = bag.ReadProperty<int32_t>("Stretch", 1);
    const int delay_load = bag.ReadProperty<int32_t>("DelayLoad", 1);
    animation_.DelayMode = delay_load == -1 ? 1 : delay_load;
    animation_.MirrorStyle = bag.ReadProperty<int32_t>("Mirror", 0);
    // These three belong to the host window and give no notice.
    Control::SetEnabled(bag.ReadProperty("Enabled", true));
    Control::SetMouseIcon(bag.ReadProperty("MouseIcon", Picture{}));
    SetMousePointer(bag.ReadProperty<int32_t>("MousePointer", 0));
    if (LoadGif() > 0) {
        animation_.Info.LoopCount = bag.ReadProperty<int32_t>("Loops", animation_.Info.LoopCount);
    }
}

void ucAniGIF::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("GIF", animation_.GifBytes);
    bag.WriteProperty<int32_t>("Delay", min_delay_, 50);
    bag.WriteProperty<int32_t>("Stretch", animation_.StretchMode, 1);
    bag.WriteProperty<int32_t>("Loops", animation_.Info.LoopCount, 0);
    bag.WriteProperty<int32_t>("DelayLoad", animation_.DelayMode, 1);
    bag.WriteProperty<int32_t>("Mirror", animation_.MirrorStyle, 0);
    bag.WriteProperty("MouseIcon", MouseIcon(), Picture{});
    bag.WriteProperty<int32_t>("MousePointer", MousePointer(), 0);
    bag.WriteProperty("Enabled", Enabled(), true);
}

}  // namespace hovk
