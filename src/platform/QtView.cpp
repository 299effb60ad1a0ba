// The Qt view: windows kept in step with the forms, and the loop's waits in Qt's dispatcher.
#include "platform/QtView.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QImage>
#include <QMessageBox>
#include <QPaintEvent>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/FormWindow.h"
#include "platform/LobbyLink.h"
#include "platform/QtSupport.h"
#include "platform/WebSurface.h"

namespace hovk {

namespace {

// Forms larger than this are not rendered off screen: the game never makes one, and the
// image would not fit in memory.
constexpr qint64 MaxRenderPixels = 16384LL * 16384LL;

QApplication* RunningApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()); }

// Two ends come from the window system rather than from the program, and Qt ends the process
// at both itself: a platform that cannot start (no display) aborts after Qt's text, and an X
// connection that breaks exits after it. Qt's messages pass through here on their way to the
// handler that was there before, and those two become the program's own line and status 1.
QtMessageHandler earlier_handler = nullptr;
std::atomic<bool> application_starting = false;
// Qt's messages while the application starts: said once it has started, dropped when it
// cannot, as the one line then says it all.
struct HeldMessage {
    QtMsgType type;
    std::string file, function, category;
    int line;
    QString text;
};
std::mutex held_mutex;
std::vector<HeldMessage> held_messages;

std::string NoDisplayReason() {
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    if (!asked.isEmpty() && !asked.startsWith("xcb"))
        return "no display: the Qt platform \"" + asked.toStdString() + "\" could not be started";
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) return "no display: DISPLAY is not set";
    return "no display: could not connect to the X display \"" + display.toStdString() + "\"";
}

// The page engine, loaded as a module at the first page, asks for an OpenGL context shared from
// the application's start, and then says it draws without one. The program declines on purpose:
// that context would load a GL driver into every table, with a page or without (60 MB more), and
// pages are drawn in software instead. The engine's two lines about it say nothing to the player.
bool IsDeclinedSharedGlNotice(const QString& text) {
    return text.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin")) ||
           text.startsWith(QLatin1String("No suitable graphics backend found"));
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && application_starting) {
        // Nothing of the program has started yet, and Qt would abort next.
        ReportLine(NoDisplayReason());
        std::_Exit(1);
    }
    if (text.startsWith(QLatin1String("The X11 connection broke"))) {
        ReportLine("the connection to the X display was lost");
        // Qt exits next, past every destructor: the lobby-link sockets go now. The lock goes
        // with the process.
        RemoveWindowSocketFiles();
        std::exit(1);
    }
    if (application_starting) {
        auto text_of = [](const char* s) { return std::string(s ? s : ""); };
        const std::lock_guard lock(held_mutex);
        held_messages.push_back(
            {type, text_of(context.file), text_of(context.function), text_of(context.category), context.line, text});
        return;
    }
    if (type == QtWarningMsg && IsDeclinedSharedGlNotice(text)) return;
    earlier_handler(type, context, text);
}

// The application, made with Qt's messages watched as above.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
    if (!earlier_handler) earlier_handler = qInstallMessageHandler(OnQtMessage);
    application_starting = true;
    auto application = std::make_unique<QApplication>(argc, argv);
    application_starting = false;
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(held_mutex);
        held.swap(held_messages);
    }
    for (const HeldMessage& m : held)
        earlier_handler(m.type, QMessageLogContext(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str()),
                        m.text);
    return application;
}

