// The hand-flow handlers, each message taken through the real decode and dispatch: the deal and
// the draws with the own hand's sorting, the discard broadcast with its penalty bubble and ting
// declaration, the claim broadcast handed on, and the seat names' plug-in calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "media/Sound.h"
#include "platform/SoundDevice.h"
#include "support/RecordingPlugin.h"

namespace hovk::test {
namespace {

// Feeds deal, draw, discard, claim and seat-name messages to the client as strings of fields and
// checks what they leave in its state, its pictures and the recorded sound and plug-in calls.
// Seats are counted from the own one (0 own, 1 left, 2 opposite, 3 right) and turned into the bit
// that a message carries. Play runs 0, 3, 2, 1, and the expectations for the deal and the penalty
// bubble rest on that order. Many tests first set a field to a value the handler has to change, so
// that a leftover cannot pass for its work.
std::string Bit(int seat) { return std::to_string(SeatBits[static_cast<size_t>(seat)]); }

// OwnHand writes from the fixed slot 4 while OwnCodes reads from ConcealedStart, so the two agree
// only as long as a new table starts the concealed tiles at slot 4.
class HandFlowTest : public HandsTest {
protected:
    void SetUp() override { NewTable(); }

    // The list comes back by reference so that a test can empty it just before the message it is
    // about. The cast to a reference throws std::bad_cast if the platform holds another kind of
    // sound device.
    std::vector<std::string>& SoundCalls() { return dynamic_cast<RecordingSoundDevice&>(platform_.sound()).calls; }
    // Compares the whole call line, so the path has to match exactly and a file loaded by another
    // kind of call is not counted.
    long Loads(const std::string& path) {
        return std::count(SoundCalls().begin(), SoundCalls().end(), "load shared " + path);
    }

    // Gives the codes in slot order without sorting them, which is what lets the tests see whether
    // the handler sorted the hand.
    std::vector<TileCode> OwnCodes() {
        const SeatHand& own = state().SeatHands[0];
        std::vector<TileCode> codes;
        for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot)
            codes.push_back(own.Slots[slot].TileCode);
        return codes;
    }

    // The own hand holds `codes` from slot 4 on images 40, 41, ...
    void OwnHand(const std::vector<TileCode>& codes) {
        SeatHand& own = state().SeatHands[0];
        // Only the count and the slots in use are set; slots past the new count keep what they
        // held, and OwnCodes does not read them.
        own.ConcealedCount = static_cast<int16_t>(codes.size());
        for (size_t i = 0; i < codes.size(); ++i)
            own.Slots[4 + static_cast<long>(i)] = {SlotConcealed, codes[i], static_cast<int16_t>(40 + i)};
    }
};

// Dots first, then characters, bamboo, honours, flowers; each by rank.
bool InTableOrder(const std::vector<TileCode>& codes) {
    // Suits compare by descending flag and ranks by ascending number, so 0x81, 0x87, 0x42, 0x23 is
    // in order and 0x42, 0x81 is not. Two equal tiles pass in either order, since neither comes
    // before the other.
    return std::is_sorted(codes.begin(), codes.end(), [](TileCode a, TileCode b) {
        return TileSuitFlag(a) != TileSuitFlag(b) ? TileSuitFlag(a) > TileSuitFlag(b) : TileRank(a) < TileRank(b);
    });
}

// The message carries twelve codes, all for the own seat; for the other seats the test looks at
// counts and images only. The second round, with sound off, must deal the same hand and load no
// deal sound.
TEST_F(HandFlowTest, ADealGivesTwelveTilesToEverySeatAndShowsTheOwnSortedWithNineDealSounds) {
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        NewTable();
        state().SoundOn = sound ? True : False;
        // A known wall front fixes each image number below: eight groups of six tiles take images
        // 20 to 67 and leave the front at 68.
        state().WallFront = 20;
        SoundCalls().clear();
        // The high byte of a word is no part of its tile.
        DecodeAndDispatch("cmd=1 @16=\"8011 0023 0045 0087 0029 0042 0081 0015 0024 0046 0088 0025\"");
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(state().SeatHands[seat].ConcealedCount, 12) << seat;
        // The first word, 8011, counts as tile 0x11 and ends up next to last, after the three
        // higher suits.
        EXPECT_EQ(OwnCodes(), (std::vector<TileCode>{0x81, 0x87, 0x88, 0x42, 0x45, 0x46, 0x23, 0x24, 0x25, 0x29, 0x11, 0x15}));
        // In the order of play: the own seat's six, then the right seat's, the opposite's, the left's.
        EXPECT_EQ(state().SeatHands[0].Slots[4].TileImage, 20);
        EXPECT_EQ(state().SeatHands[3].Slots[4].TileImage, 26);
        EXPECT_EQ(state().SeatHands[2].Slots[4].TileImage, 32);
        EXPECT_EQ(state().SeatHands[1].Slots[4].TileImage, 38);
        // The own seat's second six start at slot 4 + 6 = 10, and their images follow the 24 tiles
        // of the first round: 20 + 24 = 44.
        EXPECT_EQ(state().SeatHands[0].Slots[10].TileImage, 44);
        EXPECT_EQ(state().WallFront, 68);
        // Sorting moves the codes between slots while the images stay put (slot 4 still has image
        // 20), so each image has to be repainted to match the code now in its slot.
        for (int slot = 4; slot < 16; ++slot) {
            const TileSlot& tile = state().SeatHands[0].Slots[slot];
            EXPECT_EQ(PictureIndex(tile.TileImage), TilePictureIndex(ViewOwnStanding, tile.TileCode)) << slot;
        }
        // Once, then before each of the eight hand-overs.
        EXPECT_EQ(Loads(state().SoundFiles[SoundDeal]), sound ? 9 : 0);
    }
}

