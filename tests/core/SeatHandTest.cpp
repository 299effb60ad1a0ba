// Seat bits, relative seats, tile fields and the own-hand lookups.
#include "core/SeatHand.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"

namespace hovk {
namespace {

TEST(SeatHandTest, BitIndexAndPowerOfTwo) {
    struct Case {
        uint8_t value;
        uint8_t index;
    };
    // Zero shares index 0 with the value 1, so the index alone cannot tell an empty byte from bit
    // 0. With several bits set the highest decides: 12 is 8 + 4 and gives 3.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 2}, {8, 3}, {12, 3}, {255, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.value});
        EXPECT_EQ(BitIndex(c.value), c.index);
    }
    // A negative exponent is clamped to the result for 0 instead of failing.
    EXPECT_EQ(PowerOfTwo(-3), 1);
    EXPECT_EQ(PowerOfTwo(0), 1);
    EXPECT_EQ(PowerOfTwo(3), 8);
    EXPECT_EQ(PowerOfTwo(14), 16384);
    // 2^15 is 32768, one more than a signed 16-bit value can hold.
    EXPECT_THROW(PowerOfTwo(15), RuntimeError) << "beyond 16 bits";
}

TEST(SeatHandTest, RelativeSeatFromTheOwnSeat) {
    SeatHands hands;
    // Seats are numbered by stepping down from the own bit and wrapping: from index 2, bit 2 is
    // one step away, bit 1 two, and bit 8 three.
    hands[0].SeatBit = 4;
    EXPECT_EQ(RelativeSeat(hands, 4), 0);
    EXPECT_EQ(RelativeSeat(hands, 2), 1) << "left";
    EXPECT_EQ(RelativeSeat(hands, 1), 2) << "opposite";
    EXPECT_EQ(RelativeSeat(hands, 8), 3) << "right";
}

TEST(SeatHandTest, TileFields) {
    EXPECT_EQ(TileSuitFlag(0x25), SuitBamboo);
    EXPECT_EQ(TileRank(0x25), 5);
    // The suit flag of 0x25 is 2, whose bit index is 1.
    EXPECT_EQ(BitIndex(static_cast<uint8_t>(TileSuitFlag(0x25))), 1);
    EXPECT_EQ(TileSuitFlag(0x15), SuitHonours);
    EXPECT_EQ(TileRank(0x15), 5) << "the Red dragon";
    EXPECT_EQ(TileSuitFlag(0x03), SuitFlowers);
    EXPECT_EQ(TileSuitFlag(0x25 | TileFlagDiscard), SuitBamboo) << "the marker sits above the suit";
}

TEST(SeatHandTest, OwnHandLookupsSearchOnlyTheConcealedRun) {
    SeatHands hands;
    SeatHand& own = hands[0];
    own.ConcealedStart = 4;
    own.ConcealedCount = 3;
    // Slots outside the run get images too, so a search that ignored the run's bounds, 4 to 6,
    // would find 102 and 107.
    for (int slot = 0; slot < SlotCount; ++slot) own.Slots[slot].TileImage = static_cast<int16_t>(100 + slot);
    own.Slots[6].TileImage = 105;  // the same image twice: the first slot wins
    EXPECT_EQ(FindOwnHandImage(hands, 104), 4);
    EXPECT_EQ(FindOwnHandImage(hands, 105), 5);
    EXPECT_TRUE(IsOwnHandImage(hands, 105));
    EXPECT_EQ(FindOwnHandImage(hands, 102), -1) << "a meld slot below the run";
    EXPECT_EQ(FindOwnHandImage(hands, 107), -1) << "a stale slot beyond it";
    own.ConcealedCount = 0;
    EXPECT_EQ(FindOwnHandImage(hands, 104), -1);
    EXPECT_FALSE(IsOwnHandImage(hands, 104));
    // No slot holds image 1, so no match can end the search before the run, now 4 to 33, leaves
    // the table.
    own.ConcealedCount = 30;
    EXPECT_THROW(FindOwnHandImage(hands, 1), RuntimeError) << "slots end at 23";
}

TEST(SeatHandTest, TablesRefuseIndexesOutside) {
    SeatHands hands;
    EXPECT_THROW(hands[4], RuntimeError);
    EXPECT_THROW(hands[-1], RuntimeError);
    EXPECT_THROW(hands[0].Slots[24], RuntimeError);
    EXPECT_NO_THROW(hands[3].Slots[23]);
}

}  // namespace
}  // namespace hovk
