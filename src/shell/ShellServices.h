// The window shell as the table code calls it: the skinned frame, the waiting page, the quit
// dialog and the player card.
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

namespace MainForm {
// The pointer over the portrait of seat 0..3 shows that player's card.
void Tou_MouseMove(Client& client, int16_t index, int16_t button, int16_t shift, float x, float y);
}  // namespace MainForm

}  // namespace hovk
