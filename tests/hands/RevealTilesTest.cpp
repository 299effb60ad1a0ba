// The hands laid open at the end of a hand: the revealed tiles filed per seat, the table opened
// only once every other seat is complete, the sizes, the winner's discard beside its hand, and
// a kind byte of 0x80 or more in an entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "hands/DealAndDraw.h"
#include "hands/HandsTestSupport.h"
#include "hands/RevealTiles.h"
#include "media/PictureResources.h"

namespace hovk::test {
namespace {

using Entries = std::array<int16_t, 6>;

// The other seats' thirteen tiles, as the server reveals them: deliberately out of order, so
// the open table shows them sorted.
constexpr std::array<TileCode, 13> LeftTiles = {0x29, 0x81, 0x15, 0x43, 0x22, 0x88, 0x11, 0x45, 0x27, 0x83, 0x44, 0x21, 0x17};
// The three revealed hands each hold thirteen different codes, so a tile filed into the wrong row
// or sorted to the wrong slot cannot pass for its neighbour.
constexpr std::array<TileCode, 13> OppositeTiles = {0x12, 0x89, 0x24, 0x46, 0x85, 0x13, 0x28, 0x41, 0x86, 0x23, 0x47, 0x14, 0x82};
constexpr std::array<TileCode, 13> RightTiles = {0x49, 0x16, 0x25, 0x84, 0x42, 0x26, 0x87, 0x48, 0x11, 0x24, 0x15, 0x81, 0x29};
// The own hand, with a flower among its tiles.
constexpr std::array<TileCode, 13> OwnTiles = {0x81, 0x82, 0x83, 0x24, 0x25, 0x26, 0x41, 0x41, 0x41, 0x11, 0x11, 0x03, 0x17};

// Indexed by seat in the usual order of own, left, opposite and right, so a loop over seats can
// fetch the tiles that belong to each.
const std::array<TileCode, 13>& TilesOf(int seat) {
    static const std::array<TileCode, 13>* tiles[4] = {&OwnTiles, &LeftTiles, &OppositeTiles, &RightTiles};
    return *tiles[seat];
}

// The message that reveals `codes` (up to four), the first of them in Params(3).
Entries RevealEntries(const std::vector<TileCode>& codes) {
    // The entries are filled downwards from index 3: codes a, b, c, d end up as d, c, b, a in the
    // first four places, and the last two stay 0. The limit of four keeps 3 - k from passing below
    // zero.
    Entries entries{};
    for (size_t k = 0; k < codes.size() && k < 4; ++k) entries[3 - k] = codes[k];
    return entries;
}

// The four messages that reveal thirteen tiles: 4, 4, 4 and the last one alone (the server
// fills the rest of the last message; a face-down count of 0 ignores it).
std::vector<Entries> RevealMessages(const std::array<TileCode, 13>& tiles) {
    // Thirteen tiles give starts at 0, 4, 8 and 12. The last message holds one real tile and three
    // fillers of 0x19, which are valid nonzero codes, so filing one by mistake would leave a
    // visible trace in row 13.
    std::vector<Entries> messages;
    for (size_t first = 0; first < 13; first += 4) {
        std::vector<TileCode> codes(tiles.begin() + static_cast<long>(first), tiles.begin() + static_cast<long>(std::min<size_t>(first + 4, 13)));
        while (codes.size() < 4) codes.push_back(0x19);
        messages.push_back(RevealEntries(codes));
    }
    return messages;
}

// Every test begins with a hand dealt through the real deal routine, because revealing consumes
// the concealed counts and slots which that leaves behind. Reveal sends one message and
// RevealWhole the four of a seat. Revealed, ImageOf and Pictures then read the three places a
// message can affect: the revealed table, the slots and the painted images.
class RevealTilesTest : public HandsTest {
protected:
    void SetUp() override { DealHand(); }

