// The forms-and-controls model.
#include "platform/Controls.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "platform/Errors.h"
#include "platform/Text.h"
#include "platform/TextMetrics.h"

namespace hovk {

namespace {

// Keeps a tree of controls under each form, turns their changes into damaged rectangles, and
// routes mouse and keyboard input to their handlers. Setters compare, mark the old look, store the
// value and mark the new look; Touch carries the mark up to the form, which collects it for
// repainting. Input enters at the form, which finds the control by hit test, capture or focus.
// Handlers can hide, replace or destroy what they were called from, so they are mostly run from
// copies and the form checks what is left before it goes on. The counter gives each form its own
// window number.
std::atomic<int> next_hwnd{0x1000};

// The control's top-left in its form's client pixels.
void AbsolutePixelOrigin(const Control& c, float& x, float& y) {
    x = 0;
    y = 0;
    // The walk stops below the form, so the form's place on the desktop never enters the sum.
    for (const Control* p = &c; p && p->Kind() != ControlKind::Form; p = p->Parent()) {
        x += p->PixelLeft();
        y += p->PixelTop();
    }
}

// Whole pixels that cover the control's place on its form, rounding outwards.
RectPx CoveringRect(const Control& c) {
    float x = 0, y = 0;
    AbsolutePixelOrigin(c, x, y);
    const float right = x + c.PixelWidth(), bottom = y + c.PixelHeight();
    // A place that is not a finite number gives an empty rectangle, which MarkDamaged drops. The
    // clamp below keeps the casts to int within range.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(right) || !std::isfinite(bottom)) return {};
    auto clamp = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
    const int x0 = clamp(std::floor(x)), y0 = clamp(std::floor(y));
    // Left and top round down, right and bottom round up: a control at 10.4 that is 5.2 wide ends
    // at 15.6 and covers pixels 10 to 16, a width of 6.
    const int x1 = clamp(std::ceil(right)), y1 = clamp(std::ceil(bottom));
    return RectPx{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The left and top edges belong to the control, the right and bottom edges do not, so of two
// controls side by side only one is hit on the shared edge.
bool Contains(const Control& c, float x_px, float y_px) {
    float l = c.PixelLeft(), t = c.PixelTop();
    return x_px >= l && y_px >= t && x_px < l + c.PixelWidth() && y_px < t + c.PixelHeight();
}

}  // namespace

// ---- Control ---------------------------------------------------------------------------

Control::Control(Container* parent, std::string name, Layer layer)
    : parent_(parent), name_(std::move(name)), layer_(layer) {
    if (parent_) parent_->Attach(this);
}

// Makes an array element: a hidden copy of element 0 with the same parent, attached at the front.
// Handlers are copied as they are now; one set on element 0 later does not reach this copy.
Control::Control(const Control& element0, int index)
    : parent_(element0.parent_),
      name_(element0.name_),
      index_(index),
      layer_(element0.layer_),
      left_(element0.left_),
      top_(element0.top_),
      width_(element0.width_),
      height_(element0.height_),
      visible_(false),
      enabled_(element0.enabled_),
      tag_(element0.tag_),
      tooltip_(element0.tooltip_),
      mouse_pointer_(element0.mouse_pointer_) {
    OnMouseDown = element0.OnMouseDown;
    OnMouseUp = element0.OnMouseUp;
    OnMouseMove = element0.OnMouseMove;
    OnClick = element0.OnClick;
    OnDblClick = element0.OnDblClick;
    if (parent_) parent_->Attach(this);
}

Control::~Control() {
    // The parent is null when the container went first and cut this control loose; there is
    // nothing to leave then.
    if (parent_) {
        // The form is looked up through the parent, since this object can no longer report its own
        // kind here. It has to happen before the control leaves the tree.
        if (Form* form = parent_->RootForm()) form->ForgetControl(this);
        parent_->Detach(this);
    }
}

// Gives null when the topmost ancestor is not a form, as for a control that was cut loose; callers
// must test for it.
Form* Control::RootForm() {
    Control* c = this;
    while (c->parent_) c = c->parent_;
    return c->Kind() == ControlKind::Form ? static_cast<Form*>(c) : nullptr;
}

// Marks the place the control covers at this moment. Setters that change size, place or visibility
// therefore call it before and after the change; with one call, either the old or the new area
// would keep stale pixels.
void Control::Touch() {
    Form* form = RootForm();
    if (!form) return;
    if (this == form) {
        form->MarkWholeDamaged();
        return;
    }
    form->MarkChanged();
    // What cannot be seen changes no pixel; showing it again marks it then.
    if (form->Visible() && ShownOnForm()) form->MarkDamaged(CoveringRect(*this));
}

// For changes that alter no pixel: the form is marked as changed, but no rectangle is added to its
// damage.
void Control::TouchUnseen() {
    if (Form* form = RootForm()) form->MarkChanged();
}

void Control::SetLeft(float v) { Move(v, top_); }
void Control::SetTop(float v) { Move(left_, v); }

void Control::SetWidth(float v) {
    if (v == width_) return;
    Touch();
    width_ = v;
    Touch();
}

void Control::SetHeight(float v) {
    if (v == height_) return;
    Touch();
    height_ = v;
    Touch();
}

void Control::Move(float left, float top) {
    if (left == left_ && top == top_) return;
    Touch();
    left_ = left;
    top_ = top;
    Touch();
}

void Control::Move(float left, float top, float width, float height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    // Both places are marked: the one it leaves must be painted over, as for a plain move.
    Touch();
    left_ = left;
    top_ = top;
    SetWidth(width);
    SetHeight(height);
    Touch();
}

void Control::SetVisible(bool v) {
    if (v == visible_) return;
    // Only one of the two calls can mark an area: this one when the control is being hidden, the
    // one after the change when it is being shown.
    Touch();
    visible_ = v;
    Touch();
}

void Control::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    TouchUnseen();
}

void Control::SetToolTipText(std::string v) {
    if (v == tooltip_) return;
    tooltip_ = std::move(v);
    TouchUnseen();
}

// Position 0 brings the control to the front and any other value sends it to the back. Nothing is
// marked when it already stood there.
void Control::ZOrder(int position) {
    if (!parent_) return;
    if (position == 0 ? parent_->MoveToFront(this) : parent_->MoveToBack(this)) Touch();
}

// A control is measured in its container's unit, a form in twips. A control without a parent
// counts one unit as one pixel.
float Control::ParentUnitsPerPixel() const {
    if (Kind() == ControlKind::Form) return TwipsPerPixel;
    return parent_ ? parent_->UnitsPerPixel() : 1.0f;
}

// A form reports 0 here because its contents are placed from its own client corner, wherever the
// window stands.
float Control::PixelLeft() const { return Kind() == ControlKind::Form ? 0 : left_ / ParentUnitsPerPixel(); }
float Control::PixelTop() const { return Kind() == ControlKind::Form ? 0 : top_ / ParentUnitsPerPixel(); }
float Control::PixelWidth() const { return width_ / ParentUnitsPerPixel(); }
float Control::PixelHeight() const { return height_ / ParentUnitsPerPixel(); }

// One hidden ancestor is enough to hide the control, and the form itself counts as an ancestor.
bool Control::ShownOnForm() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

// ---- Container -------------------------------------------------------------------------

Container::Container(Container* parent, std::string name, Layer layer, ScaleMode mode)
    : Control(parent, std::move(name), layer), scale_mode_(mode) {}

// Scale mode, colour and picture are copied; element 0's children are not, so the copy starts out
// empty.
Container::Container(const Container& element0, int index)
    : Control(element0, index),
      scale_mode_(element0.scale_mode_),
      back_color_(element0.back_color_),
      picture_(element0.picture_) {}

Container::~Container() {
    // Children declared before their container outlive it; cut them loose.
    CutChildrenLoose();
}

// With its parent cleared, a child's destructor skips the detach and never touches the container
// that is gone. The callback wipes the link to the next child, so the walk must have read it
// beforehand.
void Container::CutChildrenLoose() {
    ForEachChild([](Control* c) {
        c->parent_ = nullptr;
        c->behind_ = c->in_front_ = nullptr;
    });
    back_ = front_ = nullptr;
    child_count_ = 0;
}

// The children form a doubly linked list from back_ to front_. The child goes directly behind
// `in_front`, or to the very front when that is null: with A at the back and B in front, linking C
// with B gives A, C, B. The child must not be in a list already, or its old neighbours would still
// point to it.
void Container::Link(Control* child, Control* in_front) {
    Control* behind = in_front ? in_front->behind_ : front_;
    child->behind_ = behind;
    child->in_front_ = in_front;
    (behind ? behind->in_front_ : back_) = child;
    (in_front ? in_front->behind_ : front_) = child;
    ++child_count_;
}

// Closes the gap between the neighbours, or moves back_ or front_ when the child stood at an end.
// The child's parent_ stays set, so MoveToFront and MoveToBack can link it again directly.
void Container::Unlink(Control* child) {
    (child->behind_ ? child->behind_->in_front_ : back_) = child->in_front_;
    (child->in_front_ ? child->in_front_->behind_ : front_) = child->behind_;
    child->behind_ = child->in_front_ = nullptr;
    --child_count_;
}

// A control is attached while it is made and detached while it is destroyed, when it cannot
// say where it is (its kind is not known then). A new control has no size or is hidden; a
// control going away marks its whole container.
void Container::Attach(Control* child) {
    Link(child, nullptr);  // a new control starts at the front of its layer
    TouchUnseen();
}

// Only a control whose parent this is stands among its children.
void Container::Detach(Control* child) {
    if (child->parent_ == this) Unlink(child);
    Touch();
}

// Picture boxes are emptied first, because once this level is cut loose they can no longer be
// reached from here. The controls themselves are not destroyed.
void Container::ReleaseChildren() {
    ForEachChild([](Control* c) {
        if (c->Kind() == ControlKind::PictureBox) static_cast<Container*>(c)->ReleaseChildren();
    });
    CutChildrenLoose();
}

// True only when the order really changed, which is what makes ZOrder repaint. A control of
// another container is refused, since unlinking it here would damage both lists.
bool Container::MoveToFront(Control* child) {
    if (child->parent_ != this || child == front_) return false;
    Unlink(child);
    Link(child, nullptr);
    return true;
}

bool Container::MoveToBack(Control* child) {
    if (child->parent_ != this || child == back_) return false;
    Unlink(child);
    Link(child, back_);
    return true;
}

// Converts the outer width to pixels and then to the container's inner unit: a form 220 *
// TwipsPerPixel wide that counts in pixels gives 220.
float Container::ScaleWidth() const { return PixelWidth() * UnitsPerPixel(); }
float Container::ScaleHeight() const { return PixelHeight() * UnitsPerPixel(); }

// Windowless children come first and windowed ones after them, so an image brought to the front
// still lies under every text box or picture box beside it. Within a layer the order runs from
// back to front.
std::vector<Control*> Container::PaintOrder() const {
    std::vector<Control*> order;
    order.reserve(child_count_);
    ForEachChild([&](Control* c) {
        if (c->GetLayer() == Layer::Windowless) order.push_back(c);
    });
    ForEachChild([&](Control* c) {
        if (c->GetLayer() == Layer::Windowed) order.push_back(c);
    });
    return order;
}

// Searches nested picture boxes too. It compares addresses and never reads through `control`, so
// KeyInput can ask about a text box that a handler may have destroyed.
bool Container::Holds(const Control* control) const {
    for (const Control* c = back_; c; c = c->in_front_) {
        if (c == control) return true;
        if (c->Kind() == ControlKind::PictureBox && static_cast<const Container*>(c)->Holds(control)) return true;
    }
    return false;
}

Control* Container::HitTest(float x_px, float y_px) {
    // Walked from the end, so the control painted last, which is the one seen on top, is tried
    // first.
    auto order = PaintOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Control* c = *it;
        if (!c->Visible() || !Contains(*c, x_px, y_px)) continue;
        // A disabled control takes no mouse input; its container receives it.
        if (!c->Enabled()) return this;
        // A box searches its own children with coordinates counted from its corner: a point at 50
        // in a box at 30 becomes 20. The box itself is the answer when none of them is hit.
        if (c->Kind() == ControlKind::PictureBox)
            return static_cast<Container*>(c)->HitTest(x_px - c->PixelLeft(), y_px - c->PixelTop());
        return c;
    }
    // Never null: a point that hits no child, even one outside the container, belongs to the
    // container.
    return this;
}

// ---- Image -----------------------------------------------------------------------------

Image::Image(Container* parent, std::string name) : Control(parent, std::move(name), Layer::Windowless) {}

Image::Image(const Image& element0, int index)
    : Control(element0, index), picture_(element0.picture_), stretch_(element0.stretch_) {}

// Fitting runs even for the picture the image already has: its size may have been set since.
void Image::SetPicture(Picture p) {
    const bool changed = p != picture_;
    picture_ = std::move(p);
    if (!stretch_) FitToPicture();
    // The fit marks the image only when its size changes, so a new picture of the same size needs
    // this mark of its own.
    if (changed) Touch();
}

void Image::SetStretch(bool v) {
    const bool changed = v != stretch_;
    stretch_ = v;
    if (!stretch_) FitToPicture();
    if (changed) Touch();
}

void Image::FitToPicture() {
    // Without a picture the image keeps the size it had.
    if (!picture_) return;
    float upp = ParentUnitsPerPixel();
    Control::SetWidth(static_cast<float>(picture_->width) * upp);
    Control::SetHeight(static_cast<float>(picture_->height) * upp);
}

// ---- Label -----------------------------------------------------------------------------

Label::Label(Container* parent, std::string name) : Control(parent, std::move(name), Layer::Windowless) {}

Label::Label(const Label& element0, int index)
    : Control(element0, index),
      caption_(element0.caption_),
      fore_color_(element0.fore_color_),
      back_color_(element0.back_color_),
      back_style_(element0.back_style_),
      font_(element0.font_),
      alignment_(element0.alignment_),
      auto_size_(element0.auto_size_),
      word_wrap_(element0.word_wrap_) {}

void Label::SetCaption(std::string text) {
    if (text == caption_) return;
    caption_ = std::move(text);
    // The text has to be stored before the fit, which measures caption_.
    if (auto_size_) FitToText();
    Touch();
}

void Label::SetFont(FontSpec f) {
    if (f == font_) return;
    font_ = std::move(f);
    if (auto_size_) FitToText();
    Touch();
}

void Label::SetFontSize(float points) {
    // Works on a copy so that SetFont still sees the old font to compare with; writing to font_
    // directly would make every change look like none.
    FontSpec font = font_;
    font.size = points;
    SetFont(std::move(font));
}

// Fitting runs even when the switch stays as it was: the label's width may have changed since.
void Label::SetAutoSize(bool v) {
    const bool changed = v != auto_size_;
    auto_size_ = v;
    if (auto_size_) FitToText();
    if (changed) Touch();
}

void Label::SetWordWrap(bool v) {
    const bool changed = v != word_wrap_;
    word_wrap_ = v;
    if (auto_size_) FitToText();
    if (changed) Touch();
}

void Label::FitToText() {
    float upp = ParentUnitsPerPixel();
    // A wrapping label keeps its width and grows downwards; otherwise it fits one line.
    float wrap_px = word_wrap_ ? Width() / upp : 0.0f;
    TextSize size = MeasureText(font_, caption_, wrap_px);
    if (!word_wrap_) Control::SetWidth(size.width * upp);
    Control::SetHeight(size.height * upp);
}

// ---- PictureBox ------------------------------------------------------------------------

PictureBox::PictureBox(Container* parent, std::string name, ScaleMode mode)
    : Container(parent, std::move(name), Layer::Windowed, mode) {}

PictureBox::PictureBox(const PictureBox& element0, int index)
    : Container(element0, index), auto_size_(element0.auto_size_), border_style_(element0.border_style_) {}

void PictureBox::SetAutoSize(bool v) {
    auto_size_ = v;
    // Setting the same picture again runs the fit, so a box that has just been switched to auto
    // size takes its picture's size at once.
    SetPicture(GetPicture());
}

void PictureBox::SetPicture(Picture p) {
    Container::SetPicture(std::move(p));
    if (auto_size_ && GetPicture()) {
        float upp = ParentUnitsPerPixel();
        Control::SetWidth(static_cast<float>(GetPicture()->width) * upp);
        Control::SetHeight(static_cast<float>(GetPicture()->height) * upp);
    }
}

// ---- TextBox, ListBox, Canvas ----------------------------------------------------------

TextBoxLook::TextBoxLook(Container* parent, std::string name) : Control(parent, std::move(name), Layer::Windowed) {}

TextBoxLook::TextBoxLook(const TextBoxLook& element0, int index)
    : Control(element0, index),
      fore_color_(element0.fore_color_),
      back_color_(element0.back_color_),
      font_(element0.font_) {}

TextBox::TextBox(Container* parent, std::string name) : TextBoxLook(parent, std::move(name)) {}

// The copy takes over text, limits and handlers, but not the selection start.
TextBox::TextBox(const TextBox& element0, int index)
    : TextBoxLook(element0, index),
      OnChange(element0.OnChange),
      OnKeyDown(element0.OnKeyDown),
      OnKeyPress(element0.OnKeyPress),
      OnGotFocus(element0.OnGotFocus),
      OnLostFocus(element0.OnLostFocus),
      text_(element0.text_),
      max_length_(element0.max_length_),
      locked_(element0.locked_),
      multi_line_(element0.multi_line_) {}

void TextBox::SetText(std::string text) {
    // Equal text raises no OnChange. A handler that rewrites the text to a fixed form therefore
    // stops after one further call.
    if (text == text_) return;
    text_ = std::move(text);
    Touch();
    if (OnChange) OnChange(*this);
}

void TextBox::SetSelStart(int v) {
    // Counted in characters, not bytes: two Chinese characters take six bytes in UTF-8, but the
    // highest position is 2.
    v = std::clamp(v, 0, static_cast<int>(Utf8CharCount(text_)));
    if (v == sel_start_) return;
    sel_start_ = v;
    TouchUnseen();
}

// Always passed on: the window system's focus may have moved since the model's last change.
void TextBox::SetFocus() {
    if (Form* f = RootForm()) f->SetFocusedControl(this);
    TouchUnseen();
}

ListBox::ListBox(Container* parent, std::string name) : TextBoxLook(parent, std::move(name)) {}

ListBox::ListBox(const ListBox& element0, int index) : TextBoxLook(element0, index) {}

void ListBox::AddItem(std::string text, int index) {
    if (index < -1 || index > ListCount()) throw RuntimeError("Invalid procedure call or argument", 5);
    if (index == -1) index = ListCount();
    items_.insert(items_.begin() + index, std::move(text));
    // Keeps the same item selected: with item 2 selected, an insert at 1 moves the selection to 3.
    // With nothing selected it stays -1, as index is at least 0 here.
    if (list_index_ >= index) ++list_index_;
    Touch();
}

void ListBox::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) throw RuntimeError("Invalid procedure call or argument", 5);
    items_.erase(items_.begin() + index);
    // Removing the selected item leaves nothing selected; removing one above it shifts the
    // selection up, so 2 becomes 1 when item 0 goes.
    if (list_index_ == index)
        list_index_ = -1;
    else if (list_index_ > index)
        --list_index_;
    // The inner max keeps the upper bound at 0 for an empty list; std::clamp must not be given an
    // upper bound below the lower one.
    top_index_ = std::clamp(top_index_, 0, std::max(0, ListCount() - 1));
    Touch();
}

