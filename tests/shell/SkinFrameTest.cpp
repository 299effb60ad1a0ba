// The skinned frame: its pieces on the window's surface, its controls for each screen, the
// glyphs lighting under the pointer, the caption strip's drag, and minimise and restore.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/ChatWindows.h"
#include "chat/SpeakBox.h"
#include "core/LobbyWindow.h"
#include "platform/Keys.h"
#include "shell/ShellForms.h"
#include "shell/ShellServices.h"
#include "shell/SkinFrame.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using test::FreshClient;
using test::Line;

// Paints the window's skinned frame and drives it with pointer input at window pixels and with
// changes of the window state, then checks surface, glyph pictures, pop-ups, sound and the
// commands the lobby hears. The first test paints on a bare client with a made-up skin; the others
// start fresh clients, since a lit glyph, a muted sound or a lobby command would carry over into
// the next case. These starts use a port that refuses, as the frame needs no server. Lobby
// commands arrive by delivery, so a test waits for them before comparing.
const std::string Refused = std::to_string(test::RefusingPort());
// A start that names the lobby's window, so that restoring the table minimises it.
const std::string StartLine = Line({"Lee", "x", "127.0.0.1", Refused, "Room", "0", "", "0", "", "", "0", "Brellwick山庄"});

// A skin whose every pixel names its own place: 0xFF, x, y.
Picture PlaceSkin() {
    // Both sides stay under 256, so a place fits into the two low bytes: x=45, y=219 becomes
    // 0xFF002DDB. The rows are pushed from the top, each from left to right.
    auto skin = std::make_shared<PictureData>();
    skin->width = 46;
    skin->height = 220;
    for (int y = 0; y < skin->height; ++y)
        for (int x = 0; x < skin->width; ++x) skin->pixels.push_back(0xFF000000u | (x << 8) | y);
    return skin;
}

// Each pixel of the frame comes from the part of the skin that its piece cuts: the corners
// one to one, the edges stretched along their length, and nothing is painted inside.
TEST(SkinFrameTest, EveryFramePixelComesFromItsPieceOfTheSkin) {
    struct Case {
        const char* name;
        int width, height;  // the window, pixels
    };
    // The table is 1024 x 768 and the frame adds 8 pixels left, right and below and 20 above,
    // which gives 1040 x 796. The odd size stretches the edges by amounts that do not divide
    // evenly.
    const Case cases[] = {
        {"framed both ways", 1040, 796},
        {"framed in width only", 1040, 720},
        {"framed in height only", 1024, 796},
        {"an odd size", 1101, 903},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform platform(std::make_unique<VirtualClock>(), 1);
        Client client(platform);
        MainWindow& main = client.Main();
        // The made-up skin has to be in place before PaintSkinFrame, which cuts its pieces from
        // it.
        main.Skin.SetPicture(PlaceSkin());
        main.Move(0, 0, c.width * TwipsPerPixel, c.height * TwipsPerPixel);
        PaintSkinFrame(client);

        const Picture surface = main.PaintedSurface();
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->width, c.width);
        ASSERT_EQ(surface->height, c.height);
        // First column and row of the far edges: 1032 and 788 for a window of 1040 x 796.
        const int right = c.width - 8, bottom = c.height - 8;
        // Stops after five wrong pixels, as one misplaced piece would otherwise report thousands.
        int wrong = 0;
        for (int y = 0; y < c.height && wrong < 5; ++y) {
            for (int x = 0; x < c.width && wrong < 5; ++x) {
                const uint32_t pixel = surface->At(x, y);
                // Undoes PlaceSkin's packing and gives the skin position this pixel was taken
                // from.
                const int sx = pixel >> 8 & 0xFF, sy = pixel & 0xFF;
                const bool in_frame = x < 8 || x >= right || y < 20 || y >= bottom;
                bool fits = false;
                if (!in_frame) {
                    // Inside the frame the surface must stay fully transparent, alpha included.
                    fits = pixel == 0;
                } else {
                    // In the corners the source follows the pixel one to one: at the right edge
                    // the last column, 1039, gives 38 + 1039 - 1032 = 45, the skin's last. Between
                    // the corners the piece is stretched, so any source column from 8 to 15 will
                    // do.
                    const bool column = x < 8 ? sx == x : x >= right ? sx == 38 + x - right : sx >= 8 && sx < 16;
                    // The same downwards: row 795 gives 212 + 795 - 788 = 219, and the stretched
                    // sides may take any row from 20 to 211.
                    const bool row = y < 20 ? sy == y : y >= bottom ? sy == 212 + y - bottom : sy >= 20 && sy < 212;
                    // The alpha test matters at the top left, where an unpainted pixel, 0, would
                    // read as skin place (0, 0) and pass for the right one.
                    fits = (pixel >> 24) == 0xFF && column && row;
                }
                if (!fits) {
                    ++wrong;
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows skin (" << sx << ", " << sy << ")";
                }
            }
        }
    }
}

