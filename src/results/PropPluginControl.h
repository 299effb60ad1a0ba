// Starting and stopping the lobby plug-in, and the treasure-box phase it runs after a hand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Client.h"

namespace hovk {

// Why the plug-in's use ends; the plug-in receives the number.
enum class PluginExit : int16_t { TableLeft = 0, ProgramExit = 1 };

// Loads the plug-in for this table; false when it is not there, and the state then marks it
// unavailable.
bool StartPropPlugin(Client& client);
// Ends the plug-in's use; nothing while it is not running.
void StopPropPlugin(Client& client, PluginExit mode);
// Stops a treasure-box phase where it stands: its countdown, its count-up and their timer.
void HaltBoxPhase(Client& client);
// A prop message in LbProp: layout = width, height, left, top; params = the display timer's
// interval, tick count, font size, colour and alignment.
void ShowPropMessage(Client& client, const std::string& text, const std::vector<int32_t>& layout,
                     const std::vector<int32_t>& params);
// The treasure-box choice: boxes, prompt and a 5-second countdown.
void StartBoxPhase(Client& client);
// Opens box 0..4 for the own seat, or with -1 the boxes the other seats chose.
void OpenBox(Client& client, int16_t box);
// Moves `control` to (x1, y1) in five steps, the window kept responsive in between; false
// when the move failed on the way.
bool GlideControl(Client& client, float x0, float y0, float x1, float y1, Control& control);
// Ends the last hand's treasure-box phase, once.
void EndBoxPhase(Client& client);
// The display width of `text` in units: 2 for a double-byte character, 1 for any other.
int MeasureTextUnits(const std::string& text);
// The prize label: -1 lays it out for a new count-up; a step below PrizeSteps shows the
// amounts counted so far; PrizeSteps or more the final amounts, which also go to the history.
void ShowPrizeText(Client& client, int16_t step);
// One tick of TimerProp while a prop message lives on the table.
void PropMessageTick(Client& client);

namespace MainForm {
void TimerProp_Timer(Client& client);
void ImgProp_Click(Client& client, int index);
void Bank_Click(Client& client);
void Bank_MouseMove(Client& client);
}  // namespace MainForm

}  // namespace hovk
