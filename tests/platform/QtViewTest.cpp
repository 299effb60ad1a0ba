// The Qt view on the offscreen platform: pixels where the model puts things, real Qt input
// reaching control handlers, native boxes in step with the model, and the loop's waits.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/FormWindow.h"
#include "platform/Forms.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "platform/QtSupport.h"
#include "platform/QtView.h"

namespace hovk {
namespace {

// One application for the whole process, as in the program; each view takes it.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "QtViewTest";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

constexpr uint32_t Opaque(int r, int g, int b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// A picture whose left half is `left` and whose right half is transparent.
Picture HalfTransparent(int width, int height, uint32_t left) {
    auto picture = std::make_shared<PictureData>();
    picture->width = width;
    picture->height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture->pixels.push_back(x < width / 2 ? left : 0x00000000u);
    return picture;
}

// What the window shows on the screen, not a fresh rendering.
QImage OnScreen(QWidget* window) {
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

class QtViewTest : public ::testing::Test {
protected:
    // A shown form of `width` x `height` pixels, laid out in twips.
    Form& AddForm(int width, int height, const std::string& caption = "测试") {
        auto made = std::make_unique<Form>("TestForm");
        Form& form = *made;
        form.SetCaption(caption);
        form.Move(0, 0, width * TwipsPerPixel, height * TwipsPerPixel);
        forms.Adopt(std::move(made));
        return form;
    }

    template <class T, class... Args>
    T& Make(Args&&... args) {
        auto control = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *control;
        controls.push_back(std::move(control));
        return ref;
    }

    // A 50 x 50 image at the form's top-left, for clicking.
    Image& AddButton(Form& form, const char* name) {
        auto& button = Make<Image>(&form, name);
        button.SetPicture(MakeSolidPicture(50, 50, Opaque(1, 2, 3)));
        return button;
    }

    // A 200 x 150 list box at (10, 10) holding `items`.
    ListBox& AddList(Form& form, const char* name, std::initializer_list<const char*> items) {
        auto& list = Make<ListBox>(&form, name);
        list.Move(10 * TwipsPerPixel, 10 * TwipsPerPixel, 200 * TwipsPerPixel, 150 * TwipsPerPixel);
        for (const char* item : items) list.AddItem(item);
        return list;
    }

    QWidget* ShowAndSync(Form& form) {
        form.Show();
        view.ProcessReady();
        return view.WindowOf(form);
    }

    // Input enters through the window system's interface, as a real pointer and keyboard
    // give it: Qt finds the child widget under the point and the widget with focus.
    static void Press(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(window->windowHandle(), button, modifiers, at);
    }
    static void Release(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(window->windowHandle(), button, Qt::NoModifier, at);
    }
    static void Click(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Press(window, at, button, modifiers);
        Release(window, at, button);
    }
    // The middle of a shown list's `row`, in its window's coordinates.
    static QPoint RowMiddle(QWidget* window, QListWidget* widget, int row) {
        return widget->viewport()->mapTo(window, widget->visualItemRect(widget->item(row)).center());
    }

    Forms forms;
    std::vector<std::unique_ptr<Control>> controls;
    QtView view{forms};
};

// ---- Rendering -------------------------------------------------------------------------

TEST_F(QtViewTest, ChineseTextUsesTheCjkFont) {
    QFontInfo info(ToQFont(FontSpec{}));
    EXPECT_EQ(info.family().toStdString(), CjkFontFamily) << "install fonts-wqy-microhei";
}

// The screenshot: a form with images, a Chinese label, a list box and a picture box, rendered
// to a PNG off screen, read back and checked where the model puts each of them.
TEST_F(QtViewTest, ScreenshotShowsControlsWhereTheModelPutsThem) {
    const uint32_t background = Opaque(0x20, 0x60, 0x20);
    Form& form = AddForm(320, 240);
    form.SetBackColor(RGB(0x20, 0x60, 0x20));

    // Half red, half transparent, at its own size: (20, 20) .. (60, 50).
    auto& tile = Make<Image>(&form, "Tile");
    tile.Move(20 * TwipsPerPixel, 20 * TwipsPerPixel);
    tile.SetPicture(HalfTransparent(40, 30, Opaque(255, 0, 0)));

    // A 4 x 4 blue picture stretched to (20, 70) .. (80, 110).
    auto& stretched = Make<Image>(&form, "Stretched");
    stretched.SetStretch(true);
    stretched.SetPicture(MakeSolidPicture(4, 4, Opaque(0, 0, 255)));
    stretched.Move(20 * TwipsPerPixel, 70 * TwipsPerPixel, 60 * TwipsPerPixel, 40 * TwipsPerPixel);

    // Black Chinese text on white at (100, 20) .. (300, 50).
    auto& label = Make<Label>(&form, "Title");
    label.SetBackColor(RGB(255, 255, 255));
    label.SetForeColor(RGB(0, 0, 0));
    label.SetFont(FontSpec{"宋体", 14.0f, true});
    label.SetCaption("东南西北中发白");
    label.Move(100 * TwipsPerPixel, 20 * TwipsPerPixel, 200 * TwipsPerPixel, 30 * TwipsPerPixel);

    // A magenta image under the list box's corner: windowed controls cover windowless ones,
    // even when the image came later.
    auto& list = Make<ListBox>(&form, "Players");
    list.SetBackColor(RGB(255, 255, 200));
    list.SetForeColor(RGB(0, 0, 0));
    list.SetFont(FontSpec{"宋体", 12.0f});
    list.AddItem("一万");
    list.AddItem("二条");
    list.Move(120 * TwipsPerPixel, 120 * TwipsPerPixel, 180 * TwipsPerPixel, 100 * TwipsPerPixel);
    auto& under = Make<Image>(&form, "Under");
    under.SetPicture(MakeSolidPicture(40, 40, Opaque(255, 0, 255)));
    under.Move(100 * TwipsPerPixel, 100 * TwipsPerPixel);

    // A navy picture box in pixels at (200, 60) .. (280, 110) with a yellow image that runs
    // past its edge and is cut there.
    auto& box = Make<PictureBox>(&form, "Box", ScaleMode::Pixels);
    box.SetBackColor(RGB(0, 0, 128));
    box.Move(200 * TwipsPerPixel, 60 * TwipsPerPixel, 80 * TwipsPerPixel, 50 * TwipsPerPixel);
    auto& inner = Make<Image>(&box, "Inner");
    inner.SetPicture(MakeSolidPicture(40, 40, Opaque(255, 255, 0)));
    inner.Move(60, 30);

    const std::string path = "QtViewTest-screenshot.png";
    ASSERT_TRUE(RenderFormToPng(form, path));
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(320, 240));
    auto at = [&](int x, int y) { return shot.pixel(x, y); };

    struct Probe {
        const char* name;
        int x, y;
        uint32_t expected;
    } probes[] = {
        {"background", 5, 5, background},
        {"tile, opaque half", 25, 25, Opaque(255, 0, 0)},
        {"tile, transparent half", 55, 45, background},
        {"right of the tile", 62, 25, background},
        {"stretched, top-left", 21, 71, Opaque(0, 0, 255)},
        {"stretched, bottom-right", 78, 108, Opaque(0, 0, 255)},
        {"past the stretched image", 82, 112, background},
        {"image beside the list", 105, 105, Opaque(255, 0, 255)},
        {"list over the image", 125, 125, Opaque(255, 255, 200)},
        {"list, empty part", 290, 210, Opaque(255, 255, 200)},
        {"picture box", 205, 65, Opaque(0, 0, 128)},
        {"image inside the box", 265, 95, Opaque(255, 255, 0)},
        {"image cut at the box's edge", 285, 95, background},
        {"image cut at the box's bottom", 265, 115, background},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(at(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
    }

    auto dark_pixels = [&](QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                QColor c(at(x, y));
                if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++n;
            }
        return n;
    };
    // Seven bold characters leave plenty of dark pixels inside the label, none outside it.
    EXPECT_GT(dark_pixels(QRect(100, 20, 200, 30)), 150);
    EXPECT_EQ(at(299, 48), Opaque(255, 255, 255)) << "the label's back past its text";
    EXPECT_EQ(dark_pixels(QRect(100, 51, 100, 15)), 0);
    // The list shows its two items in its first rows and nothing further down.
    EXPECT_GT(dark_pixels(QRect(122, 122, 100, 40)), 30);
    EXPECT_EQ(dark_pixels(QRect(122, 175, 150, 40)), 0);

    Picture pixels = RenderFormToPicture(form);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->At(25, 25), Opaque(255, 0, 0));
    EXPECT_EQ(pixels->At(125, 125), Opaque(255, 255, 200));
}

TEST_F(QtViewTest, RenderLeavesPixelsOutsideTheShapeMaskTransparent) {
    Form& form = AddForm(60, 40);
    form.SetBackColor(RGB(200, 10, 10));
    form.SetShapeMask({{0, 0, 30, 40}});
    Picture pixels = RenderFormToPicture(form);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->At(10, 10), Opaque(200, 10, 10));
    EXPECT_EQ(pixels->At(45, 10) >> 24, 0u);
}

// ---- Windows follow the model ----------------------------------------------------------

TEST_F(QtViewTest, WindowFollowsItsForm) {
    Form& form = AddForm(300, 200, "麻将桌");
    form.Move(100 * TwipsPerPixel, 50 * TwipsPerPixel);
    form.SetBackColor(RGB(0, 128, 0));
    EXPECT_EQ(view.WindowOf(form), nullptr) << "a loaded form is hidden until shown";

    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(100, 50, 300, 200));
    EXPECT_EQ(window->windowTitle().toStdString(), "麻将桌");
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(OnScreen(window).pixel(150, 100), Opaque(0, 128, 0));

