// The pointer over the table of a started client: the player cards over the seats, the own
// seat's video over the prop label, the return to the bare table that puts them away and
// lowers a raised tile, the prop-store picture, and the multipliers' tips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "media/PictureResources.h"
#include "platform/QtView.h"
#include "results/PropPluginControl.h"
#include "shell/ButtonBar.h"
#include "shell/HoverCards.h"
#include "shell/ShellForms.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using test::RecordingPlugin;

const char* const Names[4] = {"东方一鸣", "南山客", "西门听雪", "北斗星君"};

// Seats every player with a name, as their profiles would.
void SeatPlayers(GameState& state) {
    for (int seat = 0; seat < 4; ++seat) state.PlayerProfiles[seat].DisplayName = Names[seat];
}

const InformationForm* ShownCard(Client& client) {
    const InformationForm* card = client.forms.Find<InformationForm>();
    return card && card->Visible() ? card : nullptr;
}

class HoverCardsTest : public test::ShellTest {
protected:
    void SetUp() override {
        StartAway();
        SeatPlayers(state());
    }

    // The pointer moved over the middle of a control on the table, as the view delivers it to
    // the window.
    void PointAt(const Control& control) {
        const PictureBox& table = main().Pic1;
        main().MouseInput(MouseAction::Move, 0, 0, table.PixelLeft() + control.PixelLeft() + control.PixelWidth() / 2,
                          table.PixelTop() + control.PixelTop() + control.PixelHeight() / 2);
    }
    // The pointer at a place of the bare table; x and y in the table's pixels.
    void PointAtTable(float x = 700, float y = 450) {
        const float window_x = main().Pic1.PixelLeft() + x, window_y = main().Pic1.PixelTop() + y;
        ASSERT_EQ(main().HitTest(window_x, window_y), &main().Pic1) << "bare table at " << x << ", " << y;
        main().MouseInput(MouseAction::Move, 0, 0, window_x, window_y);
    }
    // The own prop label given a size, so that the pointer can be inside it.
    void SizePropLabel() { main().Proponeself.Move(0, 0, 1500, 750); }
    void PointAtPropLabel() { MainForm::Proponeself_MouseMove(client_, 0, 0, 150, 150); }
};

