// Another seat's discard turned up in the middle, and the filing of the middle tile into its
// discarder's rows: places per seat on both layouts, the right seat's stacking, what is left
// in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hands/Discards.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "platform/SoundDevice.h"

namespace hovk::test {
namespace {

// The two routines under test meet in four state fields: the discard image, the middle image, the
// last code and the last discarder. StandingHand prepares a seat for ShowOtherDiscard, which fills
// those fields, while FileDiscards writes them by hand and lets FileMiddleDiscard consume them, so
// each routine is tested without relying on the other.
class DiscardsTest : public HandsTest {
protected:
    void SetUp() override { NewTable(); }

    // `seat` holds 13 standing tiles on images 70.. in slots 4..16, as a deal leaves them.
    void StandingHand(int seat) {
        SeatHand& hand = state().SeatHands[seat];
        hand.ConcealedCount = 13;
        for (int k = 0; k < 13; ++k) {
            // Slot 16 ends up with image 82, which is the one the tests expect to leave the hand.
            // The faces are 0, as for any seat whose tiles are not told.
            hand.Slots[4 + k] = {SlotConcealed, 0, static_cast<int16_t>(70 + k)};
            // Every seat gets 35 by 66 here, whatever its real standing size, so the centring sums
            // are the same for all of them.
            Tile(70 + k).Move(100, 100, 35, 66);
        }
    }

    // Discards of `seat` on images 20, 21, ... filed one after another; where each one lies.
    std::vector<Image*> FileDiscards(int seat, int count) {
        // Pointers to the images, not copies of their positions, so a later filing that shifted an
        // earlier tile would show up in the caller's checks.
        std::vector<Image*> filed;
        for (int i = 0; i < count; ++i) {
            const auto image = static_cast<int16_t>(20 + i);
            state().DiscardImage = state().MiddleTileImage = image;
            state().LastDiscardCode = 0x25;
            state().LastDiscarder = static_cast<uint8_t>(seat);
            // The receiver must be the right seat: an own discard stays in the middle when any
            // other seat is served, so seat 0 could not be filed through another bit.
            FileMiddleDiscard(client_, SeatBits[3], 6);  // a deal call: no pause
            filed.push_back(&Tile(image));
        }
        return filed;
    }