    form.SetLeft(200 * TwipsPerPixel);
    form.SetOpacity(128);
    form.SetAlwaysOnTop(true);
    form.SetShapeMask({{0, 0, 100, 100}, {100, 0, 50, 50}});
    form.SetBackColor(RGB(0, 0, 200));
    view.ProcessReady();
    ASSERT_EQ(view.WindowOf(form), window);
    EXPECT_EQ(window->geometry().topLeft(), QPoint(200, 50));
    EXPECT_NEAR(window->windowOpacity(), 128 / 255.0, 0.01);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->isVisible()) << "changing the stacking flag must not leave it hidden";
    EXPECT_EQ(window->mask().boundingRect(), QRect(0, 0, 150, 100));
    EXPECT_EQ(OnScreen(window).pixel(50, 50), Opaque(0, 0, 200)) << "repainted after the change";

    form.SetWindowState(WindowState::Minimized);
    view.ProcessReady();
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);

    form.Hide();
    view.ProcessReady();
    EXPECT_EQ(view.WindowOf(form), nullptr);
    form.Show();
    view.ProcessReady();
    EXPECT_NE(view.WindowOf(form), nullptr);
    forms.UnloadForm(&form);
    view.ProcessReady();
    const QWidgetList top_levels = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(top_levels.begin(), top_levels.end(), [](QWidget* w) { return w->isVisible(); }));
}

