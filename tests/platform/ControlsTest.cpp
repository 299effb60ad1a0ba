// The forms-and-controls model: geometry, units, z-order, sizing, mouse routing, control
// arrays, list and text boxes, keys and the form registry.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ControlArray.h"
#include "platform/Controls.h"
#include "platform/Errors.h"
#include "platform/Forms.h"
#include "platform/Keys.h"

namespace hovk {
namespace {

// A shown twips window with a pixel table inside it at (150, 300) twips = (10, 20) pixels,
// 1024 x 768 pixels large: the shape of the main window and its table.
struct TableFixture : ::testing::Test {
    Form form{"MainForm"};
    PictureBox table{&form, "Pic1", ScaleMode::Pixels};

    TableFixture() {
        form.Move(0, 0, 1100 * TwipsPerPixel, 900 * TwipsPerPixel);
        table.Move(150, 300, 1024 * TwipsPerPixel, 768 * TwipsPerPixel);
        form.Show();
    }

    // Presses and releases the left button at a point of the table, in table pixels.
    void ClickTable(float x, float y) {
        form.MouseInput(MouseAction::Down, MouseButton::Left, 0, 10 + x, 20 + y);
        form.MouseInput(MouseAction::Up, MouseButton::Left, 0, 10 + x, 20 + y);
    }
    Control* TopAt(float x, float y) { return form.HitTest(10 + x, 20 + y); }
};

TEST_F(TableFixture, GeometryReadsBackExactlyAsSetInEachUnit) {
    Image tile(&table, "MJ_Image");
    const float scale = 0.78125f;
    tile.Move(932 * scale, 650 * scale, 48 * scale, 70 * scale);
    EXPECT_EQ(tile.Left(), 728.125f);
    EXPECT_EQ(tile.Top(), 507.8125f);
    EXPECT_EQ(tile.Width(), 37.5f);
    EXPECT_EQ(tile.Height(), 54.6875f);

    // The table's own size is read in the window's twips; its client area in its pixels.
    EXPECT_EQ(table.Width(), 15360.0f);
    EXPECT_EQ(table.ScaleWidth(), 1024.0f);
    EXPECT_EQ(table.ScaleHeight(), 768.0f);
    EXPECT_EQ(table.PixelLeft(), 10.0f);

    Label strip(&form, "LbMove");
    strip.Move(7.5f, 22.5f, 1000, 450);
    EXPECT_EQ(strip.Left(), 7.5f);
    EXPECT_EQ(strip.PixelLeft(), 0.5f);
    EXPECT_EQ(strip.PixelHeight(), 30.0f);
}

// A control going away leaves its siblings in their order, wherever it stood among them: at the
// back, in the middle after moves to the front and back, or at the front.
TEST_F(TableFixture, AControlGoingAwayLeavesItsSiblingsInTheirOrder) {
    auto names = [&] {
        std::string order;
        for (const Control* c : table.PaintOrder()) order += c->Name();
        return order;
    };
    std::vector<std::unique_ptr<Label>> labels;
    for (const char* name : {"a", "b", "c", "d", "e"}) labels.push_back(std::make_unique<Label>(&table, name));
    labels[3]->ZOrder(1);  // d a b c e
    labels[0]->ZOrder(0);  // d b c e a
    ASSERT_EQ(names(), "dbcea");
    labels[2].reset();
    EXPECT_EQ(names(), "dbea") << "from the middle";
    labels[0].reset();
    EXPECT_EQ(names(), "dbe") << "from the front";
    labels[3].reset();
    EXPECT_EQ(names(), "be") << "from the back";
    labels[4]->ZOrder(0);
    labels[1]->ZOrder(0);
    EXPECT_EQ(names(), "eb");
}

// Children declared before their container outlive it: cut loose, they reorder nothing and go
// away without reaching it or each other (the sanitizer build sees any such reach).
TEST_F(TableFixture, ControlsOutlivingTheirContainerGoAwayAlone) {
    std::unique_ptr<Label> a, b, c;
    {
        PictureBox box(&table, "box");
        a = std::make_unique<Label>(&box, "a");
        b = std::make_unique<Label>(&box, "b");
        c = std::make_unique<Label>(&box, "c");
        a->ZOrder(0);
        c->ZOrder(1);
        ASSERT_EQ(box.PaintOrder(), (std::vector<Control*>{c.get(), b.get(), a.get()}));
    }
    for (Label* loose : {a.get(), b.get(), c.get()}) {
        EXPECT_EQ(loose->Parent(), nullptr);
        EXPECT_EQ(loose->RootForm(), nullptr);
        loose->ZOrder(0);
        loose->ZOrder(1);
    }
    b.reset();
    a.reset();
    c.reset();
    EXPECT_TRUE(table.PaintOrder().empty());
}

TEST_F(TableFixture, MouseCoordinatesComeInTheUnitOfTheControlsContainer) {
    Image tile(&table, "MJ_Image");
    tile.Move(100.5f, 20, 40, 60);
    std::vector<MouseEvent> on_tile, on_form;
    tile.OnMouseDown = [&](Control&, const MouseEvent& e) { on_tile.push_back(e); };
    form.OnMouseDown = [&](Control&, const MouseEvent& e) { on_form.push_back(e); };

    form.MouseInput(MouseAction::Down, MouseButton::Right, Key::ShiftMask, 10 + 103.5f, 20 + 24);
    form.MouseInput(MouseAction::Up, MouseButton::Right, 0, 10 + 103.5f, 20 + 24);
    form.MouseInput(MouseAction::Down, MouseButton::Left, 0, 4, 6);

    ASSERT_EQ(on_tile.size(), 1u);
    EXPECT_EQ(on_tile[0].x, 3.0f);  // table pixels from the tile's corner
    EXPECT_EQ(on_tile[0].y, 4.0f);
    EXPECT_EQ(on_tile[0].button, MouseButton::Right);
    EXPECT_EQ(on_tile[0].shift, Key::ShiftMask);
    ASSERT_EQ(on_form.size(), 1u);
    EXPECT_EQ(on_form[0].x, 60.0f);  // the window's twips
    EXPECT_EQ(on_form[0].y, 90.0f);
}

// Three tiles of a side column, each overlapping the next by half.
struct ColumnFixture : TableFixture {
    ControlArray<Image> tiles{&table, "MJ_Image"};
    ColumnFixture() {
        tiles[0].Move(0, 0, 40, 60);
        tiles[0].SetVisible(true);
        for (int i = 1; i < 3; ++i) {
            tiles.Load(i).Move(0, 30.0f * i, 40, 60);
            tiles[i].SetVisible(true);
        }
    }
    // The tile shown where tiles i and i + 1 overlap.
    int TopIndexBetween(int i) { return TopAt(20, 30.0f * (i + 1) + 10)->Index(); }
};

TEST_F(ColumnFixture, ZOrderMovesAControlToTheFrontOrBackOfAllItsSiblings) {
    // A newly loaded element starts in front.
    EXPECT_EQ(TopIndexBetween(0), 1);
    EXPECT_EQ(TopIndexBetween(1), 2);

    // The right seat's column: sent to the back in slot order, the upper tile covers the lower.
    for (int i = 0; i < 3; ++i) tiles[i].ZOrder(1);
    EXPECT_EQ(TopIndexBetween(0), 0);
    EXPECT_EQ(TopIndexBetween(1), 1);

    // The left seat's column: brought to the front in slot order, the lower covers the upper.
    for (int i = 0; i < 3; ++i) tiles[i].ZOrder(0);
    EXPECT_EQ(TopIndexBetween(0), 1);
    EXPECT_EQ(TopIndexBetween(1), 2);

    // Front and back are over every sibling, not just the neighbour.
    tiles[0].ZOrder(0);
    EXPECT_EQ(TopAt(20, 40)->Index(), 0);
    tiles[2].ZOrder(1);
    tiles[0].ZOrder(1);
    EXPECT_EQ(TopIndexBetween(1), 1);
}

TEST_F(ColumnFixture, WindowedControlsCoverWindowlessOnesWhateverTheirZOrder) {
    ListBox ticker(&table, "Sysmsg");
    ticker.Move(10, 0, 100, 100);
    ticker.ZOrder(1);
    tiles[2].ZOrder(0);
    EXPECT_EQ(TopAt(20, 70), &ticker);

    Label caption(&table, "Number");
    caption.Move(0, 0, 200, 200);
    EXPECT_EQ(TopAt(20, 70), &ticker);
    EXPECT_EQ(TopAt(150, 150), &caption);  // a new label starts at the front of its layer

    std::vector<Control*> order = table.PaintOrder();
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order.back(), &ticker);
    EXPECT_EQ(order[3], &caption);
}

TEST_F(TableFixture, UnstretchedImagesTakeThePictureSizeStretchedOnesKeepTheirOwn) {
    Image button(&table, "Operation");
    button.Move(5, 5, 100, 100);
    button.SetPicture(MakeSolidPicture(62, 30, 0xFF00FF00));
    EXPECT_EQ(button.Width(), 62.0f);
    EXPECT_EQ(button.Height(), 30.0f);
    button.SetPicture(MakeSolidPicture(48, 31, 0xFF00FF00));
    EXPECT_EQ(button.Width(), 48.0f);

    Image tile(&table, "MJ_Image");
    tile.SetStretch(true);
    tile.Move(5, 5, 37.5f, 54.6875f);
    tile.SetPicture(MakeSolidPicture(48, 70, 0xFFFFFFFF));
    EXPECT_EQ(tile.Width(), 37.5f);
    EXPECT_EQ(tile.Height(), 54.6875f);
    tile.SetStretch(false);
    EXPECT_EQ(tile.Width(), 48.0f);
    EXPECT_EQ(tile.Height(), 70.0f);

    // On a twips window the picture's pixels become twips.
    Image glyph(&form, "SZ_Image");
    glyph.SetPicture(MakeSolidPicture(16, 14, 0xFF000000));
    EXPECT_EQ(glyph.Width(), 240.0f);
    EXPECT_EQ(glyph.Height(), 210.0f);

    PictureBox panel(&form, "Skin");
    panel.Move(0, 0, 30, 30);
    panel.SetAutoSize(true);
    panel.SetPicture(MakeSolidPicture(20, 10, 0xFF000000));
    EXPECT_EQ(panel.Width(), 300.0f);
    EXPECT_EQ(panel.Height(), 150.0f);
}

TEST_F(TableFixture, AutoSizedLabelsFitTheirCaptionAsPlainText) {
    Label name(&table, "ID");
    name.Move(0, 0, 10, 10);
    name.SetAutoSize(true);
    name.SetCaption("玩家");
    const float plain_width = name.Width();
    EXPECT_GT(plain_width, 10.0f);
    EXPECT_GT(name.Height(), 10.0f);

    // Markup is text like any other: it is kept and measured, never interpreted.
    name.SetCaption("<b>玩家</b>");
    EXPECT_EQ(name.Caption(), "<b>玩家</b>");
    EXPECT_GT(name.Width(), plain_width);

    // A wrapping label keeps its width and grows downwards.
    Label notice(&table, "Label1");
    notice.Move(0, 0, 60, 10);
    notice.SetWordWrap(true);
    notice.SetAutoSize(true);
    const float one_line = (notice.SetCaption("短"), notice.Height());
    notice.SetCaption("一段很长的通知文字，需要折成好几行才能放下");
    EXPECT_EQ(notice.Width(), 60.0f);
    EXPECT_GT(notice.Height(), 2 * one_line);
}

TEST_F(ColumnFixture, DisabledOrHiddenControlsGetNoMouseEvents) {
    int tile_events = 0, table_downs = 0;
    std::vector<int> clicked;
    for (int i = 0; i < 3; ++i) {
        tiles[i].OnMouseDown = [&](Control&, const MouseEvent&) { ++tile_events; };
        tiles[i].OnClick = [&](Control& c) { clicked.push_back(c.Index()); };
    }
    table.OnMouseDown = [&](Control&, const MouseEvent&) { ++table_downs; };

    tiles[2].SetEnabled(false);
    ClickTable(20, 80);  // tile 2 on top of tile 1
    EXPECT_EQ(tile_events, 0);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(table_downs, 1);

    tiles[2].SetEnabled(true);
    tiles[2].SetVisible(false);
    ClickTable(20, 80);  // now tile 1 is what shows there
    EXPECT_EQ(clicked, std::vector<int>{1});

    table.SetEnabled(false);
    ClickTable(20, 10);
    EXPECT_EQ(clicked, std::vector<int>{1});
    EXPECT_EQ(table_downs, 1);
}

TEST_F(TableFixture, ClickNeedsTheButtonReleasedOverTheSameControl) {
    Image a(&table, "a"), b(&table, "b");
    a.Move(0, 0, 10, 10);
    b.Move(20, 0, 10, 10);
    int a_clicks = 0, a_ups = 0, b_clicks = 0;
    a.OnClick = [&](Control&) { ++a_clicks; };
    a.OnMouseUp = [&](Control&, const MouseEvent&) { ++a_ups; };
    b.OnClick = [&](Control&) { ++b_clicks; };

    form.MouseInput(MouseAction::Down, MouseButton::Left, 0, 10 + 5, 20 + 5);
    form.MouseInput(MouseAction::Up, MouseButton::Left, 0, 10 + 25, 20 + 5);
    EXPECT_EQ(a_ups, 1);  // the control that took the press follows the pointer
    EXPECT_EQ(a_clicks + b_clicks, 0);

    // A press handler that hides its control leaves nothing to click.
    a.OnMouseDown = [&](Control& c, const MouseEvent&) { c.SetVisible(false); };
    ClickTable(5, 5);
    EXPECT_EQ(a_clicks, 0);
}

TEST_F(TableFixture, LoadedArrayElementsAreHiddenCopiesOfElementZero) {
    ControlArray<Image> buttons(&table, "AnNiu");
    std::vector<int> pressed;
    buttons[0].SetPicture(MakeSolidPicture(30, 20, 0xFF0000FF));
    buttons[0].Move(728.125f, 10);
    buttons[0].SetTag("bar");
    buttons[0].OnMouseDown = [&](Control& c, const MouseEvent&) { pressed.push_back(c.Index()); };

    Image& third = buttons.Load(3);
    EXPECT_FALSE(third.Visible());
    EXPECT_EQ(third.Index(), 3);
    EXPECT_EQ(third.Left(), 728.125f);
    EXPECT_EQ(third.Width(), 30.0f);
    EXPECT_EQ(third.GetPicture(), buttons[0].GetPicture());
    EXPECT_EQ(third.Tag(), "bar");
    EXPECT_EQ(buttons.UBound(), 3);
    EXPECT_FALSE(buttons.Exists(2));

    third.Move(0, 100);
    third.SetVisible(true);
    ClickTable(5, 105);
    EXPECT_EQ(pressed, std::vector<int>{3});

    struct Case {
        const char* name;
        int index;
    };
    for (const Case& c : {Case{"loaded twice", 3}, Case{"negative", -1}, Case{"beyond 32767", 40000}}) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(buttons.Load(c.index), RuntimeError);
    }
    EXPECT_THROW(buttons[2], RuntimeError);
    EXPECT_THROW(buttons[99], RuntimeError);
}

