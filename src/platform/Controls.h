// The forms-and-controls model: plain objects holding what the game code sets. The view
// paints them and feeds mouse and key input back through Form::MouseInput / KeyInput.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Picture.h"

namespace hovk {

class Container;
class Form;

// Units of a container's coordinate system.
enum class ScaleMode { Twips = 1, Pixels = 3 };
constexpr float TwipsPerPixel = 15.0f;

// The mouse pointer that shows the program's own cursor picture; all of them are hand-shaped.
inline constexpr int CustomMousePointer = 99;

// Windowed controls (picture boxes, text and list boxes, web views, canvases) always cover
// windowless ones (images, labels) of the same container.
enum class Layer { Windowless = 0, Windowed = 1 };

enum class ControlKind { Form, PictureBox, Image, Label, TextBox, ListBox, Canvas, WebView };

enum class MouseAction { Down, Up, Move, Click, DblClick };

struct MouseEvent {
    int button = 0;  // MouseButton bits
    int shift = 0;   // Key::ShiftMask etc.
    float x = 0;     // in the container's unit, relative to the control's top-left
    float y = 0;
};

struct FontSpec {
    std::string name = "宋体";
    float size = 9.0f;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

// 0x00BBGGRR, as the game code writes colours.
using Color = uint32_t;
constexpr Color RGB(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

struct RectPx {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectPx&) const = default;
};

class Control {
public:
    using MouseHandler = std::function<void(Control&, const MouseEvent&)>;
    using ClickHandler = std::function<void(Control&)>;

    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual ControlKind Kind() const = 0;
    Layer GetLayer() const { return layer_; }

    const std::string& Name() const { return name_; }
    // Index within its control array, or -1 when not part of one.
    int Index() const { return index_; }
    Container* Parent() const { return parent_; }
    Form* RootForm();

    // Geometry in the parent's unit, held as set (728.125 stays 728.125).
    float Left() const { return left_; }
    float Top() const { return top_; }
    float Width() const { return width_; }
    float Height() const { return height_; }
    void SetLeft(float v);
    void SetTop(float v);
    virtual void SetWidth(float v);
    virtual void SetHeight(float v);
    void Move(float left, float top);
    void Move(float left, float top, float width, float height);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);

    // 0 brings the control to the front of its layer, 1 sends it to the back.
    void ZOrder(int position = 0);

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string v) { tag_ = std::move(v); }
    const std::string& ToolTipText() const { return tooltip_; }
    void SetToolTipText(std::string v);
    // 0 the default pointer; the desktop's numbered pointers; CustomMousePointer the
    // program's own (hand-shaped) pointer.
    int MousePointer() const { return mouse_pointer_; }
    void SetMousePointer(int v) { mouse_pointer_ = v; }
    // The picture shown as the pointer while MousePointer is CustomMousePointer; the hand
    // when there is none.
    const Picture& MouseIcon() const { return mouse_icon_; }
    void SetMouseIcon(Picture v) { mouse_icon_ = std::move(v); }

    MouseHandler OnMouseDown, OnMouseUp, OnMouseMove;
    ClickHandler OnClick, OnDblClick;

    // Geometry in pixels relative to the form's client area, for the view and hit tests.
    float PixelLeft() const;
    float PixelTop() const;
    float PixelWidth() const;
    float PixelHeight() const;
    // True when this control and every container above it is visible.
    bool ShownOnForm() const;

    // Marks what the form shows of this control as changed: its rectangle as it is now (the
    // whole window for the form itself). A change of place marks before and after.
    void Touch();
    // Marks a change the view must take up that shows nowhere on its own (enabled, tooltip).
    void TouchUnseen();

protected:
    Control(Container* parent, std::string name, Layer layer);
    // A hidden copy of `element0` for a control array; placed at the front of its layer.
    Control(const Control& element0, int index);

    // Units of the parent per pixel (15 for twips, 1 for pixels, 1 with no parent).
    float ParentUnitsPerPixel() const;

private:
    friend class Container;
    template <class T> friend class ControlArray;
    void SetArrayIndex(int index) { index_ = index; }
    Container* parent_ = nullptr;
    // Neighbours among the parent's children, back to front; null at either end.
    Control* behind_ = nullptr;
    Control* in_front_ = nullptr;
    std::string name_;
    int index_ = -1;
    Layer layer_;
    float left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    std::string tag_;
    std::string tooltip_;
    int mouse_pointer_ = 0;
    Picture mouse_icon_;
};