// A minimise or restore made on the desktop, not by the program, reaches the model, so the
// window's resize handler hears of it as of its own changes.
TEST_F(QtViewTest, DesktopMinimiseAndRestoreReachTheModelAndItsResizeHandler) {
    Form& form = AddForm(300, 200);
    std::vector<WindowState> heard;
    form.OnResize = [&] { heard.push_back(form.WindowState()); };
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(heard, std::vector<WindowState>{WindowState::Normal}) << "the first showing";

    window->setWindowState(Qt::WindowMinimized);
    view.ProcessReady();
    EXPECT_EQ(form.WindowState(), WindowState::Minimized);
    window->setWindowState(Qt::WindowNoState);
    view.ProcessReady();
    EXPECT_EQ(form.WindowState(), WindowState::Normal);
    EXPECT_EQ(heard, (std::vector<WindowState>{WindowState::Normal, WindowState::Minimized, WindowState::Normal}));
}

// Pictures made anew and dropped again, as play makes them hand after hand, leave no pixmaps
// behind; the one still shown keeps its own.
TEST_F(QtViewTest, PixmapsOfPicturesThatAreGoneAreLetGo) {
    Form& form = AddForm(100, 100);
    auto& portrait = Make<Image>(&form, "Portrait");
    const size_t before = view::PreparedPictureCount();
    for (int i = 0; i < 300; ++i) {
        portrait.SetPicture(MakeSolidPicture(40, 40, Opaque(i % 256, 0, 0)));
        ASSERT_TRUE(RenderFormToPicture(form)) << i;
    }
    EXPECT_LE(view::PreparedPictureCount(), before + 64);
    const Picture shown = RenderFormToPicture(form);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->At(10, 10), Opaque(43, 0, 0)) << "the last picture still paints";
}

// Pictures painted on the window's surface show under its controls and over its back colour.
TEST_F(QtViewTest, PaintedSurfaceShowsUnderTheControls) {
    Form& form = AddForm(100, 80);
    form.SetBackColor(RGB(0, 0, 200));
    form.PaintPicture(MakeSolidPicture(2, 2, Opaque(255, 0, 0)), 0, 0, 60 * TwipsPerPixel, 40 * TwipsPerPixel, 0, 0,
                      2 * TwipsPerPixel, 2 * TwipsPerPixel);
    auto& cover = Make<Image>(&form, "Cover");
    cover.Move(30 * TwipsPerPixel, 0);
    cover.SetPicture(MakeSolidPicture(10, 10, Opaque(0, 255, 0)));
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    const QImage shown = OnScreen(window);
    EXPECT_EQ(shown.pixel(10, 10), Opaque(255, 0, 0));
    EXPECT_EQ(shown.pixel(59, 39), Opaque(255, 0, 0));
    EXPECT_EQ(shown.pixel(35, 5), Opaque(0, 255, 0)) << "the control stays in front";
    EXPECT_EQ(shown.pixel(70, 50), Opaque(0, 0, 200));

    // Painted on later, the window shows it without any control changing.
    form.PaintPicture(MakeSolidPicture(1, 1, Opaque(255, 255, 0)), 70 * TwipsPerPixel, 50 * TwipsPerPixel,
                      10 * TwipsPerPixel, 10 * TwipsPerPixel, 0, 0, TwipsPerPixel, TwipsPerPixel);
    view.ProcessReady();
    EXPECT_EQ(OnScreen(window).pixel(75, 55), Opaque(255, 255, 0));
}

// Each activation request takes the keyboard focus once: a later sync of the same form leaves
// the focus where the player has since put it.
TEST_F(QtViewTest, ActivatingAFormGivesItsWindowTheFocusOnce) {
    Form& table = AddForm(300, 200, "table");
    Form& other = AddForm(200, 100, "other");
    QWidget* table_window = ShowAndSync(table);
    QWidget* other_window = ShowAndSync(other);
    ASSERT_NE(table_window, nullptr);
    ASSERT_NE(other_window, nullptr);

    table.Activate();
    view.ProcessReady();
    EXPECT_TRUE(QTest::qWaitForWindowActive(table_window));
    other.Activate();
    view.ProcessReady();
    EXPECT_TRUE(QTest::qWaitForWindowActive(other_window));

    table.SetBackColor(RGB(0, 0, 200));
    view.ProcessReady();
    QCoreApplication::processEvents();
    EXPECT_TRUE(other_window->isActiveWindow()) << "a repaint of the table is no new request";
}

TEST_F(QtViewTest, WindowRepaintsWhenItsFormChangesNestedPictureBoxesIncluded) {
    Form& form = AddForm(200, 100);
    form.SetBackColor(RGB(0, 128, 0));
    auto& box = Make<PictureBox>(&form, "Box", ScaleMode::Pixels);  // (100, 0) .. (200, 100)
    box.Move(100 * TwipsPerPixel, 0, 100 * TwipsPerPixel, 100 * TwipsPerPixel);
    box.SetBackColor(RGB(0, 0, 128));
    auto& inner = Make<Image>(&box, "Inner");
    inner.SetPicture(MakeSolidPicture(20, 20, Opaque(255, 255, 0)));
    auto& outer = Make<Image>(&form, "Outer");
    outer.SetPicture(MakeSolidPicture(20, 20, Opaque(255, 0, 0)));
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    view.ProcessReady();
    EXPECT_EQ(OnScreen(window).pixel(110, 10), Opaque(255, 255, 0));
    EXPECT_EQ(OnScreen(window).pixel(10, 10), Opaque(255, 0, 0));

    inner.SetLeft(50);
    outer.SetLeft(50 * TwipsPerPixel);
    view.ProcessReady();
    QImage shown = OnScreen(window);
    EXPECT_EQ(shown.pixel(110, 10), Opaque(0, 0, 128));
    EXPECT_EQ(shown.pixel(160, 10), Opaque(255, 255, 0));
    EXPECT_EQ(shown.pixel(10, 10), Opaque(0, 128, 0));
    EXPECT_EQ(shown.pixel(60, 10), Opaque(255, 0, 0));
}

