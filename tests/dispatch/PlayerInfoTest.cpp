// The player-info message, taken through the real decode and dispatch: the position each seat
// bit gives (and the ones that must fill no position), the resets once everybody is ready or
// the table is full, the wealth multiplier at both scales, the voices of a seating, the
// watching store, and what the plug-in is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/LobbyWindow.h"
#include "media/PictureResources.h"
#include "results/ResultWindows.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"
#include "table/TableReset.h"

namespace hovk {
namespace {

// Seat bits as the seating leaves them for the own server seat 1: own 2, left 1, opposite 8,
// right 4.
constexpr std::array<uint8_t, 4> SeatBits = {2, 1, 8, 4};
// The system command that LobbyMinimised looks for among those the lobby window recorded.
constexpr uint32_t ScMinimize = 0xF020;

// A profile whose every shown field names `who`.
std::string Profile(const std::string& who, const std::string& extra = "") {
    // The fields are placed by byte offset. Bytes 96 and 97 hold e8 and 03, low byte first, so the
    // coins are 0x03e8 = 1000, which is why the tests expect "1000金币". A test that needs a player
    // without coins has to build its fields by hand instead.
    return "text@16=" + who + "-name text@48=w3 text@112=" + who + "-level @96=e8 @97=03 text@168=" + who +
           " text@184=" + who + "-title " + extra;
}

// Gives each test a started client whose four seat bits are already known, so a single player-info
// message can be dispatched without seat-name messages before it.
class PlayerInfoTest : public test::ClientTest {
protected:
    void SetUp() override {
        Start(DirectLine(test::RefusingPort()));
        for (int r = 0; r < 4; ++r) state().SeatHands[r].SeatBit = SeatBits[r];
    }

    // Sends one command 20 through decode and dispatch. The timer is switched off first, so one
    // left on by an earlier message in the same test is not running when the next comes in.
    void Info(int seat_bit, const std::string& fields) {
        main().TimerBong.SetEnabled(false);
        DecodeAndDispatch("cmd=20 seat=" + std::to_string(seat_bit) + " " + fields);
    }

    // Ownership of the recorder goes to the game state, and the reference is taken before the
    // move. It stays usable only as long as the state keeps that object: a second InstallPlugin
    // puts another in its place, so a test must then use the newer reference.
    test::RecordingPlugin& InstallPlugin(PluginState plugin_state = PluginState::Running) {
        auto plugin = std::make_unique<test::RecordingPlugin>();
        test::RecordingPlugin& recorded = *plugin;
        state().PropPluginObject = std::move(plugin);
        state().PropPluginState = plugin_state;
        return recorded;
    }

