// The watched seat's concealed tiles through its own claims and discards, in a hand restored
// face down and in a hand dealt and sorted face up: a claim or a discard leaves every tile
// that stays in the hand as it lay, a back a back and a face a face, the face being that of the
// code the slot now holds. Checked slot by slot in the records and on the rendered table; a
// picture of each case is written beside the test program (WatchedHandTest-<case>.png).
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "media/PictureResources.h"
#include "platform/QtView.h"
#include "support/SeenOnForm.h"
#include "table/TablePicture.h"
#include "watch/WatchTestSupport.h"

namespace hovk::test {
namespace {

enum class Start { Restored, Dealt };

struct Case {
    const char* name;
    Start start;
    // The messages after the start; the last is the one whose picture is checked.
    std::vector<std::string> messages;
    // The watched seat's concealed run after them, from slot 7 on, and whether it stands face up.
    std::vector<TileCode> codes;
    bool face_up;
    // Whether every tile of the run looks on the table as it did before the last message.
    bool looks_as_before;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The watched seat holds 3 wan three times, in an exposed peng when the hand is restored and
// concealed when it is dealt: its melds' slots 1 to 3, its run from slot 7 on either way.
const char* const WatchedDraws3Wan = "cmd=5 seat=2 p3=0x43";
const char* const WatchedAddsKong = "cmd=7 seat=2 p0=64 p1=0x43 p2=0x43 p3=0x43";
const char* const LeftDiscards3Wan = "cmd=2 seat=1 p3=0x43";
const char* const WatchedPengs = "cmd=7 seat=2 p0=8 p1=0x43 p2=0x43 p3=0x43";
const std::vector<TileCode> RunAfterKong = {0x82, 0x83, 0x84, 0x85, 0x86, 0x41, 0x42, 0x21, 0x22, 0x23};

const Case Cases[] = {
    // Nothing has turned the restored hand over yet: the kong's tile leaves its end and every
    // other tile stands face down where it stood (slot 7 at (355, 564)).
    {"RestoredPengDrawAndAddedKong", Start::Restored, {WatchedDraws3Wan, WatchedAddsKong}, RunAfterKong, false, true},
    // The discarded code leaves the run and the codes after it close up, behind the backs.
    {"RestoredDrawAndDiscardFromTheMiddle",
     Start::Restored,
     {WatchedDraws3Wan, "cmd=2 seat=2 p3=0x84"},
     {0x82, 0x83, 0x85, 0x86, 0x41, 0x42, 0x21, 0x22, 0x23, 0x43},
     false,
     true},
    // The peng takes the two 3 wan from the middle of the sorted run: the codes before them
    // move up and show their own faces, the first tile's at the run's end, which keeps its
    // place at the head of the row. Left with the faces it had, the row would still show both
    // 3 wan and neither 1 nor 2 of dots.
    {"DealtPengFromTheMiddle",
     Start::Dealt,
     {LeftDiscards3Wan, WatchedPengs},
     {0x82, 0x83, 0x84, 0x85, 0x86, 0x41, 0x42, 0x21, 0x22, 0x23, 0x81},
     true,
     false},
    // Played on from that peng: the watched seat discards, another seat's draw sorts its hand
    // face up again, it draws the fourth 3 wan and adds it to the peng.
    {"DealtPengDrawAndAddedKong",
     Start::Dealt,
     {LeftDiscards3Wan, WatchedPengs, "cmd=2 seat=2 p3=0x81", "cmd=5 seat=4", WatchedDraws3Wan, WatchedAddsKong},
     RunAfterKong,
     true,
     true},
};

class WatchedHandTest : public WatchTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        view_.emplace(client_.forms);
        DressTableForPicture(main(), FullScale, [&] { Watch(FullScale); });
    }

    // A hand under way restored: the special tile bamboo 9, the watched player's peng of 3 wan
    // exposed and ten tiles, every other seat seven.
    void Restore() {
        WatchTable(2, 3, 4, 0x29, 0x47);
        SeatStandardTable();
        state().WallFront = 10;
        state().WallBack = 80;
        WatchHand(2, Exposed({0x43, 0x43, 0x43}) + Concealed({0x82, 0x83, 0x84, 0x85, 0x86, 0x41, 0x42, 0x21, 0x22, 0x23}));
        for (int seat_bit : {1, 8, 4}) WatchHand(seat_bit, Concealed({0x11, 0x12, 0x13, 0x14, 0x16, 0x17, 0x18}));
        ASSERT_TRUE(state().WatchingLive);
    }

    // A hand dealt while watching: the watched seat's twelve tiles and its thirteenth drawn,
    // sorted face up by the dispatcher.
    void Deal() {
        Dispatch("cmd=4 seat=8 p0=3 p1=4 p2=2 p3=5");
        Dispatch("cmd=1 @16=\"0081 0082 0083 0084 0085 0086 0041 0042 0043 0021 0022 0023\"");
        Dispatch(WatchedDraws3Wan);
        for (int slot = 4; slot < 17; ++slot)
            ASSERT_EQ(PictureIndex(Slot(0, slot).TileImage), TilePictureIndex(ViewOwnStanding, Slot(0, slot).TileCode)) << slot;
    }

    std::optional<QtView> view_;  // the Qt application the pictures need
};

TEST_P(WatchedHandTest, AClaimOrADiscardLeavesTheRestOfTheRunAsItLay) {
    const Case& c = GetParam();
    if (c.start == Start::Restored)
        Restore();
    else
        Deal();
    for (size_t k = 0; k + 1 < c.messages.size(); ++k) Dispatch(c.messages[k]);
    const Picture before = RenderFormToPicture(main());
    ASSERT_TRUE(before);
    Dispatch(c.messages.back());
    const Picture after = RenderFormToPicture(main());
    ASSERT_TRUE(after);

    const SeatHand& hand = Hand(0);
    ASSERT_EQ(hand.ConcealedStart, 7);
    ASSERT_EQ(hand.ConcealedCount, static_cast<int>(c.codes.size()));
    for (int k = 0; k < hand.ConcealedCount; ++k) {
        const int slot = 7 + k;
        SCOPED_TRACE("slot " + std::to_string(slot));
        const TileCode code = c.codes[static_cast<size_t>(k)];
        const int image = Slot(0, slot).TileImage;
        EXPECT_EQ(Slot(0, slot).TileCode, code);
        EXPECT_EQ(PictureIndex(image), c.face_up ? TilePictureIndex(ViewOwnStanding, code) : StandingBack(ViewOwnLying));
        const PixelBox place = BoxOf(Tile(image), *after);
        if (slot == 7 && c.start == Start::Restored) {
            EXPECT_EQ(place.left, 355);
            EXPECT_EQ(place.top, 564);
        }
        if (c.looks_as_before) {
            EXPECT_EQ(ChangedShare(before, after, place), 0.0)
                << "(" << place.left << ", " << place.top << ") to (" << place.right << ", " << place.bottom << ")";
        }
    }
    EXPECT_TRUE(RenderFormToPng(main(), std::string("WatchedHandTest-") + c.name + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchedHandTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hovk::test
