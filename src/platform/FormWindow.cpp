// The widgets of one form window: painting from the model and input back into it.
#include "platform/FormWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QPixmap>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/Keys.h"
#include "platform/QtSupport.h"
#include "platform/WebSurface.h"

namespace hovk::view {

namespace {

// Geometry set by game code may be anything a float holds; keep the view's integers sane.
int ToPixel(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::lround(std::clamp(v, -1.0e6f, 1.0e6f)));
}

Control* FindInTree(const Container& root, const Control* key) {
    for (Control* child : root.PaintOrder()) {
        if (child == key) return child;
        if (child->Kind() == ControlKind::PictureBox)
            if (Control* found = FindInTree(static_cast<const Container&>(*child), key)) return found;
    }
    return nullptr;
}

// A view of the picture's pixels without copying them; valid while the picture lives.
QImage PictureImage(const PictureData& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        return {};
    return QImage(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height,
                  picture.width * 4, QImage::Format_ARGB32);
}

// Pictures in the form Qt paints fastest (premultiplied pixmaps), made once for each size they
// are drawn at and kept, so that a paint is a copy. Pictures never change once made; one that
// is gone and whose address is taken by a new one is told apart by its weak pointer.
class PreparedPictures {
public:
    const QPixmap* Get(const Picture& picture, QSize size) {
        const Key key{picture.get(), size.width(), size.height()};
        auto it = entries_.find(key);
        if (it != entries_.end() && it->second.source.lock() == picture) {
            it->second.used = ++clock_;
            return &it->second.pixmap;
        }
        QImage image = PictureImage(*picture);
        if (image.isNull()) return nullptr;
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.size() != size) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (++made_since_sweep_ >= SweepEvery) DropEntriesOfGonePictures();
        if (entries_.size() >= MaxEntries) Evict();
        Entry& entry = entries_[key];
        entry = Entry{picture, QPixmap::fromImage(std::move(image)), ++clock_};
        return &entry.pixmap;
    }

    size_t Size() const { return entries_.size(); }

private:
    // Enough for every picture of the table at both of its sizes; beyond it the least
    // recently drawn half goes.
    static constexpr size_t MaxEntries = 1024;
    using Key = std::tuple<const PictureData*, int, int>;
    struct Entry {
        std::weak_ptr<const PictureData> source;
        QPixmap pixmap;
        uint64_t used = 0;
    };
    void Evict() {
        std::vector<uint64_t> ages;
        ages.reserve(entries_.size());
        for (const auto& [key, entry] : entries_) ages.push_back(entry.used);
        std::nth_element(ages.begin(), ages.begin() + static_cast<ptrdiff_t>(ages.size() / 2), ages.end());
        const uint64_t median = ages[ages.size() / 2];
        std::erase_if(entries_, [median](const auto& item) { return item.second.used <= median; });
    }
    // A picture that is gone can never be drawn again, but its pixmap would stay until the
    // store filled up: pictures made anew as play goes on would hold up to MaxEntries pixmaps
    // of nothing, growing the program hand after hand. So every so many new entries those go.
    void DropEntriesOfGonePictures() {
        made_since_sweep_ = 0;
        std::erase_if(entries_, [](const auto& item) { return item.second.source.expired(); });
    }

    static constexpr size_t SweepEvery = 64;
    std::map<Key, Entry> entries_;
    uint64_t clock_ = 0;
    size_t made_since_sweep_ = 0;
};

std::unique_ptr<PreparedPictures>& PreparedStore() {
    static std::unique_ptr<PreparedPictures> prepared;  // the user-interface thread's alone
    return prepared;
}

PreparedPictures& Prepared() {
    auto& prepared = PreparedStore();
    if (!prepared) prepared = std::make_unique<PreparedPictures>();
    return *prepared;
}

// Draws a picture into `target`, scaled to it. Alpha-0 pixels leave what is behind them.
void DrawStretched(QPainter& painter, const Picture& picture, const QRect& target) {
    if (!picture || target.isEmpty()) return;
    if (const QPixmap* pixmap = Prepared().Get(picture, target.size())) painter.drawPixmap(target.topLeft(), *pixmap);
}

// A picture whose content changes with every frame (a canvas) is drawn as it is, not kept.
void DrawStretchedOnce(QPainter& painter, const Picture& picture, const QRect& target) {
    if (!picture || target.isEmpty()) return;
    QImage image = PictureImage(*picture);
    if (image.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, image);
    painter.restore();
}

