// The marks the server's messages put on the table are seen there: for each, the table is
// rendered before the message, after it and after what takes the mark away again, at both
// scales, and the pixels inside the mark's rectangle must change and then come back. A mark
// the model calls visible can still show nothing: no size, no picture, or another control in
// front of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Script.h"
#include "connection/Heartbeat.h"
#include "hands/HandsTestSupport.h"
#include "platform/QtView.h"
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

// What takes a mark away again.
enum class Away {
    BubbleTime,  // the heartbeat's bubble timer, 2 s later
    Reset,       // the table reset between hands (the start button, everybody ready)
    NextHand,    // the next hand's first message
    TurnTimeOut, // the turn's countdown runs out and the client plays by itself
};

// Where a mark stands: its design left on the full and the small layout and its design top,
// each times the scale; no check when `checked` is false.
struct Spot {
    bool checked = false;
    float full_left = 0, small_left = 0, top = 0;
};

struct MarkCase {
    const char* name;
    bool in_hand;                   // the table has dealt its first hand before the message
    std::vector<std::string> show;  // server messages, in the table server's field words
    Control& (*mark)(MainWindow&);
    Away away;
    Spot at;
    double least = 0.5;  // the share of the mark's rectangle that its showing changes
};

void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }

const MarkCase MarkCases[] = {
    // A seat's discard declares ting; the mark stays until the table is reset for the next hand.
    {"OwnTingMark", true, {"cmd=2 seat=1 p1=1"}, [](MainWindow& m) -> Control& { return m.imgTing[0]; }, Away::Reset,
     {true, 440, 440, 548}},
    {"LeftTingMark", true, {"cmd=2 seat=8 p1=1"}, [](MainWindow& m) -> Control& { return m.imgTing[1]; }, Away::Reset,
     {true, 95, 70, 300}},
    {"OppositeTingMark", true, {"cmd=2 seat=4 p1=1"}, [](MainWindow& m) -> Control& { return m.imgTing[2]; },
     Away::Reset, {true, 460, 460, 175}},
    {"RightTingMark", true, {"cmd=2 seat=2 p1=1"}, [](MainWindow& m) -> Control& { return m.imgTing[3]; }, Away::Reset,
     {true, 770, 760, 300}},
};

class SeenOnTableTest : public HandsTest, public ::testing::WithParamInterface<std::tuple<float, MarkCase>> {
protected:
    void SetUp() override {
        view_.emplace(client_.forms);
        const float scale = std::get<0>(GetParam());
        DressTableForPicture(main(), scale, [&] { LayOutTable(scale); });
        state().SeatHands[0].AccountName = "player1";
        state().SoundOn = False;
        main().TimerBong.OnTimer = [this] { MainForm::TimerBong_Timer(client_); };
        main().TimerBong.SetInterval(50);
        main().TimerBong.SetEnabled(true);
        for (const WireMessage& message : SeatingMessages()) Dispatch(message);
    }

    void Dispatch(const WireMessage& message) {
        DecodeAndDispatch(message);
        ASSERT_FALSE(ended_) << *ended_;
    }
    void Dispatch(const std::string& fields) { Dispatch(Message(fields + Stamped)); }

    void TakeAway(Away away) {
        switch (away) {
            case Away::BubbleTime: Advance(2500); break;
            case Away::Reset:
                ResetForNewHand(client_);
                ClearTableAndLayWalls(client_);
                ResetSeatRecords(client_);
                break;
            case Away::NextHand: Dispatch(FirstHand[1]); break;
            case Away::TurnTimeOut: Advance(20'000); break;
        }
        ASSERT_FALSE(ended_) << *ended_;
    }

    std::optional<QtView> view_;  // the Qt application the pictures need
};

TEST_P(SeenOnTableTest, AppearsAtItsPlaceAndGoesAgain) {
    const MarkCase& c = std::get<1>(GetParam());
    MainWindow& m = main();
    if (c.in_hand) {
        for (const std::string& fields : FirstHand) ASSERT_NO_FATAL_FAILURE(Dispatch(fields));
    }
    Control& mark = c.mark(m);
    ASSERT_FALSE(mark.Visible());
    const Picture before = RenderFormToPicture(m);

    for (const std::string& fields : c.show) ASSERT_NO_FATAL_FAILURE(Dispatch(fields));
    ASSERT_TRUE(mark.Visible());
    if (c.at.checked) {
        const float scale = std::get<0>(GetParam());
        EXPECT_FLOAT_EQ(mark.Left(), (scale == FullScale ? c.at.full_left : c.at.small_left) * scale);
        EXPECT_FLOAT_EQ(mark.Top(), c.at.top * scale);
    }
    const Picture shown = RenderFormToPicture(m);
    const PixelBox place = BoxOf(mark, *shown);
    ExpectSeen(before, shown, place, c.least, c.name);

    ASSERT_NO_FATAL_FAILURE(TakeAway(c.away));
    EXPECT_FALSE(mark.Visible());
    ExpectGone(before, shown, RenderFormToPicture(m), place, c.name);
}

INSTANTIATE_TEST_SUITE_P(Marks, SeenOnTableTest,
                         ::testing::Combine(::testing::Values(FullScale, SmallScale), ::testing::ValuesIn(MarkCases)),
                         [](const ::testing::TestParamInfo<std::tuple<float, MarkCase>>& info) {
                             return std::string(std::get<0>(info.param) == FullScale ? "Full_" : "Small_") +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace hovk::test
