// The chat box: composing typed lines, the private prefix and the flood guard.
#include "chat/ChatInput.h"

#include <cmath>

#include "chat/ChatWindows.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "core/SharedRoutines.h"
#include "platform/Text.h"

namespace hovk {

namespace {

constexpr int16_t KeyEnter = 13, KeyBackspace = 8;
// Past this many lines a key press in the chat box clears the history.
constexpr int ChatHistoryLimit = 100;
const std::string PublicLineMark = "&说道: ";
const std::string FloodWarning = "（发送消息太快！）";

// Where the private prefix stands in `text` (its first occurrence), or npos; npos too while
// no line is private.
size_t PrefixAt(const GameState& state, const std::string& text) {
    if (state.PrivatePrefix.empty()) return std::string::npos;
    return text.find(state.PrivatePrefix);
}

// The text with `prefix` taken out where it stands at `at`. Words typed in front of it stay:
// dropping the text's first Len(prefix) characters instead would lose them and send half the
// prefix.
std::string WithoutPrefix(std::string text, size_t at, const std::string& prefix) {
    if (at != std::string::npos) text.erase(at, prefix.size());
    return text;
}

int CharCount(const std::string& text) { return static_cast<int>(Utf8CharCount(text)); }

void SendTypedLine(Client& client) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    TextBox& chat = main.Chat;
    if (!state.ChatSendAllowed) {
        // Too fast: the line is lost and the history says so.
        if (chat.Text().empty()) return;
        ListBox& history = Talk(client).Text1;
        history.AddItem(FloodWarning);
        chat.SetText("");
        history.SetTopIndex(history.ListCount() - 1);
        return;
    }
    // The guard closes for every Enter, one that sends nothing included.
    state.ChatSendAllowed = False;
    main.TimerChat.SetEnabled(true);
    const std::string typed = chat.Text();
    chat.SetText("");
    CommandRecord record;
    if (ComposeTypedLine(client, typed, record)) SendCommand(client, record);
}

}  // namespace

bool ComposeTypedLine(Client& client, const std::string& typed, CommandRecord& record) {
    GameState& state = client.state;
    if (typed.empty() || Trim(typed) == state.PrivatePrefix) return false;
    record = CommandRecord{};
    record.Command = CmdChat;
    record.SeatBit = state.SeatHands[0].SeatBit;
    const std::string& own_name = state.PlayerProfiles[0].DisplayName;
    const std::string& prefix = state.PrivatePrefix;
    if (const size_t at = PrefixAt(state, typed); at != std::string::npos) {
        record.Params[1] = state.PrivateSeat;
        // "你对A说 ：" becomes "N对A说 ：": the own name takes the place of "你".
        state.OutgoingChat = own_name + prefix.substr(Utf8CharLength(prefix, 0)) + WithoutPrefix(typed, at, prefix);
    } else {
        state.OutgoingChat = own_name + PublicLineMark + typed;
    }
    state.PrivatePrefix.clear();
    return true;
}

void WireChatInput(Client& client) {
    MainWindow& main = client.Main();
    main.Chat.OnKeyPress = [&client](TextBox&, int& key_ascii) {
        auto key = static_cast<int16_t>(key_ascii);
        MainForm::Chat_KeyPress(client, key);
        key_ascii = key;
    };
    main.Chat.OnChange = [&client](TextBox&) { MainForm::Chat_Change(client); };
    main.TimerChat.OnTimer = [&client] { MainForm::TimerChat_Timer(client); };
    // Portraits loaded later copy element 0's handler.
    for (int seat = 0; seat <= main.Tou.UBound(); ++seat) {
        if (!main.Tou.Exists(seat)) continue;
        main.Tou[seat].OnClick = [&client](Control& portrait) {
            MainForm::Tou_Click(client, static_cast<int16_t>(portrait.Index()));
        };
    }
}

namespace MainForm {

void Chat_KeyPress(Client& client, int16_t& key_ascii) {
    GameState& state = client.state;
    MainWindow& main = client.Main();
    client.platform.random().Seed(static_cast<uint64_t>(std::floor(client.clock().SecondsSinceMidnight())));
    ListBox& history = Talk(client).Text1;
    if (history.ListCount() > ChatHistoryLimit) history.Clear();

    if (key_ascii == KeyEnter) {
        if (!state.SpectatorMode) SendTypedLine(client);
    } else if (key_ascii == KeyBackspace && !state.PrivatePrefix.empty()) {
        // Armed only with the caret inside the prefix or right behind it, where the prefix
        // stands; the change the key makes then takes the whole prefix away.
        const std::string& text = main.Chat.Text();
        state.ChatTextAtBackspace = text;
        const size_t at = PrefixAt(state, text);
        if (at == std::string::npos) return;
        const int start = CharCount(text.substr(0, at));
        const int caret = main.Chat.SelStart();
        if (caret > start && caret <= start + CharCount(state.PrivatePrefix)) state.PrefixBackspaced = True;
    }
}

void Chat_Change(Client& client) {
    GameState& state = client.state;
    if (!state.PrefixBackspaced) return;
    state.PrefixBackspaced = False;
    const std::string text = WithoutPrefix(state.ChatTextAtBackspace, PrefixAt(state, state.ChatTextAtBackspace),
                                           state.PrivatePrefix);
    state.PrivatePrefix.clear();
    state.PrivateSeat = 0;
    state.PrivateBody.clear();
    TextBox& chat = client.Main().Chat;
    chat.SetText(text);
    chat.SetSelStart(CharCount(text));
}

void TimerChat_Timer(Client& client) {
    client.Main().TimerChat.SetEnabled(false);
    client.state.ChatSendAllowed = True;
}

void Tou_Click(Client& client, int16_t index) {
    GameState& state = client.state;
    if (!state.LoggedIn || index < 1 || index > 3) return;
    const std::string& name = state.PlayerProfiles[index].DisplayName;
    if (name.empty()) return;
    TextBox& chat = client.Main().Chat;
    state.PrivateBody = chat.Text();
    state.PrivateSeat = state.SeatHands[index].SeatBit;
    // Another addressee replaces the old prefix and keeps the text typed around it.
    state.PrivateBody = WithoutPrefix(state.PrivateBody, PrefixAt(state, state.PrivateBody), state.PrivatePrefix);
    state.PrivatePrefix = "你对" + name + "说 ：";
    const std::string text = state.PrivatePrefix + state.PrivateBody;
    chat.SetText(text);
    chat.SetSelStart(CharCount(text));
    chat.SetFocus();
}

}  // namespace MainForm

}  // namespace hovk