    // The predicate is never true, so Deliver uses up its whole limit rather than stopping early,
    // which gives a late minimise the chance to show up. The recorded commands add up over the
    // test, so clear the list before asking about a new step.
    bool LobbyMinimised() {
        Deliver([] { return false; }, 20);
        return std::count(lobby_.system_commands.begin(), lobby_.system_commands.end(), ScMinimize) > 0;
    }
};

TEST_F(PlayerInfoTest, EachSeatBitFillsItsPositionAndNoOtherMessageTakesTheOwnOne) {
    // Each case fixes what a position can depend on: the message's seat bit, the own seat's bit,
    // the player count and which name panels are filled.
    struct Case {
        const char* name;
        int seat_bit;
        uint8_t own_bit;
        int16_t players_before;
        std::array<bool, 4> named;  // Nid(1..3) showing a name before
        int position;               // -1: no position
        int16_t players_after;
    };
    // Only the low four bits count: 0x1F is read as 15 and 0x41 as 1. With 0, the count decides:
    // at 0 the newcomer goes to position 1 even if that panel is named, later ones take the
    // highest empty panel, and with none empty the count stays as it was. In the case with own_bit
    // 0, position 1 still holds bit 1 and yet is not filled, so positions follow from the own bit
    // and not from a lookup of the stored ones.
    const Case cases[] = {
        {"the own player", 15, 2, 0, {}, 0, 0},
        {"the own player, high bits set", 0x1F, 2, 0, {}, 0, 0},
        {"the previous server seat is on the left", 1, 2, 0, {}, 1, 0},
        {"two seats on is opposite", 8, 2, 0, {}, 2, 0},
        {"the next server seat is on the right", 4, 2, 0, {}, 3, 0},
        {"a seat bit with high bits set", 0x41, 2, 0, {}, 1, 0},
        {"the first newcomer sits left, whatever is named", 0, 2, 0, {false, true, true, true}, 1, 1},
        {"a newcomer takes the last empty panel", 0, 2, 1, {false, true, false, false}, 3, 2},
        {"a newcomer with every panel empty", 0, 2, 1, {}, 3, 2},
        {"a newcomer between two others", 0, 2, 2, {false, true, false, true}, 2, 3},
        {"a newcomer with every panel taken", 0, 2, 2, {false, true, true, true}, -1, 2},
        {"seat bit 1 while the own seat is unknown", 1, 0, 0, {}, -1, 0},
        {"two bits", 3, 2, 0, {}, -1, 0},
        {"three bits", 14, 2, 0, {}, -1, 0},
        {"bits that name no seat", 6, 2, 0, {}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every position gets a different old name, so a message that writes to the wrong one, or
        // to several, shows up in the loop below.
        for (int r = 0; r < 4; ++r) {
            state().SeatHands[r].SeatBit = r == 0 ? c.own_bit : SeatBits[r];
            state().SeatHands[r].AccountName = "before" + std::to_string(r);
            state().PlayerProfiles[r] = PlayerProfile{};
            state().PlayerProfiles[r].DisplayName = "before" + std::to_string(r);
            main().Nid[r].SetCaption(c.named[r] ? "[t] someone" : "");
        }
        state().PlayerCount = c.players_before;
        // Keeps the full-table reset out of this test. The newcomer between two others raises the
        // count from 2 to 3, which would reset the table if this were False.
        state().TableResetDone = True;

        Info(c.seat_bit, Profile("qlayer9"));
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            const bool filled = r == c.position;
            // All four positions are checked, not just the expected one. Where position is -1,
            // none counts as filled and each must still hold its old names.
            EXPECT_EQ(state().PlayerProfiles[r].DisplayName, filled ? "qlayer9-name" : "before" + std::to_string(r));
            EXPECT_EQ(state().SeatHands[r].AccountName, filled ? "qlayer9" : "before" + std::to_string(r));
            if (filled) {
                EXPECT_EQ(main().Nid[r].Caption(), "[qlayer9-title] qlayer9-name");
                EXPECT_EQ(main().Cash[r].Caption(), "1000金币");
                EXPECT_EQ(main().Level[r].Caption(), "qlayer9-level");
                // One avatar code has to agree in every window: w3 gives picture 403 in the main
                // and hero windows, and index "12" in the score window and the result seats.
                EXPECT_EQ(main().Tou[r].GetPicture(), ResourcePicture(403)) << "w3";
                EXPECT_EQ(Hero(client_).Tou[r].GetPicture(), ResourcePicture(403));
                EXPECT_EQ(Score(client_).Tou[r].Tag(), "12");
                EXPECT_EQ(Hero(client_).ID[r].Caption(), "qlayer9-name");
                EXPECT_EQ(state().ResultSeats[r].Name, "qlayer9-name");
                EXPECT_EQ(state().ResultSeats[r].PicIndex, "12");
            }
        }
        EXPECT_EQ(state().PlayerCount, c.players_after);
    }
}

// Bit 2 is the own server seat here, and it is not handled like 15, which fills position 0. The
// message's name must leave both the own profile and the name panel untouched.
TEST_F(PlayerInfoTest, TheOwnServerSeatChangesOnlyTheWealthDisplay) {
    state().PlayerProfiles[0].DisplayName = "me";
    state().SeatWealthRates = {0, 0, 40, 0};
    Info(SeatBits[0], Profile("other", "@234=c8"));
    EXPECT_EQ(state().PlayerProfiles[0].DisplayName, "me");
    // Byte c8 is 200 and is stored for position 0, but the label shows the lowest rate above zero.
    // Of 200, 0, 40 and 0 that is 40.
    EXPECT_EQ(state().SeatWealthRates[0], 200);
    EXPECT_EQ(main().lbwealth.Caption(), "40");
    EXPECT_TRUE(main().lbwealth.Visible());
    EXPECT_TRUE(main().Imgwealth.Visible());
    EXPECT_TRUE(main().Nid[0].Caption().empty());

    // This profile has no byte 234, so its rate is 0. Position 2 still holds 40, yet the
    // multiplier is hidden: the rate in the message decides whether it shows, the lowest rate only
    // what it says.
    Info(SeatBits[0], Profile("other"));
    EXPECT_FALSE(main().lbwealth.Visible()) << "a rate of 0 hides the multiplier";
    EXPECT_FALSE(main().Imgwealth.Visible());
}

TEST_F(PlayerInfoTest, OwnPlayerEnablesTheStartButton) {
    // Disabled beforehand, so the expectation can only hold if the message itself enables the
    // button.
    state().BarButtonDisabled[BarStart] = True;
    Info(15, Profile("me"));
    EXPECT_EQ(state().BarButtonDisabled[BarStart], False);
}

// Both runs seat three newcomers with seat bit 0 and differ only in FirstHandDealt. The lobby must
// be minimised, and the table restored, at the third one and only while no hand has been dealt.
TEST_F(PlayerInfoTest, TheThirdNewcomerBeforeTheFirstHandBringsTheTableToTheFront) {
    for (const bool after_a_hand : {false, true}) {
        SCOPED_TRACE(after_a_hand ? "after a hand" : "before the first hand");
        // Commands and activations pile up over both runs, so the list is cleared and the
        // activation count is compared as a difference.
        lobby_.system_commands.clear();
        const uint64_t activations_before = main().Activations();
        main().SetWindowState(WindowState::Minimized);
        state().FirstHandDealt = after_a_hand ? 1 : 0;
        state().PlayerCount = 0;
        // Newcomers after the first are placed by empty panels, so names left from the previous
        // run would leave no room for them.
        for (int r = 1; r < 4; ++r) main().Nid[r].SetCaption("");
        for (int newcomer = 1; newcomer <= 3; ++newcomer) {
            Info(0, Profile("p" + std::to_string(newcomer)));
            EXPECT_EQ(state().PlayerCount, newcomer);
            if (newcomer < 3) {
                EXPECT_FALSE(LobbyMinimised());
            }
        }
        EXPECT_EQ(LobbyMinimised(), !after_a_hand);
        EXPECT_EQ(main().WindowState(), after_a_hand ? WindowState::Minimized : WindowState::Normal);
        // The restore raises the window, and the newcomer gives it the focus.
        EXPECT_EQ(main().Activations() - activations_before, after_a_hand ? 0u : 2u);
    }
}

// Two separate conditions lead to a reset, and they leave different traces. A complete set of
// ready marks after a hand puts the Continue picture on the start button, while a third newcomer
// at a table not yet reset adds the 15-second notice.
TEST_F(PlayerInfoTest, TheTableIsResetOnceEverybodyIsReadyAfterAHandOrOnceItIsFull) {
    struct Case {
        const char* name;
        std::array<bool, 4> ready_before;
        int16_t first_hand_dealt;
        int16_t players_before;
        Flag reset_done;
        int seat_bit;  // of the message, which carries a ready mark
        bool reset;
        bool starting_notice;
    };
    // In the first case positions 1 and 2 are ready and the message marks position 3. The own mark
    // stays off, so only the three others have to be ready. In the fourth case the count goes from
    // 2 to 3 with TableResetDone False, which resets although nobody else is ready; the last case
    // differs only in that flag.
    const Case cases[] = {
        {"the last one ready after a hand", {false, true, true, false}, 1, 0, True, 4, true, false},
        {"everybody ready before the first hand", {false, true, true, false}, 0, 0, True, 4, false, false},
        {"two of three ready", {false, true, false, false}, 1, 0, True, 4, false, false},
        {"the third newcomer", {}, 0, 2, False, 0, true, true},
        {"the third newcomer after the table was reset", {}, 0, 2, True, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 0; r < 4; ++r) {
            main().OK[r].SetVisible(c.ready_before[r]);
            // Only panel 3 is empty, so a newcomer lands there too. Bit 4 also means position 3,
            // which lets every case check the same ready mark.
            main().Nid[r].SetCaption(r == 3 ? "" : "[t] someone");
        }
        state().FirstHandDealt = c.first_hand_dealt;
        state().PlayerCount = c.players_before;
        state().TableResetDone = c.reset_done;
        main().Sysmsg(0).Clear();
        // Marks the resets clear: the seat names and the results of the last hand.
        state().SeatNames[0] = "east";
        state().ResultMessageCount = 2;
        // An empty picture beforehand tells a reset that sets the Continue picture from one that
        // leaves the button alone.
        main().AnNiu[BarStart].SetPicture(nullptr);

        Info(c.seat_bit, Profile("p3", "@208=01"));
        EXPECT_TRUE(main().OK[3].Visible());
        EXPECT_EQ(state().SeatNames[0].empty(), c.reset);
        EXPECT_EQ(state().ResultMessageCount, c.reset ? 0 : 2);
        EXPECT_EQ(state().TableResetDone, c.reset ? True : c.reset_done);
        const bool continue_picture = c.reset && !c.starting_notice;
        EXPECT_EQ(main().AnNiu[BarStart].GetPicture(),
                  continue_picture ? ResourcePicture(BarPictureId(state(), BarPicture::Continue)) : Picture());
        // The notice must be the only line in the list, so a second copy or another message beside
        // it fails as well.
        EXPECT_EQ(main().Sysmsg(0).ListCount() == 1 && main().Sysmsg(0).List(0) == "游戏将在15秒内开始", c.starting_notice);
    }
}

// The value 2 is tried against a shown and a hidden mark, because either one alone would also pass
// if 2 simply set or cleared the mark.
TEST_F(PlayerInfoTest, AReadyMarkOtherThanOneLeavesTheShownMark) {
    main().OK[3].SetVisible(true);
    Info(4, Profile("p3", "@208=02"));
    EXPECT_TRUE(main().OK[3].Visible());
    main().OK[1].SetVisible(false);
    Info(1, Profile("p1", "@208=02"));
    EXPECT_FALSE(main().OK[1].Visible());
}

// The wealth multiplier's label, at the full and the small scale.
class PlayerInfoWealthTest : public PlayerInfoTest, public ::testing::WithParamInterface<bool> {
protected:
    // The screen size has to be in place before the base SetUp, since that starts the client and
    // the layout scale follows from the size.
    void SetUp() override {
        if (GetParam()) platform_.screen = {800, 600};
        PlayerInfoTest::SetUp();
    }
};

TEST_P(PlayerInfoWealthTest, TheLabelShowsTheLowestRateLaidOutByItsWidth) {
    const bool small = GetParam();
    // Stops at once if the screen size did not give the expected scale, as the coordinates below
    // would then be compared with the wrong layout.
    ASSERT_EQ(SmallLayout(state()), small);
    struct Case {
        const char* name;
        std::array<int32_t, 4> rates_before;
        std::string rate;  // the message's bytes at 234
        std::string caption;
        float font;
        float left_full, top_full, left_small;  // the small layout's top is the picture's + 5
    };
    // The width step lies between two and three digits: 63 is 99 in the large font, 64 is 100 in
    // the small one. In the third case the message brings 200, but 50 at position 2 is lower and
    // is shown. The last rate is 0x80000000, one more than a signed 32-bit number can hold, and it
    // is shown as 2147483647 in the same layout as three digits.
    const Case cases[] = {
        {"two digits", {}, "63", "99", 18, 62, 282, 58},
        {"three digits", {}, "64", "100", 13, 58, 284, 56},
        {"a lower rate elsewhere", {0, 0, 50, 0}, "c8", "50", 18, 62, 282, 58},
        {"a rate past the signed range", {}, "\"00 00 00 80\"", "2147483647", 13, 58, 284, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().SeatWealthRates = c.rates_before;
        // Hidden before each message, so that finding them visible afterwards proves the message
        // showed them.
        main().lbfont[1].SetVisible(false);
        main().lbfont[2].SetVisible(false);
        Info(4, Profile("p3", "@234=" + c.rate));
        EXPECT_EQ(main().lbwealth.Caption(), c.caption);
        EXPECT_EQ(main().lbwealth.Font().size, c.font);
        if (small) {
            EXPECT_EQ(main().lbwealth.Left(), c.left_small);
            EXPECT_EQ(main().lbwealth.Top(), main().Imgwealth.Top() + 5);
        } else {
            EXPECT_EQ(main().lbwealth.Left(), c.left_full);
            EXPECT_EQ(main().lbwealth.Top(), c.top_full);
        }
        EXPECT_TRUE(main().lbwealth.Visible());
        EXPECT_TRUE(main().Imgwealth.Visible());
        EXPECT_TRUE(main().lbfont[1].Visible());
        EXPECT_TRUE(main().lbfont[2].Visible());
    }

    // A rate of 0 hides the multiplier even while other seats have one, and leaves the tips.
    Info(4, Profile("p3", "@238=01"));
    EXPECT_FALSE(main().lbwealth.Visible());
    EXPECT_FALSE(main().Imgwealth.Visible());
    EXPECT_TRUE(main().lbfont[0].Visible()) << "the dice double";
    EXPECT_TRUE(main().lbfont[1].Visible());
    // Without byte 238 the first tip goes away again, so it follows each message, unlike the
    // second, which outlasted a rate of 0.
    Info(4, Profile("p3"));
    EXPECT_FALSE(main().lbfont[0].Visible());
}

INSTANTIATE_TEST_SUITE_P(Scales, PlayerInfoWealthTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Small" : "Full"; });

// A seating: the four seat names have come, then the four profiles.
class PlayerInfoSeatingTest : public PlayerInfoTest {
protected:
    // Plays a whole seating. The names flag and the zero count make the next four profiles count
    // as one. The own profile goes out as 15, because its real seat bit would change only the
    // wealth display. The hook before_fourth runs just ahead of the profile that completes the
    // seating and sets off the voice draw. Genders are written as a single hex digit, so they must
    // stay below 10.
    void Seat(const std::array<int, 4>& genders, const std::string& extra = "",
              const std::function<void()>& before_fourth = [] {}) {
        state().SeatNamesComplete = True;
        state().SeatMessageCount = 0;
        state().TableResetDone = True;
        const int bits[] = {15, SeatBits[1], SeatBits[2], SeatBits[3]};
        for (int r = 0; r < 4; ++r) {
            if (r == 3) before_fourth();
            Info(bits[r], Profile("p" + std::to_string(r), "@64=0" + std::to_string(genders[r]) + " " + extra));
        }
    }
    std::string Variant(int r) { return state().PlayerProfiles[r].VoiceVariant; }
};

// The profiles bring group 00 and variant 99, neither of which is a valid result, so a voice that
// was not drawn is noticed. With four players of one gender, all four variants must be given out
// exactly once.
TEST_F(PlayerInfoSeatingTest, EachPlayerOfAGenderGetsAVoiceOfItsOwn) {
    struct Case {
        const char* name;
        std::array<int, 4> genders;
    };
    const Case cases[] = {
        {"four women", {0, 0, 0, 0}}, {"four men", {1, 1, 1, 1}}, {"two and two", {0, 1, 1, 0}}, {"three and one", {1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seat(c.genders, "text@210=00 text@218=99");
        // One set per gender, indexed by the profile's Gender, which is 0 or 1 in these cases. Two
        // players of different genders may share a variant, so a single set would be too strict.
        std::array<std::set<std::string>, 2> given;
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            const PlayerProfile& p = state().PlayerProfiles[r];
            EXPECT_EQ(p.VoiceGroup, "27");
            EXPECT_TRUE(p.VoiceVariant == "10" || p.VoiceVariant == "20" || p.VoiceVariant == "30" || p.VoiceVariant == "40")
                << p.VoiceVariant;
            EXPECT_TRUE(given[p.Gender].insert(p.VoiceVariant).second) << "already given to that gender";
            EXPECT_EQ(p.VoiceStyle, p.Gender == 0 ? 2 : 3);
            EXPECT_EQ(state().SavedVoiceVariants[r], p.VoiceVariant);
        }
        EXPECT_EQ(state().SeatNamesComplete, False);
        // The counter ends at 5, not 4, once the fourth profile has been handled.
        EXPECT_EQ(state().SeatMessageCount, 5);
        EXPECT_EQ(state().BarButtonDisabled[BarResult], False);
        EXPECT_EQ(state().BarButtonDisabled[BarHistory], False);
    }
}

// Gender 2 takes no part in the draw and keeps group 00 and variant 30. It still gets style 3, and
// its variant is saved like the others. Position 1, of gender 1, shows that the draw did take
// place.
TEST_F(PlayerInfoSeatingTest, APlayerOfAnotherGenderKeepsTheVoiceOfItsProfile) {
    Seat({2, 1, 0, 1}, "text@210=00 text@218=30");
    EXPECT_EQ(state().PlayerProfiles[0].VoiceGroup, "00");
    EXPECT_EQ(state().PlayerProfiles[0].VoiceVariant, "30");
    EXPECT_EQ(state().PlayerProfiles[0].VoiceStyle, 3);
    EXPECT_EQ(state().SavedVoiceVariants[0], "30");
    EXPECT_EQ(state().PlayerProfiles[1].VoiceGroup, "27");
}

TEST_F(PlayerInfoSeatingTest, TheDrawIsSeededByTheWholeSecondOfTheClock) {
    auto time_of_day = [&] { return platform_.clock().SecondsSinceMidnight(); };
    // The seat-wind draw runs before the voices: how long it takes.
    double draw_start = 0;
    // This first seating only measures. Handling the fourth profile takes clock time before the
    // voices are drawn, and that time has to be subtracted when aiming at a given second.
    Seat({1, 1, 1, 1}, "", [&] { draw_start = time_of_day(); });
    const double draw_takes = time_of_day() - draw_start;

    // A seating whose voices are drawn at `when` (seconds since midnight, on a later day), with
    // the generator moved on before it.
    auto voices_drawn_at = [&](double when) {
        // Moves the generator to another state. If the draw did not seed it again, two seatings in
        // the same second would give different voices.
        for (int i = 0; i < 5; ++i) platform_.random().Below(4);
        Seat({1, 1, 1, 1}, "", [&] {
            // The clock can only go forward, so the distance is wrapped to the next day. For when
            // = 50000, a draw of 3 seconds and a clock at 50010, it is -13 + 172800 = 172787,
            // which leaves 86387: the clock then stands at 49997 and reaches 50000 as the voices
            // are drawn.
            const double ahead = std::fmod(when - draw_takes - time_of_day() + 2 * 86400.0, 86400.0);
            platform_.virtual_clock()->Advance(static_cast<int64_t>(std::llround(ahead * 1000)));
        });
        EXPECT_NEAR(time_of_day(), when, 0.001);
        return std::array<std::string, 4>{Variant(0), Variant(1), Variant(2), Variant(3)};
    };
    std::set<std::array<std::string, 4>> drawn;
    for (int second = 50000; second < 50006; ++second) {
        SCOPED_TRACE(second);
        const auto at_the_second = voices_drawn_at(second);
        // A fraction of 0.7 must give the same voices, so the seed uses the second cut off, not
        // rounded up.
        EXPECT_EQ(voices_drawn_at(second + 0.7), at_the_second);
        drawn.insert(at_the_second);
    }
    // A constant seed would pass the comparison above. Six seconds in a row must therefore give at
    // least two different results.
    EXPECT_GT(drawn.size(), 1u) << "the draw follows the clock";
}

TEST_F(PlayerInfoSeatingTest, ProfilesAfterTheSeatingAreNotCounted) {
    Seat({1, 1, 1, 1});
    const std::string variant = Variant(3);
    // The seating has ended, so this profile's own variant 40 is taken over instead of a drawn
    // one. Its gender is 0, which would mean style 2 in a seating, but style 3 from gender 1
    // remains.
    Info(SeatBits[3], Profile("late", "text@218=40 @64=00"));
    EXPECT_EQ(state().SeatMessageCount, 5);
    EXPECT_EQ(state().PlayerProfiles[3].VoiceVariant, "40") << "no new draw";
    EXPECT_EQ(state().PlayerProfiles[3].VoiceStyle, 3) << "the style of the seating stays";
}

TEST_F(PlayerInfoSeatingTest, AMessageForNoPositionStillEndsTheSeating) {
    state().SeatNamesComplete = True;
    // With three already counted, the next message is the fourth. Bits 6 name no seat, yet the
    // message must count, or one bad seat bit would leave the seating open.
    state().SeatMessageCount = 3;
    Info(6, Profile("nobody"));
    EXPECT_EQ(state().SeatNamesComplete, False);
    EXPECT_EQ(state().SeatMessageCount, 5);
}

TEST_F(PlayerInfoTest, SeatingMessagesHideTheSeatChangeScreen) {
    main().TimerShuffle.SetEnabled(true);
    main().LblShuffle.SetVisible(true);
    main().ImgShuffle.SetVisible(true);
    state().WaitingScreenOn = True;
    state().SeatChangeScreenOn = True;
    state().LeaveOnStart = True;
    // A message that fills no position is enough to take the screen down, so the hiding does not
    // depend on a player being seated.
    Info(6, Profile("nobody"));
    EXPECT_FALSE(main().TimerShuffle.Enabled());
    EXPECT_FALSE(main().LblShuffle.Visible());
    EXPECT_FALSE(main().ImgShuffle.Visible());
    EXPECT_EQ(state().WaitingScreenOn, False);
    EXPECT_EQ(state().SeatChangeScreenOn, False);
    EXPECT_EQ(state().LeaveOnStart, False);
}

TEST_F(PlayerInfoTest, ThePluginHearsOfEachPlayerWithCoins) {
    struct Case {
        const char* name;
        std::function<void(GameState&)> before;
        bool refuses;
        int seat_bit;
        std::string fields;
        std::vector<std::string> calls;
        PluginState after;
        int portrait;  // the position whose portrait the plug-in takes over, -1 none
    };
    // A message with a single seat bit makes these three calls first, one for each other position.
    // The messages with 15, 0 or 6 do not make them.
    const std::vector<std::string> taken = {"rec_state(2,true,1)", "rec_state(2,true,2)", "rec_state(2,true,3)"};
    auto with_taken = [&](std::vector<std::string> calls) {
        calls.insert(calls.begin(), taken.begin(), taken.end());
        return calls;
    };
    auto nothing = [](GameState&) {};
    // The seat bit told is the stored one, so the own player sent as 15 is reported with 2. The
    // newcomer's position 1 had its bit cleared and is reported with 2. A player is told only if
    // the profile holds coins: "poor" has no bytes at 96, and the own profile is empty unless the
    // case fills it. Refusal, byte 255 and PropsSwitch 0 all end in Unavailable, but the player
    // has been told and the portrait taken over by then.
    const std::vector<Case> cases = {
        {"a player by seat bit", nothing, false, 4, Profile("p3", "@88=01 @64=01"),
         with_taken({"SetUserinfo(p3-name,p3,4,3,true,1,p3-title,w3)"}), PluginState::Running, 3},
        {"the own player", nothing, false, 15, Profile("me"), {"SetUserinfo(me-name,me,2,0,false,0,me-title,w3)"},
         PluginState::Running, 0},
        {"a newcomer without a seat bit gets its position's", [](GameState& s) { s.SeatHands[1].SeatBit = 0; }, false, 0,
         Profile("new"), {"SetUserinfo(new-name,new,2,1,false,0,new-title,w3)"}, PluginState::Running, 1},
        {"the own server seat: the own profile as held, at position 0",
         [](GameState& s) {
             s.PlayerProfiles[0].DisplayName = "me";
             s.PlayerProfiles[0].Coins = 5;
             s.PlayerProfiles[0].Credit = 2;
             s.PlayerProfiles[0].AvatarCode = "m4";
             s.SeatHands[0].AccountName = "qlayer1";
         },
         false, 2, Profile("other"), with_taken({"SetUserinfo(me,qlayer1,2,0,true,0,,m4)"}), PluginState::Running, 0},
        {"the own server seat with no coins held", nothing, false, 2, Profile("other"), taken, PluginState::Running, -1},
        {"a player with no coins", nothing, false, 4, "text@16=poor text@168=poor", taken, PluginState::Running, -1},
        {"a refused player stops the plug-in", nothing, true, 4, Profile("p3"),
         with_taken({"SetUserinfo(p3-name,p3,4,3,false,0,p3-title,w3)", "InitExit(0)"}), PluginState::Unavailable, 3},
        {"a table without the plug-in", nothing, false, 8, Profile("p2", "@255=01"),
         with_taken({"SetUserinfo(p2-name,p2,8,2,false,0,p2-title,w3)"}), PluginState::Unavailable, 2},
        {"a client that does not want it", [](GameState& s) { s.PropsSwitch = 0; }, false, 15, Profile("me"),
         {"SetUserinfo(me-name,me,2,0,false,0,me-title,w3)"}, PluginState::Unavailable, 0},
        {"once unavailable it is not started again",
         [](GameState& s) { s.PropPluginState = PluginState::Unavailable; }, false, 15, Profile("me"),
         {"SetUserinfo(me-name,me,2,0,false,0,me-title,w3)"}, PluginState::Unavailable, 0},
        {"a message for no position", nothing, false, 6, Profile("p3"), {}, PluginState::Running, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case, so its call list starts empty and the plug-in is Running
        // again after a case that ended it.
        test::RecordingPlugin& plugin = InstallPlugin();
        plugin.userinfo_answer = !c.refuses;
        state().PropsSwitch = 1;
        state().PlayerCount = 0;
        for (int r = 0; r < 4; ++r) {
            state().SeatHands[r].SeatBit = SeatBits[r];
            state().SeatHands[r].AccountName.clear();
            state().PlayerProfiles[r] = PlayerProfile{};
            main().Tou[r].SetVisible(true);
            main().Tou[r].SetEnabled(true);
        }
        // Runs after the common setup, which would otherwise overwrite what the case prepares.
        c.before(state());

        Info(c.seat_bit, c.fields);
        // Compares the whole list in order, so an extra, missing or misplaced call fails.
        EXPECT_EQ(plugin.calls, c.calls);
        EXPECT_EQ(state().PropPluginState, c.after);
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(main().Tou[r].Visible(), r != c.portrait);
            EXPECT_EQ(main().Tou[r].Enabled(), r != c.portrait);
        }
    }
}

TEST_F(PlayerInfoTest, TheFirstProfileStartsThePluginAndARunningOneIsLeftRunning) {
    state().PropsSwitch = 1;
    state().PropPluginState = PluginState::Off;
    Info(15, Profile("me"));
    EXPECT_EQ(state().PropPluginState, PluginState::Unavailable) << "no plug-in file is shipped";

    // After a refusal nothing starts it again in this run, however the tables allow it.
    test::RecordingPlugin& plugin = InstallPlugin();
    plugin.userinfo_answer = false;
    Info(4, Profile("p3"));
    EXPECT_EQ(state().PropPluginState, PluginState::Unavailable);
    plugin.userinfo_answer = true;
    // The answer is favourable again and the old calls are gone, so the last call checked below
    // can only come from the next profile.
    plugin.calls.clear();
    Info(8, Profile("p2"));
    EXPECT_EQ(state().PropPluginState, PluginState::Unavailable);
    EXPECT_EQ(plugin.calls.back(), "SetUserinfo(p2-name,p2,8,2,false,0,p2-title,w3)") << "told while the object exists";
}

// While watching, the first three profiles are stored as whole messages and are neither counted
// nor shown. Only when the fourth fills the store does handling begin, which is why the count is
// then 1 and not 4.
TEST_F(PlayerInfoTest, WatchingKeepsTheFourProfilesAndSeatsThemWithTheFourth) {
    state().SpectatorMode = True;
    state().SeatNamesComplete = True;
    state().SeatMessageCount = 0;
    const int bits[] = {2, 1, 8, 4};
    for (int k = 0; k < 3; ++k) {
        Info(bits[k], Profile("w" + std::to_string(k)));
        EXPECT_EQ(state().SpectatorProfileStore[k], test::Message("cmd=20 seat=" + std::to_string(bits[k]) + " " + Profile("w" + std::to_string(k))));
        EXPECT_EQ(state().SeatMessageCount, 0);
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(main().Nid[r].Caption().empty()) << "nothing on the screen yet";
    }
    Info(bits[3], Profile("w3"));
    EXPECT_EQ(state().SpectatorProfileStore[3][WireOffset::Command], CmdPlayerInfo);
    EXPECT_EQ(state().SeatMessageCount, 1) << "the fourth is handled like any other";
    EXPECT_EQ(main().Nid[3].Caption(), "[w3-title] w3-name");

    // A later profile finds the store full: it is not kept, and it is handled all the same.
    const auto store = state().SpectatorProfileStore;
    Info(bits[2], Profile("late"));
    EXPECT_EQ(state().SpectatorProfileStore, store);
    EXPECT_EQ(main().Nid[2].Caption(), "[late-title] late-name");
}

// A table whose accounts are not ASCII, the own 张三丰 among them, seated as a server seats it:
// the four seat names, then the four profiles, the own one first. Every later message that names
// a player by account finds that player.
class AccountNameTest : public test::ClientTest {
protected:
    // By server seat; the own account sits on seat 1 (bit 2), so the left is 李四, the opposite
    // 赵六 and the right 王五.
    std::array<std::string, 4> names_ = {"李四", "张三丰", "王五", "赵六"};

    void SetUp() override {
        // The account given here must equal names_[1]. Unlike the tests above, no seat bits are
        // set by hand: the own seat has to be recognised by its name.
        Start(DirectLine(test::RefusingPort(), "张三丰"));
        state().LoggedIn = True;
    }

    // The seat names go to a table reset for the next hand, as the client's ready leaves it.
    void SeatTable() {
        // Both resets come before the names, so seating a second time starts from empty records
        // and not from the previous players.
        ResetForNewHand(client_);
        ResetSeatRecords(client_);
        for (int seat = 0; seat < 4; ++seat)
            DecodeAndDispatch("cmd=3 seat=" + std::to_string(1 << seat) + " text@16=" + names_[seat]);
        // The own profile goes first and without a ready mark, the three others follow with one.
        DecodeAndDispatch("cmd=20 seat=15 " + Profile(names_[1]));
        for (int seat : {0, 2, 3})
            DecodeAndDispatch("cmd=20 seat=" + std::to_string(1 << seat) + " " + Profile(names_[seat], "@208=01"));
    }
};

TEST_F(AccountNameTest, TheOwnSeatIsFoundAgainWhenTheTableChangesAfterTheOwnProfile) {
    SeatTable();
    ASSERT_EQ(state().SeatHands[0].SeatBit, 2);
    EXPECT_EQ(state().SeatHands[0].AccountName, "张三丰");
    EXPECT_EQ(state().PlayerProfiles[0].AccountName, "张三丰");

    // The right seat's player leaves, which takes every seat bit away, and another sits down.
    DecodeAndDispatch("cmd=21 text@16=王五");
    // Checks that the own bit really was lost. Otherwise the expectation after the second seating
    // could be met by the old value.
    ASSERT_EQ(state().SeatHands[0].SeatBit, 0);
    names_[2] = "孙七";
    SeatTable();
    EXPECT_EQ(state().SeatHands[0].SeatBit, 2) << "the own seat was not found";
    EXPECT_EQ(state().SeatHands[3].SeatBit, 4);
    EXPECT_EQ(state().SeatHands[3].AccountName, "孙七");
    EXPECT_EQ(main().Nid[3].Caption(), "[孙七-title] 孙七-name");
}

TEST_F(AccountNameTest, ACoinChangeAReadyMarkAndADepartureFindThePlayerTheyName) {
    struct Case {
        const char* name;
        std::string fields;
        std::function<void(Client&)> check;
    };
    // 李四 sits on server seat 0, which is position 1 on the screen. The coin message carries a
    // change and not a total: 1000 from the profile plus 500 makes 1500.
    const Case cases[] = {
        {"coins", "cmd=92 le64@17=500 text@25=李四",
         [](Client& c) {
             EXPECT_EQ(c.state.PlayerProfiles[1].Coins, 1500);
             EXPECT_EQ(c.Main().Cash[1].Caption(), "1500金币");
         }},
        {"a ready mark", "cmd=23 p3=1 text@16=李四", [](Client& c) { EXPECT_TRUE(c.Main().OK[1].Visible()); }},
        {"a departure", "cmd=21 text@16=李四",
         [](Client& c) {
             EXPECT_EQ(c.Main().Nid[1].Caption(), "");
             EXPECT_EQ(c.state.SeatHands[1].AccountName, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seating again undoes the previous case, so the coins are back at 1000 and the panel is
        // named.
        SeatTable();
        ASSERT_EQ(main().Nid[1].Caption(), "[李四-title] 李四-name");
        // The profiles sent by SeatTable carry a ready mark, so it is hidden here for the ready
        // case to prove that its own message shows it.
        main().OK[1].SetVisible(false);
        DecodeAndDispatch(c.fields);
        c.check(client_);
        EXPECT_TRUE(main().Nid[2].Caption() != "" && main().Cash[2].Caption() == "1000金币") << "only the one named";
    }
}

}  // namespace
}  // namespace hovk