TEST_F(HandFlowTest, AfterADrawTheOwnHandIsSortedUnlessItIsTheOwnTurnToDiscard) {
    const std::vector<TileCode> unsorted = {0x29, 0x81, 0x15, 0x42, 0x23, 0x87, 0x11, 0x45, 0x88, 0x24, 0x46, 0x25, 0x82, 0x83};
    struct Case {
        const char* name;
        int own_count;  // before the draw
        int drawer;
        bool sorted;
    };
    // What counts is the size of the own hand after the draw: 14, 13, 12, 14 and 11 in these
    // cases. The hand is sorted at 13 and 12 and left as it was at 14 and 11, whoever drew.
    const Case cases[] = {
        {"the own seat draws its fourteenth: it stays at the end", 13, 0, false},
        {"the right seat draws while the own seat holds 13", 13, 3, true},
        {"the own seat draws its twelfth after a chi", 11, 0, true},
        {"the left seat draws while the own seat holds 14", 14, 1, false},
        {"the opposite seat draws while the own seat holds 11", 11, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        // Keeps the wall front clear of images 40 to 53, which OwnHand can give to the tiles
        // already held.
        state().WallFront = 60;
        state().ReadyCountdownOn = true;
        OwnHand({unsorted.begin(), unsorted.begin() + c.own_count});
        const std::vector<TileCode> before = OwnCodes();
        DecodeAndDispatch("cmd=5 seat=" + Bit(c.drawer) + " p3=0x31");
        EXPECT_FALSE(state().ReadyCountdownOn);
        // The expected hand is the old one with the drawn 0x31 at its end, or the old one
        // unchanged when another seat drew.
        std::vector<TileCode> held = before;
        if (c.drawer == 0) held.push_back(0x31);
        EXPECT_EQ(OwnCodes().size(), held.size());
        if (c.sorted) {
            EXPECT_TRUE(InTableOrder(OwnCodes()));
            // Being in table order does not show that no tile was lost or doubled, so both hands
            // are also put in plain numeric order and compared tile by tile.
            std::sort(held.begin(), held.end());
            std::vector<TileCode> now = OwnCodes();
            std::sort(now.begin(), now.end());
            EXPECT_EQ(now, held);
        } else {
            EXPECT_EQ(OwnCodes(), held);
        }
    }
}

TEST_F(HandFlowTest, APenaltyBubbleShowsBesideTheSeatTheServerNames) {
    struct Case {
        const char* name;
        int discarder;
        int where;   // Params(0)
        int bubble;  // seat of the bubble, 0 none
    };
    // A value of 3 means the seat that plays after the discarder, so 3 gives 2, 2 gives 1 and 1
    // gives 0; a value of 4 means the discarder. The own seat has no bubble, which is why two
    // different cases end in 0.
    const Case cases[] = {
        {"at the seat after the right seat: the opposite", 3, 3, 2},
        {"at the seat after the opposite seat: the left", 2, 3, 1},
        {"at the seat after the left seat: the own, no bubble", 1, 3, 0},
        {"at the left seat itself", 1, 4, 1},
        {"at the right seat itself", 3, 4, 3},
        {"at the own seat itself: no bubble", 0, 4, 0},
        {"any other value: no bubble", 2, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        // The bubbles start hidden and the opposite seat's Speak image starts visible, so both
        // changes can only come from the message.
        for (int i = 0; i < 3; ++i) main().tsSpeak[i].SetVisible(false);
        main().Speak[1].SetVisible(true);
        state().BubbleTimerOn = False;
        state().BubbleSeat = 0;
        DecodeAndDispatch("cmd=2 seat=" + Bit(c.discarder) + " p0=" + std::to_string(c.where));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(main().tsSpeak[i].Visible(), c.bubble == i + 1) << i;
        EXPECT_EQ(state().BubbleTimerOn, c.bubble ? True : False);
        if (c.bubble == 0) continue;
        const Image& bubble = main().tsSpeak[c.bubble - 1];
        // BubbleSeat counts from 0, one less than the seat number, so the left seat's bubble
        // leaves the same 0 the test had set; there the timer flag is what shows that the handler
        // ran.
        EXPECT_EQ(state().BubbleSeat, c.bubble - 1);
        EXPECT_EQ(state().BubbleTicks, 0);
        EXPECT_EQ(bubble.GetPicture(), ResourcePicture(static_cast<int16_t>(418 + c.bubble - 1)));
        const Image& portrait = main().Tou[2];
        // The side bubbles stand at fixed places, while the opposite one hangs on that seat's
        // portrait, four fifths of the way across it.
        const float left = c.bubble == 1 ? 8 : c.bubble == 2 ? portrait.Left() + 0.8f * portrait.Width() : 936;
        EXPECT_EQ(bubble.Left(), left);
        EXPECT_EQ(bubble.Top(), c.bubble == 2 ? 110 : 280);
        if (c.bubble == 2) {
            EXPECT_FALSE(main().Speak[1].Visible());
        }
    }
}

TEST_F(HandFlowTest, ATingDeclarationMarksTheSeatAndLaysAnotherSeatsHandFaceDown) {
    // Thirteen standing tiles of `seat` on images 70.., as a deal leaves them.
    auto standing_hand = [&](int seat) {
        // Code 0 stands for a tile whose face the client has not been told, so the test can only
        // judge these tiles by their image, place and size.
        SeatHand& hand = state().SeatHands[seat];
        hand.ConcealedCount = 13;
        for (int k = 0; k < 13; ++k) {
            hand.Slots[4 + k] = {SlotConcealed, 0, static_cast<int16_t>(70 + k)};
            Tile(70 + k).Move(300.0f + 10 * k, 100, 35, 66);
        }
    };
    struct Case {
        const char* name;
        int seat;
        float spread;  // pixels between neighbouring backs beyond where the tiles stood
        int width, height;
    };
    const Case cases[] = {{"left", 1, 0, 45, 35}, {"opposite", 2, 2, 34, 40}, {"right", 3, 0, 45, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        // -1 means that no seat has declared yet; the handler names a seat only while it finds
        // this value.
        state().FirstTingSeat = -1;
        state().SoundOn = True;
        SoundCalls().clear();
        state().PlayerProfiles[c.seat] = PlayerProfile{};
        state().PlayerProfiles[c.seat].VoiceGroup = "27";
        state().PlayerProfiles[c.seat].VoiceVariant = "20";
        state().PlayerProfiles[c.seat].VoiceStyle = 2;
        standing_hand(c.seat);
        DecodeAndDispatch("cmd=2 seat=" + Bit(c.seat) + " p1=1");
        EXPECT_EQ(state().FirstTingSeat, c.seat);
        EXPECT_TRUE(main().imgTing[c.seat].Visible());
        EXPECT_EQ(Loads(state().VoiceFolder + "v27200204.wav"), 1);
        EXPECT_EQ(main().Words.GetPicture(), ResourcePicture(182));
        for (int k = 0; k < 13; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(PictureIndex(70 + k), LyingBack(static_cast<int16_t>(c.seat)));
            // Backs of the opposite seat move apart by 2 pixels more for each tile: the last one,
            // k = 12, goes from 420 to 444. Side seats keep their places and only change size.
            EXPECT_EQ(Tile(70 + k).Left(), 300.0f + 10 * k + c.spread * k);
            EXPECT_EQ(Tile(70 + k).Top(), 100);
            EXPECT_EQ(Tile(70 + k).Width(), c.width);
            EXPECT_EQ(Tile(70 + k).Height(), c.height);
        }
    }
    // A second declaration in the hand leaves the first seat named.
    state().FirstTingSeat = -1;
    standing_hand(3);
    DecodeAndDispatch("cmd=2 seat=" + Bit(3) + " p1=1");
    EXPECT_EQ(state().FirstTingSeat, 3);
    DecodeAndDispatch("cmd=2 seat=" + Bit(1) + " p1=1");
    EXPECT_EQ(state().FirstTingSeat, 3);
}

TEST_F(HandFlowTest, AnOwnTingShowsTheBaoTileInTheWallOnceOneIsSet) {
    // With -1 there is no bao tile to show: the wall image must keep its back, yet the own seat is
    // still marked as having seen it.
    for (const TileCode bao : {TileCode{0x16}, TileCode{-1}}) {
        SCOPED_TRACE(bao);
        NewTable();
        state().BaoTile = bao;
        state().BaoWallSlot = 50;
        PaintTile(client_, 50, LyingBack(ViewLeft));
        const size_t words_picture_before = main().Words.GetPicture() != nullptr;
        DecodeAndDispatch("cmd=2 seat=" + Bit(0) + " p1=1 p3=0x25");
        EXPECT_EQ(PictureIndex(50), bao > 0 ? TilePictureIndex(ViewOwnStanding, bao) : LyingBack(ViewLeft));
        EXPECT_EQ(state().BaoRevealedToOwn, True);
        EXPECT_TRUE(main().imgTing[0].Visible());
        // Compares only whether there is a picture, not which one; an own declaration must not
        // bring up the picture that another seat's does.
        EXPECT_EQ(main().Words.GetPicture() != nullptr, static_cast<bool>(words_picture_before));
        EXPECT_EQ(state().LastDiscardCode, 0x25);
    }
}

TEST_F(HandFlowTest, TheClaimBroadcastHandsItsTilesInWireOrderAndItsExtraByteOn) {
    DecodeAndDispatch("cmd=7 seat=" + Bit(2) + " p0=16 p1=0x25 p2=0x27 p3=0x26 @17=03");
    EXPECT_EQ(state().ClaimantSeat, 2);
    // The three tiles are taken in the order p1, p3, p2, so 0x25, 0x27, 0x26 in the fields become
    // 0x25, 0x26, 0x27. Byte 17 is the extra value.
    EXPECT_EQ(state().ClaimTiles[0], 0x25);
    EXPECT_EQ(state().ClaimTiles[1], 0x26);
    EXPECT_EQ(state().ClaimTiles[2], 0x27);
    EXPECT_EQ(state().ReceivedClaimExtra, 3);

    state().SpectatorMode = True;  // the watching view shows claims its own way
    DecodeAndDispatch("cmd=7 seat=" + Bit(3) + " p0=8 p1=0x31 p2=0x31 p3=0x31 @17=09");
    // The values of the first claim must survive: while watching, the second message may not reach
    // the fields used in play.
    EXPECT_EQ(state().ClaimantSeat, 2);
    EXPECT_EQ(state().ReceivedClaimExtra, 3);
}

TEST_F(HandFlowTest, AFullSetOfSeatNamesHasThePluginForgetTheOtherSeats) {
    for (const PluginState plugin_state : {PluginState::Running, PluginState::Off}) {
        SCOPED_TRACE(static_cast<int>(plugin_state));
        auto plugin = std::make_unique<RecordingPlugin>();
        // The reference is taken before the pointer is moved into the state; it stays good because
        // the move hands over ownership and leaves the object where it is.
        RecordingPlugin& recorded = *plugin;
        state().PropPluginObject = std::move(plugin);
        state().PropPluginState = plugin_state;
        state().SeatNamesComplete = False;
        DecodeAndDispatch("cmd=3 seat=1 text@16=\"Lee\"");
        EXPECT_EQ(state().SeatNamesComplete, True) << "from the first name of the set";
        EXPECT_TRUE(recorded.calls.empty());
        // The set is full after four name messages, whichever seats they name: here seat bit 1
        // comes once and seat bit 2 three times. Only then are seats 1 to 3 cleared, and seat 0
        // never is.
        for (const char* name : {"b", "c", "d"}) DecodeAndDispatch(std::string("cmd=3 seat=2 text@16=") + name);
        const std::vector<std::string> told = {"ClearUser(1)", "ClearUser(2)", "ClearUser(3)"};
        EXPECT_EQ(recorded.calls, plugin_state == PluginState::Running ? told : std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace hovk::test