// Draws a picture at `origin` at its own size, cut at `clip`.
void DrawUnscaled(QPainter& painter, const Picture& picture, QPoint origin, const QRect& clip) {
    if (!picture || clip.isEmpty()) return;
    const QPixmap* pixmap = Prepared().Get(picture, QSize(picture->width, picture->height));
    if (!pixmap) return;
    const QRect source = clip.translated(-origin) & pixmap->rect();
    if (!source.isEmpty()) painter.drawPixmap(source.topLeft() + origin, *pixmap, source);
}

void PaintLabel(QPainter& painter, const Label& label, const QRect& rect) {
    if (rect.isEmpty()) return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    if (label.BackStyle() != 0) painter.fillRect(rect, ToQColor(label.BackColor()));
    painter.setFont(ToQFont(label.Font()));
    painter.setPen(ToQColor(label.ForeColor()));
    int align = label.GetAlignment() == Alignment::Right    ? Qt::AlignRight
                : label.GetAlignment() == Alignment::Center ? Qt::AlignHCenter
                                                            : Qt::AlignLeft;
    // drawText never interprets markup. Captions wrap at the label's width as on the original
    // desktop; WordWrap only decides how an auto-sized label grows.
    painter.drawText(rect, align | Qt::AlignTop | Qt::TextWordWrap, ToQString(label.Caption()));
    painter.restore();
}

void PaintWindowless(QPainter& painter, const Control& control) {
    QRect rect = PixelRect(control);
    switch (control.Kind()) {
        case ControlKind::Image: {
            const auto& image = static_cast<const Image&>(control);
            if (image.Stretch())
                DrawStretched(painter, image.GetPicture(), rect);
            else
                DrawUnscaled(painter, image.GetPicture(), rect.topLeft(), rect);
            break;
        }
        case ControlKind::Label:
            PaintLabel(painter, static_cast<const Label&>(control), rect);
            break;
        case ControlKind::Canvas:
            DrawStretchedOnce(painter, static_cast<const Canvas&>(control).Content(), rect);
            break;
        default:
            break;
    }
}

// Paints what lies in `area` of the container; children wholly outside it are not visited.
void PaintContainer(QPainter& painter, const Container& container, QSize size, const QRect& area) {
    const QRect bounds = area & QRect(QPoint(0, 0), size);
    painter.fillRect(bounds, ToQColor(container.BackColor()));
    DrawUnscaled(painter, container.GetPicture(), QPoint(0, 0), bounds);
    if (container.Kind() == ControlKind::Form)
        DrawUnscaled(painter, static_cast<const Form&>(container).PaintedSurface(), QPoint(0, 0), bounds);
    for (const Control* child : container.PaintOrder())
        if (child->GetLayer() == Layer::Windowless && child->Visible() && PixelRect(*child).intersects(bounds))
            PaintWindowless(painter, *child);
}

// Tooltips are rich text to Qt when they look like markup; ours are plain.
QString PlainToolTip(const std::string& text) {
    return text.empty() ? QString() : Qt::convertFromPlainText(ToQString(text), Qt::WhiteSpaceNormal);
}

void ApplyLook(QWidget& widget, const FontSpec& font_spec, Color fore, Color back) {
    QFont font = ToQFont(font_spec);
    if (widget.font() != font) widget.setFont(font);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, ToQColor(back));
    palette.setColor(QPalette::Text, ToQColor(fore));
    if (palette != widget.palette()) widget.setPalette(palette);
}

int AsciiOf(const QKeyEvent& e) {
    QString text = e.text();
    if (text.size() != 1) return -1;
    char16_t c = text.at(0).unicode();
    return c > 0 && c < 0x80 ? static_cast<int>(c) : -1;
}

// Text-widget specifics of the two native text boxes.
QString EditText(const QLineEdit& e) { return e.text(); }
QString EditText(const QPlainTextEdit& e) { return e.toPlainText(); }
void SetEditText(QLineEdit& e, const QString& s) { e.setText(s); }
void SetEditText(QPlainTextEdit& e, const QString& s) { e.setPlainText(s); }
int Caret(const QLineEdit& e) { return e.cursorPosition(); }
int Caret(const QPlainTextEdit& e) { return e.textCursor().position(); }
void SetCaret(QLineEdit& e, int pos) { e.setCursorPosition(pos); }
void SetCaret(QPlainTextEdit& e, int pos) {
    QTextCursor cursor = e.textCursor();
    cursor.setPosition(pos);
    e.setTextCursor(cursor);
}
// A limit below the text the game code set would cut that text; the limit is for typing.
void SetTypingLimit(QLineEdit& e, int max_length, int text_length) {
    int limit = max_length > 0 ? std::max(max_length, text_length) : 32767;
    if (e.maxLength() != limit) e.setMaxLength(limit);
}
void SetTypingLimit(QPlainTextEdit&, int, int) {}

}  // namespace

