// Seat-bit arithmetic and the own-hand lookups.
#include "core/SeatHand.h"

#include "platform/Errors.h"

namespace hovk {

// Turns one-hot seat bits into screen places and searches the own hand, entry 0 of the table,
// whose SeatBit must be set before RelativeSeat gives meaningful places.
uint8_t BitIndex(uint8_t value) {
    uint8_t index = 0;
    while (value > 1) {
        value >>= 1;
        ++index;
    }
    return index;
}

int16_t PowerOfTwo(int16_t n) {
    int32_t result = 1;
    for (int16_t i = 0; i < n; ++i) {
        // The product is held in 32 bits and checked after each doubling: n = 14 returns 16384, n
        // = 15 throws at 32768.
        result *= 2;
        if (result > INT16_MAX) throw RuntimeError("Overflow", 6);
    }
    return static_cast<int16_t>(result);
}

int16_t RelativeSeat(const SeatHands& hands, uint8_t seat_bit) {
    // Adding 4 keeps the difference positive before the mask: own bit 1 and seat bit 8 give (0 - 3
    // + 4) & 3 = 1.
    return static_cast<int16_t>((BitIndex(hands[0].SeatBit) - BitIndex(seat_bit) + 4) & 3);
}

int16_t FindOwnHandImage(const SeatHands& hands, int16_t image) {
    const SeatHand& own = hands[0];
    for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot)
        if (own.Slots[slot].TileImage == image) return static_cast<int16_t>(slot);
    return -1;
}

SeatHands InitialSeatHands() {
    SeatHands hands;
    for (int seat = 0; seat < 4; ++seat) {
        hands[seat].MeldEnd = seat == 0 ? 3 : 4;
        hands[seat].ConcealedStart = 4;
    }
    return hands;
}

bool IsOwnHandImage(const SeatHands& hands, int16_t image) { return FindOwnHandImage(hands, image) >= 0; }

}  // namespace hovk