    // A new hand dealt as the game deals it: twelve tiles to each seat, then a thirteenth; the
    // own tiles face up.
    void DealHand(float scale = FullScale) {
        NewTable(scale);
        // The two passes take images 10 to 57 and the thirteenth tiles 58 to 61, so the images
        // above stay in the wall and can be borrowed for a discard.
        state().WallFront = 10;
        state().WallBack = 8;
        for (int pass = 0; pass < 2; ++pass) {
            Entries own{};
            // The second pass continues at index 6, and the flower at index 11 goes to slot 15.
            // All seats are sent these codes, but the others do not store them.
            for (int k = 0; k < 6; ++k) own[static_cast<size_t>(k)] = OwnTiles[static_cast<size_t>(6 * pass + k)];
            for (int seat : {0, 3, 2, 1}) DealOrDrawTile(client_, SeatBits[seat], 6, own);
        }
        for (int seat : {0, 3, 2, 1}) {
            // A draw carries its code in entry 3, and only the own seat is told one. Seats must be
            // served in this order for the images to follow the deal.
            Entries draw = {0, 0, 0, seat == 0 ? OwnTiles[12] : TileCode{0}, 0, 0};
            DealOrDrawTile(client_, SeatBits[seat], 1, draw);
        }
    }

    // One more tile drawn by another seat: its fourteenth.
    void DrawFourteenth(int seat) {
        // The code stays 0, since the face is not known until the seat is revealed. The tile goes
        // to slot 17.
        Entries draw{};
        DealOrDrawTile(client_, SeatBits[seat], 1, draw);
    }

    void Reveal(int seat, const Entries& entries) { RevealSeatTiles(client_, SeatBits[seat], entries); }

    void RevealWhole(int seat) {
        // The concealed count acts as the number still face down: it goes 13, 9, 5, 1, 0 over the
        // four messages.
        for (const Entries& message : RevealMessages(TilesOf(seat))) Reveal(seat, message);
    }

    // The table is stored by rows of three, one column for each other seat. Row 2 of the right
    // seat is entry 2 + 6 = 8. The own seat has no column, so calling this with seat 0 would read
    // a neighbouring entry or fall before the table.
    int Revealed(int seat, int row) { return state().RevealedTiles[(seat - 1) + 3 * row]; }
    int ImageOf(int seat, int slot) { return state().SeatHands[seat].Slots[slot].TileImage; }

    // The pictures the tile images show, for telling whether a step repainted anything.
    std::vector<int> Pictures() {
        // All 112 tile images are read, the wall included, so a repaint anywhere on the table is
        // noticed and not just one in the hands.
        std::vector<int> pictures;
        for (int image = 0; image < 112; ++image) pictures.push_back(PictureIndex(image));
        return pictures;
    }

