// The animated GIF control: an ordinary control of a form that shows a GIF, animates it on
// its own timer with loops and delays, stretches and mirrors it, and gives the frame on show
// back as a one-frame GIF. Its content is a pixel buffer that the view paints.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "anigif/GifAnimation.h"
#include "platform/Controls.h"
#include "platform/EventLoop.h"
#include "platform/PropertyBag.h"
#include "platform/WebDownload.h"

namespace hovk {

class ucAniGIF : public Canvas, private GifAnimationHost {
public:
    // The background the control shows where no frame covers it.
    static constexpr RasterColor BackColor = 0xF0F0F0;

    ucAniGIF(Container* parent, std::string name, EventLoop& loop);
    ~ucAniGIF() override;

    // The frame on show as a one-frame GIF; nothing when no frame is on show.
    std::optional<std::vector<uint8_t>> AnimatedGIF() const;
    // Loads a GIF file's bytes; nothing empties the control.
    void SetAnimatedGIF(std::optional<std::vector<uint8_t>> gif);

    int FrameCount() const;
    // The animation's size in the container's units, whether or not a frame is on show.
    float ActualWidth() const;
    float ActualHeight() const;
    // 0 actual size clipped, 1 fit keeping proportions, 2 fill, 3 fit but never enlarge,
    // 4 actual size with the control following. Other values are ignored.
    int Stretch() const { return animation_.StretchMode; }
    void SetStretch(int mode);
    // The shortest time a frame stays, 10..32700 ms (clamped).
    int MinFrameDelay() const { return min_delay_; }
    void SetMinFrameDelay(int delay_ms);
    // Passes to play; 0 plays endlessly. Set from the GIF by a load.
    int loops() const { return animation_.Info.LoopCount; }
    void Setloops(int count);
    int LoopsRemaining() const;
    // Bit 1 left to right, bit 2 upside down; 0..3, other values are ignored.
    int Mirrored() const { return animation_.MirrorStyle; }
    void SetMirrored(int style);
    // 0 stopped, 1 playing, 2 paused. Set: 0 stop (the control empties), 1 play, 2 pause,
    // 3 step one frame and pause, 4 rewind and play.
    int Action() const { return action_state_; }
    void SetAction(int act);
    // 0 builds every frame during a load; otherwise frames 2 on are built 20 ms later, and 2
    // or 3 leave the animation stopped once built.
    int DelayAnimation() const { return animation_.DelayMode; }
    void SetDelayAnimation(int mode);

    // The host window's own; both give a property-changed notice.
    void SetEnabled(bool enable);
    // Nothing also turns the pointer back to the default one.
    void SetMouseIcon(Picture icon);

    bool LoadAnimatedGIF_File(const std::string& file_name);
    bool LoadAnimatedGIF_Array(std::span<const uint8_t> bytes);
    // Reads `remote_path` in the background and loads it once it has arrived, unless
    // OnRemoteLoadComplete cancels. It reads http and https addresses within RemoteLimits,
    // local paths and file: addresses; any other address, a read that fails, 14 bytes or
    // fewer, or no GIF signature raise OnRemoteLoadFailure. An empty path does nothing.
    void LoadAnimatedGIF_Remote(const std::string& remote_path);
    WebDownload::Limits RemoteLimits{GifAnimation::MaxGifBytes, 30000};
    void Refresh() { Repaint(); }

    void SetVisible(bool v) override;
    void SetWidth(float v) override;
    void SetHeight(float v) override;

    // Persistence: the stored properties are read back as they are, without range tests.
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // Raised when the animation stops by itself after its last loop.
    std::function<void()> OnLoopsEnded;
    // Raised after every paint that shows the last frame (and, with nothing ever loaded, at
    // every paint with frame 0).
    std::function<void(int cur_frame)> OnreportOver;
    // A persisted property changed: "Delay", "Stretch", "Loops", "Mirrored", "DelayAnimation",
    // "AnimatedGIF", "Enabled", "MouseIcon".
    std::function<void(std::string_view name)> OnPropertyChanged;
    // A remote GIF has arrived with a valid signature; its logical screen size in the
    // container's units. Setting `cancel` keeps it from being loaded.
    std::function<void(float gif_width, float gif_height, bool& cancel)> OnRemoteLoadComplete;
    std::function<void()> OnRemoteLoadFailure;

    // The loaded animation, for tests and the benchmark.
    const GifAnimation& Animation() const { return animation_; }

private:
    bool StartStopTimer(TimerKind kind) override;
    int InnerWidth() const override;
    int InnerHeight() const override;
    void Repaint() override;

    void OnAnimationTimer();
    void OnDelayLoadTimer();
    int FrameInterval() const;
    void FinishPendingBuild();
    int LoadGif();
    bool LoadHeldBytes();
    void Resize();
    void PropertyChanged(std::string_view name);
    void AsyncReadComplete(std::vector<uint8_t> bytes);
    void RemoteLoadFailure();

    GifAnimation animation_{*this};
    EventLoop& loop_;
    // Reads still under way hold a copy; the control's destruction resets it, so that a read
    // completing later finds no control to deliver to.
    std::shared_ptr<ucAniGIF*> self_ = std::make_shared<ucAniGIF*>(this);
    Timer timer_;
    WebDownload download_{loop_};
    TimerKind timer_kind_ = TimerKind::Stop;
    int action_state_ = 0;
    int loops_done_ = 0;
    int min_delay_ = 50;
    bool resizing_ = false;
};

}  // namespace hovk
