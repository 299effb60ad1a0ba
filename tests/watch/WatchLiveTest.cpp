// A watched table in play, each message taken through the real decode and dispatch on a table
// the watcher's own new-hand reset prepared: deals and draws laid as standing backs from the
// wall cursors, discards called out, enlarged and laid into their rows, claims announced and
// laid out as melds, kongs and tiles aside, the watched hand's codes kept with its tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Script.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "media/Sound.h"
#include "platform/QtView.h"
#include "platform/SoundDevice.h"
#include "results/ResultWindows.h"
#include "support/PauseWatcher.h"

namespace hovk::test {
namespace {

// Plays a watched table message by message and checks the slots, images, places, pictures,
// stacking and sounds each message leaves. Watch prepares the table and a new hand, then Draw,
// Discard and Claim build the message texts and return the virtual time the client spent on them,
// which is how pauses are measured. What shows only during a pause is seen through AtEveryPause.
// The tests share the client's GameState: seat 0 is the watched one, a dealt run starts at slot 4,
// and the codes in the slots are separate from the images that show them.
std::string Bit(int seat) { return std::to_string(SeatBits[static_cast<size_t>(seat)]); }

struct Cell {
    float width, height;
};

// The own twelve dealt tiles, as the deal message carries them.
const char* const DealWords = "0081 0082 0083 0084 0085 0086 0041 0042 0043 0021 0022 0023";

class WatchLiveTest : public HandsTest {
protected:
    // The loop keeps a pointer to pause_watcher_, a member that is destroyed before the base class
    // and its platform. Clearing the pointer here keeps the loop from reaching a dead object, even
    // when a test stops early.
    ~WatchLiveTest() override { platform_.loop().SetBackend(nullptr); }

    // A watched table at `scale`, its new hand announced by the dealer at the opposite seat
    // and, unless told otherwise, dealt: every seat holds twelve tiles.
    void Watch(float scale = FullScale, bool deal = true) {
        // The table is laid out once per test. Later calls, as in the loops over cases, rely on
        // the new-hand message below to reset it, so a different scale passed on a second call has
        // no effect.
        if (!laid_out_) LayOutTable(scale);
        laid_out_ = true;
        GameState& s = state();
        s.SpectatorMode = True;
        for (int seat = 0; seat < 4; ++seat) {
            // Messages name a seat by its bit, so these have to be set before the first message
            // for it to find its seat.
            s.SeatHands[seat].SeatBit = SeatBits[seat];
            PlayerProfile& voice = s.PlayerProfiles[seat];
            voice.VoiceGroup = "27";
            voice.VoiceVariant = "10";
            voice.Gender = 1;
            voice.VoiceStyle = 3;
        }
        // Sound stays off while the table is prepared. A test of the voices turns it on after
        // Watch and empties the list of calls first.
        s.SoundOn = False;
        main().TimerBong.SetEnabled(false);
        Dispatch("cmd=4 seat=" + Bit(2) + " p0=3 p1=4 p2=2 p3=5");
        // Voice clips that load, so that a call-out leaves the sound on.
        platform_.sound().Open();
        s.VoiceFolder = runtime_.Path() + "/";
        // A clip's name joins the profile values set above, 27, 10, 1 and 3, and a two-digit
        // suffix: v27101301.wav is the chi.
        for (const char* suffix : {"45", "01", "02", "03", "04", "05", "09"})
            std::ofstream(s.VoiceFolder + "v271013" + suffix + ".wav") << "RIFF";
        if (deal) Dispatch(std::string("cmd=1 @16=\"") + DealWords + "\"");
    }

    // One message dispatched; the virtual milliseconds it took.
    int64_t Dispatch(const std::string& fields) {
        // The clock is virtual, so the difference is exact: a discard shown for a second gives
        // 1000, and one on a table being restored gives 0.
        const int64_t start = Now();
        DecodeAndDispatch(fields);
        return Now() - start;
    }
    // The text carries the code in decimal, so 0x31 is written as p3=49.
    int64_t Draw(int seat, int code = 0x31) { return Dispatch("cmd=5 seat=" + Bit(seat) + " p3=" + std::to_string(code)); }
    int64_t Discard(int seat, int code) { return Dispatch("cmd=2 seat=" + Bit(seat) + " p3=" + std::to_string(code)); }
    // A claim broadcast: its tiles travel as Params(1), (3) and (2).
    int64_t Claim(int seat, int op, int t0, int t1, int t2) {
        // The third tile goes out before the second by number: Claim(2, OpChi, 0x22, 0x23, 0x24)
        // writes p1=34, p3=35 and p2=36.
        return Dispatch("cmd=7 seat=" + Bit(seat) + " p0=" + std::to_string(op) + " p1=" + std::to_string(t0) +
                        " p3=" + std::to_string(t1) + " p2=" + std::to_string(t2));
    }

    int64_t Now() { return platform_.clock().NowMs(); }
    SeatHand& Hand(int seat) { return state().SeatHands[seat]; }
    const TileSlot& Slot(int seat, int slot) { return Hand(seat).Slots[slot]; }
    Image& SlotTile(int seat, int slot) { return Tile(Slot(seat, slot).TileImage); }
    // Right after a deal this is slot 4 + 12 - 1 = 15. The run must hold a tile, since with a
    // count of 0 the slot read is the one in front of the run.
    int LastConcealedImage(int seat) { return Slot(seat, Hand(seat).ConcealedStart + Hand(seat).ConcealedCount - 1).TileImage; }

    std::vector<TileCode> WatchedCodes() {
        std::vector<TileCode> codes;
        for (int slot = Hand(0).ConcealedStart; slot < Hand(0).ConcealedStart + Hand(0).ConcealedCount; ++slot)
            codes.push_back(Slot(0, slot).TileCode);
        return codes;
    }
    // Whether every watched concealed tile shows its code's face.
    bool WatchedFacesMatchCodes() {
        // A tile still lying face down counts as a mismatch too, so this fails for a run whose
        // fourteenth tile has just been drawn and stands apart. An empty run passes.
        for (int slot = Hand(0).ConcealedStart; slot < Hand(0).ConcealedStart + Hand(0).ConcealedCount; ++slot)
            if (PictureIndex(Slot(0, slot).TileImage) != TilePictureIndex(ViewOwnStanding, Slot(0, slot).TileCode)) return false;
        return true;
    }