void ListBox::Clear() {
    if (items_.empty() && list_index_ == -1 && top_index_ == 0) return;
    items_.clear();
    list_index_ = -1;
    top_index_ = 0;
    Touch();
}

const std::string& ListBox::List(int index) const {
    if (index < 0 || index >= ListCount()) throw RuntimeError("Invalid list index", 381);
    return items_[static_cast<size_t>(index)];
}

void ListBox::SetListIndex(int index) {
    // -1 is allowed and clears the selection.
    if (index < -1 || index >= ListCount()) throw RuntimeError("Invalid list index", 380);
    if (index == list_index_) return;
    list_index_ = index;
    Touch();
}

void ListBox::SetTopIndex(int index) {
    // A position outside the list is pulled to the nearest valid one, where SetListIndex would
    // throw.
    index = std::clamp(index, 0, std::max(0, ListCount() - 1));
    if (index == top_index_) return;
    top_index_ = index;
    Touch();
}

Canvas::Canvas(Container* parent, std::string name, Layer layer) : Control(parent, std::move(name), layer) {}

Canvas::Canvas(const Canvas& element0, int index) : Control(element0, index), content_(element0.content_) {}

// ---- WebView ---------------------------------------------------------------------------

WebView::WebView(Container* parent, std::string name) : Control(parent, std::move(name), Layer::Windowed) {}