    // The seat's revealed tiles in the order the open table shows them.
    std::vector<TileCode> Sorted(const std::array<TileCode, 13>& tiles) {
        std::vector<TileCode> sorted(tiles.begin(), tiles.end());
        // Suits go from the higher flag to the lower and ranks upwards within a suit. Equal codes
        // may swap freely, since nothing can tell them apart.
        std::sort(sorted.begin(), sorted.end(), [](TileCode a, TileCode b) {
            return TileSuitFlag(a) != TileSuitFlag(b) ? TileSuitFlag(a) > TileSuitFlag(b) : TileRank(a) < TileRank(b);
        });
        return sorted;
    }
};

// The table may open only on the last of the twelve messages, whichever seat sends it. In the
// third case the opposite seat is complete after message 9 and the right one after 10, and both
// must stay face down until the left seat's fourth message.
TEST_F(RevealTilesTest, EachSeatIsFiledFourFourFourOneAndTheTableOpensOnlyWhenTheLastSeatCompletes) {
    struct Case {
        const char* name;
        std::vector<int> order;  // the seat of each of the twelve messages
    };
    const Case cases[] = {
        {"left, opposite, right", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}},
        {"right, left, opposite", {3, 3, 3, 3, 1, 1, 1, 1, 2, 2, 2, 2}},
        {"interleaved, left last", {2, 3, 1, 2, 3, 1, 2, 3, 2, 3, 1, 1}},
        {"interleaved, opposite last", {1, 3, 2, 1, 3, 1, 3, 1, 3, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DealHand();
        // Taken after the deal, so it holds the backs of the other seats together with the own
        // faces, and both must stay as they are.
        const std::vector<int> face_down = Pictures();
        int sent[4] = {};
        for (size_t m = 0; m < c.order.size(); ++m) {
            const int seat = c.order[m];
            SCOPED_TRACE("message " + std::to_string(m + 1) + ", seat " + std::to_string(seat));
            // The counter picks the next message of this seat and then moves on, so interleaved
            // seats each keep their own place in their four messages.
            Reveal(seat, RevealMessages(TilesOf(seat))[static_cast<size_t>(sent[seat]++)]);
            // Capped at 13, because four messages carry sixteen entries: the count filed runs 4,
            // 8, 12, 13.
            const int filed = std::min(4 * sent[seat], 13);
            EXPECT_EQ(state().SeatHands[seat].ConcealedCount, 13 - filed);
            // Params(3) first, each tile into the next row and the next concealed slot.
            for (int row = 0; row < filed; ++row) {
                EXPECT_EQ(Revealed(seat, row), TilesOf(seat)[static_cast<size_t>(row)]) << "row " << row;
            }
            // After a partial message this is the next free row, and after the last one it is row
            // 13, where the first filler would have landed.
            EXPECT_EQ(Revealed(seat, filed), 0) << "the surplus of the last message is not filed";
            if (m + 1 < c.order.size()) {
                EXPECT_EQ(Pictures(), face_down) << "nothing shows before every seat is complete";
            }
        }

        for (int seat = 1; seat <= 3; ++seat) {
            SCOPED_TRACE(seat);
            const std::vector<TileCode> sorted = Sorted(TilesOf(seat));
            for (int k = 0; k < 13; ++k) {
                const TileSlot& slot = state().SeatHands[seat].Slots[4 + k];
                EXPECT_EQ(slot.TileCode, sorted[static_cast<size_t>(k)]) << "slot " << 4 + k;
                // The seat index is also the view, so the face must be the one drawn for that side
                // of the table.
                EXPECT_EQ(PictureIndex(slot.TileImage), TilePictureIndex(static_cast<int16_t>(seat), sorted[static_cast<size_t>(k)]));
            }
        }
    }
}

TEST_F(RevealTilesTest, TheOpenTableLaysEveryHandDownAtItsLyingSizeWhereItStood) {
    struct Spot {
        float left, top;
    };
    std::vector<Spot> before;
    // Recorded seat by seat, thirteen at a time, so the tile k of a seat is found again at 13 *
    // seat + k. The reading must come before any reveal.
    for (int seat = 0; seat < 4; ++seat)
        for (int k = 0; k < 13; ++k) before.push_back({Tile(ImageOf(seat, 4 + k)).Left(), Tile(ImageOf(seat, 4 + k)).Top()});
    for (int seat = 1; seat <= 3; ++seat) RevealWhole(seat);

    // The corners stay where the deal put them and only the sizes change: 45 by 35 for the side
    // seats and 36 by 39 for the opposite one.
    const float widths[4] = {48, 45, 36, 45}, heights[4] = {78, 35, 39, 35};
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        for (int k = 0; k < 13; ++k) {
            const Image& tile = Tile(ImageOf(seat, 4 + k));
            EXPECT_EQ(tile.Left(), before[static_cast<size_t>(13 * seat + k)].left);
            EXPECT_EQ(tile.Top(), before[static_cast<size_t>(13 * seat + k)].top);
            EXPECT_EQ(tile.Width(), widths[seat]);
            EXPECT_EQ(tile.Height(), heights[seat]) << "the own hand keeps its standing size";
        }
    }
    // The own hand face up lying, in the order it stood; its flower (rank 3) is picture 182.
    for (int k = 0; k < 13; ++k) {
        // The expected face comes from the code in the slot, and only the picture changes from
        // standing to lying. The own hand is not sorted here.
        const TileSlot& slot = state().SeatHands[0].Slots[4 + k];
        EXPECT_EQ(PictureIndex(slot.TileImage), TilePictureIndex(ViewOwnLying, slot.TileCode));
    }
    // The code 0x03 was dealt as the twelfth tile, so it is in slot 15. Flowers of the own view
    // start at 180, and rank 3 is two further on.
    EXPECT_EQ(PictureIndex(ImageOf(0, 4 + 11)), 182);
    EXPECT_EQ(state().SeatTileWidth[2], 36);
    EXPECT_EQ(state().SeatTileHeight[2], 39);
}

TEST_F(RevealTilesTest, AMessageForTheOwnSeatChangesOnlyTheCellSizes) {
    // 99 is no size that the layout uses, so the sizes checked at the end must have been written
    // by one of the calls.
    for (int seat = 0; seat < 4; ++seat) state().SeatTileWidth[seat] = state().SeatTileHeight[seat] = 99;
    RevealWhole(1);
    RevealWhole(2);
    // These are copies by value, taken with the right seat still outstanding, so the table has not
    // been opened and any later change belongs to the own seat's message.
    const SeatHands hands = state().SeatHands;
    const FixedTable<int16_t, 63> revealed = state().RevealedTiles;
    const std::vector<int> pictures = Pictures();

    Reveal(0, RevealEntries({0x11, 0x12, 0x13, 0x14}));

    EXPECT_EQ(state().RevealedTiles, revealed);
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(state().SeatHands[seat].Slots, hands[seat].Slots);
        EXPECT_EQ(state().SeatHands[seat].ConcealedCount, hands[seat].ConcealedCount);
    }
    EXPECT_EQ(Pictures(), pictures);
    // The own cell is 60 high here although the own tiles keep their 78 when the hands are laid
    // open: the cell size and the size of the images are separate values.
    const int16_t widths[4] = {48, 45, 36, 45}, heights[4] = {60, 35, 39, 35};
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(state().SeatTileWidth[seat], widths[seat]);
        EXPECT_EQ(state().SeatTileHeight[seat], heights[seat]);
    }
}

