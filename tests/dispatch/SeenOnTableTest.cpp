// The marks the server's messages put on the table are seen there, at both scales: each is
// rendered as the message leaves it and once more with the mark alone hidden, and its own
// pixels must make up enough of its place; after what takes it away again none of them may be
// left. A mark the model calls visible can still show nothing: no size, no picture, a place off
// the table, or another control in front of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Script.h"
#include "anigif/BombPlayer.h"
#include "connection/Heartbeat.h"
#include "hands/HandsTestSupport.h"
#include "platform/QtView.h"
#include "shell/ButtonBar.h"
#include "support/PauseWatcher.h"
#include "support/SeenOnForm.h"
#include "table/TablePicture.h"

namespace hovk::test {
namespace {

// The seating script's seats: own 1, right 2, opposite 4, left 8; the session stamp it uses.
constexpr const char* Stamped = " stamp=0x5a01";

std::vector<WireMessage> SeatingMessages() {
    return tools::SentMessages(tools::ReadScript(std::string(HOVK_TOOL_SCRIPTS) + "/seating.inc", {{"USER", "player1"}}));
}

// The first hand as the demo deals it: everybody ready with the own seat dealing, the dice 3,
// 5, 2, 6 with the dice multiplier on, the deal, a thirteenth tile for each seat and the
// dealer's fourteenth.
const std::vector<std::string> FirstHand = {
    "cmd=16 seat=1 p3=2",
    "cmd=4 seat=1 p0=3 p1=5 p2=2 p3=6 @18=01",
    "cmd=1 @16=\"0081 0042 0023 0045 0011 0082 0042 0024 0046 0026 0083 0027\"",
    "cmd=5 seat=1 p3=0x47",
    "cmd=5 seat=2",
    "cmd=5 seat=4",
    "cmd=5 seat=8",
    "cmd=5 seat=1 p3=0x14",
};

// How far the table has come before the message that shows the mark.
enum class Stage {
    LaidOut,  // as start-up leaves it, nobody seated
    Seated,   // the seating script played: four players, two of them ready
    Dealt,    // and the first hand dealt
};

// What takes a mark away again.
enum class Away {
    BubbleTime,   // the heartbeat's bubble timer, 2 s later
    Reset,        // the table reset between hands (the start button, everybody ready)
    NextHand,     // the next hand's first message, without the dice multiplier
    TurnTimeOut,  // the turn's countdown runs out and the client plays by itself
    Profile,      // a player's profile, of a table without the wealth multiplier
};

// Where a mark stands: its design left on the full and the small layout and its design top,
// each times the scale; no check when `checked` is false.
struct Spot {
    bool checked = false;
    float full_left = 0, small_left = 0, top = 0;
};

struct MarkCase {
    const char* name;
    Stage stage;
    // Server messages in the table server's field words; "seating" stands for the seating
    // script's messages.
    std::vector<std::string> show;
    Control& (*mark)(Client&);
    Away away;
    double least = 0.5;  // the share of the mark's rectangle it changes (text covers less)
    Spot at = {};
    void (*act)(Client&) = nullptr;  // what the person does after the messages
    bool moved = false;              // the control shows elsewhere already and is moved here
};

void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }

template <int Seat>
Control& TingMark(Client& c) { return c.Main().imgTing[Seat]; }
template <int Seat>
Control& PenaltyBubble(Client& c) { return c.Main().tsSpeak[Seat - 1]; }
template <int Seat>
Control& ClaimBubble(Client& c) { return c.Main().Speak[Seat - 1]; }
template <int Seat>
Control& ReadyMark(Client& c) { return c.Main().OK[Seat]; }
template <int Index>
Control& ClaimButton(Client& c) { return c.Main().Operation[Index]; }
template <int Index>
Control& SmallDie(Client& c) { return c.Main().imgsezi[Index]; }

const std::string OwnTurn = "cmd=6 seat=1 p2=1 @100=0c";
const std::vector<std::string> GameStartAndNewHand = {FirstHand[0], FirstHand[1]};

const MarkCase MarkCases[] = {
    // A seat's discard declares ting; the mark stays until the table is reset for the next hand.
    {"OwnTingMark", Stage::Dealt, {"cmd=2 seat=1 p1=1"}, TingMark<0>, Away::Reset, 0.5, {true, 440, 440, 548}},
    {"LeftTingMark", Stage::Dealt, {"cmd=2 seat=8 p1=1"}, TingMark<1>, Away::Reset, 0.5, {true, 95, 70, 300}},
    {"OppositeTingMark", Stage::Dealt, {"cmd=2 seat=4 p1=1"}, TingMark<2>, Away::Reset, 0.5, {true, 460, 460, 175}},
    {"RightTingMark", Stage::Dealt, {"cmd=2 seat=2 p1=1"}, TingMark<3>, Away::Reset, 0.5, {true, 770, 760, 300}},
    // A penalty at the discarder, and a win, each with its bubble beside the seat.
    {"LeftPenaltyBubble", Stage::Dealt, {"cmd=2 seat=8 p0=4"}, PenaltyBubble<1>, Away::BubbleTime, 0.3},
    {"OppositePenaltyBubble", Stage::Dealt, {"cmd=2 seat=4 p0=4"}, PenaltyBubble<2>, Away::BubbleTime, 0.3},
    {"RightPenaltyBubble", Stage::Dealt, {"cmd=2 seat=2 p0=4"}, PenaltyBubble<3>, Away::BubbleTime, 0.3},
    {"LeftClaimBubble", Stage::Dealt, {"cmd=7 seat=8 p0=128"}, ClaimBubble<1>, Away::BubbleTime, 0.3},
    {"OppositeClaimBubble", Stage::Dealt, {"cmd=7 seat=4 p0=128"}, ClaimBubble<2>, Away::BubbleTime, 0.3},
    {"RightClaimBubble", Stage::Dealt, {"cmd=7 seat=2 p0=128"}, ClaimBubble<3>, Away::BubbleTime, 0.3},
    {"ClaimWord", Stage::Dealt, {"cmd=7 seat=4 p0=128"}, [](Client& c) -> Control& { return c.Main().Words; },
     Away::BubbleTime, 0.3},
    // Ready marks: another player's from the server, the own one from the start button.
    {"LeftReadyMark", Stage::Seated, {"cmd=23 p3=1 text@16=\"robot-north\""}, ReadyMark<1>, Away::NextHand},
    {"OwnReadyMark", Stage::Seated, {}, ReadyMark<0>, Away::NextHand, 0.5, {},
     [](Client& c) { MainForm::AnNiu_Click(c, BarStart); }},
    // The compass after the seat-wind draw; the dealer's mark and wind, the dice multiplier
    // with the two dice it doubles by, and the wealth multiplier.
    {"Compass", Stage::LaidOut, {"seating"}, [](Client& c) -> Control& { return c.Main().ZhiNan; }, Away::Reset},
    {"DealerMark", Stage::Seated, GameStartAndNewHand, [](Client& c) -> Control& { return c.Main().Host; }, Away::Reset},
    {"DealerWind", Stage::Seated, GameStartAndNewHand, [](Client& c) -> Control& { return c.Main().Zhuang; },
     Away::Reset, 0.1},
    {"DiceMultiplierPlate", Stage::Seated, GameStartAndNewHand,
     [](Client& c) -> Control& { return c.Main().imgBeishu; }, Away::NextHand},
    {"DiceMultiplier", Stage::Seated, GameStartAndNewHand, [](Client& c) -> Control& { return c.Main().lblDifen; },
     Away::NextHand, 0.03},
    {"FirstSmallDie", Stage::Seated, GameStartAndNewHand, SmallDie<0>, Away::NextHand},
    {"SecondSmallDie", Stage::Seated, GameStartAndNewHand, SmallDie<1>, Away::NextHand},
    {"WealthMultiplierPlate", Stage::LaidOut, {"seating"}, [](Client& c) -> Control& { return c.Main().Imgwealth; },
     Away::Profile},
    {"WealthMultiplier", Stage::LaidOut, {"seating"}, [](Client& c) -> Control& { return c.Main().lbwealth; },
     Away::Profile, 0.1},
    // The own turn: the clock, its seconds and the five claim buttons, until the time-out play.
    {"TurnClock", Stage::Dealt, {OwnTurn}, [](Client& c) -> Control& { return c.Main().Time_Img; }, Away::TurnTimeOut},
    {"TurnSeconds", Stage::Dealt, {OwnTurn}, [](Client& c) -> Control& { return c.Main().Number; }, Away::TurnTimeOut,
     0.1},
    {"ChiButton", Stage::Dealt, {OwnTurn}, ClaimButton<0>, Away::TurnTimeOut},
    {"PengButton", Stage::Dealt, {OwnTurn}, ClaimButton<1>, Away::TurnTimeOut},
    {"KongButton", Stage::Dealt, {OwnTurn}, ClaimButton<2>, Away::TurnTimeOut},
    {"TingButton", Stage::Dealt, {OwnTurn}, ClaimButton<3>, Away::TurnTimeOut},
    {"PassButton", Stage::Dealt, {OwnTurn}, ClaimButton<4>, Away::TurnTimeOut},
    // The waiting notice that shows the seat-change screen: its bar and the caption on it,
    // until the next player's profile comes.
    {"SeatChangeBar", Stage::LaidOut, {"cmd=16 p1=1 p2=1 p3=0"},
     [](Client& c) -> Control& { return c.Main().ImgShuffle; }, Away::Profile},
    {"SeatChangeCaption", Stage::LaidOut, {"cmd=16 p1=1 p2=1 p3=0"},
     [](Client& c) -> Control& { return c.Main().LblShuffle; }, Away::Profile, 0.05},
    // The bao tile, face down on its place in the frame.
    {"BaoTile", Stage::Dealt, {"cmd=14 p1=1 p2=0x16"},
     [](Client& c) -> Control& { return c.Main().MJ_Image[c.state.BaoWallSlot]; }, Away::Reset, 0.5, {}, nullptr, true},
};

// The table laid out at a scale with its window's pictures, heartbeat and button bar, and the
// ways to bring it on and to take a mark away again.
class SeenTable : public HandsTest {
protected:
    void LayOut(float scale) {
        view_.emplace(client_.forms);
        DressTableForPicture(main(), scale, [&] { LayOutTable(scale); });
        state().SeatHands[0].AccountName = "player1";
        state().SoundOn = False;
        // The seat-change captions, as start-up fills them.
        for (int k = 0; k < 4; ++k) state().ShuffleCaptions[k] = "正在随机换座中.." + std::string(k, '.');
        main().TimerBong.OnTimer = [this] { MainForm::TimerBong_Timer(client_); };
        main().TimerBong.SetInterval(50);
        main().TimerBong.SetEnabled(true);
        WireButtonBar(client_);
    }

