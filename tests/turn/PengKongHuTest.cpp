// The peng, kong and hu claims: their exact bytes, the meld slots they fill before the server
// confirms, the discards a peng bars, and the kong options found in the hand and offered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "turn/Claims.h"
#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

using PengKongHuTest = TurnTest;

// The hand starts at slot 4 on image 40, so the pair of 0x42 stands in slots 6 and 7 on images 42
// and 43. The claimed tile is the third of the meld and comes from the middle. In the message each
// tile is the low byte with 0x20 above it, so 0x4042 goes out as 0x2042, three times.
TEST_F(PengKongHuTest, APengSendsItsTileThreeTimesAndTakesTwoTilesFromTheHand) {
    OwnHand({0x81, 0x82, 0x42, 0x42, 0x45, 0x11});
    // An image number far from the hand's 40 to 45, so the third meld slot shows where its image
    // was taken from.
    state().MiddleTileImage = 77;
    state().LastDiscardCode = 0x42;
    SendPeng(client_, 0x4042);  // only the low byte is the tile
    ExpectSent({"cmd=7 seat=2 p0=8 p1=0x2042 p2=0x2042 p3=0x2042 @17=02"});
    EXPECT_EQ(state().ClaimAnswered, True);
    EXPECT_EQ(state().DiscardImage, 77);
    const SeatHand& own = state().SeatHands[0];
    EXPECT_EQ(own.Slots[1], (TileSlot{SlotPeng, 0x42, 42}));
    EXPECT_EQ(own.Slots[2], (TileSlot{SlotPeng, 0x42, 43}));
    EXPECT_EQ(own.Slots[3], (TileSlot{SlotPeng, 0x42, 77}));
    // The concealed run and the counters wait for the confirmation.
    EXPECT_EQ(own.ConcealedCount, 6);
    // Slot 6 still names the tile that slot 1 now holds as well, on the same image 42. Until the
    // confirmation a claimed tile stands in both places, so code that runs in between must not
    // count the slots as separate tiles.
    EXPECT_EQ(own.Slots[6], (TileSlot{SlotConcealed, 0x42, 42}));
    EXPECT_EQ(own.MeldEnd, 3);
}

// The two old barred codes must go in both passes. An open hand ends with 0x27 alone and the bar
// on; a first claim ends with both entries zero and the bar off. OwnHandOpen is read as it stood
// before the peng, so it is set before the call.
TEST_F(PengKongHuTest, APengBarsItsTileOnlyOnAHandAlreadyOpen) {
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open hand" : "first claim of the hand");
        NewTurn();
        OwnHand({0x81, 0x27, 0x27, 0x45});
        state().OwnHandOpen = open ? True : False;
        state().BarredDiscardsOn = True;
        state().BarredDiscards[0] = 0x11;
        state().BarredDiscards[1] = 0x14;
        SendPeng(client_, 0x27);
        EXPECT_EQ(state().BarredDiscardsOn, open ? True : False);
        EXPECT_EQ(state().BarredDiscards[0], open ? 0x27 : 0);
        EXPECT_EQ(state().BarredDiscards[1], 0);
    }
}

TEST_F(PengKongHuTest, APengWithoutAConcealedPairSendsNothingAndLeavesTheTurnToTheTimeOut) {
    for (const std::vector<TileCode>& hand : {std::vector<TileCode>{0x81, 0x27, 0x45}, std::vector<TileCode>{0x81, 0x45}}) {
        SCOPED_TRACE(hand.size() == 3 ? "one tile of the code" : "none");
        NewTurn();
        OwnHand(hand);
        state().TurnTimeLimit = 9;
        state().TurnCountdownOn = false;
        // A copy taken before the call, so that a meld slot filled with the single matching tile,
        // before the second was found missing, would show as a difference.
        const SeatHands before = state().SeatHands;
        SendPeng(client_, 0x27);
        ExpectSent({});
        EXPECT_EQ(state().ClaimAnswered, False);
        EXPECT_EQ(state().SeatHands[0].Slots, before[0].Slots);
        EXPECT_TRUE(state().TurnCountdownOn);
        // Half of the limit of 9, cut to a whole number: 9 / 2 = 4.
        EXPECT_EQ(state().CountdownSeconds, 4);
    }
}