void DropPreparedPictures() { PreparedStore().reset(); }

size_t PreparedPictureCount() { return PreparedStore() ? PreparedStore()->Size() : 0; }

int VirtualKeyCode(const QKeyEvent& e) {
    int k = e.key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;  // ASCII, upper case
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return Key::F1 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Backspace: return Key::Back;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return Key::Tab;
        case Qt::Key_Return:
        case Qt::Key_Enter: return Key::Return;
        case Qt::Key_Shift: return Key::Shift;
        case Qt::Key_Control: return Key::Control;
        case Qt::Key_Alt: return Key::Alt;
        case Qt::Key_Escape: return Key::Escape;
        case Qt::Key_Space: return Key::Space;
        case Qt::Key_Left: return Key::Left;
        case Qt::Key_Up: return Key::Up;
        case Qt::Key_Right: return Key::Right;
        case Qt::Key_Down: return Key::Down;
        case Qt::Key_Delete: return Key::Delete;
        default: return 0;
    }
}

int ShiftBits(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? Key::ShiftMask : 0) | (modifiers & Qt::ControlModifier ? Key::CtrlMask : 0) |
           (modifiers & Qt::AltModifier ? Key::AltMask : 0);
}

int MouseButtonBits(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? MouseButton::Left : 0) | (buttons & Qt::RightButton ? MouseButton::Right : 0) |
           (buttons & Qt::MiddleButton ? MouseButton::Middle : 0);
}

// The desktop's numbered mouse pointers. The program's custom pointers are all hand-shaped,
// so the platform's pointing hand stands in for their cursor pictures.
Qt::CursorShape CursorShapeOf(int mouse_pointer) {
    switch (mouse_pointer) {
        case 2: return Qt::CrossCursor;
        case 3: return Qt::IBeamCursor;
        case 5: case 15: return Qt::SizeAllCursor;
        case 6: return Qt::SizeBDiagCursor;
        case 7: return Qt::SizeVerCursor;
        case 8: return Qt::SizeFDiagCursor;
        case 9: return Qt::SizeHorCursor;
        case 10: return Qt::UpArrowCursor;
        case 11: return Qt::WaitCursor;
        case 12: return Qt::ForbiddenCursor;
        case 13: return Qt::BusyCursor;
        case CustomMousePointer: return Qt::PointingHandCursor;
        default: return Qt::ArrowCursor;
    }
}

QRect PixelRect(const Control& c) {
    int x0 = ToPixel(c.PixelLeft()), y0 = ToPixel(c.PixelTop());
    int x1 = ToPixel(c.PixelLeft() + c.PixelWidth()), y1 = ToPixel(c.PixelTop() + c.PixelHeight());
    return QRect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// ---- Surface ---------------------------------------------------------------------------

Surface::Surface(FormWindow* form_window, const Control* control, QWidget* parent)
    : QWidget(parent), form_window_(form_window), control_(control), kind_(control->Kind()) {
    setMouseTracking(true);  // hover handlers want moves without a button held
}

const Control* Surface::ModelControl() const { return form_window_->ModelControl(control_, kind_); }

void Surface::ForwardMouse(MouseAction action, QMouseEvent* e) {
    QPointF at = mapTo(window(), e->position());
    int buttons = MouseButtonBits(action == MouseAction::Move ? e->buttons() : Qt::MouseButtons(e->button()));
    form_window_->DeliverMouse(action, buttons, ShiftBits(e->modifiers()), at);
}

void Surface::mousePressEvent(QMouseEvent* e) { ForwardMouse(MouseAction::Down, e); }
void Surface::mouseReleaseEvent(QMouseEvent* e) { ForwardMouse(MouseAction::Up, e); }
void Surface::mouseMoveEvent(QMouseEvent* e) {
    // A move handler may change the pointer of the control it moves over (a tile turning to
    // the hand); the pointer follows at once. The handler may also unload the whole window.
    QPointer<FormWindow> window_alive(form_window_);
    const QPointF at = mapTo(window(), e->position());
    ForwardMouse(MouseAction::Move, e);
    if (window_alive) window_alive->ShowPointerAt(at);
}
void Surface::mouseDoubleClickEvent(QMouseEvent* e) { ForwardMouse(MouseAction::DblClick, e); }

bool Surface::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    QPointF at = mapTo(window(), QPointF(help->pos()));
    std::string tip;
    if (Form* form = form_window_->LiveForm())
        if (Control* under = form->HitTest(static_cast<float>(at.x()), static_cast<float>(at.y())))
            tip = under->ToolTipText();
    if (tip.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), PlainToolTip(tip), this);
    return true;
}

