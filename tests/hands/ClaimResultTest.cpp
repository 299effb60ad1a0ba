// A confirmed claim's announcement and the win: bubble and claim word places on both layouts,
// the claim words and voices, the win's voice variants, the first winner, the own winning tile,
// and the end of the program on a run-time error in the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hands/ClaimResult.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "platform/SoundDevice.h"
#include "results/ResultWindows.h"

namespace hovk::test {
namespace {

constexpr Color Red = RGB(255, 0, 0), Black = RGB(0, 0, 0), Blue = RGB(0, 0, 255);
// The image of the discard standing in the middle, and its code.
constexpr int16_t MiddleImage = 110;
constexpr TileCode MiddleCode = 0x25;

// Each test follows one path: Hand lays out a fresh table, the test changes what its case needs,
// Claim runs ApplyClaimResult inside Run, and the checks read state(), the window's controls and
// the recorded sound calls. Loops call Hand again for every case, so one claim's bubbles, winner
// and sounds don't count for the next. Changes to the table therefore belong after Hand.
class ClaimResultTest : public HandsTest {
protected:
    // A table at `scale` with a dealt hand of 13 at every seat and a discard in the middle;
    // every player speaks in the voice v27 10 1 3.
    void Hand(float scale = FullScale) {
        NewTable(scale);
        for (int seat = 0; seat < 4; ++seat) {
            SeatHand& hand = state().SeatHands[seat];
            hand.ConcealedCount = 13;
            for (int k = 0; k < 13; ++k) {
                // Gives every seat its own block of image numbers: 8 to 20 for seat 0, 34 to 46,
                // 60 to 72 and 86 to 98 for the others. None overlaps another or reaches
                // MiddleImage, so moving one tile can't disturb a second one.
                const auto image = static_cast<int16_t>(8 + 26 * seat + k);
                // Only the own seat's tiles carry codes, running 0x41 to 0x49 and then again from
                // 0x41 to 0x44; the other seats' tiles have code 0.
                hand.Slots[hand.ConcealedStart + k] = {SlotConcealed, static_cast<int16_t>(seat == 0 ? 0x41 + k % 9 : 0), image};
                Tile(image).Move(200.0f + 48 * k, 600, 48, 78);
            }
            PlayerProfile& player = state().PlayerProfiles[seat];
            player.VoiceGroup = "27";
            player.VoiceVariant = "10";
            player.Gender = 1;
            player.VoiceStyle = 3;
        }
        state().DiscardImage = state().MiddleTileImage = MiddleImage;
        state().LastDiscardCode = state().MiddleTileCode = MiddleCode;
        Tile(MiddleImage).Move(494, 359, 36, 50);
        state().SoundOn = True;
        // Cleared last, so that Voices() reports only what the claim itself loads.
        SoundCalls().clear();
    }

    // The claim `op` of `seat` on the discard in the middle; the reason when it ended the program.
    std::optional<std::string> Claim(int16_t op, int seat, int16_t extra = 0) {
        FixedTable<int16_t, 3> tiles;
        tiles.fill(MiddleCode);
        // The claimant goes in as its entry in SeatBits, not as the seat index the tests use. An
        // empty result means ApplyClaimResult ran to its end, which is why the tests assert false
        // on it.
        return Run([&] { ApplyClaimResult(client_, op, SeatBits[seat], tiles, extra); });
    }

    // Returns the recorder's own list by reference, so clear() on the result really empties it.
    // The cast throws std::bad_cast if the platform's sound device is not the recording one.
    std::vector<std::string>& SoundCalls() { return dynamic_cast<RecordingSoundDevice&>(platform_.sound()).calls; }
    // The voice clips loaded, as "voice<channel> <file name after the folder>".
    std::vector<std::string> Voices() {
        std::vector<std::string> voices;
        const std::string prefix = "load voice";
        for (const std::string& call : SoundCalls()) {
            // rfind from position 0 matches only at the start of the call, so this is a prefix
            // test that skips every other kind of sound call.
            if (call.rfind(prefix, 0) != 0) continue;
            // The channel number lies between the prefix and the next blank. In "load voice2 "
            // followed by a path, the prefix is 10 characters long, the blank is at 11, the
            // channel is "2" and the path starts at 12.
            const size_t blank = call.find(' ', prefix.size());
            std::string file = call.substr(blank + 1);
            if (file.rfind(state().VoiceFolder, 0) == 0) file = file.substr(state().VoiceFolder.size());
            voices.push_back("voice" + call.substr(prefix.size(), blank - prefix.size()) + " " + file);
        }
        return voices;
    }

