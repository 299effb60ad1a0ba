// The window shell as the table code calls it: the skinned frame, the waiting page and the quit
// dialog.
#pragma once

#include <cstdint>
#include <string>

#include "core/Client.h"

namespace hovk {

// Paints the frame around the table when the window is larger than the table.
void PaintSkinFrame(Client& client);
// The page of the waiting and seat-change screen (WebBrowser2).
void ShowWaitingPage(Client& client, const std::string& url);
void HideWaitingPage(Client& client);
// Closes the quit dialog frmExit when it is on show: a new hand answers its question.
void UnloadQuitDialogIfShown(Client& client);

}  // namespace hovk
