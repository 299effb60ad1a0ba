// Every hand since the login, kept twice: as a row of the history window Hero and as the whole
// result window, one section per hand, in the history file beside the program.
#pragma once

#include <cstdint>
#include <string>

namespace hovk {

class Client;
class Image;

// The portrait `pic_index` (0..19) names, into a portrait of the result windows. An index that
// is empty, no number or outside 0..19 leaves the portrait as it is.
void ShowResultPortrait(Client& client, Image& target, const std::string& pic_index);

// The history file: the program's folder and "info.bw".
std::string HistoryFilePath(const Client& client);

// At start-up, while no other copy can be writing it: a history that an earlier run left (one
// killed, or whose leave could not delete it) is set aside whole, as an oversized one is, with
// one line saying where, so that this login's history begins empty; and the temporary files of
// rewrites that a kill cut short are removed. A link to nothing under the history's name is set
// aside the same way; anything else that is no regular file is left alone. A history that
// cannot be set aside stays byte for byte, and one line says why: it is not this login's, so
// this login's hands go into no file (GameState::HistoryNotOurs).
void SetAsideEarlierHistory(Client& client);

// At leaving: deletes the history. Whatever is no regular file under its name is left alone; a
// history that cannot be deleted stays whole, one line says why, and it is not the next login's
// to write into or delete. A history that is not this login's is left as it is; once it is
// gone, the next login begins its own.
void DeleteHistory(Client& client);

// Writes the result window as it stands as the section of hand `n`, with one read and one
// durable write of the file, whose cost does not grow with the hands before it. A write that
// fails, or a file that is no regular file, leaves the file as it was and the hand out of it,
// and one line on standard error says so; so does a history that is not this login's. A file
// larger than ProfileFileCap, or a link to nothing, is moved aside whole (info.bw.1, ...; one
// line says where) and a new history begins with this hand.
void SaveRoundHistory(Client& client, int16_t n);

// Puts the section of hand `n` back into the result window (0 does nothing), from one read of
// the file, or as from no file when the history is not this login's. Values from the file are
// checked: a portrait index that is no number or outside 0..19 leaves the portrait, a line
// count is read as its leading number and kept within 0..1000, a colour outside 0..0xFFFFFF
// leaves the colour. The window is neither moved nor shown.
void LoadRoundHistory(Client& client, int16_t n);

// The history window's event handlers.
namespace HeroWindow {
void Form_Load(Client& client);
// A press on the background, a name, a portrait or the caption "点击查看明细" drags the
// window; one on a list or a total does not.
void Form_MouseDown(Client& client);
void Image1_Click(Client& client);
// Keep the rows of the lists together: the list pressed gives the others its selected row.
void Num_MouseDown(Client& client);
void Grade_MouseDown(Client& client, int index);
// Load the hand of the selected row into the result window and show it.
void Num_DblClick(Client& client);
void Grade_DblClick(Client& client, int index);
}  // namespace HeroWindow

}  // namespace hovk
