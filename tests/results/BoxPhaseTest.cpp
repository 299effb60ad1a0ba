// The treasure-box phase: who gets which boxes, the choice and its countdown, the glides, the
// count-up's end with the result window, and the end of the phase at the next deal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/PictureResources.h"
#include "platform/QtView.h"
#include "results/PropPluginControl.h"
#include "results/ResultWindows.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

// Plays treasure-box phases by moving the client's time on with Advance and checks what the player
// would see. A test puts award texts and prizes into the state, calls StartBoxPhase, then clicks
// or lets the countdown run. It judges the outcome by the box images, the label, the calls noted
// by a recording plug-in and the number of results listed. SetUp lays out the boxes first and
// clears the noted calls near its end, so counts start from zero. The last test draws its own
// pictures and renders the table to PNG files.
const std::string ChoosePrompt = "请选择一个宝箱打开";
const std::string WaitPrompt = "请等待其他玩家打开宝箱";
// Left and top where a seat's prize comes to rest, indexed by seat. Seat 0 is the own player, so
// the own prize ends at 300, 500.
constexpr std::array<std::array<int32_t, 2>, 4> SeatPoints{{{300, 500}, {700, 300}, {300, 40}, {40, 300}}};

class BoxPhaseTest : public test::ClientTest {
protected:
    void SetUp() override {
        Start(DirectLine(test::RefusingPort()));
        plugin_ = &test::RunRecordingPlugin(state());
        // The state decides what a click means: with RunningWithBoxes it opens a box, with plain
        // Running it puts the boxes away.
        state().PropPluginState = PluginState::RunningWithBoxes;
        state().PluginPollOn = True;
        BoxInfo& info = state().PropBoxInfo;
        // Three rows of five, one row for each group that a winning seat can receive. Box 3 lands
        // at 340, 40 and box 7 at 260, 100.
        for (int i = 0; i < 15; ++i) info.BoxPositions[i] = {100 + 80 * (i % 5), 40 + 60 * (i / 5)};
        info.BoxOpenPoint = {400, 300};
        info.PrizeLabelCentre = {400, 200};
        info.BoxSize = {60, 40};
        // Half the box size, so the size of an image tells whether it shows a box or a prize.
        info.PrizePictureSize = {30, 20};
        info.SeatPrizePoints = SeatPoints;
        // Timer interval in milliseconds, then the number of count-up steps.
        info.PrizeTiming = {50, 4};
        // Loading begins at 1 because element 0 of the control array is there from the start; the
        // helpers below go through 0 to 14.
        for (int i = 1; i < 15; ++i) main().ImgProp.Load(i);
        // Whatever start-up still has pending within 200 ms runs first, so its plug-in calls are
        // cleared with the rest.
        Advance(200);
        plugin_->calls.clear();
        // results_before_ is still 0 here, so ResultsShown returns the plain list count, which
        // becomes the base for later calls.
        results_before_ = ResultsShown();
    }

    int Count(const std::string& call) {
        // The whole text has to match, arguments included: "ShowGif(1,true)" and
        // "ShowGif(1,false)" are counted apart.
        return static_cast<int>(std::count(plugin_->calls.begin(), plugin_->calls.end(), call));
    }
    int ResultsShown() { return Hero(client_).Num.ListCount() - results_before_; }
    Image& Box(int i) { return main().ImgProp[i]; }
    std::vector<int> VisibleBoxes() {
        std::vector<int> out;
        for (int i = 0; i < 15; ++i)
            if (Box(i).Visible()) out.push_back(i);
        return out;
    }
    std::vector<int> EnabledBoxes() {
        std::vector<int> out;
        for (int i = 0; i < 15; ++i)
            if (Box(i).Enabled()) out.push_back(i);
        return out;
    }
    // Calls the handler directly, whether or not the box is visible or enabled. The tests use this
    // to show that the handler itself refuses late clicks.
    void Click(int i) { MainForm::ImgProp_Click(client_, i); }
    // Long enough for every countdown, glide and count-up of one phase, the 1 s pause included.
    void RunPhaseOut() { Advance(10000); }

    test::RecordingPlugin* plugin_ = nullptr;
    int results_before_ = 0;
};