    // The cast to a reference throws if the platform was built with another sound device, so a
    // test cannot quietly read an empty record.
    std::vector<std::string>& SoundCalls() { return dynamic_cast<RecordingSoundDevice&>(platform_.sound()).calls; }
    // The whole recorded entry has to match, folder and extension included. A clip with a
    // different suit or rank digit does not count.
    bool Played(const std::string& path) {
        return std::count(SoundCalls().begin(), SoundCalls().end(), "load shared " + path) > 0;
    }
};

TEST_F(DiscardsTest, AnotherSeatsDiscardStandsFaceUpInTheMiddleAndIsCalledOutInItsVoice) {
    // The last field tells where the tile must stand in the stacking: in front of all tiles, or
    // behind them for the right seat.
    struct Case {
        const char* name;
        int seat;
        TileCode tile;
        const char* voice;  // after "v27101 3": suit as the voices number it, and rank
        int picture;
        float width, height;
        bool in_front;
    };
    // A code holds the suit in its high digit and the rank in its low one. The voices number suit
    // 4 as 8 and suit 8 as 4, so 0x45 is called as 85 and 0x82 as 42. Pictures run 36 to a view:
    // 0x45 is 22 into each, giving 58, 94 and 130. Flowers follow from 180, nine to a view, so
    // flower 3 on the right is 180 + 27 + 2.
    const Case cases[] = {
        {"left, five of characters", 1, 0x45, "85", 58, 48, 35, true},
        {"opposite, five of characters", 2, 0x45, "85", 94, 30, 36, true},
        {"right, five of characters", 3, 0x45, "85", 130, 48, 35, false},
        {"left, two of dots", 1, 0x82, "42", 36 + 27 + 1, 48, 35, true},
        {"opposite, the Red dragon", 2, 0x15, "15", 72 + 4, 30, 36, true},
        {"right, flower 3", 3, 0x03, "03", 180 + 27 + 2, 48, 35, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        state().SoundOn = True;
        PlayerProfile& speaker = state().PlayerProfiles[c.seat];
        // Group, variant, gender and style are joined in that order, which yields the 271013 of
        // the expected clip name.
        speaker.VoiceGroup = "27";
        speaker.VoiceVariant = "10";
        speaker.Gender = 1;
        speaker.VoiceStyle = 3;
        StandingHand(c.seat);
        state().TurnCountdownOn = true;
        state().TurnTimeLimit = 12;
        // The countdown images are shown first, otherwise the checks that they were hidden would
        // pass without the call doing anything.
        main().Number.SetVisible(true);
        main().Time_Img.SetVisible(true);

        ShowOtherDiscard(client_, SeatBits[c.seat], c.tile, -1);

        EXPECT_TRUE(Played(state().VoiceFolder + "v271013" + c.voice + ".wav"));
        EXPECT_EQ(state().DiscardImage, 82) << "the seat's last concealed image, whichever tile it was";
        EXPECT_EQ(state().MiddleTileImage, 82);
        EXPECT_EQ(state().MiddleTileCode, c.tile);
        EXPECT_EQ(state().LastDiscardCode, c.tile);
        EXPECT_EQ(state().LastDiscarder, c.seat);
        EXPECT_EQ(state().SeatHands[c.seat].ConcealedCount, 12);
        EXPECT_EQ(PictureIndex(82), c.picture);
        // Centred from the standing size it had in the hand, then given the lying size.
        EXPECT_EQ(Tile(82).Left(), (1024 - 35) / 2.0f);
        // The top works out at 351. The lying size is set afterwards without centring again, so a
        // 48 by 35 tile keeps the corner computed for 35 by 66.
        EXPECT_EQ(Tile(82).Top(), (768 - 66) / 2.0f);
        EXPECT_EQ(Tile(82).Width(), c.width);
        EXPECT_EQ(Tile(82).Height(), c.height);
        // A higher number is nearer the front, so the largest and smallest values mark the two
        // ends that the cases distinguish.
        const std::vector<int> stacking = TileStacking();
        const int frontmost = *std::max_element(stacking.begin(), stacking.end());
        const int backmost = *std::min_element(stacking.begin(), stacking.end());
        EXPECT_EQ(stacking[82], c.in_front ? frontmost : backmost);
        EXPECT_FALSE(state().TurnCountdownOn);
        // The seconds go back to the full time limit set above, ready for the next turn.
        EXPECT_EQ(state().CountdownSeconds, 12);
        EXPECT_FALSE(main().Number.Visible());
        EXPECT_FALSE(main().Time_Img.Visible());
    }
}

// The tile and the discarder's voice come from the wire; what would make a clip name out of
// the pack's shape calls nothing out, and the tile still goes to the middle.
TEST_F(DiscardsTest, ADiscardWhoseVoiceOrTileNamesNoClipIsNotCalledOut) {
    struct Case {
        const char* name;
        TileCode tile;
        std::string group;
    };
    // The first three make a code whose suit or rank is not a single digit: 0xA3 has suit 10 and
    // 0x4C has rank 12. The last has a good tile, so only the profile can stop the clip.
    const Case cases[] = {
        {"a negative tile", -1, "27"},
        {"a suit of two digits", 0xA3, "27"},
        {"a rank of two digits", 0x4C, "27"},
        {"a path in the voice group", 0x45, "../../x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        // Sound is on, so the silence has to come from the check on the name and not from the
        // setting.
        state().SoundOn = True;
        PlayerProfile& speaker = state().PlayerProfiles[2];
        speaker.VoiceGroup = c.group;
        speaker.VoiceVariant = "10";
        speaker.Gender = 1;
        speaker.VoiceStyle = 3;
        StandingHand(2);
        // The recorder belongs to the platform and keeps its calls over a new table, so the
        // entries of the case before have to go.
        SoundCalls().clear();

        ShowOtherDiscard(client_, SeatBits[2], c.tile, -1);

        EXPECT_TRUE(SoundCalls().empty()) << "no clip loaded and nothing stopped";
        EXPECT_EQ(state().MiddleTileCode, c.tile);
        EXPECT_EQ(state().SeatHands[2].ConcealedCount, 12);
    }
}

// For the own seat the click has already chosen the image and moved it. The call may record which
// tile it is, but it must not take a tile from the hand, move the image or paint it.
TEST_F(DiscardsTest, TheOwnDiscardOnlyNamesTheTileTheClickPutInTheMiddle) {
    StandingHand(0);
    state().DiscardImage = 75;  // the click moved it
    Tile(75).Move(480, 360, 36, 50);
    ShowOtherDiscard(client_, SeatBits[0], 0x45, 75);
    EXPECT_EQ(state().MiddleTileImage, 75);
    EXPECT_EQ(state().MiddleTileCode, 0x45);
    EXPECT_EQ(state().LastDiscarder, 0);
    // Still 13: the concealed count is not lowered by this call for the own seat.
    EXPECT_EQ(state().SeatHands[0].ConcealedCount, 13);
    EXPECT_EQ(Tile(75).Left(), 480);
    EXPECT_EQ(PictureIndex(75), -1);
}

// The first half sends code 0, which means no tile: the countdown goes on and the hand keeps its
// 13. The second half reuses that untouched hand with sound off, where the tile must still move
// and be painted.
TEST_F(DiscardsTest, WithoutATileOrWithoutSoundLessHappens) {
    StandingHand(1);
    state().SoundOn = True;
    state().TurnCountdownOn = true;
    ShowOtherDiscard(client_, SeatBits[1], 0, -1);
    EXPECT_EQ(state().LastDiscardCode, 0);
    EXPECT_TRUE(state().TurnCountdownOn);
    EXPECT_EQ(state().SeatHands[1].ConcealedCount, 13);

    state().SoundOn = False;
    const size_t calls = SoundCalls().size();
    ShowOtherDiscard(client_, SeatBits[1], 0x45, -1);
    EXPECT_EQ(SoundCalls().size(), calls);
    EXPECT_EQ(state().SeatHands[1].ConcealedCount, 12);
    EXPECT_EQ(PictureIndex(82), 58);
}

TEST_F(DiscardsTest, ADiscardFromASeatWithoutTilesRestoresTheLobbyAndEnds) {
    // The seat was given no standing hand, so there is no last concealed image to move to the
    // middle.
    ExpectEndedAndLobbyRestored(Run([&] { ShowOtherDiscard(client_, SeatBits[2], 0x45, -1); }));
}

// Each layout needs a client of its own.
class DiscardRowsTest : public DiscardsTest, public ::testing::WithParamInterface<float> {
protected:
    // The inherited version would lay the table out at full scale. The layout is made once per
    // client, so the small parameter would then fail the scale check in NewTable.
    void SetUp() override {}
};

// Seventeen discards fill two rows of eight and start a third, which makes the second, ninth and
// seventeenth tile enough to show the step along a row and the step between rows.
TEST_P(DiscardRowsTest, RowsOfEightGrowInEachSeatsDirection) {
    struct Spot {
        float left, top;
    };
    struct Case {
        const char* name;
        int seat;
        float scale;
        Spot second, ninth, seventeenth;
        float width, height;
    };
    // On the full layout the own row starts at 358, 438: the second tile is 36 to the right, and
    // the later rows begin 32 and 64 higher at the same left edge. The side seats run along the
    // column, shifting 5 pixels sideways per tile, and their next rows lie 43 further towards the
    // middle.
    const Case cases[] = {
        {"own, full", 0, FullScale, {394, 438}, {358, 406}, {358, 374}, 36, 50},
        {"left, full", 1, FullScale, {282, 256}, {330, 238}, {373, 238}, 48, 35},
        {"opposite, full", 2, FullScale, {605, 238}, {635, 260}, {635, 282}, 30, 36},
        {"right, full", 3, FullScale, {753, 420}, {715, 438}, {672, 438}, 48, 35},
        {"own, small", 0, SmallScale, {308, 342}, {280, 317}, {280, 292}, 28, 39},
        {"left, small", 1, SmallScale, {219, 200}, {258, 186}, {292, 186}, 38, 27},
        {"opposite, small", 2, SmallScale, {473, 186}, {496, 203}, {496, 220}, 23, 28},
        {"right, small", 3, SmallScale, {587, 328}, {558, 342}, {524, 342}, 38, 27},
    };
    for (const Case& c : cases) {
        // Only the cases of the current layout can run, as this client's table has already been
        // fixed to one scale or is about to be.
        if (c.scale != GetParam()) continue;
        SCOPED_TRACE(c.name);
        NewTable(c.scale);
        const std::vector<Image*> filed = FileDiscards(c.seat, 17);
        // Counts from 1, as the case fields do, so the ninth tile is entry 8.
        auto expect_at = [&](int nth, Spot spot) {
            SCOPED_TRACE(nth);
            EXPECT_EQ(filed[static_cast<size_t>(nth - 1)]->Left(), spot.left);
            EXPECT_EQ(filed[static_cast<size_t>(nth - 1)]->Top(), spot.top);
        };
        const SeatHand& hand = state().SeatHands[c.seat];
        expect_at(1, {static_cast<float>(hand.DiscardRowX), static_cast<float>(hand.DiscardRowY)});
        expect_at(2, c.second);
        expect_at(9, c.ninth);
        expect_at(17, c.seventeenth);
        EXPECT_EQ(filed[16]->Width(), c.width);
        EXPECT_EQ(filed[16]->Height(), c.height);
        EXPECT_EQ(state().BlinkCount, 3);
    }
}

// Each parameter gets a fresh fixture and with it a fresh client, which is what allows the two
// scales to exist side by side.
INSTANTIATE_TEST_SUITE_P(BothLayouts, DiscardRowsTest, ::testing::Values(FullScale, SmallScale),
                         [](const ::testing::TestParamInfo<float>& info) { return info.param == FullScale ? "Full" : "Small"; });

TEST_F(DiscardsTest, FilingLeavesTheStandingSizeOfTheDiscardersSeat) {
    // The discards lie smaller or turned, for instance 48 by 35 for the left seat, yet the seat's
    // cell must read 35 by 66 afterwards, because the same fields describe its standing tiles.
    const int widths[4] = {48, 35, 37, 35}, heights[4] = {78, 66, 50, 66};
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        FileDiscards(seat, 1);
        EXPECT_EQ(state().SeatTileWidth[seat], widths[seat]);
        EXPECT_EQ(state().SeatTileHeight[seat], heights[seat]);
    }
}

// The right seat's rows climb the screen: within a row each older tile lies in front of the
// newer one above it, and each later row in front of the earlier ones.
TEST_F(DiscardsTest, TheRightSeatsRowsAreRestackedSoEachCoversTheOneBeforeIt) {
    FileDiscards(3, 17);
    ASSERT_EQ(state().RightDiscardCount, 17);
    const std::vector<int> at = TileStacking();
    auto image = [](int entry) { return 20 + entry; };
    for (int entry = 0; entry < 16; ++entry) {
        // Entries 7 and 15 close a row, so the one after them starts the next row and the order
        // within a row does not apply.
        if (entry % 8 == 7) continue;
        EXPECT_GT(at[image(entry)], at[image(entry + 1)]) << "entry " << entry;
    }
    // Entry 15 is the rearmost of row two and entry 0 the foremost of row one, so this single
    // comparison puts the whole second row in front.
    EXPECT_GT(at[image(15)], at[image(0)]) << "the second row covers the first";
    EXPECT_GT(at[image(16)], at[image(8)]) << "the third row covers the second";
}

TEST_F(DiscardsTest, ATwentyFifthRightDiscardIsLaidButNotRecorded) {
    FileDiscards(3, 25);
    // The record holds three rows of eight, images 20 to 43. Image 44 is the one that gets a place
    // on the table but no entry, so the restacking does not reach it.
    EXPECT_EQ(state().RightDiscardCount, 24);
    const std::vector<int> at = TileStacking();
    // Row four starts 43 pixels left of row three's first tile, at the row start's height.
    EXPECT_EQ(Tile(44).Left(), 758 - 3 * 43);
    EXPECT_EQ(Tile(44).Top(), 438);
    EXPECT_TRUE(Tile(44).Visible());
    EXPECT_LT(at[44], at[20]) << "sent back";
}

TEST_F(DiscardsTest, TheOwnDiscardWaitsInTheMiddleUntilTheRightSeatGetsATile) {
    auto own_discard = [&] {
        state().DiscardImage = state().MiddleTileImage = 30;
        state().LastDiscardCode = 0x25;
        state().LastDiscarder = 0;
        // Cleared so that the 3 set by a filing can be told from one left by an earlier step.
        state().BlinkCount = 0;
        Tile(30).Move(494, 359, 36, 50);
    };
    for (int receiver : {0, 1, 2}) {
        SCOPED_TRACE(receiver);
        // Set up again for each receiver, so a tile wrongly filed for one of them cannot hide the
        // result for the next.
        own_discard();
        FileMiddleDiscard(client_, SeatBits[receiver], 1);
        EXPECT_EQ(Tile(30).Left(), 494);
        EXPECT_EQ(state().BlinkCount, 0);
        EXPECT_EQ(state().DiscardImage, 30);
    }
    own_discard();
    const int64_t start = platform_.clock().NowMs();
    FileMiddleDiscard(client_, SeatBits[3], 1);
    // A count of 1 is a draw and waits 400 milliseconds before filing, unlike the count of 6 that
    // FileDiscards uses.
    EXPECT_EQ(platform_.clock().NowMs() - start, 400);
    EXPECT_EQ(Tile(30).Left(), 358);
    EXPECT_EQ(Tile(30).Top(), 438);
    EXPECT_EQ(state().BlinkCount, 3);
    EXPECT_EQ(state().DiscardImage, 30) << "the filed tile stays named";
}

TEST_F(DiscardsTest, NothingIsFiledWhileSkippedOrWithoutAPendingDiscard) {
    struct Case {
        const char* name;
        Flag skip;
        int16_t discard_image;
        TileCode last_code;
    };
    // Each case breaks one of the three conditions and leaves the other two good. With all three
    // met, a left discard would be filed when the own seat draws.
    const Case cases[] = {
        {"after a kong", True, 30, 0x25},
        {"nothing in the middle", False, -1, 0x25},
        {"no tile was discarded", False, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        state().SkipDiscardFiling = c.skip;
        state().DiscardImage = c.discard_image;
        state().MiddleTileImage = 30;
        state().LastDiscardCode = c.last_code;
        state().LastDiscarder = 1;
        Tile(30).Move(494, 359, 48, 35);
        const int64_t start = platform_.clock().NowMs();
        FileMiddleDiscard(client_, SeatBits[0], 1);
        EXPECT_EQ(platform_.clock().NowMs() - start, 0);
        EXPECT_EQ(Tile(30).Left(), 494);
        // The row position of the discarder must not advance either, or the next real discard
        // would leave an empty place.
        EXPECT_EQ(state().SeatHands[1].DiscardY, 238);
    }
}

}  // namespace
}  // namespace hovk::test