    // Returned by reference so that a test can clear the list. The cast throws if the platform's
    // sound device is not the recording one.
    std::vector<std::string>& SoundCalls() { return dynamic_cast<RecordingSoundDevice&>(platform_.sound()).calls; }
    bool Loaded(const std::string& path) {
        return std::count(SoundCalls().begin(), SoundCalls().end(), "load shared " + path) > 0;
    }

    // Runs `look` at the start of every blocking pause, once the table is brought on screen.
    void AtEveryPause(std::function<void()> look) {
        // A look that captures locals by reference must not outlive them, so the tests set the
        // backend back to null right after the message they watch.
        pause_watcher_.look = std::move(look);
        platform_.loop().SetBackend(&pause_watcher_);
    }

    PauseWatcher pause_watcher_;
};

// ---- Deals and draws ----------------------------------------------------------------------

class WatchedDealTest : public WatchLiveTest, public ::testing::WithParamInterface<float> {};

TEST_P(WatchedDealTest, ADealLaysTwelveStandingBacksPerSeatFromFortyEightFrontImages) {
    const float scale = GetParam();
    Watch(scale, false);
    // Read before the deal, because the deal moves the cursor on by 4 times 12 images, going round
    // at 112.
    const int front = state().WallFront;
    Dispatch(std::string("cmd=1 @16=\"") + DealWords + "\"");
    EXPECT_EQ(state().WallFront, (front + 48) % 112);

    struct Expected {
        Cell cell;
        float dx, dy;  // slot 4 from the hand's anchor
    };
    const bool full = scale == FullScale;
    // The offsets are those of slot 4. The watched seat steps 48 a slot, 4 * 48 = 192, and the
    // opposite seat -36, giving -144. The left seat steps -5 and 17.5, giving -20 and 70. The
    // right seat counts one slot more, 5 * -5 = -25 and 5 * -17.5 = -87.5.
    const Expected expected[4] = {
        {full ? Cell{48, 78} : Cell{38, 61}, full ? 192.0f : 152.0f, 0},
        {full ? Cell{35, 66} : Cell{27, 52}, full ? -20.0f : -15.625f, full ? 70.0f : 54.0f},
        {full ? Cell{36, 50} : Cell{28, 39}, full ? -144.0f : -112.0f, 0},
        {full ? Cell{35, 66} : Cell{27, 52}, full ? -25.0f : -19.53125f, full ? -87.5f : -67.5f},
    };
    // In each pass of six the watched seat first, then right, opposite, left.
    const int pass_order[4] = {0, 3, 2, 1};
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        // The seat's turn within a pass, six images to a turn. The eighth tile of seat 3 (k = 7)
        // is in pass 1 at position 1, so its image is front + 24 + 6 + 1 = front + 31.
        const int position = static_cast<int>(std::find(pass_order, pass_order + 4, seat) - pass_order);
        EXPECT_EQ(Hand(seat).ConcealedCount, 12);
        for (int k = 0; k < 12; ++k) {
            const int pass = k / 6;
            EXPECT_EQ(Slot(seat, 4 + k).TileImage, (front + 24 * pass + 6 * position + k % 6) % 112) << k;
            EXPECT_EQ(Slot(seat, 4 + k).SlotState, SlotConcealed);
        }
        const Image& first = SlotTile(seat, 4);
        EXPECT_FLOAT_EQ(first.Left(), Hand(seat).HandX + expected[seat].dx);
        EXPECT_FLOAT_EQ(first.Top(), Hand(seat).HandY + expected[seat].dy);
        EXPECT_FLOAT_EQ(first.Width(), expected[seat].cell.width);
        EXPECT_FLOAT_EQ(first.Height(), expected[seat].cell.height);
        if (seat != 0) {
            EXPECT_EQ(PictureIndex(first.Index()), StandingBack(static_cast<int16_t>(seat)));
            EXPECT_EQ(Slot(seat, 4).TileCode, 0) << "only the watched seat's codes are known";
        }
    }
    // The dispatcher turns the watched hand face up, sorted.
    EXPECT_EQ(WatchedCodes(), (std::vector<TileCode>{0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x41, 0x42, 0x43, 0x21, 0x22, 0x23}));
    EXPECT_TRUE(WatchedFacesMatchCodes());
}

INSTANTIATE_TEST_SUITE_P(BothScales, WatchedDealTest, ::testing::Values(FullScale, SmallScale),
                         [](const ::testing::TestParamInfo<float>& info) { return info.param == FullScale ? "Full" : "Small"; });

TEST_F(WatchLiveTest, TheFrontCursorWrapsAndADealIgnoresAPendingBackDraw) {
    Watch(FullScale, false);
    state().WallFront = 108;
    // A kong leaves this flag False so that the next draw comes from the back. The deal must take
    // its images from the front regardless and leave the flag True again.
    state().DrawFromFront = False;
    Dispatch(std::string("cmd=1 @16=\"") + DealWords + "\"");
    std::vector<int> own;
    for (int k = 0; k < 6; ++k) own.push_back(Slot(0, 4 + k).TileImage);
    EXPECT_EQ(own, (std::vector<int>{108, 109, 110, 111, 0, 1}));
    // 108 + 48 = 156, less the 112 images of the wall.
    EXPECT_EQ(state().WallFront, 44);
    EXPECT_EQ(state().DrawFromFront, True);
}

TEST_F(WatchLiveTest, ReplacementDrawsWalkTheBackOfTheWallAStackAtATime) {
    Watch();
    state().WallBack = 110;
    // Tiles come off the back in stacks of two, the lower image of a stack first. From 110 that is
    // 110 and 111, then the stack before it, 108 and 109, which leaves the cursor at 106.
    const int expected[] = {110, 111, 108, 109};
    for (const int image : expected) {
        SCOPED_TRACE(image);
        // A draw turns the flag back to True, so it has to be cleared before each replacement.
        state().DrawFromFront = False;
        const int front = state().WallFront;
        Draw(3);
        EXPECT_EQ(LastConcealedImage(3), image);
        EXPECT_EQ(state().WallFront, front);
        EXPECT_EQ(state().DrawFromFront, True);
        // The right seat's back draw lies where a front draw would.
        const int slot = Hand(3).ConcealedStart + Hand(3).ConcealedCount - 1;
        // The drawn tile is the thirteenth and sits in slot 16. The right seat counts from slot +
        // 1, so it lies 85 left of and 297.5 above the hand's anchor.
        EXPECT_FLOAT_EQ(Tile(image).Left(), Hand(3).HandX - 5.0f * (slot + 1));
        EXPECT_FLOAT_EQ(Tile(image).Top(), Hand(3).HandY - (slot + 1) * 17.5f);
        // Brings the run back to twelve, so the next draw lands in slot 16 again.
        Discard(3, 0x31);
    }
    EXPECT_EQ(state().WallBack, 106);
    const int front = state().WallFront;
    Draw(3);
    EXPECT_EQ(LastConcealedImage(3), front) << "the next draw comes from the front again";
}

TEST_F(WatchLiveTest, TheWatchedSeatsDrawnTileStandsApartFromTheBackOrWithASpecialTile) {
    struct Case {
        const char* name;
        TileCode special;
        bool from_back;
        float apart;  // beyond the slot's place on the grid
    };
    const Case cases[] = {
        {"front, no special tile: on its slot", -1, false, 0},
        {"back: half a cell right", -1, true, 24},
        {"front with a special tile: half a cell right", 0x25, false, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch();
        Draw(0, 0x11);  // thirteen: the next tile stays apart, unsorted
        state().SpecialTile = c.special;
        state().DrawFromFront = c.from_back ? False : True;
        // An earlier tile off its grid place, as a sort of the last hand could leave it.
        Image& earlier = SlotTile(0, 6);
        earlier.SetLeft(earlier.Left() + 7);
        const float earlier_left = earlier.Left();
        Draw(0, 0x47);
        EXPECT_EQ(Slot(0, 17).TileCode, 0x47);
        // Slot 17 stands at 17 cells of 48 from the anchor, and the tile set apart half a cell,
        // 24, further.
        EXPECT_FLOAT_EQ(SlotTile(0, 17).Left(), Hand(0).HandX + 17 * 48 + c.apart);
        EXPECT_FLOAT_EQ(SlotTile(0, 17).Top(), Hand(0).HandY);
        // With a special tile set, the draw lays the whole run out again and the nudged tile
        // returns to its cell at 6 * 48. Without one, the earlier tiles are not touched and the 7
        // remains.
        EXPECT_FLOAT_EQ(earlier.Left(), c.special > 0 ? Hand(0).HandX + 6 * 48 : earlier_left);
    }
}

TEST_F(WatchLiveTest, ALeftSeatTileBringsTheWatchedSeatsSpecialTilesAsideInFront) {
    for (const int aside : {1, 0}) {
        SCOPED_TRACE(aside);
        Watch();
        Hand(0).SpecialAsideCount = static_cast<int16_t>(aside);
        // The list is indexed by seat + 4 * row. The tests use rows from 0 on for Red dragons and
        // row 4 for the first special tile, so 4 * 4 is the first special tile of seat 0.
        state().AsideTileImages[4 * 4] = 100;
        Tile(100).ZOrder(1);
        Draw(1);
        const std::vector<int> stacking = TileStacking();
        // With a count of 0 the same image still stands in the list but must stay behind: the
        // count decides what is brought forward, not the entry.
        EXPECT_EQ(stacking[100] > stacking[LastConcealedImage(1)], aside == 1);
    }
}

TEST_F(WatchLiveTest, AFloodOfDrawsToOneSeatRestoresTheLobbyAndEnds) {
    Watch();
    // Nothing is discarded in between, so the run grows until its slots give out. The bound of 40
    // stops the loop should the client not end, and the next check then fails.
    for (int n = 0; n < 40 && !ended_; ++n) Draw(2);
    ASSERT_TRUE(ended_.has_value());
    EXPECT_NE(ended_->find("DealOrDrawTileWatching"), std::string::npos) << *ended_;
    EXPECT_TRUE(Deliver([&] { return LobbyRestored(); }));
}

// ---- Discards -------------------------------------------------------------------------------

TEST_F(WatchLiveTest, TheNinthDiscardOfASeatStartsItsNextRow) {
    struct Case {
        int seat;
        float dx, dy;  // of the ninth discard from the first
        Cell lying, standing;
    };
    const Case cases[] = {
        {0, 0, -32, {36, 50}, {48, 78}},
        {1, 43, 0, {48, 35}, {35, 66}},
        {2, 0, 22, {30, 36}, {37, 50}},
        {3, -43, 0, {48, 35}, {35, 66}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seat " + std::to_string(c.seat));
        Watch();
        const float x0 = Hand(c.seat).DiscardX, y0 = Hand(c.seat).DiscardY;
        std::vector<int> laid;
        for (int n = 0; n < 9; ++n) {
            // Read before the discard, because the image that leaves is the last of the run. That
            // holds for the watched seat too, although 0x81 is its first code: the codes close up
            // over the images that stay.
            const int image = LastConcealedImage(c.seat);
            Discard(c.seat, 0x81);
            laid.push_back(image);
            EXPECT_EQ(state().DiscardImage, image);
        }
        EXPECT_EQ(Hand(c.seat).ConcealedCount, 3);
        EXPECT_EQ(state().LastDiscarder, c.seat);
        const Image& ninth = Tile(laid[8]);
        EXPECT_FLOAT_EQ(ninth.Left(), x0 + c.dx);
        EXPECT_FLOAT_EQ(ninth.Top(), y0 + c.dy);
        EXPECT_FLOAT_EQ(ninth.Width(), c.lying.width);
        EXPECT_FLOAT_EQ(ninth.Height(), c.lying.height);
        EXPECT_EQ(PictureIndex(laid[8]), TilePictureIndex(static_cast<int16_t>(c.seat), 0x81));
        // The place of the newest discard is kept apart from the row's next free place, so that a
        // claim on the tile can give the place back to the row.
        EXPECT_FLOAT_EQ(state().SavedDiscardX, x0 + c.dx);
        EXPECT_FLOAT_EQ(state().SavedDiscardY, y0 + c.dy);
        // The discard itself has the lying size, but the seat's tile size must be back at the
        // standing one, or the next tile drawn would be laid out wrongly.
        EXPECT_EQ(state().SeatTileWidth[c.seat], c.standing.width);
        EXPECT_EQ(state().SeatTileHeight[c.seat], c.standing.height);
        const Image& first = Tile(laid[0]);
        EXPECT_FLOAT_EQ(first.Left(), x0);
        EXPECT_FLOAT_EQ(first.Top(), y0);
    }
}

TEST_F(WatchLiveTest, TheRightSeatsColumnsStackNewerColumnsOverOlderAndCountTheTwentyFifth) {
    Watch();
    std::vector<int> laid;
    auto check_columns = [&](int count) {
        SCOPED_TRACE(count);
        const std::vector<int> at = TileStacking();
        // The list of the right seat's discards holds 24 images, so the stacking is compared for
        // those alone.
        const int listed = std::min(count, 24);
        for (int e = 0; e + 1 < listed; ++e) {
            // Eight tiles make a column. Entries 0 and 1 share one, so the earlier and lower tile
            // is in front, while 7 and 8 are in different columns and the newer 8 is in front.
            if (e / 8 == (e + 1) / 8)
                EXPECT_GT(at[laid[e]], at[laid[e + 1]]) << "within a column the lower tile covers: " << e;
            else
                EXPECT_GT(at[laid[e + 1]], at[laid[e]]) << "a newer column covers the older: " << e;
        }
    };
    for (int n = 1; n <= 25; ++n) {
        Draw(3);
        laid.push_back(LastConcealedImage(3));
        Discard(3, 0x29);
        // Checks when a column has just filled and when the next has just begun, the points where
        // the rule between two tiles changes.
        if (n == 8 || n == 9 || n == 16 || n == 17 || n == 25) check_columns(n);
    }
    EXPECT_EQ(state().RightDiscardCount, 25);
    for (int e = 0; e < 24; ++e) EXPECT_EQ(state().RightDiscardImages[e], laid[static_cast<size_t>(e)]);
    // The twenty-fifth starts a fourth column, behind the rest.
    const std::vector<int> at = TileStacking();
    // Entry 16 begins the third column, and the fourth begins one column width of 43 further left.
    // The tile gets its place and is counted, though the list has no room for it.
    EXPECT_FLOAT_EQ(Tile(laid[24]).Left(), Tile(laid[16]).Left() - 43);
    for (int e = 0; e < 24; ++e) EXPECT_LT(at[laid[24]], at[laid[e]]);
}

TEST_F(WatchLiveTest, OnlyALiveTableShowsTheDiscardEnlargedInTheMiddleForASecond) {
    for (const Flag live : {True, False}) {
        SCOPED_TRACE(live ? "live" : "being restored");
        Watch();
        state().WatchingLive = live;
        std::vector<std::array<float, 4>> at_pause;
        // The image is read now because it has left the run by the time the pause comes.
        const int image = LastConcealedImage(1);
        AtEveryPause([&] {
            const Image& t = Tile(image);
            at_pause.push_back({t.Left(), t.Top(), t.Width(), t.Height()});
        });
        const int64_t took = Discard(1, 0x35);
        platform_.loop().SetBackend(nullptr);
        if (!live) {
            EXPECT_EQ(took, 0);
            EXPECT_TRUE(at_pause.empty());
            continue;
        }
        EXPECT_EQ(took, 1000);
        ASSERT_EQ(at_pause.size(), 1u);
        // The lying size of the left seat, 48 by 35, is enlarged to 57.6 by 42 and centred on a
        // screen of 1024 by 768, so its corner is at 483.2 and 363.
        const float w = 1.2f * 48, h = 1.2f * 35;
        EXPECT_FLOAT_EQ(at_pause[0][2], w);
        EXPECT_FLOAT_EQ(at_pause[0][3], h);
        EXPECT_FLOAT_EQ(at_pause[0][0], (1024 - w) / 2);
        EXPECT_FLOAT_EQ(at_pause[0][1], (768 - h) / 2);
        EXPECT_FLOAT_EQ(Tile(image).Width(), 48) << "laid into its row afterwards";
    }
}

TEST_F(WatchLiveTest, TheDiscardIsCalledOutInTheDiscardersVoiceWhileSoundIsOn) {
    for (const Flag sound : {True, False}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        Watch();
        state().SoundOn = sound;
        SoundCalls().clear();
        Discard(2, 0x85);
        // The clip of tile 0x85 ends in 45. With the sound off it must not even be loaded.
        EXPECT_EQ(Loaded(state().VoiceFolder + "v27101345.wav"), static_cast<bool>(sound));
        EXPECT_EQ(std::count(SoundCalls().begin(), SoundCalls().end(), "volume shared 0") > 0, static_cast<bool>(sound))
            << "full volume";
        EXPECT_EQ(Hand(2).ConcealedCount, 11) << "laid all the same";
    }
}

TEST_F(WatchLiveTest, ADiscardWithoutATileOrWithoutAHandToTakeItFromLaysNothing) {
    Watch();
    Discard(3, 0x22);
    // Taken after a real discard of seat 3, so the two discards that lay nothing can be seen to
    // leave the last laid tile and its discarder alone.
    const int discard_image = state().DiscardImage;
    const float left = Tile(LastConcealedImage(1)).Left();
    Discard(1, 0);
    EXPECT_EQ(state().LastDiscardCode, 0x22) << "tile 0 changes nothing";
    EXPECT_EQ(Hand(1).ConcealedCount, 12);
    EXPECT_EQ(state().LastDiscarder, 3);
    EXPECT_FLOAT_EQ(Tile(LastConcealedImage(1)).Left(), left);

    // With an empty run there is no image to take. The call-out happens before that is found, so
    // it is heard while the table stays as it was.
    Hand(2).ConcealedCount = 0;
    state().SoundOn = True;
    SoundCalls().clear();
    Discard(2, 0x85);
    EXPECT_TRUE(Loaded(state().VoiceFolder + "v27101345.wav")) << "only called out";
    EXPECT_EQ(Hand(2).ConcealedCount, 0);
    EXPECT_EQ(state().LastDiscarder, 3);
    EXPECT_EQ(state().DiscardImage, discard_image);
    EXPECT_FALSE(ended_.has_value());
}

TEST_F(WatchLiveTest, TheWatchedSeatsDiscardTakesItsCodeOutAndTheDrawnTileShows) {
    Watch();
    Draw(0, 0x47);
    Draw(0, 0x48);  // the fourteenth tile stays apart at the end, face down
    EXPECT_EQ(PictureIndex(LastConcealedImage(0)), StandingBack(ViewOwnLying));
    Discard(0, 0x83);
    // 0x47 was sorted in between 0x43 and 0x21 when it was drawn as the thirteenth. 0x48 came
    // fourteenth and keeps the last place after the discard, since the discard turns it up but
    // does not sort.
    const std::vector<TileCode> after = {0x81, 0x82, 0x84, 0x85, 0x86, 0x41, 0x42, 0x43, 0x47, 0x21, 0x22, 0x23, 0x48};
    EXPECT_EQ(WatchedCodes(), after);
    EXPECT_TRUE(WatchedFacesMatchCodes());
    EXPECT_EQ(PictureIndex(state().DiscardImage), TilePictureIndex(ViewOwnLying, 0x83));
    // A code the hand does not hold: the last tile leaves, the server's word being all there is.
    Draw(0, 0x49);
    Discard(0, 0x19);
    EXPECT_EQ(WatchedCodes(), after);
    Draw(3);  // the dispatcher sorts the watched hand again
    EXPECT_EQ(WatchedCodes(), (std::vector<TileCode>{0x81, 0x82, 0x84, 0x85, 0x86, 0x41, 0x42, 0x43, 0x47, 0x48, 0x21, 0x22, 0x23}));
    EXPECT_TRUE(WatchedFacesMatchCodes());
}

TEST_F(WatchLiveTest, WithASpecialTileTheWatchedHandStillShowsEveryFaceAfterADraw) {
    Watch();
    state().SpecialTile = 0x27;
    struct Step {
        const char* name;
        int seat, code;
    };
    const Step steps[] = {
        {"another seat draws", 3, 0},
        {"the watched seat draws a tile that sorts to the end", 0, 0x29},
        {"the watched seat discards", 0, -0x81},
        {"the watched seat draws a tile that sorts into the middle", 0, 0x84},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A negative step code stands for a discard of its positive value, and 0 for a draw by
        // another seat, whose tile code does not matter to the watched hand.
        if (step.code < 0)
            Discard(step.seat, -step.code);
        else
            Draw(step.seat, step.code == 0 ? 0x12 : step.code);
        // A run of 14, 11 or 8 tiles holds a drawn tile that is still face down, so its faces are
        // not compared. The steps here give 12, 13, 12 and 13 tiles, so each of them is checked.
        if ((Hand(0).ConcealedCount + 1) % 3 != 0) {
            EXPECT_TRUE(WatchedFacesMatchCodes());
        }
    }
}

TEST_F(WatchLiveTest, TheFaceUpWallTileStaysInFrontOfEveryDiscard) {
    Watch();
    state().ShownWallImage = 100;
    // Sent to the back first, so that being in front afterwards is the work of the discard.
    Tile(100).ZOrder(1);
    for (int seat = 0; seat < 4; ++seat) {
        Discard(seat, 0x81);
        const std::vector<int> at = TileStacking();
        EXPECT_EQ(*std::max_element(at.begin(), at.end()), at[100]) << seat;
    }
}

// ---- Claims ------------------------------------------------------------------------------------

TEST_F(WatchLiveTest, AnotherSeatsClaimIsAnnouncedForTwoSecondsWithItsWordAndVoice) {
    struct Case {
        const char* name;
        int seat, op, tile;
        int word;            // resource id shown; 0 none
        const char* suffix;  // of the voice clip; empty none
    };
    // Word and voice are chosen separately. Kongs have three different words but one clip, 03. An
    // added kong of 0x15 or of the special tile is a tile laid aside instead, which clears the
    // word and uses clip 04 or 05.
    const Case cases[] = {
        {"chi, left", 1, OpChi, 0x23, 183, "01"},
        {"peng, opposite", 2, OpPeng, 0x23, 184, "02"},
        {"exposed kong, right", 3, OpExposedKong, 0x23, 185, "03"},
        {"concealed kong, left", 1, OpConcealedKong, 0x23, 186, "03"},
        {"added kong", 2, OpAddedKong, 0x23, 189, "03"},
        {"a Red dragon laid aside: no such word", 3, OpAddedKong, 0x15, 0, "04"},
        {"the special tile laid aside: no such word", 1, OpAddedKong, 0x25, 0, "05"},
        {"hu", 2, OpHu, 0x23, 190, "09"},
        {"a code of no claim above 1: the bubble keeps the last word", 3, 2, 0x23, 185, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch();
        GameState& s = state();
        Discard((c.seat + 3) % 4, c.tile);
        s.WatchingLive = True;
        s.SpecialTile = 0x25;
        s.SoundOn = True;
        // The last claim's word still stands in the word image.
        main().Words.SetPicture(ResourcePicture(185));
        SoundCalls().clear();
        // The watched seat has no bubble, so seats 1 to 3 use bubbles 0 to 2.
        Image& bubble = main().Speak[c.seat - 1];
        bool bubble_shown = false, word_shown = false;
        Picture word;
        float bubble_left = 0, bubble_top = 0;
        AtEveryPause([&] {
            bubble_shown = bubble.Visible();
            word_shown = main().Words.Visible();
            word = main().Words.GetPicture();
            bubble_left = bubble.Left();
            bubble_top = bubble.Top();
        });
        const int64_t took = Claim(c.seat, c.op, c.tile, c.tile, c.tile);
        platform_.loop().SetBackend(nullptr);
        EXPECT_EQ(took, 2000);
        EXPECT_TRUE(bubble_shown);
        EXPECT_TRUE(word_shown);
        EXPECT_EQ(word, c.word ? ResourcePicture(static_cast<int16_t>(c.word)) : Picture{});
        const Image& portrait = main().Tou[2];
        // The side bubbles have fixed places, but the opposite one hangs on that player's
        // portrait, four fifths of the way across it.
        const float lefts[3] = {8, portrait.Left() + 0.8f * portrait.Width(), 936};
        const float tops[3] = {280, 110, 280};
        EXPECT_FLOAT_EQ(bubble_left, lefts[c.seat - 1]);
        EXPECT_FLOAT_EQ(bubble_top, tops[c.seat - 1]);
        EXPECT_FALSE(bubble.Visible());
        EXPECT_FALSE(main().Words.Visible());
        const std::string clip = std::string(c.suffix).empty() ? "" : s.VoiceFolder + "v27101" + std::to_string(3) + c.suffix + ".wav";
        if (clip.empty()) {
            EXPECT_TRUE(SoundCalls().empty());
        } else {
            EXPECT_TRUE(Loaded(clip)) << clip;
        }
        EXPECT_FALSE(ended_.has_value());
    }
}

TEST_F(WatchLiveTest, OwnPendingAndCodeLessClaimsAnnounceNothing) {
    struct Case {
        const char* name;
        int seat, op;
        Flag live;
        int64_t pause;
    };
    // Two kinds of silence differ in time. The own claim and the claim on a table being restored
    // skip the announcement with its pause, while a pass or code 0 goes through it with nothing to
    // show and still takes 2000.
    const Case cases[] = {
        {"the watched player's own peng", 0, OpPeng, True, 0},
        {"a peng while the table is restored", 2, OpPeng, False, 0},
        {"a pass: nothing shown, the pause all the same", 3, OpPass, True, 2000},
        {"a claim code of 0", 1, 0, True, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch();
        state().WatchingLive = c.live;
        Discard((c.seat + 1) % 4, 0x23);
        // Turned on after the discard and followed by a clear, so a sound found later can come
        // only from the claim.
        state().SoundOn = True;
        SoundCalls().clear();
        bool shown = false;
        AtEveryPause([&] {
            // Added up over the pauses, so something shown during an early one is not lost if a
            // later one finds it gone.
            for (int k = 0; k < 3; ++k) shown = shown || main().Speak[k].Visible();
            shown = shown || main().Words.Visible();
        });
        EXPECT_EQ(Claim(c.seat, c.op, 0x23, 0x23, 0x23), c.pause);
        platform_.loop().SetBackend(nullptr);
        EXPECT_FALSE(shown);
        EXPECT_TRUE(SoundCalls().empty());
    }
}

TEST_F(WatchLiveTest, TheFirstWinOfTheHandMarksTheNamesOnce) {
    Watch();
    Claim(3, OpHu, 0x23, 0x23, 0x23);
    EXPECT_EQ(state().WinnerSeat, 3);
    ScoreForm& score = Score(client_);
    EXPECT_FALSE(score.Visible());
    for (int s = 0; s < 4; ++s) EXPECT_EQ(score.ID[s].ForeColor(), s == 3 ? RGB(255, 0, 0) : RGB(0, 255, 0)) << s;
    // A second hu in the same hand must change neither the winner nor the colours: seat 3 stays
    // red and the others green.
    Claim(1, OpHu, 0x23, 0x23, 0x23);
    EXPECT_EQ(state().WinnerSeat, 3);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(score.ID[s].ForeColor(), s == 3 ? RGB(255, 0, 0) : RGB(0, 255, 0)) << s;
}

// ---- Melds and tiles aside ---------------------------------------------------------------------

TEST_F(WatchLiveTest, APengTakesTheRunsHeadAndTheDiscardAndPutsTheDiscardersRowBack) {
    Watch();
    const float row_x = Hand(3).DiscardX, row_y = Hand(3).DiscardY;
    Discard(3, 0x23);
    const int discard = state().DiscardImage;
    // Another seat's tiles are unknown, so a peng takes the first two images of the run whatever
    // they are. They are noted here because the claim moves the slots.
    const int head0 = Slot(1, 4).TileImage, head1 = Slot(1, 5).TileImage, third = Slot(1, 6).TileImage;
    Claim(1, OpPeng, 0x23, 0x23, 0x23);
    EXPECT_EQ(Hand(3).DiscardX, row_x);
    EXPECT_EQ(Hand(3).DiscardY, row_y);
    // The claimed tile leaves the right seat's list as well, so the seat's next discard takes its
    // place in the row again.
    EXPECT_EQ(state().RightDiscardCount, 0);
    const int images[3] = {head0, head1, discard};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The left seat's first meld fills slots 2 to 4, where the watched seat uses 1 to 3.
        EXPECT_EQ(Slot(1, 2 + k).TileImage, images[k]);
        EXPECT_EQ(Slot(1, 2 + k).SlotState, SlotPeng);
        EXPECT_EQ(Slot(1, 2 + k).TileCode, 0x23);
        const Image& t = Tile(images[k]);
        EXPECT_FLOAT_EQ(t.Left(), Hand(1).HandX - 5.0f * (2 + k));
        EXPECT_FLOAT_EQ(t.Top(), Hand(1).HandY + (2 + k) * 18.0f);
        EXPECT_FLOAT_EQ(t.Width(), 45);
        EXPECT_FLOAT_EQ(t.Height(), 35);
        EXPECT_EQ(PictureIndex(images[k]), TilePictureIndex(ViewLeft, 0x23));
    }
    // Twelve less the two that joined the discard. The run now covers slots 7 to 16.
    EXPECT_EQ(Hand(1).ConcealedCount, 10);
    EXPECT_EQ(Hand(1).ConcealedStart, 7);
    EXPECT_EQ(Hand(1).MeldEnd, 7);
    // The third tile went to the end of the run and stands in the row there.
    EXPECT_EQ(LastConcealedImage(1), third);
    // Slot 16 of the left seat stands 16 * 5 = 80 to the left of and 16 * 17.5 = 280 below the
    // anchor.
    EXPECT_FLOAT_EQ(Tile(third).Left(), Hand(1).HandX - 5.0f * 16);
    EXPECT_FLOAT_EQ(Tile(third).Top(), Hand(1).HandY + 16 * 17.5f);
    EXPECT_FLOAT_EQ(Tile(third).Width(), 35);
    // Each tile of the left row covers the one above it.
    const std::vector<int> at = TileStacking();
    for (int slot = 7; slot < 16; ++slot) EXPECT_LT(at[Slot(1, slot).TileImage], at[Slot(1, slot + 1).TileImage]) << slot;
}

TEST_F(WatchLiveTest, AChiKeepsTheStatesItsSlotsWereCopiedWith) {
    Watch();
    Discard(3, 0x24);
    Claim(2, OpChi, 0x22, 0x23, 0x24);
    // A peng marks its slots as SlotPeng, but a chi leaves them as SlotConcealed, so code that
    // looks for melds cannot recognise a chi by its slot state.
    for (int slot = 2; slot <= 4; ++slot) EXPECT_EQ(Slot(2, slot).SlotState, SlotConcealed) << slot;
    EXPECT_EQ(PictureIndex(Slot(2, 4).TileImage), TilePictureIndex(ViewOpposite, 0x24));
    EXPECT_FLOAT_EQ(SlotTile(2, 3).Left(), Hand(2).HandX - 3 * 34.0f);
}

TEST_F(WatchLiveTest, AConcealedKongLiesFaceDownForOthersAndFaceUpForTheWatchedPlayer) {
    for (const int seat : {3, 0}) {
        SCOPED_TRACE(seat);
        Watch(FullScale, false);
        // Three 0x84 are dealt to the watched seat, so that with the tile drawn next it really
        // holds all four codes that the kong takes out.
        Dispatch("cmd=1 @16=\"0084 0084 0084 0081 0082 0083 0041 0042 0043 0021 0022 0023\"");
        Draw(seat, 0x84);
        const int fourth = LastConcealedImage(seat);
        Claim(seat, OpConcealedKong, 0x84, 0x84, 0x84);
        EXPECT_EQ(state().DrawFromFront, False);
        // Thirteen tiles less four. The run still starts at 7, because three slots hold the meld
        // and the fourth tile lies on top without a slot there.
        EXPECT_EQ(Hand(seat).ConcealedCount, 9);
        EXPECT_EQ(Hand(seat).ConcealedStart, 7);
        // The last of the kong's three slots: 1 to 3 for the watched seat, 2 to 4 for the right
        // one.
        const int me = seat == 0 ? 3 : 4;
        const int16_t face = seat == 0 ? TilePictureIndex(ViewOwnLying, 0x84) : LyingBack(static_cast<int16_t>(seat));
        for (int slot = me - 2; slot <= me; ++slot) EXPECT_EQ(PictureIndex(Slot(seat, slot).TileImage), face) << slot;
        EXPECT_EQ(PictureIndex(fourth), face);
        EXPECT_FLOAT_EQ(Tile(fourth).Top(), SlotTile(seat, me - 1).Top() - 18);
        EXPECT_FLOAT_EQ(Tile(fourth).Left(), SlotTile(seat, me - 1).Left());
        if (seat == 0) {
            // The kong's four codes left the watched run; the rest show their faces.
            EXPECT_EQ(WatchedCodes(), (std::vector<TileCode>{0x81, 0x82, 0x83, 0x41, 0x42, 0x43, 0x21, 0x22, 0x23}));
            EXPECT_TRUE(WatchedFacesMatchCodes());
        }
        // The replacement comes from the back of the wall.
        const int back = state().WallBack;
        Draw(seat, 0x11);
        EXPECT_EQ(LastConcealedImage(seat), back);
    }
}

TEST_F(WatchLiveTest, AnAddedKongWithoutItsPengOnlyParksTheTile) {
    Watch();
    Draw(2);
    const int tile = LastConcealedImage(2);
    const float left = Tile(tile).Left(), top = Tile(tile).Top();
    // Seat 2 has no peng of 0x31 to add to. The tile still leaves the run, goes into slot 2 and
    // takes the meld size of 34 by 40, but it is neither moved nor turned up, and the next draw
    // comes from the back as after any kong.
    Claim(2, OpAddedKong, 0x31, 0x31, 0x31);
    EXPECT_EQ(Hand(2).ConcealedCount, 12);
    EXPECT_EQ(Slot(2, 2).TileImage, tile);
    EXPECT_FLOAT_EQ(Tile(tile).Left(), left);
    EXPECT_FLOAT_EQ(Tile(tile).Top(), top);
    EXPECT_FLOAT_EQ(Tile(tile).Width(), 34);
    EXPECT_FLOAT_EQ(Tile(tile).Height(), 40);
    EXPECT_EQ(PictureIndex(tile), StandingBack(ViewOpposite));
    EXPECT_EQ(state().DrawFromFront, False);
}

TEST_F(WatchLiveTest, TheFourthTileGoesOverTheMiddleOfAPeng) {
    struct Case {
        int seat;
        int first;  // the peng's first slot
    };
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 2}, Case{3, 2}}) {
        SCOPED_TRACE(c.seat);
        Watch();
        Discard((c.seat + 3) % 4, 0x42);
        Claim(c.seat, OpPeng, 0x42, 0x42, 0x42);
        // The peng left one tile more than the run keeps between turns, so the seat discards
        // before it draws the fourth tile.
        Discard(c.seat, 0x81);
        Draw(c.seat, 0x42);
        const int fourth = LastConcealedImage(c.seat);
        Claim(c.seat, OpAddedKong, 0x42, 0x42, 0x42);
        const Image& middle = SlotTile(c.seat, c.first + 1);
        EXPECT_EQ(PictureIndex(fourth), TilePictureIndex(static_cast<int16_t>(c.seat), 0x42));
        EXPECT_FLOAT_EQ(Tile(fourth).Left(), middle.Left());
        // The fourth tile lies 17 above the middle one at the two side seats and 18 at the other
        // two.
        EXPECT_FLOAT_EQ(Tile(fourth).Top(), middle.Top() - (c.seat == 1 || c.seat == 3 ? 17 : 18));
        // The slots keep the state of the peng after the kong has been added, so the state alone
        // does not tell a kong from a peng.
        EXPECT_EQ(Slot(c.seat, c.first).SlotState, SlotPeng);
        if (c.seat == 0) {
            const std::vector<TileCode> codes = WatchedCodes();
            // The dealt 0x42 went into the peng and the drawn one onto it, so a code left in the
            // run would mean that an image and its code had parted.
            EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x42), 0);
            EXPECT_TRUE(WatchedFacesMatchCodes());
        }
    }
}