// A control that holds children: forms and picture boxes.
class Container : public Control {
public:
    ~Container() override;

    ScaleMode GetScaleMode() const { return scale_mode_; }
    void SetScaleMode(ScaleMode m) { if (m != scale_mode_) { scale_mode_ = m; Touch(); } }
    float UnitsPerPixel() const { return scale_mode_ == ScaleMode::Twips ? TwipsPerPixel : 1.0f; }
    // The client area's size in this container's own unit.
    float ScaleWidth() const;
    float ScaleHeight() const;

    // Children back to front, windowless layer first: the painting order.
    std::vector<Control*> PaintOrder() const;
    // True when `control` is a child of this container or of a container inside it.
    bool Holds(const Control* control) const;
    // The front-most visible child under (x, y) in this container's pixels, descending into
    // child containers; this container itself when nothing covers the point.
    Control* HitTest(float x_px, float y_px);

    Color BackColor() const { return back_color_; }
    void SetBackColor(Color c) { if (c != back_color_) { back_color_ = c; Touch(); } }
    const Picture& GetPicture() const { return picture_; }
    virtual void SetPicture(Picture p) { if (p != picture_) { picture_ = std::move(p); Touch(); } }

protected:
    Container(Container* parent, std::string name, Layer layer, ScaleMode mode);
    // An array element: the container's own properties, no children.
    Container(const Container& element0, int index);

private:
    friend class Control;
    friend class Forms;
    void Attach(Control* child);
    void Detach(Control* child);
    // Cuts every control inside loose, so that a form going with all its controls does not
    // detach them one at a time, each a search of its siblings and a mark of damage nobody
    // will paint.
    void ReleaseChildren();
    // False when the child already was there.
    bool MoveToFront(Control* child);
    bool MoveToBack(Control* child);
    // The list of children changes at either end or where a child stands, so a change of
    // order needs no search: the main window holds hundreds of controls, and every hand
    // restacks its walls.
    void Link(Control* child, Control* in_front);  // in front of everything when null
    void Unlink(Control* child);
    // Back to front; `f` may cut the child it is given loose.
    template <class F> void ForEachChild(F f) const {
        for (Control* c = back_; c;) {
            Control* next = c->in_front_;
            f(c);
            c = next;
        }
    }
    // Cuts every child loose without marking anything.
    void CutChildrenLoose();

    Control* back_ = nullptr;  // the children back to front
    Control* front_ = nullptr;
    size_t child_count_ = 0;
    ScaleMode scale_mode_;
    Color back_color_ = RGB(0xF0, 0xF0, 0xF0);
    Picture picture_;
};

// A picture inside a container; it takes the picture's size unless it stretches.
class Image : public Control {
public:
    Image(Container* parent, std::string name);
    ControlKind Kind() const override { return ControlKind::Image; }

    const Picture& GetPicture() const { return picture_; }
    void SetPicture(Picture p);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);

protected:
    Image(const Image& element0, int index);

private:
    template <class T> friend class ControlArray;
    void FitToPicture();
    Picture picture_;
    bool stretch_ = false;
};

enum class Alignment { Left = 0, Right = 1, Center = 2 };

// A plain-text caption; never interpreted as markup.
class Label : public Control {
public:
    Label(Container* parent, std::string name);
    ControlKind Kind() const override { return ControlKind::Label; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string text);
    Color ForeColor() const { return fore_color_; }
    void SetForeColor(Color c) { if (c != fore_color_) { fore_color_ = c; Touch(); } }
    Color BackColor() const { return back_color_; }
    void SetBackColor(Color c) { if (c != back_color_) { back_color_ = c; Touch(); } }
    // 0 transparent, 1 opaque.
    int BackStyle() const { return back_style_; }
    void SetBackStyle(int v) { if (v != back_style_) { back_style_ = v; Touch(); } }
    const FontSpec& Font() const { return font_; }
    void SetFont(FontSpec f);
    // The same font at another size, in points.
    void SetFontSize(float points);
    Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(Alignment a) { if (a != alignment_) { alignment_ = a; Touch(); } }
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool v);
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool v);

protected:
    Label(const Label& element0, int index);