QImage RenderFormImage(const Form& form) {
    if (!RunningApplication()) return {};
    view::FormWindow window(nullptr, form);
    window.SyncForRender(form);
    QSize size = window.size();
    if (static_cast<qint64>(size.width()) * size.height() > MaxRenderPixels) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    QRegion region(QRect(QPoint(0, 0), size));
    if (!form.ShapeMask().empty()) {
        region = QRegion();
        for (const RectPx& r : form.ShapeMask()) region += QRect(r.x, r.y, r.width, r.height);
    }
    window.render(&image, QPoint(), region, QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

}  // namespace

// What the bench asks of the view through the environment; neither changes what it shows.
//   HOVK_EXIT_AFTER_FIRST_FLUSH=1  the program ends (status 0) once a window has been painted
//                                   whole and flushed, so start-up can be measured to that point;
//   HOVK_PAINT_LOG=FILE             each paint of a widget appends "<ms> <who> <x> <y> <width>
//                                   <height>" to FILE: the painted region's bounds in window
//                                   pixels, painted by "model" (a surface painted from the forms)
//                                   or by "native" (Qt's own widgets, the text caret among them).
class PaintProbe final : public QObject {
public:
    PaintProbe() {
        const char* exit_after = std::getenv("HOVK_EXIT_AFTER_FIRST_FLUSH");
        exit_after_first_flush_ = exit_after && *exit_after && std::string(exit_after) != "0";
        if (const char* path = std::getenv("HOVK_PAINT_LOG"); path && *path) log_.reset(std::fopen(path, "a"));
        if (exit_after_first_flush_ || log_) QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() == QEvent::Paint && target->isWidgetType())
            Painted(*static_cast<QWidget*>(target), static_cast<QPaintEvent*>(e)->region());
        return false;
    }

private:
    void Painted(const QWidget& widget, const QRegion& widget_region) {
        const QWidget* window = widget.window();
        const QRegion region = widget_region.translated(widget.mapTo(window, QPoint(0, 0)));
        if (log_) {
            const QRect r = region.boundingRect();
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            const char* who = dynamic_cast<const view::Surface*>(&widget) ? "model" : "native";
            std::fprintf(log_.get(), "%lld %s %d %d %d %d\n", static_cast<long long>(ms.count()), who, r.x(), r.y(),
                         r.width(), r.height());
            std::fflush(log_.get());
        }
        if (!exit_after_first_flush_ || exit_queued_) return;
        // Opaque children paint their own parts: the window is whole once the parts add up.
        QRegion& painted = painted_[window];
        painted += region;
        if (!(QRegion(window->rect()) - painted).isEmpty()) return;
        exit_queued_ = true;
        // The window's flush follows its paint at once; a queued call runs after it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                std::fflush(nullptr);
                std::_Exit(0);
            },
            Qt::QueuedConnection);
    }

    struct Close {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    bool exit_after_first_flush_ = false;
    bool exit_queued_ = false;
    std::map<const QWidget*, QRegion> painted_;
    std::unique_ptr<std::FILE, Close> log_;
};

// The notifiers and the timer that end a wait, kept from one wait to the next: the watched
// descriptors seldom change. Between waits they are off, so that nothing fires outside one.
class WaitPlumbing {
public:
    void Arm(const std::set<std::pair<int, QSocketNotifier::Type>>& watched, int timeout_ms) {
        std::erase_if(notifiers_, [&](const auto& item) { return !watched.contains(item.first); });
        for (const auto& key : watched) {
            auto& notifier = notifiers_[key];
            if (!notifier)
                notifier = std::make_unique<QSocketNotifier>(key.first, key.second);
            else
                notifier->setEnabled(true);
        }
        if (timeout_ms <= 0) return;
        if (!timeout_) {
            timeout_ = std::make_unique<QTimer>();
            timeout_->setSingleShot(true);
            timeout_->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire early
        }
        timeout_->start(timeout_ms);
    }

    void Disarm() {
        for (auto& [key, notifier] : notifiers_) notifier->setEnabled(false);
        if (timeout_) timeout_->stop();
    }

    // Lets go of the notifiers of `fd` for `events` at once: the descriptor may be closed next,
    // and a notifier left on it would have Qt poll a closed descriptor in the next wait.
    void Drop(int fd, short events) {
        std::erase_if(notifiers_, [&](const auto& item) {
            const auto [watched_fd, type] = item.first;
            return watched_fd == fd && (events & (type == QSocketNotifier::Read ? POLLIN : POLLOUT));
        });
    }

private:
    std::map<std::pair<int, QSocketNotifier::Type>, std::unique_ptr<QSocketNotifier>> notifiers_;
    std::unique_ptr<QTimer> timeout_;
};

