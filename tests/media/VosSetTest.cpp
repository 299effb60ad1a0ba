// The sound settings window: its layout, the four toggles, OK and Cancel, the plug-in's
// notice, and its end with the program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MediaTestSupport.h"
#include "media/PictureResources.h"
#include "media/VosSet.h"
#include "platform/QtView.h"
#include "shell/Leaving.h"
#include "support/RecordingPlugin.h"

namespace hovk::test {
namespace {

using Calls = std::vector<std::string>;

// The fixture puts the client in the state a player has when opening the window: dialog pictures
// ready, music looping on the shared channel, and all four seats on the dialect voices. The live
// voice variant "20" and the saved one "40" differ on purpose, so a test can tell whether a click
// or Cancel copied the saved variant over.
class VosSetTest : public SoundClientTest {
protected:
    VosSetTest() {
        // Must come before a test opens the window, since ButtonPicture looks its expected
        // pictures up in the table filled here.
        BuildPictureTables(client_);
        StartMusic();
        for (int seat = 0; seat < 4; ++seat) {
            PlayerProfile& profile = state().PlayerProfiles[seat];
            profile.VoiceGroup = "27";
            // Seats 0 and 2 get gender 1, seats 1 and 3 gender 0. The Cancel test needs both,
            // because the saved variant is taken over for gender 1 alone.
            profile.Gender = seat % 2 == 0 ? 1 : 0;
            profile.VoiceVariant = "20";
            state().SavedVoiceVariants[seat] = "40";
        }
    }

