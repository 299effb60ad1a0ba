// The result window and the history window as windows: where they stand and how they look
// when loaded, which presses drag them, the glyphs that hide them, and pictures for a person to
// look at (ResultWindowsTest-score.png and ResultWindowsTest-hero.png beside the test program).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "platform/QtView.h"
#include "results/HandHistory.h"
#include "results/ResultWindows.h"
#include "shell/ButtonBar.h"
#include "support/SeenOnForm.h"
#include "platform/Text.h"
#include "table/TableTestSupport.h"

namespace hovk {
namespace {

using Lines = std::vector<std::string>;

const char* const Names[] = {"东方一鸣", "北斗星君", "西门听雪", "南山客"};

class ResultWindowsTest : public test::TableTest {
protected:
    ResultWindowsTest() {
        LayOutTable(test::FullScale);
        for (int i = 0; i < 4; ++i) {
            state().ResultSeats[i] = {Names[i], std::to_string(i * 5)};
            state().PlayerProfiles[i].Coins = 10000 * (i + 1);
            state().PlayerProfiles[i].Points = 500;
        }
    }

    void SetList(ListBox& list, const Lines& lines) {
        list.Clear();
        for (const std::string& line : lines) list.AddItem(line);
    }

    // Presses and releases the left button at a point of the window's client area.
    static void Press(Form& form, float x, float y) {
        form.MouseInput(MouseAction::Down, 1, 0, x, y);
        form.MouseInput(MouseAction::Up, 1, 0, x, y);
    }