TEST_F(WatchLiveTest, TilesLaidAsideStackUpBesideTheHand) {
    Watch();
    std::vector<int> reds;
    for (int n = 0; n < 3; ++n) {
        Draw(3, 0x15);
        reds.push_back(LastConcealedImage(3));
        Claim(3, OpAddedKong, 0x15, 0x15, 0x15);
    }
    EXPECT_EQ(Hand(3).RedAsideCount, 3);
    // Row 2 of the list, the third tile laid aside by seat 3: index 3 + 4 * 2 = 11.
    EXPECT_EQ(state().AsideTileImages[3 + 4 * 2], reds[2]);
    EXPECT_EQ(Slot(3, 0).TileImage, reds[0]) << "the first Red dragon is recorded in slot 0";
    // Each tile laid aside goes 18 above the one before, so the third is 36 above the first.
    EXPECT_FLOAT_EQ(Tile(reds[2]).Top(), Tile(reds[0]).Top() - 36);
    EXPECT_FLOAT_EQ(Tile(reds[0]).Left(), Hand(3).HandX - 10);
    EXPECT_EQ(PictureIndex(reds[2]), TilePictureIndex(ViewRight, 0x15));
    const std::vector<int> at = TileStacking();
    EXPECT_GT(at[reds[2]], at[LastConcealedImage(3)]) << "the right seat's tiles aside cover its hand";

    state().SpecialTile = 0x25;
    Draw(0, 0x25);
    // The run fills slots 4 to 15, and 0x25 sorts behind 0x23, so the drawn tile is found in slot
    // 16.
    const int special = Slot(0, 16).TileImage;
    Claim(0, OpAddedKong, 0x25, 0x25, 0x25);
    EXPECT_EQ(Hand(0).SpecialAsideCount, 1);
    EXPECT_EQ(state().AsideTileImages[4 * 4], special);
    EXPECT_FLOAT_EQ(Tile(special).Left(), Hand(0).HandX + 45 - 2);
    EXPECT_FLOAT_EQ(Tile(special).Top(), Hand(0).HandY);
    EXPECT_EQ(PictureIndex(special), TilePictureIndex(ViewOwnLying, 0x25));
}