TEST(SkinFrameTest, ScreensLargerThanTheTableGetTheFrameOthersKeepItCovered) {
    struct Case {
        const char* name;
        ScreenSize screen;
        int surface_width, surface_height;  // 0: nothing painted
        bool glyphs_reachable;
    };
    // Width and height are judged separately. 1280 x 720 is wider than the table but not higher,
    // so the window gets the extra 16 pixels of width and keeps the screen's 720 in height.
    const Case cases[] = {
        {"1280 x 1024: framed", {1280, 1024}, 1040, 796, true},
        {"1280 x 720: the sides only", {1280, 720}, 1040, 720, false},
        {"1024 x 768: no frame", {1024, 768}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start(StartLine, c.screen));
        MainWindow& main = fresh.client.Main();

        const Picture& surface = main.PaintedSurface();
        if (c.surface_width == 0) {
            EXPECT_EQ(surface, nullptr);
        } else {
            ASSERT_NE(surface, nullptr);
            EXPECT_EQ(surface->width, c.surface_width);
            EXPECT_EQ(surface->height, c.surface_height);
            const Picture skin = main.Skin.GetPicture();
            // Row 100 lies in the stretched part of the skin's left side, while the bottom right
            // corner is copied one to one and can be compared exactly.
            EXPECT_EQ(surface->At(0, c.surface_height / 2), skin->At(0, 100)) << "the left edge";
            EXPECT_EQ(surface->At(c.surface_width - 1, c.surface_height - 1), skin->At(45, 219)) << "bottom right";
        }

        // The glyphs lie where the frame put them and are reached only where the table does
        // not cover them.
        Image& close = main.ImgClose[0];
        // Controls are placed in twips and HitTest takes pixels, so the glyph's centre is
        // converted first.
        const float close_x = (close.Left() + close.Width() / 2) / TwipsPerPixel;
        const float close_y = (close.Top() + close.Height() / 2) / TwipsPerPixel;
        Control* hit = main.HitTest(close_x, close_y);
        if (c.glyphs_reachable) {
            // The window is 1040 pixels of 15 twips, 15600 wide; less the glyph's 240 and a margin
            // of 70, the close glyph starts at 15290. The minimise glyph lies 270 further left, at
            // 15020, and the strip from 290 up to it is 14730 wide.
            EXPECT_EQ(close.Left(), 15600 - 240 - 70);
            EXPECT_EQ(close.Top(), 25);
            EXPECT_EQ(close.GetPicture(), main.ImgClose[1].GetPicture());
            EXPECT_EQ(main.ImgMin[0].Left(), close.Left() - 240 - 30);
            EXPECT_EQ(main.ImgMin[0].GetPicture(), main.ImgMin[1].GetPicture());
            EXPECT_EQ(main.LbMove.Left(), 290);
            EXPECT_EQ(main.LbMove.Width(), main.ImgMin[0].Left() - 290) << "the strip ends at the minimise glyph";
            EXPECT_EQ(main.LbMove.Height(), 290);
            EXPECT_EQ(main.lcaption.Left(), 300);
            EXPECT_EQ(main.lcaption.ForeColor(), RGB(255, 255, 255));
            EXPECT_EQ(main.ImgIcon.Width(), 240);
            EXPECT_EQ(hit, &close);
            EXPECT_EQ(main.HitTest(500, 10), &main.LbMove) << "the caption text does not stop a drag";
            EXPECT_EQ(main.HitTest(4, 400), &main) << "the left border is the window's own";
        } else {
            // The glyph still has its place, but the table lies over it and takes the pointer.
            EXPECT_EQ(hit, &main.Pic1);
        }

        // Start-up's showing counts as a restore: the window comes to the front and the
        // lobby, just restored, is minimised.
        EXPECT_EQ(main.Activations(), 1u);
        // Both commands must have arrived before the lists are compared, because their order
        // counts: the restore comes before the minimise.
        ASSERT_TRUE(fresh.Deliver([&] { return fresh.lobby.system_commands.size() >= 2; }));
        EXPECT_EQ(fresh.lobby.system_commands, (std::vector<uint32_t>{ScRestore, ScMinimize}));
    }
}

