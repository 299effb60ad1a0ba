// The Qt widgets that show one form: a frameless top-level window painted from the model, one
// child widget per windowed control (picture boxes, canvases, native text and list boxes), and
// the routes by which mouse and keys go back into the model. Internal to the platform.
#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Controls.h"

class QPainter;

namespace hovk::view {

// What the widgets need from the view that owns them. Render-only windows have none.
class ViewHost {
public:
    virtual ~ViewHost() = default;
    // The loaded form with this window identity, or null once it is gone.
    virtual Form* FindForm(int hwnd) = 0;
    // Runs model code for a Qt event. Exceptions are kept and rethrown once Qt has returned:
    // they must not unwind through Qt's event delivery.
    virtual void Deliver(const std::function<void()>& work) = 0;
    // Takes a widget out of use; it is destroyed once no Qt event handler is on the stack,
    // since the handler that unloaded its form may still be running inside it.
    virtual void Retire(std::unique_ptr<QWidget> widget) = 0;
    // The window system asked to close the form.
    virtual void CloseRequested(int hwnd) = 0;
    // A surface painted (what the tests count).
    virtual void Painted() = 0;
};

// A widget that mirrors one control.
class ControlMirror {
public:
    virtual ~ControlMirror() = default;
    virtual void SyncFrom(const Control& control) = 0;
};

class FormWindow;

// A widget painted from the model. Its mouse input goes to the form, which finds the control.
class Surface : public QWidget, public ControlMirror {
public:
    Surface(FormWindow* form_window, const Control* control, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;
    // The control as it is now, or null once it has gone (identity is the pointer and kind).
    const Control* ModelControl() const;

    FormWindow* form_window_;
    const Control* control_;  // identity only: resolved through the form before every use
    ControlKind kind_;

private:
    void ForwardMouse(MouseAction action, QMouseEvent* e);
};

// A form or picture box: back colour, picture at the top-left, windowless children painted in
// z-order, windowed children as child widgets stacked in z-order and clipped to it.
class ContainerSurface : public Surface {
public:
    ContainerSurface(FormWindow* form_window, const Container* container, QWidget* parent);
    void SyncFrom(const Control& control) override;
    // The widget that shows `control`, searched through nested picture boxes.
    QWidget* WidgetFor(const Control* control) const;
    // Marks `area` (in `window`'s pixels) for repainting on this surface and every surface
    // inside it that it reaches; each surface paints only its own marked part.
    void MarkForRepaint(const QRect& area, const QWidget* window);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Child {
        ControlKind kind;
        bool multi_line = false;
        QWidget* widget = nullptr;  // a Qt child of this surface
        ControlMirror* mirror = nullptr;
        std::string tooltip;
    };
    Child MakeChild(const Control& control);

    std::unordered_map<const Control*, Child> children_;
    std::vector<const Control*> stacking_;  // windowed children as last stacked, back to front
};

// A canvas on its own windowed layer: the owner's pixels drawn at the control's size.
class CanvasSurface : public Surface {
public:
    CanvasSurface(FormWindow* form_window, const Canvas* canvas, QWidget* parent);
    // Its content is repainted where the form marks it changed.
    void SyncFrom(const Control&) override {}

protected:
    void paintEvent(QPaintEvent* e) override;
};

// What the handlers left of a key: whether the key code survived, and the character (-1 when
// the key makes none, 0 when a handler swallowed it).
struct KeyOutcome {
    bool code_left = true;
    int ascii = -1;
    int original_ascii = -1;
};

// The top-level window of one form.
class FormWindow : public ContainerSurface {
public:
    // `host` null makes a render-only window of `form`, which must outlive it.
    FormWindow(ViewHost* host, const Form& form);