// ---- ContainerSurface ------------------------------------------------------------------

ContainerSurface::ContainerSurface(FormWindow* form_window, const Container* container, QWidget* parent)
    : Surface(form_window, container, parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // the back colour covers every pixel
}

void ContainerSurface::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    if (const Control* c = ModelControl())
        PaintContainer(painter, static_cast<const Container&>(*c), size(), e->rect());
    form_window_->CountPaint();
}

ContainerSurface::Child ContainerSurface::MakeChild(const Control& c) {
    Child child;
    child.kind = c.Kind();
    auto hold = [&child](auto* widget) {
        child.widget = widget;
        child.mirror = widget;
    };
    switch (c.Kind()) {
        case ControlKind::PictureBox:
            hold(new ContainerSurface(form_window_, &static_cast<const Container&>(c), this));
            break;
        case ControlKind::Canvas:
            hold(new CanvasSurface(form_window_, &static_cast<const Canvas&>(c), this));
            break;
        case ControlKind::TextBox: {
            const auto& text_box = static_cast<const TextBox&>(c);
            child.multi_line = text_box.MultiLine();
            if (child.multi_line)
                hold(new TextArea(form_window_, &text_box, this));
            else
                hold(new TextLine(form_window_, &text_box, this));
            break;
        }
        case ControlKind::ListBox:
            hold(new ListWidget(form_window_, &static_cast<const ListBox&>(c), this));
            break;
        case ControlKind::WebView:
            // A rendering off screen shows what lies under a page; it loads nothing.
            if (form_window_->Live()) hold(new WebSurface(form_window_, &static_cast<const WebView&>(c), this));
            break;
        default:
            break;  // kinds with no widget of their own yet
    }
    return child;
}

void ContainerSurface::SyncFrom(const Control& control) {
    const auto& container = static_cast<const Container&>(control);
    std::vector<const Control*> order;
    std::unordered_map<const Control*, Child> kept;
    for (const Control* c : container.PaintOrder()) {
        if (c->GetLayer() != Layer::Windowed) continue;
        Child child;
        auto it = children_.find(c);
        bool same = it != children_.end() && it->second.kind == c->Kind() &&
                    (c->Kind() != ControlKind::TextBox ||
                     it->second.multi_line == static_cast<const TextBox*>(c)->MultiLine());
        if (same) {
            child = it->second;
            children_.erase(it);
        } else {
            child = MakeChild(*c);
        }
        if (!child.widget) continue;
        QWidget* w = child.widget;
        QRect rect = PixelRect(*c);
        if (w->geometry() != rect) w->setGeometry(rect);
        child.mirror->SyncFrom(*c);
        if (c->Kind() == ControlKind::TextBox || c->Kind() == ControlKind::ListBox) {
            // Our own surfaces stay enabled: the form decides where a click on a disabled
            // control goes.
            if (w->testAttribute(Qt::WA_Disabled) == c->Enabled()) w->setEnabled(c->Enabled());
            if (child.tooltip != c->ToolTipText()) {
                child.tooltip = c->ToolTipText();
                w->setToolTip(PlainToolTip(child.tooltip));
            }
        }
        if (w->isHidden() == c->Visible()) w->setVisible(c->Visible());
        order.push_back(c);
        kept.emplace(c, child);
    }
    for (auto& [c, child] : children_)
        if (child.widget) form_window_->Retire(child.widget);
    children_ = std::move(kept);
    if (order != stacking_) {
        for (const Control* c : order) children_[c].widget->raise();
        stacking_ = std::move(order);
    }
}

void ContainerSurface::MarkForRepaint(const QRect& area, const QWidget* window) {
    const QRect own = area.translated(-mapTo(window, QPoint(0, 0))) & rect();
    if (own.isEmpty() || isHidden()) return;
    update(own);
    // Qt leaves opaque children out of their parent's repaint: each surface marks itself.
    for (const auto& [c, child] : children_) {
        if (child.kind == ControlKind::PictureBox)
            static_cast<ContainerSurface*>(child.widget)->MarkForRepaint(area, window);
        else if (child.kind == ControlKind::Canvas) {
            const QRect part = area.translated(-child.widget->mapTo(window, QPoint(0, 0))) & child.widget->rect();
            if (!part.isEmpty()) child.widget->update(part);
        }
    }
}

QWidget* ContainerSurface::WidgetFor(const Control* control) const {
    for (const auto& [c, child] : children_) {
        if (c == control) return child.widget;
        if (child.kind == ControlKind::PictureBox)
            if (QWidget* w = static_cast<ContainerSurface*>(child.widget)->WidgetFor(control)) return w;
    }
    return nullptr;
}

