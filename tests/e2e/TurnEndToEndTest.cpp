// The staged client on an X display of its own, played with the mouse and the keyboard as a
// person would: each test waits until a screenshot shows the control it clicks, and the
// table server's script checks every byte the client answers with.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "XTableTest.h"
#include "media/PictureResources.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::CaseScript;
using testing::ReadBytes;
using testing::WaitFor;

// The own seat's hand row and the chat box, in design pixels.
constexpr int HandX = 19, HandY = 564, TileWidth = 48, TileHeight = 78;
constexpr int ConcealedStart = 4;  // the first slot of a hand without melds
constexpr int ChatLeft = 318, ChatTop = 729, ChatWidth = 244, ChatHeight = 18;
// The opposite seat's hand runs leftwards from its anchor, one standing back a slot.
constexpr int OppositeX = 842, OppositeY = 122, OppositeWidth = 36, OppositeHeight = 50;
// Its picture: the large layout's tile pictures are the resources from 201 on.
constexpr int16_t OppositeBackPicture = 201 + StandingBack(ViewOpposite);
// A stretch of bare table between the own discards and the right seat's, for clicks that
// must reach the table itself.
constexpr int BareX = 690, BareY = 505, BareSize = 30;

// The middle of own slot `slot`, where a click takes its tile.
double OwnSlotX(int slot) { return HandX + TileWidth * slot + TileWidth / 2.0; }
constexpr double OwnSlotY = HandY + TileHeight / 2.0;

// The claim buttons 0 chi, 1 peng, 2 kong, 3 ting, 4 pass side by side, and the pictures they
// show while offered.
constexpr int ButtonLeft = 358, ButtonTop = 461, ButtonWidth = 50;
constexpr int16_t LitButtonPictures[5] = {142, 145, 148, 154, 157};
// A chooser image is 0.8 of the own tile cell; each row or column step is 0.8 of that again.
constexpr double ChooserWidth = 38.4, ChooserHeight = 62.4, ChooserStep = 0.8 * ChooserHeight;

// A control to click (or only to see), and how the test knows it shows: a claim button by
// its lit picture, a chooser image by the change at its place since the click that opened it.
struct Target {
    std::string name;
    int button = -1;
    double left = 0, top = 0;  // a chooser image's place
    bool click = true;
};
Target Button(int i) { return {"button " + std::to_string(i), i}; }
// The chooser of chi pairs, two images a row, rows rising from the chi button's top.
Target ChiImage(int i) {
    return {"chi image " + std::to_string(i), -1, ButtonLeft + ButtonWidth + (i % 2) * ChooserWidth,
            ButtonTop - (i / 2) * ChooserStep};
}
// The chooser of ting discards: the same rows, from the pass button's left.
Target TingImage(int i) {
    return {"ting image " + std::to_string(i), -1, ButtonLeft + 4 * ButtonWidth + (i % 2) * ChooserWidth,
            ButtonTop - (i / 2) * ChooserStep};
}
// The kong options, one column at the ting button's left.
Target KongImage(int i) { return {"kong image " + std::to_string(i), -1, ButtonLeft + 3 * ButtonWidth, ButtonTop - i * ChooserStep}; }
Target Seen(Target target) {
    target.click = false;
    return target;
}

class TurnEndToEndTest : public testing::XTableTest {
protected:
    // Waits until own slot `slot` shows a tile: its middle no longer looks like the table.
    bool WaitForOwnTile(int slot) {
        return WaitForSomethingAt(HandX + TileWidth * slot + 10, HandY + 20, TileWidth - 20, TileHeight - 40);
    }
    // A click on the table, which takes the keys from the chat box.
    void FocusTheWindow() {
        ASSERT_TRUE(WaitForBareTable(BareX, BareY, BareSize, BareSize));
        ASSERT_TRUE(table_.Click(BareX + BareSize / 2.0, BareY + BareSize / 2.0));
    }
    // Waits until claim button `i` no longer shows its lit picture.
    bool WaitForButtonOff(int i) {
        const Picture lit = ResourcePicture(LitButtonPictures[i]);
        return lit && WaitFor([&] { return table_.Likeness(ButtonLeft + ButtonWidth * i, ButtonTop, *lit) < 0.5; }, 60s, 100ms);
    }

