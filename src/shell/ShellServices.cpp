// The shell's frame, web pages, player card and quit dialog join with the shell code.
#include "shell/ShellServices.h"

namespace hovk {

void PaintSkinFrame(Client&) {}
void ShowWaitingPage(Client&, const std::string&) {}
void HideWaitingPage(Client&) {}
void UnloadQuitDialogIfShown(Client&) {}

namespace MainForm {
void Tou_MouseMove(Client&, int16_t, int16_t, int16_t, float, float) {}
}  // namespace MainForm

}  // namespace hovk
