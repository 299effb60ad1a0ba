// Web views on the screen: the module is loaded at the first navigation of the run, and its
// pages report back into the model.
#include "platform/WebSurface.h"

#include <QLibrary>
#include <QResizeEvent>
#include <cstdio>
#include <filesystem>

#include "platform/Platform.h"
#include "platform/QtSupport.h"

namespace hovk::view {

namespace {

// The module's entry, or null when it is not staged or will not load: then every page fails.
// Tried once per run; the library stays loaded until the program ends.
MakeWebPageFunction WebPageModule() {
    static const MakeWebPageFunction make = []() -> MakeWebPageFunction {
        const std::string path = WebPageModulePath();
        if (!std::filesystem::exists(path)) return nullptr;
        QLibrary library(QString::fromStdString(path));
        auto entry = reinterpret_cast<MakeWebPageFunction>(library.resolve(MakeWebPageSymbol));
        if (!entry)
            std::fprintf(stderr, "hovk: web pages: %s\n", OneLine(FromQString(library.errorString())).c_str());
        return entry;
    }();
    return make;
}

}  // namespace

std::string WebPageModulePath() { return ExecutableFolder() + "/" + WebPageModuleFile; }

WebSurface::WebSurface(FormWindow* form_window, const WebView* web_view, QWidget* parent)
    : QWidget(parent), form_window_(form_window), control_(web_view) {}

WebSurface::~WebSurface() = default;

void WebSurface::SyncFrom(const Control& control) {
    const auto& web_view = static_cast<const WebView&>(control);
    if (web_view.NavigationCount() == navigations_) return;
    navigations_ = web_view.NavigationCount();
    // Only the newest address counts: a load that a newer one replaces would report nothing.
    Load(web_view.LocationURL());
}

void WebSurface::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (page_) page_->Widget()->setGeometry(rect());
}

void WebSurface::Load(const std::string& url) {
    const QString address = ToQString(url);
    // Reported from the event loop, as a page's own failure is: the view is still bringing
    // the windows in line with the model here.
    auto fail = [this, address](int status) {
        QMetaObject::invokeMethod(this, [this, address, status] { Failed(address, status); }, Qt::QueuedConnection);
    };
    // An address no page may load starts no page engine for nothing.
    if (!IsWebAddress(QUrl(address))) {
        fail(NavigateStatusRefusedScheme);
        return;
    }
    if (!page_) {
        if (MakeWebPageFunction make = WebPageModule()) {
            WebPage::Events events;
            events.loaded = [this](const QString& at) { Loaded(at); };
            events.failed = [this](const QString& at, int status) { Failed(at, status); };
            page_.reset(make(this, std::move(events)));
            if (page_) {
                page_->Widget()->setGeometry(rect());
                page_->Widget()->show();
            }
        }
    }
    if (!page_) {
        fail(NavigateStatusFailed);
        return;
    }
    page_->Load(QUrl(address));
}

void WebSurface::Loaded(const QString& url) {
    if (!InUse()) return;
    form_window_->DeliverTo(control_, ControlKind::WebView,
                            [&](Control& c) { static_cast<WebView&>(c).DocumentComplete(FromQString(url)); });
}

void WebSurface::Failed(const QString& url, int status) {
    if (!InUse()) return;
    form_window_->DeliverTo(control_, ControlKind::WebView,
                            [&](Control& c) { static_cast<WebView&>(c).NavigateError(FromQString(url), status); });
}

// A surface the view has retired (its form hidden, its control gone) waits to be destroyed
// without a parent; a page still loading in it no longer speaks for the control.
bool WebSurface::InUse() const { return parentWidget() != nullptr; }

}  // namespace hovk::view