    // The client messages of the record, one "cmd=N" each, keep-alives left out.
    std::vector<std::string> ClientCommands() const {
        std::vector<std::string> commands;
        const std::string record = ReadBytes(folder_.File("record"));
        for (size_t at = record.find("\nC "); at != std::string::npos; at = record.find("\nC ", at + 1)) {
            const size_t cmd = record.find(" cmd=", at);
            const std::string word = record.substr(cmd + 1, record.find(' ', cmd + 1) - cmd - 1);
            if (word != "cmd=24") commands.push_back(word);
        }
        return commands;
    }

    // Where a chooser image shows whole: the image of the row above lies over its top.
    static std::array<int, 4> Visible(const Target& t) {
        return {static_cast<int>(t.left) + 4, static_cast<int>(t.top + ChooserHeight - ChooserStep) + 4,
                static_cast<int>(ChooserWidth) - 8, static_cast<int>(ChooserStep) - 8};
    }

    // Waits for each target in turn and clicks it.
    void Play(const std::vector<Target>& targets) {
        std::optional<testing::Shot> before;  // the next chooser image's place, before the click that opens it
        for (size_t k = 0; k < targets.size(); ++k) {
            const Target& t = targets[k];
            SCOPED_TRACE(t.name);
            double x = 0, y = 0;
            if (t.button >= 0) {
                const Picture lit = ResourcePicture(LitButtonPictures[t.button]);
                ASSERT_TRUE(lit);
                const int left = ButtonLeft + ButtonWidth * t.button;
                ASSERT_TRUE(table_.WaitForPicture(left, ButtonTop, *lit, 120s))
                    << "the lit button never showed\n" << ReadBytes(folder_.File("record"));
                x = left + lit->width / 2.0;
                y = ButtonTop + lit->height / 2.0;
            } else {
                const auto place = Visible(t);
                ASSERT_TRUE(before) << "a chooser image needs a click before it";
                ASSERT_TRUE(table_.WaitForChange(place[0], place[1], *before, 60s)) << "the chooser never showed";
                x = place[0] + place[2] / 2.0;
                y = place[1] + place[3] / 2.0;
            }
            if (k + 1 < targets.size() && targets[k + 1].button < 0) {
                const auto next = Visible(targets[k + 1]);
                before = table_.Grab(next[0], next[1], next[2], next[3]);
            }
            if (t.click) {
                ASSERT_TRUE(table_.Click(x, y));
            }
        }
    }
};

// The harness itself, with what the client answers today: the own hand shows once dealt, a
// click puts the caret into the chat box and typing shows there; none of it goes to the table.
TEST_F(TurnEndToEndTest, ClickAndTypeIntoTheChatBox) {
    StartTable(CaseScript("table-at-rest.script"));
    ASSERT_TRUE(WaitForOwnTile(ConcealedStart)) << ReadBytes(folder_.File("record"));
    ASSERT_TRUE(WaitForOwnTile(ConcealedStart + 12));

    // The window comes to the front with the keys when it first shows, so the box may show
    // its caret before the click; the typed text is what shows that the click put it there.
    const auto before = table_.Grab(ChatLeft, ChatTop, ChatWidth, ChatHeight);
    ASSERT_TRUE(before);
    ASSERT_TRUE(table_.Click(ChatLeft + ChatWidth / 2.0, ChatTop + ChatHeight / 2.0));
    ASSERT_TRUE(table_.Type("hello"));
    EXPECT_TRUE(table_.WaitForChange(ChatLeft, ChatTop, *before, 30s)) << "the text shows in the chat box";

    EndLobby();
    ExpectScriptPassed();
    EXPECT_EQ(ClientCommands(), std::vector<std::string>{"cmd=18"}) << ReadBytes(folder_.File("record"));
}