TEST_F(WatchLiveTest, AWinOrAnUnknownClaimOnlyRestacksTheSideRows) {
    // Neither code takes a tile: 3 belongs to no claim here and a win leaves the hand as it lies.
    // The restacking of the side rows still runs after both.
    for (const int op : {int{OpHu}, 3}) {
        SCOPED_TRACE(op);
        Watch();
        // A left row stacked the wrong way round.
        for (int slot = 4; slot < 16; ++slot) SlotTile(1, slot).ZOrder(1);
        const SeatHand before = Hand(1);
        Claim(1, op, 0x23, 0x23, 0x23);
        EXPECT_EQ(Hand(1).ConcealedCount, before.ConcealedCount);
        EXPECT_EQ(Hand(1).MeldEnd, before.MeldEnd);
        EXPECT_TRUE(Hand(1).Slots == before.Slots);
        const std::vector<int> at = TileStacking();
        for (int slot = 4; slot < 15; ++slot) EXPECT_LT(at[Slot(1, slot).TileImage], at[Slot(1, slot + 1).TileImage]) << slot;
    }
}

TEST_F(WatchLiveTest, TheWatchedSeatsChiTakesItsOwnCodesIntoTheMeld) {
    Watch();
    Discard(1, 0x44);
    // Unlike another seat's meld, this one must take the tiles by code: 0x42 and 0x43 leave the
    // middle of the run, and 0x44 is the discard.
    Claim(0, OpChi, 0x42, 0x43, 0x44);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(PictureIndex(Slot(0, 1 + k).TileImage), TilePictureIndex(ViewOwnLying, 0x42 + k)) << k;
        EXPECT_FLOAT_EQ(SlotTile(0, 1 + k).Left(), Hand(0).HandX + (1 + k) * 43.0f);
        EXPECT_FLOAT_EQ(SlotTile(0, 1 + k).Height(), 56);
    }
    EXPECT_EQ(Slot(0, 1).TileCode, 0x42);
    EXPECT_EQ(Slot(0, 2).TileCode, 0x43);
    std::vector<TileCode> left = WatchedCodes();
    // The remaining order is not part of this check, so the codes are sorted by plain number,
    // which puts 0x21 first and not 0x81 as in the hand.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<TileCode>{0x21, 0x22, 0x23, 0x41, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86}));
    EXPECT_TRUE(WatchedFacesMatchCodes());
    Discard(0, 0x41);
    left = WatchedCodes();
    EXPECT_EQ(std::count(left.begin(), left.end(), 0x41), 0);
    EXPECT_TRUE(WatchedFacesMatchCodes());
}

