// Seats and the four hands on the table: a seat travels as a one-hot bit, is stored by its
// place on the screen (RelativeSeat: 0 own seat at the bottom, 1 left, 2 opposite, 3 right),
// and each seat's tiles sit in 24 slots.
#pragma once

#include <cstdint>
#include <string>

#include "core/FixedTable.h"
#include "core/TileCode.h"

namespace hovk {

enum SlotStates : int16_t {
    SlotEmpty = 0,
    SlotConcealed = 1,
    SlotChi = 2,
    SlotPeng = 3,  // the added kong looks for this state
    SlotExposedKong = 4,
    SlotConcealedKong = 5,
    SlotAddedKong = 6,
};

struct TileSlot {
    int16_t SlotState = SlotEmpty;
    int16_t TileCode = 0;  // a TileCode
    int16_t TileImage = -1;  // the MJ_Image showing this tile
    bool operator==(const TileSlot&) const = default;
};

// Four quads laid open take 16 slots with their fourth tiles counted, and a hand still holds
// two concealed tiles and a draw beside them.
inline constexpr int SlotCount = 24;

struct SeatHand {
    std::string AccountName;
    int32_t ResultScore = 0;
    uint8_t SeatBit = 0;
    int16_t IsDealer = 0;
    int16_t DiscardX = 0, DiscardY = 0;
    // Where each discard row starts: the left for the own and opposite seat, the top for the
    // side seats.
    int16_t DiscardRowX = 0, DiscardRowY = 0;
    // Anchor of the seat's tile row: melds first, then the concealed tiles.
    int16_t HandX = 0, HandY = 0;
    FixedTable<TileSlot, SlotCount> Slots;
    // The next meld fills slots MeldEnd - 2 .. MeldEnd; melds lie from slot 1 (own seat) or 2.
    int16_t MeldEnd = 0;
    int16_t ConcealedStart = 0;
    int16_t ConcealedCount = 0;
    int16_t LeadingSpecialCount = 0;
    int16_t RedAsideCount = 0;
    int16_t SpecialAsideCount = 0;
};

// Indexed by RelativeSeat; entry 0 is the own seat, whose SeatBit every sender puts in.
using SeatHands = FixedTable<SeatHand, 4>;

// The four hands as the seat-records reset leaves them (the own melds from slot 1, the others'
// from slot 2, every concealed run from slot 4), so that a hand begun before any reset has
// taken place stays within its slots.
SeatHands InitialSeatHands();

// How often the value can be halved while it is above 1: a one-hot bit's position
// (1 -> 0, 8 -> 3); 0 and 1 give 0, several bits give the highest.
uint8_t BitIndex(uint8_t value);
// 2 to the power n by doubling (n <= 0 gives 1); a result beyond 16 bits is an overflow error.
int16_t PowerOfTwo(int16_t n);
// The place on the screen of the seat with `seat_bit`, seen from the own seat.
int16_t RelativeSeat(const SeatHands& hands, uint8_t seat_bit);
// Whether `image` shows one of the own concealed tiles, and in which slot (-1 none).
bool IsOwnHandImage(const SeatHands& hands, int16_t image);
int16_t FindOwnHandImage(const SeatHands& hands, int16_t image);

}  // namespace hovk