// ---- CanvasSurface ---------------------------------------------------------------------

CanvasSurface::CanvasSurface(FormWindow* form_window, const Canvas* canvas, QWidget* parent)
    : Surface(form_window, canvas, parent) {}

void CanvasSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (const Control* c = ModelControl()) DrawStretchedOnce(painter, static_cast<const Canvas&>(*c).Content(), rect());
    form_window_->CountPaint();
}

// ---- FormWindow ------------------------------------------------------------------------

FormWindow::FormWindow(ViewHost* host, const Form& form)
    : ContainerSurface(this, &form, nullptr), host_(host), render_form_(host ? nullptr : &form), hwnd_(form.Hwnd()) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

const Form* FormWindow::ModelForm() const { return host_ ? host_->FindForm(hwnd_) : render_form_; }

Form* FormWindow::LiveForm() const { return host_ ? host_->FindForm(hwnd_) : nullptr; }

const Control* FormWindow::ModelControl(const Control* key, ControlKind kind) const {
    const Form* form = ModelForm();
    if (!form) return nullptr;
    const Control* found = key == form ? form : FindInTree(*form, key);
    return found && found->Kind() == kind ? found : nullptr;
}

Control* FormWindow::LiveControl(const Control* key, ControlKind kind) const {
    Form* form = LiveForm();
    if (!form) return nullptr;
    Control* found = key == form ? form : FindInTree(*form, key);
    return found && found->Kind() == kind ? found : nullptr;
}

void FormWindow::SyncWindow(Form& form) {
    if (form.Generation() == synced_generation_) return;
    synced_generation_ = form.Generation();
    const Form::Damage damage = form.TakeDamage();
    SyncFrom(form);
    ApplyWindowProperties(form);
    if (form.FocusedControl() != applied_focus_) {
        applied_focus_ = form.FocusedControl();
        if (QWidget* w = WidgetFor(applied_focus_)) w->setFocus(Qt::OtherFocusReason);
    }
    if (damage.whole || !painted_whole_) {
        painted_whole_ = true;
        MarkForRepaint(rect(), this);
    } else {
        for (const RectPx& r : damage.rects) MarkForRepaint(QRect(r.x, r.y, r.width, r.height), this);
    }
    // On screen before the loop goes on, as a repaint would be.
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
}

void FormWindow::SyncForRender(const Form& form) {
    resize(std::max(1, ToPixel(form.PixelWidth())), std::max(1, ToPixel(form.PixelHeight())));
    SyncFrom(form);
}

void FormWindow::ApplyWindowProperties(const Form& form) {
    if (form.AlwaysOnTop() != applied_on_top_) {
        applied_on_top_ = form.AlwaysOnTop();
        Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
        if (applied_on_top_) flags |= Qt::WindowStaysOnTopHint;
        setWindowFlags(flags);  // this hides the window; it is shown again below
    }

    QString title = ToQString(form.Caption());
    if (windowTitle() != title) setWindowTitle(title);

    // The form's own position and size are in twips on the screen.
    QRect geometry(ToPixel(form.Left() / TwipsPerPixel), ToPixel(form.Top() / TwipsPerPixel),
                   std::max(1, ToPixel(form.PixelWidth())), std::max(1, ToPixel(form.PixelHeight())));
    if (geometry != applied_geometry_) {
        applied_geometry_ = geometry;
        setGeometry(geometry);
    }

    // A disabled form takes no input; Qt then keeps it from the native boxes too.
    if (isEnabled() != form.Enabled()) setEnabled(form.Enabled());

    // Opacity and shape are window properties that no repaint carries: without a flush they
    // would wait in the connection to the window system until something else is drawn, and a
    // fading window would show only its last level.
    bool unpainted_change = false;
    if (form.Opacity() != applied_opacity_) {
        applied_opacity_ = form.Opacity();
        setWindowOpacity(applied_opacity_ / 255.0);
        unpainted_change = true;
    }

    if (form.ShapeMask() != applied_mask_) {
        applied_mask_ = form.ShapeMask();
        if (applied_mask_.empty()) {
            clearMask();
        } else {
            QRegion region;
            for (const RectPx& r : applied_mask_) region += QRect(r.x, r.y, r.width, r.height);
            setMask(region);
        }
        unpainted_change = true;
    }
    if (unpainted_change && isVisible()) QGuiApplication::sync();

    if (form.WindowState() != applied_state_ || !isVisible()) {
        applied_state_ = form.WindowState();
        setWindowState(applied_state_ == WindowState::Minimized   ? Qt::WindowMinimized
                       : applied_state_ == WindowState::Maximized ? Qt::WindowMaximized
                                             : Qt::WindowNoState);
    }
    if (!isVisible()) show();
    if (form.Activations() != applied_activations_) {
        applied_activations_ = form.Activations();
        raise();
        activateWindow();
    }
}