private:
    template <class T> friend class ControlArray;
    void FitToText();
    std::string caption_;
    Color fore_color_ = 0;
    Color back_color_ = RGB(0xF0, 0xF0, 0xF0);
    int back_style_ = 1;
    FontSpec font_;
    Alignment alignment_ = Alignment::Left;
    bool auto_size_ = false;
    bool word_wrap_ = false;
};

// A windowed container with its own unit and a picture drawn at its top-left.
class PictureBox : public Container {
public:
    PictureBox(Container* parent, std::string name, ScaleMode mode = ScaleMode::Pixels);
    ControlKind Kind() const override { return ControlKind::PictureBox; }
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool v);
    void SetPicture(Picture p) override;
    int BorderStyle() const { return border_style_; }
    void SetBorderStyle(int v) { if (v != border_style_) { border_style_ = v; Touch(); } }

protected:
    // An array element copies the box itself, not its children.
    PictureBox(const PictureBox& element0, int index);

private:
    template <class T> friend class ControlArray;
    bool auto_size_ = false;
    int border_style_ = 0;
};

// A windowed box of text, typed or listed: black on white in the default font until set.
class TextBoxLook : public Control {
public:
    Color ForeColor() const { return fore_color_; }
    void SetForeColor(Color c) { if (c != fore_color_) { fore_color_ = c; Touch(); } }
    Color BackColor() const { return back_color_; }
    void SetBackColor(Color c) { if (c != back_color_) { back_color_ = c; Touch(); } }
    const FontSpec& Font() const { return font_; }
    void SetFont(FontSpec f) { if (f != font_) { font_ = std::move(f); Touch(); } }

protected:
    TextBoxLook(Container* parent, std::string name);
    // An array element copies the looks.
    TextBoxLook(const TextBoxLook& element0, int index);

private:
    Color fore_color_ = 0;
    Color back_color_ = RGB(0xFF, 0xFF, 0xFF);
    FontSpec font_;
};

class TextBox : public TextBoxLook {
public:
    TextBox(Container* parent, std::string name);
    ControlKind Kind() const override { return ControlKind::TextBox; }

    const std::string& Text() const { return text_; }
    // Setting the text from code raises OnChange, as typing does.
    void SetText(std::string text);
    int MaxLength() const { return max_length_; }
    void SetMaxLength(int v) { max_length_ = v; }
    bool Locked() const { return locked_; }
    void SetLocked(bool v) { if (v != locked_) { locked_ = v; Touch(); } }
    bool MultiLine() const { return multi_line_; }
    void SetMultiLine(bool v) { if (v != multi_line_) { multi_line_ = v; Touch(); } }
    // The caret, in characters; kept within the text.
    int SelStart() const { return sel_start_; }
    void SetSelStart(int v);
    void SetFocus();

    std::function<void(TextBox&)> OnChange;
    // Key handlers may set the code to 0 to swallow the key.
    std::function<void(TextBox&, int& key_code, int shift)> OnKeyDown;
    std::function<void(TextBox&, int& key_ascii)> OnKeyPress;
    // The box gained or lost the window's keyboard focus.
    std::function<void(TextBox&)> OnGotFocus, OnLostFocus;

protected:
    TextBox(const TextBox& element0, int index);

private:
    template <class T> friend class ControlArray;
    std::string text_;
    int max_length_ = 0;
    bool locked_ = false;
    bool multi_line_ = false;
    int sel_start_ = 0;
};

class ListBox : public TextBoxLook {
public:
    ListBox(Container* parent, std::string name);
    ControlKind Kind() const override { return ControlKind::ListBox; }

    // Appends (index -1), or inserts before `index` (0 .. ListCount); any other index is a
    // RuntimeError. The selection stays on the item it was on.
    void AddItem(std::string text, int index = -1);
    // Removing the selected item leaves nothing selected.
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    // Checked access: an index outside the list is a RuntimeError.
    const std::string& List(int index) const;
    const std::vector<std::string>& Items() const { return items_; }
    int ListIndex() const { return list_index_; }
    void SetListIndex(int index);
    int TopIndex() const { return top_index_; }
    void SetTopIndex(int index);

protected:
    // An array element copies the box's looks; it starts with an empty list.
    ListBox(const ListBox& element0, int index);

private:
    template <class T> friend class ControlArray;
    std::vector<std::string> items_;
    int list_index_ = -1;
    int top_index_ = 0;
};