TEST_F(QtViewTest, ClosingTheWindowAsksTheFormWhichUnloadsItself) {
    Form& form = AddForm(100, 100);
    bool cancel = true;
    int asked = 0, unloaded = 0;
    form.OnQueryUnload = [&](bool& c) {
        ++asked;
        c = cancel;
    };
    form.OnUnload = [&] { ++unloaded; };
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);

    window->close();  // as the window manager's close does
    view.ProcessReady();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(forms.All().size(), 1u);
    EXPECT_TRUE(window->isVisible()) << "a cancelled close leaves the window";

    cancel = false;
    window->close();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(unloaded, 1);
    EXPECT_TRUE(forms.All().empty());
    view.ProcessReady();
    const QWidgetList top_levels = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(top_levels.begin(), top_levels.end(), [](QWidget* w) { return w->isVisible(); }));
}

// ---- Mouse and keys --------------------------------------------------------------------

struct MouseRecord {
    std::string what;
    int button = 0, shift = 0;
    float x = 0, y = 0;
};

TEST_F(QtViewTest, MouseReachesTheControlUnderThePointerInItsContainersUnit) {
    Form& form = AddForm(400, 300);
    std::vector<MouseRecord> got;
    auto record = [&](const char* who) {
        return [&got, who](Control&, const MouseEvent& e) { got.push_back({who, e.button, e.shift, e.x, e.y}); };
    };

    auto& tile = Make<Image>(&form, "Tile");  // twips: (100, 100) .. (140, 160) in pixels
    tile.SetPicture(MakeSolidPicture(40, 60, Opaque(1, 2, 3)));
    tile.Move(100 * TwipsPerPixel, 100 * TwipsPerPixel);
    tile.OnMouseDown = record("tile");

    auto& box = Make<PictureBox>(&form, "Box", ScaleMode::Pixels);  // (200, 20) .. (300, 120)
    box.Move(200 * TwipsPerPixel, 20 * TwipsPerPixel, 100 * TwipsPerPixel, 100 * TwipsPerPixel);
    auto& inner = Make<Image>(&box, "Inner");  // (210, 30) .. (230, 50) on the form
    inner.SetPicture(MakeSolidPicture(20, 20, Opaque(1, 2, 3)));
    inner.Move(10, 10);
    inner.OnMouseDown = record("inner");

    auto& disabled = Make<Image>(&form, "Disabled");  // (20, 200) .. (60, 240)
    disabled.SetPicture(MakeSolidPicture(40, 40, Opaque(1, 2, 3)));
    disabled.Move(20 * TwipsPerPixel, 200 * TwipsPerPixel);
    disabled.SetEnabled(false);
    disabled.OnMouseDown = record("disabled");
    form.OnMouseDown = record("form");

    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    Click(window, {110, 130}, Qt::LeftButton, Qt::ShiftModifier);
    Click(window, {215, 35}, Qt::RightButton);
    Click(window, {30, 210});

    ASSERT_EQ(got.size(), 3u);
    // Twips on the form: 10 and 30 pixels into the tile.
    EXPECT_EQ(got[0].what, "tile");
    EXPECT_EQ(got[0].button, MouseButton::Left);
    EXPECT_EQ(got[0].shift, Key::ShiftMask);
    EXPECT_FLOAT_EQ(got[0].x, 150);
    EXPECT_FLOAT_EQ(got[0].y, 450);
    // Pixels inside the picture box, through the box's own widget.
    EXPECT_EQ(got[1].what, "inner");
    EXPECT_EQ(got[1].button, MouseButton::Right);
    EXPECT_FLOAT_EQ(got[1].x, 5);
    EXPECT_FLOAT_EQ(got[1].y, 5);
    // The disabled image gets nothing; its container does, in the form's twips.
    EXPECT_EQ(got[2].what, "form");
    EXPECT_FLOAT_EQ(got[2].x, 30 * TwipsPerPixel);
    EXPECT_FLOAT_EQ(got[2].y, 210 * TwipsPerPixel);
}

