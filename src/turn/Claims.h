// The own seat's answers to a turn offer: the claim buttons and the choosers they open, and the
// senders that put each claim on the wire.
#pragma once

#include <cstdint>

#include "core/Client.h"

namespace hovk {

namespace MainForm {
// A click on claim button `index` (0 chi, 1 peng, 2 kong, 3 ting or hu, 4 pass).
void Operation_Click(Client& client, int16_t index);
// A click on kong option `index` of the kong chooser.
void Gang_Click(Client& client, int16_t index);
}  // namespace MainForm

// ---- Chooser layout, shared by every offer that has more than one option ----------------------
enum class ChooserLayout {
    ChiPairs,      // Chi(i), two images per option, beside the peng button
    ChiTingPairs,  // as the chi pairs
    TingDiscards,  // Chi(i), one image per candidate, beside the pass button
    KongOptions,   // Gang(i), one column above the ting button
};
// Shows image `i` of the chooser with tile picture `picture` (a TilePictures index) at its
// place: 0.8 of the own standing cell, rows stacked upward from the chi button's top.
void PlaceChooserImage(Client& client, ChooserLayout layout, int i, int16_t picture);
// Restarts the turn countdown at half the turn time, for the player to choose.
void StartChooserCountdown(Client& client);

// ---- Chi --------------------------------------------------------------------------------------
// Offers the chi pairs for the discard `code`; one pair goes out at once.
void OfferChiChoices(Client& client, int16_t code);
// Sends the chi of own slots `a` and `b`, `a` first in the message.
void SendChi(Client& client, int16_t a, int16_t b);

// ---- Ting -------------------------------------------------------------------------------------
void OfferChiTingChoices(Client& client);
void OfferTingDiscards(Client& client);
// Discards the own tile with `code` to declare ting.
void DiscardForTing(Client& client, int16_t code);
// The tile code that image `index` of the open ting-discard chooser discards; 0 (no tile) for
// an image the chooser does not show.
int16_t TingChoiceCode(const GameState& state, int index);

// ---- Peng, kongs and hu -----------------------------------------------------------------------
void SendPeng(Client& client, int16_t code);
void OfferKongChoices(Client& client);
void SendExposedKong(Client& client, int16_t slot);
void SendAddedKong(Client& client, int16_t slot);
void SendConcealedKong(Client& client, int16_t slot);
void SendHu(Client& client);

}  // namespace hovk
