// The set-up animations on virtual time: what they show and in which order, what they play,
// how long they hold the table, what they tell the lobby and what they clear.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/LobbyWindow.h"
#include "platform/EventLoop.h"
#include "platform/SoundDevice.h"
#include "support/PauseWatcher.h"
#include "table/SetupAnimations.h"
#include "table/TableReset.h"
#include "table/TableTestSupport.h"

namespace hovk::test {
namespace {

class SetupAnimationsTest : public TableTest {
protected:
    void SetUp() override { LayOutTable(FullScale); }
    ~SetupAnimationsTest() override { platform_.loop().SetBackend(nullptr); }

    int64_t Now() { return platform_.clock().NowMs(); }

    // Calls `look` every virtual millisecond that the loop runs timers: during responsive
    // waits, never during blocking pauses.
    void EveryMillisecond(std::function<void()> look) {
        sampler_.OnTimer = std::move(look);
        sampler_.SetInterval(1);
        sampler_.SetEnabled(true);
    }

    // Calls `look` at the start of every blocking pause, once the table is brought on screen.
    void AtEveryPause(std::function<void()> look) {
        pause_watcher_.look = std::move(look);
        platform_.loop().SetBackend(&pause_watcher_);
    }

    // The picture a TilePictures entry stands for.
    Picture TilePicture(int16_t entry) { return ResourcePicture(PictureId(state().TilePictures[entry])); }

    // The paths the shared sound channel was asked to load.
    std::vector<std::string> LoadedSounds() {
        std::vector<std::string> paths;
        const std::string load = "load shared ";
        for (const std::string& call : static_cast<RecordingSoundDevice&>(platform_.sound()).calls)
            if (call.starts_with(load)) paths.push_back(call.substr(load.size()));
        return paths;
    }

    Timer sampler_{platform_.loop()};
    PauseWatcher pause_watcher_;
};

// ---- Seat-wind draw ------------------------------------------------------------------------

TEST_F(SetupAnimationsTest, SeatWindDrawTurnsUpTheOwnWindAmongFourBacks) {
    struct Case {
        const char* name;
        int16_t seat_index;
        int16_t turned_picture;  // TilePictures index in the own standing view
    };
    const Case cases[] = {
        {"seat 0 draws North", 0, 147},
        {"seat 1 draws West", 1, 146},
        {"seat 2 draws South", 2, 145},
        {"seat 3 draws East", 3, 144},
        // Not a seat: the nearest seat's wind, never a tile of another view.
        {"seat 9 draws East", 9, 144},
        {"seat -1 draws North", -1, 147},
    };
    const Picture back = TilePicture(7);
    ASSERT_TRUE(back);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetForNewHand(client_);  // the own cell is 36 x 50 after a reset
        const Picture turned = TilePicture(c.turned_picture);
        ASSERT_TRUE(turned);
        ASSERT_NE(turned, back);
        // What the four tiles show during each pause, and whether they show.
        std::vector<std::array<Picture, 4>> shown;
        AtEveryPause([&] {
            std::array<Picture, 4> look;
            for (int i = 0; i < 4; ++i)
                if (main().MJ_Image[i].Visible()) look[i] = main().MJ_Image[i].GetPicture();
            shown.push_back(look);
        });
        const int64_t start = Now();
        AnimateSeatWindDraw(client_, c.seat_index);

        EXPECT_EQ(Now() - start, 1000) << "two blocking half-seconds";
        ASSERT_EQ(shown.size(), 2u);
        int turned_up = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(shown[0][i], back) << "face down first: tile " << i;
            if (shown[1][i] == turned) {
                ++turned_up;
            } else {
                EXPECT_EQ(shown[1][i], back) << "tile " << i;
            }
            const Image& tile = main().MJ_Image[i];
            EXPECT_FLOAT_EQ(tile.Left(), 440 + 36 * i);
            EXPECT_FLOAT_EQ(tile.Top(), 334);
            EXPECT_EQ(tile.Width(), 36);
            EXPECT_EQ(tile.Height(), 50);
            EXPECT_FALSE(tile.Visible()) << "the draw hides its tiles at the end";
        }
        EXPECT_EQ(turned_up, 1) << "one tile turns up the own wind";
    }
}

