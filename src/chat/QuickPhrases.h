// Quick phrases: two lists of ready-made lines from chat.ini beside the program, sent by a
// double click as a list and phrase number that every client looks up in its own copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Client.h"

namespace hovk {

// The lists of a message's Params(0).
inline constexpr int16_t PhraseList1 = 1, PhraseList2 = 2;

// The quick-phrase file: the program's folder and "chat.ini".
std::string QuickPhraseFilePath(const Client& client);

// How many phrases a list's "num" value names: the number it starts with, rounded half to
// even; nothing when it starts with no number or the count lies outside 1..32767.
std::optional<int16_t> PhraseCount(std::string_view num);

// The own voice's clip of list-2 phrase `number`, or nothing when the own profile names no
// voice of the pack's shape (HasVoicePackVoice).
std::optional<std::string> OwnPhraseClip(const GameState& state, int16_t number);

namespace HuifuWindow {
// Fills the lists from one read of the file, each with every phrase of its count. A missing
// file leaves them empty; so does a file that is no regular file or larger than ProfileFileCap,
// with one line on standard error.
void Form_Load(Client& client);
// Send the selected phrase; nothing selected sends nothing.
void List1_DblClick(Client& client);
void List2_DblClick(Client& client);
void Label1_Click(Client& client);
}  // namespace HuifuWindow

namespace MainForm {
// Open the quick phrases on list 1 or 2, switch to that list, or close them when it shows.
void imgword1_Click(Client& client);
void imgword2_Click(Client& client);
}  // namespace MainForm

}  // namespace hovk
