#include "chat/ChatInput.h"

namespace hovk {

bool ComposeTypedLine(Client&, const std::string&, CommandRecord&) { return false; }

namespace MainForm {
void Chat_KeyPress(Client&, int16_t&) {}
void Chat_Change(Client&) {}
void TimerChat_Timer(Client&) {}
}  // namespace MainForm

}  // namespace hovk