    bool AnyBubbleShown() {
        // Both arrays hold the three other seats at index seat - 1; the own seat has no bubble to
        // look at.
        for (int i = 0; i < 3; ++i)
            if (main().Speak[i].Visible() || main().tsSpeak[i].Visible()) return true;
        return false;
    }
};

// ---- Bubbles, claim words and cells on both layouts -------------------------------------------

class ClaimBubbleTest : public ClaimResultTest, public ::testing::WithParamInterface<float> {};

TEST_P(ClaimBubbleTest, AnotherSeatsBubbleStandsOnItsSideWithTheClaimWordOverIt) {
    const float scale = GetParam();
    const bool full = scale == FullScale;
    struct Case {
        const char* name;
        int seat;
        // Places are listed for both layouts because not all of them simply scale: 8 becomes 6.25
        // and 110 becomes 85.9375, a factor of 0.78125, but the left seat's top goes from 330 to
        // 268.75, where that factor would give about 257.8.
        float left_full, top_full, left_small, top_small;
        float width;
    };
    // The opposite bubble hangs from its portrait: Tou(2) at 350 x scale, 70 x scale wide.
    const Case cases[] = {
        {"left", 1, 8, 330, 6.25f, 268.75f, 81},
        {"opposite", 2, 356, 110, 267.1875f, 85.9375f, 81},
        {"right", 3, 936, 280, 731.25f, 218.75f, 83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand(scale);
        // With bubbles at index seat - 1, this index and the next line's cover the two seats that
        // aren't claiming, one each. For seat 1 they are 1 and 2, so seat 2 shows a penalty bubble
        // and seat 3 a claim bubble, and the claim has to hide both.
        main().tsSpeak[c.seat % 3].SetVisible(true);  // another seat's penalty bubble
        main().Speak[(c.seat + 1) % 3].SetVisible(true);  // another seat's claim bubble
        // The bubble's own 114 x 114 picture from the window design, as start-up gives it.
        const Picture design = LayoutPicture("MainForm.Speak(" + std::to_string(c.seat - 1) + ")");
        // Without a real picture here, the later comparison could succeed on two empty ones.
        ASSERT_TRUE(design);
        main().Speak[c.seat - 1].SetPicture(design);

        ASSERT_FALSE(Claim(OpHu, c.seat));

        const Image& bubble = main().Speak[c.seat - 1];
        EXPECT_TRUE(bubble.Visible());
        EXPECT_FLOAT_EQ(bubble.Left(), full ? c.left_full : c.left_small);
        EXPECT_FLOAT_EQ(bubble.Top(), full ? c.top_full : c.top_small);
        EXPECT_EQ(bubble.GetPicture(), design);
        EXPECT_EQ(bubble.Width(), c.width) << "the design size on both layouts, whatever the picture's";
        EXPECT_EQ(bubble.Height(), 81);
        const Image& word = main().Words;
        EXPECT_TRUE(word.Visible());
        // The word's offset is a share of the bubble's size: 0.17 of the width, so 13.77 for 81
        // and 14.11 for 83, and 0.24 of the height 81, which is 19.44. The tolerance absorbs float
        // rounding.
        EXPECT_NEAR(word.Left() - bubble.Left(), c.width == 83 ? 14.11 : 13.77, 1e-3);
        EXPECT_NEAR(word.Top() - bubble.Top(), 19.44, 1e-3);
        EXPECT_EQ(word.Width(), 49);
        EXPECT_EQ(word.Height(), 49);
        EXPECT_EQ(word.GetPicture(), ResourcePicture(190));
        // The word over the bubble, both in front of everything but a restacked side column.
        const std::vector<Control*> order = main().Pic1.PaintOrder();
        const auto word_at = std::find(order.begin(), order.end(), &word);
        // The word must not be first in the order, or there would be no element before it to
        // compare with the bubble.
        ASSERT_NE(word_at, order.begin());
        EXPECT_EQ(*(word_at - 1), &bubble);
        EXPECT_TRUE(std::all_of(word_at + 1, order.end(), [](Control* c) {
            return c->GetLayer() == Layer::Windowed || c->Name() == "MJ_Image";
        }));

        EXPECT_EQ(state().BubbleTimerOn, True);
        EXPECT_EQ(state().BubbleTicks, 0);
        // The seat is kept as the index into Speak, one less than the seat number.
        EXPECT_EQ(state().BubbleSeat, c.seat - 1);
        for (int other = 1; other <= 3; ++other) {
            if (other == c.seat) continue;
            EXPECT_FALSE(main().Speak[other - 1].Visible()) << "claim bubble of seat " << other;
            EXPECT_FALSE(main().tsSpeak[other - 1].Visible()) << "penalty bubble of seat " << other;
        }
    }
}

TEST_P(ClaimBubbleTest, EveryClaimSetsTheMeldCellsOfAllSeats) {
    Hand(GetParam());
    // A pass is enough to show this, since it lays out no tiles: the cell sizes are set regardless
    // of what the claim does.
    ASSERT_FALSE(Claim(OpPass, 2));
    const bool full = GetParam() == FullScale;
    // The small sizes are the full ones times 0.78125, rounded to the nearest whole number: 45
    // gives 35.16 and so 35, 34 gives 26.56 and so 27, 60 gives 46.9 and so 47.
    const std::vector<int16_t> widths = full ? std::vector<int16_t>{45, 45, 34, 45} : std::vector<int16_t>{35, 35, 27, 35};
    const std::vector<int16_t> heights = full ? std::vector<int16_t>{60, 35, 40, 35} : std::vector<int16_t>{47, 27, 31, 27};
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(state().SeatTileWidth[seat], widths[static_cast<size_t>(seat)]) << "seat " << seat;
        EXPECT_EQ(state().SeatTileHeight[seat], heights[static_cast<size_t>(seat)]) << "seat " << seat;
    }
}

// The generator names the two runs in words because GoogleTest accepts only letters, digits and
// underscores in a parameter's test name, which rules out a printed fraction.
INSTANTIATE_TEST_SUITE_P(BothLayouts, ClaimBubbleTest, ::testing::Values(FullScale, SmallScale),
                         [](const ::testing::TestParamInfo<float>& info) { return info.param == FullScale ? "Full" : "Small"; });

TEST_F(ClaimResultTest, TheOppositeBubbleFollowsItsPortrait) {
    Hand();
    // Moving the portrait from 350 to 400 must move the bubble from 356 to 406. The offset of 6
    // stays, so the place is worked out from the portrait at the time of the claim.
    main().Tou[2].SetLeft(400);
    ASSERT_FALSE(Claim(OpHu, 2));
    EXPECT_FLOAT_EQ(main().Speak[1].Left(), 406);
}

// ---- Announcements ------------------------------------------------------------------------------

TEST_F(ClaimResultTest, EachClaimCodeHasItsWordAndItsVoiceInTheClaimantsChannel) {
    struct Case {
        const char* name;
        int16_t op;
        int word;  // resource id
        const char* voice;
    };
    // The clip name joins the voice set in Hand with a two-digit claim number: 27, 10, 1, 3 and 01
    // give v27101301. The three kongs share number 03 but each has its own word picture.
    const Case cases[] = {
        {"chi", OpChi, 183, "v27101301.wav"},
        {"peng", OpPeng, 184, "v27101302.wav"},
        {"exposed kong", OpExposedKong, 185, "v27101303.wav"},
        {"concealed kong", OpConcealedKong, 186, "v27101303.wav"},
        {"added kong", OpAddedKong, 189, "v27101303.wav"},
        {"hu", OpHu, 190, "v27101309.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        ASSERT_FALSE(Claim(c.op, 2));
        EXPECT_EQ(main().Words.GetPicture(), ResourcePicture(static_cast<int16_t>(c.word)));
        // Comparing the whole list also proves that exactly one clip was loaded, and on the
        // channel numbered like the claimant's seat.
        EXPECT_EQ(Voices(), std::vector<std::string>{std::string("voice2 ") + c.voice});
    }
}

TEST_F(ClaimResultTest, WithSoundOffNoVoiceIsPlayedButTheWordStillShows) {
    Hand();
    // Must follow Hand, which switches the sound on.
    state().SoundOn = False;
    ASSERT_FALSE(Claim(OpHu, 3));
    EXPECT_TRUE(Voices().empty());
    EXPECT_EQ(main().Words.GetPicture(), ResourcePicture(190));
}

TEST_F(ClaimResultTest, TheWinsVoiceVariantComesFromBytes14And15) {
    struct Case {
        const char* name;
        uint8_t b14, b15;
        const char* voice;
    };
    // A variant adds two more digits to the plain win clip. Byte 15 picks it, and byte 14 matters
    // only in some rows: 20 gives 03 when byte 14 is 1 and 02 otherwise, while 16 gives 01 with a
    // 1 and no variant with a 0. The rows at 24, 30 and 255 all give 06.
    const Case cases[] = {
        {"1 and 16", 1, 16, "v2710130901.wav"},
        {"not 1 and 20", 0, 20, "v2710130902.wav"},
        {"1 and 20", 1, 20, "v2710130903.wav"},
        {"any and 18", 1, 18, "v2710130904.wav"},
        {"any and 22", 9, 22, "v2710130905.wav"},
        {"any and 24", 0, 24, "v2710130906.wav"},
        {"1 and 30", 1, 30, "v2710130906.wav"},
        {"any and 255", 200, 255, "v2710130906.wav"},
        {"0 and 16: no variant", 0, 16, "v27101309.wav"},
        {"1 and 17: no variant", 1, 17, "v27101309.wav"},
        {"1 and 0: no variant", 1, 0, "v27101309.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        // The two bytes are not arguments of the claim; ApplyClaimResult takes them from the
        // message held in the state, so they are written there directly.
        state().CurrentMessage[14] = c.b14;
        state().CurrentMessage[15] = c.b15;
        ASSERT_FALSE(Claim(OpHu, 1));
        EXPECT_EQ(Voices(), std::vector<std::string>{std::string("voice1 ") + c.voice});
    }
}

TEST_F(ClaimResultTest, AnOwnClaimShowsNoBubbleOrWordButIsVoicedOnChannel0) {
    Hand();
    // A picture other than the win's 190, so that an unwanted change would show.
    main().Words.SetPicture(ResourcePicture(183));
    state().SeatHands[0].ConcealedCount = 14;  // a self-drawn win: nothing moves

    ASSERT_FALSE(Claim(OpHu, 0));

    EXPECT_FALSE(AnyBubbleShown());
    EXPECT_FALSE(main().Words.Visible());
    EXPECT_EQ(main().Words.GetPicture(), ResourcePicture(183)) << "the word keeps its picture";
    EXPECT_EQ(state().BubbleTimerOn, False);
    EXPECT_EQ(Voices(), std::vector<std::string>{"voice0 v27101309.wav"});
}

TEST_F(ClaimResultTest, ACodeOutsideTheSixLaysNothingOutAndPlaysNothing) {
    struct Case {
        const char* name;
        int16_t op;
        bool bubble;  // a code above 1 still shows the bubble with the previous word
    };
    const Case cases[] = {
        {"0", 0, false}, {"pass", OpPass, false}, {"2", 2, true},          {"3", 3, true},
        {"chi-ting", OpChiTing, true}, {"127", 127, true}, {"255", 255, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        main().Words.SetPicture(ResourcePicture(184));
        // Leftover bubbles of seats 1 and 3. The claimant is seat 2, whose bubble is Speak[1], so
        // these two must vanish even for codes that show no bubble of their own.
        main().Speak[0].SetVisible(true);
        main().tsSpeak[2].SetVisible(true);
        // A copy taken before the claim, so the slots and meld ends can be compared by value
        // afterwards.
        const SeatHands hands_before = state().SeatHands;
        const float left_before = Tile(MiddleImage).Left();

        ASSERT_FALSE(Claim(c.op, 2));

        EXPECT_TRUE(Voices().empty());
        EXPECT_EQ(main().Speak[1].Visible(), c.bubble);
        EXPECT_EQ(main().Words.Visible(), c.bubble);
        EXPECT_EQ(main().Words.GetPicture(), ResourcePicture(184));
        EXPECT_EQ(state().BubbleTimerOn, True) << "the timer restarts for any code";
        // Set even for 0 and a pass, where no bubble is shown.
        EXPECT_EQ(state().BubbleSeat, 1);
        EXPECT_FALSE(main().Speak[0].Visible());
        EXPECT_FALSE(main().tsSpeak[2].Visible());
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(state().SeatHands[seat].Slots, hands_before[seat].Slots) << "seat " << seat;
            EXPECT_EQ(state().SeatHands[seat].MeldEnd, hands_before[seat].MeldEnd) << "seat " << seat;
        }
        EXPECT_EQ(Tile(MiddleImage).Left(), left_before);
        // -1 stands for no winner yet.
        EXPECT_EQ(state().WinnerSeat, -1);
    }
}

// ---- The win ------------------------------------------------------------------------------------

TEST_F(ClaimResultTest, TheFirstWinColoursTheResultNamesAndASecondChangesNothing) {
    Hand();
    ASSERT_FALSE(Claim(OpHu, 2));
    ASSERT_EQ(state().WinnerSeat, 2);
    ScoreForm& score = Score(client_);
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        EXPECT_EQ(score.ID[seat].ForeColor(), seat == 2 ? Blue : Red);
        EXPECT_EQ(score.State(seat).ForeColor(), seat == 2 ? Blue : Black);
    }

    // The own seat also wins on the same discard: announced, nothing else.
    SoundCalls().clear();
    // Taken after the first win. With 13 tiles the own hand would normally draw the discard to
    // itself, so an unchanged place shows that the earlier winner blocks the layout.
    const float left = Tile(MiddleImage).Left(), top = Tile(MiddleImage).Top();
    ASSERT_FALSE(Claim(OpHu, 0));
    EXPECT_EQ(Voices(), std::vector<std::string>{"voice0 v27101309.wav"});
    EXPECT_EQ(state().WinnerSeat, 2);
    EXPECT_EQ(score.ID[2].ForeColor(), Blue);
    EXPECT_EQ(score.ID[0].ForeColor(), Red);
    EXPECT_EQ(score.State(0).ForeColor(), Black);
    EXPECT_EQ(Tile(MiddleImage).Left(), left);
    EXPECT_EQ(Tile(MiddleImage).Top(), top);
}

class OwnWinTest : public ClaimResultTest, public ::testing::WithParamInterface<float> {};

TEST_P(OwnWinTest, AnOwnWinOnAClaimedDiscardLaysItBesideTheHandAtTheStandingSize) {
    const bool full = GetParam() == FullScale;
    const float width = full ? 48 : 38, height = full ? 78 : 61;
    struct Case {
        const char* name;
        int16_t count, kong_adjust;
        bool moved;
    };
    // What decides is the tile count less the kong adjustment: 13 means the winning tile is still
    // in the middle and has to move, 14 means it is already in the hand. So 15 less 1 counts as
    // self-drawn, and 14 less 1 as claimed.
    const Case cases[] = {
        {"13 tiles: the claimed discard", 13, 0, true},
        {"14 tiles: self-drawn", 14, 0, false},
        {"15 tiles after a kong without a tile: self-drawn", 15, 1, false},
        {"14 tiles after a kong without a tile: the claimed discard", 14, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hand(GetParam());
        SeatHand& own = state().SeatHands[0];
        own.ConcealedCount = c.count;
        own.HandY = 640;
        // The row's last tile gets image 30, which no dealt hand uses, and a known place. The
        // discard is expected to its right, at 700 + 48 = 748 on the full layout and 700 + 38 =
        // 738 on the small one.
        own.Slots[own.ConcealedStart + c.count - 1].TileImage = 30;
        Tile(30).Move(700, 640, 48, 78);
        state().KongAdjust[0] = c.kong_adjust;
        const float left = Tile(MiddleImage).Left();

        ASSERT_FALSE(Claim(OpHu, 0));

        EXPECT_EQ(state().WinnerSeat, 0);
        EXPECT_EQ(Score(client_).ID[0].ForeColor(), Blue);
        EXPECT_EQ(Score(client_).ID[1].ForeColor(), Red);
        // The own seat's cell takes the standing size on any own win here, self-drawn ones
        // included, although only a claimed discard is resized to it.
        EXPECT_EQ(state().SeatTileWidth[0], width);
        EXPECT_EQ(state().SeatTileHeight[0], height);
        if (c.moved) {
            EXPECT_EQ(Tile(MiddleImage).Left(), 700 + width);
            EXPECT_EQ(Tile(MiddleImage).Top(), 640);
            EXPECT_EQ(Tile(MiddleImage).Width(), width);
            EXPECT_EQ(Tile(MiddleImage).Height(), height);
            EXPECT_EQ(PictureIndex(MiddleImage), TilePictureIndex(ViewOwnLying, MiddleCode));
        } else {
            EXPECT_EQ(Tile(MiddleImage).Left(), left);
            // 36 is the width Hand gave the discard, so it was neither moved nor resized.
            EXPECT_EQ(Tile(MiddleImage).Width(), 36);
        }
        state().KongAdjust[0] = 0;
    }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, OwnWinTest, ::testing::Values(FullScale, SmallScale),
                         [](const ::testing::TestParamInfo<float>& info) { return info.param == FullScale ? "Full" : "Small"; });

// ---- Run-time errors ----------------------------------------------------------------------------

TEST_F(ClaimResultTest, ARunTimeErrorInTheLayoutRestoresTheLobbyAndEnds) {
    // Each case damages one value of an otherwise valid table, after Hand has built it, so the
    // error arises inside the claim's layout and not during the set-up.
    const SpoiltClaim cases[] = {
        {"an own win on a claim with nothing in the middle", 0, OpHu,
         [](GameState& s) { s.DiscardImage = -1; }},
        {"a left seat's win with its row running beyond the last slot", 1, OpHu,
         [](GameState& s) { s.SeatHands[1].ConcealedStart = 12; }},
        {"a right seat's claim with an empty slot in its row", 3, OpHu,
         [](GameState& s) { s.SeatHands[3].Slots[9].TileImage = -1; }},
    };
    for (const SpoiltClaim& c : cases) {
        SCOPED_TRACE(c.name);
        Hand();
        // Emptied after Hand, so that only the commands issued while the program ends are checked.
        lobby_.system_commands.clear();
        c.spoil(state());

        const auto ended = Claim(c.op, c.seat);

        // A fatal failure inside the helper would only leave the helper. The macro stops this test
        // as well, before the next line reads the reason out of an optional that may be empty.
        ASSERT_NO_FATAL_FAILURE(ExpectEndedAndLobbyRestored(ended));
        EXPECT_NE(ended->find("ApplyClaimResult"), std::string::npos) << *ended;
        // The announcement came first.
        EXPECT_FALSE(Voices().empty());
    }
}

}  // namespace
}  // namespace hovk::test