// A control whose content is a pixel buffer that its owner draws (the animated GIF control).
class Canvas : public Control {
public:
    Canvas(Container* parent, std::string name, Layer layer = Layer::Windowed);
    ControlKind Kind() const override { return ControlKind::Canvas; }
    const Picture& Content() const { return content_; }
    // The content is drawn at the control's pixel size, stretched if its size differs.
    void SetContent(Picture p) { if (p != content_) { content_ = std::move(p); Touch(); } }

protected:
    Canvas(const Canvas& element0, int index);

private:
    template <class T> friend class ControlArray;
    Picture content_;
};

// An embedded web page. The model holds its place, visibility and the addresses asked for;
// the view loads them and reports back through DocumentComplete and NavigateError, which is
// also how tests play the view's part.
class WebView : public Control {
public:
    WebView(Container* parent, std::string name);
    ControlKind Kind() const override { return ControlKind::WebView; }

    // Every call is a navigation, the address already shown included: the view loads it anew.
    void Navigate(std::string url);
    // The address last asked for.
    const std::string& LocationURL() const { return url_; }
    // How many navigations were asked for since the control was made.
    uint64_t NavigationCount() const { return navigation_count_; }
    // The latest navigations, oldest first; older ones are let go beyond RecentNavigations.
    const std::vector<std::string>& Navigations() const { return navigations_; }
    static constexpr size_t RecentNavigations = 16;

    // What the view reports. `status` is the server's HTTP status when it answered with an
    // error, otherwise a negative code of the network layer (NavigateStatus...).
    std::function<void(WebView&, const std::string& url)> OnDocumentComplete;
    std::function<void(WebView&, const std::string& url, int status)> OnNavigateError;
    void DocumentComplete(const std::string& url);
    void NavigateError(const std::string& url, int status);

private:
    std::string url_;
    uint64_t navigation_count_ = 0;
    std::vector<std::string> navigations_;
};

// Navigation failures that come with no HTTP status, numbered as the network layer does.
inline constexpr int NavigateStatusFailed = -2;          // no page view, or no other reason given
inline constexpr int NavigateStatusRefusedScheme = -301;  // not an http or https address

// How a window shows on the screen.
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// A window. Its own geometry is in twips on the screen; its children use its ScaleMode.
class Form : public Container {
public:
    Form(std::string name, ScaleMode mode = ScaleMode::Twips);
    ~Form() override;
    ControlKind Kind() const override { return ControlKind::Form; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string text);
    void Show();
    void Hide();
    void SetVisible(bool v) override;
    void SetWidth(float v) override;
    void SetHeight(float v) override;
    ::hovk::WindowState WindowState() const { return window_state_; }
    // A minimise or restore made on the desktop reaches the model here too (the view writes
    // it back), so OnResize hears of every change, whoever made it.
    void SetWindowState(::hovk::WindowState v);
    // 0..255; 255 is opaque.
    int Opacity() const { return opacity_; }
    void SetOpacity(int v) {
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        if (v != opacity_) { opacity_ = v; MarkChanged(); }
    }
    bool AlwaysOnTop() const { return always_on_top_; }
    void SetAlwaysOnTop(bool v) { if (v != always_on_top_) { always_on_top_ = v; MarkChanged(); } }
    // Asks for the window to come to the front with the keyboard focus; the view takes each
    // request once.
    void Activate() { ++activations_; MarkChanged(); }
    uint64_t Activations() const { return activations_; }
    // Asks the window system to move the window with the mouse while the button that went down
    // is held, as a press on a title bar does. The press is no longer captured: the window
    // system takes the pointer until the button goes up. Off screen only the request is counted.
    void BeginSystemMove() {
        captured_ = nullptr;
        ++system_moves_;
    }
    uint64_t SystemMoveRequests() const { return system_moves_; }
    // The window's visible region in client pixels; empty means the whole rectangle.
    const std::vector<RectPx>& ShapeMask() const { return shape_mask_; }
    void SetShapeMask(std::vector<RectPx> rects) {
        if (rects != shape_mask_) { shape_mask_ = std::move(rects); MarkChanged(); }
    }
    // The window's persistent surface: what is painted onto it stays under every control, and
    // under the window's own picture's transparent parts, until painted over. Copies the
    // `source` rectangle of `picture` onto `destination`, stretched where the sizes differ;
    // both rectangles in the form's own unit. A rectangle without extent paints nothing.
    void PaintPicture(const Picture& picture, float dest_left, float dest_top, float dest_width, float dest_height,
                      float source_left, float source_top, float source_width, float source_height);
    // The surface at the window's size when it was last painted on; null before that. A surface
    // once taken never changes: the next paint goes onto a copy.
    const Picture& PaintedSurface() const {
        surface_taken_ = true;
        return painted_surface_;
    }
    bool KeyPreview() const { return key_preview_; }
    void SetKeyPreview(bool v) { key_preview_ = v; }
    // The window's own font, for text drawn on the window itself.
    const FontSpec& Font() const { return font_; }
    void SetFont(FontSpec f) { if (f != font_) { font_ = std::move(f); MarkWholeDamaged(); } }
    // A window identity, unique in the process, for the lobby link and the view.
    int Hwnd() const { return hwnd_; }

