// Placing the table's controls for the screen scale, once at start-up, in two passes: the
// panels before the command line is read, the indicators once the window is shown.
#pragma once

#include "core/Client.h"

namespace hovk {

// The special-tile frame, the seat panels, the bar buttons, the ready marks, the prop-store
// button and the place bar; creates the run-time elements of their arrays.
void LayoutTablePanels(Client& client);
// The seat labels and the place bar; LayoutTablePanels runs it.
void LayoutLocationBar(Client& client);
// The countdown, the claim buttons, the tile images, the dice store, the ticker, the chat
// input, the web page and the multiplier displays; creates their run-time elements.
void LayoutTableIndicators(Client& client);
// The ting mark beside each seat, by RelativeSeat, hidden; the side marks sit closer to the
// table's edge on the small layout. The indicators pass and every reset for a new hand run it.
void PlaceTingMarks(Client& client);

}  // namespace hovk