void FormWindow::CountPaint() {
    if (host_) host_->Painted();
}

void FormWindow::Retire(QWidget* child) {
    child->hide();
    child->setParent(nullptr);
    if (host_)
        host_->Retire(std::unique_ptr<QWidget>(child));
    else
        delete child;  // a render-only window gets no events that could still be running
}

void FormWindow::Deliver(const std::function<void()>& work) {
    if (host_) host_->Deliver(work);
}

void FormWindow::DeliverMouse(MouseAction action, int button, int shift, QPointF at) {
    Form* form = LiveForm();
    if (!form) return;
    const uint64_t moves = form->SystemMoveRequests();
    Deliver([&] { form->MouseInput(action, button, shift, static_cast<float>(at.x()), static_cast<float>(at.y())); });
    // The window system starts a move only while the press that asked for it is being handled,
    // not from a later pass of the loop, when the button may be up already. A handler may have
    // unloaded the form.
    form = LiveForm();
    if (form && form->SystemMoveRequests() != moves && windowHandle()) windowHandle()->startSystemMove();
}

void FormWindow::ShowPointerAt(QPointF at) {
    Form* form = LiveForm();
    if (!form) return;
    Control* under = form->HitTest(static_cast<float>(at.x()), static_cast<float>(at.y()));
    const int pointer = under ? under->MousePointer() : 0;
    if (pointer == CustomMousePointer && under->MouseIcon()) {
        const Picture& icon = under->MouseIcon();
        if (shown_icon_.lock() != icon || cursor().shape() != Qt::BitmapCursor) {
            const QImage image = PictureImage(*icon);
            if (!image.isNull()) {
                setCursor(QCursor(QPixmap::fromImage(image)));
                shown_icon_ = icon;
                return;
            }
        } else {
            return;
        }
    }
    shown_icon_.reset();
    const Qt::CursorShape shape = CursorShapeOf(pointer);
    if (cursor().shape() != shape) setCursor(shape);
}

void FormWindow::DeliverTo(const Control* key, ControlKind kind, const std::function<void(Control&)>& work) {
    Control* control = LiveControl(key, kind);
    if (!control) return;
    Deliver([&] { work(*control); });
}

void FormWindow::FocusTaken(const Control* key, ControlKind kind) {
    Control* control = LiveControl(key, kind);
    if (!control) return;
    // Qt has moved the focus already; the model follows, and a later move in the model away
    // from this control and back again is applied anew.
    applied_focus_ = control;
    Deliver([&] { LiveForm()->SetFocusedControl(control); });
}

KeyOutcome FormWindow::DeliverKey(QKeyEvent* e, bool down) {
    KeyOutcome outcome;
    outcome.original_ascii = outcome.ascii = down ? AsciiOf(*e) : -1;
    Form* form = LiveForm();
    if (!form) return outcome;
    int code = VirtualKeyCode(*e);
    int shift = ShiftBits(e->modifiers());
    // Qt leaves a modifier key's own bit out of its event; the desktop's handlers see it held
    // while it is down.
    if (down) shift |= code == Key::Shift ? Key::ShiftMask : code == Key::Control ? Key::CtrlMask
                     : code == Key::Alt   ? Key::AltMask : 0;
    Deliver([&] {
        if (code != 0) outcome.code_left = form->KeyInput(down, code, shift) != 0;
        // A key handler may have unloaded the form.
        if (outcome.ascii > 0 && LiveForm() == form) outcome.ascii = form->CharInput(outcome.ascii);
    });
    return outcome;
}

void FormWindow::keyPressEvent(QKeyEvent* e) { DeliverKey(e, true); }
void FormWindow::keyReleaseEvent(QKeyEvent* e) { DeliverKey(e, false); }

void FormWindow::closeEvent(QCloseEvent* e) {
    // The model decides: its unload handlers may cancel, and it unloads the form itself.
    e->ignore();
    if (host_) host_->CloseRequested(hwnd_);
}

void FormWindow::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    Qt::WindowStates states = windowState();
    const WindowState state = states & Qt::WindowMinimized   ? WindowState::Minimized
                              : states & Qt::WindowMaximized ? WindowState::Maximized
                                                             : WindowState::Normal;
    if (state == applied_state_) return;
    // The player minimised or restored the window through the window system.
    applied_state_ = state;
    Form* form = LiveForm();
    if (form) Deliver([&] { form->SetWindowState(state); });
}