TEST_F(QtViewTest, PointerFollowsTheControlUnderItIncludingOneItsMoveHandlerChanged) {
    Form& form = AddForm(200, 100);
    auto& hand = AddButton(form, "Hand");  // (0, 0) .. (50, 50)
    hand.SetMousePointer(99);
    auto& tile = AddButton(form, "Tile");
    tile.Move(100 * TwipsPerPixel, 0);  // (100, 0) .. (150, 50); turns to the hand when hovered
    tile.OnMouseMove = [](Control& c, const MouseEvent&) { c.SetMousePointer(99); };
    auto& cross = AddButton(form, "Cross");
    cross.Move(0, 50 * TwipsPerPixel);  // (0, 50) .. (50, 100)
    cross.SetMousePointer(2);
    auto& icon = AddButton(form, "Icon");
    icon.Move(100 * TwipsPerPixel, 50 * TwipsPerPixel);  // (100, 50) .. (150, 100)
    icon.SetMousePointer(99);
    icon.SetMouseIcon(MakeSolidPicture(9, 7, 0xFFFF0000));

    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    const struct {
        const char* name;
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {
        {"custom pointer with its picture", {110, 60}, Qt::BitmapCursor},
        {"custom pointer", {10, 10}, Qt::PointingHandCursor},
        {"bare form", {75, 25}, Qt::ArrowCursor},
        {"numbered pointer", {10, 60}, Qt::CrossCursor},
        {"set by the move handler", {110, 10}, Qt::PointingHandCursor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseMove(window->windowHandle(), c.at);
        EXPECT_EQ(window->cursor().shape(), c.shape);
        if (c.shape == Qt::BitmapCursor) {
            EXPECT_EQ(window->cursor().pixmap().toImage().pixel(4, 3), 0xFFFF0000u);
        }
    }
}

TEST_F(QtViewTest, DoubleClickRaisesTheDesktopsSequence) {
    Form& form = AddForm(100, 100);
    auto& button = AddButton(form, "Button");
    std::vector<std::string> got;
    button.OnMouseDown = [&](Control&, const MouseEvent&) { got.push_back("down"); };
    button.OnMouseUp = [&](Control&, const MouseEvent&) { got.push_back("up"); };
    button.OnClick = [&](Control&) { got.push_back("click"); };
    button.OnDblClick = [&](Control&) { got.push_back("dblclick"); };

    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(got, (std::vector<std::string>{"down", "up", "click", "dblclick", "up"}));
}

TEST_F(QtViewTest, KeysReachTheFormAsTheGamesKeyCodes) {
    struct Case {
        const char* name;
        Qt::Key qt_key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
        int code, shift, ascii;  // ascii -1: no key-press event
    } cases[] = {
        {"F1", Qt::Key_F1, "", Qt::NoModifier, 112, 0, -1},
        {"F6", Qt::Key_F6, "", Qt::NoModifier, 117, 0, -1},
        {"Esc", Qt::Key_Escape, "\x1b", Qt::NoModifier, 27, 0, 27},
        {"Alt alone", Qt::Key_Alt, "", Qt::NoModifier, 18, Key::AltMask, -1},
        {"letter", Qt::Key_A, "a", Qt::NoModifier, 'A', 0, 'a'},
        {"shifted letter", Qt::Key_A, "A", Qt::ShiftModifier, 'A', Key::ShiftMask, 'A'},
        {"Return", Qt::Key_Return, "\r", Qt::NoModifier, 13, 0, 13},
        {"Ctrl+Alt+digit", Qt::Key_5, "", Qt::ControlModifier | Qt::AltModifier, '5', Key::CtrlMask | Key::AltMask, -1},
        {"key the game has no code for", Qt::Key_Print, "", Qt::NoModifier, 0, 0, -1},
    };
    Form& form = AddForm(100, 100);
    std::vector<std::pair<int, int>> downs;
    std::vector<int> ups, presses;
    form.OnKeyDown = [&](int& code, int shift) { downs.emplace_back(code, shift); };
    form.OnKeyUp = [&](int& code, int) { ups.push_back(code); };
    form.OnKeyPress = [&](int& key_ascii) { presses.push_back(key_ascii); };
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        downs.clear();
        ups.clear();
        presses.clear();
        // Modifier keys go down first and up last, as on a keyboard.
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), c.qt_key, QString(c.text), c.modifiers);
        if (c.code == 0) {
            EXPECT_TRUE(downs.empty() && ups.empty());
            continue;
        }
        ASSERT_FALSE(downs.empty());
        EXPECT_EQ(downs.back(), std::pair(c.code, c.shift));
        ASSERT_FALSE(ups.empty());
        EXPECT_EQ(ups.front(), c.code);
        EXPECT_EQ(presses, c.ascii < 0 ? std::vector<int>{} : std::vector<int>{c.ascii});
    }
}

// ---- Native text and list boxes --------------------------------------------------------

TEST_F(QtViewTest, TextBoxAndModelStayInStepBothWays) {
    Form& form = AddForm(300, 100);
    form.SetKeyPreview(true);
    auto& input = Make<TextBox>(&form, "ChatInput");
    input.Move(10 * TwipsPerPixel, 10 * TwipsPerPixel, 200 * TwipsPerPixel, 24 * TwipsPerPixel);
    std::vector<std::string> changes;
    input.OnChange = [&](TextBox& t) { changes.push_back(t.Text()); };
    // The game swallows a character in the text box's key-press handler, and the form sees
    // keys first through key preview.
    input.OnKeyPress = [](TextBox&, int& key_ascii) {
        if (key_ascii == 'z') key_ascii = 0;
    };
    std::vector<int> previewed;
    form.OnKeyDown = [&](int& code, int) { previewed.push_back(code); };

    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    auto* line = window->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->geometry(), QRect(10, 10, 200, 24));

    line->setFocus();
    EXPECT_EQ(form.FocusedControl(), &input);
    for (auto [key, text] : {std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_Z, "z"}, std::pair{Qt::Key_Y, "y"}})
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), key, QString(text), Qt::NoModifier);
    EXPECT_EQ(line->text().toStdString(), "xy");
    EXPECT_EQ(input.Text(), "xy");
    EXPECT_EQ(changes, (std::vector<std::string>{"x", "xy"}));
    EXPECT_EQ(input.SelStart(), 2);
    EXPECT_EQ(previewed, (std::vector<int>{'X', 'Z', 'Y'}));

    input.SetText("你好，世界");
    view.ProcessReady();
    EXPECT_EQ(line->text().toStdString(), "你好，世界");
    EXPECT_EQ(changes.back(), "你好，世界");
    EXPECT_EQ(changes.size(), 3u) << "pushing the model's text into the widget raises no second change";

    input.SetLocked(true);
    input.SetVisible(false);
    view.ProcessReady();
    EXPECT_TRUE(line->isReadOnly());
    EXPECT_FALSE(line->isVisible());
}