void WebView::Navigate(std::string url) {
    // The oldest entry goes first, so the list never outgrows RecentNavigations, while
    // navigation_count_ goes on counting. The list gets a copy before the address is moved into
    // url_.
    if (navigations_.size() >= RecentNavigations) navigations_.erase(navigations_.begin());
    navigations_.push_back(url);
    url_ = std::move(url);
    ++navigation_count_;
    TouchUnseen();  // the view has a page to load; nothing on the window changed yet
}

// A handler may replace itself or unload the form; it runs from a copy.
void WebView::DocumentComplete(const std::string& url) {
    if (auto handler = OnDocumentComplete) handler(*this, url);
}

void WebView::NavigateError(const std::string& url, int status) {
    if (auto handler = OnNavigateError) handler(*this, url, status);
}

// ---- Form ------------------------------------------------------------------------------

Form::Form(std::string name, ScaleMode mode)
    : Container(nullptr, std::move(name), Layer::Windowed, mode), hwnd_(next_hwnd++) {
    Control::SetVisible(false);  // a loaded form stays hidden until shown
}

// Input methods hold a share of this flag while handlers run. It outlives the form, so they can
// still read it afterwards and stop before touching a destroyed object.
Form::~Form() { *alive_ = false; }

void Form::SetCaption(std::string text) {
    if (text == caption_) return;
    caption_ = std::move(text);
    MarkChanged();  // the title bar's, not the client area's
    if (OnCaptionChange) OnCaptionChange();
}

