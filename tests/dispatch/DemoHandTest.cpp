// The demo's hand as ./run demo plays it: the table server's demo-hand.script played against the
// client in this process on virtual time, as the table server would play it. What the script
// sends goes through the receive ring, the decoder and the dispatcher; its pauses run the
// heartbeat; where it waits for the client, the heartbeat runs until the client has queued a
// message that counts, and that message chooses the branch. Left alone, the countdowns answer
// every own turn; a person's clicks go through the window's mouse input. Checks come at
// checkpoints on the way, and pictures of the table for a person to look at are written beside
// the test program (DemoHandTest-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Script.h"
#include "connection/Heartbeat.h"
#include "core/Rings.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "platform/Keys.h"
#include "platform/QtView.h"
#include "results/ResultWindows.h"
#include "support/SeenOnForm.h"
#include "table/TablePicture.h"
#include "turn/TurnInput.h"

namespace hovk::test {
namespace {

// The script's turn time in seconds, as its default gives it.
constexpr int64_t TurnMs = 12'000;

tools::Script DemoScript(const std::string& user) {
    return tools::ReadScript(std::string(HOVK_TOOL_SCRIPTS) + "/demo-hand.script", {{"USER", user}});
}

// A client message as the checks below spell it: "cmd=7 p0=1", "cmd=2 p1=1 p3=0x4011".
std::string Spelled(const WireMessage& m) {
    auto word = [&](int offset) { return m[static_cast<size_t>(offset)] * 256 + m[static_cast<size_t>(offset + 1)]; };
    std::ostringstream out;
    out << "cmd=" << int{m[WireOffset::Command]};
    const char* names[4] = {"p0", "p1", "p2", "p3"};
    for (int k = 0; k < 4; ++k)
        if (const int value = word(WireOffset::Params + 2 * k); value != 0)
            out << ' ' << names[k] << "=0x" << std::hex << value << std::dec;
    return out.str();
}

class DemoHandTest : public HandsTest {
protected:
    // The table as start-up leaves it for the own player "Lee", with its heartbeat and its mouse
    // handlers running and the pictures of its window design; no hand has been reset for.
    void SetUp() override {
        DressTableForPicture(main(), FullScale, [&] { LayOutTable(FullScale); });
        state().SeatHands[0].AccountName = "Lee";
        state().SoundOn = False;
        script_ = DemoScript("Lee");
        MainWindow& m = main();
        m.TimerBong.OnTimer = [this] { MainForm::TimerBong_Timer(client_); };
        m.TimerBong.SetInterval(50);
        m.TimerBong.SetEnabled(true);
        WireClaimControls(client_);
        WireTileInput(client_);
        read_from_ = state().SendWriteIndex;
    }

    // Plays the script on up to and including the `count`-th further message it sends that
    // carries `command`.
    void PlayThrough(int command, int count) {
        Play([&](const tools::Step& step) {
            return step.kind == tools::StepKind::Send && step.message.Build()[WireOffset::Command] == command &&
                   --count == 0;
        });
    }
    // Plays the script on up to its note `text`.
    void PlayToNote(const std::string& text) {
        Play([&](const tools::Step& step) { return step.kind == tools::StepKind::Note && step.text == text; });
    }
    // Plays the script to its end.
    void PlayToEnd() {
        Play([](const tools::Step&) { return false; });
    }

    // What the person does at each further turn offer for the own seat, in order, right after
    // the offer has been dispatched; an empty entry leaves that offer alone.
    std::deque<std::function<void()>> person_;

    // Every client message the script took, in order, spelled as Spelled() does; keep-alives and
    // other ignored messages are left out.
    std::vector<std::string> answers_;
    std::vector<std::string> notes_;
    bool ended_script_ = false;
    int64_t started_at_ = 0;  // when the script sent its first message

    // A left click at the middle of `control`, as the window delivers it.
    void ClickOn(const Control& control) {
        const float x = control.PixelLeft() + control.PixelWidth() / 2;
        const float y = control.PixelTop() + control.PixelHeight() / 2;
        main().MouseInput(MouseAction::Down, MouseButton::Left, 0, x, y);
        main().MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
    }
    // A click on the first own concealed tile of `code`.
    void ClickOwnTile(TileCode code) {
        const SeatHand& own = state().SeatHands[0];
        for (int slot = own.ConcealedStart; slot < own.ConcealedStart + own.ConcealedCount; ++slot)
            if (own.Slots[slot].TileCode == code) return ClickOn(Tile(own.Slots[slot].TileImage));
        ADD_FAILURE() << "no own tile " << std::hex << code;
    }

    std::vector<TileCode> Codes(int seat, int first, int count) {
        std::vector<TileCode> codes;
        for (int slot = first; slot < first + count; ++slot) codes.push_back(state().SeatHands[seat].Slots[slot].TileCode);
        return codes;
    }
    std::vector<TileCode> OwnConcealed() {
        const SeatHand& own = state().SeatHands[0];
        return Codes(0, own.ConcealedStart, own.ConcealedCount);
    }

