// The animated GIF control on a form, on virtual time: the table's bao-change use, frame
// timing, the Action states, properties, the delayed build, painting and persistence.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "AniGifTestSupport.h"
#include "GifBuilder.h"
#include "anigif/ucAniGIF.h"
#include "platform/Platform.h"
#include "platform/QtView.h"

namespace hovk {
namespace {

using namespace test;

// Builds a 6 x 4 GIF: frame 1 fills the canvas with colour index 1, frame 2 is a 2 x 2 block of
// index 2 at (1,1), frame 3 a 2 x 2 block of index 3 at (3,1). Delays are in hundredths of a
// second, as GIF stores them, so 10 means 100 ms.
std::vector<uint8_t> ThreeFrames(int delay1_cs, int delay2_cs, int delay3_cs) {
    return GifBuilder()
        .Screen(6, 4, 2)
        .Control(1, delay1_cs)
        .Image(0, 0, 6, 4, std::vector<uint8_t>(24, 1))
        .Control(1, delay2_cs)
        .Image(1, 1, 2, 2, {2, 2, 2, 2})
        .Control(1, delay3_cs)
        .Image(3, 1, 2, 2, {3, 3, 3, 3})
        .Trailer()
        .bytes;
}

class AniGifControl : public ::testing::Test {
protected:
    AniGifControl() {
        form.SetVisible(true);
        gif.Move(10, 20, 150, 150);
        gif.OnreportOver = [this](int frame) { report_over.push_back(frame); };
        gif.OnLoopsEnded = [this] { ++loops_ended; };
        // Keeps the names in order, so a test can check which setters gave notice and which stayed
        // silent.
        gif.OnPropertyChanged = [this](std::string_view name) { changed.emplace_back(name); };
    }

    int64_t Now() { return platform.loop().NowMs(); }

    // Advances time 1 ms at a time and notes when the frame on show changes.
    std::vector<std::pair<int64_t, int>> Watch(int64_t ms) {
        // Times count from the call, not from the load: {90, 3} means frame 3 came up 90 ms into
        // this watch. The frame already on show is the baseline and is not listed. Frame 0 stands
        // for an emptied control.
        std::vector<std::pair<int64_t, int>> changes;
        int shown = gif.Animation().CurrentFrame;
        const int64_t start = Now();
        for (int64_t t = 0; t < ms; ++t) {
            platform.loop().AdvanceBy(1);
            if (gif.Animation().CurrentFrame != shown) {
                shown = gif.Animation().CurrentFrame;
                changes.emplace_back(Now() - start, shown);
            }
        }
        return changes;
    }