TEST_F(SetupAnimationsTest, SeatWindDrawOnTheSmallTable) {
    state().ScaleX = state().ScaleY = SmallScale;
    main().Pic1.Move(0, 0, 800 * TwipsPerPixel, 600 * TwipsPerPixel);
    ResetForNewHand(client_);
    AnimateSeatWindDraw(client_, 2);
    // Cells of 28 x 39 around the middle of an 800 x 600 table.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(main().MJ_Image[i].Left(), 344 + 28 * i);
        EXPECT_FLOAT_EQ(main().MJ_Image[i].Top(), 261);
    }
}

TEST_F(SetupAnimationsTest, TheTurnedTileIsChosenAtRandom) {
    // Each draw paints all four backs again, so the one tile left with another picture is the
    // one turned up.
    const Picture back = TilePicture(7);
    std::set<int> turned;
    for (int draw = 0; draw < 40; ++draw) {
        AnimateSeatWindDraw(client_, 0);
        for (int i = 0; i < 4; ++i)
            if (main().MJ_Image[i].GetPicture() != back) turned.insert(i);
    }
    EXPECT_EQ(turned, (std::set<int>{0, 1, 2, 3}));
}

// ---- Compass --------------------------------------------------------------------------------

TEST_F(SetupAnimationsTest, CompassShowsTheOwnSeatsPicture) {
    struct Case {
        const char* name;
        float scale;
        uint8_t seat_bit;
        uint8_t seat_bit_after;
        int16_t shown;  // resource id of the picture shown; 0: the one it had
        float left_after;
    };
    const Case cases[] = {
        {"own seat not known yet: seat 0", FullScale, 0, 1, 565, 18},
        {"seat bit 8", FullScale, 8, 8, 568, 18},
        {"small layout moves it to 9", SmallScale, 2, 2, 127, 9},
        // Bit index 4 has no compass picture: that step is skipped, the compass still shows.
        {"seat bit 16", FullScale, 16, 16, 0, 18},
    };
    const Picture before = MakeSolidPicture(81, 79, 0xFF102030u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().ScaleX = state().ScaleY = c.scale;
        BuildPictureTables(client_);
        main().ZhiNan.Move(18, 112, 81, 79);
        main().ZhiNan.SetVisible(false);
        main().ZhiNan.SetPicture(before);
        state().SeatHands[0].SeatBit = c.seat_bit;
        ShowCompass(client_);
        EXPECT_EQ(state().SeatHands[0].SeatBit, c.seat_bit_after);
        const Picture expected = c.shown ? ResourcePicture(c.shown) : before;
        ASSERT_TRUE(expected);
        EXPECT_EQ(main().ZhiNan.GetPicture(), expected);
        EXPECT_TRUE(main().ZhiNan.Visible());
        EXPECT_FLOAT_EQ(main().ZhiNan.Left(), c.left_after);
        EXPECT_FLOAT_EQ(main().ZhiNan.Top(), 112);
        EXPECT_FLOAT_EQ(main().ZhiNan.Width(), 81);
    }
}

// ---- Wall building --------------------------------------------------------------------------

TEST_F(SetupAnimationsTest, WallsGrowOneStackPerStepWithTheirWallsBacks) {
    ClearTableAndLayWalls(client_);
    std::vector<int> shown_per_step;
    EveryMillisecond([&] {
        int shown = 0;
        for (int i = 0; i < 112; ++i) shown += main().MJ_Image[i].Visible();
        if (shown_per_step.empty() || shown_per_step.back() != shown) shown_per_step.push_back(shown);
    });
    const int64_t start = Now();
    AnimateWallBuilding(client_);

    // Each of the thirteen further steps adds one stack to each wall: 8 more tiles a step.
    std::vector<int> expected_steps;
    for (int k = 1; k <= 13; ++k) expected_steps.push_back(8 + 8 * k);
    EXPECT_EQ(shown_per_step, expected_steps);
    EXPECT_GE(Now() - start, 13 * 10) << "thirteen responsive waits of 10 ms";
    EXPECT_LE(Now() - start, 13 * 11);

    for (int i = 0; i < 112; ++i) {
        const int wall = i / 28;
        const Image& tile = main().MJ_Image[i];
        EXPECT_TRUE(tile.Visible()) << i;
        // Every tile lies face down in its own wall's view.
        const Picture lying_back = TilePicture(LyingBack(static_cast<int16_t>(wall)));
        ASSERT_TRUE(lying_back);
        EXPECT_EQ(tile.GetPicture(), lying_back) << i;
    }
}