struct QtView::Impl final : view::ViewHost {
    explicit Impl(Forms& forms) : forms(forms) {
        // No shared OpenGL context: on an X display it would load the GL driver and start its
        // rasteriser's threads at once, for every player, page or no page. The web-page module
        // draws its pages without one.
        if (!QCoreApplication::instance()) owned_app = StartApplication(argc, argv);
        if (!RunningApplication()) throw std::logic_error("the Qt view needs a QApplication, not a lesser one");
        // The loop decides when the program ends, not the last window closing.
        QApplication::setQuitOnLastWindowClosed(false);
        probe = std::make_unique<PaintProbe>();
    }

    ~Impl() override {
        wait = WaitPlumbing{};
        windows.clear();
        retired.clear();
        view::DropPreparedPictures();
    }

    Form* FindForm(int hwnd) override {
        for (Form* form : forms.All())
            if (form->Hwnd() == hwnd) return form;
        return nullptr;
    }

    void Deliver(const std::function<void()>& work) override {
        // Once a handler has thrown, nothing more runs until the exception is on its way.
        if (pending) return;
        ++dispatch_depth;
        try {
            work();
        } catch (...) {
            pending = std::current_exception();
        }
        --dispatch_depth;
    }

    void Retire(std::unique_ptr<QWidget> widget) override {
        widget->hide();
        retired.push_back(std::move(widget));
    }

    void CloseRequested(int hwnd) override {
        Deliver([&] {
            Form* form = FindForm(hwnd);
            if (!form) return;
            bool cancel = false;
            if (form->OnQueryUnload) {
                auto handler = form->OnQueryUnload;
                handler(cancel);
            }
            if (!cancel && FindForm(hwnd) == form) forms.UnloadForm(form);
        });
    }

    void Painted() override { ++paints; }