TEST_F(BoxPhaseTest, OwnWinChoosesByClickAndOnlyTheFirstClickOpens) {
    // The second index is the seat and the first a row of its text. A text here makes seat 0 a
    // winner with clickable boxes.
    state().BoxAwards[0][0] = "宝箱";
    state().BoxPrizes[0] = 100;
    StartBoxPhase(client_);

    EXPECT_EQ(VisibleBoxes(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(EnabledBoxes(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Box(3).Left(), 340);
    EXPECT_EQ(Box(3).Top(), 40);
    EXPECT_EQ(Box(3).Width(), 60);
    EXPECT_EQ(Box(3).Height(), 40);
    Label& label = main().LbProp;
    EXPECT_EQ(label.Caption(), "5\r\n" + ChoosePrompt);
    EXPECT_TRUE(label.Visible());
    EXPECT_EQ(label.ForeColor(), RGB(255, 0, 0));
    const float width = static_cast<float>(MeasureTextUnits(ChoosePrompt) * 14);
    EXPECT_EQ(label.Width(), width);
    // The label is centred on PrizeLabelCentre across, but its top sits at that point's y of 200.
    EXPECT_EQ(label.Left(), 400 - width / 2);
    EXPECT_EQ(label.Top(), 200);
    EXPECT_EQ(label.Height(), 50);
    EXPECT_EQ(state().BoxCountdownOn, True);
    EXPECT_EQ(state().BoxCountdownSeconds, 5);

    Advance(1000);
    EXPECT_EQ(label.Caption(), "4\r\n" + ChoosePrompt);
    Click(3);
    EXPECT_EQ(state().ChosenBox[0], 3);
    EXPECT_EQ(state().BoxChosen, True);
    EXPECT_TRUE(VisibleBoxes().empty()) << "the chosen box opened, the rest of its group went";
    EXPECT_TRUE(EnabledBoxes().empty());
    // The opening animation starts once, and the timer set to the interval and steps from SetUp
    // then counts the prize up.
    EXPECT_EQ(Count("ShowGif(1,true)"), 1);
    EXPECT_TRUE(main().TimerProp.Enabled());
    EXPECT_EQ(main().TimerProp.Interval(), 50);
    EXPECT_EQ(state().PrizeSteps, 4);

    // Box 1 is hidden by now, so a real player could not hit it; the handler has to turn the click
    // down by itself.
    Click(1);
    EXPECT_EQ(state().ChosenBox[0], 3) << "a second click opens nothing";
    EXPECT_EQ(Count("ShowGif(1,true)"), 1);

    RunPhaseOut();
    EXPECT_EQ(state().BoxCountdownOn, False);
    EXPECT_EQ(state().PrizeCountUpOn, False);
    EXPECT_EQ(Count("ShowGif(1,false)"), 1);
    EXPECT_EQ(Count("InitShowNext(false)"), 1);
    EXPECT_EQ(ResultsShown(), 1);
    EXPECT_FALSE(label.Visible());
    EXPECT_FALSE(main().TimerProp.Enabled());
    // The prize stays at the own seat until the next deal.
    EXPECT_EQ(VisibleBoxes(), (std::vector<int>{3}));
    EXPECT_EQ(Box(3).Left(), 300);
    EXPECT_EQ(Box(3).Top(), 500);
    // The image now has the prize size of 30 by 20 in place of the box's 60 by 40: the chosen
    // box's control carries the prize to the seat.
    EXPECT_EQ(Box(3).Width(), 30);
    EXPECT_EQ(Box(3).Height(), 20);
}

TEST_F(BoxPhaseTest, OnlyOtherSeatsWonTheirBoxesOpenTogetherWithTwoSecondsLeft) {
    // Groups go to the winners in seat order, not by seat number: seat 2 comes first and gets
    // boxes 0 to 4, seat 3 gets 5 to 9.
    state().BoxAwards[1][2] = "一|二";
    state().BoxAwards[0][3] = "宝箱";
    StartBoxPhase(client_);

    std::vector<int> all(10);
    for (int i = 0; i < 10; ++i) all[i] = i;
    EXPECT_EQ(VisibleBoxes(), all) << "seat 2 takes group 0, seat 3 group 1";
    EXPECT_TRUE(EnabledBoxes().empty()) << "the own player cannot click";
    EXPECT_EQ(main().LbProp.Caption(), "5\r\n" + WaitPrompt);
    EXPECT_EQ(state().ChosenBox[0], -1);
    EXPECT_EQ(state().ChosenBox[1], -1);
    // The other seats' boxes are picked as the phase starts, within the seat's own group. The pick
    // is random, so just the range can be checked.
    EXPECT_GE(state().ChosenBox[2], 0);
    EXPECT_LE(state().ChosenBox[2], 4);
    EXPECT_GE(state().ChosenBox[3], 5);
    EXPECT_LE(state().ChosenBox[3], 9);
    const int box2 = state().ChosenBox[2];
    const int box3 = state().ChosenBox[3];

    // After 2 s the countdown stands at 3 and the boxes are still closed; the next second brings
    // it to 2, where both open with a single animation.
    Advance(2000);
    EXPECT_EQ(Count("ShowGif(1,true)"), 0);
    EXPECT_EQ(VisibleBoxes().size(), 10u);
    Advance(1000);
    EXPECT_EQ(state().BoxCountdownOn, False);
    EXPECT_EQ(Count("ShowGif(1,true)"), 1);

    RunPhaseOut();
    EXPECT_EQ(ResultsShown(), 1);
    EXPECT_EQ(Count("InitShowNext(false)"), 1);
    // The expected order holds for any pick, since box2 lies below 5 and box3 above 4, and
    // VisibleBoxes lists in ascending order.
    EXPECT_EQ(VisibleBoxes(), (std::vector<int>{box2, box3}));
    EXPECT_EQ(std::make_pair(Box(box2).Left(), Box(box2).Top()), std::make_pair(300.0f, 40.0f));
    EXPECT_EQ(std::make_pair(Box(box3).Left(), Box(box3).Top()), std::make_pair(40.0f, 300.0f));
}

TEST_F(BoxPhaseTest, WithoutAClickARandomBoxOfTheOwnGroupOpensAtZero) {
    state().BoxAwards[1][0] = "一";
    StartBoxPhase(client_);
    // One second is left and nothing has been chosen. Unlike the other seats' boxes, which open at
    // two seconds, the own choice waits until zero.
    Advance(4000);
    EXPECT_EQ(state().BoxCountdownOn, True);
    EXPECT_EQ(state().ChosenBox[0], -1);
    Advance(1000);
    EXPECT_EQ(state().BoxCountdownOn, False);
    EXPECT_GE(state().ChosenBox[0], 0);
    EXPECT_LE(state().ChosenBox[0], 4);
    RunPhaseOut();
    EXPECT_EQ(ResultsShown(), 1);
    EXPECT_EQ(VisibleBoxes(), (std::vector<int>{state().ChosenBox[0]}));
}

// Coins for the own seat without any award text: another seat's boxes are laid out, yet the
// countdown treats the choice as the own one and opens one of group 0 for it.
TEST_F(BoxPhaseTest, OwnCoinsWithoutAwardTextsOpenAGroupZeroBoxAsTheOwnChoice) {
    // Coins without a text: the layout goes by the texts and the countdown by the coins, so the
    // two disagree about who is choosing.
    state().BoxPrizes[0] = 50;
    state().BoxAwards[0][1] = "宝箱";
    StartBoxPhase(client_);
    EXPECT_EQ(main().LbProp.Caption(), "5\r\n" + WaitPrompt);
    EXPECT_TRUE(EnabledBoxes().empty());
    EXPECT_GE(state().ChosenBox[1], 0);
    EXPECT_LE(state().ChosenBox[1], 4);

    Advance(1000);
    // The first tick already replaces the waiting prompt with the choosing one, though no box has
    // become clickable.
    EXPECT_EQ(main().LbProp.Caption(), "4\r\n" + ChoosePrompt);
    Advance(4000);
    EXPECT_EQ(state().BoxCountdownOn, False);
    const int own = state().ChosenBox[0];
    EXPECT_GE(own, 0);
    EXPECT_LE(own, 4);
    RunPhaseOut();
    EXPECT_EQ(ResultsShown(), 1);
    EXPECT_EQ(std::make_pair(Box(own).Left(), Box(own).Top()), std::make_pair(300.0f, 500.0f))
        << "only the own prize glides, to the own seat";
}

// A caption alone for the own seat shows clickable boxes while the countdown opens the other
// seats' (none) at two seconds: a click after that must not count the prizes up again and
// add the hand to the result a second time.
TEST_F(BoxPhaseTest, AClickOpensABoxOnlyWhileTheCountdownRuns) {
    // The reverse of the test before: a text makes the boxes clickable, but the coins stay 0, so
    // the countdown ends at two seconds as if others were choosing.
    state().BoxAwards[0][0] = "宝箱";
    StartBoxPhase(client_);
    EXPECT_EQ(EnabledBoxes(), (std::vector<int>{0, 1, 2, 3, 4}));
    Advance(3000);
    EXPECT_EQ(state().BoxCountdownOn, False);
    RunPhaseOut();
    EXPECT_EQ(ResultsShown(), 1);
    EXPECT_EQ(Count("ShowGif(1,true)"), 1);

    // The phase is long over. The counts below have to stay at one, and no box may be recorded as
    // chosen.
    Click(2);
    RunPhaseOut();
    EXPECT_EQ(ResultsShown(), 1);
    EXPECT_EQ(Count("ShowGif(1,true)"), 1);
    EXPECT_EQ(Count("InitShowNext(false)"), 1);
    EXPECT_EQ(state().ChosenBox[0], -1);
    EXPECT_FALSE(main().TimerProp.Enabled());
}

TEST_F(BoxPhaseTest, NoSeatWonShowsTheResultAtOnce) {
    StartBoxPhase(client_);
    EXPECT_EQ(ResultsShown(), 1);
    // Comparing the full list also shows that no animation was started.
    EXPECT_EQ(plugin_->calls, (std::vector<std::string>{"InitShowNext(false)"}));
    EXPECT_TRUE(VisibleBoxes().empty());
    EXPECT_EQ(state().BoxCountdownOn, False);
    EXPECT_EQ(main().LbProp.Caption(), "");
}

TEST_F(BoxPhaseTest, TheGlideTakesFiveStepsOf37Milliseconds) {
    Image& image = Box(7);
    image.Move(0, 0);
    std::vector<std::pair<float, float>> seen;
    Timer probe(client_.loop(), 1, true);
    // Fires every millisecond on the same loop that GlideControl turns while it waits, and keeps a
    // position when it differs from the last one kept.
    probe.OnTimer = [&] {
        const std::pair<float, float> at{image.Left(), image.Top()};
        if (seen.empty() || seen.back() != at) seen.push_back(at);
    };
    const int64_t start = client_.loop().NowMs();
    EXPECT_TRUE(GlideControl(client_, 0, 0, 100, -50, image));
    // GlideControl returns after the whole glide, here 185 ms, so the probe has seen everything by
    // then.
    EXPECT_EQ(client_.loop().NowMs() - start, 5 * 37);
    // Each step adds 20 across and takes 10 off the height position. The list opens with 20, -10
    // and not 0, 0, so the first step comes before the first wait.
    EXPECT_EQ(seen, (std::vector<std::pair<float, float>>{{20, -10}, {40, -20}, {60, -30}, {80, -40}, {100, -50}}));
}

TEST_F(BoxPhaseTest, EndingThePhaseRunsOncePerHand) {
    state().BoxAwards[0][0] = "宝箱";
    state().BoxPrizes[0] = 100;
    state().BoxPrizeTexts[0] = "金币 100";
    state().BoxPrizeLines = {"一"};
    StartBoxPhase(client_);
    Click(0);
    RunPhaseOut();
    // The label was hidden when the phase ran out. Showing it again lets the check below prove
    // that EndBoxPhase hides it.
    main().LbProp.SetVisible(true);
    plugin_->calls.clear();

    EndBoxPhase(client_);
    EXPECT_TRUE(VisibleBoxes().empty());
    EXPECT_TRUE(EnabledBoxes().empty());
    EXPECT_FALSE(main().LbProp.Visible());
    EXPECT_EQ(state().BoxPrizes[0], 0);
    EXPECT_EQ(state().BoxPrizeTexts[0], "");
    EXPECT_TRUE(state().BoxPrizeLines.empty());
    // A marker: if the second call did its work again, this box would be hidden and
    // InitShowNext(true) noted twice.
    Box(4).SetVisible(true);
    EndBoxPhase(client_);
    EXPECT_EQ(plugin_->calls, (std::vector<std::string>{"InitShowNext(true)"}));
    EXPECT_TRUE(Box(4).Visible()) << "the second call of the hand does nothing";
}

TEST_F(BoxPhaseTest, WithoutBoxesAClickPutsTheBoxesAway) {
    state().PropPluginState = PluginState::Running;
    // One box from each group of five, so clearing just the clicked box's group would not pass.
    for (int i : {0, 6, 14}) {
        Box(i).SetVisible(true);
        Box(i).SetEnabled(true);
    }
    Click(6);
    EXPECT_TRUE(VisibleBoxes().empty());
    EXPECT_TRUE(EnabledBoxes().empty());
    EXPECT_EQ(state().BoxChosen, False);
}

TEST_F(BoxPhaseTest, TheTimerOutsideBothModesOnlyRunsOn) {
    // Switched off first, so that finding it on afterwards shows the handler did it. Neither the
    // countdown nor the count-up is running here.
    main().TimerProp.SetEnabled(false);
    MainForm::TimerProp_Timer(client_);
    EXPECT_TRUE(main().TimerProp.Enabled());
    EXPECT_EQ(ResultsShown(), 0);
}

TEST_F(BoxPhaseTest, TheBankOpensTheStoreWhileThePluginRuns) {
    const struct {
        const char* name;
        PluginState plugin_state;
        std::vector<std::string> calls;
    } cases[] = {
        {"with boxes", PluginState::RunningWithBoxes, {"setbankstate(0)"}},
        {"without boxes", PluginState::Running, {"setbankstate(0)"}},
        {"stopped", PluginState::Off, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plugin_->calls.clear();
        state().PropPluginState = c.plugin_state;
        MainForm::Bank_Click(client_);
        EXPECT_EQ(plugin_->calls, c.calls);
    }
    const Picture before = main().Bank.GetPicture();
    MainForm::Bank_MouseMove(client_);
    // The hover flag is set even though the picture stays the same.
    EXPECT_EQ(state().BankHoverShown, True);
    EXPECT_EQ(main().Bank.GetPicture(), before) << "no hover picture to show";
}

// Pictures such as a plug-in hands over: a chest with gold straps and a lock, and a gold coin
// with a square hole, transparent around it.
Picture ChestPicture(int width, int height) {
    auto chest = std::make_shared<PictureData>();
    chest->width = width;
    chest->height = height;
    chest->pixels.resize(static_cast<size_t>(width) * height);
    // For the 52 pixel high chest the lid ends at row 20, which is drawn dark as the seam.
    const int lid = height * 2 / 5;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Colours carry their alpha in the top byte. Later rules paint over earlier ones:
            // wood, then border and seam or straps, and the lock last, so it covers the seam.
            uint32_t colour = y < lid ? 0xFF6B3410u : 0xFF8B4513u;
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2 || y == lid) colour = 0xFF3B1F0Bu;
            else if (std::abs(y - lid) <= 2 || std::abs(x - width / 5) <= 2 || std::abs(x - width * 4 / 5) <= 2)
                colour = 0xFFDAA520u;
            // The lock is 9 pixels wide and 11 high, with a black keyhole of 3 by 5 inside it.
            if (std::abs(x - width / 2) <= 4 && y >= lid - 3 && y <= lid + 7)
                colour = std::abs(x - width / 2) <= 1 && y >= lid && y <= lid + 4 ? 0xFF000000u : 0xFFFFD700u;
            chest->pixels[static_cast<size_t>(y) * width + x] = colour;
        }
    }
    return chest;
}

Picture CoinPicture(int size) {
    auto coin = std::make_shared<PictureData>();
    coin->width = coin->height = size;
    coin->pixels.resize(static_cast<size_t>(size) * size);
    // For 48 pixels the centre is 23.5, between two pixels, which keeps the coin symmetric.
    const float centre = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(x - centre, y - centre);
            uint32_t colour = 0;
            // The hole is tested before the rings because it lies inside the inner one. At size 48
            // it covers 12 by 12 pixels, and the darker rim is 3 pixels wide. Beyond radius 24 the
            // colour stays 0, fully transparent.
            if (std::abs(x - centre) < size / 8.0f && std::abs(y - centre) < size / 8.0f) colour = 0;
            else if (r <= size / 2.0f - 3) colour = 0xFFFFD700u;
            else if (r <= size / 2.0f) colour = 0xFFB8860Bu;
            coin->pixels[static_cast<size_t>(y) * size + x] = colour;
        }
    }
    return coin;
}

