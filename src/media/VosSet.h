// The sound settings window `VosSet`: background music, system sound, action sounds and the
// voice dialect, each switched by a toggle; OK keeps what was switched since the window was
// opened, Cancel switches it back. Nothing is stored on disk.
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "platform/ControlArray.h"

namespace hovk {

// The options by toggle index.
inline constexpr int OptionMusic = 0, OptionSystemSound = 1, OptionActionSounds = 2, OptionDialect = 3;

class VosSetForm : public Form {
public:
    VosSetForm();

    ControlArray<Image> Image1;    // the option labels, 0..3
    ControlArray<Image> Command2;  // the option toggles, 0..3; 1..3 are made at load
    ControlArray<Image> Command1;  // 0 OK, 1 Cancel

    // -1 while the option's toggle was clicked an odd number of times since the last OK or Cancel.
    FixedTable<Flag, 4> ToggleChanged;
};

// The window, loaded (hidden) on first use; shut-down unloads it with the other windows.
VosSetForm& VosSetWindow(Client& client);

namespace VosSet {

void Form_Load(Client& client);
// A toggle, index 0..3 (the options above).
void Command2_Click(Client& client, int16_t index);
// 0 OK, 1 Cancel.
void Command1_Click(Client& client, int16_t index);

}  // namespace VosSet

}  // namespace hovk
