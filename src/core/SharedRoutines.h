// Small routines the whole client calls: three ways of waiting, wrapping a text into the lines
// of a list box, blank-filling and the lowest wealth rate of the table. They keep no state of
// their own. The lobby-window calls are in core/LobbyWindow.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hovk {

class Client;
class ListBox;

// Blocks for `seconds`, rounded to the nearest millisecond, after a repaint: no window event,
// timer or socket handler runs meanwhile. A negative `seconds` does not pause.
void PauseSeconds(Client& client, float seconds);

// Waits until more than `seconds` have passed, handling every pending event, timer tick and
// socket event meanwhile (handlers run inside the wait: do not hold half-updated shared state
// across it). A negative `seconds` returns at once; 0 handles what is pending once.
void WaitSeconds(Client& client, float seconds);

// As WaitSeconds, for whole milliseconds; 0 or less returns at once without handling events.
void WaitMilliseconds(Client& client, int16_t milliseconds);

// Appends the text (up to any NUL) to the list as lines of about `width` display columns: the
// first line runs through the character that reaches the width, each later line is one blank
// and then up to `width` columns. A character that is one byte in GBK takes 1 column, any other
// 2. An empty text adds nothing.
void AddWrappedLines(ListBox& list, std::string_view text, int16_t width);

// True when the text's first character is one byte in GBK. The text must not be empty
// (RuntimeError).
bool IsSingleByteChar(std::string_view text);

// Right-aligns: blanks in front of the text until it is `width` characters long. A text of
// `width` or more characters comes back unchanged.
std::string PadRight(std::string_view text, int16_t width);

// The text without blanks (spaces only) at either end.
std::string Trim(std::string_view text);

// A number as the table shows coins and rates: a whole value with every digit and no exponent
// or decimals (2^64 - 1 held as a double prints 18446744073709551616), any other value with at
// most 15 significant digits and no trailing zeros.
std::string NumberText(double value);

// The local time of day as the table notices show it: hours, minutes and seconds joined by ":"
// without leading zeros (9:5:7).
std::string TimeOfDayText(Client& client);

// The smallest positive entry of the seats' wealth rates, or 0 when none is positive.
int32_t GetLowestWealthRate(const Client& client);

namespace MainForm {
// True when the first name a directory search for `path` yields equals `file_name` exactly.
// The last part of `path` may hold the wildcards * and ?; a path ending in "/" searches the
// whole folder. Names are searched in sorted order, regular files only.
bool Is_File_Exist(const std::string& path, const std::string& file_name);
}  // namespace MainForm

}  // namespace hovk