    // Virtual time moves only through AdvanceBy, which makes the exact millisecond checks below
    // repeatable.
    Platform platform{std::make_unique<VirtualClock>(), 1};
    Form form{"MainForm", ScaleMode::Pixels};
    ucAniGIF gif{&form, "bombPlayer", platform.loop()};
    std::vector<int> report_over;
    int loops_ended = 0;
    std::vector<std::string> changed;
};

TEST_F(AniGifControl, BaoChangeAnimationPlaysOnePassAndEmpties) {
    const auto bytes = ReadFileBytes(CorpusDir() / "animation-150x143.gif");
    gif.SetVisible(false);
    ASSERT_TRUE(gif.LoadAnimatedGIF_Array(bytes));
    // One pass only: when it has run out the control stops and drops its frames.
    gif.Setloops(1);
    // Stretch 1 fits the control to the animation's proportions at once.
    EXPECT_EQ(gif.Width(), 150);
    EXPECT_EQ(gif.Height(), 143);
    EXPECT_EQ(gif.Action(), 1) << "the delayed build's timer runs";
    EXPECT_TRUE(gif.Animation().BuildPending());

    platform.loop().AdvanceBy(100);
    EXPECT_FALSE(gif.Animation().BuildPending());
    gif.SetVisible(true);
    EXPECT_EQ(gif.Action(), 1);

    // Frame i stays its own delay (all above the 50 ms minimum); the stop comes when the last
    // frame has lasted its delay.
    const auto& frames = gif.Animation().Frames;
    // The delayed build puts frame 1 on show 20 ms after the load, but the watch starts 100 ms
    // after it. In the watch's own time the animation therefore began at -80, and the end is that
    // plus the sum of all delays.
    int64_t expected_end = 20 - 100;
    for (const GifFrame& f : frames) expected_end += f.DelayMs;
    const auto changes = Watch(3000);
    // Twelve changes lead from frame 1 to frame 13, and the thirteenth is the drop to 0 at the
    // end.
    ASSERT_EQ(changes.size(), 13u);
    EXPECT_EQ(changes.back().second, 0);
    EXPECT_EQ(changes.back().first, expected_end);
    EXPECT_EQ(changes.front().first, 20 + frames[0].DelayMs - 100);
    EXPECT_EQ(gif.Action(), 0);
    EXPECT_EQ(loops_ended, 1);
    EXPECT_EQ(gif.FrameCount(), 0);
    // An endless animation reports 0 here, so -1 is what tells an empty control from one that
    // loops for ever.
    EXPECT_EQ(gif.LoopsRemaining(), -1);
    EXPECT_FALSE(gif.AnimatedGIF().has_value());
    // Painted empty: nothing but the control's background.
    ASSERT_TRUE(gif.Content());
    // The point lies near the middle of the 150 x 143 area. The top byte is the opaque alpha that
    // painted pixels carry and BackColor lacks.
    EXPECT_EQ(gif.Content()->At(75, 70), 0xFF000000u | ucAniGIF::BackColor);
    // The table hides and stops it; nothing more happens.
    gif.SetVisible(false);
    // Stopping a control that has already stopped must be harmless.
    gif.SetAction(0);
    EXPECT_TRUE(Watch(500).empty());
}

TEST_F(AniGifControl, FramesStayTheirDelayButAtLeastTheMinimum) {
    ASSERT_TRUE(gif.LoadAnimatedGIF_Array(ThreeFrames(0, 3, 10)));
    // 420 ms is the 20 ms before the build plus two passes of 50 + 50 + 100 = 200 ms each, so the
    // watch ends just as frame 1 comes up for the third time.
    const auto changes = Watch(420);
    // Built at 20 ms; frame 1 (no delay) stays 50, frame 2 (30 ms) 50, frame 3 100.
    const std::vector<std::pair<int64_t, int>> expected = {{70, 2}, {120, 3}, {220, 1}, {270, 2}, {320, 3}, {420, 1}};
    EXPECT_EQ(changes, expected);
    // A new minimum applies from the next frame on.
    gif.SetMinFrameDelay(80);
    // Frame 1 has only just come up with its 50 ms timer already set, so frame 2 still arrives at
    // 50. Frame 2 is the first to get the new minimum and lasts until 50 + 80 = 130.
    const auto later = Watch(300);
    ASSERT_GE(later.size(), 2u);
    EXPECT_EQ(later[0], (std::pair<int64_t, int>{50, 2}));
    EXPECT_EQ(later[1], (std::pair<int64_t, int>{130, 3}));
}

// Walks through the values SetAction takes: 0 stops and drops the frames, 1 plays, 2 pauses, 3
// shows the next frame and leaves the control paused, 4 goes back to frame 1 and plays.
TEST_F(AniGifControl, ActionStates) {
    ASSERT_TRUE(gif.LoadAnimatedGIF_Array(ThreeFrames(10, 10, 10)));
    EXPECT_EQ(gif.loops(), 0);
    EXPECT_EQ(gif.LoopsRemaining(), 0) << "endless";
    Watch(130);  // built at 20, frame 2 at 120
    ASSERT_EQ(gif.Animation().CurrentFrame, 2);

    gif.SetAction(1);  // already playing: nothing changes
    // Frame 2 came up at 120 and the watch starts at 130, so 90 of its 100 ms are left. Had the
    // call restarted the timer, the change would come at 100.
    EXPECT_EQ(Watch(100), (std::vector<std::pair<int64_t, int>>{{90, 3}}));

    gif.SetAction(2);
    EXPECT_EQ(gif.Action(), 2);
    EXPECT_TRUE(Watch(1000).empty());
    gif.SetAction(1);  // resumes at the frame on show
    // A resumed frame gets its full delay again: frame 3 had already been shown for 10 ms before
    // the pause, yet it lasts another 100.
    EXPECT_EQ(Watch(100), (std::vector<std::pair<int64_t, int>>{{100, 1}}));

    gif.SetAction(3);  // step
    EXPECT_EQ(gif.Animation().CurrentFrame, 2);
    EXPECT_EQ(gif.Action(), 2);
    gif.SetAction(3);
    // The three steps go from frame 1 to 2, to 3 and back to 1.
    gif.SetAction(3);  // past the last frame: back to 1, still paused
    EXPECT_EQ(gif.Animation().CurrentFrame, 1);
    EXPECT_TRUE(Watch(300).empty());

    gif.SetAction(4);  // rewind and play
    EXPECT_EQ(gif.Action(), 1);
    // The rewound frame 1 is given its whole delay before frame 2 follows.
    EXPECT_EQ(Watch(100), (std::vector<std::pair<int64_t, int>>{{100, 2}}));

    gif.SetAction(0);
    EXPECT_EQ(gif.Action(), 0);
    EXPECT_EQ(gif.FrameCount(), 0);
    gif.SetAction(1);  // a stopped animation cannot be played without loading it again
    EXPECT_EQ(gif.Action(), 0);
    // OnLoopsEnded belongs to an animation that runs out of passes; a stop through SetAction(0)
    // does not raise it.
    EXPECT_EQ(loops_ended, 0);
}

TEST_F(AniGifControl, OneFrameNeverStartsAndTwoControlsKeepTheirOwnTimers) {
    // With a single frame there is nothing to advance to, so neither the load nor a play request
    // sets Action to 1.
    ASSERT_TRUE(gif.LoadAnimatedGIF_Array(GifBuilder().Screen(3, 3).Image(0, 0, 3, 3).Trailer().bytes));
    gif.SetAction(1);
    EXPECT_EQ(gif.Action(), 0);
    EXPECT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(report_over, (std::vector<int>{1})) << "the load painted the only frame";

    ucAniGIF other{&form, "other", platform.loop()};
    other.Move(0, 0, 6, 4);
    ASSERT_TRUE(other.LoadAnimatedGIF_Array(ThreeFrames(10, 10, 10)));
    ucAniGIF third{&form, "third", platform.loop()};
    third.Move(0, 0, 6, 4);
    ASSERT_TRUE(third.LoadAnimatedGIF_Array(ThreeFrames(20, 20, 20)));
    // Both were loaded at the same moment and built 20 ms later. With 100 ms delays frames 2 and 3
    // come at 120 and 220; with 200 ms delays frame 2 comes at 220 and frame 3 not before 420. At
    // 230 they must differ.
    platform.loop().AdvanceBy(230);
    EXPECT_EQ(other.Animation().CurrentFrame, 3);
    EXPECT_EQ(third.Animation().CurrentFrame, 2);
    EXPECT_EQ(gif.Action(), 0);
}

// Between a load and its delayed build not all frames are ready. Each of these changes has to
// finish the build first, or the control would be left with frames it cannot show.
TEST_F(AniGifControl, PausingOrChangingStretchOrMirroredBeforeTheDelayedBuildFinishesIt) {
    const auto bytes = ReadFileBytes(CorpusDir() / "animation-150x143.gif");
    LoadedGif upright(bytes);
    // The reference for the last case, built with the same value 3 that SetMirrored gets there.
    LoadedGif mirrored(bytes, 0, 3);
    struct Case {
        const char* name;
        std::function<void(ucAniGIF&)> change;
        // A reference, so both LoadedGif objects must outlive the table of cases.
        const LoadedGif& expected;
    };
    const Case cases[] = {
        {"pause", [](ucAniGIF& g) { g.SetAction(2); }, upright},
        {"step", [](ucAniGIF& g) { g.SetAction(3); }, upright},
        {"hide", [](ucAniGIF& g) { g.SetVisible(false); }, upright},
        {"stretch", [](ucAniGIF& g) { g.SetStretch(2); }, upright},
        {"mirrored", [](ucAniGIF& g) { g.SetMirrored(3); }, mirrored},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ucAniGIF control{&form, "control", platform.loop()};
        control.Move(0, 0, 150, 150);
        ASSERT_TRUE(control.LoadAnimatedGIF_Array(bytes));
        // No time has passed since the load, so the change really does meet an unfinished build.
        ASSERT_TRUE(control.Animation().BuildPending());
        c.change(control);
        EXPECT_FALSE(control.Animation().BuildPending());
        // Compares every frame with the reference, its offset as well as its pixels, so a frame
        // with the right picture in the wrong place fails too.
        for (int i = 1; i <= 13; ++i) {
            ASSERT_EQ(StripIndexes(control.Animation(), i), StripIndexes(c.expected.animation, i)) << "frame " << i;
            EXPECT_EQ(control.Animation().Frames[i - 1].Left, c.expected.animation.Frames[i - 1].Left);
        }
        // Needed for the case that hid the control. Every case must then still be able to play: a
        // current frame of 0 after two seconds would mean the frames were lost.
        control.SetVisible(true);
        control.SetAction(1);
        platform.loop().AdvanceBy(2000);
        EXPECT_NE(control.Animation().CurrentFrame, 0);
    }
    // A build that leaves the animation stopped (DelayAnimation 2) leaves nothing to pause.
    ucAniGIF control{&form, "control", platform.loop()};
    control.Move(0, 0, 150, 150);
    control.SetDelayAnimation(2);
    ASSERT_TRUE(control.LoadAnimatedGIF_Array(bytes));
    // The pause still finishes the build, but the finished animation is stopped rather than
    // playing, so Action ends at 0 and not at 2.
    control.SetAction(2);
    EXPECT_FALSE(control.Animation().BuildPending());
    EXPECT_EQ(control.Action(), 0);
}

// Setters treat bad values in two ways: the minimum delay is pulled into 10 to 32700 and a
// negative loop count loses its sign, while Stretch, Mirrored and DelayAnimation ignore a value
// out of range and keep the old one.
TEST_F(AniGifControl, PropertiesIgnoreOrClampBadValues) {
    gif.SetMinFrameDelay(5);
    EXPECT_EQ(gif.MinFrameDelay(), 10);
    gif.SetMinFrameDelay(40000);
    EXPECT_EQ(gif.MinFrameDelay(), 32700);
    // Drops the notices from the two clamped calls, so the list below starts empty.
    changed.clear();
    gif.SetMinFrameDelay(32700);
    EXPECT_TRUE(changed.empty()) << "no notice for the current value";
    gif.Setloops(-3);
    EXPECT_EQ(gif.loops(), 3);
    EXPECT_EQ(gif.LoopsRemaining(), -1) << "nothing loaded";
    gif.SetStretch(5);
    gif.SetMirrored(4);
    gif.SetDelayAnimation(-1);
    EXPECT_EQ(gif.Stretch(), 1);
    EXPECT_EQ(gif.Mirrored(), 0);
    EXPECT_EQ(gif.DelayAnimation(), 1);
    gif.SetMirrored(2);  // stored while nothing is loaded
    EXPECT_EQ(gif.Mirrored(), 2);
    // Only the two calls that changed a value are here; the three ignored ones gave no notice.
    EXPECT_EQ(changed, (std::vector<std::string>{"Loops", "Mirrored"}));

    // With nothing ever loaded every paint reports frame 0.
    gif.Refresh();
    gif.Refresh();
    EXPECT_EQ(report_over, (std::vector<int>{0, 0}));
    EXPECT_FALSE(gif.LoadAnimatedGIF_File("/nonexistent/bao.gif"));
    // A folder is a path that exists but holds no bytes to read, so the load has to report failure
    // just as for a missing file.
    EXPECT_FALSE(gif.LoadAnimatedGIF_File(CorpusDir().string()));
    EXPECT_EQ(gif.ActualWidth(), 0);
}

TEST_F(AniGifControl, StretchOnAStoppedControlEmptiesIt) {
    ASSERT_TRUE(gif.LoadAnimatedGIF_File((CorpusDir() / "palette-256-local.gif").string()));
    ASSERT_EQ(gif.FrameCount(), 1);
    EXPECT_EQ(gif.ActualWidth(), 89);
    gif.SetAction(2);
    EXPECT_EQ(gif.Action(), 0) << "a pause needs a running animation";
    // On a stopped control a new Stretch drops the frames. A playing or paused one keeps them, so
    // this order of calls matters to anyone changing Stretch after a load.
    gif.SetStretch(2);
    EXPECT_EQ(gif.FrameCount(), 0);
    EXPECT_EQ(gif.ActualWidth(), 89) << "the canvas size of the last load stays";
}

TEST_F(AniGifControl, ReportOverAtEveryPaintOfTheLastFrame) {
    gif.SetDelayAnimation(2);
    ASSERT_TRUE(gif.LoadAnimatedGIF_Array(ThreeFrames(10, 10, 10)));
    platform.loop().AdvanceBy(100);
    EXPECT_EQ(gif.Action(), 0) << "DelayAnimation 2 leaves it stopped";
    // Forgets the reports from the load's own paints.
    report_over.clear();
    gif.SetAction(3);
    gif.SetAction(3);
    gif.Refresh();
    gif.Refresh();
    // The step to frame 2 reports nothing, since only the last frame does. The step to frame 3 and
    // the two repaints give one report each.
    EXPECT_EQ(report_over, (std::vector<int>{3, 3, 3}));
    // Hidden and shown again, it plays.
    gif.SetVisible(false);
    gif.SetVisible(true);
    EXPECT_EQ(gif.Action(), 1);
    // Play goes on from frame 3, where the steps left it, and that frame has its full 100 ms
    // before frame 1 follows.
    EXPECT_EQ(Watch(150), (std::vector<std::pair<int64_t, int>>{{100, 1}}));
    // A handler that stops the animation at its last frame is obeyed.
    gif.OnreportOver = [this](int) { gif.SetAction(2); };
    // Frame 1 has 50 ms left, so frame 3 comes up at 150 of these 300 ms. If the pause were lost,
    // frame 1 would be back at 250.
    Watch(300);
    EXPECT_EQ(gif.Action(), 2);
    EXPECT_EQ(gif.Animation().CurrentFrame, 3);
    EXPECT_TRUE(Watch(500).empty());
}

TEST_F(AniGifControl, PaintsTheFrameAtTheControlsScale) {
    const auto bytes = ReadFileBytes(CorpusDir() / "animation-150x143.gif");
    gif.Move(0, 0, 117, 117);  // the table's 150 x 150 on the small screen
    ASSERT_TRUE(gif.LoadAnimatedGIF_Array(bytes));
    EXPECT_EQ(gif.Width(), 117);
    // The scale is 117 / 150 = 0.78, and 143 x 0.78 = 111.54 rounds to 112.
    EXPECT_EQ(gif.Height(), 112);
    ASSERT_TRUE(gif.Content());
    EXPECT_EQ(gif.Content()->width, 117);
    EXPECT_EQ(gif.Content()->height, 112);

    gif.SetStretch(4);  // actual size: the content is the composed frame itself
    gif.SetAction(4);
    // Action 4 went back to frame 1; the pause keeps it there while the pixels are compared.
    gif.SetAction(2);
    LoadedGif reference(bytes);
    // Composes frame 1 at full size from a separately loaded copy, over the same background colour
    // the control uses.
    const auto expected = PaintFrame(reference.animation, 1, 150, 143, ucAniGIF::BackColor);
    ASSERT_EQ(gif.Content()->width, 150);
    for (int y = 0; y < 143; y += 7) {
        for (int x = 0; x < 150; x += 5) {
            // The reference is stored row by row without alpha, so the opaque top byte is added
            // before comparing.
            ASSERT_EQ(gif.Content()->At(x, y), 0xFF000000u | expected[y * 150 + x]) << x << "," << y;
        }
    }
}

TEST_F(AniGifControl, AnimatedGifGivesTheFrameOnShowAndTakesAFile) {
    const auto bytes = ThreeFrames(10, 10, 10);
    gif.SetDelayAnimation(0);
    gif.SetAnimatedGIF(bytes);
    // Moves to frame 2, whose 2 x 2 block is easy to tell from the full canvas.
    gif.SetAction(3);
    const auto frame = gif.AnimatedGIF();
    ASSERT_TRUE(frame.has_value());
    const GifStream read = ParseGifStream(*frame);
    ASSERT_EQ(read.Frames.size(), 1u);
    // The returned bytes are a complete GIF holding only the frame on show, at the frame's own
    // width of 2 and not the canvas width of 6.
    EXPECT_EQ(read.Frames[0].Width, 2);
    LoadedGif back(*frame);
    EXPECT_EQ(StripIndexes(back.animation, 1), (std::vector<uint8_t>{2, 2, 2, 2}));
    // Assigning nothing unloads the GIF and clears the canvas size too, unlike a stop, which keeps
    // the size of the last load.
    gif.SetAnimatedGIF(std::nullopt);
    EXPECT_EQ(gif.FrameCount(), 0);
    EXPECT_EQ(gif.ActualWidth(), 0);
    // Every assignment of the GIF gives one notice, the empty one included; stepping with
    // SetAction gives none.
    EXPECT_EQ(changed, (std::vector<std::string>{"DelayAnimation", "AnimatedGIF", "AnimatedGIF"}));
}

TEST_F(AniGifControl, PersistedPropertiesRoundTrip) {
    PropertyBag empty;
    gif.WriteProperties(empty);
    // The GIF entry is written even when nothing is loaded. The other properties are stored only
    // when they differ from their defaults, so an untouched control writes none of them.
    EXPECT_TRUE(empty.Contains("GIF"));
    for (const char* key : {"Delay", "Stretch", "Loops", "DelayLoad", "Mirror", "MouseIcon", "MousePointer", "Enabled"}) {
        EXPECT_FALSE(empty.Contains(key)) << key;
    }

    // The stored keys are not the property names: Delay is read into MinFrameDelay, DelayLoad into
    // DelayAnimation and Mirror into Mirrored. Renaming a key would lose the values in saved bags.
    PropertyBag bag;
    bag.WriteProperty("GIF", ReadFileBytes(CorpusDir() / "disposals.gif"));
    bag.WriteProperty<int32_t>("Delay", 70);
    bag.WriteProperty<int32_t>("Stretch", 4);
    // A stored -1 is accepted here and read as 1, although SetDelayAnimation ignores -1.
    bag.WriteProperty<int32_t>("DelayLoad", -1);
    bag.WriteProperty<int32_t>("Mirror", 1);
    const Picture icon = MakeSolidPicture(16, 16, 0xFF00FF00);
    bag.WriteProperty("MouseIcon", icon);
    bag.WriteProperty<int32_t>("MousePointer", 11);
    bag.WriteProperty("Enabled", false);
    gif.ReadProperties(bag);
    EXPECT_TRUE(changed.empty()) << "reading the stored values is no change";
    EXPECT_EQ(gif.MouseIcon(), icon);
    EXPECT_EQ(gif.MinFrameDelay(), 70);
    EXPECT_EQ(gif.Stretch(), 4);
    EXPECT_EQ(gif.DelayAnimation(), 1);
    // Only the low two bits are compared.
    EXPECT_EQ(gif.Mirrored() & 3, 1);
    EXPECT_EQ(gif.MousePointer(), 11);
    EXPECT_FALSE(gif.Enabled());
    EXPECT_EQ(gif.loops(), 5) << "the GIF's own loop count when none is stored";
    EXPECT_EQ(gif.FrameCount(), 6);

    // A stored count wins over the one in the GIF.
    bag.WriteProperty<int32_t>("Loops", 2);
    gif.ReadProperties(bag);
    EXPECT_EQ(gif.loops(), 2);
}

TEST_F(AniGifControl, EnabledAndMouseIconPassToTheHostWindowAndAreSaved) {
    gif.SetMousePointer(CustomMousePointer);
    const Picture icon = MakeSolidPicture(16, 16, 0xFF0000FF);
    gif.SetMouseIcon(icon);
    gif.SetEnabled(false);
    // Reading through the base class shows that the values reached the host control and are not
    // just kept in ucAniGIF.
    const Control& host = gif;
    EXPECT_EQ(host.MouseIcon(), icon);
    EXPECT_EQ(host.MousePointer(), CustomMousePointer);
    EXPECT_FALSE(host.Enabled());
    PropertyBag bag;
    gif.WriteProperties(bag);
    // Each fallback differs from the expected value, so a key that was never written fails the
    // check.
    EXPECT_EQ(bag.ReadProperty("MouseIcon", Picture{}), icon);
    EXPECT_EQ(bag.ReadProperty("Enabled", true), false);
    EXPECT_EQ(bag.ReadProperty<int32_t>("MousePointer", 0), CustomMousePointer);

    // Taking the picture away turns the pointer back to the default one.
    gif.SetMouseIcon(nullptr);
    EXPECT_EQ(gif.MouseIcon(), nullptr);
    // A custom pointer needs a picture, so taking the picture away also resets the pointer.
    EXPECT_EQ(gif.MousePointer(), 0);
    gif.SetEnabled(true);
    gif.WriteProperties(bag);
    // The same bag is written a second time. A property that is back at its default must remove
    // its old entry, not merely skip writing, or the earlier value would return on the next read.
    for (const char* key : {"MouseIcon", "MousePointer", "Enabled"}) EXPECT_FALSE(bag.Contains(key)) << key;
    // Setting MousePointer gives no notice, and its reset along with the picture gives none
    // either.
    EXPECT_EQ(changed, (std::vector<std::string>{"MouseIcon", "Enabled", "MouseIcon", "Enabled"}));
}

TEST_F(AniGifControl, RemoteLoadArrivesLaterChecksTheSignatureAndMayBeCancelled) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "anigif-remote";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // on disk before its path is returned.
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return (folder / name).string();
    };
    const auto file = ThreeFrames(10, 10, 10);  // "GIF89a" in capitals
    const auto good = write("good.gif", file);
    auto not_gif = file;
    // Index 4 is the 9 of "GIF89a", so the signature becomes "GIF80a" while the rest of the file
    // stays good.
    not_gif[4] = '0';
    int failures = 0;
    std::vector<std::pair<float, float>> arrived;
    bool cancel = false;
    gif.OnRemoteLoadFailure = [&] { ++failures; };
    gif.OnRemoteLoadComplete = [&](float w, float h, bool& c) {
        arrived.emplace_back(w, h);
        c = cancel;
    };