// Beyond this many rectangles a repaint of the whole window costs less than the bookkeeping.
constexpr size_t MaxDamageRects = 64;

void Form::MarkDamaged(const RectPx& rect) {
    MarkChanged();
    // The form counts as changed even when no rectangle is added. Once the whole window is marked,
    // single rectangles add nothing.
    if (damage_.whole || rect.width <= 0 || rect.height <= 0) return;
    for (const RectPx& r : damage_.rects)
        if (r == rect) return;
    if (damage_.rects.size() >= MaxDamageRects) {
        // With 64 rectangles held, a further different one turns the damage into the whole window
        // and empties the list.
        MarkWholeDamaged();
        return;
    }
    damage_.rects.push_back(rect);
}

void Form::MarkWholeDamaged() {
    MarkChanged();
    damage_.whole = true;
    damage_.rects.clear();
}

void Form::Show() { SetVisible(true); }
void Form::Hide() { SetVisible(false); }

void Form::SetVisible(bool v) {
    // A hidden window gives up its mouse capture, so a release that arrives after it is shown
    // again does not go to the control pressed before.
    if (!v) captured_ = nullptr;
    Control::SetVisible(v);
    if (v && !shown_once_) {
        shown_once_ = true;
        // The first showing delivers the resize call that was held back during setup; later
        // showings do not repeat it.
        Resized();
    }
}