TEST_F(TableFixture, ArraysOfEveryKindCopyTheLooksButNotTheContents) {
    ControlArray<ListBox> lists(&table, "State");
    lists[0].SetBackColor(RGB(255, 192, 128));
    lists[0].SetFont(FontSpec{"宋体", 9, true});
    lists[0].AddItem("穷和");
    ListBox& fifth = lists.Load(4);
    EXPECT_FALSE(fifth.Visible());
    EXPECT_EQ(fifth.BackColor(), RGB(255, 192, 128));
    EXPECT_TRUE(fifth.Font().bold);
    EXPECT_EQ(fifth.ListCount(), 0);

    ControlArray<Label> names(&table, "ID");
    names[0].SetCaption("玩家0");
    names[0].SetForeColor(RGB(255, 255, 128));
    EXPECT_EQ(names.Load(1).Caption(), "玩家0");
    EXPECT_EQ(names[1].ForeColor(), RGB(255, 255, 128));

    ControlArray<PictureBox> panels(&table, "Panel");
    Image inside(&panels[0], "inside");
    panels[0].SetBackColor(RGB(1, 2, 3));
    PictureBox& copy = panels.Load(1);
    EXPECT_EQ(copy.BackColor(), RGB(1, 2, 3));
    EXPECT_TRUE(copy.PaintOrder().empty());

    ControlArray<TextBox> boxes(&form, "Text");
    boxes[0].SetMaxLength(40);
    std::vector<std::string> heard;
    boxes[0].OnGotFocus = [&](TextBox& box) { heard.push_back("got " + std::to_string(box.Index())); };
    boxes[0].OnLostFocus = [&](TextBox& box) { heard.push_back("lost " + std::to_string(box.Index())); };
    TextBox& second = boxes.Load(1);
    EXPECT_EQ(second.MaxLength(), 40);
    second.SetVisible(true);
    second.SetFocus();
    boxes[0].SetFocus();
    EXPECT_EQ(heard, (std::vector<std::string>{"got 1", "lost 1", "got 0"})) << "the focus handlers come along";
}