    void Dispatch(const WireMessage& message) {
        DecodeAndDispatch(message);
        ASSERT_FALSE(ended_) << *ended_;
    }
    void Dispatch(const std::string& fields) {
        if (fields != "seating") return Dispatch(Message(fields + Stamped));
        for (const WireMessage& message : SeatingMessages()) ASSERT_NO_FATAL_FAILURE(Dispatch(message));
    }

    void Reach(Stage stage) {
        if (stage == Stage::LaidOut) return;
        ASSERT_NO_FATAL_FAILURE(Dispatch("seating"));
        if (stage == Stage::Seated) return;
        for (const std::string& fields : FirstHand) ASSERT_NO_FATAL_FAILURE(Dispatch(fields));
    }

    void TakeAway(Away away) {
        switch (away) {
            case Away::BubbleTime: Advance(2500); break;
            case Away::Reset:
                ResetForNewHand(client_);
                ClearTableAndLayWalls(client_);
                ResetSeatRecords(client_);
                break;
            case Away::NextHand: Dispatch("cmd=4 seat=1 p0=3 p1=5 p2=2 p3=6"); break;
            case Away::TurnTimeOut: Advance(20'000); break;
            case Away::Profile: Dispatch("cmd=20 seat=8 text@16=\"北斗星君\" text@168=\"robot-north\""); break;
        }
        ASSERT_FALSE(ended_) << *ended_;
    }

    // The table as it is, and as it is with `mark` alone hidden.
    struct Look {
        Picture shown, without;
        PixelBox place;
    };
    Look LookAt(Control& mark) {
        Look look;
        look.shown = RenderFormToPicture(main());
        const bool visible = mark.Visible();
        mark.SetVisible(false);
        look.without = RenderFormToPicture(main());
        mark.SetVisible(visible);
        if (look.shown) look.place = BoxOf(mark, *look.shown);
        return look;
    }

    std::optional<QtView> view_;  // the Qt application the pictures need
};

class SeenOnTableTest : public SeenTable, public ::testing::WithParamInterface<std::tuple<float, MarkCase>> {
protected:
    void SetUp() override { LayOut(std::get<0>(GetParam())); }
};

// The mark's own pixels are told from the table by rendering it once as the handler left it and
// once with the mark alone hidden; whatever covers it, a missing size or picture, or a place
// off the table shows as too little difference.
TEST_P(SeenOnTableTest, AppearsAtItsPlaceAndGoesAgain) {
    const MarkCase& c = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(Reach(c.stage));
    if (!c.moved) {
        ASSERT_FALSE(c.mark(client_).Visible());
    }

    for (const std::string& fields : c.show) ASSERT_NO_FATAL_FAILURE(Dispatch(fields));
    if (c.act) c.act(client_);
    Control& mark = c.mark(client_);
    ASSERT_FALSE(ended_) << *ended_;
    ASSERT_TRUE(mark.Visible());
    if (c.at.checked) {
        const float scale = std::get<0>(GetParam());
        EXPECT_FLOAT_EQ(mark.Left(), (scale == FullScale ? c.at.full_left : c.at.small_left) * scale);
        EXPECT_FLOAT_EQ(mark.Top(), c.at.top * scale);
    }
    const Look look = LookAt(mark);
    ExpectSeen(look.without, look.shown, look.place, c.least, c.name);

    ASSERT_NO_FATAL_FAILURE(TakeAway(c.away));
    EXPECT_FALSE(mark.Visible());
    ExpectGone(look.without, look.shown, RenderFormToPicture(main()), look.place, c.name);
}

INSTANTIATE_TEST_SUITE_P(Marks, SeenOnTableTest,
                         ::testing::Combine(::testing::Values(FullScale, SmallScale), ::testing::ValuesIn(MarkCases)),
                         [](const ::testing::TestParamInfo<std::tuple<float, MarkCase>>& info) {
                             return std::string(std::get<0>(info.param) == FullScale ? "Full_" : "Small_") +
                                    std::get<1>(info.param).name;
                         });

// The animations of the table, seen while they play: the two dice the dealer throws, and the
// bao change's backdrop and player.
class SeenWhilePlayingTest : public SeenTable, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override { LayOut(GetParam()); }
};

TEST_P(SeenWhilePlayingTest, TheDealersDiceWhileTheyRoll) {
    ASSERT_NO_FATAL_FAILURE(Reach(Stage::Seated));
    MainWindow& m = main();
    // The dice stand still during the throw's blocking pauses, when the window is brought up
    // to date: the first such moment after they show is looked at.
    PauseWatcher watcher;
    std::optional<Look> dice[2];
    watcher.look = [&] {
        if (dice[0] || !m.Sai_Image[0].Visible()) return;
        for (int die = 0; die < 2; ++die) dice[die] = LookAt(m.Sai_Image[die]);
    };
    platform_.loop().SetBackend(&watcher);
    for (const std::string& fields : GameStartAndNewHand) ASSERT_NO_FATAL_FAILURE(Dispatch(fields));
    platform_.loop().SetBackend(nullptr);

    const Picture after = RenderFormToPicture(m);
    for (int die = 0; die < 2; ++die) {
        const std::string what = "die " + std::to_string(die);
        ASSERT_TRUE(dice[die]) << what << " never showed";
        ExpectSeen(dice[die]->without, dice[die]->shown, dice[die]->place, 0.5, what);
        EXPECT_FALSE(m.Sai_Image[die].Visible());
        ExpectGone(dice[die]->without, dice[die]->shown, after, dice[die]->place, what);
    }
}

TEST_P(SeenWhilePlayingTest, TheBaoChangeAnimationWhileItPlays) {
    ASSERT_NO_FATAL_FAILURE(Reach(Stage::Dealt));
    ASSERT_NO_FATAL_FAILURE(Dispatch("cmd=14 p1=1 p2=0x16"));
    MainWindow& m = main();
    ucAniGIF& player = BombPlayer(client_);
    // A second into its three, while the window stays responsive.
    std::optional<Look> backdrop, animation;
    Timer look_later(platform_.loop(), 1000);
    look_later.OnTimer = [&] {
        look_later.SetEnabled(false);
        backdrop = LookAt(m.Img_bg);
        animation = LookAt(player);
    };
    look_later.SetEnabled(true);
    ASSERT_NO_FATAL_FAILURE(Dispatch("cmd=14 p1=2 p2=0x17"));

    const Picture after = RenderFormToPicture(m);
    ASSERT_TRUE(backdrop && animation) << "the animation was never looked at";
    // The player, a window of its own, covers all of the backdrop but its left edge.
    ExpectSeen(backdrop->without, backdrop->shown, backdrop->place, 0.03, "the backdrop");
    ExpectSeen(animation->without, animation->shown, animation->place, 0.3, "the animation");
    EXPECT_FALSE(m.Img_bg.Visible());
    EXPECT_FALSE(player.Visible());
    ExpectGone(backdrop->without, backdrop->shown, after, backdrop->place, "the backdrop");
    ExpectGone(animation->without, animation->shown, after, animation->place, "the animation");
}

INSTANTIATE_TEST_SUITE_P(Scales, SeenWhilePlayingTest, ::testing::Values(FullScale, SmallScale), ScaleName);

}  // namespace
}  // namespace hovk::test