// ---- NativeText ------------------------------------------------------------------------

template <class Edit>
NativeText<Edit>::NativeText(FormWindow* form_window, const TextBox* text_box, QWidget* parent)
    : Edit(parent), form_window_(form_window), control_(text_box) {
    if constexpr (std::is_same_v<Edit, QLineEdit>) {
        QObject::connect(this, &QLineEdit::textEdited, this, [this] { TakeUserText(); });
        QObject::connect(this, &QLineEdit::cursorPositionChanged, this, [this] { TakeUserCaret(); });
    } else {
        QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { TakeUserText(); });
        QObject::connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { TakeUserCaret(); });
    }
}

template <class Edit>
void NativeText<Edit>::SyncFrom(const Control& control) {
    const auto& text_box = static_cast<const TextBox&>(control);
    pushing_ = true;
    QString text = ToQString(text_box.Text());
    SetTypingLimit(*this, text_box.MaxLength(), static_cast<int>(text.size()));
    // Compared with what the widget was last given, not with what it holds: a widget that
    // cannot hold the text exactly must not be given it again on every pass.
    bool text_changed = text_box.Text() != pushed_text_;
    if (text_changed) {
        pushed_text_ = text_box.Text();
        SetEditText(*this, text);
    }
    if (text_changed || text_box.SelStart() != pushed_sel_start_) {
        pushed_sel_start_ = text_box.SelStart();
        SetCaret(*this, std::clamp(pushed_sel_start_, 0, static_cast<int>(text.size())));
    }
    if (this->isReadOnly() != text_box.Locked()) this->setReadOnly(text_box.Locked());
    ApplyLook(*this, text_box.Font(), text_box.ForeColor(), text_box.BackColor());
    pushing_ = false;
}

template <class Edit>
void NativeText<Edit>::TakeUserText() {
    if (pushing_) return;
    std::string text = FromQString(EditText(*this));
    int caret = Caret(*this);
    pushed_text_ = text;
    pushed_sel_start_ = caret;
    form_window_->DeliverTo(control_, ControlKind::TextBox, [&](Control& c) {
        auto& text_box = static_cast<TextBox&>(c);
        text_box.SetText(text);  // raises OnChange
        // The caret is kept within the text, so it follows the text; a handler that replaced
        // the text has placed the caret itself.
        if (text_box.Text() == text) text_box.SetSelStart(caret);
    });
}

template <class Edit>
void NativeText<Edit>::TakeUserCaret() {
    if (pushing_) return;
    int caret = Caret(*this);
    if (caret == pushed_sel_start_) return;
    pushed_sel_start_ = caret;
    form_window_->DeliverTo(control_, ControlKind::TextBox,
                            [&](Control& c) { static_cast<TextBox&>(c).SetSelStart(caret); });
}

template <class Edit>
void NativeText<Edit>::keyPressEvent(QKeyEvent* e) {
    // The form and the text box's handlers see the key first; what they leave reaches the
    // native box: a swallowed key code stops a key that types nothing, a character set to 0
    // stops the character, and a replaced character is typed instead.
    QPointer<NativeText> self(this);
    KeyOutcome outcome = form_window_->DeliverKey(e, true);
    e->accept();  // never again to the form through Qt's propagation
    if (!self || !this->isVisible()) return;
    if (outcome.ascii == 0 || (outcome.ascii < 0 && !outcome.code_left)) return;
    if (outcome.ascii != outcome.original_ascii) {
        QKeyEvent replaced(e->type(), e->key(), e->modifiers(), QString(QChar(static_cast<char16_t>(outcome.ascii))));
        Edit::keyPressEvent(&replaced);
        return;
    }
    Edit::keyPressEvent(e);
    e->accept();
}

template <class Edit>
void NativeText<Edit>::keyReleaseEvent(QKeyEvent* e) {
    QPointer<NativeText> self(this);
    form_window_->DeliverKey(e, false);
    if (self && this->isVisible()) Edit::keyReleaseEvent(e);
    e->accept();
}

template <class Edit>
void NativeText<Edit>::focusInEvent(QFocusEvent* e) {
    Edit::focusInEvent(e);
    form_window_->FocusTaken(control_, ControlKind::TextBox);
}

template class NativeText<QLineEdit>;
template class NativeText<QPlainTextEdit>;

// ---- ListWidget ------------------------------------------------------------------------