// ---- What a change marks ---------------------------------------------------------------

// Every setter given the value its control already has: nothing for the view to take up.
TEST_F(TableFixture, SettingTheValueAControlAlreadyHasChangesNothing) {
    Image tile(&table, "MJ_Image");
    const Picture face = MakeSolidPicture(30, 36, 0xFF102030u);
    tile.SetPicture(face);
    tile.Move(100, 200);
    Label label(&table, "Caption");
    label.SetCaption("东风");
    label.SetForeColor(RGB(1, 2, 3));
    ListBox list(&table, "Sysmsg");
    list.AddItem("one");
    list.SetListIndex(0);
    TextBox text(&table, "Input");
    text.SetText("hello");
    text.SetSelStart(2);
    form.SetOpacity(200);
    tile.ZOrder(0);

    struct Case {
        const char* name;
        std::function<void()> set_again;
    };
    const Case cases[] = {
        {"image picture", [&] { tile.SetPicture(face); }},
        {"image place", [&] { tile.Move(100, 200); }},
        {"image left", [&] { tile.SetLeft(100); }},
        {"image width", [&] { tile.SetWidth(30); }},
        {"image visible", [&] { tile.SetVisible(true); }},
        {"image enabled", [&] { tile.SetEnabled(true); }},
        {"image stretch", [&] { tile.SetStretch(false); }},
        {"image already in front", [&] { tile.ZOrder(0); }},
        {"label caption", [&] { label.SetCaption("东风"); }},
        {"label colour", [&] { label.SetForeColor(RGB(1, 2, 3)); }},
        {"label font", [&] { label.SetFont(label.Font()); }},
        {"label alignment", [&] { label.SetAlignment(Alignment::Left); }},
        {"table picture", [&] { table.SetPicture(nullptr); }},
        {"table back colour", [&] { table.SetBackColor(table.BackColor()); }},
        {"list selection", [&] { list.SetListIndex(0); }},
        {"list top", [&] { list.SetTopIndex(0); }},
        {"text", [&] { text.SetText("hello"); }},
        {"text caret", [&] { text.SetSelStart(2); }},
        {"window opacity", [&] { form.SetOpacity(200); }},
        {"window caption", [&] { form.SetCaption(form.Caption()); }},
        {"window state", [&] { form.SetWindowState(WindowState::Normal); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.TakeDamage();
        const uint64_t before = form.Generation();
        c.set_again();
        EXPECT_EQ(form.Generation(), before);
        EXPECT_FALSE(form.PendingDamage().whole);
        EXPECT_TRUE(form.PendingDamage().rects.empty());
    }
}

// The table sits at (10, 20) pixels on the form: a tile's marks are its old and new places there.
TEST_F(TableFixture, AChangeMarksOnlyTheRectanglesOfTheControlBeforeAndAfter) {
    Image tile(&table, "MJ_Image");
    Image other(&table, "MJ_Image");
    tile.SetPicture(MakeSolidPicture(30, 36, 0xFF102030u));
    other.SetPicture(MakeSolidPicture(30, 36, 0xFF405060u));
    tile.Move(100, 200);
    other.Move(400, 50);
    const RectPx old_place{110, 220, 30, 36}, new_place{140, 240, 30, 36};

    struct Case {
        const char* name;
        std::function<void()> change;
        std::vector<RectPx> marked;
    };
    const Case cases[] = {
        {"moved", [&] { tile.Move(130, 220); }, {old_place, new_place}},
        {"moved with its size", [&] { tile.Move(130, 220, 30, 36); }, {old_place, new_place}},
        {"new picture", [&] { tile.SetPicture(MakeSolidPicture(30, 36, 0xFF000000u)); }, {old_place}},
        {"hidden", [&] { tile.SetVisible(false); }, {old_place}},
        {"brought to the front", [&] { other.ZOrder(0); }, {RectPx{410, 70, 30, 36}}},
        {"inside a hidden table", [&] {
             table.SetVisible(false);
             form.TakeDamage();
             tile.Move(130, 220);
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tile.Move(100, 200);
        tile.SetVisible(true);
        table.SetVisible(true);
        tile.ZOrder(0);
        form.TakeDamage();
        c.change();
        EXPECT_FALSE(form.PendingDamage().whole);
        EXPECT_EQ(form.PendingDamage().rects, c.marked);
    }

    // The window's own looks mark all of it.
    form.TakeDamage();
    form.SetBackColor(RGB(9, 9, 9));
    EXPECT_TRUE(form.PendingDamage().whole);
}

TEST(ListBoxTest, ItemsInsertRemoveAndTheSelectionFollowsItsItem) {
    Form form("Talk");
    ListBox list(&form, "List1");
    for (const char* s : {"a", "b", "c"}) list.AddItem(s);
    list.SetListIndex(1);  // "b"

    list.AddItem("first", 0);
    EXPECT_EQ(list.ListIndex(), 2);
    list.AddItem("last", list.ListCount());
    list.AddItem("after b", 3);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"first", "a", "b", "after b", "c", "last"}));
    EXPECT_EQ(list.List(list.ListIndex()), "b");

    list.RemoveItem(0);
    EXPECT_EQ(list.List(list.ListIndex()), "b");
    list.RemoveItem(4);
    EXPECT_EQ(list.List(list.ListIndex()), "b");
    list.RemoveItem(list.ListIndex());
    EXPECT_EQ(list.ListIndex(), -1);

    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"insert past the end", [&] { list.AddItem("x", list.ListCount() + 1); }},
        {"insert before the start", [&] { list.AddItem("x", -2); }},
        {"remove past the end", [&] { list.RemoveItem(list.ListCount()); }},
        {"read past the end", [&] { (void)list.List(list.ListCount()); }},
        {"read before the start", [&] { (void)list.List(-1); }},
        {"select past the end", [&] { list.SetListIndex(list.ListCount()); }},
    };
    const auto before = list.Items();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.call(), RuntimeError);
    }
    EXPECT_EQ(list.Items(), before);

    list.SetTopIndex(99);
    EXPECT_EQ(list.TopIndex(), list.ListCount() - 1);
    list.Clear();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.TopIndex(), 0);
}