void Form::SetWidth(float v) {
    if (v == Width()) return;
    Control::SetWidth(v);
    Resized();
}

void Form::SetHeight(float v) {
    if (v == Height()) return;
    Control::SetHeight(v);
    Resized();
}

void Form::SetWindowState(::hovk::WindowState v) {
    if (v == window_state_) return;
    window_state_ = v;
    MarkChanged();
    Resized();
}

void Form::Resized() {
    // Before its first showing a window is only being set up; the desktop tells it nothing.
    if (!shown_once_ || !OnResize) return;
    auto handler = OnResize;  // the handler may replace itself
    handler();
}

void Form::PaintPicture(const Picture& picture, float dest_left, float dest_top, float dest_width, float dest_height,
                        float source_left, float source_top, float source_width, float source_height) {
    const float unit = UnitsPerPixel();
    auto pixels = [unit](float v) {
        // Values that are not finite become 0, and the clamp keeps the rounded result within the
        // range of int.
        return std::isfinite(v) ? static_cast<int>(std::lround(std::clamp(v / unit, -1.0e6f, 1.0e6f))) : 0;
    };
    const int width = std::max(0, pixels(Width())), height = std::max(0, pixels(Height()));
    // The surface follows the window's size; what was painted where both overlap stays.
    if (!painted_surface_ || painted_surface_->width != width || painted_surface_->height != height) {
        auto resized = std::make_shared<PictureData>();
        resized->width = width;
        resized->height = height;
        resized->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        if (painted_surface_)
            for (int y = 0; y < std::min(height, painted_surface_->height); ++y)
                for (int x = 0; x < std::min(width, painted_surface_->width); ++x)
                    resized->pixels[static_cast<size_t>(y) * width + x] = painted_surface_->At(x, y);
        painted_surface_ = std::move(resized);
        // The new surface has not been handed out yet, so it can be painted without a copy.
        surface_taken_ = false;
    }
    const RectPx dest{pixels(dest_left), pixels(dest_top), pixels(dest_width), pixels(dest_height)};
    const RectPx source{pixels(source_left), pixels(source_top), pixels(source_width), pixels(source_height)};
    if (!picture || dest.width <= 0 || dest.height <= 0 || source.width <= 0 || source.height <= 0) return;
    // Somebody may still hold the surface that was handed out, so painting goes into a fresh copy
    // and the picture they hold does not change under them.
    if (surface_taken_) {
        painted_surface_ = std::make_shared<PictureData>(*painted_surface_);
        surface_taken_ = false;
    }
    // Made here or by the copy above, never const, and held by this form alone.
    PictureData* painted = const_cast<PictureData*>(painted_surface_.get());
    // Nearest source pixel for each destination pixel; source pixels outside the picture are
    // not there to copy, so those destination pixels keep what they had.
    for (int y = std::max(0, dest.y); y < std::min(height, dest.y + dest.height); ++y) {
        // Scales the row: with 2 source rows on 4 destination rows, rows 0 to 3 read 0, 0, 1, 1.
        // The 64-bit product cannot overflow where a 32-bit one could.
        const int sy = source.y + static_cast<int>((static_cast<int64_t>(y - dest.y) * source.height) / dest.height);
        if (sy < 0 || sy >= picture->height) continue;
        for (int x = std::max(0, dest.x); x < std::min(width, dest.x + dest.width); ++x) {
            const int sx = source.x + static_cast<int>((static_cast<int64_t>(x - dest.x) * source.width) / dest.width);
            if (sx < 0 || sx >= picture->width) continue;
            painted->pixels[static_cast<size_t>(y) * width + x] = picture->At(sx, sy);
        }
    }
    MarkDamaged(dest);
}