ListWidget::ListWidget(FormWindow* form_window, const ListBox* list_box, QWidget* parent)
    : QListWidget(parent), form_window_(form_window), control_(list_box) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);  // scroll value = top item
    // Every row is one line in the box's one font, so one row's size stands for all: measuring
    // each of tens of thousands (the quick phrases may hold 32767 a list) would hold up the
    // list's first showing for half a second.
    setUniformItemSizes(true);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (pushing_) return;
        form_window_->DeliverTo(control_, ControlKind::ListBox, [&](Control& c) {
            auto& list = static_cast<ListBox&>(c);
            // The model may have lost items since the widget last saw it.
            if (row < -1 || row >= list.ListCount()) return;
            list.SetListIndex(row);
            if (list.OnClick) {
                auto handler = list.OnClick;
                handler(list);
            }
        });
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] {
        form_window_->DeliverTo(control_, ControlKind::ListBox, [&](Control& c) {
            if (c.OnDblClick) {
                auto handler = c.OnDblClick;
                handler(c);
            }
        });
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
        if (pushing_) return;
        form_window_->DeliverTo(control_, ControlKind::ListBox,
                                [&](Control& c) { static_cast<ListBox&>(c).SetTopIndex(top); });
    });
}

void ListWidget::SyncFrom(const Control& control) {
    const auto& list = static_cast<const ListBox&>(control);
    pushing_ = true;
    if (list.Items() != pushed_items_) {
        pushed_items_ = list.Items();
        clear();
        // In one insertion: the view then takes in the new rows once, not once a row.
        QStringList rows;
        rows.reserve(static_cast<qsizetype>(pushed_items_.size()));
        for (const std::string& item : pushed_items_) rows.append(ToQString(item));
        addItems(rows);
    }
    if (currentRow() != list.ListIndex()) {
        setCurrentRow(list.ListIndex());
        if (list.ListIndex() < 0) clearSelection();
    }
    // Retried on later passes while the list is not laid out yet and cannot scroll that far.
    if (list.TopIndex() != verticalScrollBar()->value()) verticalScrollBar()->setValue(list.TopIndex());
    ApplyLook(*this, list.Font(), list.ForeColor(), list.BackColor());
    pushing_ = false;
}

void ListWidget::mousePressEvent(QMouseEvent* e) {
    // The press selects its row first, so that the game code hears of the press with the row
    // already chosen, as a list box on the desktop tells it.
    const QPointF at = e->position();
    const int buttons = MouseButtonBits(Qt::MouseButtons(e->button()));
    const int shift = ShiftBits(e->modifiers());
    QListWidget::mousePressEvent(e);
    const int row = currentRow();
    form_window_->DeliverTo(control_, ControlKind::ListBox, [&](Control& c) {
        // The row may have been current in Qt alone (the focus makes the first row current),
        // so Qt saw no change to report; the model learns of the choice here.
        auto& list = static_cast<ListBox&>(c);
        if (row < 0 || row >= list.ListCount() || row == list.ListIndex()) return;
        list.SetListIndex(row);
        if (list.OnClick) {
            auto handler = list.OnClick;
            handler(list);
        }
    });
    // Found afresh: the click may have taken the list away.
    form_window_->DeliverTo(control_, ControlKind::ListBox, [&](Control& c) {
        if (!c.OnMouseDown) return;
        const float unit = c.Parent() ? c.Parent()->UnitsPerPixel() : 1.0f;
        auto handler = c.OnMouseDown;
        handler(c, MouseEvent{buttons, shift, static_cast<float>(at.x()) * unit, static_cast<float>(at.y()) * unit});
    });
}

void ListWidget::keyPressEvent(QKeyEvent* e) {
    // The form's handlers hear every key first, as they do for a text box; a letter would
    // otherwise end in the list's own search and never reach them.
    QPointer<ListWidget> self(this);
    const KeyOutcome outcome = form_window_->DeliverKey(e, true);
    if (self && isVisible() && outcome.code_left) QListWidget::keyPressEvent(e);
    e->accept();  // never again to the form through Qt's propagation
}

void ListWidget::keyReleaseEvent(QKeyEvent* e) {
    QPointer<ListWidget> self(this);
    form_window_->DeliverKey(e, false);
    if (self && isVisible()) QListWidget::keyReleaseEvent(e);
    e->accept();
}

void ListWidget::focusInEvent(QFocusEvent* e) {
    // Qt makes the first item current when a list without one takes focus; the player chose
    // nothing, so the model hears nothing of it (the next pass puts the model's choice back).
    pushing_ = true;
    QListWidget::focusInEvent(e);
    pushing_ = false;
    form_window_->FocusTaken(control_, ControlKind::ListBox);
}

}  // namespace hovk::view
