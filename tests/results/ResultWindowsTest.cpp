// The result window and the history window as windows: where they stand and how they look
// when loaded, which presses drag them, the glyphs that hide them, and pictures for a person to
// look at (ResultWindowsTest-score.png and ResultWindowsTest-hero.png beside the test program).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/SharedRoutines.h"
#include "media/PictureResources.h"
#include "platform/QtView.h"
#include "results/HandHistory.h"
#include "results/ResultWindows.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

using Lines = std::vector<std::string>;

class ResultWindowsTest : public test::ClientTest {
protected:
    ResultWindowsTest() { BuildPictureTables(client_); }

    void SetList(ListBox& list, const Lines& lines) {
        list.Clear();
        for (const std::string& line : lines) list.AddItem(line);
    }
    Picture Avatar(int index) { return ResourcePicture(PictureId(state().AvatarPictures[index])); }

    // Presses and releases the left button at a point of the window's client area.
    static void Press(Form& form, float x, float y) {
        form.MouseInput(MouseAction::Down, 1, 0, x, y);
        form.MouseInput(MouseAction::Up, 1, 0, x, y);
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

// A won hand as the four columns show it, for a person to look at.
TEST_F(ResultWindowsTest, AWonHandsResultWindowPicture) {
    QtView view(client_.forms);
    ScoreForm& score = Score(client_);
    const char* names[] = {"东方一鸣", "北斗星君", "西门听雪", "南山客"};
    for (int i = 0; i < 4; ++i) {
        score.Tou[i].SetPicture(Avatar(i * 5));
        score.ID[i].SetCaption(names[i]);
        score.ID[i].SetForeColor(i == 2 ? RGB(0, 0, 255) : RGB(255, 0, 0));
        score.State(i).SetForeColor(i == 2 ? RGB(0, 0, 255) : RGB(0, 0, 0));
    }
    const std::string rule(26, '-'), line(30, '-');
    const int64_t scores[] = {-300, 0, 900, -600};
    const int64_t coins[] = {52000, 9900, 120000, 38800};
    for (int i = 0; i < 4; ++i) {
        Lines lines = {"房间底金:  100", "初始金币： " + std::to_string(coins[i]), " ", i == 0 ? "庄家" : " "};
        if (i == 2) {
            for (const char* type : {"自摸", "摸宝", "清一色"}) lines.push_back(type);
        } else {
            lines.push_back(i == 3 ? "点炮    " : "穷和    ");
            lines.push_back(i == 3 ? "开门" : "听牌");
        }
        lines.push_back(rule);
        lines.push_back(line);
        lines.push_back("小计:" + std::to_string(scores[i] / 2) + "金币");
        lines.push_back("骰子加倍 ×2");
        lines.push_back(" ");
        lines.push_back("胡牌总分：" + std::to_string(i == 2 ? 12 : 0) + "金币");
        lines.push_back("");
        lines.push_back(i == 2 ? "灵活封顶" : "");
        if (i != 2 && scores[i] <= 0) lines.push_back("    ");
        lines.push_back("最终分：" + std::to_string(scores[i]) + "金币");
        SetList(score.State(i), lines);
        SetList(score.State(i + 4), {"最终分：" + std::to_string(scores[i]) + "金币"});
    }
    EXPECT_TRUE(RenderFormToPng(score, "ResultWindowsTest-score.png"));
    std::printf("screenshot: ResultWindowsTest-score.png\n");
}

// The history window after three hands, for a person to look at.
TEST_F(ResultWindowsTest, TheHistoryWindowAfterThreeHandsPicture) {
    QtView view(client_.forms);
    HeroForm& hero = Hero(client_);
    const char* names[] = {"东方一鸣", "北斗星君", "西门听雪", "南山客"};
    const int scores[3][4] = {{-300, 0, 900, -600}, {0, 0, 0, 0}, {1200, -400, -400, -400}};
    for (int i = 0; i < 4; ++i) {
        hero.Tou[i].SetPicture(Avatar(i * 5));
        hero.ID[i].SetCaption(names[i]);
        int total = 0;
        for (int n = 0; n < 3; ++n) {
            hero.Grade(i).AddItem(PadRight(std::to_string(scores[n][i]), 9) + "金币");
            total += scores[n][i];
        }
        hero.sumScore[i].SetCaption(std::to_string(total) + "金币");
    }
    for (int n = 1; n <= 3; ++n) hero.Num.AddItem(PadRight(std::to_string(n), 12));
    EXPECT_TRUE(RenderFormToPng(hero, "ResultWindowsTest-hero.png"));
    std::printf("screenshot: ResultWindowsTest-hero.png\n");
}

}  // namespace
}  // namespace hovk