void Form::DeliverMouse(Control* target, MouseAction action, int button, int shift, float x_px, float y_px) {
    MouseEvent e{button, shift, 0, 0};
    float ox = 0, oy = 0;
    float upp = 1.0f;
    if (target->Kind() == ControlKind::Form) {
        upp = UnitsPerPixel();
    } else {
        AbsolutePixelOrigin(*target, ox, oy);
        // Coordinates come in the unit of the control's own client area for containers, of
        // its container for everything else.
        upp = target->Kind() == ControlKind::PictureBox ? static_cast<Container*>(target)->UnitsPerPixel()
                                                         : target->Parent()->UnitsPerPixel();
    }
    // Window pixels become an offset from the control's corner and then the receiver's unit: x 50
    // on a control at 30 is 20 pixels, times the units per pixel.
    e.x = (x_px - ox) * upp;
    e.y = (y_px - oy) * upp;
    // A copy, so the handler can replace itself or destroy the control while it runs. Clicks and
    // double clicks take their own copies and get no coordinates.
    Control::MouseHandler handler;
    switch (action) {
        case MouseAction::Down: handler = target->OnMouseDown; break;
        case MouseAction::Up: handler = target->OnMouseUp; break;
        case MouseAction::Move: handler = target->OnMouseMove; break;
        case MouseAction::Click:
            if (target->OnClick) { auto h = target->OnClick; h(*target); }
            return;
        case MouseAction::DblClick:
            if (target->OnDblClick) { auto h = target->OnDblClick; h(*target); }
            return;
    }
    if (handler) handler(*target, e);
}