// A script against what the player does at the table.
struct PlayCase {
    const char* name;
    const char* script;
    std::vector<Target> targets;

    friend void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.name; }
};

class PlayCaseTest : public TurnEndToEndTest, public ::testing::WithParamInterface<PlayCase> {
protected:
    // The case's script passes with the player doing what the case says.
    void PlayTheCase() {
        StartTable(CaseScript(GetParam().script));
        Play(GetParam().targets);
        ExpectScriptPassed(180s);
    }
};

class ClaimByClickTest : public PlayCaseTest {};

// Each claim from its button, and from its chooser where there is more than one way; the
// scripts check the claim byte for byte and that nothing follows it.
TEST_P(ClaimByClickTest, SendsTheClaimOnce) { PlayTheCase(); }

INSTANTIATE_TEST_SUITE_P(
    Claims, ClaimByClickTest,
    ::testing::Values(PlayCase{"ChiFromTheChooser", "claim-chi-chooser.script", {Button(0), ChiImage(3)}},
                      PlayCase{"ChiOfOneWay", "claim-chi-single.script", {Button(0)}},
                      PlayCase{"Peng", "claim-peng.script", {Button(1)}},
                      PlayCase{"ConcealedKongFromTheChooser", "claim-concealed-kong.script", {Button(2), KongImage(1)}},
                      PlayCase{"ExposedKong", "claim-exposed-kong.script", {Button(2)}},
                      PlayCase{"TingByDiscard", "claim-ting-discard.script", {Button(3), TingImage(1)}},
                      PlayCase{"ChiTing", "claim-chi-ting.script", {Button(3)}},
                      PlayCase{"TingWithoutTiles", "claim-ting-declare.script", {Button(3)}},
                      // The chooser is left to its countdown, which takes the first image.
                      PlayCase{"TingChooserTimesOut", "ting-chooser-timeout.script", {Button(3), Seen(TingImage(0))}}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

// A click on the own tile in the discard turn passes the open offer and discards the tile; a
// second click is quiet. The next turn a right press on the own tile discards too.
TEST_F(TurnEndToEndTest, DiscardByClickThenByRightPress) {
    StartTable(CaseScript("discard-by-click.script"));
    Play({Seen(Button(4))});
    ASSERT_TRUE(WaitForOwnTile(ConcealedStart));
    ASSERT_TRUE(table_.Click(OwnSlotX(ConcealedStart), OwnSlotY));
    ASSERT_TRUE(RecordHas("note: discarded", 60s)) << ReadBytes(folder_.File("record"));
    ASSERT_TRUE(WaitForButtonOff(4)) << "the discard closes the claim buttons";
    ASSERT_TRUE(table_.Click(OwnSlotX(ConcealedStart + 2), OwnSlotY));
    EXPECT_FALSE(RecordHas("note: quiet over", 0ms)) << "the second click came after the script's quiet time";

    Play({Seen(Button(4))});
    ASSERT_TRUE(table_.Click(OwnSlotX(ConcealedStart), OwnSlotY, 3));
    ExpectScriptPassed(120s);
}

enum class PassBy { Button, RightReleaseOnTable, RightPressOnOtherSeatsTile };

struct PassCase {
    const char* name;
    PassBy way;

    friend void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }
};

class PassOnceTest : public TurnEndToEndTest, public ::testing::WithParamInterface<PassCase> {
protected:
    // Waits for what the way of passing clicks on, and clicks it.
    void Pass() {
        switch (GetParam().way) {
            case PassBy::Button:
                ASSERT_TRUE(table_.Click(ButtonLeft + 4 * ButtonWidth + ButtonWidth / 2.0, ButtonTop + 30));
                break;
            case PassBy::RightReleaseOnTable:
                ASSERT_TRUE(WaitForBareTable(BareX, BareY, BareSize, BareSize));
                ASSERT_TRUE(table_.Click(BareX + BareSize / 2.0, BareY + BareSize / 2.0, 3));
                break;
            case PassBy::RightPressOnOtherSeatsTile: {
                // The eleventh tile of the opposite hand, standing face down.
                const int left = OppositeX - 10 * OppositeWidth;
                const Picture back = ResourcePicture(OppositeBackPicture);
                ASSERT_TRUE(back);
                ASSERT_TRUE(table_.WaitForPicture(left, OppositeY, *back, 60s)) << "the opposite hand never showed";
                ASSERT_TRUE(table_.Press(left + OppositeWidth / 2.0, OppositeY + OppositeHeight / 2.0, 3));
                ASSERT_TRUE(table_.Release(3));
                break;
            }
        }
    }
};

// Each way of passing passes once: doing it again where it was done sends nothing more.
TEST_P(PassOnceTest, PassesTheOfferOnce) {
    StartTable(CaseScript("pass-once.script"));
    Play({Seen(Button(4))});
    Pass();
    ASSERT_TRUE(RecordHas("note: passed", 60s)) << ReadBytes(folder_.File("record"));
    ASSERT_TRUE(WaitForButtonOff(4)) << "the pass closes the claim buttons";
    Pass();
    EXPECT_FALSE(RecordHas("script done", 0ms)) << "the second pass came after the script's quiet time";
    ExpectScriptPassed(60s);
}

INSTANTIATE_TEST_SUITE_P(Ways, PassOnceTest,
                         ::testing::Values(PassCase{"Button", PassBy::Button},
                                           PassCase{"RightReleaseOnTheTable", PassBy::RightReleaseOnTable},
                                           PassCase{"RightPressOnAnotherSeatsTile", PassBy::RightPressOnOtherSeatsTile}),
                         [](const ::testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// Turns left alone play themselves when their short time runs out, after whatever the player
// does first: the scripts check what goes out and when.
class TimeOutTest : public PlayCaseTest {};

TEST_P(TimeOutTest, PlaysTheTurnWhenItsTimeRunsOut) { PlayTheCase(); }

INSTANTIATE_TEST_SUITE_P(
    Turns, TimeOutTest,
    ::testing::Values(PlayCase{"PassThenTheLastSlotsDiscard", "timeouts.script", {}},
                      // The ting button with one candidate discards it at once.
                      PlayCase{"AutoPlayWithinASecondAfterTheOwnTing", "autoplay-after-ting.script", {Button(3)}}),
    [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

// With the own ting shown, an offer of hu is answered at once, without a click.
TEST_F(TurnEndToEndTest, HuAtOnceAfterTheOwnTing) {
    StartTable(CaseScript("hu-at-once.script"));
    ExpectScriptPassed(120s);
}

// F1 hides the game: the lobby is told to minimise itself, and from the next turn on every
// turn runs out after a second. Xvfb has no window manager, so the window stays on the screen
// and the test can still pass by button to move the script on.
TEST_F(TurnEndToEndTest, TheHideKeyMinimisesTheLobbyAndMakesTheNextTurnOneSecond) {
    StartTable(CaseScript("hide-key.script"));
    Play({Seen(Button(4))});
    // F1 hides the game whether the table or the chat box has the keys.
    FocusTheWindow();
    ASSERT_TRUE(table_.Key("F1"));
    // The first from the table's first showing, the second from the hide key.
    ASSERT_TRUE(LobbyLogHasTimes("received 274 minimise wparam=0xf020", 2, 30s)) << ReadBytes(folder_.File("lobby.log"));
    Play({Button(4)});
    ExpectScriptPassed(120s);
}

// Reaching the time-out limit hides the game: the lobby is told to minimise itself, and the next
// turn runs out after a second.
TEST_F(TurnEndToEndTest, TheTimeOutLimitMinimisesTheLobbyAndMakesTheNextTurnOneSecond) {
    StartTable(CaseScript("timeout-limit.script"));
    ExpectScriptPassed(180s);
    const std::string log = ReadBytes(folder_.File("lobby.log"));
    // The first from the table's first showing.
    EXPECT_EQ(Count(log, "received 274 minimise wparam=0xf020"), 2) << log;
}

}  // namespace
}  // namespace hovk