TEST_F(QtViewTest, APressOnAPictureBoxTakesTheKeysFromATextBoxAndAPressOnTheBoxGivesThemBack) {
    Form& form = AddForm(300, 200);
    form.SetKeyPreview(true);
    auto& table = Make<PictureBox>(&form, "Pic1", ScaleMode::Pixels);
    table.Move(0, 0, 300 * TwipsPerPixel, 150 * TwipsPerPixel);
    auto& input = Make<TextBox>(&form, "Chat");
    input.Move(10 * TwipsPerPixel, 160 * TwipsPerPixel, 200 * TwipsPerPixel, 24 * TwipsPerPixel);
    std::vector<std::string> heard;
    input.OnGotFocus = [&](TextBox&) { heard.push_back("got"); };
    input.OnLostFocus = [&](TextBox&) { heard.push_back("lost"); };

    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    auto* line = window->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const QPoint on_line = line->geometry().center();
    // Twice round, so that the box's second turn is not taken for one already applied.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Click(window, on_line);
        view.ProcessReady();
        EXPECT_EQ(form.FocusedControl(), &input);
        EXPECT_TRUE(line->hasFocus());

        Click(window, QPoint(50, 50));
        view.ProcessReady();
        EXPECT_EQ(form.FocusedControl(), &table);
        EXPECT_FALSE(line->hasFocus());
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_Q, QString("q"), Qt::NoModifier);
        EXPECT_EQ(input.Text(), "") << "a key on the table types nothing into the box";
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"got", "lost", "got", "lost"}));
}

TEST_F(QtViewTest, ListBoxAndModelStayInStepBothWays) {
    Form& form = AddForm(300, 200);
    auto& list = AddList(form, "Phrases", {"快点吧", "<b>not bold</b>"});
    int clicks = 0;
    list.OnClick = [&](Control&) { ++clicks; };
    std::vector<int> rows_at_press;
    list.OnMouseDown = [&](Control& c, const MouseEvent&) { rows_at_press.push_back(static_cast<ListBox&>(c).ListIndex()); };

    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    auto* widget = window->findChild<QListWidget*>();
    ASSERT_NE(widget, nullptr);
    ASSERT_EQ(widget->count(), 2);
    EXPECT_EQ(widget->item(0)->text().toStdString(), "快点吧");
    EXPECT_EQ(widget->item(1)->text().toStdString(), "<b>not bold</b>");

    list.AddItem("再见", 0);
    list.SetListIndex(2);
    view.ProcessReady();
    ASSERT_EQ(widget->count(), 3);
    EXPECT_EQ(widget->item(0)->text().toStdString(), "再见");
    EXPECT_EQ(widget->currentRow(), 2);
    EXPECT_EQ(clicks, 0) << "the model's own selection is no click";

    Click(window, RowMiddle(window, widget, 1));
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(rows_at_press, std::vector<int>{1}) << "a press is heard with its row already chosen";

    int double_clicks = 0;
    list.OnDblClick = [&](Control&) { ++double_clicks; };
    const QPoint third = RowMiddle(window, widget, 2);
    Click(window, third);
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(double_clicks, 1);

    list.Clear();
    view.ProcessReady();
    EXPECT_EQ(widget->count(), 0);
}

TEST_F(QtViewTest, AClickOnTheRowTheFocusMadeCurrentChoosesIt) {
    Form& form = AddForm(300, 200);
    auto& list = AddList(form, "Phrases", {"你好", "再见"});
    int clicks = 0;
    list.OnClick = [&](Control&) { ++clicks; };
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    auto* widget = window->findChild<QListWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->setFocus();  // Qt makes the first row current, and tells no one
    ASSERT_EQ(list.ListIndex(), -1);

    Click(window, RowMiddle(window, widget, 0));
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(clicks, 1);
}

TEST_F(QtViewTest, KeysInAListBoxReachTheFormOnceBeforeTheListActsOnThem) {
    Form& form = AddForm(300, 200);
    auto& list = AddList(form, "History", {"one", "two", "three"});
    list.SetListIndex(0);
    std::vector<int> downs;
    bool swallow_down = false;
    form.OnKeyDown = [&](int& code, int) {
        downs.push_back(code);
        if (swallow_down && code == Key::Down) code = 0;
    };
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    auto* widget = window->findChild<QListWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    const auto press = [&](Qt::Key key, const char* text) {
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), key, QString(text), Qt::NoModifier);
    };
    // A letter the list would take for its search, a modifier it ignores, an arrow it uses.
    press(Qt::Key_C, "c");
    press(Qt::Key_Alt, "");
    press(Qt::Key_Down, "");
    EXPECT_EQ(downs, (std::vector<int>{'C', Key::Alt, Key::Down}));
    EXPECT_EQ(list.ListIndex(), 1) << "the list still moves with the arrows";

    swallow_down = true;
    press(Qt::Key_Down, "");
    EXPECT_EQ(list.ListIndex(), 1) << "a key the form swallowed never reaches the list";
}

// ---- Web pages -------------------------------------------------------------------------

