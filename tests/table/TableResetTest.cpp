// The resets before a hand and after leaving: what each one clears and what it keeps.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "table/TableReset.h"
#include "table/TableTestSupport.h"

namespace hovk::test {
namespace {

// Checks the table resets by filling a client with mid-hand values, running a reset and reading
// back the game state and the window's controls. Each test walks its cases on one client, so
// whatever a case relies on is set again before its reset runs. The largest test runs three
// procedures alone and three sequences over the same hand, and works out each expected value from
// the flags of its case. The others look at what the new-hand reset does with the scale, the
// dealer label and the voice settings.
class TableResetTest : public TableTest {
protected:
    // The scale of 1 set here is what makes a side seat's cell 48 wide in the checks of the first
    // test.
    void SetUp() override { LayOutTable(FullScale); }

    // A table in the middle of a hand: tiles in every slot, pictures on the tiles, a dealer,
    // a winner, a bao tile, counts everywhere, claim buttons lit.
    void PlayHalfAHand() {
        // The values below are markers: each differs from what a reset would leave, so a field
        // that was kept can be told from one that was cleared.
        GameState& s = state();
        for (int seat = 0; seat < 4; ++seat) {
            SeatHand& hand = s.SeatHands[seat];
            hand.AccountName = "player" + std::to_string(seat);
            hand.SeatBit = static_cast<uint8_t>(1 << seat);
            hand.ResultScore = 120;
            hand.IsDealer = seat == 2 ? True : False;
            hand.HandX = 11;
            hand.DiscardRowY = 12;
            // Each slot's image is its own index, so a kept slot must still hold its own number
            // and not just any image.
            for (int slot = 0; slot < SlotCount; ++slot) hand.Slots[slot] = {SlotConcealed, 0x25, static_cast<int16_t>(slot)};
            hand.MeldEnd = 9;
            hand.ConcealedStart = 10;
            hand.ConcealedCount = 7;
            hand.LeadingSpecialCount = 1;
            hand.RedAsideCount = 2;
            hand.SpecialAsideCount = 3;
            // Two neighbouring rows are filled because the seat record reset clears row 16 only;
            // row 15 shows that it goes no further.
            s.SettlementDetail[seat][15] = 5;
            s.SettlementDetail[seat][16] = 6;
            s.HandScore[seat] = 48;
            s.SeatNames[seat] = "name";
            s.PlayerProfiles[seat].VoiceGroup = "00";
        }
        s.SpecialTile = 0x31;
        s.BaoTile = 0x15;
        s.DrawFromFront = False;
        s.OwnDiscardTurn = True;
        s.SeatMessageCount = 3;
        s.RevealedTiles.fill(0x12);
        s.RightDiscardImages.fill(40);
        s.RightDiscardCount = 9;
        s.AsideTileImages.fill(41);
        s.WinnerSeat = 1;
        s.ResultMessageCount = 2;
        s.HandInProgress = True;
        s.DiscardImage = 17;
        s.BlinkImage = 17;
        s.MiddleTileImage = 17;
        // 99 is no cell size at either scale, so a 48 found later proves that a reset wrote the
        // sizes again.
        s.SeatTileWidth.fill(99);
        s.SeatTileHeight.fill(99);
        // The checks ask only whether an image has a picture, so one picture serves all 112.
        for (int i = 0; i < 112; ++i) {
            main().MJ_Image[i].SetPicture(ResourcePicture(202));
            main().MJ_Image[i].SetVisible(true);
        }
        for (int i = 0; i <= 4; ++i) {
            main().Operation[i].SetEnabled(true);
            main().Operation[i].SetVisible(true);
        }
        main().BW_Image.SetVisible(true);
        main().Zhuang.SetCaption("庄家");
    }
};

// The three sequences of the callers, and the procedures alone, on the same hand: each
// clears what it owns and leaves the rest.
TEST_F(TableResetTest, EachResetClearsWhatItOwnsAndKeepsTheRest) {
    // The flags say which groups of effects a case must show. A sequence carries the flags of all
    // the procedures it runs, so a new case needs only its calls and the matching flags.
    struct Case {
        const char* name;
        std::function<void(Client&)> run;
        bool seat_records_reset;  // ResetSeatRecords or its copy ran
        bool tiles_cleared;       // ResetForNewHand ran: slot codes and pictures gone
        bool walls_laid;          // ClearTableAndLayWalls ran: anchors placed
    };
    const Case cases[] = {
        {"ResetSeatRecords alone", ResetSeatRecords, true, false, false},
        {"ResetSeatRecordsOnReady alone", ResetSeatRecordsOnReady, true, false, false},
        {"ResetForNewHand alone", ResetForNewHand, false, true, false},
        {"ready sequence",
         [](Client& c) {
             ResetForNewHand(c);
             ClearTableAndLayWalls(c);
             ResetSeatRecordsOnReady(c);
         },
         true, true, true},
        {"dispatcher's new-hand sequence",
         [](Client& c) {
             ResetForNewHand(c);
             ClearTableAndLayWalls(c);
             ResetSeatRecords(c);
         },
         true, true, true},
        {"leaving sequence",
         [](Client& c) {
             // Without ResetForNewHand the slots end up empty with image -1 but still hold code
             // 0x25, and the tile images are hidden but keep their pictures.
             ResetSeatRecords(c);
             ClearTableAndLayWalls(c);
         },
         true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case has left its resets in the same client, so the hand is filled in again
        // each time.
        PlayHalfAHand();
        // Copies only the SeatRecordTables part of the game state, before the reset runs, to
        // compare with afterwards.
        const SeatRecordTables played = state();
        // If the played group equalled a fresh one, the comparison at the end could not tell a
        // reset from no reset.
        ASSERT_FALSE(played == SeatRecordTables{}) << "the hand sets every field of the group";
        c.run(client_);
        const GameState& s = state();

        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE("seat " + std::to_string(seat));
            const SeatHand& hand = s.SeatHands[seat];
            // Never touched by any reset.
            EXPECT_EQ(hand.AccountName, "player" + std::to_string(seat));
            EXPECT_EQ(hand.SeatBit, 1 << seat);
            // Only a change from the markers 12 and 11 is checked, not where the walls place the
            // anchors.
            EXPECT_EQ(hand.DiscardRowY != 12, c.walls_laid);
            EXPECT_EQ(hand.HandX != 11, c.walls_laid);

            EXPECT_EQ(hand.ResultScore, c.seat_records_reset ? 0 : 120);
            EXPECT_EQ(hand.IsDealer, c.seat_records_reset || seat != 2 ? False : True);
            // The reset value depends on the seat: 3 for seat 0 and 4 for the others, while
            // ConcealedStart becomes 4 for all.
            EXPECT_EQ(hand.MeldEnd, c.seat_records_reset ? (seat == 0 ? 3 : 4) : 9);
            EXPECT_EQ(hand.ConcealedStart, c.seat_records_reset ? 4 : 10);
            EXPECT_EQ(hand.ConcealedCount, c.seat_records_reset ? 0 : 7);
            // The counts 1, 2 and 3 add up to 6, so clearing just one of them would leave 5, 4 or
            // 3 and fail either way.
            EXPECT_EQ(hand.LeadingSpecialCount + hand.RedAsideCount + hand.SpecialAsideCount, c.seat_records_reset ? 0 : 6);
            for (int slot = 0; slot < SlotCount; ++slot) {
                const TileSlot& t = hand.Slots[slot];
                EXPECT_EQ(t.SlotState, c.seat_records_reset ? SlotEmpty : SlotConcealed);
                // An empty slot has image -1 because 0 is a real index, the one slot 0 holds here.
                EXPECT_EQ(t.TileImage, c.seat_records_reset ? -1 : slot);
                EXPECT_EQ(t.TileCode, c.tiles_cleared ? 0 : 0x25);
            }
            EXPECT_EQ(s.SettlementDetail[seat][16], c.seat_records_reset ? 0 : 6);
            EXPECT_EQ(s.SettlementDetail[seat][15], 5) << "only row 16 belongs to the reset";
            EXPECT_EQ(s.PlayerProfiles[seat].VoiceGroup, c.tiles_cleared ? "27" : "00");
        }

        // The group comes back as a fresh one (-1, not 0, for the "none" of the special and bao
        // tiles and the winner), or as the hand left it; the new-hand reset clears the names too.
        SeatRecordTables expected = c.seat_records_reset ? SeatRecordTables{} : played;
        // For ResetForNewHand alone this gives the played group with fresh names; where the seat
        // records were reset too, the names are already fresh.
        if (c.tiles_cleared) expected.SeatNames = SeatRecordTables{}.SeatNames;
        // The cast limits the comparison to the group, since the rest of the game state may
        // differ.
        EXPECT_TRUE(static_cast<const SeatRecordTables&>(s) == expected);

        EXPECT_EQ(s.DiscardImage, c.tiles_cleared ? -1 : 17);
        EXPECT_EQ(s.BlinkImage, c.tiles_cleared ? -1 : 17);
        EXPECT_EQ(s.MiddleTileImage, c.tiles_cleared ? -1 : 17);
        // Either procedure sets the cell sizes, so one of them is enough to replace the 99.
        EXPECT_EQ(s.SeatTileWidth[1], c.tiles_cleared || c.walls_laid ? 48 : 99);
        // The first, a middle and the last of the 112 images stand for the whole range.
        for (int i : {0, 55, 111}) {
            EXPECT_EQ(main().MJ_Image[i].GetPicture() == nullptr, c.tiles_cleared) << "image " << i;
            EXPECT_EQ(main().MJ_Image[i].Visible(), !c.tiles_cleared && !c.walls_laid) << "image " << i;
        }
        for (int i = 0; i <= 4; ++i) {
            EXPECT_EQ(main().Operation[i].Visible(), !c.tiles_cleared && !c.walls_laid) << "claim button " << i;
            // Laying the walls hides the claim buttons but leaves them enabled; only the new-hand
            // reset disables them.
            EXPECT_EQ(main().Operation[i].Enabled(), !c.tiles_cleared) << "claim button " << i;
        }
        EXPECT_EQ(main().BW_Image.Visible(), !c.tiles_cleared);
    }
}

// The cells are whole pixels with halves going to the even neighbour, and the side ting marks
// move in on the small layout.
TEST_F(TableResetTest, NewHandCellsAndTingMarksFollowTheScale) {
    // The arrays go by seat, 0 to 3. Cells are whole numbers, while the mark positions are floats
    // because they keep their fraction: 440 x 0.78125 = 343.75.
    struct Case {
        const char* name;
        float scale;
        int16_t width[4], height[4];
        float ting_left[4], ting_top[4];
    };
    const Case cases[] = {
        {"full layout", FullScale, {36, 48, 30, 48}, {50, 35, 36, 35}, {440, 95, 460, 770}, {548, 300, 175, 300}},
        // 48 x 0.78125 = 37.5 goes to 38; 70 and 760 replace 95 and 770, scaled and not made whole.
        {"small layout", SmallScale, {28, 38, 23, 38}, {39, 27, 28, 27}, {343.75f, 54.6875f, 359.375f, 593.75f},
         {428.125f, 234.375f, 136.71875f, 234.375f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the scale changes, with no new layout, so the sizes and positions checked below
        // come from the reset itself.
        state().ScaleX = state().ScaleY = c.scale;
        // The marks are shown first so that finding them hidden is the work of the reset.
        for (int seat = 0; seat < 4; ++seat) main().imgTing[seat].SetVisible(true);
        ResetForNewHand(client_);
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE("seat " + std::to_string(seat));
            EXPECT_EQ(state().SeatTileWidth[seat], c.width[seat]);
            EXPECT_EQ(state().SeatTileHeight[seat], c.height[seat]);
            EXPECT_FLOAT_EQ(main().imgTing[seat].Left(), c.ting_left[seat]);
            EXPECT_FLOAT_EQ(main().imgTing[seat].Top(), c.ting_top[seat]);
            EXPECT_FALSE(main().imgTing[seat].Visible());
        }
    }
}

TEST_F(TableResetTest, TheDealerLabelKeepsItsTextOnlyWhenWatching) {
    struct Case {
        const char* name;
        Flag spectator;
        const char* caption_after;
    };
    const Case cases[] = {{"playing", False, ""}, {"watching", True, "庄家"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().SpectatorMode = c.spectator;
        // The playing case empties the caption, so it is set again before the watching case.
        main().Zhuang.SetCaption("庄家");
        ResetForNewHand(client_);
        EXPECT_EQ(main().Zhuang.Caption(), c.caption_after);
    }
}

TEST_F(TableResetTest, EveryPlayerSpeaksTheDialectFromTheSharedVoiceFolder) {
    // One seat's group and the folder start with other values, so the checks show that the reset
    // overwrites them.
    state().PlayerProfiles[2].VoiceGroup = "00";
    state().VoiceFolder = "elsewhere";
    ResetForNewHand(client_);
    for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(state().PlayerProfiles[seat].VoiceGroup, "27");
    EXPECT_EQ(state().VoiceFolder, platform_.program_folder + "/../common/corvel/");
}

}  // namespace
}  // namespace hovk::test