TEST(TextBoxTest, ChangesAreReportedOnceAndTheCaretStaysInTheText) {
    Form form("MainForm");
    TextBox chat(&form, "Text1");
    std::vector<std::string> seen;
    chat.OnChange = [&](TextBox& t) { seen.push_back(t.Text()); };
    chat.SetText("你好 all");
    chat.SetText("你好 all");
    chat.SetText("");
    EXPECT_EQ(seen, (std::vector<std::string>{"你好 all", ""}));

    chat.SetText("你好 all");
    chat.SetSelStart(100);
    EXPECT_EQ(chat.SelStart(), 6);  // characters, not bytes
    chat.SetSelStart(-3);
    EXPECT_EQ(chat.SelStart(), 0);
}

struct KeyFixture : ::testing::Test {
    Form form{"MainForm"};
    TextBox chat{&form, "Text1"};
    std::vector<std::string> log;
    KeyFixture() {
        form.Show();
        form.OnKeyDown = [&](int& key, int) { log.push_back("form " + std::to_string(key)); };
        chat.OnKeyDown = [&](TextBox&, int& key, int) { log.push_back("text " + std::to_string(key)); };
    }
};

TEST_F(KeyFixture, KeyPreviewLetsTheWindowSeeAndSwallowKeysFirst) {
    form.KeyInput(true, Key::F1, 0);
    chat.SetFocus();
    form.KeyInput(true, Key::Letter('q'), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"form 112", "text 81"}));

    log.clear();
    form.SetKeyPreview(true);
    form.KeyInput(true, Key::Escape, 0);
    form.OnKeyDown = [&](int& key, int) {
        log.push_back("form swallows " + std::to_string(key));
        key = 0;
    };
    form.KeyInput(true, Key::F6, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"form 27", "text 27", "form swallows 117"}));

    log.clear();
    form.Hide();
    form.KeyInput(true, Key::Alt, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(TableFixture, APressOnTheTablePictureTakesTheFocusFromATextBoxWhichHearsOfIt) {
    TextBox chat(&form, "Chat");
    chat.Move(0, 850 * TwipsPerPixel, 200 * TwipsPerPixel, 20 * TwipsPerPixel);
    Image tile(&table, "MJ_Image");
    tile.SetPicture(MakeSolidPicture(36, 50, 0xFF102030u));
    tile.Move(100, 100);
    Image on_form(&form, "Bird");
    on_form.SetPicture(MakeSolidPicture(20, 20, 0xFF102030u));
    on_form.Move(1050 * TwipsPerPixel, 0);
    std::vector<std::string> heard;
    chat.OnGotFocus = [&](TextBox&) { heard.push_back("got"); };
    chat.OnLostFocus = [&](TextBox&) { heard.push_back("lost"); };
    std::vector<std::string> presses;
    tile.OnMouseDown = [&](Control&, const MouseEvent&) { presses.push_back(form.FocusedControl() == &table ? "tile, table focused" : "tile"); };

    chat.SetFocus();
    chat.SetFocus();
    EXPECT_EQ(heard, (std::vector<std::string>{"got"}));
    ClickTable(110, 110);
    EXPECT_EQ(form.FocusedControl(), &table);
    EXPECT_EQ(heard, (std::vector<std::string>{"got", "lost"}));
    EXPECT_EQ(presses, (std::vector<std::string>{"tile, table focused"})) << "the focus moves before the press";

    // A disabled tile's press reaches the table, and so does the focus.
    chat.SetFocus();
    tile.SetEnabled(false);
    ClickTable(110, 110);
    EXPECT_EQ(form.FocusedControl(), &table);

    // A windowless control on the window itself leaves the focus where it is.
    chat.SetFocus();
    form.MouseInput(MouseAction::Down, MouseButton::Left, 0, 1055, 5);
    EXPECT_EQ(form.FocusedControl(), &chat);
    EXPECT_EQ(heard, (std::vector<std::string>{"got", "lost", "got", "lost", "got"}));
}

// The window hears of its size and state once it has been shown: what the desktop would tell
// a window that is on the screen, whoever made the change.
TEST(FormTest, ResizeIsReportedFromTheFirstShowingOnEveryChangeOfSizeOrState) {
    struct Case {
        const char* name;
        std::function<void(Form&)> act;
        int reports;  // OnResize calls the action makes
    };
    const Case cases[] = {
        {"sized before it was ever shown", [](Form& f) { f.Move(0, 0, 3000, 2000); }, 0},
        {"minimised before it was ever shown", [](Form& f) { f.SetWindowState(WindowState::Minimized); }, 0},
        {"first showing", [](Form& f) { f.Show(); }, 1},
        {"shown again after a hide", [](Form& f) { f.Show(); f.Hide(); f.Show(); }, 1},
        {"minimised and restored", [](Form& f) {
             f.Show();
             f.SetWindowState(WindowState::Minimized);
             f.SetWindowState(WindowState::Normal);
         }, 3},
        {"a state it already has", [](Form& f) { f.Show(); f.SetWindowState(WindowState::Normal); }, 1},
        {"wider, then higher", [](Form& f) { f.Show(); f.SetWidth(4000); f.SetHeight(3000); }, 3},
        {"moved without a change of size", [](Form& f) { f.Show(); f.Move(150, 150); }, 1},
        {"sized while hidden after a showing", [](Form& f) { f.Show(); f.Hide(); f.SetWidth(5000); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form{"MainForm"};
        int reports = 0;
        form.OnResize = [&] { ++reports; };
        c.act(form);
        EXPECT_EQ(reports, c.reports);
    }
}

// What is painted on a window stays on its surface at the window's size, stretched to the place
// it was painted at, each destination pixel from the source pixel it falls on.
TEST(FormTest, PaintedPicturesStayOnTheSurfaceStretchedToTheirPlace) {
    // Each pixel names its place: 0xFF, x, y.
    auto source = std::make_shared<PictureData>();
    source->width = 4;
    source->height = 3;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) source->pixels.push_back(0xFF000000u | (x << 8) | y);
    auto place = [](int x, int y) { return 0xFF000000u | (x << 8) | y; };

    Form form{"MainForm"};
    form.Move(0, 0, 10 * TwipsPerPixel, 6 * TwipsPerPixel);
    EXPECT_EQ(form.PaintedSurface(), nullptr);
    // Source (1, 0) 2 x 3 doubled onto (2, 1) 4 x 6, whose last row lies beyond the window.
    form.PaintPicture(source, 2 * TwipsPerPixel, 1 * TwipsPerPixel, 4 * TwipsPerPixel, 6 * TwipsPerPixel,
                      1 * TwipsPerPixel, 0, 2 * TwipsPerPixel, 3 * TwipsPerPixel);
    Picture surface = form.PaintedSurface();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->width, 10);
    ASSERT_EQ(surface->height, 6);
    EXPECT_EQ(surface->At(2, 1), place(1, 0));
    EXPECT_EQ(surface->At(3, 2), place(1, 0));
    EXPECT_EQ(surface->At(4, 1), place(2, 0));
    EXPECT_EQ(surface->At(5, 4), place(2, 1));
    EXPECT_EQ(surface->At(5, 5), place(2, 2));
    EXPECT_EQ(surface->At(1, 1), 0u) << "outside the place: untouched";
    EXPECT_EQ(surface->At(6, 1), 0u);

    // A later picture paints over part of the first; a rectangle without extent, or one
    // wholly off the window, paints nothing and leaves the rest.
    form.PaintPicture(source, 0, 0, 3 * TwipsPerPixel, 2 * TwipsPerPixel, 0, 0, 3 * TwipsPerPixel, 2 * TwipsPerPixel);
    form.PaintPicture(source, 0, 0, -3 * TwipsPerPixel, 2 * TwipsPerPixel, 0, 0, 3 * TwipsPerPixel, 2 * TwipsPerPixel);
    form.PaintPicture(source, 20 * TwipsPerPixel, 0, 3 * TwipsPerPixel, 2 * TwipsPerPixel, 0, 0, 3 * TwipsPerPixel,
                      2 * TwipsPerPixel);
    const Picture first = surface;
    surface = form.PaintedSurface();
    EXPECT_EQ(surface->At(2, 1), place(2, 1));
    EXPECT_EQ(surface->At(3, 2), place(1, 0)) << "the first picture where the second did not reach";
    // A surface once taken (the view keys its pixmaps by it) stays as it was.
    EXPECT_NE(surface, first);
    EXPECT_EQ(first->At(2, 1), place(1, 0));
    form.PaintPicture(source, 0, 0, TwipsPerPixel, TwipsPerPixel, 3 * TwipsPerPixel, 2 * TwipsPerPixel, TwipsPerPixel,
                      TwipsPerPixel);
    EXPECT_EQ(surface->At(0, 0), place(0, 0)) << "painted on in place after it was taken";
    EXPECT_EQ(form.PaintedSurface()->At(0, 0), place(3, 2));

    // The window grows: what was painted stays where it was.
    form.SetWidth(12 * TwipsPerPixel);
    form.PaintPicture(source, 11 * TwipsPerPixel, 0, TwipsPerPixel, TwipsPerPixel, 3 * TwipsPerPixel, 2 * TwipsPerPixel,
                      TwipsPerPixel, TwipsPerPixel);
    surface = form.PaintedSurface();
    ASSERT_EQ(surface->width, 12);
    EXPECT_EQ(surface->At(11, 0), place(3, 2));
    EXPECT_EQ(surface->At(5, 4), place(2, 1));
}

struct HistoryForm : Form {
    HistoryForm() : Form("Hero") { SetCaption("英雄榜"); }
    ListBox num{this, "Num"};
};

TEST(FormsTest, FormsAreLoadedOnFirstUseAndFreshAfterAnUnload) {
    Forms forms;
    int made = 0, unloaded = 0;
    auto make = [&] {
        ++made;
        return std::make_unique<HistoryForm>();
    };
    EXPECT_FALSE(forms.IsLoaded<HistoryForm>());
    HistoryForm& hero = forms.Get<HistoryForm>(make);
    EXPECT_FALSE(hero.Visible());
    hero.num.AddItem("1");
    hero.OnUnload = [&] { ++unloaded; };
    EXPECT_EQ(&forms.Get<HistoryForm>(make), &hero);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(forms.FindByCaption("英雄榜"), &hero);

    EXPECT_TRUE(forms.Unload<HistoryForm>());
    EXPECT_EQ(unloaded, 1);
    EXPECT_EQ(forms.FindByCaption("英雄榜"), nullptr);
    EXPECT_FALSE(forms.Unload<HistoryForm>());
    EXPECT_EQ(forms.Get<HistoryForm>(make).num.ListCount(), 0);
    EXPECT_EQ(made, 2);
}

// Hiding what may not be loaded must not load it: a form made only to be hidden would run its
// loading for nothing.
TEST(FormsTest, HideIfLoadedHidesALoadedFormAndLoadsNone) {
    Forms forms;
    forms.HideIfLoaded<HistoryForm>();
    EXPECT_FALSE(forms.IsLoaded<HistoryForm>());

    HistoryForm& hero = forms.Get<HistoryForm>([] { return std::make_unique<HistoryForm>(); });
    hero.Show();
    ASSERT_TRUE(hero.Visible());
    forms.HideIfLoaded<HistoryForm>();
    EXPECT_FALSE(hero.Visible());
    EXPECT_TRUE(forms.IsLoaded<HistoryForm>()) << "hidden, not unloaded";
}


// A dialog with a button and a text box, loaded in a registry so that its handlers can
// unload it while its own input is being delivered.
struct DialogForm : Form {
    DialogForm() : Form("frmExit") {
        Move(0, 0, 200 * TwipsPerPixel, 100 * TwipsPerPixel);
        ok.Move(0, 0, 50 * TwipsPerPixel, 30 * TwipsPerPixel);
        answer.Move(0, 50 * TwipsPerPixel, 100 * TwipsPerPixel, 30 * TwipsPerPixel);
    }
    Image ok{this, "ImgOK"};
    TextBox answer{this, "Text1"};
};

TEST(FormsTest, HandlersMayUnloadTheirOwnFormWhileItsInputIsDelivered) {
    struct Case {
        const char* name;
        std::function<void(DialogForm&, std::function<void()>)> arm;  // installs the unloading handler
        std::function<void(DialogForm&)> input;
    };
    const Case cases[] = {
        {"button released",
         [](DialogForm& d, auto unload) { d.ok.OnMouseUp = [unload](Control&, const MouseEvent&) { unload(); }; },
         [](DialogForm& d) {
             d.MouseInput(MouseAction::Down, MouseButton::Left, 0, 5, 5);
             d.MouseInput(MouseAction::Up, MouseButton::Left, 0, 5, 5);
         }},
        {"button pressed",
         [](DialogForm& d, auto unload) { d.ok.OnMouseDown = [unload](Control&, const MouseEvent&) { unload(); }; },
         [](DialogForm& d) { d.MouseInput(MouseAction::Down, MouseButton::Left, 0, 5, 5); }},
        {"Esc seen first by the window",
         [](DialogForm& d, auto unload) {
             d.SetKeyPreview(true);
             d.OnKeyDown = [unload](int&, int) { unload(); };
         },
         [](DialogForm& d) { d.KeyInput(true, Key::Escape, 0); }},
        {"character seen first by the window",
         [](DialogForm& d, auto unload) {
             d.SetKeyPreview(true);
             d.OnKeyPress = [unload](int&) { unload(); };
         },
         [](DialogForm& d) { d.CharInput(27); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Forms forms;
        int unloaded = 0, text_keys = 0;
        DialogForm& dialog = forms.Get<DialogForm>([] { return std::make_unique<DialogForm>(); });
        dialog.OnUnload = [&] { ++unloaded; };
        dialog.Show();
        dialog.answer.SetFocus();
        dialog.answer.OnKeyDown = [&](TextBox&, int&, int) { ++text_keys; };
        dialog.answer.OnKeyPress = [&](TextBox&, int&) { ++text_keys; };
        dialog.ok.OnClick = [&](Control&) { ++text_keys; };
        c.arm(dialog, [&] { forms.Unload<DialogForm>(); });
        c.input(dialog);  // the sanitizer build reports any touch of the destroyed form
        EXPECT_EQ(unloaded, 1);
        EXPECT_FALSE(forms.IsLoaded<DialogForm>());
        EXPECT_EQ(text_keys, 0) << "nothing of the unloaded form ran afterwards";
    }
}

// ---- Web views -------------------------------------------------------------------------

// Each navigation is one for the view to load, the address already shown included; the form
// hears of it without a repaint. Only the latest are kept.
TEST_F(TableFixture, EveryNavigationIsRecordedTheSameAddressAgainIncluded) {
    WebView page(&table, "WebBrowser1");
    page.Move(100, 100, 82, 80);
    EXPECT_EQ(page.NavigationCount(), 0u);
    form.TakeDamage();
    const uint64_t before = form.Generation();
    page.Navigate("http://a.example/");
    page.Navigate("http://a.example/");
    EXPECT_GT(form.Generation(), before) << "the view must take up the navigation";
    EXPECT_TRUE(form.PendingDamage().rects.empty()) << "nothing on the window changed yet";
    EXPECT_EQ(page.NavigationCount(), 2u);
    EXPECT_EQ(page.Navigations(), (std::vector<std::string>{"http://a.example/", "http://a.example/"}));

    for (size_t i = 0; i < WebView::RecentNavigations + 3; ++i) page.Navigate("http://b.example/" + std::to_string(i));
    EXPECT_EQ(page.NavigationCount(), WebView::RecentNavigations + 5);
    ASSERT_EQ(page.Navigations().size(), WebView::RecentNavigations);
    EXPECT_EQ(page.Navigations().front(), "http://b.example/3");
    EXPECT_EQ(page.Navigations().back(), "http://b.example/" + std::to_string(WebView::RecentNavigations + 2));
    EXPECT_EQ(page.LocationURL(), page.Navigations().back());
}

TEST_F(TableFixture, TheViewsReportsReachTheirHandlersAndNoHandlerIsNoFault) {
    WebView page(&table, "WebBrowser2");
    page.DocumentComplete("http://a.example/");  // nobody listens yet
    page.NavigateError("http://a.example/", 404);

    std::vector<std::string> heard;
    page.OnDocumentComplete = [&](WebView& w, const std::string& url) { heard.push_back(w.Name() + " done " + url); };
    page.OnNavigateError = [&](WebView& w, const std::string& url, int status) {
        heard.push_back(w.Name() + " failed " + url + " " + std::to_string(status));
    };
    page.DocumentComplete("http://a.example/");
    page.NavigateError("http://b.example/", 404);
    page.NavigateError("http://c.example/", NavigateStatusRefusedScheme);
    EXPECT_EQ(heard, (std::vector<std::string>{"WebBrowser2 done http://a.example/", "WebBrowser2 failed http://b.example/ 404",
                                               "WebBrowser2 failed http://c.example/ -301"}));

    // A handler that replaces itself finishes as it began.
    int first = 0, second = 0;
    page.OnDocumentComplete = [&](WebView& w, const std::string&) {
        ++first;
        w.OnDocumentComplete = [&](WebView&, const std::string&) { ++second; };
    };
    page.DocumentComplete("http://a.example/");
    page.DocumentComplete("http://a.example/");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace hovk