// The test program has no web-page module beside it: every navigation fails, each one once,
// and the failure comes from the loop, not from inside the view's pass over the windows.
TEST_F(QtViewTest, WithoutTheModuleEveryNavigationFailsOnceFromTheLoop) {
    Form& form = AddForm(300, 200);
    auto& page = Make<WebView>(&form, "WebBrowser1");
    page.Move(10 * TwipsPerPixel, 10 * TwipsPerPixel, 82 * TwipsPerPixel, 80 * TwipsPerPixel);
    std::vector<std::pair<std::string, int>> errors;
    int completions = 0;
    page.OnNavigateError = [&](WebView&, const std::string& url, int status) { errors.emplace_back(url, status); };
    page.OnDocumentComplete = [&](WebView&, const std::string&) { ++completions; };

    page.Navigate("http://127.0.0.1:1/ad.html");
    form.Show();
    view.Sync();
    ASSERT_NE(view.WindowOf(form), nullptr);
    EXPECT_TRUE(errors.empty()) << "reported while the view brought the window in line";
    view.ProcessReady();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (std::pair<std::string, int>{"http://127.0.0.1:1/ad.html", NavigateStatusFailed}));

    page.Navigate("http://127.0.0.1:1/ad.html");
    view.ProcessReady();
    view.ProcessReady();
    EXPECT_EQ(errors.size(), 2u) << "the same address again is a navigation of its own";
    view.ProcessReady();
    EXPECT_EQ(errors.size(), 2u);

    // An address no page may load fails as refused, whether or not a page engine is there.
    for (const char* refused : {"", "file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "http:///x"}) {
        SCOPED_TRACE(refused);
        errors.clear();
        page.Navigate(refused);
        view.ProcessReady();
        view.ProcessReady();
        EXPECT_EQ(errors, (std::vector<std::pair<std::string, int>>{{refused, NavigateStatusRefusedScheme}}));
    }
    EXPECT_EQ(completions, 0);
}

// A rendering off screen shows what lies under a page and loads nothing.
TEST_F(QtViewTest, RenderingAFormWithAPageLoadsNothing) {
    Form& form = AddForm(100, 100);
    form.SetBackColor(RGB(0, 128, 0));
    auto& page = Make<WebView>(&form, "WebBrowser2");
    page.Move(0, 0, 50 * TwipsPerPixel, 50 * TwipsPerPixel);
    int reports = 0;
    page.OnNavigateError = [&](WebView&, const std::string&, int) { ++reports; };
    page.Navigate("http://127.0.0.1:1/");
    const Picture picture = RenderFormToPicture(form);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->At(25, 25), Opaque(0, 128, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0);
}

// ---- The loop on Qt --------------------------------------------------------------------

TEST_F(QtViewTest, WaitWakesForADescriptorThatBecomesReadyWhileBlocked) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The byte is written only once the dispatcher is about to block, so the wait must wake
    // from a real block.
    bool written = false;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] {
        if (!written) written = ::write(pair[1], "x", 1) == 1;
    });
    QElapsedTimer elapsed;
    elapsed.start();
    view.WaitForActivity(20000, {pollfd{pair[0], POLLIN, 0}});
    QObject::disconnect(connection);
    EXPECT_TRUE(written);
    EXPECT_LT(elapsed.elapsed(), 10000) << "slept to the timeout instead of waking on the descriptor";

    // Writable at once.
    elapsed.restart();
    view.WaitForActivity(20000, {pollfd{pair[1], POLLOUT, 0}});
    EXPECT_LT(elapsed.elapsed(), 10000);
    ::close(pair[0]);
    ::close(pair[1]);
}

// A loop on the real clock with the view as its backend sleeps between timer ticks: it asks
// the backend to wait about once per tick, not thousands of times.
class CountingBackend : public LoopBackend {
public:
    explicit CountingBackend(LoopBackend& inner) : inner_(inner) {}
    void ProcessReady() override { inner_.ProcessReady(); }
    void WaitForActivity(int timeout_ms, const std::vector<pollfd>& fds) override {
        ++waits;
        inner_.WaitForActivity(timeout_ms, fds);
    }
    void FlushPaint() override { inner_.FlushPaint(); }
    void StopWatching(int fd, short events) override { inner_.StopWatching(fd, events); }
    int waits = 0;

private:
    LoopBackend& inner_;
};

TEST_F(QtViewTest, LoopSleepsInQtBetweenTimerTicks) {
    Platform platform;  // the system clock
    CountingBackend counting(view);
    platform.loop().SetBackend(&counting);
    int blocks = 0;
    auto connection = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                       [&] { ++blocks; });
    Timer timer(platform.loop(), 20, true);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    // A loaded machine can stop the test for longer than the 200 ms, and the ticks missed
    // meanwhile collapse into one: the loop runs on, 200 ms at a time, until two have come.
    int rounds = 0;
    while (ticks < 2 && rounds < 50) {
        platform.loop().AdvanceBy(200);
        ++rounds;
    }
    QObject::disconnect(connection);
    EXPECT_GE(ticks, 2);
    EXPECT_LE(counting.waits, 3 * ticks + 6 * rounds) << "busy waiting";
    EXPECT_GE(blocks, 1);
}

// What Qt says, for a test to read.
std::vector<std::string> qt_messages;
void RecordQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    qt_messages.push_back(text.toStdString());
}