void Form::MouseInput(MouseAction action, int button, int shift, float x_px, float y_px) {
    if (!Visible()) return;
    const std::shared_ptr<bool> alive = alive_;
    // A disabled form finds nothing under the pointer, so presses and clicks are dropped, but a
    // control that already has the capture still gets moves and the release.
    Control* under = Enabled() ? HitTest(x_px, y_px) : nullptr;
    switch (action) {
        case MouseAction::Down:
            // The pressed control keeps the mouse until the release, even when the pointer leaves
            // it. This is set before the focus handlers run, so the test after them can tell
            // whether the press still holds.
            captured_ = under;
            release_after_double_click_ = false;
            if (!under) break;
            FocusOnPress(under);
            // A focus handler may have unloaded the window or changed what lies under the
            // pointer; the press goes where it was aimed, when that is still there.
            if (!*alive || captured_ != under) break;
            DeliverMouse(under, action, button, shift, x_px, y_px);
            break;
        case MouseAction::Move: {
            Control* target = captured_ ? captured_ : under;
            if (target) DeliverMouse(target, action, button, shift, x_px, y_px);
            break;
        }
        case MouseAction::Up: {
            Control* target = captured_ ? captured_ : under;
            // Cleared before the handler runs, so that a capture begun inside it is not wiped
            // afterwards.
            captured_ = nullptr;
            // The release that ends a double click makes no click of its own: down, up, double
            // click, up gives one click and one double click. The mark is used up by this release.
            bool clicks = !std::exchange(release_after_double_click_, false);
            if (!target) break;
            DeliverMouse(target, action, button, shift, x_px, y_px);
            // The up handler may have hidden or destroyed things, this form included; click only
            // what is still there (the hit test finds live controls alone).
            if (!*alive) break;
            // A click needs the release over the control that was pressed. The second hit test
            // runs after the up handler and must find the same control, so one that was hidden,
            // covered or removed meanwhile is not clicked.
            if (clicks && target == under && target == HitTest(x_px, y_px) && target->Enabled() &&
                target->ShownOnForm())
                DeliverMouse(target, MouseAction::Click, button, shift, x_px, y_px);
            break;
        }
        case MouseAction::Click:
            if (under) DeliverMouse(under, action, button, shift, x_px, y_px);
            break;
        case MouseAction::DblClick:
            captured_ = under;
            release_after_double_click_ = true;
            if (under) DeliverMouse(under, action, button, shift, x_px, y_px);
            break;
    }
}