    struct Case {
        const char* name;
        std::string path;
        int failures;
    };
    // The last number is how many failures to expect. An empty path is the exception: it is
    // ignored without any notice.
    const Case failing[] = {
        {"fourteen bytes", write("short.gif", std::vector<uint8_t>(file.begin(), file.begin() + 14)), 1},
        {"version 80a", write("version.gif", not_gif), 1},
        {"missing file", (folder / "missing.gif").string(), 1},
        {"address of another kind", "ftp://example.invalid/bao.gif", 1},
        {"web address without a host", "http:///bao.gif", 1},
        {"empty path", "", 0},
    };
    for (const Case& c : failing) {
        SCOPED_TRACE(c.name);
        failures = 0;
        gif.LoadAnimatedGIF_Remote(c.path);
        platform.loop().AdvanceBy(1);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(gif.FrameCount(), 0);
    }
    EXPECT_TRUE(arrived.empty());

    // Nothing happens until the loop delivers the bytes; a cancelled arrival loads nothing.
    cancel = true;
    gif.LoadAnimatedGIF_Remote("file://" + good);
    EXPECT_TRUE(arrived.empty());
    platform.loop().AdvanceBy(1);
    // The handler gets the GIF's own 6 x 4 size before anything is loaded, so it can decide by
    // that size whether to cancel.
    EXPECT_EQ(arrived, (std::vector<std::pair<float, float>>{{6, 4}}));
    EXPECT_EQ(gif.FrameCount(), 0);