// A handler that Qt runs inside the loop's wait (input, here a timer) stops watching a socket
// and closes it, then waits itself: neither its wait nor any later one has Qt poll the closed
// descriptor, which Qt would say as an invalid socket.
TEST_F(QtViewTest, ASocketClosedByAHandlerInsideAWaitIsPolledNoMore) {
    Platform platform;  // the system clock
    EventLoop& loop = platform.loop();
    loop.SetBackend(&view);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const EventLoop::WatchId watch = loop.WatchFd(pair[0], POLLIN, [](short) {});
    bool closed = false;
    QTimer::singleShot(0, [&] {
        loop.Unwatch(watch);
        ::close(pair[0]);
        closed = true;
        loop.AdvanceBy(20);
    });
    qt_messages.clear();
    const QtMessageHandler earlier = qInstallMessageHandler(RecordQtMessage);
    // The loop's wait as its RunUntil makes it, with the socket watched; the timer fires inside.
    view.WaitForActivity(20000, {pollfd{pair[0], POLLIN, 0}});
    loop.AdvanceBy(20);
    qInstallMessageHandler(earlier);
    loop.SetBackend(nullptr);
    ::close(pair[1]);
    EXPECT_TRUE(closed);
    for (const std::string& message : qt_messages) EXPECT_EQ(message.find("QSocketNotifier"), std::string::npos) << message;
}

// Virtual time with the view as the loop's backend.
class QtViewLoopTest : public QtViewTest {
protected:
    QtViewLoopTest() { platform.loop().SetBackend(&view); }
    Platform platform{std::make_unique<VirtualClock>(), 1};
};

TEST_F(QtViewLoopTest, TimerHandlerIsNotReenteredByQtInputInsideItsWait) {
    Form& form = AddForm(100, 100);
    auto& button = AddButton(form, "Button");
    int clicks = 0;
    // A click handler that runs the loop itself, as the game's waits do.
    button.OnMouseDown = [&](Control&, const MouseEvent&) {
        ++clicks;
        platform.loop().DoEvents();
    };
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);

    Timer timer(platform.loop(), 50, true);
    int depth = 0, deepest = 0, ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        auto* press = new QMouseEvent(QEvent::MouseButtonPress, QPointF(10, 10), window->mapToGlobal(QPointF(10, 10)),
                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::postEvent(window->windowHandle(), press);
        platform.loop().AdvanceBy(300);  // a responsive wait: input and other timers run
        --depth;
    };
    platform.loop().AdvanceBy(2000);
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(clicks, 3);
}

TEST_F(QtViewLoopTest, HandlerExceptionLeavesThroughTheLoopNotThroughQt) {
    Form& form = AddForm(100, 100);
    auto& quit = AddButton(form, "Quit");
    quit.OnMouseDown = [](Control&, const MouseEvent&) { EndProgram("quit clicked", 3); };
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);

    QCoreApplication::postEvent(window->windowHandle(),
                                new QMouseEvent(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    std::optional<ProgramEnd> ended;
    try {
        platform.loop().DoEvents();
    } catch (const ProgramEnd& e) {
        ended = e;
    }
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->reason, "quit clicked");
    EXPECT_EQ(ended->exit_code, 3);
    // Qt carries on afterwards.
    int downs = 0;
    quit.OnMouseDown = [&](Control&, const MouseEvent&) { ++downs; };
    Click(window, {10, 10});  // released too: a button left down would make the next press a double click
    EXPECT_EQ(downs, 1);
}

TEST_F(QtViewLoopTest, FormUnloadedByItsOwnClickHandlerWhileTheLoopRunsInside) {
    Form& form = AddForm(100, 100);
    auto& close = AddButton(form, "Close");
    int unloaded = 0;
    form.OnUnload = [&] { ++unloaded; };
    close.OnClick = [&](Control& c) {
        forms.UnloadForm(c.RootForm());
        // The wait syncs the windows while the unloaded form's window is still inside its
        // mouse-release handler.
        platform.loop().AdvanceBy(100);
    };
    QWidget* window = ShowAndSync(form);
    ASSERT_NE(window, nullptr);
    Click(window, {10, 10});
    Click(window, {10, 10});  // to a window whose form is gone
    platform.loop().DoEvents();
    EXPECT_EQ(unloaded, 1);
    EXPECT_EQ(forms.All().size(), 0u);
}

TEST_F(QtViewTest, AttachToInstallsTheBackendAMessageBoxAndTheScreenSize) {
    Platform platform(std::make_unique<VirtualClock>(), 1);
    view.AttachTo(platform);
    EXPECT_EQ(platform.loop().backend(), &view);
    ASSERT_TRUE(platform.message_box_presenter);
    platform.MessageBox("本游戏需从游戏大厅中启动！", "警告");  // offscreen: recorded, never blocks
    ASSERT_EQ(platform.message_boxes.size(), 1u);
    EXPECT_EQ(platform.message_boxes[0].title, "警告");
}

TEST_F(QtViewTest, ScreenSizeIsThePrimaryScreensUnlessOverridden) {
    QSize primary = QGuiApplication::primaryScreen()->geometry().size();
    struct Case {
        const char* name;
        const char* value;  // null: unset
        int width, height;
    } cases[] = {
        {"unset", nullptr, primary.width(), primary.height()},
        {"override", "800x600", 800, 600},
        {"malformed", "wide", primary.width(), primary.height()},
    };
    std::optional<std::string> saved;
    if (const char* v = std::getenv("HOVK_SCREEN")) saved = v;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value)
            ::setenv("HOVK_SCREEN", c.value, 1);
        else
            ::unsetenv("HOVK_SCREEN");
        ScreenSize size = DetectScreenSize();
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
    if (saved)
        ::setenv("HOVK_SCREEN", saved->c_str(), 1);
    else
        ::unsetenv("HOVK_SCREEN");
}

}  // namespace
}  // namespace hovk