// The own seat's card over the left of the table, the others in thirds across its top: on the
// framed screen, on one of the table's size, and on the small layout.
TEST(HoverCardPlacement, EachSeatsCardStandsWhereItsSeatIsForEveryScreen) {
    struct Case {
        const char* name;
        ScreenSize screen;
        int seat;
        float left, top;  // twips; the window at (3000, 1500)
    };
    const Case cases[] = {
        {"framed, own", {1280, 1024}, 0, 3000 + 120, 1500 + 300 + 0.42f * 11520},
        {"framed, left", {1280, 1024}, 1, 3000 + 120, 1500 + 300 + 0.11f * 11520},
        {"framed, opposite", {1280, 1024}, 2, 3000 + 120 + 5120, 1500 + 300 + 0.11f * 11520},
        {"framed, right", {1280, 1024}, 3, 3000 + 120 + 10240, 1500 + 300 + 0.11f * 11520},
        {"table-sized, own", {1024, 768}, 0, 3000, 1500 + 0.42f * 11520},
        {"table-sized, opposite", {1024, 768}, 2, 3000 + 5120, 1500 + 0.11f * 11520},
        {"small, own", {800, 600}, 0, 3000, 1500 + 0.3f * 9000},
        {"small, left", {800, 600}, 1, 3000, 1500 + 0.11f * 9000},
        {"small, opposite", {800, 600}, 2, 3000 + 4000, 1500 + 0.11f * 9000},
        {"small, right", {800, 600}, 3, 3000 + 8000, 1500 + 0.11f * 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FreshClient fresh;
        ASSERT_FALSE(fresh.Start("Lee$secret$127.0.0.1$1$Room 1$0$$0$$$0$$$0$0$", c.screen));
        SeatPlayers(fresh.client.state);
        fresh.client.Main().SetLeft(3000);
        fresh.client.Main().SetTop(1500);

        MainForm::Tou_MouseMove(fresh.client, static_cast<int16_t>(c.seat), 0, 0, 1, 1);

        const InformationForm* card = ShownCard(fresh.client);
        ASSERT_TRUE(card);
        EXPECT_NEAR(card->Left(), c.left, 0.01);
        EXPECT_NEAR(card->Top(), c.top, 0.01);
        EXPECT_EQ(card->Inf[0].Caption(), Names[c.seat]);
    }
}

TEST_F(HoverCardsTest, TheCardShowsTheProfileAsPlainTextAndNumbers) {
    struct Case {
        const char* name;
        double points, credit;
        int32_t logins, drops, wins, losses;
        std::vector<std::string> shown;  // points .. losses
    };
    const Case cases[] = {
        {"whole numbers", 1860, 100, 312, 4, 151, 139, {"1860", "100", "312", "4", "151", "139"}},
        {"zero", 0, 0, 0, 0, 0, 0, {"0", "0", "0", "0", "0", "0"}},
        {"fractions without trailing zeros", 0.1, 2.5, 1, 1, 1, 1, {"0.1", "2.5", "1", "1", "1", "1"}},
        {"fifteen significant digits", 1.0 / 3, 1234.5678901234567, 7, 7, 7, 7,
         {"0.333333333333333", "1234.56789012346", "7", "7", "7", "7"}},
        {"negative and large, no separators", -2.5, 123456789012, 2147483647, 0, 1000000, 0,
         {"-2.5", "123456789012", "2147483647", "0", "1000000", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerProfile& profile = state().PlayerProfiles[1];
        profile.Region = "<b>上海</b>";
        profile.Points = c.points;
        profile.Credit = c.credit;
        profile.LoginCount = c.logins;
        profile.DropCount = c.drops;
        profile.WinCount = c.wins;
        profile.LossCount = c.losses;

        MainForm::Tou_MouseMove(client_, 1, 0, 0, 1, 1);

        const InformationForm* card = ShownCard(client_);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->Inf[0].Caption(), Names[1]);
        EXPECT_EQ(card->Inf[2].Caption(), "<b>上海</b>");
        for (int row = 3; row <= 8; ++row) EXPECT_EQ(card->Inf[row].Caption(), c.shown[row - 3]) << "row " << row;
        MainForm::Pic1_MouseMove(client_, 0, 0, 700, 450);
    }
}

TEST_F(HoverCardsTest, OnlyGenderZeroReadsFemale) {
    const struct {
        uint8_t gender;
        const char* shown;
    } cases[] = {{0, "女"}, {1, "男"}, {2, "男"}, {255, "男"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gender);
        state().PlayerProfiles[3].Gender = c.gender;
        MainForm::Tou_MouseMove(client_, 3, 0, 0, 1, 1);
        ASSERT_TRUE(ShownCard(client_));
        EXPECT_EQ(ShownCard(client_)->Inf[1].Caption(), c.shown);
        MainForm::Pic1_MouseMove(client_, 0, 0, 700, 450);
    }
}

TEST_F(HoverCardsTest, AnEmptySeatOrASeatOutsideTheTableShowsNoCard) {
    state().PlayerProfiles[2].DisplayName.clear();
    const struct {
        const char* name;
        void (*handler)(Client&, int16_t, int16_t, int16_t, float, float);
        int16_t seat;
    } cases[] = {
        {"empty seat's portrait", MainForm::Tou_MouseMove, 2}, {"empty seat's name", MainForm::Nid_MouseMove, 2},
        {"empty seat's level", MainForm::Level_MouseMove, 2},  {"empty seat's coins", MainForm::Cash_MouseMove, 2},
        {"seat -1", MainForm::Tou_MouseMove, -1},              {"seat 4", MainForm::Tou_MouseMove, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.handler(client_, c.seat, 0, 0, 1, 1);
        EXPECT_FALSE(ShownCard(client_));
    }
}

// The pointer goes from control to control as a person moves it; a card once open keeps its
// seat until the pointer has crossed the bare table.
TEST_F(HoverCardsTest, TheFirstCardStaysUntilThePointerCrossesTheBareTable) {
    for (int seat = 0; seat < 4; ++seat) {
        main().Nid[seat].SetCaption(Names[seat]);
        main().Cash[seat].SetCaption("52000");
        main().Level[seat].SetCaption("雀豪");
    }
    enum class Over { Portrait, Name, Coins, Level, Table };
    const struct {
        const char* name;
        Over over;
        int seat;
        int shown;  // the seat whose card shows, -1 none
    } steps[] = {
        {"left portrait", Over::Portrait, 1, 1},    {"opposite name", Over::Name, 2, 1},
        {"opposite portrait", Over::Portrait, 2, 1}, {"bare table", Over::Table, 0, -1},
        {"opposite coins", Over::Coins, 2, 2},      {"right level", Over::Level, 3, 2},
        {"bare table again", Over::Table, 0, -1},   {"right level again", Over::Level, 3, 3},
        {"bare table once more", Over::Table, 0, -1}, {"own portrait", Over::Portrait, 0, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        switch (step.over) {
            case Over::Portrait: PointAt(main().Tou[step.seat]); break;
            case Over::Name: PointAt(main().Nid[step.seat]); break;
            case Over::Coins: PointAt(main().Cash[step.seat]); break;
            case Over::Level: PointAt(main().Level[step.seat]); break;
            case Over::Table: PointAtTable(); break;
        }
        const InformationForm* card = ShownCard(client_);
        if (step.shown < 0) {
            EXPECT_FALSE(card);
            continue;
        }
        ASSERT_TRUE(card);
        EXPECT_EQ(card->Inf[0].Caption(), Names[step.shown]);
    }
}

// A raised own tile stays up while the pointer is over it or in the band under it, and drops
// as soon as the pointer is anywhere else on the table.
TEST_F(HoverCardsTest, ARaisedTileDropsOnlyWhenThePointerLeavesItsRectangleAndBand) {
    constexpr int HandY = 650, Left = 100, Width = 44, Height = 64, Raised = HandY - 10;
    struct Case {
        const char* name;
        float x, y;
        bool stays_up;
        bool start_disabled = true;
        bool watching = false;
    };
    const Case cases[] = {
        {"over the tile", Left + 20, Raised + 30, true},
        {"in the band under it", Left + 20, Raised + Height + 9, true},
        {"at the band's lower edge", Left + 20, Raised + Height + 10, false},
        {"on its top edge", Left + 20, Raised, false},
        {"just below its top", Left + 20, Raised + 1, true},
        {"on its left edge", Left, Raised + 30, false},
        {"on its right edge", Left + Width, Raised + 30, false},
        {"far away", 700, 300, false},
        {"far away while Start is on", 700, 300, true, false},
        {"far away while watching", 700, 300, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatHand& own = state().SeatHands[0];
        own.HandY = HandY;
        own.ConcealedStart = 0;
        own.ConcealedCount = 3;
        for (int k = 0; k < 3; ++k) {
            own.Slots[k].TileImage = static_cast<int16_t>(20 + k);
            main().MJ_Image[20 + k].Move(static_cast<float>(Left - Width + Width * k), HandY, Width, Height);
        }
        Image& tile = main().MJ_Image[21];
        tile.SetTop(Raised);
        state().BarButtonDisabled[BarStart] = c.start_disabled ? True : False;
        state().SpectatorMode = c.watching ? True : False;

        MainForm::Pic1_MouseMove(client_, 0, 0, c.x, c.y);

        EXPECT_EQ(tile.Top(), c.stays_up ? Raised : HandY);
        EXPECT_EQ(tile.Left(), Left);
        EXPECT_EQ(tile.Height(), Height);
    }
}

TEST_F(HoverCardsTest, OnlyTheFirstRaisedTileThePointerHasLeftDrops) {
    constexpr int HandY = 650, Width = 44, Height = 64, Raised = HandY - 10;
    state().BarButtonDisabled[BarStart] = True;
    SeatHand& own = state().SeatHands[0];
    own.HandY = HandY;
    own.ConcealedStart = 15;
    own.ConcealedCount = 9;  // runs past the last slot
    const int16_t images[6] = {30, -1, 31, 32, 33, 34};  // a slot without a picture is passed over
    for (int k = 0; k < 6; ++k) {
        own.Slots[15 + k].TileImage = images[k];
        if (images[k] >= 0) main().MJ_Image[images[k]].Move(static_cast<float>(100 + Width * k), HandY, Width, Height);
    }
    auto top = [&](int image) { return main().MJ_Image[image].Top(); };
    for (int image : {31, 32, 34}) main().MJ_Image[image].SetTop(Raised);

    // Inside the first raised tile: the next one drops, the last stays.
    MainForm::Pic1_MouseMove(client_, 0, 0, 100 + Width * 2 + 5, Raised + 5);
    EXPECT_EQ(own.ConcealedCount, 6);
    EXPECT_EQ(top(31), Raised);
    EXPECT_EQ(top(32), HandY);
    EXPECT_EQ(top(34), Raised);
    // Away from all of them: one move lowers one tile.
    MainForm::Pic1_MouseMove(client_, 0, 0, 700, 300);
    EXPECT_EQ(top(31), HandY);
    EXPECT_EQ(top(34), Raised);
    MainForm::Pic1_MouseMove(client_, 0, 0, 700, 300);
    EXPECT_EQ(top(34), HandY);
}

// With the plug-in running the own prop label asks for the video once for each stay on it; only
// a video the plug-in said it showed is closed on the table.
TEST_F(HoverCardsTest, TheOwnVideoIsAskedForOncePerHoverAndClosedOnlyWhenShown) {
    SizePropLabel();
    const struct {
        const char* name;
        bool shown;
        std::vector<std::string> calls;
    } cases[] = {
        {"shown", true, {"ShowBwVideo(0,true,0)", "ShowBwVideo(0,false,0)", "ShowBwVideo(0,true,0)"}},
        {"not shown", false, {"ShowBwVideo(0,true,0)", "ShowBwVideo(0,true,0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPlugin& plugin = test::RunRecordingPlugin(state());
        plugin.video_answer = c.shown;
        for (int move = 0; move < 5; ++move) PointAtPropLabel();
        EXPECT_EQ(state().ShownVideoSeat, c.shown ? 1 : 0);
        MainForm::Pic1_MouseMove(client_, 0, 0, 700, 450);
        EXPECT_EQ(state().ShownVideoSeat, 0);
        EXPECT_EQ(state().VideoRequested, False);
        for (int move = 0; move < 3; ++move) PointAtPropLabel();
        EXPECT_EQ(plugin.calls, c.calls);
        EXPECT_FALSE(ShownCard(client_));
        MainForm::Pic1_MouseMove(client_, 0, 0, 700, 450);
    }
}

TEST_F(HoverCardsTest, WithoutThePlugInTheOwnPropLabelShowsTheOwnCardWhenThePointerIsInside) {
    SizePropLabel();
    const struct {
        const char* name;
        float x, y;
        bool shows;
    } cases[] = {
        {"inside", 150, 150, true},
        {"on the left edge", 0, 150, false},
        {"on the top edge", 150, 0, false},
        {"last twip inside", 1500 * 15 - 1, 750 * 15 - 1, true},
        {"at its right edge", 1500 * 15, 150, false},
        {"at its bottom edge", 150, 750 * 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainForm::Proponeself_MouseMove(client_, 0, 0, c.x, c.y);
        const InformationForm* card = ShownCard(client_);
        EXPECT_EQ(card != nullptr, c.shows);
        if (card) {
            EXPECT_EQ(card->Inf[0].Caption(), Names[0]);
        }
        MainForm::Pic1_MouseMove(client_, 0, 0, 700, 450);
    }
    // As placed on the window, of no size, the label never has the pointer inside.
    main().Proponeself.Move(0, 0, 0, 0);
    MainForm::Proponeself_MouseMove(client_, 0, 0, 1, 1);
    EXPECT_FALSE(ShownCard(client_));
}

// The prop store's normal picture is not among the program's pictures: the button keeps the one
// it has, and only the flag goes back. The room bar does that much and nothing more.
TEST_F(HoverCardsTest, LeavingTheBankKeepsItsPictureAndClearsItsHover) {
    const struct {
        const char* name;
        void (*handler)(Client&, int16_t, int16_t, float, float);
        bool hides_card;
    } cases[] = {
        {"bare table", MainForm::Pic1_MouseMove, true},
        {"room bar", MainForm::imgLocation_MouseMove, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture before = main().Bank.GetPicture();
        MainForm::Bank_MouseMove(client_);
        MainForm::Tou_MouseMove(client_, 1, 0, 0, 1, 1);
        ASSERT_EQ(state().BankHoverShown, True);

        c.handler(client_, 0, 0, 700, 450);

        EXPECT_EQ(state().BankHoverShown, False);
        EXPECT_EQ(main().Bank.GetPicture(), before);
        EXPECT_EQ(ShownCard(client_) == nullptr, c.hides_card);
        MainForm::Pic1_MouseMove(client_, 0, 0, 700, 450);
    }
}

TEST_F(HoverCardsTest, TheBareTableDimsTheLitBarButtons) {
    MainForm::AnNiu_MouseMove(client_, BarRules, 0, 0, 5, 5);
    ASSERT_EQ(state().BarButtonLit[BarRules], True);
    const Picture lit = main().AnNiu[BarRules].GetPicture();
    PointAtTable();
    EXPECT_EQ(state().BarButtonLit[BarRules], False);
    EXPECT_NE(main().AnNiu[BarRules].GetPicture(), lit);
}

// The tips name the multiplier shown beside the picture; a multiplier of 0 leaves them as they
// were.
TEST_F(HoverCardsTest, MultiplierTipsNameTheMultiplierUnlessItIsZero) {
    const struct {
        const char* name;
        void (*handler)(Client&, int16_t, int16_t, float, float);
        bool dice;
        int multiplier;
        const char* tip;
    } cases[] = {
        {"dice picture", MainForm::imgBeishu_MouseMove, true, 2, "骰子加倍 ×2"},
        {"dice label", MainForm::lblDifen_MouseMove, true, 4, "骰子加倍 ×4"},
        {"dice picture at 0", MainForm::imgBeishu_MouseMove, true, 0, "before"},
        {"dice label at 0", MainForm::lblDifen_MouseMove, true, 0, "before"},
        {"wealth picture", MainForm::Imgwealth_MouseMove, false, 80, "财富加倍 ×80"},
        {"wealth label", MainForm::lbwealth_MouseMove, false, 150, "财富加倍 ×150"},
        {"wealth picture at 0", MainForm::Imgwealth_MouseMove, false, 0, "before"},
        {"wealth label at 0", MainForm::lbwealth_MouseMove, false, 0, "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Control& picture = c.dice ? static_cast<Control&>(main().imgBeishu) : main().Imgwealth;
        Label& label = c.dice ? main().lblDifen : main().lbwealth;
        picture.SetToolTipText("before");
        label.SetToolTipText("before");
        label.SetCaption(std::to_string(c.multiplier));
        state().DiceMultiplier = static_cast<uint8_t>(c.dice ? c.multiplier : 0);
        state().WealthRate = c.dice ? 0 : c.multiplier;

        c.handler(client_, 0, 0, 3, 3);

        EXPECT_EQ(picture.ToolTipText(), c.tip);
        EXPECT_EQ(label.ToolTipText(), c.tip);
    }
}

// The opposite seat's card as the view draws it, for a person to look at.
TEST_F(HoverCardsTest, TheOppositeSeatsCardPicture) {
    QtView view(client_.forms);
    PlayerProfile& profile = state().PlayerProfiles[2];
    profile.Gender = 1;
    profile.Region = "广州";
    profile.Points = 5300;
    profile.Credit = 88;
    profile.LoginCount = 1024;
    profile.DropCount = 17;
    profile.WinCount = 530;
    profile.LossCount = 470;
    MainForm::Tou_MouseMove(client_, 2, 0, 0, 1, 1);
    const InformationForm* card = ShownCard(client_);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->Opacity(), 200);
    EXPECT_EQ(card->PixelWidth(), 220);
    EXPECT_EQ(card->PixelHeight(), 330);
    for (int row = 0; row < 9; ++row) {
        EXPECT_TRUE(card->Inf[row].Visible());
        EXPECT_EQ(card->Inf[row].Font().size, 12);
        EXPECT_EQ(card->Inf[row].BackStyle(), 0);
    }
    EXPECT_TRUE(RenderFormToPng(*card, "HoverCardsTest-card.png"));
    std::printf("screenshot: HoverCardsTest-card.png\n");
}

}  // namespace
}  // namespace hovk