    // Which claim buttons show and are enabled: E shown and enabled, v shown only, - hidden.
    std::string Buttons() {
        std::string shown;
        for (int i = 0; i <= 4; ++i) {
            const Image& b = main().Operation[i];
            shown += b.Visible() ? (b.Enabled() ? 'E' : 'v') : '-';
        }
        return shown;
    }

    int64_t Now() { return client_.clock().NowMs(); }

private:
    // Runs steps until `stop` holds after one of them, or the script ends.
    template <class Stop>
    void Play(Stop stop) {
        while (const tools::Step* step = cursor_.Next()) {
            RunStep(*step);
            if (::testing::Test::HasFatalFailure()) return;
            ASSERT_FALSE(ended_) << "the program ended: " << *ended_;
            if (stop(*step)) return;
        }
        ended_script_ = true;
    }

    void RunStep(const tools::Step& step) {
        using tools::StepKind;
        if (cursor_.Move(step)) return;
        switch (step.kind) {
            case StepKind::Accept: return;
            case StepKind::Send:
            case StepKind::Queue: return Send(step.message.Build());
            case StepKind::Expect:
            case StepKind::Branch: {
                // The login goes out on a connection this test does not make.
                if (!sent_any_ && step.kind == StepKind::Expect) return;
                const int which = Await(step, tools::ScriptCursor::Awaited(step));
                if (which >= 0) cursor_.Matched(step, static_cast<size_t>(which), taken_);
                return;
            }
            case StepKind::Pause: Advance(step.count); return;
            case StepKind::Quiet: {
                Advance(step.count);
                while (Take()) EXPECT_TRUE(cursor_.Ignored(taken_)) << "line " << step.line << ": " << Spelled(taken_);
                return;
            }
            case StepKind::Note: notes_.push_back(step.text); return;
            case StepKind::Hold: cursor_.End(); return;
            default: FAIL() << "line " << step.line << ": a step this test does not play: " << step.text;
        }
    }

    void Send(const WireMessage& message) {
        if (!sent_any_) started_at_ = Now();
        sent_any_ = true;
        DecodeAndDispatch(message);
        const bool own_offer = message[WireOffset::Command] == CmdTurn && message[WireOffset::SeatBit] == 1;
        if (own_offer && !person_.empty()) {
            const std::function<void()> act = person_.front();
            person_.pop_front();
            if (act) act();
        }
    }