// Pixels of the framed window (1280 x 1024) where the pointer meets each part of the frame.
struct FramePoint {
    const char* name;
    float x, y;
};
// The glyph points are the centres of the 16-pixel glyphs: 15290 / 15 + 8 is about 1027 and 15020
// / 15 + 8 about 1009. They hold only for the framed window, so a change to the frame's layout has
// to be followed here.
constexpr FramePoint CloseGlyph{"close", 1027, 9}, MinGlyph{"minimise", 1009, 9}, Border{"border", 4, 400},
    Strip{"strip", 500, 10};

TEST(SkinFrameTest, GlyphsLightUnderThePointerAndGoOutOverTheFrameOrStrip) {
    struct Step {
        FramePoint at;
        MouseAction action;
    };
    // Pictures element 0 of each glyph shows: 1 normal, 2 hover, 3 pressed.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int close, minimise;
        Flag normal;
    };
    using enum MouseAction;
    // GlyphsNormal goes False when a glyph lights, and until the border or the strip sets it True
    // again no other glyph lights. So close then minimise leaves 2 and 1, while close, border,
    // minimise ends with 1 and 2. A release over the border still goes to the pressed glyph, which
    // falls back from picture 3 to 2.
    const Case cases[] = {
        {"the pointer over a glyph lights it", {{CloseGlyph, Move}}, 2, 1, False},
        {"straight on to the other glyph, which stays dark", {{CloseGlyph, Move}, {MinGlyph, Move}}, 2, 1, False},
        {"the border puts it out", {{CloseGlyph, Move}, {Border, Move}}, 1, 1, True},
        {"the strip puts it out", {{MinGlyph, Move}, {Strip, Move}}, 1, 1, True},
        {"after the border the other lights", {{CloseGlyph, Move}, {Border, Move}, {MinGlyph, Move}}, 1, 2, False},
        {"pressed", {{CloseGlyph, Move}, {CloseGlyph, Down}}, 3, 1, False},
        {"released outside keeps the hover picture", {{MinGlyph, Move}, {MinGlyph, Down}, {Border, Up}}, 1, 2, False},
        {"the table leaves it lit", {{CloseGlyph, Move}, {{"table", 500, 400}, Move}}, 2, 1, False},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start(StartLine));
        MainWindow& main = fresh.client.Main();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at.name);
            // A move carries no button; presses and releases carry the left one.
            main.MouseInput(step.action, step.action == Move ? 0 : MouseButton::Left, 0, step.at.x, step.at.y);
        }
        EXPECT_EQ(main.ImgClose[0].GetPicture(), main.ImgClose[c.close].GetPicture());
        EXPECT_EQ(main.ImgMin[0].GetPicture(), main.ImgMin[c.minimise].GetPicture());
        EXPECT_EQ(fresh.client.state.GlyphsNormal, c.normal);
        // Holds for the release outside as well: a press on the minimise glyph let go over the
        // border is not a click.
        EXPECT_EQ(main.WindowState(), WindowState::Normal) << "no click took place";
    }
}

TEST(SkinFrameTest, OnlyTheShownGlyphReacts) {
    FreshClient fresh;
    ASSERT_FALSE(fresh.Start(StartLine));
    MainWindow& main = fresh.client.Main();
    // Elements 1 to 3 only hold the pictures that element 0 shows, so their handlers are called
    // directly. Each must return without touching pictures, flag or window.
    for (int16_t index = 1; index <= 3; ++index) {
        MainForm::ImgClose_MouseMove(fresh.client, index, 0, 0, 0, 0);
        MainForm::ImgMin_MouseDown(fresh.client, index, MouseButton::Left, 0, 0, 0);
        MainForm::ImgMin_Click(fresh.client, index);
    }
    EXPECT_EQ(main.ImgClose[0].GetPicture(), main.ImgClose[1].GetPicture());
    EXPECT_EQ(main.ImgMin[0].GetPicture(), main.ImgMin[1].GetPicture());
    EXPECT_EQ(fresh.client.state.GlyphsNormal, True);
    EXPECT_EQ(main.WindowState(), WindowState::Normal);
}

