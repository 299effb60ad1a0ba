// The chat windows as far as the table code fills them; their layout joins with the chat code.
#include "chat/ChatWindows.h"

#include "chat/IncomingChat.h"
#include "core/SharedRoutines.h"

namespace hovk {

TalkForm::TalkForm() : Form("Talk"), Text1(this, "Text1") { SetCaption("聊天"); }

HuifuForm::HuifuForm() : Form("huifu"), List1(this, "List1"), List2(this, "List2") {}

TalkForm& Talk(Client& client) {
    return client.forms.Get<TalkForm>([] { return std::make_unique<TalkForm>(); });
}

HuifuForm& huifu(Client& client) {
    return client.forms.Get<HuifuForm>([] { return std::make_unique<HuifuForm>(); });
}

void ShowSystemMessage(Client& client, std::string& text) {
    ListBox& history = Talk(client).Text1;
    AddWrappedLines(history, text, 44);
    if (history.ListCount() > 0) history.SetTopIndex(history.ListCount() - 1);
    text = TickerLine(text);
    PushTickerLine(client, text);
}

void SetFormTopmost(Form& form, bool on_top) { form.SetAlwaysOnTop(on_top); }

}  // namespace hovk