void Form::SetFocusedControl(Control* c) {
    if (c == focused_) return;
    // The new focus is stored before the lost-focus handler runs, so that handler already sees the
    // new state and can move the focus on.
    Control* lost = std::exchange(focused_, c);
    const std::shared_ptr<bool> alive = alive_;
    if (lost && lost->Kind() == ControlKind::TextBox) {
        auto& text = static_cast<TextBox&>(*lost);
        if (text.OnLostFocus) {
            auto h = text.OnLostFocus;
            h(text);
        }
    }
    // The handler may have moved the focus again, or unloaded the window.
    if (!*alive || focused_ != c) return;
    if (c && c->Kind() == ControlKind::TextBox) {
        auto& text = static_cast<TextBox&>(*c);
        if (text.OnGotFocus) {
            auto h = text.OnGotFocus;
            h(text);
        }
    }
}

void Form::FocusOnPress(Control* pressed) {
    // Images and labels cannot hold the focus, so a press on one counts for the container it lies
    // in. Only a picture box takes the focus here; any other press leaves it where it was.
    Control* box = pressed->GetLayer() == Layer::Windowless ? pressed->Parent() : pressed;
    if (!box || box->Kind() != ControlKind::PictureBox) return;
    box->TouchUnseen();
    SetFocusedControl(box);
}

TextBox* Form::FocusedTextBox() const {
    return focused_ && focused_->Kind() == ControlKind::TextBox ? static_cast<TextBox*>(focused_) : nullptr;
}

int Form::KeyInput(bool down, int key_code, int shift) {
    if (!Visible() || !Enabled()) return key_code;
    const std::shared_ptr<bool> alive = alive_;
    TextBox* text = FocusedTextBox();
    // The window sees the key first when it previews keys, or when no text box has the focus.
    if (key_preview_ || !text) {
        auto& handler = down ? OnKeyDown : OnKeyUp;
        if (handler) {
            auto h = handler;
            h(key_code, shift);
        }
    }
    // The window's handler may have unloaded the window, or destroyed the text box.
    if (!*alive || (text && !Holds(text))) return key_code;
    // A key code of 0 after the window's handler means the key is used up, and the text box is not
    // called. Key releases never go to the text box.
    if (key_code != 0 && down && text && text->OnKeyDown) {
        auto h = text->OnKeyDown;
        h(*text, key_code, shift);
    }
    return key_code;
}

int Form::CharInput(int key_ascii) {
    if (!Visible() || !Enabled()) return key_ascii;
    const std::shared_ptr<bool> alive = alive_;
    TextBox* text = FocusedTextBox();
    // Follows the same path as KeyInput: window first, then the focused text box if it still
    // exists and the character is not 0. The caller gets back what is left of the character.
    if ((key_preview_ || !text) && OnKeyPress) {
        auto h = OnKeyPress;
        h(key_ascii);
    }
    if (!*alive || (text && !Holds(text))) return key_ascii;
    if (key_ascii != 0 && text && text->OnKeyPress) {
        auto h = text->OnKeyPress;
        h(*text, key_ascii);
    }
    return key_ascii;
}

}  // namespace hovk