// The glyphs press the bar's buttons: the close glyph toggles the quit dialog as BarExit does,
// the minimise glyph minimises the table and puts the pop-ups away as BarHide does.
TEST(SkinFrameTest, AClickOnAGlyphDoesWhatItsBarButtonDoes) {
    struct Case {
        const char* name;
        FramePoint glyph;
        int clicks;
        bool quit_dialog_shown;
        WindowState state;
    };
    const Case cases[] = {
        {"close", CloseGlyph, 1, true, WindowState::Normal},
        {"close twice", CloseGlyph, 2, false, WindowState::Normal},
        {"minimise", MinGlyph, 1, false, WindowState::Minimized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start(StartLine));
        MainWindow& main = fresh.client.Main();
        // A visible pop-up, so that its going away with the minimise can be seen.
        Talk(fresh.client).Show();
        for (int i = 0; i < c.clicks; ++i) {
            // A click is a press and a release at the same point. The second one on the close
            // glyph has to take the dialog away again.
            main.MouseInput(MouseAction::Down, MouseButton::Left, 0, c.glyph.x, c.glyph.y);
            main.MouseInput(MouseAction::Up, MouseButton::Left, 0, c.glyph.x, c.glyph.y);
        }
        // Find does not load the form, so a null pointer, meaning the dialog was never opened,
        // counts as not shown.
        const FrmExitForm* dialog = fresh.client.forms.Find<FrmExitForm>();
        EXPECT_EQ(dialog && dialog->Visible(), c.quit_dialog_shown);
        EXPECT_EQ(main.WindowState(), c.state);
        EXPECT_EQ(Talk(fresh.client).Visible(), c.state != WindowState::Minimized);
        // Minimising mutes the sound, whichever way the minimise came about.
        EXPECT_EQ(fresh.client.state.SoundOn, c.state == WindowState::Minimized ? False : True);
    }
}

// A left press on the strip hands the window to the window system to drag, with the pop-ups
// out of the way and the quit dialog kept; any other button does nothing.
TEST(SkinFrameTest, ALeftPressOnTheStripDragsTheWindow) {
    // The right button comes first as the counter-example: no move request, the pop-up stays and
    // the pointer is still 0.
    for (int button : {MouseButton::Right, MouseButton::Left}) {
        SCOPED_TRACE(button);
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start(StartLine));
        MainWindow& main = fresh.client.Main();
        Talk(fresh.client).Show();
        frmExit(fresh.client).Show();
        main.MouseInput(MouseAction::Down, button, 0, Strip.x, Strip.y);
        const bool dragged = button == MouseButton::Left;
        EXPECT_EQ(main.SystemMoveRequests(), dragged ? 1u : 0u);
        EXPECT_EQ(Talk(fresh.client).Visible(), !dragged);
        EXPECT_TRUE(frmExit(fresh.client).Visible());
        EXPECT_EQ(main.LbMove.MousePointer(), dragged ? 15 : 0) << "the four-headed pointer while dragging";
        // The pointer is checked after the release and a move without a button. That move sets the
        // arrow, also for the right button, where it changes from 0 to 1.
        main.MouseInput(MouseAction::Up, button, 0, Strip.x, Strip.y);
        main.MouseInput(MouseAction::Move, 0, 0, Strip.x, Strip.y);
        EXPECT_EQ(main.LbMove.MousePointer(), 1) << "the arrow again";
    }
}