    VosSetForm& Open() {
        VosSetForm& form = VosSetWindow(client_);
        form.Show();
        return form;
    }
    // The picture a DialogButtonPictures entry resolves to.
    Picture ButtonPicture(DialogPicture entry) {
        return ResourcePicture(PictureId(state().DialogButtonPictures[static_cast<int16_t>(entry)]));
    }
    // The toggle shows the entry's picture, which none of the other toggle entries share.
    void ExpectToggle(VosSetForm& form, int option, DialogPicture entry) {
        // A fatal assertion in this helper returns from the helper only; the calling test carries
        // on with its next line.
        const Picture expected = ButtonPicture(entry);
        ASSERT_TRUE(expected);
        for (DialogPicture other : {DialogPicture::TurnOff, DialogPicture::TurnOn, DialogPicture::Mandarin, DialogPicture::Dialect})
            if (other != entry) {
                // Without this check two entries resolving to one picture would let a toggle in
                // the wrong state pass.
                ASSERT_NE(ButtonPicture(other), expected);
            }
        EXPECT_EQ(form.Command2[option].GetPicture(), expected) << "toggle " << option;
    }
    // A click as the player makes it, on the middle of the control.
    static void ClickOn(VosSetForm& form, Control& control) {
        const float x = control.PixelLeft() + control.PixelWidth() / 2, y = control.PixelTop() + control.PixelHeight() / 2;
        form.MouseInput(MouseAction::Down, 1, 0, x, y);
        form.MouseInput(MouseAction::Up, 1, 0, x, y);
    }
};

TEST_F(VosSetTest, LoadsAsTheLayoutSays) {
    VosSetForm& form = Open();
    EXPECT_EQ(form.Caption(), "音效设置");
    EXPECT_EQ(form.Opacity(), 200);
    // The window's own size is in twips; the render test sees the same 220 by 330 as pixels.
    EXPECT_FLOAT_EQ(form.Width(), 220 * TwipsPerPixel);
    EXPECT_FLOAT_EQ(form.Height(), 330 * TwipsPerPixel);
    // The rows are 56 apart, and each toggle sits 3 below the top of its image: 43, 99, 155 and
    // 211.
    const float tops[] = {40, 96, 152, 208};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(form.Image1[i].Left(), 16);
        EXPECT_FLOAT_EQ(form.Image1[i].Top(), tops[i]);
        ASSERT_TRUE(form.Command2.Exists(i));
        EXPECT_TRUE(form.Command2[i].Visible());
        EXPECT_FLOAT_EQ(form.Command2[i].Left(), 16 + 91 + 20);
        EXPECT_FLOAT_EQ(form.Command2[i].Top(), tops[i] + 3);
        EXPECT_EQ(form.Command2[i].MousePointer(), CustomMousePointer);
        EXPECT_EQ(form.ToggleChanged[i], False);
    }
    EXPECT_FLOAT_EQ(form.Command1[0].Left(), 28);
    // Cancel's place follows from OK's width, so a picture of another size moves it: a width of 50
    // would give 28 + 70 = 98.
    EXPECT_FLOAT_EQ(form.Command1[1].Left(), 28 + form.Command1[0].Width() * 1.4f);
    EXPECT_FLOAT_EQ(form.Command1[1].Top(), 264);
    EXPECT_EQ(form.Command1[1].MousePointer(), CustomMousePointer);
    EXPECT_EQ(form.Command1[0].GetPicture(), ButtonPicture(DialogPicture::Ok));
    EXPECT_EQ(form.Command1[1].GetPicture(), ButtonPicture(DialogPicture::Cancel));
    // These three toggles show what the next click does, so a sound that is on offers TurnOff. The
    // dialect toggle instead shows the voices in use now.
    for (int i = 0; i < 3; ++i) ExpectToggle(form, i, DialogPicture::TurnOff);
    ExpectToggle(form, OptionDialect, DialogPicture::Dialect);
}

TEST_F(VosSetTest, MusicOffThenCancelStartsTheMusicAgain) {
    VosSetForm& form = Open();
    // The click takes effect at once, without waiting for OK: the flag drops and the shared
    // channel stops.
    VosSet::Command2_Click(client_, OptionMusic);
    EXPECT_EQ(state().MusicOn, False);
    EXPECT_FALSE(Shared().playing);
    ExpectToggle(form, OptionMusic, DialogPicture::TurnOn);

    // Index 1 is Cancel, 0 is OK. Cancel reverses the marked music toggle, which also has to start
    // playback again, looped and at full volume.
    VosSet::Command1_Click(client_, 1);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(state().MusicOn, True);
    EXPECT_EQ(Shared().path, state().SoundFiles[1]);
    EXPECT_TRUE(Shared().playing && Shared().looped);
    EXPECT_EQ(Shared().volume, 0);
    ExpectToggle(form, OptionMusic, DialogPicture::TurnOff);
    EXPECT_EQ(form.ToggleChanged[OptionMusic], False);
}

TEST_F(VosSetTest, MusicOffAndOnAgainLeavesCancelNothingToUndo) {
    VosSetForm& form = Open();
    VosSet::Command2_Click(client_, OptionMusic);
    VosSet::Command2_Click(client_, OptionMusic);
    // The second click takes the mark back as well as the setting. A mark left standing would make
    // Cancel switch the music off.
    EXPECT_EQ(form.ToggleChanged[OptionMusic], False);
    EXPECT_TRUE(Shared().playing && Shared().looped);

    const size_t mark = Mark();
    VosSet::Command1_Click(client_, 1);
    EXPECT_TRUE(CallsSince(mark).empty());
    EXPECT_EQ(state().MusicOn, True);
    EXPECT_TRUE(Shared().playing);
}

TEST_F(VosSetTest, TheRunningPluginHearsOfTheActionSoundsButNotOfCancel) {
    auto plugin = std::make_unique<RecordingPlugin>();
    // Taken before the move, after which the local pointer is null; the client state then owns the
    // plug-in and keeps this reference valid.
    RecordingPlugin& recording = *plugin;
    state().PropPluginObject = std::move(plugin);
    state().PropPluginState = PluginState::Running;
    VosSetForm& form = Open();

    VosSet::Command2_Click(client_, OptionActionSounds);
    EXPECT_EQ(state().SoundOn, False);
    ExpectToggle(form, OptionActionSounds, DialogPicture::TurnOn);
    EXPECT_EQ(recording.calls, (Calls{"rec_state(1,false,0)"}));

    VosSet::Command1_Click(client_, 1);
    EXPECT_EQ(state().SoundOn, True);
    ExpectToggle(form, OptionActionSounds, DialogPicture::TurnOff);
    // Still the single entry from the click: Cancel put SoundOn back without a second call.
    EXPECT_EQ(recording.calls, (Calls{"rec_state(1,false,0)"}));

    // An idle plug-in is not called at all.
    state().PropPluginState = PluginState::Off;
    VosSet::Command2_Click(client_, OptionActionSounds);
    EXPECT_EQ(recording.calls.size(), 1u);
}

TEST_F(VosSetTest, TheDialectToggleOnlyEverSwitchesToTheDialect) {
    struct Case {
        const char* name;
        std::string own_group;
        DialogPicture shown_at_load;
        std::string group_after;
        bool folder_set_again;
    } cases[] = {
        {"own voices already the dialect", "27", DialogPicture::Dialect, "27", false},
        {"own voices Mandarin", "00", DialogPicture::Mandarin, "27", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seats other than the player's own start as Mandarin in both cases, so seat 1 shows
        // whether the click rewrote the whole table or only set the mark.
        for (PlayerProfile& profile : state().PlayerProfiles) profile.VoiceGroup = "00";
        state().PlayerProfiles[0].VoiceGroup = c.own_group;
        VosSetForm& form = Open();
        ExpectToggle(form, OptionDialect, c.shown_at_load);
        // A marker value: it survives only if the click leaves the voice folder alone.
        state().VoiceFolder = "elsewhere/";

        VosSet::Command2_Click(client_, OptionDialect);
        // The mark is set even when the voices were the dialect already and nothing else changed.
        EXPECT_EQ(form.ToggleChanged[OptionDialect], True);
        ExpectToggle(form, OptionDialect, DialogPicture::Dialect);
        EXPECT_EQ(state().PlayerProfiles[0].VoiceGroup, c.group_after);
        EXPECT_EQ(state().PlayerProfiles[1].VoiceGroup, c.folder_set_again ? "27" : "00");
        EXPECT_EQ(state().VoiceFolder, c.folder_set_again ? platform_.program_folder + "/../common/corvel/" : "elsewhere/");

        // Cancel does not switch back, and with the own voices now the dialect it leaves the
        // voice variants alone.
        VosSet::Command1_Click(client_, 1);
        EXPECT_EQ(state().PlayerProfiles[0].VoiceGroup, c.group_after);
        // Seat 0 has gender 1, so a switch made by Cancel would have turned this into the saved
        // "40".
        EXPECT_EQ(state().PlayerProfiles[0].VoiceVariant, "20");
        EXPECT_EQ(form.ToggleChanged[OptionDialect], False);
        // The next case needs a fresh load, as the picture expected at opening is chosen from the
        // own voice group at that time.
        client_.forms.Unload<VosSetForm>();
    }
}


TEST_F(VosSetTest, CancelAfterTheOwnVoicesTurnedMandarinSwitchesToTheDialectWithTheSavedVariants) {
    // The click only marks the toggle while the own voices are the dialect; a new profile
    // then brings the Mandarin voices back before the player cancels.
    VosSetForm& form = Open();
    VosSet::Command2_Click(client_, OptionDialect);
    for (PlayerProfile& profile : state().PlayerProfiles) profile.VoiceGroup = "00";

    // Cancel finds the toggle marked and the own voices Mandarin, so it makes the switch that the
    // click had no need to make.
    VosSet::Command1_Click(client_, 1);
    ExpectToggle(form, OptionDialect, DialogPicture::Dialect);
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        const PlayerProfile& profile = state().PlayerProfiles[seat];
        EXPECT_EQ(profile.VoiceGroup, "27");
        // Seat 0, gender 1, goes from "20" to the saved "40"; seat 1, gender 0, keeps "20".
        EXPECT_EQ(profile.VoiceVariant, profile.Gender == 1 ? "40" : "20");
    }
    EXPECT_EQ(form.ToggleChanged[OptionDialect], False);
}
TEST_F(VosSetTest, AfterASoundFailureTheToggleStillOffersToTurnOffAndAClickTurnsOn) {
    device_->fail.volume = true;
    // The failing call reaches the device only because the fixture's music is loaded on the shared
    // channel; the failure then clears SoundOn.
    SetSoundVolume(client_, 3000);
    ASSERT_EQ(state().SoundOn, False);
    VosSetForm& form = Open();
    // The picture at load does not follow SoundOn, which is False here. The click flips the flag
    // to True and then picks the picture for it, so the same one stays.
    ExpectToggle(form, OptionActionSounds, DialogPicture::TurnOff);
    VosSet::Command2_Click(client_, OptionActionSounds);
    EXPECT_EQ(state().SoundOn, True);
    ExpectToggle(form, OptionActionSounds, DialogPicture::TurnOff);
}

TEST_F(VosSetTest, OkKeepsTheChangesAndClearsTheMarks) {
    VosSetForm& form = Open();
    // Through the view's input: the toggles made at load answer clicks as element 0 does.
    ClickOn(form, form.Command2[OptionSystemSound]);
    EXPECT_EQ(state().SystemSoundOn, False);
    ExpectToggle(form, OptionSystemSound, DialogPicture::TurnOn);
    ClickOn(form, form.Command1[0]);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(state().SystemSoundOn, False);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(form.ToggleChanged[i], False);

    // A later Cancel has nothing left to undo.
    form.Show();
    // OK cleared the marks, so this Cancel only closes the window; with the mark still set it
    // would turn the system sound back on.
    ClickOn(form, form.Command1[1]);
    EXPECT_EQ(state().SystemSoundOn, False);
    ExpectToggle(form, OptionSystemSound, DialogPicture::TurnOn);
}

TEST_F(VosSetTest, ClosingTheMainWindowUnloadsIt) {
    Open();
    // Guards the last check, which would also pass for a window that had never loaded.
    ASSERT_TRUE(client_.forms.IsLoaded<VosSetForm>());
    // Unloading the main window ends the program by throwing, so the settings window has to be
    // gone before the exception leaves.
    EXPECT_THROW(MainForm::Form_Unload(client_), ProgramEnd);
    EXPECT_FALSE(client_.forms.IsLoaded<VosSetForm>());
}

TEST_F(VosSetTest, RendersOffScreenAtItsSize) {
    QtView view(client_.forms);
    VosSetForm& form = Open();
    Picture pixels = RenderFormToPicture(form);
    // Fatal, because the size checks below dereference the picture.
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 220);
    EXPECT_EQ(pixels->height, 330);
    // HOVK_RENDER_VOSSET=<file> keeps a PNG of it to look at.
    if (const char* png = std::getenv("HOVK_RENDER_VOSSET")) {
        EXPECT_TRUE(RenderFormToPng(form, png));
    }
}

}  // namespace
}  // namespace hovk::test