TEST_F(SetupAnimationsTest, WallBuildingTellsTheLobbyAndClearsTheHandsClaimState) {
    struct Case {
        const char* name;
        bool lobby_open;
    };
    const Case cases[] = {{"lobby window open", true}, {"no lobby window", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lobby_.messages.clear();
        if (!c.lobby_open) lobby_.Close();
        GameState& s = state();
        s.HiddenKongImages.fill(3);
        s.HiddenKongCodes.fill(0x25);
        s.HiddenKongViews.fill(2);
        s.HiddenKongCount = 2;
        s.HandDice.fill(5);
        s.OwnHandOpen = True;
        s.HandSlotShift.fill(1);
        s.ClaimExtra = 4;
        s.BarredDiscardsOn = True;
        s.BarredDiscards.fill(0x23);
        s.ScoreDetailCount = 4;
        s.EndWallCodes.fill(0x11);
        s.EndWallImages.fill(70);
        s.EndWallCount = 5;
        s.TingMode = 2;
        s.TingCandidates[0] = 3;
        s.TingCandidates[1] = 0x24;
        s.TingAfterChi = True;
        s.FirstTingSeat = 2;
        s.TingChooserKind = TingChooser::TingDiscards;
        s.TingAfterChiShown = True;
        s.TingChosen = True;

        ClearTableAndLayWalls(client_);
        AnimateWallBuilding(client_);
        // The message is on its way once the walls stand, before any dice are thrown. The
        // client's next message comes after it: a lobby window that was closed opens again,
        // and once that message arrives, whatever the animation sent has arrived before it.
        std::optional<LobbyWindow> reopened;
        if (!c.lobby_open) reopened.emplace(platform_.loop(), "Brellwick山庄");
        LobbyWindow& lobby = reopened ? *reopened : lobby_;
        constexpr uint32_t barrier = 0x7A11;
        PostLobbyMessage(client_, barrier);
        ASSERT_TRUE(Deliver([&] { return !lobby.messages.empty() && lobby.messages.back() == barrier; }));
        std::vector<uint32_t> expected{barrier};
        if (c.lobby_open) expected.insert(expected.begin(), LobbyMsgHandStart);
        EXPECT_EQ(lobby.messages, expected);
        EXPECT_FALSE(ended_.has_value()) << "the hand goes on without a lobby window";

        EXPECT_TRUE(static_cast<const WallBuildTables&>(s) == WallBuildTables{}) << "the first ting seat -1, the rest 0";
        EXPECT_EQ(s.TingCandidates[0], 0) << "the candidate count";
        EXPECT_EQ(s.TingCandidates[1], 0x24) << "the codes behind the count stay";
    }
}

TEST_F(SetupAnimationsTest, AnErrorWhileBuildingTheWallsRestoresTheLobbyAndEnds) {
    ClearTableAndLayWalls(client_);
    EveryMillisecond([] { throw RuntimeError("Subscript out of range", 9); });
    try {
        AnimateWallBuilding(client_);
        ADD_FAILURE() << "the program should have ended";
    } catch (const ProgramEnd&) {
    }
    sampler_.SetEnabled(false);
    EXPECT_TRUE(Deliver([&] { return !lobby_.system_commands.empty(); }));
    EXPECT_EQ(lobby_.system_commands, std::vector<uint32_t>{ScRestore});
}

// ---- Dice -------------------------------------------------------------------------------------

// One look at the two dice.
struct DiceLook {
    int64_t at;
    Picture die0, die1;
    bool shown;
};

TEST_F(SetupAnimationsTest, EachThrowTumblesAndStopsOnItsOwnPair) {
    struct Case {
        const char* name;
        std::array<int16_t, 4> sent;
        std::array<int16_t, 4> kept;   // as the caller sees them afterwards
        std::array<int, 4> faces;      // SZ_Image element each throw ends on
    };
    const Case cases[] = {
        {"ordinary dice", {3, 5, 2, 6}, {3, 5, 2, 6}, {2, 4, 1, 5}},
        {"a 0 is shown and kept as 1", {0, 4, 6, 0}, {1, 4, 6, 1}, {0, 3, 5, 0}},
        // Values the server never sends: the nearest face shows, the values stay as they came.
        {"out of range", {7, 200, -3, 6}, {7, 200, -3, 6}, {5, 5, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DiceLook> looks;
        EveryMillisecond([&] {
            looks.push_back({Now(), main().Sai_Image[0].GetPicture(), main().Sai_Image[1].GetPicture(), main().Sai_Image[0].Visible()});
        });
        std::array<int16_t, 6> dice{c.sent[0], c.sent[1], c.sent[2], c.sent[3], 0, 0};
        const int64_t start = Now();
        AnimateDiceRoll(client_, 2, dice);
        sampler_.SetEnabled(false);

        EXPECT_EQ((std::array<int16_t, 4>{dice[0], dice[1], dice[2], dice[3]}), c.kept);
        // Two throws of 21 to 25 frames of just over 2 ms, and three blocking 0.6 s.
        const int64_t took = Now() - start;
        EXPECT_GE(took, 1800 + 2 * 21 * 3);
        EXPECT_LE(took, 1800 + 2 * 25 * 3);

        // The blocking pause after the first throw splits the looks into the two throws.
        ASSERT_FALSE(looks.empty());
        size_t split = 1;
        while (split < looks.size() && looks[split].at - looks[split - 1].at < 600) ++split;
        ASSERT_LT(split, looks.size());
        const std::vector<DiceLook> first(looks.begin(), looks.begin() + static_cast<long>(split));
        const std::vector<DiceLook> second(looks.begin() + static_cast<long>(split), looks.end());
        std::set<Picture> tumbling;
        for (int k = 6; k <= 15; ++k) tumbling.insert(DicePicture(k));
        int throw_number = 0;
        for (const std::vector<DiceLook>* one_throw : {&first, &second}) {
            SCOPED_TRACE("throw " + std::to_string(++throw_number));
            const int face_base = throw_number == 1 ? 0 : 2;
            // Each frame stands for 3 ms; the last one shows the faces.
            const size_t frames = one_throw->size() / 3;
            EXPECT_GE(frames, 21u);
            EXPECT_LE(frames, 25u);
            for (size_t i = 0; i + 3 < one_throw->size(); ++i) {
                EXPECT_TRUE(tumbling.count((*one_throw)[i].die0) && tumbling.count((*one_throw)[i].die1)) << "look " << i;
                EXPECT_TRUE((*one_throw)[i].shown);
            }
            const DiceLook& last = one_throw->back();
            EXPECT_EQ(last.die0, DicePicture(c.faces[face_base]));
            EXPECT_EQ(last.die1, DicePicture(c.faces[face_base + 1]));
        }

        // The dice take their pictures' size at fixed corners, and are hidden at the end.
        EXPECT_FLOAT_EQ(main().Sai_Image[0].Left(), 400);
        EXPECT_FLOAT_EQ(main().Sai_Image[1].Left(), 560);
        EXPECT_FLOAT_EQ(main().Sai_Image[1].Top(), 344);
        EXPECT_EQ(main().Sai_Image[0].Width(), main().Sai_Image[0].GetPicture()->width);
        EXPECT_FALSE(main().Sai_Image[0].Visible());
        EXPECT_FALSE(main().Sai_Image[1].Visible());
    }
}

// ---- Sounds and the whole new-hand sequence -------------------------------------------------

TEST_F(SetupAnimationsTest, SoundsFollowTheActionSoundSwitchWithTheSameTimings) {
    struct Case {
        const char* name;
        Flag sound_on;
        std::vector<std::string> played;
    };
    const std::string music = platform_.program_folder + "/../common/music/";
    const Case cases[] = {
        {"action sounds off", False, {}},
        {"action sounds on", True,
         {music + "qupai.wav", music + "xipai.wav", music + "zhise.wav", music + "zhise.wav"}},
    };
    std::optional<int64_t> silent_took;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().SoundOn = c.sound_on;
        platform_.random().Seed(11);
        static_cast<RecordingSoundDevice&>(platform_.sound()).calls.clear();
        std::array<int16_t, 6> dice{1, 2, 3, 4, 0, 0};
        const int64_t start = Now();
        ResetForNewHand(client_);
        AnimateSeatWindDraw(client_, 1);
        ClearTableAndLayWalls(client_);
        AnimateWallBuilding(client_);
        AnimateDiceRoll(client_, 0, dice);
        EXPECT_EQ(LoadedSounds(), c.played);
        const int64_t took = Now() - start;
        if (silent_took) {
            EXPECT_EQ(took, *silent_took);
        }
        silent_took = took;
    }
}

}  // namespace
}  // namespace hovk::test
