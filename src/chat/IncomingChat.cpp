// The chat receiver.
#include "chat/IncomingChat.h"

#include <functional>

#include "chat/ChatFilter.h"
#include "chat/ChatWindows.h"
#include "chat/SpeakBox.h"
#include "core/SharedRoutines.h"
#include "media/Sound.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace hovk {

namespace {

constexpr int ChatTextOffset = 16;
constexpr int ChatTextLastLead = 215;  // a lead byte here takes its second byte from 216
constexpr int PluginMarkOffset = 236;
constexpr int HistoryWidth = 46;
const std::string OwnNameShown = "你";
const std::string SystemNotePrefix = "系统提示";

// Offsets 236..239, big-endian and signed: 272 or 260 marks a plug-in message.
bool CarriesPluginMessage(const WireMessage& message) {
    const uint32_t bits = static_cast<uint32_t>(message[PluginMarkOffset]) << 24 |
                          static_cast<uint32_t>(message[PluginMarkOffset + 1]) << 16 |
                          static_cast<uint32_t>(message[PluginMarkOffset + 2]) << 8 | message[PluginMarkOffset + 3];
    const auto mark = static_cast<int32_t>(bits);
    return mark == 272 || mark == 260;
}

// The text up to the first 0 byte, a byte of 128 or more and the next one being one character.
std::string ChatText(const WireMessage& message) {
    std::string gbk;
    for (int i = ChatTextOffset; i <= ChatTextLastLead && message[i] != 0;) {
        if (IsGbkLeadByte(message[i])) {
            if (message[i + 1] == 0) break;
            gbk += static_cast<char>(message[i]);
            gbk += static_cast<char>(message[i + 1]);
            i += 2;
        } else {
            gbk += static_cast<char>(message[i++]);
        }
    }
    return GbkToUtf8(gbk);
}

void ShowQuickPhrase(Client& client, int16_t seat, const std::function<void(const std::function<void()>&)>& step) {
    GameState& state = client.state;
    const CommandRecord& header = state.ReceivedHeader;
    std::string phrase;
    step([&] {
        HuifuForm& phrases = huifu(client);
        ListBox& list = header.Params[0] == 1 ? phrases.List1 : phrases.List2;
        const int entry = header.Params[3] - 1;
        if (entry >= 0 && entry < list.ListCount()) phrase = list.List(entry);
    });
    if (phrase.empty() || client.Main().WindowState() != WindowState::Normal || !state.SpeechBubblesOn) return;
    step([&] { CreateSpeakBox(client, seat); });
    step([&] { client.Main().Chat.SetFocus(); });
    step([&] {
        if (auto* box = dynamic_cast<SpeakBoxForm*>(client.forms.FindByTag(SpeakBoxTag(seat)))) {
            box->showMe(seat, phrase, 210, 8, 4, 2000);
            box->SetVisible(true);
        }
    });
    if (state.SoundOn) {
        step([&] {
            const PlayerProfile& speaker = state.PlayerProfiles[seat];
            const std::string file = state.VoiceFolder + "v" + speaker.VoiceGroup + speaker.VoiceVariant +
                                     std::to_string(speaker.Gender) + std::to_string(speaker.VoiceStyle) +
                                     (header.Params[0] == 1 ? "0010" : "0020") + std::to_string(header.Params[3]) +
                                     ".wav";
            PlayVoice(client, file, seat);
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

void ReceiveChat(Client& client) {
    GameState& state = client.state;
    CommandRecord& header = state.ReceivedHeader;
    if (CarriesPluginMessage(state.CurrentMessage)) {
        if (PropPlugin* plugin = RunningPlugin(state)) plugin->Rec_MSG(state.CurrentMessage);
        return;
    }
    const std::string text = ChatText(state.CurrentMessage);
    header.SeatBit &= 0x0F;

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
    if (own_bit != 0 && header.SeatBit != 0) {
        const auto seat = static_cast<int16_t>((BitIndex(own_bit) + 4 - BitIndex(header.SeatBit)) % 4);
        header.SeatBit = static_cast<uint8_t>(seat);
        if (header.Params[0] == 1 || header.Params[0] == 2) {
            skip_failures = true;
            ShowQuickPhrase(client, seat, step);
        }
    }

    std::string line;
    step([&] { line = ShownLine(state, text); });
    step([&] {
        ListBox& history = Talk(client).Text1;
        AddWrappedLines(history, line, HistoryWidth);
        if (history.ListCount() > 0) history.SetTopIndex(history.ListCount() - 1);
    });
    step([&] { PushTickerLine(client, TickerLine(line)); });
    if (header.SeatBit > 0) state.ChatBlinkCount = 8;
}

}  // namespace hovk