TEST_F(RevealTilesTest, TheTileIsTheEntrysLowByteWhateverItsKindByte) {
    struct Case {
        const char* name;
        // Unsigned, because 0x8025 does not fit a signed 16-bit value. The cast below turns it
        // into -32731, the form in which such an entry arrives.
        uint16_t entry;
        TileCode tile;
    };
    const Case cases[] = {
        {"kind 0", 0x0025, 0x25},
        {"kind 1", 0x0125, 0x25},
        {"kind 0x7F", 0x7F17, 0x17},
        {"kind 0x80, a negative word", 0x8025, 0x25},
        {"kind 0xFF, dots 8", 0xFF88, 0x88},
        {"kind 0xFF, flower 2", 0xFF02, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DealHand();
        // The other two seats are completed first, so the left seat's last message opens the table
        // and the sorted faces can be checked as well.
        RevealWhole(2);
        RevealWhole(3);
        // The left hand's first tile carries the kind byte; the rest of its hand sorts after it.
        std::array<TileCode, 13> tiles = LeftTiles;
        std::vector<Entries> messages = RevealMessages(tiles);
        // Entry 3 of the first message is the first tile filed, which lands in row 0 and slot 4. A
        // kind byte that leaked into the code would show in the row at once and in the sorted
        // order afterwards.
        messages[0][3] = static_cast<int16_t>(c.entry);
        for (const Entries& message : messages) Reveal(1, message);

        EXPECT_EQ(Revealed(1, 0), c.tile);
        // The expected hand is changed in the same way, with the bare low byte, before it is
        // sorted.
        tiles[0] = c.tile;
        const std::vector<TileCode> sorted = Sorted(tiles);
        for (int k = 0; k < 13; ++k) {
            const TileSlot& slot = state().SeatHands[1].Slots[4 + k];
            EXPECT_EQ(slot.TileCode, sorted[static_cast<size_t>(k)]);
            EXPECT_EQ(PictureIndex(slot.TileImage), TilePictureIndex(ViewLeft, sorted[static_cast<size_t>(k)]));
        }
    }
}

// The dispatcher hands the seat's low four bits and the four whole signed words over.
TEST_F(RevealTilesTest, TheRevealMessageReachesTheSeatWithItsWholeWords) {
    // The low four bits of 0x11 are 1, the bit of the left seat. The four words are read from p3
    // back to p0, so 0x8025 fills the first row and 0x7F17 the fourth.
    const std::optional<Disposition> disposition =
        DecodeAndDispatch("cmd=15 seat=0x11 p0=0x7F17 p1=0x0115 p2=0xFF88 p3=0x8025");
    EXPECT_EQ(disposition, Disposition::Handled);
    EXPECT_FALSE(ended_);
    EXPECT_EQ(state().SeatHands[1].ConcealedCount, 9);
    const int rows[4] = {0x25, 0x88, 0x15, 0x17};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(Revealed(1, row), rows[row]) << row;
}

// Each layout needs a client of its own.
class RevealWinnerTest : public RevealTilesTest, public ::testing::WithParamInterface<float> {
protected:
    // Dealing is left to the test body, which knows the scale. The inherited setup would fix this
    // client to the full layout first.
    void SetUp() override {}
};

TEST_P(RevealWinnerTest, AWinnerOnADiscardHasTheDiscardLaidBesideItsHand) {
    struct Case {
        const char* name;
        int winner;
        bool drew_fourteenth;
        int16_t kong_adjust;
        bool discard_pending;
        bool discard_shown;
    };
    // What decides is the number of tiles less the kong adjustment: 13 means that the winning tile
    // came from the middle, 14 that it was drawn. Fourteen tiles with an adjustment of 1 count as
    // 13, so that winner gets the discard too.
    const Case cases[] = {
        {"left on a discard", 1, false, 0, true, true},
        {"opposite on a discard", 2, false, 0, true, true},
        {"right on a discard", 3, false, 0, true, true},
        {"left self-drawn", 1, true, 0, true, false},
        {"right self-drawn", 3, true, 0, true, false},
        {"opposite, fourteen tiles less a kong's extra", 2, true, 1, true, true},
        {"left on a discard, nothing in the middle", 1, false, 0, false, false},
    };
    const float x = GetParam(), y = GetParam();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DealHand(GetParam());
        if (c.drew_fourteenth) DrawFourteenth(c.winner);
        const int revealed = c.drew_fourteenth ? 14 : 13;
        // The discard stands in the middle, face up in the discarder's view.
        constexpr int discard = 100;
        constexpr TileCode won_on = 0x26, drawn = 0x81;
        // An image of -1 stands for nothing pending, and then image 100 must stay where it is
        // although a code and a winner are set.
        state().DiscardImage = c.discard_pending ? discard : int16_t{-1};
        state().LastDiscardCode = won_on;
        Tile(discard).Move(494, 359, 36, 50);
        const int picture_before = PictureIndex(discard);
        const std::vector<int> stacking_before = TileStacking();
        // The winner and the adjustment have to be in place before the reveals, because the last
        // message opens the table and lays the discard in the same call.
        state().WinnerSeat = static_cast<int16_t>(c.winner);
        state().KongAdjust[c.winner] = c.kong_adjust;

        for (int seat = 1; seat <= 3; ++seat) {
            std::vector<Entries> messages = RevealMessages(TilesOf(seat));
            // A fourteenth tile, the drawn one, comes last; sorted, dots 1 would go first.
            if (seat == c.winner && c.drew_fourteenth) messages.back() = RevealEntries({TilesOf(seat)[12], drawn});
            for (const Entries& message : messages) Reveal(seat, message);
        }

        const SeatHand& hand = state().SeatHands[c.winner];
        // The last tile of the hand is in slot 16 with thirteen tiles and in slot 17 with
        // fourteen.
        const Image& last = Tile(hand.Slots[4 + revealed - 1].TileImage);
        if (c.drew_fourteenth) {
            EXPECT_EQ(hand.Slots[4 + 13].TileCode, drawn) << "the drawn tile stays last, apart from the sort";
            EXPECT_EQ(PictureIndex(hand.Slots[4 + 13].TileImage), TilePictureIndex(static_cast<int16_t>(c.winner), drawn));
        }
        if (!c.discard_shown) {
            EXPECT_EQ(Tile(discard).Left(), 494);
            EXPECT_EQ(Tile(discard).Top(), 359);
            EXPECT_EQ(PictureIndex(discard), picture_before);
            continue;
        }
        EXPECT_EQ(PictureIndex(discard), TilePictureIndex(static_cast<int16_t>(c.winner), won_on));
        // Read from the state, since the cells differ between the layouts, and only after the
        // reveals, which set them.
        const float w = static_cast<float>(state().SeatTileWidth[c.winner]);
        const float h = static_cast<float>(state().SeatTileHeight[c.winner]);
        EXPECT_EQ(Tile(discard).Width(), w);
        EXPECT_EQ(Tile(discard).Height(), h);
        const std::vector<int> stacking = TileStacking();
        switch (c.winner) {
            case 1:
                EXPECT_EQ(Tile(discard).Left(), last.Left() - 5 * x);
                // The discard continues the column downwards. At full scale the step is 35 - 13 =
                // 22 pixels, so it overlaps the last tile and has to be in front of it.
                EXPECT_EQ(Tile(discard).Top(), last.Top() + h - 13 * y);
                EXPECT_EQ(stacking[discard], *std::max_element(stacking.begin(), stacking.end())) << "in front";
                break;
            case 2:
                // This place is measured from HandX and not from the last tile. With thirteen
                // tiles at full scale it is 17 * 36 + 5 = 617 pixels to the left.
                EXPECT_EQ(Tile(discard).Left(), hand.HandX - (4 + revealed) * w - 5 * x);
                EXPECT_EQ(Tile(discard).Top(), hand.HandY);
                EXPECT_EQ(stacking[discard], stacking_before[discard]) << "left where it was stacked";
                break;
            default:
                EXPECT_EQ(Tile(discard).Left(), last.Left() - 5 * x);
                // The mirror of the left seat: the column climbs, so the discard lies 22 pixels
                // above the last tile at full scale and belongs behind the others.
                EXPECT_EQ(Tile(discard).Top(), last.Top() - h + 13 * y);
                EXPECT_EQ(stacking[discard], *std::min_element(stacking.begin(), stacking.end())) << "at the back";
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, RevealWinnerTest, ::testing::Values(FullScale, SmallScale),
                         [](const ::testing::TestParamInfo<float>& info) { return info.param == FullScale ? "Full" : "Small"; });

TEST_F(RevealTilesTest, AWatchedHandIsSortedAndSqueezedInsteadOfLaidDown) {
    // Set after the deal and before the reveals, as the choice between squeezing and laying down
    // is made when the table opens.
    state().SpectatorMode = True;
    for (int seat = 1; seat <= 3; ++seat) RevealWhole(seat);
    // The own hand gets no message of its own. It is sorted from the codes it already holds in its
    // slots, and its three equal tiles simply stand together.
    const std::vector<TileCode> sorted = Sorted(OwnTiles);
    for (int k = 0; k < 13; ++k) {
        const TileSlot& slot = state().SeatHands[0].Slots[4 + k];
        EXPECT_EQ(slot.TileCode, sorted[static_cast<size_t>(k)]);
        EXPECT_EQ(PictureIndex(slot.TileImage), TilePictureIndex(ViewOwnStanding, sorted[static_cast<size_t>(k)]));
        EXPECT_EQ(Tile(slot.TileImage).Width(), 48);
        // The height drops from 78 to 60 while the width and the standing pictures stay, which is
        // what separates this case from a hand laid down.
        EXPECT_EQ(Tile(slot.TileImage).Height(), 60);
    }
}

}  // namespace
}  // namespace hovk::test