    cancel = false;
    gif.LoadAnimatedGIF_Remote(good);
    platform.loop().AdvanceBy(1);
    EXPECT_EQ(gif.FrameCount(), 3);
    EXPECT_EQ(gif.Width(), 150) << "Stretch 1 fits the control to the animation";
    // In the 150 x 150 box the scale is the smaller of 150 / 6 = 25 and 150 / 4 = 37.5, which
    // gives 150 x 100.
    EXPECT_EQ(gif.Height(), 100);
    EXPECT_EQ(failures, 0);

    // A control gone before its read completes gets nothing.
    {
        ucAniGIF gone{&form, "gone", platform.loop()};
        gone.OnRemoteLoadComplete = [&](float, float, bool&) { ADD_FAILURE() << "delivered to a destroyed control"; };
        gone.LoadAnimatedGIF_Remote(good);
    }
    // Runs the loop after the control is destroyed, at the point where its read would have been
    // delivered.
    platform.loop().AdvanceBy(1);
}

TEST_F(AniGifControl, AStoredMinimumDelayOfZeroStillSteps) {
    PropertyBag bag;
    bag.WriteProperty("GIF", ThreeFrames(0, 0, 0));
    // SetMinFrameDelay would raise this to 10, but ReadProperties takes it as stored. With frame
    // delays of 0 as well, nothing but the timer's own floor spaces the frames.
    bag.WriteProperty<int32_t>("Delay", 0);
    gif.ReadProperties(bag);
    EXPECT_EQ(gif.MinFrameDelay(), 0) << "stored values are used unchecked";
    // Built at 20 ms, then a frame every 10 ms, the window timer's shortest interval.
    EXPECT_EQ(Watch(60), (std::vector<std::pair<int64_t, int>>{{30, 2}, {40, 3}, {50, 1}, {60, 2}}));
}

