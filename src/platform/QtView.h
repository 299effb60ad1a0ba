// The Qt view of the forms model: every shown form is a real top-level window painted from the
// model, input becomes control events, and the event loop waits in Qt's dispatcher. Also the
// off-screen rendering of a form to pixels or a PNG, and the screen size at start-up.
// Callers see no Qt type here, so the program's entry needs no Qt header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/EventLoop.h"
#include "platform/Forms.h"
#include "platform/Platform.h"

class QWidget;

namespace hovk {

class QtView final : public LoopBackend {
public:
    // Uses the running QApplication, or makes one (and destroys it with the view).
    explicit QtView(Forms& forms);
    ~QtView() override;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;

    // Becomes the loop's window-system backend and the platform's message box; takes the
    // screen size from the primary screen (HOVK_SCREEN overrides it).
    void AttachTo(Platform& platform);

    // LoopBackend. Each pass also brings the windows in line with the model.
    void ProcessReady() override;
    void WaitForActivity(int timeout_ms, const std::vector<pollfd>& fds) override;
    void FlushPaint() override;
    void StopWatching(int fd, short events) override;

    // Creates, moves, repaints and removes windows to match the forms now.
    void Sync();
    // How many times a window's own surfaces have painted, all windows together.
    int64_t PaintCount() const;
    // The window showing `form`, or null while it is hidden or unknown (tests drive it).
    QWidget* WindowOf(const Form& form) const;
    // A modal QMessageBox with an OK button, which closes by itself when `give_way_fd` (when
    // not -1) turns readable. With the offscreen platform nobody could see or close it, so it
    // only returns (the box is on standard error already).
    MessageBoxPresenter MakeMessageBoxPresenter(int give_way_fd = -1) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The primary screen's size when a GUI application runs, then the HOVK_SCREEN override.
ScreenSize DetectScreenSize();

// Renders the form as its window would look, without showing anything; native text and list
// boxes included, pixels outside a shape mask left transparent. Needs a running QApplication
// (a QtView makes one); returns null, or false, without one or when the form is too large.
Picture RenderFormToPicture(const Form& form);
bool RenderFormToPng(const Form& form, const std::string& path);

}  // namespace hovk