// The table while the own player chooses a box, while the prize counts up and once the prize
// has reached the own seat, for a person to look at (BoxPhaseTest-boxes.png,
// BoxPhaseTest-count-up.png and BoxPhaseTest-prize.png beside the test program).
TEST_F(BoxPhaseTest, TheBoxesAndTheCountUpPictures) {
    QtView view(client_.forms);
    MainWindow& m = main();
    ApplyLayoutPictures(m);
    // Form sizes are in twips, so the 1024 by 768 pixels are converted first.
    const float width = 1024 * TwipsPerPixel, height = 768 * TwipsPerPixel;
    m.Move(0, 0, width, height);
    m.Pic1.Move(0, 0, width, height);
    BoxInfo& info = state().PropBoxInfo;
    // Just the first group is moved, since a single winner uses no other. Boxes 64 wide at steps
    // of 76 leave gaps of 12.
    for (int i = 0; i < 5; ++i) info.BoxPositions[i] = {330 + 76 * i, 340};
    info.BoxSize = {64, 52};
    info.BoxOpenPoint = {512, 300};
    info.PrizeLabelCentre = {512, 250};
    info.PrizePictureSize = {48, 48};
    info.SeatPrizePoints = {{{488, 560}, {150, 330}, {488, 110}, {830, 330}}};
    info.PrizeTiming = {50, 10};
    state().BoxPicture = ChestPicture(64, 52);
    state().PrizePicture = CoinPicture(48);
    state().BoxAwards[0][0] = "东方一鸣：";
    state().BoxAwards[1][0] = "获得宝箱钥匙一把";
    state().BoxPrizes[0] = 1000;
    // A table of coins, as the seats' coin captions show after the result.
    for (auto& rows : state().SettlementDetail) rows[1] = 1;

    // The label stands on the table without a ground of its own.
    EXPECT_EQ(m.LbProp.BackStyle(), 0);
    EXPECT_EQ(m.LbProp.Font(), (FontSpec{.name = "宋体", .size = 15, .bold = true}));

    StartBoxPhase(client_);
    Advance(1000);
    EXPECT_EQ(m.LbProp.Caption(), "4\r\n" + ChoosePrompt);
    EXPECT_EQ(VisibleBoxes(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(RenderFormToPng(m, "BoxPhaseTest-boxes.png"));
    std::printf("screenshot: BoxPhaseTest-boxes.png\n");

    Click(2);
    // Five ticks of 50 ms, plus 10 ms so that the picture is taken between two ticks.
    Advance(5 * 50 + 10);
    EXPECT_EQ(state().PrizeCountUpOn, True);
    // The count stands at 400 of the 1000 coins, and the caption uses the first award row without
    // the second.
    EXPECT_EQ(m.LbProp.Caption(), "东方一鸣： 400金币");
    EXPECT_TRUE(m.LbProp.Visible());
    EXPECT_TRUE(RenderFormToPng(m, "BoxPhaseTest-count-up.png"));
    std::printf("screenshot: BoxPhaseTest-count-up.png\n");

    // The prize at the own seat, where it stays until the next deal.
    RunPhaseOut();
    EXPECT_EQ(VisibleBoxes(), (std::vector<int>{2}));
    EXPECT_TRUE(RenderFormToPng(m, "BoxPhaseTest-prize.png"));
    std::printf("screenshot: BoxPhaseTest-prize.png\n");
    m.Hide();
}

}  // namespace
}  // namespace hovk