// The form as the view draws it shows the control's pixels where the model puts the control.
TEST(AniGifView, TheFormShowsTheFrameOnShow) {
    // Qt reads this when its application object starts, so it is set before the view is made. The
    // final 0 keeps a value already in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Forms forms;
    QtView view(forms);
    Platform platform{std::make_unique<VirtualClock>(), 1};
    Form form{"MainForm", ScaleMode::Pixels};
    // The form's own size is given in twips, while ScaleMode::Pixels lets the control inside be
    // placed in pixels.
    form.Move(0, 0, 200 * TwipsPerPixel, 200 * TwipsPerPixel);
    form.SetBackColor(RGB(0, 0, 0));
    ucAniGIF gif{&form, "bombPlayer", platform.loop()};
    gif.Move(10, 20, 150, 150);
    gif.SetDelayAnimation(0);
    ASSERT_TRUE(gif.LoadAnimatedGIF_Array(ReadFileBytes(CorpusDir() / "animation-150x143.gif")));
    platform.loop().AdvanceBy(200);  // frame 1 stays 100 ms, frame 2 70 ms
    ASSERT_EQ(gif.Animation().CurrentFrame, 3);
    const Picture shown = RenderFormToPicture(form);
    ASSERT_TRUE(shown);
    const Picture& content = gif.Content();
    ASSERT_EQ(content->width, 150);
    ASSERT_EQ(content->height, 143);
    // Samples a grid of 13 rows by 12 columns. Each content pixel must appear in the form's
    // picture shifted by the control's position, (10, 20).
    for (int y = 0; y < 143; y += 11) {
        for (int x = 0; x < 150; x += 13) ASSERT_EQ(shown->At(10 + x, 20 + y), content->At(x, y)) << x << "," << y;
    }
}

}  // namespace
}  // namespace hovk