    // A won hand as the dispatcher leaves it: `winner` won on the discard of `dealt_in` with a
    // bao, capped, the dice doubling the stake, and the note shown; `scores` are the seats'
    // final scores in coins.
    void LeaveWonHand(int16_t number, int winner, int dealt_in, const std::array<int64_t, 4>& scores) {
        state().HandNumber = number;
        state().WinnerSeat = static_cast<int16_t>(winner);
        state().DiceMultiplier = 2;
        main().lblDifen.SetCaption("2");
        state().HandResultNote = "杠上开花";
        state().HandNoteShown = 1;
        const std::string level = Utf8ToGbk("雀圣");
        for (int seat = 0; seat < 4; ++seat) {
            auto& rows = state().SettlementDetail[seat];
            rows = {};
            rows[0] = 100;
            rows[1] = 1;
            rows[3] = 1;
            rows[4] = seat == winner ? 2 : 0;
            rows[8] = seat == winner ? 1 : seat == dealt_in ? 3 : 0;
            rows[14] = seat == 3 ? 1 : 0;
            rows[15] = seat == 1 ? 2 : 0;
            rows[17] = seat == 0 ? 1 : 0;
            const uint64_t magnitude = static_cast<uint64_t>(scores[seat] < 0 ? -scores[seat] : scores[seat]);
            for (int b = 0; b < 8; ++b) rows[22 + b] = static_cast<int16_t>((magnitude >> (8 * b)) & 0xFF);
            rows[30] = scores[seat] < 0 ? 2 : 0;
            if (seat == winner)
                for (size_t j = 0; j < level.size(); ++j) rows[31 + j] = static_cast<uint8_t>(level[j]);
            state().SeatHands[seat].ResultScore = seat == winner ? 12 : 0;
            state().HandCoinChange[seat] = static_cast<int32_t>(scores[seat] / 2);
            state().HandWinnerFlags[seat] = seat == winner ? 1 : 0;
            // As the win was announced: the winner in blue, the others' names red.
            Score(client_).ID[seat].SetForeColor(seat == winner ? RGB(0, 0, 255) : RGB(255, 0, 0));
            Score(client_).State(seat).SetForeColor(seat == winner ? RGB(0, 0, 255) : RGB(0, 0, 0));
        }
    }
};

float RightOf(const Control& c) { return c.PixelLeft() + c.PixelWidth(); }
float BottomOf(const Control& c) { return c.PixelTop() + c.PixelHeight(); }
bool Overlap(const Control& a, const Control& b) {
    return a.PixelLeft() < RightOf(b) && b.PixelLeft() < RightOf(a) && a.PixelTop() < BottomOf(b) &&
           b.PixelTop() < BottomOf(a);
}

TEST_F(ResultWindowsTest, TheResultWindowLoadsTranslucentOverTheTable) {
    MainWindow& main = client_.Main();
    main.Move(1500, 900, 15360, 11520);
    main.Pic1.Move(120, 300, 15120, 11100);
    ScoreForm& score = Score(client_);
    EXPECT_EQ(score.Caption(), "战绩板");
    EXPECT_EQ(score.PixelWidth(), 640);
    EXPECT_EQ(score.PixelHeight(), 480);
    EXPECT_EQ(score.Opacity(), 200);
    EXPECT_FALSE(score.Visible());
    EXPECT_FLOAT_EQ(score.Left(), 1500 + 120 + (15120 - 9600) / 2.0f);
    EXPECT_FLOAT_EQ(score.Top(), 900 + 300 + (11100 - 7200) / 2.0f);
    ASSERT_TRUE(score.GetPicture());
    EXPECT_EQ(score.GetPicture()->width, 640);
    EXPECT_EQ(score.GetPicture()->height, 480);
}

// Each seat's column: portrait and name above its lines, its final score below; nothing of one
// column reaches into another, and the glyph areas stand clear of everything.
TEST_F(ResultWindowsTest, TheResultWindowsColumnsStandApart) {
    ScoreForm& score = Score(client_);
    for (int i = 0; i < 4; ++i) score.ID[i].SetCaption("西门听雪客");
    std::vector<std::pair<std::string, const Control*>> controls;
    for (int i = 0; i < 4; ++i) {
        controls.push_back({"Tou " + std::to_string(i), &score.Tou[i]});
        controls.push_back({"ID " + std::to_string(i), &score.ID[i]});
        controls.push_back({"State " + std::to_string(i), &score.State(i)});
        controls.push_back({"State " + std::to_string(i + 4), &score.State(i + 4)});
    }
    controls.push_back({"Image1 0", &score.Image1[0]});
    controls.push_back({"Image1 1", &score.Image1[1]});
    for (size_t a = 0; a < controls.size(); ++a) {
        SCOPED_TRACE(controls[a].first);
        EXPECT_TRUE(controls[a].second->Visible());
        for (size_t b = a + 1; b < controls.size(); ++b)
            EXPECT_FALSE(Overlap(*controls[a].second, *controls[b].second)) << "overlaps " << controls[b].first;
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(BottomOf(score.Tou[i]), score.State(i).PixelTop());
        EXPECT_LT(BottomOf(score.State(i)), score.State(i + 4).PixelTop());
        EXPECT_EQ(score.State(i).ForeColor(), RGB(0, 0, 0));
        EXPECT_EQ(score.State(i + 4).ForeColor(), RGB(255, 0, 0)) << "final scores in red";
        EXPECT_EQ(score.State(i).BackColor(), RGB(255, 192, 128));
        EXPECT_EQ(score.ID[i].ForeColor(), RGB(255, 255, 128));
        EXPECT_EQ(score.ID[i].Font().name, "宋体");
    }
    EXPECT_EQ(score.Image1[1].MousePointer(), CustomMousePointer);
}

TEST_F(ResultWindowsTest, EitherGlyphHidesTheResultWindowAndTheHandStays) {
    ScoreForm& score = Score(client_);
    const float glyphs[][2] = {{607, 18}, {628, 16}};
    for (const auto& at : glyphs) {
        SCOPED_TRACE(at[0]);
        for (int k = 0; k < 8; ++k) SetList(score.State(k), {"line " + std::to_string(k), "最终分：5金币"});
        score.Show();
        Press(score, at[0], at[1]);
        EXPECT_FALSE(score.Visible());
        EXPECT_TRUE(client_.forms.IsLoaded<ScoreForm>()) << "hidden, not unloaded";
        for (int k = 0; k < 8; ++k) EXPECT_EQ(score.State(k).Items(), (Lines{"line " + std::to_string(k), "最终分：5金币"}));
        EXPECT_EQ(score.SystemMoveRequests(), 0u);
    }
}

enum class Window { Score, Hero };

// A press asks the window system to move the window only where the window has nothing else to
// do with it: the result window's background; the history window's background, names,
// portraits and caption, while a press in one of its lists keeps its rows together.
TEST_F(ResultWindowsTest, OnlyABackgroundNameOrPortraitWhereTheWindowAllowsItDragsTheWindow) {
    struct Case {
        const char* name;
        Window window;
        float x, y;
        bool drags;
    };
    const Case cases[] = {
        {"result title strip", Window::Score, 320, 14, true},
        {"result between columns", Window::Score, 159, 250, true},
        {"result below a portrait", Window::Score, 20, 78, true},
        {"result long list", Window::Score, 60, 200, false},
        {"result final-score list", Window::Score, 60, 440, false},
        {"result name", Window::Score, 60, 46, false},
        {"result portrait", Window::Score, 20, 50, false},
        {"result minimise glyph", Window::Score, 605, 15, false},
        {"result close glyph", Window::Score, 630, 15, false},
        {"history title strip", Window::Hero, 320, 14, true},
        {"history name", Window::Hero, 310, 38, true},
        {"history portrait", Window::Hero, 400, 40, true},
        {"history caption", Window::Hero, 30, 38, true},
        {"history footer", Window::Hero, 330, 445, true},
        {"history hand numbers", Window::Hero, 50, 200, false},
        {"history scores", Window::Hero, 190, 200, false},
        {"history total", Window::Hero, 190, 415, false},
        {"history close glyph", Window::Hero, 635, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form& form = c.window == Window::Score ? static_cast<Form&>(Score(client_)) : Hero(client_);
        form.Show();
        const uint64_t before = form.SystemMoveRequests();
        form.MouseInput(MouseAction::Down, 2, 0, c.x, c.y);
        EXPECT_EQ(form.SystemMoveRequests() - before, c.drags ? 1u : 0u);
        form.MouseInput(MouseAction::Up, 2, 0, c.x, c.y);
    }
}

// A won hand as the display writes it, for a person to look at: the winner's column in blue,
// the dealer's stake doubled by the dice, a note and a capped win.
TEST_F(ResultWindowsTest, AWonHandsResultWindowPicture) {
    QtView view(client_.forms);
    LeaveWonHand(1, 2, 3, {-300, 0, 900, -600});
    ShowRoundResult(client_);
    ScoreForm& score = Score(client_);
    ASSERT_TRUE(score.Visible());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(score.ID[i].Caption(), Names[i]);
        EXPECT_TRUE(score.Tou[i].GetPicture());
        EXPECT_GT(score.State(i).ListCount(), 10);
        EXPECT_EQ(score.State(i + 4).ListCount(), 1);
    }
    EXPECT_TRUE(RenderFormToPng(score, "ResultWindowsTest-score.png"));
    std::printf("screenshot: ResultWindowsTest-score.png\n");
}

// The history window after a won hand, a drawn one and another won one, for a person to look
// at.
TEST_F(ResultWindowsTest, TheHistoryWindowAfterThreeHandsPicture) {
    QtView view(client_.forms);
    for (int i = 0; i < 4; ++i) {
        LoadResourcePicture(client_, PictureId(state().AvatarPictures[i * 5]), "GIF", Hero(client_).Tou[i]);
        Hero(client_).ID[i].SetCaption(Names[i]);
    }
    LeaveWonHand(1, 2, 3, {-300, 0, 900, -600});
    ShowRoundResult(client_);
    state().HandNumber = 2;
    ShowDrawnHandResult(client_);
    LeaveWonHand(3, 0, 1, {1200, -1200, 0, 0});
    ShowRoundResult(client_);

    HeroForm& hero = Hero(client_);
    EXPECT_EQ(hero.Num.Items(), (Lines{"           1", "           2", "           3"}));
    EXPECT_EQ(hero.Grade(0).Items(), (Lines{"     -300金币", "        0金币", "     1200金币"}));
    EXPECT_EQ(hero.sumScore[2].Caption(), "900金币");
    hero.Show();
    EXPECT_TRUE(RenderFormToPng(hero, "ResultWindowsTest-hero.png"));
    std::printf("screenshot: ResultWindowsTest-hero.png\n");
}

// Everything the hand's result fills is seen in its window: each seat's portrait, name and
// lines in the result window, and its portrait, name, hand scores and total in the history
// window, every one changing its window's pixels at its place; the start button then takes
// both windows off the screen.
TEST_F(ResultWindowsTest, WhatTheResultFillsIsSeenInItsWindowUntilTheStartButtonTakesItAway) {
    QtView view(client_.forms);
    const char* const portraits[] = {"m3", "w10", "m7", "w5"};
    for (int seat = 0; seat < 4; ++seat) {
        state().PlayerProfiles[seat].DisplayName = Names[seat];
        state().PlayerProfiles[seat].AvatarCode = portraits[seat];
        FillSeatPanel(client_, seat);
    }
    LeaveWonHand(1, 2, 3, {-300, 0, 900, -600});
    ShowRoundResult(client_);
    ScoreForm& score = Score(client_);
    HeroForm& hero = Hero(client_);
    hero.Show();
    ASSERT_TRUE(score.Visible());

    struct Filled {
        std::string name;
        Form* window;
        Control* control;
        double least;  // text on a plain background changes only where its strokes are
    };
    std::vector<Filled> filled;
    for (int seat = 0; seat < 4; ++seat) {
        const std::string n = std::to_string(seat);
        filled.push_back({"result portrait " + n, &score, &score.Tou[seat], 0.5});
        filled.push_back({"result name " + n, &score, &score.ID[seat], 0.05});
        filled.push_back({"result lines " + n, &score, &score.State(seat), 0.02});
        filled.push_back({"result final score " + n, &score, &score.State(seat + 4), 0.02});
        filled.push_back({"history portrait " + n, &hero, &hero.Tou[seat], 0.5});
        filled.push_back({"history name " + n, &hero, &hero.ID[seat], 0.05});
        filled.push_back({"history scores " + n, &hero, &hero.Grade(seat), 0.01});
        filled.push_back({"history total " + n, &hero, &hero.sumScore[seat], 0.05});
    }
    filled.push_back({"history hand numbers", &hero, &hero.Num, 0.002});
    for (const Filled& f : filled) {
        SCOPED_TRACE(f.name);
        const Picture shown = RenderFormToPicture(*f.window);
        f.control->SetVisible(false);
        const Picture without = RenderFormToPicture(*f.window);
        f.control->SetVisible(true);
        test::ExpectSeen(without, shown, test::BoxOf(*f.control, *shown), f.least, f.name);
    }

    view.Sync();
    ASSERT_TRUE(view.WindowOf(score));
    ASSERT_TRUE(view.WindowOf(hero));
    state().BarButtonDisabled[BarStart] = False;
    MainForm::AnNiu_Click(client_, BarStart);
    view.Sync();
    EXPECT_FALSE(view.WindowOf(score)) << "the result window is still on the screen";
    EXPECT_FALSE(view.WindowOf(hero)) << "the history window is still on the screen";
}

}  // namespace
}  // namespace hovk