    // Destroys retired widgets, and Qt's own deferred deletions, when no Qt event handler is
    // running below us; inside one, the widget it runs in may be among them.
    void DestroyRetired() {
        if (dispatch_depth != 0) return;
        retired.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void RethrowPending() {
        if (pending) std::rethrow_exception(std::exchange(pending, nullptr));
    }

    void Sync() {
        if (syncing) return;  // a window-system event sent while syncing must not start another
        syncing = true;
        for (auto it = windows.begin(); it != windows.end();) {
            Form* form = FindForm(it->first);
            if (form && form->Visible()) {
                ++it;
                continue;
            }
            Retire(std::move(it->second));
            it = windows.erase(it);
        }
        for (Form* form : forms.All()) {
            if (!form->Visible()) continue;
            auto& window = windows[form->Hwnd()];
            if (!window) window = std::make_unique<view::FormWindow>(this, *form);
            window->SyncWindow(*form);
        }
        syncing = false;
    }

    Forms& forms;
    int argc = 1;
    char program_name[5] = "hovk";
    char* argv[2] = {program_name, nullptr};
    std::unique_ptr<QApplication> owned_app;
    std::map<int, std::unique_ptr<view::FormWindow>> windows;  // by form identity
    std::vector<std::unique_ptr<QWidget>> retired;
    int dispatch_depth = 0;
    bool syncing = false;
    std::exception_ptr pending;
    WaitPlumbing wait;
    std::vector<WaitPlumbing*> inner_waits;  // those of the waits inside `wait`, innermost last
    bool waiting = false;
    int64_t paints = 0;
    std::unique_ptr<PaintProbe> probe;  // made once the application is
};

QtView::QtView(Forms& forms) : impl_(std::make_unique<Impl>(forms)) {}

QtView::~QtView() = default;

void QtView::AttachTo(Platform& platform) {
    platform.loop().SetBackend(this);
    platform.message_box_presenter = MakeMessageBoxPresenter(platform.TerminationFd());
    platform.url_opener = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
    platform.native_window_of = [this](const Form& form) -> uint64_t {
        QWidget* window = WindowOf(form);
        return window ? static_cast<uint64_t>(window->winId()) : 0;
    };
    platform.screen = DetectScreenSize();
}

void QtView::Sync() { impl_->Sync(); }

void QtView::ProcessReady() {
    impl_->DestroyRetired();
    impl_->Sync();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    impl_->RethrowPending();
}

void QtView::WaitForActivity(int timeout_ms, const std::vector<pollfd>& fds) {
    impl_->DestroyRetired();
    impl_->Sync();  // what the last handlers changed is on screen before the thread sleeps
    if (timeout_ms == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        impl_->RethrowPending();
        return;
    }
    // Any of these firing is an event, and an event ends the dispatcher's wait; the loop then
    // polls the descriptors itself.
    std::set<std::pair<int, QSocketNotifier::Type>> watched;
    for (const pollfd& p : fds) {
        if (p.fd < 0) continue;
        for (auto [mask, type] : {std::pair{POLLIN, QSocketNotifier::Read}, std::pair{POLLOUT, QSocketNotifier::Write}})
            if (p.events & mask) watched.insert({p.fd, type});
    }
    WaitPlumbing fresh;  // a wait inside a wait (a handler's responsive wait) has its own
    WaitPlumbing& plumbing = impl_->waiting ? fresh : impl_->wait;
    plumbing.Arm(watched, timeout_ms);
    if (&plumbing == &fresh) impl_->inner_waits.push_back(&fresh);
    struct Disarm {
        Impl& impl;
        WaitPlumbing& plumbing;
        bool was_waiting;
        ~Disarm() {
            plumbing.Disarm();
            if (!impl.inner_waits.empty() && impl.inner_waits.back() == &plumbing) impl.inner_waits.pop_back();
            impl.waiting = was_waiting;
        }
    } disarm{*impl_, plumbing, impl_->waiting};
    impl_->waiting = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    impl_->RethrowPending();
}

void QtView::StopWatching(int fd, short events) {
    impl_->wait.Drop(fd, events);
    for (WaitPlumbing* inner : impl_->inner_waits) inner->Drop(fd, events);
}

void QtView::FlushPaint() {
    impl_->Sync();  // repaints every window whose form changed
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);  // the native widgets' own
}

int64_t QtView::PaintCount() const { return impl_->paints; }

QWidget* QtView::WindowOf(const Form& form) const {
    auto it = impl_->windows.find(form.Hwnd());
    return it == impl_->windows.end() ? nullptr : it->second.get();
}

MessageBoxPresenter QtView::MakeMessageBoxPresenter(int give_way_fd) const {
    return [give_way_fd](const std::string& title, const std::string& text) {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
        QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        // The box's own loop runs none of the program's: what has to end the program closes it.
        std::unique_ptr<QSocketNotifier> give_way;
        if (give_way_fd >= 0) {
            give_way = std::make_unique<QSocketNotifier>(give_way_fd, QSocketNotifier::Read);
            QObject::connect(give_way.get(), &QSocketNotifier::activated, &box, &QMessageBox::reject);
        }
        box.exec();
    };
}

ScreenSize DetectScreenSize() {
    ScreenSize detected;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = QGuiApplication::primaryScreen())
            detected = ScreenSize{screen->geometry().width(), screen->geometry().height()};
    return ScreenSizeFromEnvironment(detected);
}

Picture RenderFormToPicture(const Form& form) { return PictureFromImage(RenderFormImage(form)); }

bool RenderFormToPng(const Form& form, const std::string& path) {
    QImage image = RenderFormImage(form);
    return !image.isNull() && image.save(QString::fromStdString(path), "PNG");
}

}  // namespace hovk
