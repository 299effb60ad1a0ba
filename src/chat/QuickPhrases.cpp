// The quick-phrase window: its lists from chat.ini, the double clicks that send a phrase, the
// own voice of the voiced list, and the place bar's two buttons.
#include "chat/QuickPhrases.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>

#include "chat/ChatWindows.h"
#include "core/Commands.h"
#include "core/IniFile.h"
#include "core/Rings.h"
#include "media/Sound.h"
#include "platform/Errors.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace hovk {

namespace {

// Params(2) of a phrase: 0 for list 1, 97 for the voiced list 2.
constexpr int16_t VoicedListMark = 97;
// Every phrase a count names is loaded, however far down the list: a peer's file may hold more
// than ours shows on one screen, and its phrase numbers must find their text here.
constexpr int16_t MaxPhraseCount = 32767;

// Loading and sending go on past a step that fails.
void Skipping(const std::function<void()>& step) {
    try {
        step();
    } catch (const RuntimeError&) {
    }
}

// The text without its first character: the prefix "你对A说 ：" read as the sender's "对A说 ：".
std::string WithoutFirstCharacter(const std::string& text) {
    return text.empty() ? text : text.substr(Utf8CharLength(text, 0));
}

void FillList(const IniContents& file, const char* section, ListBox& list) {
    const std::optional<int16_t> count = PhraseCount(file.GetIniKey(section, "num"));
    if (!count) return;
    // Counted in an int: a 16-bit counter would never pass a count of 32767.
    for (int k = 1; k <= *count; ++k) list.AddItem(file.GetIniKey(section, std::to_string(k)));
}

void SendPhrase(Client& client, int16_t list_number) {
    GameState& state = client.state;
    HuifuForm& window = huifu(client);
    ListBox& list = list_number == PhraseList1 ? window.List1 : window.List2;
    // A double click on a blank part of the list chooses nothing.
    if (list.ListCount() == 0 || list.ListIndex() < 0) return;
    const int16_t number = static_cast<int16_t>(list.ListIndex() + 1);
    const std::string phrase = list.List(list.ListIndex());

    CommandRecord record;
    record.Command = CmdChat;
    record.SeatBit = state.SeatHands[0].SeatBit;
    record.Params[0] = list_number;
    record.Params[2] = list_number == PhraseList1 ? 0 : VoicedListMark;
    record.Params[3] = number;
    MainWindow& main = client.Main();
    const std::string& own_name = state.PlayerProfiles[0].DisplayName;
    // What was typed in the box goes; only a private prefix in it counts.
    if (!state.PrivatePrefix.empty() && main.Chat.Text().find(state.PrivatePrefix) != std::string::npos) {
        record.Params[1] = state.PrivateSeat;
        state.OutgoingChat = own_name + WithoutFirstCharacter(state.PrivatePrefix) + phrase;
    } else {
        state.OutgoingChat = own_name + "说道: " + phrase;
    }
    Skipping([&] { main.Chat.SetText(""); });
    state.PrivatePrefix.clear();
    Skipping([&] { SendCommand(client, record); });

    // The own voice plays whatever the sound switches say.
    if (list_number == PhraseList2) {
        if (const std::optional<std::string> clip = OwnPhraseClip(state, number)) {
            Skipping([&] { StopSound(client); });
            Skipping([&] { PlaySoundFile(client, *clip, 0); });
            Skipping([&] { SetSoundVolume(client, FullVolume); });
        }
    }
    Skipping([&] { window.Hide(); });
    Skipping([&] { main.Chat.SetFocus(); });
}

// Opens the window on `list`, switches to it, or closes the window when `list` already shows.
void OpenPhraseList(Client& client, int16_t list_number) {
    if (TalkForm* talk = client.forms.Find<TalkForm>(); talk && talk->Visible()) talk->Hide();
    HuifuForm& window = huifu(client);
    ListBox& wanted = list_number == PhraseList1 ? window.List1 : window.List2;
    ListBox& other = list_number == PhraseList1 ? window.List2 : window.List1;
    if (!window.Visible()) {
        window.Show();
        SetFormTopmost(window, true);
        PlaceOverTableBottom(client, window);
        wanted.SetVisible(true);
        other.SetVisible(false);
        // Shown once more, the voiced list's window comes to the front.
        if (list_number == PhraseList2) window.Activate();
        return;
    }
    if (wanted.Visible()) {
        window.Hide();
        return;
    }
    wanted.SetVisible(true);
    other.SetVisible(false);
}

}  // namespace

std::string QuickPhraseFilePath(const Client& client) { return client.platform.program_folder + "/chat.ini"; }

std::optional<int16_t> PhraseCount(std::string_view num) {
    const char* first = num.data();
    const char* last = num.data() + num.size();
    while (first != last && *first == ' ') ++first;
    if (first != last && *first == '+') ++first;
    // Only digits, a sign or a point start a number: "inf" and "nan" are words here.
    if (first == last || !(std::isdigit(static_cast<unsigned char>(*first)) || *first == '-' || *first == '.'))
        return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(first, last, value);
    if (error != std::errc() || stop == first || !std::isfinite(value)) return std::nullopt;
    const double count = std::nearbyint(value);
    if (count < 1 || count > MaxPhraseCount) return std::nullopt;
    return static_cast<int16_t>(count);
}

std::optional<std::string> OwnPhraseClip(const GameState& state, int16_t number) {
    std::string clip = VoiceFileName(state, state.PlayerProfiles[0], "a" + std::to_string(number));
    if (clip.empty()) return std::nullopt;
    return clip;
}

namespace HuifuWindow {

void Form_Load(Client& client) {
    HuifuForm& window = huifu(client);
    Skipping([&] { SetSmallWindowOpacity(window); });
    classIniFile file;
    file.INIFileName = QuickPhraseFilePath(client);
    // Read once: another seat's quick phrase brings the window here, on the only thread.
    const IniContents phrases = file.ReadIniFile();
    if (phrases.Status() != FileStatus::Read) {
        if (phrases.Status() != FileStatus::Missing)
            ReportLine("the quick phrases " + file.INIFileName + " " + phrases.Problem() + "; the lists stay empty");
        return;
    }
    Skipping([&] { FillList(phrases, "Phrase1", window.List1); });
    Skipping([&] { FillList(phrases, "Phrase2", window.List2); });
}

void List1_DblClick(Client& client) { SendPhrase(client, PhraseList1); }
void List2_DblClick(Client& client) { SendPhrase(client, PhraseList2); }
void Label1_Click(Client& client) { huifu(client).Hide(); }

}  // namespace HuifuWindow

namespace MainForm {
void imgword1_Click(Client& client) { OpenPhraseList(client, PhraseList1); }
void imgword2_Click(Client& client) { OpenPhraseList(client, PhraseList2); }
}  // namespace MainForm

}  // namespace hovk