// The own peng takes slots 1 to 3, so the next meld begins at slot 4 and the hand at slot 7. The
// four 0x89 stand in slots 8 to 11 on images 41 to 44. An exposed or concealed kong fills slots 4
// to 6 with images 41 to 43; an added kong fills slot 4 only.
TEST_F(PengKongHuTest, EachKongSendsItsTileThreeTimesAndFillsTheMeldSlotsOfItsKind) {
    struct Case {
        const char* name;
        // The three senders share one signature, so one loop can run them all. The number they
        // take is a slot of the hand, while SendPeng takes a tile code.
        void (*send)(Client&, int16_t);
        std::string claim;
        int16_t slot_state;
        int meld_slots;  // filled from the next meld's first slot
    };
    const Case cases[] = {
        {"exposed, on the discard", SendExposedKong, "cmd=7 seat=2 p0=16 p1=0x2089 p2=0x2089 p3=0x2089 @17=00",
         SlotExposedKong, 3},
        {"concealed", SendConcealedKong, "cmd=7 seat=2 p0=32 p1=0x2089 p2=0x2089 p3=0x2089 @17=00", SlotConcealedKong, 3},
        {"added", SendAddedKong, "cmd=7 seat=2 p0=64 p1=0x2089 p2=0x2089 p3=0x2089 @17=00", SlotAddedKong, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        OwnPeng(0x11);
        OwnHand({0x81, 0x89, 0x89, 0x89, 0x89, 0x45}, 7);
        state().LastDiscardCode = 0x89;
        // Values left from earlier play; each claim is still expected to carry 00 at byte 17.
        state().PendingKongGroups = 3;
        state().ClaimExtra = 5;
        // Slot 8 is the first of the four 0x89, since the 0x81 before them takes slot 7.
        c.send(client_, 8);
        ExpectSent({c.claim});
        EXPECT_EQ(state().ClaimAnswered, True);
        const SeatHand& own = state().SeatHands[0];
        for (int i = 0; i < c.meld_slots; ++i) EXPECT_EQ(own.Slots[4 + i], (TileSlot{c.slot_state, 0x89, static_cast<int16_t>(41 + i)})) << i;
        // Checked for the added kong alone, because the other two kinds fill slot 5 themselves.
        if (c.meld_slots == 1) EXPECT_EQ(own.Slots[5].SlotState, SlotEmpty);
        // The fourth tile, 7 + 4 = slot 11 on image 44, stays in the run, and the count stays at
        // 6: as with a peng, the hand shrinks later.
        EXPECT_EQ(own.Slots[11], (TileSlot{SlotConcealed, 0x89, 44}));
        EXPECT_EQ(own.ConcealedCount, 6);
    }
}

// A hu names no tiles, and unlike a peng or a kong it does not set ClaimAnswered. Both starting
// values are tried, because with one alone a write of that same value would go unnoticed.
TEST_F(PengKongHuTest, HuSendsOnlyTheClaimAndLeavesTheOfferAsItWas) {
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "open");
        NewTurn();
        state().ClaimAnswered = answered ? True : False;
        SendHu(client_);
        ExpectSent({"cmd=7 seat=2 p0=128"});
        EXPECT_EQ(state().ClaimAnswered, answered ? True : False);
    }
}

// ---- Kong options ------------------------------------------------------------------------------