    // The next client message that is not ignored must match one of `specs`: its index, or -1
    // with a failure. The heartbeat runs meanwhile, for at most the step's timeout.
    int Await(const tools::Step& step, const std::vector<const tools::MessageSpec*>& specs) {
        const int64_t deadline = Now() + step.timeout_ms.value_or(30'000);
        for (;;) {
            while (Take()) {
                for (size_t i = 0; i < specs.size(); ++i) {
                    if (!specs[i]->Matches(taken_)) continue;
                    answers_.push_back(Spelled(taken_));
                    return static_cast<int>(i);
                }
                if (cursor_.Ignored(taken_)) continue;
                ADD_FAILURE() << "line " << step.line << " (" << step.text << "): the client sent " << Spelled(taken_);
                return -1;
            }
            if (Now() >= deadline || ended_) break;
            Advance(50);
        }
        ADD_FAILURE() << "line " << step.line << " (" << step.text << "): no answer from the client";
        return -1;
    }

    bool Take() {
        if (!WholeMessageWaiting(read_from_, state().SendWriteIndex)) return false;
        taken_ = TakeMessage(state().SendRing, read_from_);
        return true;
    }

    tools::Script script_;
    tools::ScriptCursor cursor_{script_};
    bool sent_any_ = false;
    int32_t read_from_ = 0;
    WireMessage taken_{};
};

TEST_F(DemoHandTest, LeftAloneTheDealAndTheOwnTurnsPlayThemselves) {
    QtView view(client_.forms);  // the Qt application the pictures need
    MainWindow& m = main();
    m.Show();
    PlayThrough(CmdNewHand, 1);
    // The own seat bit 1 deals; the robots sit right (2), opposite (4) and left (8). Dice 3, 5,
    // 2, 6 break the wall at image 66.
    EXPECT_EQ(state().SeatHands[1].SeatBit, 8);
    EXPECT_EQ(state().SeatHands[3].SeatBit, 2);
    EXPECT_EQ(state().WallFront, 66);
    EXPECT_EQ(state().TurnTimeLimit, TurnMs / 1000);
    EXPECT_EQ(state().TimeoutLimit, 0) << "time-outs never hide the demo";
    const Picture before_deal = RenderFormToPicture(m);

    // The deal and each seat's thirteenth tile, then the dealer's fourteenth.
    PlayThrough(CmdDrawTile, 5);
    EXPECT_TRUE(RenderFormToPng(m, "DemoHandTest-deal.png"));
    const Picture dealt = RenderFormToPicture(m);
    const SeatHand& own = state().SeatHands[0];
    EXPECT_EQ(own.ConcealedCount, 14);
    EXPECT_EQ(OwnConcealed(), (std::vector<TileCode>{0x81, 0x82, 0x83, 0x42, 0x42, 0x45, 0x46, 0x47, 0x23, 0x24, 0x26,
                                                     0x27, 0x11, 0x14}))
        << "sorted, the fourteenth left at the end";
    for (int seat = 1; seat < 4; ++seat) EXPECT_EQ(state().SeatHands[seat].ConcealedCount, 13) << seat;
    EXPECT_EQ(own.Slots[4].TileImage, 66);
    EXPECT_EQ(own.Slots[16].TileImage, 2) << "the deal took the wall round past image 111";
    EXPECT_EQ(own.Slots[17].TileImage, 6);
    EXPECT_EQ(Tile(6).Left(), 19 + 17 * 48 + 24) << "standing apart";
    for (int slot = 4; slot < 18; ++slot) {
        const TileSlot& tile = own.Slots[slot];
        EXPECT_EQ(PictureIndex(tile.TileImage), TilePictureIndex(ViewOwnStanding, tile.TileCode)) << slot;
        const Image& image = Tile(tile.TileImage);
        const int x = static_cast<int>(image.Left() + image.Width() / 2), y = static_cast<int>(image.Top() + image.Height() / 2);
        EXPECT_NE(dealt->At(x, y), before_deal->At(x, y)) << "the own tile of slot " << slot << " shows";
    }

    // The bao tile, set next, takes image 7 from the front of the wall onto the special-tile
    // place, face down.
    PlayThrough(CmdBaoTile, 1);
    EXPECT_EQ(state().BaoWallSlot, 7);
    EXPECT_EQ(PictureIndex(7), StandingBack(ViewOwnLying));
    EXPECT_EQ(Tile(7).Left(), m.BW_Image.Left());
    EXPECT_EQ(Tile(7).Top(), m.BW_Image.Top());

    // The own first turn: every button shows grey and the countdown runs; left alone, the turn
    // time later the pass and the drawn North go, and the North lies in the middle.
    PlayThrough(CmdTurn, 1);
    EXPECT_EQ(Buttons(), "vvvvv");
    EXPECT_TRUE(m.Number.Visible());
    const int64_t offered = Now();
    PlayThrough(CmdDiscard, 1);
    EXPECT_EQ(answers_, (std::vector<std::string>{"cmd=7 p0=0x1", "cmd=2 p3=0x4014"}));
    // No countdown ran before this first one, so it takes the 8 s a run-down one leaves.
    EXPECT_GE(Now() - offered, 8000);
    EXPECT_LE(Now() - offered, 10000);
    EXPECT_EQ(state().LastDiscarder, 0);
    const int16_t north = own.Slots[17].TileImage;
    EXPECT_EQ(state().DiscardImage, north);
    EXPECT_EQ(PictureIndex(north), TilePictureIndex(ViewOwnLying, 0x14));
    EXPECT_EQ(Tile(north).Left(), 488);
    EXPECT_EQ(Tile(north).Top(), 345);
    EXPECT_EQ(own.ConcealedCount, 13);
    EXPECT_EQ(Buttons(), "-----");

    // The right seat draws, which files the North into the own row, and discards dots 3: it
    // stands face up in the middle.
    PlayThrough(CmdDiscard, 1);
    EXPECT_EQ(Tile(north).Left(), own.DiscardRowX);
    EXPECT_EQ(Tile(north).Top(), own.DiscardRowY);
    EXPECT_EQ(state().LastDiscarder, 3);
    EXPECT_EQ(PictureIndex(state().DiscardImage), TilePictureIndex(ViewRight, 0x83));
    EXPECT_EQ(Tile(state().DiscardImage).Left(), (1024 - 35) / 2.0f) << "centred from its standing size";
    EXPECT_EQ(Tile(state().DiscardImage).Top(), (768 - 66) / 2.0f);

    // The left seat's bamboo 5 is offered for a chi: the chi and pass buttons lit. Left alone,
    // the pass goes; the own seat draws West and, the turn time later, discards it.
    PlayThrough(CmdTurn, 1);
    EXPECT_EQ(Buttons(), "EvvvE");
    const int64_t chi_offered = Now();
    PlayToNote("the own seat passes on the chi");
    EXPECT_GE(Now() - chi_offered, TurnMs) << "the turn time the offer gives";
    EXPECT_LE(Now() - chi_offered, TurnMs + 2000);
    PlayThrough(CmdDiscard, 1);
    EXPECT_EQ(answers_.size(), 5u);
    EXPECT_EQ(answers_[2], "cmd=7 p0=0x1");
    EXPECT_EQ(answers_[4], "cmd=2 p3=0x4013") << "the drawn West";
    EXPECT_EQ(OwnConcealed(), (std::vector<TileCode>{0x81, 0x82, 0x83, 0x42, 0x42, 0x45, 0x46, 0x47, 0x23, 0x24, 0x26,
                                                     0x27, 0x11}));

    // The right seat's characters 2 is offered for a peng; left alone, a pass.
    PlayThrough(CmdTurn, 1);
    EXPECT_EQ(Buttons(), "vEvvE");
    PlayToNote("the own seat passes on the peng");
    EXPECT_EQ(answers_.size(), 6u);
    EXPECT_EQ(answers_[5], "cmd=7 p0=0x1");
    EXPECT_EQ(state().SeatHands[0].MeldEnd, 3) << "no own meld";

    // The opposite seat's bamboo 2 with a penalty bubble comes after the right seat's peng.
    PlayThrough(CmdDiscard, 3);
    EXPECT_TRUE(m.tsSpeak[1].Visible()) << "the opposite seat's penalty bubble";
    EXPECT_TRUE(RenderFormToPng(m, "DemoHandTest-discards.png"));
    const Picture discarded = RenderFormToPicture(m);
    const Image& bubble = m.tsSpeak[1];
    const int bx = static_cast<int>(bubble.Left() + bubble.Width() / 2), by = static_cast<int>(bubble.Top() + bubble.Height() / 2);
    EXPECT_NE(discarded->At(bx, by), dealt->At(bx, by)) << "the penalty bubble shows";

    // The left seat's bamboo 7 after its kong declares ting: its mark shows and its hand lies
    // face down.
    PlayThrough(CmdDiscard, 1);
    EXPECT_EQ(state().FirstTingSeat, 1);
    EXPECT_TRUE(m.imgTing[1].Visible());
    const Picture ting = RenderFormToPicture(m);
    ExpectSeen(discarded, ting, BoxOf(m.imgTing[1], *ting), 0.5, "the left seat's ting mark");
    const SeatHand& left = state().SeatHands[1];
    for (int slot = left.ConcealedStart; slot < left.ConcealedStart + left.ConcealedCount; ++slot)
        EXPECT_EQ(PictureIndex(left.Slots[slot].TileImage), LyingBack(ViewLeft)) << slot;

    // The own ting offer: the ting and pass buttons lit. Left alone, the countdown plays the
    // turn by the fixed rule, which declares nothing: the pass, then the drawn bamboo 5 plainly.
    PlayThrough(CmdTurn, 1);
    EXPECT_EQ(Buttons(), "vvvEv");
    PlayToNote("the own seat discards without ting");
    EXPECT_EQ(answers_.size(), 8u);
    EXPECT_EQ(answers_[6], "cmd=7 p0=0x1");
    EXPECT_EQ(answers_[7], "cmd=2 p3=0x4025");
    EXPECT_EQ(state().BaoRevealedToOwn, False);
    EXPECT_EQ(state().TimeoutCount, 5) << "five turns timed out, none of them hid the game";
    EXPECT_FALSE(state().HiddenByHideKey);

    // The opposite seat wins on the right seat's dots 6 and every hand is laid open, a few
    // minutes after the login.
    PlayToNote("every hand is open");
    EXPECT_LE(Now() - started_at_, 180'000) << "a demo left alone ends in a few minutes";
    EXPECT_EQ(state().WinnerSeat, 2);

    // The fourth score detail shows the result window: the winner's column holds its points,
    // the cap and the hand's note; each final-score list its seat's coins; the coin labels
    // move, and the countdown to the next hand shows 15.
    PlayToNote("the result shows");
    ScoreForm& score = Score(client_);
    EXPECT_TRUE(score.Visible());
    EXPECT_TRUE(RenderFormToPng(score, "DemoHandTest-result.png"));
    const std::vector<std::string> finals = {"最终分：-50金币", "最终分：-50金币", "最终分：300金币", "最终分：-200金币"};
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        ASSERT_EQ(score.State(seat + 4).ListCount(), 1);
        EXPECT_EQ(score.State(seat + 4).List(0), finals[static_cast<size_t>(seat)]);
        const ListBox& column = score.State(seat);
        ASSERT_GT(column.ListCount(), 0);
        EXPECT_EQ(column.List(column.ListCount() - 1), finals[static_cast<size_t>(seat)]);
    }
    std::vector<std::string> winner;
    for (int j = 0; j < score.State(2).ListCount(); ++j) winner.push_back(score.State(2).List(j));
    for (const char* line : {"胡牌总分：12金币", "灵活封顶", "恭喜发财"})
        EXPECT_NE(std::find(winner.begin(), winner.end(), line), winner.end()) << line;
    EXPECT_EQ(m.Cash[2].Caption(), "120300金币");
    EXPECT_TRUE(m.Number.Visible());
    EXPECT_EQ(m.Number.Caption(), "15");
    EXPECT_EQ(Hero(client_).Num.ListCount(), 1);
    const int64_t shown = Now();

    // Left alone, the ready message goes when the countdown has run out, and the second hand
    // begins; the own turn is left to the countdown again, and the hand ends drawn: every
    // column shows the drawn-hand line, and the countdown to the next hand shows 10.
    PlayToNote("the own seat is ready");
    EXPECT_GE(Now() - shown, 15'000);
    EXPECT_LE(Now() - shown, 17'000);
    PlayToNote("the second hand is drawn");
    EXPECT_EQ(state().HandNumber, 2);
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE(seat);
        ASSERT_EQ(score.State(seat).ListCount(), 1);
        EXPECT_EQ(score.State(seat).List(0), "      黄  庄");
        EXPECT_EQ(score.State(seat + 4).ListCount(), 0);
    }
    EXPECT_TRUE(score.Visible());
    EXPECT_EQ(Hero(client_).Num.ListCount(), 2);
    EXPECT_EQ(m.Number.Caption(), "10");
    EXPECT_TRUE(RenderFormToPng(score, "DemoHandTest-drawn.png"));
    const int64_t drawn = Now();
    PlayToNote("the own seat is ready again");
    EXPECT_GE(Now() - drawn, 10'000);
    EXPECT_LE(Now() - drawn, 12'000);

    // The rest of the script goes by with no further answer.
    PlayToEnd();
    EXPECT_TRUE(ended_script_);
    EXPECT_EQ(answers_.size(), 12u);
    EXPECT_EQ(answers_[8], "cmd=16 p3=0x1");
    EXPECT_EQ(answers_[9], "cmd=7 p0=0x1");
    EXPECT_EQ(answers_[10], "cmd=2 p3=0x4029") << "the drawn bamboo 9";
    EXPECT_EQ(answers_[11], "cmd=16 p3=0x1");
    EXPECT_EQ(notes_, (std::vector<std::string>{"the own seat passes on the chi", "the own seat passes on the peng",
                                                "the own seat discards without ting", "the opposite seat wins",
                                                "every hand is open", "the result shows", "the own seat is ready",
                                                "the second hand is drawn", "the own seat is ready again",
                                                "the table holds"}));
    m.Hide();
}

// The claims of the demo hand, laid out as the confirmations come; the bao change; the win and
// every hand laid open, all on the path the demo takes when left alone. Places are worked out
// from the seats' hand anchors at scale 1, pictures from the tile codes
// (DemoHandTest-claims.png and DemoHandTest-reveal.png for a person).
TEST_F(DemoHandTest, LeftAloneTheRobotsClaimsTheBaoChangeAndTheReveal) {
    QtView view(client_.forms);
    MainWindow& m = main();
    m.Show();
    const SeatHand& left = state().SeatHands[1];
    const SeatHand& opposite = state().SeatHands[2];
    const SeatHand& right = state().SeatHands[3];
    auto expect_place = [&](int image, float x, float y, float w, float h, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(Tile(image).Left(), x, 0.5f);
        EXPECT_NEAR(Tile(image).Top(), y, 0.5f);
        EXPECT_NEAR(Tile(image).Width(), w, 0.5f);
        EXPECT_NEAR(Tile(image).Height(), h, 0.5f);
    };

    // The opposite seat chis the right seat's dots 3 with its first two concealed tiles: a
    // face-up meld of dots 1, 2, 3 left of its anchor, one 34-pixel cell a tile; its third tile
    // goes behind the shortened row.
    PlayThrough(CmdDiscard, 2);
    const int16_t first = opposite.Slots[4].TileImage, second = opposite.Slots[5].TileImage,
                  third = opposite.Slots[6].TileImage;
    const int16_t claimed_dot = state().DiscardImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(opposite.MeldEnd, 7);
    EXPECT_EQ(opposite.ConcealedStart, 7);
    EXPECT_EQ(opposite.ConcealedCount, 11);
    EXPECT_EQ(opposite.Slots[2].TileImage, first);
    EXPECT_EQ(opposite.Slots[3].TileImage, second);
    EXPECT_EQ(opposite.Slots[4].TileImage, claimed_dot);
    EXPECT_EQ(opposite.Slots[17].TileImage, third);
    const std::array<TileCode, 3> chi = {0x81, 0x82, 0x83};
    for (int k = 0; k < 3; ++k) {
        const int image = opposite.Slots[2 + k].TileImage;
        EXPECT_EQ(PictureIndex(image), TilePictureIndex(ViewOpposite, chi[k])) << k;
        expect_place(image, opposite.HandX - (3 + k) * 34.0f, opposite.HandY, 34, 40, "the chi's tile");
    }
    EXPECT_NEAR(Tile(third).Left(), opposite.HandX - 18.3f * 34, 0.5f);
    const Image& bubble = m.Speak[1];
    EXPECT_TRUE(bubble.Visible());
    EXPECT_TRUE(m.Words.Visible());
    EXPECT_NEAR(bubble.Top(), 110, 0.5f);
    EXPECT_NEAR(bubble.Left(), m.Tou[2].Left() + 0.8f * m.Tou[2].Width() - 50, 0.5f);
    EXPECT_NEAR(m.Words.Left(), bubble.Left() + 0.17f * 81, 0.5f);
    EXPECT_NEAR(m.Words.Top(), bubble.Top() + 0.24f * 81, 0.5f);
    EXPECT_EQ(state().BubbleSeat, 1);

    // The right seat pengs the opposite seat's bamboo 2: three face-up tiles climbing up from
    // its anchor, 18 pixels and 5 to the left a tile.
    PlayToNote("the own seat passes on the peng");
    PlayThrough(CmdDiscard, 1);
    const int16_t pengd = state().DiscardImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(right.MeldEnd, 7);
    EXPECT_EQ(right.ConcealedStart, 7);
    EXPECT_EQ(right.ConcealedCount, 11);
    EXPECT_EQ(right.Slots[4].TileImage, pengd);
    for (int slot = 2; slot <= 4; ++slot) {
        EXPECT_EQ(right.Slots[slot].SlotState, SlotPeng) << slot;
        EXPECT_EQ(right.Slots[slot].TileCode, 0x22) << slot;
        EXPECT_EQ(PictureIndex(right.Slots[slot].TileImage), TilePictureIndex(ViewRight, 0x22)) << slot;
        expect_place(right.Slots[slot].TileImage, right.HandX - 5.0f * (slot + 1) - 10, right.HandY - 18.0f * (slot + 1), 45,
                     35, "the peng's tile");
    }
    EXPECT_TRUE(m.Speak[2].Visible());
    EXPECT_FALSE(m.Speak[1].Visible()) << "one claim bubble at a time";

    // The left seat's concealed kong of characters 4: three meld tiles and the fourth on top,
    // all face down, the fourth remembered for the end of the hand; the replacement comes from
    // the back of the wall without filing anything.
    PlayThrough(CmdDiscard, 2);
    PlayThrough(CmdDrawTile, 1);
    const int16_t fourth = left.Slots[left.ConcealedStart + left.ConcealedCount - 1].TileImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(left.MeldEnd, 7);
    EXPECT_EQ(left.ConcealedStart, 7);
    EXPECT_EQ(left.ConcealedCount, 10);
    EXPECT_EQ(state().DiscardImage, fourth);
    EXPECT_EQ(state().HiddenKongCount, 1);
    EXPECT_EQ(state().HiddenKongImages[0], fourth);
    EXPECT_EQ(state().HiddenKongCodes[0], 0x44);
    EXPECT_EQ(state().HiddenKongViews[0], 1);
    for (int slot = 2; slot <= 4; ++slot) EXPECT_EQ(PictureIndex(left.Slots[slot].TileImage), LyingBack(ViewLeft)) << slot;
    EXPECT_EQ(PictureIndex(fourth), LyingBack(ViewLeft));
    EXPECT_FALSE(state().DrawFromFront);
    EXPECT_TRUE(state().SkipDiscardFiling);
    const int16_t back = state().WallBack;
    PlayThrough(CmdDrawTile, 1);
    EXPECT_EQ(left.Slots[left.ConcealedStart + left.ConcealedCount - 1].TileImage, back) << "the replacement";
    EXPECT_FALSE(state().SkipDiscardFiling);
    EXPECT_EQ(left.ConcealedCount, 11);

    // The left seat's ting discard; the right seat makes an exposed kong of it, three tiles from
    // its row and the claimed tile on the middle one, 18 pixels higher.
    PlayThrough(CmdDiscard, 1);
    const int16_t claimed = state().MiddleTileImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(right.MeldEnd, 10);
    EXPECT_EQ(right.ConcealedStart, 10);
    EXPECT_EQ(right.ConcealedCount, 7);
    EXPECT_EQ(state().DiscardImage, claimed);
    for (int slot = 5; slot <= 7; ++slot) {
        EXPECT_EQ(PictureIndex(right.Slots[slot].TileImage), TilePictureIndex(ViewRight, 0x27)) << slot;
        expect_place(right.Slots[slot].TileImage, right.HandX - 5.0f * (slot + 1) - 10, right.HandY - 18.0f * (slot + 1), 45,
                     35, "the kong's tile");
    }
    EXPECT_EQ(PictureIndex(claimed), TilePictureIndex(ViewRight, 0x27));
    expect_place(claimed, Tile(right.Slots[6].TileImage).Left(), Tile(right.Slots[6].TileImage).Top() - 18, 45, 35,
                 "the fourth tile");

    // Its replacement, then the fourth bamboo 2 raised over the peng's middle tile.
    PlayThrough(CmdDrawTile, 1);
    EXPECT_EQ(right.ConcealedCount, 8);
    const int16_t added = right.Slots[right.ConcealedStart + right.ConcealedCount - 1].TileImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(right.ConcealedCount, 7);
    EXPECT_EQ(right.MeldEnd, 10) << "an added kong is no new meld";
    EXPECT_EQ(right.Slots[8].TileImage, added);
    EXPECT_EQ(state().DiscardImage, added);
    EXPECT_TRUE(Tile(added).Visible());
    EXPECT_EQ(PictureIndex(added), TilePictureIndex(ViewRight, 0x22));
    expect_place(added, Tile(right.Slots[3].TileImage).Left(), right.HandY - 4 * 18.0f - 17, 45, 35, "the added tile");
    PlayThrough(CmdDrawTile, 1);
    PlayThrough(CmdDiscard, 1);
    EXPECT_TRUE(RenderFormToPng(m, "DemoHandTest-claims.png"));

    // The bao change: the old Green turns face up into the left seat's row, the first to
    // declare ting; the new bao tile comes from the back of the wall, face down.
    const int16_t old_bao = state().BaoWallSlot;
    const int16_t new_bao = state().WallBack;
    const int16_t row_x = left.DiscardX, row_y = left.DiscardY;
    PlayThrough(CmdBaoTile, 1);
    EXPECT_EQ(state().BaoTile, 0x17);
    EXPECT_EQ(PictureIndex(old_bao), TilePictureIndex(ViewLeft, 0x16));
    expect_place(old_bao, row_x, row_y, 48, 35, "the old bao tile");
    EXPECT_EQ(state().BaoWallSlot, new_bao);
    expect_place(new_bao, m.BW_Image.Left(), m.BW_Image.Top(), m.BW_Image.Width(), m.BW_Image.Height(), "the new bao tile");
    EXPECT_EQ(state().BlinkCount, 3);

    // The opposite seat wins on the right seat's dots 6: it stays in the middle until the reveal.
    PlayToNote("the opposite seat wins");
    const int16_t winning = state().DiscardImage;
    EXPECT_EQ(PictureIndex(winning), TilePictureIndex(ViewRight, 0x86));
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(state().WinnerSeat, 2);
    EXPECT_EQ(Score(client_).ID[2].ForeColor(), 0xFF0000u);

    // Every other hand laid open, sorted (dots, characters, bamboo, honours), each face up in
    // its own view; the right seat's Red with a kind byte of 0x81 is still the Red. The winning
    // dots 6 lies beside the opposite hand.
    PlayThrough(CmdRevealTiles, 8);
    EXPECT_TRUE(RenderFormToPng(m, "DemoHandTest-reveal.png"));
    const std::array<std::vector<TileCode>, 4> shown = {
        std::vector<TileCode>{},
        {0x87, 0x88, 0x21, 0x21, 0x28, 0x29, 0x15, 0x15, 0x16, 0x16},
        {0x84, 0x85, 0x45, 0x46, 0x47, 0x23, 0x23, 0x23, 0x14, 0x14},
        {0x48, 0x48, 0x24, 0x25, 0x26, 0x12, 0x12},
    };
    for (int seat = 1; seat < 4; ++seat) {
        const SeatHand& hand = state().SeatHands[seat];
        SCOPED_TRACE(seat);
        EXPECT_EQ(Codes(seat, hand.ConcealedStart, static_cast<int>(shown[seat].size())), shown[seat]);
        for (size_t k = 0; k < shown[seat].size(); ++k)
            EXPECT_EQ(PictureIndex(hand.Slots[hand.ConcealedStart + k].TileImage), TilePictureIndex(seat, shown[seat][k])) << k;
    }
    EXPECT_EQ(PictureIndex(winning), TilePictureIndex(ViewOpposite, 0x86));
    expect_place(winning, opposite.HandX - (opposite.ConcealedStart + 10) * 36.0f - 5, opposite.HandY, 36, 39,
                 "the winning tile");
    m.Hide();
}

// A person plays: discards by clicking, chis from the chooser, pengs by the button, declares
// ting from the chooser; then the client plays the own turn by itself and wins at once. Every
// answer goes out as the client's own bytes and the script follows it to the own win.
TEST_F(DemoHandTest, APersonClaimsDeclaresTingAndWinsAtOnce) {
    QtView view(client_.forms);
    MainWindow& m = main();
    m.Show();
    const SeatHand& own = state().SeatHands[0];
    person_ = {
        [&] { ClickOwnTile(0x81); },
        [&] {
            ClickOn(m.Operation[0]);
            // Three ways: bamboo (3 4), (4 6), (6 7); image 3 is the 6 of the second.
            EXPECT_TRUE(m.Chi[5].Visible());
            EXPECT_FALSE(m.Chi[6].Visible());
            ClickOn(m.Chi[3]);
        },
        [&] { ClickOwnTile(0x14); },
        [&] { ClickOn(m.Operation[1]); },
        [&] { ClickOwnTile(0x23); },
        [&] {
            ClickOn(m.Operation[3]);
            // The drawn bamboo 5 and East; the second is clicked.
            EXPECT_TRUE(m.Chi[1].Visible());
            EXPECT_FALSE(m.Chi[2].Visible());
            ClickOn(m.Chi[1]);
        },
    };

    // The chi of bamboo 4 and 6 on the left seat's 5, laid face up in the first meld slots in
    // the order of the claim; the click then discards the North.
    PlayToNote("the own seat chis");
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(own.MeldEnd, 6);
    EXPECT_EQ(Codes(0, 1, 3), (std::vector<TileCode>{0x24, 0x26, 0x25}));
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(PictureIndex(own.Slots[slot].TileImage), TilePictureIndex(ViewOwnLying, own.Slots[slot].TileCode)) << slot;

    // The peng of characters 2: the hand is open, so its tile is barred until the next discard.
    PlayToNote("the own seat pengs");
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(own.MeldEnd, 9);
    EXPECT_EQ(Codes(0, 4, 3), (std::vector<TileCode>{0x42, 0x42, 0x42}));
    EXPECT_EQ(state().BarredDiscardsOn, True);
    EXPECT_EQ(state().BarredDiscards[0], 0x42);

    // The ting from the chooser: East goes, declaring ting, and the echo shows the bao tile.
    PlayToNote("the own seat declares ting");
    PlayThrough(CmdDiscard, 1);
    EXPECT_EQ(state().BaoRevealedToOwn, True);
    EXPECT_TRUE(m.imgTing[0].Visible());
    EXPECT_EQ(OwnConcealed(), (std::vector<TileCode>{0x82, 0x83, 0x45, 0x46, 0x47, 0x25, 0x27}));

    // The own turn after the ting plays itself at the next second: the drawn Red goes.
    PlayThrough(CmdTurn, 1);
    const int64_t offered = Now();
    PlayThrough(CmdDiscard, 1);
    EXPECT_LE(Now() - offered, 2000) << "not the turn time: at once";

    // The hu offer is answered at once, and the right seat's bamboo 8 lies beside the own hand.
    PlayToNote("the own seat wins");
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(state().WinnerSeat, 0);
    const Image& last = Tile(own.Slots[own.ConcealedStart + own.ConcealedCount - 1].TileImage);
    EXPECT_EQ(Tile(state().DiscardImage).Left(), last.Left() + 48);
    EXPECT_EQ(PictureIndex(state().DiscardImage), TilePictureIndex(ViewOwnLying, 0x28));
    PlayToEnd();
    EXPECT_TRUE(RenderFormToPng(m, "DemoHandTest-own-win.png"));

    EXPECT_TRUE(person_.empty());
    EXPECT_EQ(answers_, (std::vector<std::string>{
                            "cmd=7 p0=0x1", "cmd=2 p3=0x4081",                        // the click on dots 1
                            "cmd=7 p0=0x4 p1=0x2024 p2=0x2026 p3=0x2025",             // the chi
                            "cmd=7 p0=0x1", "cmd=2 p3=0x4014",                        // the click on North
                            "cmd=7 p0=0x8 p1=0x2042 p2=0x2042 p3=0x2042",             // the peng
                            "cmd=7 p0=0x1", "cmd=2 p3=0x4023",                        // the click on bamboo 3
                            "cmd=7 p0=0x1", "cmd=2 p1=0x1 p3=0x4011",                 // the ting by East
                            "cmd=7 p0=0x1", "cmd=2 p3=0x4015",                        // the auto-play
                            "cmd=7 p0=0x80",                                          // the hu
                            "cmd=16 p3=0x1",                                          // ready
                            "cmd=7 p0=0x1", "cmd=2 p3=0x4029",                        // the drawn bamboo 9
                            "cmd=16 p3=0x1",                                          // ready again
                        }));
    EXPECT_EQ(notes_, (std::vector<std::string>{"the own seat chis", "the own seat pengs", "the own seat declares ting",
                                                "the own seat wins", "every hand is open", "the result shows",
                                                "the own seat is ready", "the second hand is drawn",
                                                "the own seat is ready again", "the table holds"}));
    m.Hide();
}

}  // namespace
}  // namespace hovk::test