// What minimising and restoring the table do, each case on a freshly started, framed client.
TEST(SkinFrameTest, MinimiseSilencesAndHidesRestoreBringsBack) {
    // A hook left null means there is nothing to check at that point; the loop skips it.
    struct Case {
        const char* name;
        std::function<void(Client&)> before;
        std::function<void(Client&)> minimised;  // checks after the minimise
        std::function<void(Client&)> restored;   // checks after the restore
    };
    auto bubble = [](Client& client) -> Form& { return *client.forms.FindByCaption("speakbox"); };
    // Makes a plain form that passes for a bubble by its caption alone, visible at opacity 180.
    // The hand number decides what the restore does with it: above 0 a game is on. The client's
    // form list takes ownership, and the helper above finds the form there again.
    auto open_bubble = [](Client& client, int16_t hand) {
        client.state.HandNumber = hand;
        auto made = std::make_unique<Form>("frmSpeakBox");
        made->SetCaption("speakbox");
        made->SetOpacity(180);
        made->Show();
        client.forms.Adopt(std::move(made));
    };
    const Case cases[] = {
        {"sound on: silent while minimised, on again after",
         [](Client& c) { c.state.SoundOn = True; },
         [](Client& c) {
             // SoundMutedByMinimise records that the minimise did the muting. Only then does the
             // restore switch the sound on, which is why sound the player turned off stays off in
             // the next case.
             EXPECT_EQ(c.state.SoundOn, False);
             EXPECT_EQ(c.state.SoundMutedByMinimise, True);
         },
         [](Client& c) {
             EXPECT_EQ(c.state.SoundOn, True);
             EXPECT_EQ(c.state.SoundMutedByMinimise, False);
         }},
        {"sound the player switched off stays off",
         [](Client& c) { c.state.SoundOn = False; },
         [](Client& c) { EXPECT_EQ(c.state.SoundMutedByMinimise, False); },
         [](Client& c) { EXPECT_EQ(c.state.SoundOn, False); }},
        {"after the hide key the turn time is ten seconds again",
         [](Client& c) {
             c.state.HiddenByHideKey = True;
             c.state.TurnTimeLimit = 0;
         },
         [](Client& c) { EXPECT_EQ(c.state.TurnTimeLimit, 0); },
         [](Client& c) {
             // The restore does not bring back an earlier limit but sets 10, and it clears the
             // flag, so a later restore leaves the limit alone.
             EXPECT_EQ(c.state.TurnTimeLimit, 10);
             EXPECT_EQ(c.state.HiddenByHideKey, False);
         }},
        {"without the hide key the turn time stays",
         [](Client& c) { c.state.TurnTimeLimit = 8; },
         nullptr,
         [](Client& c) { EXPECT_EQ(c.state.TurnTimeLimit, 8); }},
        {"time-outs are counted afresh",
         [](Client& c) { c.state.TimeoutCount = 3; },
         [](Client& c) { EXPECT_EQ(c.state.TimeoutCount, 3); },
         [](Client& c) { EXPECT_EQ(c.state.TimeoutCount, 0); }},
        {"the win animation's picture goes",
         [](Client& c) { c.Main().Img_bg.SetVisible(true); },
         [](Client& c) { EXPECT_FALSE(c.Main().Img_bg.Visible()); },
         nullptr},
        {"bubbles during a game start over",
         [&](Client& c) { open_bubble(c, 2); },
         [&](Client& c) { EXPECT_FALSE(bubble(c).Visible()); },
         [&](Client& c) {
             // Reset for the next phrase: still hidden, fully transparent and on top of other
             // windows.
             EXPECT_FALSE(bubble(c).Visible());
             EXPECT_EQ(bubble(c).Opacity(), 0);
             EXPECT_TRUE(bubble(c).AlwaysOnTop());
         }},
        {"bubbles before the first hand are only hidden",
         [&](Client& c) { open_bubble(c, 0); },
         [&](Client& c) { EXPECT_FALSE(bubble(c).Visible()); },
         [&](Client& c) {
             // With hand number 0 the restore leaves opacity and stacking as they were.
             EXPECT_EQ(bubble(c).Opacity(), 180);
             EXPECT_FALSE(bubble(c).AlwaysOnTop());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start(StartLine));
        Client& client = fresh.client;
        MainWindow& main = client.Main();
        c.before(client);
        // Taken after the case's preparation, so that only the minimise and the restore are
        // counted.
        const uint64_t raised = main.Activations();
        main.SetWindowState(WindowState::Minimized);
        if (c.minimised) c.minimised(client);
        EXPECT_EQ(main.Activations(), raised) << "a minimise raises nothing";
        main.SetWindowState(WindowState::Normal);
        if (c.restored) c.restored(client);
        // Exactly one: neither a second raise nor a missing one passes.
        EXPECT_EQ(main.Activations(), raised + 1) << "one raise request per restore";
    }
}

// A bubble fading in when the window went away starts over at the restore: its fade stops, so
// nothing raises its opacity again while it waits, hidden, for the next phrase.
TEST(SkinFrameTest, RestoreStopsTheFadeOfABubbleCaughtHalfWay) {
    FreshClient fresh;
    ASSERT_FALSE(fresh.Start(StartLine));
    Client& client = fresh.client;
    // A hand number above 0 puts the restore on the path that starts bubbles over.
    client.state.HandNumber = 3;
    CreateSpeakBox(client, 2);
    // The real bubble type is needed here, because the fade timer is a member of SpeakBoxForm and
    // not of a plain form.
    auto& bubble = dynamic_cast<SpeakBoxForm&>(*client.forms.FindByTag(SpeakBoxTag(2)));
    bubble.showMe(client, 2, "快点吧", 210, 8, 4, 2000);
    bubble.Show();
    // Ten ticks leave the opacity between 0 and the 210 asked for. The two assertions make sure
    // the fade is still running when the window goes away; a finished one would prove nothing.
    fresh.platform.loop().AdvanceBy(10 * FadeTickMs);
    ASSERT_GT(bubble.Opacity(), 0);
    ASSERT_LT(bubble.Opacity(), 210) << "half-way up";

    client.Main().SetWindowState(WindowState::Minimized);
    client.Main().SetWindowState(WindowState::Normal);
    EXPECT_FALSE(bubble.tmrFadeIn.Enabled());
    EXPECT_EQ(bubble.Opacity(), 0);
    // Ten times the earlier span: a timer left running would have raised the opacity well above 0
    // by now.
    fresh.platform.loop().AdvanceBy(100 * FadeTickMs);
    EXPECT_EQ(bubble.Opacity(), 0) << "the fade went on behind the reset";
    EXPECT_FALSE(bubble.Visible());
}

TEST(SkinFrameTest, RestoreTellsTheRunningPluginAndMinimisesTheLobbyOrEndsWithoutIt) {
    FreshClient fresh;
    ASSERT_FALSE(fresh.Start(StartLine));
    Client& client = fresh.client;
    // Waits for start-up's two commands, so that the third one below can only come from the
    // restore.
    ASSERT_TRUE(fresh.Deliver([&] { return fresh.lobby.system_commands.size() >= 2; }));
    auto plugin = std::make_unique<test::RecordingPlugin>();
    // The reference is taken before ownership moves into the client's state, and it stays good as
    // long as the plug-in object is held there.
    test::RecordingPlugin& recorded = *plugin;
    client.state.PropPluginObject = std::move(plugin);
    // The object alone is not enough: the state must be Running for the restore to tell the
    // plug-in.
    client.state.PropPluginState = PluginState::Running;

    client.Main().SetWindowState(WindowState::Minimized);
    EXPECT_TRUE(recorded.calls.empty()) << "minimising tells the plug-in nothing";
    client.Main().SetWindowState(WindowState::Maximized);
    EXPECT_EQ(recorded.calls, std::vector<std::string>{"FixBuffPos"}) << "any state but minimised is a restore";
    ASSERT_TRUE(fresh.Deliver([&] { return fresh.lobby.system_commands.size() >= 3; }));
    EXPECT_EQ(fresh.lobby.system_commands.back(), ScMinimize);

    // The window is minimised while the lobby still exists; the lobby closes after that, so the
    // restore is the step that finds it gone.
    client.Main().SetWindowState(WindowState::Minimized);
    fresh.lobby.Close();
    try {
        client.Main().SetWindowState(WindowState::Normal);
        // Reached only if the restore returns. The expected way out is the ProgramEnd below, whose
        // reason has to mention the lobby, so an end for another cause fails too.
        ADD_FAILURE() << "a restore with the lobby gone must end the program";
    } catch (const ProgramEnd& end) {
        EXPECT_NE(end.reason.find("lobby"), std::string::npos) << end.reason;
    }
}

}  // namespace
}  // namespace hovk
