// The chat receiver.
#include "chat/IncomingChat.h"

#include <functional>

#include "chat/ChatFilter.h"
#include "chat/ChatWindows.h"
#include "chat/QuickPhrases.h"
#include "chat/SpeakBox.h"
#include "core/SharedRoutines.h"
#include "media/Sound.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace hovk {

namespace {

// CmdChat: 6 the sender's seat bit; 9 (Params(0)) 1 or 2 a quick phrase of that list, else
// free text; 14..15 (Params(3)) the phrase's number in its list, signed 16-bit, high byte first
// (the lists run to 32767, so the header's low byte alone would be another phrase's number);
// 16..215 the text, GBK, ended by the first 0 (a lead byte at 215 takes its second byte from
// 216); 236..239 a signed 32-bit number, high byte first: 272 or 260 marks a plug-in message
// riding in the chat message.
constexpr int ChatTextLength = 200;
constexpr int PhraseNumberOffset = 14;
constexpr int PluginMarkOffset = 236;
constexpr int HistoryWidth = 46;
const std::string OwnNameShown = "你";
const std::string SystemNotePrefix = "系统提示";

bool CarriesPluginMessage(const ReceivedMessage& message) {
    const int32_t mark = message.BigEndian<int32_t>(PluginMarkOffset);
    return mark == 272 || mark == 260;
}

void ShowQuickPhrase(Client& client, const ReceivedMessage& message, int16_t seat,
                     const std::function<void(const std::function<void()>&)>& step) {
    GameState& state = client.state;
    const CommandRecord& header = message.Header();
    const int16_t number = message.BigEndian<int16_t>(PhraseNumberOffset);
    std::string phrase;
    step([&] {
        HuifuForm& phrases = huifu(client);
        ListBox& list = header.Params[0] == 1 ? phrases.List1 : phrases.List2;
        const int entry = number - 1;
        if (entry >= 0 && entry < list.ListCount()) phrase = list.List(entry);
    });
    if (phrase.empty() || client.Main().WindowState() != WindowState::Normal || !state.SpeechBubblesOn) return;
    step([&] { CreateSpeakBox(client, seat); });
    step([&] { client.Main().Chat.SetFocus(); });
    step([&] {
        if (auto* box = dynamic_cast<SpeakBoxForm*>(client.forms.FindByTag(SpeakBoxTag(seat)))) {
            box->showMe(client, seat, phrase, 210, 8, 4, 2000);
            box->SetVisible(true);
        }
    });
    // The voice's names come from the wire: a clip is named only from digits.
    if (state.SoundOn && HasVoicePackVoice(state.PlayerProfiles[seat])) {
        step([&] {
            const std::string phrase_clip = (header.Params[0] == 1 ? "0010" : "0020") + std::to_string(number);
            PlayVoice(client, VoiceFileName(state, state.PlayerProfiles[seat], phrase_clip), seat);
        });
    }
}

std::string ShownLine(const GameState& state, std::string text) {
    const std::string& own_name = state.PlayerProfiles[0].DisplayName;
    if (!own_name.empty() && !text.starts_with(SystemNotePrefix)) {
        if (size_t at = text.find(own_name); at != std::string::npos) text.replace(at, own_name.size(), OwnNameShown);
    }
    // Senders write their name, "&", then the line.
    if (size_t amp = text.find('&'); amp != std::string::npos) {
        std::string name = text.substr(0, amp);
        if (!own_name.empty() && name == own_name) name = OwnNameShown;
        text = name + text.substr(amp + 1);
    }
    return FilterChatText(std::move(text));
}

}  // namespace

std::string TickerLine(const std::string& text) {
    size_t pos = 0;
    for (size_t n = 0; n < TickerLineLength && pos < text.size(); ++n) pos += Utf8CharLength(text, pos);
    return text.substr(0, pos);
}

void PushTickerLine(Client& client, const std::string& line) {
    MainWindow& main = client.Main();
    ListBox& older = main.Sysmsg(0);
    ListBox& newer = main.Sysmsg(1);
    if (newer.ListCount() > 0) {
        const std::string moved = newer.List(0);
        older.Clear();
        older.AddItem(moved);
        newer.Clear();
        newer.AddItem(line);
    } else if (older.ListCount() > 0) {
        newer.Clear();
        newer.AddItem(line);
    } else {
        older.Clear();
        older.AddItem(line);
    }
}

int16_t ChatSenderSeat(uint8_t own_bit, uint8_t sender_bit) {
    if (own_bit == 0 || sender_bit == 0) return sender_bit;
    return static_cast<int16_t>((BitIndex(own_bit) + 4 - BitIndex(sender_bit)) % 4);
}

void ReceiveChat(Client& client, const ReceivedMessage& message) {
    GameState& state = client.state;
    const CommandRecord& header = message.Header();
    if (CarriesPluginMessage(message)) {
        if (PropPlugin* plugin = RunningPlugin(state)) plugin->Rec_MSG(state.CurrentMessage);
        return;
    }
    const std::string text = message.Text(WireOffset::Body, ChatTextLength);

    // Once a quick phrase has been shown, a step that fails is skipped and the line still
    // reaches the history; for any other line a failing step ends its handling.
    bool skip_failures = false;
    auto step = [&](const std::function<void()>& work) {
        try {
            work();
        } catch (const RuntimeError&) {
            if (!skip_failures) throw;
        }
    };
    const uint8_t own_bit = state.SeatHands[0].SeatBit;
    const int16_t sender = ChatSenderSeat(own_bit, header.SeatBit);
    if (own_bit != 0 && header.SeatBit != 0 && (header.Params[0] == 1 || header.Params[0] == 2)) {
        skip_failures = true;
        ShowQuickPhrase(client, message, sender, step);
    }

    std::string line;
    step([&] { line = ShownLine(state, text); });
    step([&] {
        ListBox& history = Talk(client).Text1;
        AddWrappedLines(history, line, HistoryWidth);
        if (history.ListCount() > 0) history.SetTopIndex(history.ListCount() - 1);
    });
    step([&] { PushTickerLine(client, TickerLine(line)); });
    if (sender > 0) state.ChatBlinkCount = 8;
}

}  // namespace hovk
