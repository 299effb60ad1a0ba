// The sound settings window.
#include "media/VosSet.h"

#include "media/PictureResources.h"
#include "media/Sound.h"

namespace hovk {

namespace {

// Builds the window once, then lets each toggle click act on the client's sound switches at once,
// so the player hears the result before choosing a button. A click also flips that option's entry
// in ToggleChanged, and Cancel reads those entries to know what to flip back; OK has nothing left
// to apply. Pictures are not bound to the switches, so code that changes a switch must redraw its
// toggle too. The flip here is bitwise and needs 0 or -1: ~0 is -1 and ~-1 is 0, while 1 would
// become -2 and still count as on.
Flag Toggled(Flag flag) { return static_cast<Flag>(~flag); }

void ShowPicture(Client& client, Image& target, DialogPicture picture) {
    const int16_t id = DialogPictureId(client.state, picture);
    LoadResourcePicture(client, id, "GIF", target);
}

void ShowToggle(Client& client, VosSetForm& form, int option, DialogPicture picture) {
    ShowPicture(client, form.Command2[option], picture);
}

// A toggle shows what a click would do: turn the option off while it is on.
DialogPicture SwitchPicture(Flag on) { return on ? DialogPicture::TurnOff : DialogPicture::TurnOn; }

// Seat 0's profile stands for all four seats, because SwitchToDialect writes the same group to
// every profile.
bool OwnVoiceIsMandarin(const GameState& state) { return state.PlayerProfiles[0].VoiceGroup == "00"; }

// Only the group and the folder change; each profile keeps its variant, gender and style. The
// group must stay two decimal digits, or VoiceFileName returns an empty name and the voices fall
// silent.
void SwitchToDialect(Client& client) {
    GameState& state = client.state;
    for (PlayerProfile& profile : state.PlayerProfiles) profile.VoiceGroup = "27";
    state.VoiceFolder = VoicePackFolder(client);
}

}  // namespace

VosSetForm::VosSetForm()
    : Form("VosSet", ScaleMode::Pixels), Image1(this, "Image1"), Command2(this, "Command2"), Command1(this, "Command1") {
    SetCaption("音效设置");
    // A form's own size is counted in twips even when its contents are laid out in pixels, hence
    // the factor here and none on the controls below.
    Move(0, 0, 220 * TwipsPerPixel, 330 * TwipsPerPixel);
    // The labels and the first toggle and both buttons are part of the window's layout.
    const float label_tops[] = {40, 96, 152, 208};
    for (int i = 0; i < 4; ++i) {
        // Load returns a hidden copy of element 0, so each new label has to be shown explicitly.
        if (i > 0) Image1.Load(i).SetVisible(true);
        Image1[i].Move(16, label_tops[i], 91, 35);
    }
    Command2[0].Move(127, 43, 64, 26);
    Command2[0].SetMousePointer(CustomMousePointer);
    Command1.Load(1).SetVisible(true);
    for (int k = 0; k < 2; ++k) {
        Command1[k].Move(28, 264, 70, 29);
        Command1[k].SetMousePointer(CustomMousePointer);
    }
    ToggleChanged.fill(False);
    ApplyLayoutPictures(*this);
}

VosSetForm& VosSetWindow(Client& client) {
    auto make = [&] {
        auto window = std::make_unique<VosSetForm>();
        // Copies of element 0 take its handler along, so the toggles made at load have it too.
        window->Command2[0].OnClick = [&client](Control& c) { VosSet::Command2_Click(client, static_cast<int16_t>(c.Index())); };
        window->Command1[0].OnClick = [&client](Control& c) { VosSet::Command1_Click(client, static_cast<int16_t>(c.Index())); };
        // Cancel was copied from OK in the constructor, before OK had a handler, so it must be
        // given one here.
        window->Command1[1].OnClick = window->Command1[0].OnClick;
        return window;
    };
    return client.forms.Get<VosSetForm>(make, [&](auto&) { VosSet::Form_Load(client); });
}

namespace VosSet {

// Runs once for each window object: a second run would throw at the Load of the toggles, which
// then exist already.
void Form_Load(Client& client) {
    VosSetForm& form = VosSetWindow(client);
    form.SetOpacity(200);

    ShowPicture(client, form.Command1[0], DialogPicture::Ok);
    ShowPicture(client, form.Command1[1], DialogPicture::Cancel);
    // The OK button's picture sets its width, and Cancel is placed from that width.
    form.Command1[0].Move(28, 264);
    // The gap is 0.4 of the OK button's width: with a picture 70 wide, Cancel starts at 28 + 98 =
    // 126.
    form.Command1[1].Move(form.Command1[0].Left() + form.Command1[0].Width() * 1.4f, form.Command1[0].Top());

    for (int i = 1; i < 4; ++i) form.Command2.Load(i).SetVisible(true);

    for (int i = 0; i < 4; ++i) {
        form.ToggleChanged[i] = False;
        Image& label = form.Image1[i];
        // Places the toggle 20 to the right of its label and 3 below the label's top. A label at
        // 16, 40 that is 91 wide puts it at 127, 43.
        form.Command2[i].Move(label.Left() + label.Width() + 20, label.Top() + 3);
        // Whatever the switches hold, the switches start out drawn as on.
        if (i == OptionDialect)
            ShowToggle(client, form, i, OwnVoiceIsMandarin(client.state) ? DialogPicture::Mandarin : DialogPicture::Dialect);
        else
            ShowToggle(client, form, i, DialogPicture::TurnOff);
    }
}

void Command2_Click(Client& client, int16_t index) {
    if (index < 0 || index > 3) return;
    GameState& state = client.state;
    VosSetForm& form = VosSetWindow(client);
    // Flipped on each click, so two clicks on one option cancel out and Cancel leaves that option
    // alone. The dialect entry flips even when the click changes no voice.
    form.ToggleChanged[index] = Toggled(form.ToggleChanged[index]);
    switch (index) {
        case OptionMusic:
            if (state.MusicOn) {
                state.MusicOn = False;
                // This stops whatever the shared channel holds, so an action sound that is playing
                // ends as well.
                StopSound(client);
            } else {
                state.MusicOn = True;
                StartBackgroundMusic(client);
            }
            ShowToggle(client, form, index, SwitchPicture(state.MusicOn));
            break;
        case OptionSystemSound:
            // Written as a choice, not a bitwise flip, so that any nonzero value turns into False
            // and the switch holds exactly True or False afterwards, as Toggled needs on Cancel.
            state.SystemSoundOn = state.SystemSoundOn ? False : True;
            ShowToggle(client, form, index, SwitchPicture(state.SystemSoundOn));
            break;
        case OptionActionSounds:
            state.SoundOn = state.SoundOn ? False : True;
            ShowToggle(client, form, index, SwitchPicture(state.SoundOn));
            if (PropPlugin* plugin = RunningPlugin(state)) plugin->rec_state(1, state.SoundOn, 0);
            break;
        case OptionDialect:
            // There is no way back to the Mandarin voices from here: the click only switches
            // to the dialect.
            if (OwnVoiceIsMandarin(state)) {
                SwitchToDialect(client);
                ShowToggle(client, form, index, DialogPicture::Dialect);
            }
            break;
    }
}

// Either button hides the window but keeps it loaded. Form_Load does not run again at the next
// showing, so Cancel redraws the toggles it flips back.
void Command1_Click(Client& client, int16_t index) {
    if (index < 0 || index > 1) return;
    GameState& state = client.state;
    VosSetForm& form = VosSetWindow(client);
    form.Hide();
    if (index == 1) {
        if (form.ToggleChanged[OptionMusic]) {
            // An odd number of clicks left the switch opposite to its value at opening, so one
            // more flip restores it. Music that comes back starts from its beginning.
            state.MusicOn = Toggled(state.MusicOn);
            if (state.MusicOn)
                StartBackgroundMusic(client);
            else
                StopSound(client);
            ShowToggle(client, form, OptionMusic, SwitchPicture(state.MusicOn));
        }
        if (form.ToggleChanged[OptionSystemSound]) {
            state.SystemSoundOn = Toggled(state.SystemSoundOn);
            ShowToggle(client, form, OptionSystemSound, SwitchPicture(state.SystemSoundOn));
        }
        // The plug-in is not told that the action sounds went back.
        if (form.ToggleChanged[OptionActionSounds]) {
            state.SoundOn = Toggled(state.SoundOn);
            ShowToggle(client, form, OptionActionSounds, SwitchPicture(state.SoundOn));
        }
        if (form.ToggleChanged[OptionDialect] && OwnVoiceIsMandarin(state)) {
            SwitchToDialect(client);
            ShowToggle(client, form, OptionDialect, DialogPicture::Dialect);
            for (int seat = 0; seat < 4; ++seat)
                if (state.PlayerProfiles[seat].Gender == 1) state.PlayerProfiles[seat].VoiceVariant = state.SavedVoiceVariants[seat];
        }
    }
    // Both buttons clear the record, so the next showing counts its clicks from the state left
    // here.
    form.ToggleChanged.fill(False);
}

}  // namespace VosSet

}  // namespace hovk