    // Bumped by every change to the form or a control on it; the view takes up a change.
    uint64_t Generation() const { return generation_; }
    void MarkChanged() { ++generation_; }

    // What changed in the client area since the view last took it: rectangles in client pixels,
    // or the whole window.
    struct Damage {
        bool whole = false;
        std::vector<RectPx> rects;
    };
    void MarkDamaged(const RectPx& rect);
    void MarkWholeDamaged();
    const Damage& PendingDamage() const { return damage_; }
    Damage TakeDamage() { return std::exchange(damage_, Damage{}); }

    Control* FocusedControl() const { return focused_; }
    // Moves the focus; a text box that loses or gains it hears of it.
    void SetFocusedControl(Control* c);
    // Drops every reference to a control that is going away.
    void ForgetControl(const Control* c) {
        if (focused_ == c) focused_ = nullptr;
        if (captured_ == c) captured_ = nullptr;
    }

    // Input from the view, in client pixels. Mouse-down captures the control under the
    // pointer: its move and up events follow it, and click fires when the button is released
    // over it. A press on a picture box, or on a windowless control in one, gives that picture
    // box the focus first, as a window of its own takes it on the desktop. Disabled or hidden controls get nothing; their container receives the event.
    // A double click takes the place of the second press (down, up, click, double click, up):
    // the release that follows it raises no click.
    void MouseInput(MouseAction action, int button, int shift, float x_px, float y_px);
    // Key input: the form sees it first with KeyPreview (or when nothing has focus), then the
    // focused text box, unless a handler swallowed it by setting the code to 0. Both return
    // the code the handlers left, so the view knows whether a native text box still gets it.
    int KeyInput(bool down, int key_code, int shift);
    int CharInput(int key_ascii);

    std::function<void(int& key_code, int shift)> OnKeyDown, OnKeyUp;
    std::function<void(int& key_ascii)> OnKeyPress;
    // Unload may be cancelled by setting `cancel` to true.
    std::function<void(bool& cancel)> OnQueryUnload;
    std::function<void()> OnUnload;
    // After SetCaption has changed the caption.
    std::function<void()> OnCaptionChange;
    // After the first showing, and after every later change of size or window state.
    std::function<void()> OnResize;

private:
    void DeliverMouse(Control* target, MouseAction action, int button, int shift, float x_px, float y_px);
    void FocusOnPress(Control* pressed);
    // The focused text box, or null.
    TextBox* FocusedTextBox() const;
    // False once the form is destroyed: a handler may unload the form whose input it runs in,
    // and the input code must not touch the form afterwards.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::string caption_;
    ::hovk::WindowState window_state_ = ::hovk::WindowState::Normal;
    void Resized();
    int opacity_ = 255;
    bool shown_once_ = false;
    Picture painted_surface_;
    // Whether the surface may be held outside the form (the view keys its pixmaps by it), so
    // that it must not be painted on in place. A window's skin is painted in many pieces at a
    // time, and a copy of the whole surface for each of them made every window's load slow.
    mutable bool surface_taken_ = false;
    bool always_on_top_ = false;
    uint64_t activations_ = 0;
    uint64_t system_moves_ = 0;
    std::vector<RectPx> shape_mask_;
    bool key_preview_ = false;
    FontSpec font_;
    int hwnd_;
    uint64_t generation_ = 1;
    Damage damage_;
    Control* focused_ = nullptr;
    Control* captured_ = nullptr;
    bool release_after_double_click_ = false;
};

}  // namespace hovk