    int Hwnd() const { return hwnd_; }
    // False for a render-only window.
    bool Live() const { return host_ != nullptr; }
    // The form for painting: the live one, or the one a render-only window was made for.
    const Form* ModelForm() const;
    // The live form for input; null for a render-only window or once the form is gone.
    Form* LiveForm() const;
    // `key` as it is now on the live form, or null once it has gone.
    Control* LiveControl(const Control* key, ControlKind kind) const;
    const Control* ModelControl(const Control* key, ControlKind kind) const;

    // Brings the window in line with the form when the form changed since the last call:
    // children, geometry, caption, opacity, shape, stacking flag, state; then repaints at once
    // what the form marked as changed (the whole window the first time).
    void SyncWindow(Form& form);
    // Children and size only, for rendering off screen.
    void SyncForRender(const Form& form);

    // Takes a child widget out of use.
    void Retire(QWidget* child);
    // Tells the host a surface of this window painted.
    void CountPaint();
    // Runs model code for a Qt event; nothing for a render-only window.
    void Deliver(const std::function<void()>& work);
    void DeliverMouse(MouseAction action, int button, int shift, QPointF at);
    // The window's pointer becomes that of the control under `at` (window pixels).
    void ShowPointerAt(QPointF at);
    // Runs `work` on the live control `key`, when it is still there.
    void DeliverTo(const Control* key, ControlKind kind, const std::function<void(Control&)>& work);
    // Passes a key press or release through the form's handlers.
    KeyOutcome DeliverKey(QKeyEvent* e, bool down);
    // A native control `key` took the window system's focus: the model's focus moves to it.
    void FocusTaken(const Control* key, ControlKind kind);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void ApplyWindowProperties(const Form& form);

    ViewHost* host_;
    const Form* render_form_;
    int hwnd_;
    uint64_t synced_generation_ = 0;
    bool painted_whole_ = false;
    // What was last applied, so a pass without change touches nothing.
    QRect applied_geometry_;
    bool applied_on_top_ = false;
    int applied_opacity_ = 255;
    std::vector<RectPx> applied_mask_;
    WindowState applied_state_ = WindowState::Normal;
    uint64_t applied_activations_ = 0;
    const Control* applied_focus_ = nullptr;
    // The picture the pointer shows, while it shows a control's own.
    std::weak_ptr<const PictureData> shown_icon_;
};

// A native text box: QLineEdit for one line, QPlainTextEdit for several (plain text only).
// Typing updates the model, which raises OnChange; the model's text and caret update it.
template <class Edit>
class NativeText : public Edit, public ControlMirror {
public:
    NativeText(FormWindow* form_window, const TextBox* text_box, QWidget* parent);
    void SyncFrom(const Control& control) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void TakeUserText();
    void TakeUserCaret();
    FormWindow* form_window_;
    const Control* control_;
    bool pushing_ = false;
    std::string pushed_text_;
    int pushed_sel_start_ = -1;
};

using TextLine = NativeText<QLineEdit>;
using TextArea = NativeText<QPlainTextEdit>;
extern template class NativeText<QLineEdit>;
extern template class NativeText<QPlainTextEdit>;

// Native list box.
class ListWidget : public QListWidget, public ControlMirror {
public:
    ListWidget(FormWindow* form_window, const ListBox* list_box, QWidget* parent);
    void SyncFrom(const Control& control) override;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    FormWindow* form_window_;
    const Control* control_;
    bool pushing_ = false;
    std::vector<std::string> pushed_items_;
};

// Lets go of the pictures prepared for painting; pixmaps must not outlive the application.
void DropPreparedPictures();
// How many pixmaps are kept for painting; a store that only grows shows here.
size_t PreparedPictureCount();

// The game's key code for a Qt key (0 for keys the game has no code for).
int VirtualKeyCode(const QKeyEvent& e);
// Shift, Ctrl and Alt as the game's shift bits.
int ShiftBits(Qt::KeyboardModifiers modifiers);
int MouseButtonBits(Qt::MouseButtons buttons);

// The control's rectangle in its container's pixels, edges rounded so neighbours abut.
QRect PixelRect(const Control& control);

}  // namespace hovk::view