TEST_F(PengKongHuTest, TheKongOptionsOfAnOfferAreClaimedAtOnceWhenThereIsOneAndOfferedOtherwise) {
    struct Case {
        const char* name;
        // A sum of the kinds, with the values the claims carry in p0: 16 exposed, 32 concealed, 64
        // added. So 96 offers the last two, and 112 all three.
        int16_t offered;
        std::vector<TileCode> hand;  // from slot 7, after an own peng of East
        // An option is the first slot of its group. With the hand starting at slot 7, four 0x22
        // after one other tile give 8, and a 0x11 at the sixth place gives 12.
        std::vector<int16_t> options;  // slots offered, in order
        // Empty when there is no option or more than one, as nothing is sent then.
        std::string claim;            // a single option's claim
    };
    const Case cases[] = {
        {"the fourth East and four bamboo, both kinds: the added kong first", 96,
         {0x81, 0x22, 0x22, 0x22, 0x22, 0x11}, {12, 8}, ""},
        {"only the added kind offered", 64, {0x81, 0x22, 0x22, 0x22, 0x22, 0x11}, {12},
         "cmd=7 seat=2 p0=64 p1=0x2011 p2=0x2011 p3=0x2011"},
        {"a single concealed kong", 32, {0x81, 0x22, 0x22, 0x22, 0x22, 0x11}, {8},
         "cmd=7 seat=2 p0=32 p1=0x2022 p2=0x2022 p3=0x2022"},
        {"an exposed kong on the discard", 16, {0x81, 0x89, 0x89, 0x89, 0x11}, {8},
         "cmd=7 seat=2 p0=16 p1=0x2089 p2=0x2089 p3=0x2089"},
        {"at most one exposed kong, the first three alike", 16, {0x89, 0x89, 0x89, 0x89, 0x89, 0x89}, {7},
         "cmd=7 seat=2 p0=16 p1=0x2089 p2=0x2089 p3=0x2089"},
        {"three alike that are not the discard", 16, {0x81, 0x22, 0x22, 0x22, 0x11}, {}, ""},
        {"two concealed kongs", 32, {0x22, 0x22, 0x22, 0x22, 0x45, 0x45, 0x45, 0x45, 0x13}, {7, 11}, ""},
        {"kinds that match nothing in the hand", 112, {0x81, 0x82, 0x83, 0x45}, {}, ""},
        // A server that sends a run of one tile gives many fours: only five images exist.
        {"more options than images: the first five", 32,
         {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, {7, 8, 9, 10, 11}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        OwnPeng(0x11);
        OwnHand(c.hand, 7);
        state().LastDiscardCode = 0x89;
        state().OfferedOps = c.offered;
        state().TurnTimeLimit = 9;
        state().TurnCountdownOn = false;
        // Shown beforehand, so that finding them hidden afterwards is the work of the call.
        for (int i = 0; i <= 4; ++i) main().Operation[i].SetVisible(true);
        // Run hands back a reason if the program ends inside the call. The fourteen tiles alike
        // have eleven places where a four can start, against five images, and must come through
        // without that.
        std::optional<std::string> ended = Run([&] { OfferKongChoices(client_); });
        ASSERT_FALSE(ended) << *ended;
        ExpectSent(c.claim.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.claim});
        // A single option is kept in KongOptions[0] and sent at once, so no image may show.
        if (c.options.size() == 1) {
            EXPECT_EQ(state().KongOptions[0], c.options[0]);
            for (int i = 0; i <= 4; ++i) EXPECT_FALSE(main().Gang[i].Visible()) << i;
            continue;
        }
        for (size_t i = 0; i < c.options.size(); ++i) EXPECT_EQ(state().KongOptions[static_cast<long>(i)], c.options[i]) << i;
        // With no option at all this expects five hidden images, yet the claim buttons still go
        // and the countdown still starts, just as with several.
        for (int i = 0; i <= 4; ++i) {
            const bool shown = i < static_cast<int>(c.options.size());
            EXPECT_EQ(main().Gang[i].Visible(), shown) << i;
            if (!shown) continue;
            const TileCode code = state().SeatHands[0].Slots[c.options[static_cast<size_t>(i)]].TileCode;
            EXPECT_TRUE(ShowsPicture(main().Gang[i], PictureId(state().TilePictures[TilePictureIndex(ViewOwnStanding, code)])));
            EXPECT_TRUE(main().Gang[i].Enabled());
        }
        EXPECT_EQ(Buttons(), "-----");
        EXPECT_TRUE(state().TurnCountdownOn);
        EXPECT_EQ(state().CountdownSeconds, 4);
    }
}

}  // namespace
}  // namespace hovk::test
