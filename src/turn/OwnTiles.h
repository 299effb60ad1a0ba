// What the chi and ting offers share: the picture a chooser image shows for a tile, and the end
// of an offer that found nothing to claim.
#pragma once

#include <cstdint>

#include "core/Client.h"
#include "media/PictureResources.h"
#include "turn/Claims.h"

namespace hovk {

// The standing face of `code` for a chooser image; a code that names no tile shows a back
// rather than leaving the image without a picture.
inline int16_t ChooserPicture(TileCode code) {
    const int16_t face = TilePictureIndex(ViewOwnStanding, code);
    return face >= 0 ? face : StandingBack(ViewOwnStanding);
}

// An offer the hand cannot serve sends nothing. The button that opened it hid the claim
// buttons and stopped the countdown; restarting it lets the time-out play answer the offer.
inline void NothingToClaim(Client& client) { StartChooserCountdown(client); }

}  // namespace hovk