// ---- The watched table's script ---------------------------------------------------------------

// The table server's watching script whole, each message as the heartbeat would take it: the
// restore, the restored hand played out live and a new hand. It plays through without ending
// the client, the claims leave the melds they name, every discard and every other seat's claim
// holds the table, and a picture of the table after each hand is written beside the test
// program for a person (WatchLiveTest-played.png, WatchLiveTest-new-hand.png).
TEST_F(WatchLiveTest, TheWatchedTablesScriptPlaysThroughLive) {
    QtView view(client_.forms);  // the Qt application the pictures need
    ApplyLayoutPictures(main());
    LayOutTable(FullScale);
    laid_out_ = true;
    state().SpectatorMode = True;
    state().SoundOn = False;
    state().PlayerProfiles[0].UserId = 5001;
    main().TimerBong.SetEnabled(false);
    main().Show();
    const tools::Script script = tools::ReadScript(std::string(HOVK_TOOL_SCRIPTS) + "/watch-hand.script");
    int64_t paused = 0;
    for (const WireMessage& message : tools::SentMessages(script)) {
        // Looked at before the message is dispatched, because the new hand clears the table that
        // the restored one left.
        if (message[WireOffset::Command] == CmdNewHand) {
            // The restored hand has been played out: the opposite seat's added kong stands on
            // the peng after its restored chi, the left seat's concealed kong after its chi
            // lies face down.
            EXPECT_EQ(Slot(2, 5).SlotState, SlotPeng);
            EXPECT_EQ(Slot(2, 5).TileCode, 0x23);
            EXPECT_EQ(PictureIndex(Slot(1, 6).TileImage), LyingBack(ViewLeft));
            EXPECT_EQ(state().WinnerSeat, 2);
            EXPECT_TRUE(RenderFormToPng(main(), "WatchLiveTest-played.png"));
            EXPECT_TRUE(WatchedFacesMatchCodes()) << "with the restore's special tile set";
        }
        const int64_t start = Now();
        DecodeAndDispatch(message);
        const int command = message[WireOffset::Command];
        // Only discards and claims are added up, so time taken by the restore or a deal does not
        // count. The sum expected after the loop is 27000.
        if (command == CmdDiscard || command == CmdClaim) paused += Now() - start;
        // Stops at the first message that ended the client and prints its reason, since the
        // messages after it would run on a closed table.
        ASSERT_FALSE(ended_.has_value()) << *ended_;
    }
    // Seventeen discards of a second, five announced claims of two; the watched player's own
    // peng holds nothing.
    EXPECT_EQ(paused, 17 * 1000 + 5 * 2000);
    EXPECT_EQ(Slot(0, 1).TileCode, 0x42);
    EXPECT_EQ(Slot(0, 3).SlotState, SlotPeng);
    EXPECT_TRUE(WatchedFacesMatchCodes());
    EXPECT_TRUE(RenderFormToPng(main(), "WatchLiveTest-new-hand.png"));
    std::printf("screenshots: WatchLiveTest-played.png WatchLiveTest-new-hand.png\n");
    main().Hide();
}

}  // namespace
}  // namespace hovk::test
