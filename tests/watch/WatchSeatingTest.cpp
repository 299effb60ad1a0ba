// Seating a watched table from its four stored profiles: who sits where around the watched
// player, the dealer and the wall cursors, the panels and the result windows' names, the
// voices, and what happens when the watched player is not among the four.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "media/PictureResources.h"
#include "results/ResultWindows.h"
#include "watch/WatchTestSupport.h"

namespace hovk::test {
namespace {

class WatchSeatingTest : public WatchTest {
protected:
    void SetUp() override { Watch(); }

    // Profiles at server seats 1, 2, 4 and 8 in that order, the watched one at `watched_byte`
    // (or nowhere for 0), each named after its seat bit.
    void SeatFour(int watched_byte, int watched_bit) {
        for (int bit : {1, 2, 4, 8}) {
            const bool watched = bit == watched_bit;
            Dispatch(ProfileFields(watched ? watched_byte : bit, watched ? WatchedId : 6000 + bit, "p" + std::to_string(bit)));
        }
    }
};

TEST_F(WatchSeatingTest, TheWatchedPlayerSitsAtTheBottomAndTheOthersInTheServersOrder) {
    struct Case {
        const char* name;
        int watched;
        std::array<int, 4> bits;  // by position: watched, left (previous), opposite, right (next)
    };
    const Case cases[] = {
        {"watched 1", 1, {1, 8, 4, 2}},
        {"watched 2", 2, {2, 1, 8, 4}},
        {"watched 4", 4, {4, 2, 1, 8}},
        {"watched 8", 8, {8, 4, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch();
        WatchTable(c.watched, 1, 1, 0x11, 0x21);
        SeatFour(c.watched, c.watched);
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE(p);
            const std::string who = "p" + std::to_string(c.bits[p]);
            EXPECT_EQ(Hand(p).SeatBit, c.bits[p]);
            EXPECT_EQ(Hand(p).AccountName, who);
            EXPECT_EQ(state().PlayerProfiles[p].DisplayName, who + "-name");
            EXPECT_EQ(main().Nid[p].Caption(), "[" + who + "-title] " + who + "-name");
        }
        EXPECT_EQ(state().PlayerProfiles[0].UserId, WatchedId);
    }
}

// Without the watched player among the four, or with a seat byte that names no seat, nobody
// is moved: the dealer, the walls and the panels follow the seats as they were.
TEST_F(WatchSeatingTest, AWatchedPlayerWithoutAServerSeatSeatsNobody) {
    struct Case {
        const char* name;
        int watched_byte;
    };
    const Case cases[] = {{"not among the four", -1}, {"seat byte 0", 0}, {"seat byte 6", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch();
        WatchTable(8, 3, 4, 0x11, 0x21);
        for (int bit : {1, 2, 4, 8}) {
            const bool watched = bit == 2 && c.watched_byte >= 0;
            Dispatch(ProfileFields(watched ? c.watched_byte : bit, watched ? WatchedId : 6000 + bit, "p" + std::to_string(bit)));
        }
        // The seats HandsTest gave: own 2, left 1, opposite 8, right 4; the profiles untouched.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(Hand(p).SeatBit, SeatBits[p]);
        EXPECT_EQ(state().PlayerProfiles[1].DisplayName, "");
        EXPECT_EQ(state().PlayerProfiles[0].UserId, WatchedId);
        EXPECT_EQ(Hand(2).IsDealer, -1) << "the dealer by the seats as they were";
        EXPECT_EQ(state().WallFront, 14);
        EXPECT_EQ(state().WallBack, 12);
    }
}

TEST_F(WatchSeatingTest, TheDealersPlaceAndTheDiceGiveTheWallCursors) {
    struct Case {
        const char* name;
        int dealer_bit;  // with the watched player at server seat 2: own 2, left 1, opposite 8, right 4
        int die0, die1;
        int dealer_position;
        int16_t front, back;
    };
    const Case cases[] = {
        {"own seat deals, 3 and 4", 2, 3, 4, 0, 82, 80},
        {"right seat deals, 6 and 6", 4, 6, 6, 3, 92, 90},
        {"a first die of 200", 2, 200, 3, 0, 80, 78},
        {"a first die of 14 takes the sum below 0", 2, 14, 0, 0, 106, 104},
        {"high bits of the dealer's byte do not count", 0x14, 6, 6, 3, 92, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watch();
        WatchTable(c.dealer_bit, c.die0, c.die1, 0x11, 0x21);
        SeatStandardTable();
        for (int p = 0; p < 4; ++p) EXPECT_EQ(Hand(p).IsDealer, p == c.dealer_position ? -1 : 0) << p;
        EXPECT_EQ(state().WallFront, c.front);
        EXPECT_EQ(state().WallBack, c.back);
    }
}

TEST_F(WatchSeatingTest, EveryPanelAndTheResultWindowsNamesComeFromTheSeatedProfiles) {
    WatchTable(2, 1, 1, 0x11, 0x21);
    Dispatch(ProfileFields(1, 5002, "left", 0, "w5"));
    Dispatch(ProfileFields(2, WatchedId, "watched", 1, "m3"));
    Dispatch(ProfileFields(8, 5003, "opposite", 2, "m7"));
    Dispatch(ProfileFields(4, 5004, "right", 0, "w10"));
    const std::array<const char*, 4> who = {"watched", "left", "opposite", "right"};
    const std::array<int, 4> portrait = {2, 14, 6, 19};
    const std::array<int, 4> voice_style = {3, 2, 3, 2};  // 2 for women, 3 for anyone else
    ScoreForm& score = Score(client_);
    HeroForm& hero = Hero(client_);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(who[p]);
        const std::string name = std::string(who[p]) + "-name";
        const Picture expected = ResourcePicture(PictureId(state().AvatarPictures[portrait[p]]));
        EXPECT_EQ(main().Nid[p].Caption(), "[" + std::string(who[p]) + "-title] " + name);
        EXPECT_EQ(main().Cash[p].Caption(), "1200金币");
        EXPECT_EQ(main().Level[p].Caption(), std::string(who[p]) + "-level");
        EXPECT_EQ(main().Tou[p].GetPicture(), expected);
        EXPECT_EQ(score.ID[p].Caption(), name);
        EXPECT_EQ(score.Tou[p].GetPicture(), expected);
        EXPECT_EQ(score.Tou[p].Tag(), std::to_string(portrait[p]));
        EXPECT_EQ(hero.ID[p].Caption(), name);
        EXPECT_EQ(hero.Tou[p].GetPicture(), expected);
        EXPECT_EQ(state().ResultSeats[p], (ResultSeat{name, std::to_string(portrait[p])}));
        EXPECT_EQ(state().PlayerProfiles[p].VoiceStyle, voice_style[p]);
    }
}

// Nothing moves until the fourth profile: the first three are only stored.
TEST_F(WatchSeatingTest, TheFirstThreeProfilesChangeNothingOnTheTable) {
    WatchTable(2, 3, 4, 0x11, 0x21);
    Dispatch(ProfileFields(1, 5002, "left"));
    Dispatch(ProfileFields(2, WatchedId, "watched"));
    Dispatch(ProfileFields(8, 5003, "opposite"));
    EXPECT_EQ(main().Nid[0].Caption(), "");
    EXPECT_EQ(main().Nid[1].Caption(), "");
    EXPECT_EQ(Hand(0).IsDealer, 0);
    Dispatch(ProfileFields(4, 5004, "right"));
    EXPECT_EQ(main().Nid[3].Caption(), "[right-title] right-name");
    EXPECT_EQ(Hand(0).IsDealer, -1);
}

}  // namespace
}  // namespace hovk::test
