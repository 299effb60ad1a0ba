// The web-page module: Qt WebEngine behind the program's WebPage interface. Kept out of the
// program so that a table without pages never starts a browser engine.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <string_view>

#include "platform/Controls.h"
#include "platform/WebPage.h"

namespace hovk::view {

namespace {

QLoggingCategory::CategoryFilter earlier_log_filter = nullptr;

// The engine's start-up report of its OpenGL set-up reads the shared context's format without
// asking whether there is one, and there is none: the report would end the program. Pages
// composited in software have no OpenGL set-up to report, so it is switched off.
void WithoutGlReport(QLoggingCategory* category) {
    if (earlier_log_filter) earlier_log_filter(category);
    if (std::string_view(category->categoryName()) == "qt.webenginecontext") {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
    }
}

// On an X display, the engine asks at its start whether the display offers OpenGL, even when
// it composites in software, and Qt answers by making a throw-away context: that alone would
// load the GL driver and start its rasteriser's threads. The program's connection to the display
// settles its OpenGL support once, at the first question; asked here first with OpenGL ruled
// out, it stays without. The variable is put back at once, for the programs started later.
void WithoutOpenGlOnX() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    static constexpr char name[] = "QT_XCB_GL_INTEGRATION";
    const bool was_set = qEnvironmentVariableIsSet(name);
    const QByteArray was = qgetenv(name);
    qputenv(name, "none");
    QOpenGLContext::supportsThreadedOpenGL();
    if (was_set)
        qputenv(name, was);
    else
        qunsetenv(name);
}

// Pages are composited in software, so the engine needs no OpenGL context shared with the
// program, which makes its application object without one: a table without pages never loads
// a GL driver, and a page does not either. Chosen once, before the engine starts and before the
// first view makes its scene.
void ComposeInSoftware() {
    static const bool chosen = [] {
        earlier_log_filter = QLoggingCategory::installFilter(WithoutGlReport);
        WithoutOpenGlOnX();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    (void)chosen;
}

// One profile for every page of the run, kept in memory only: nothing of the pages (cookies,
// cache, storage) outlives the program. Pages never download anything.
QWebEngineProfile* SharedProfile() {
    static QWebEngineProfile* profile = [] {
        auto* made = new QWebEngineProfile(QCoreApplication::instance());  // no storage name: off the record
        made->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QObject::connect(made, &QWebEngineProfile::downloadRequested, made,
                         [](QWebEngineDownloadRequest* download) { download->cancel(); });
        return made;
    }();
    return profile;
}

class GuardedPage final : public QWebEnginePage {
public:
    explicit GuardedPage(QObject* parent) : QWebEnginePage(SharedProfile(), parent) {
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        // A failed load stays a failure: Chromium's own error page would report a success.
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return IsWebAddress(url); }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }  // no pop-ups
};

class EnginePage final : public WebPage {
public:
    EnginePage(QWidget* parent, Events events) : view_(new QWebEngineView(parent)), events_(std::move(events)) {
        page_ = new GuardedPage(view_);
        view_->setPage(page_);
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        reports_ = QObject::connect(page_, &QWebEnginePage::loadingChanged, view_,
                                    [this](const QWebEngineLoadingInfo& info) { Report(info); });
    }
    ~EnginePage() override {
        // A page stopped by going away reports nothing: its owner is going away too. The page
        // goes before its view, and both before the profile they share.
        QObject::disconnect(reports_);
        delete page_;
        delete view_;
    }

    QWidget* Widget() override { return view_; }

    void Load(const QUrl& url) override {
        if (!IsWebAddress(url)) {
            // Reported as a load would be, from the event loop, not from inside the caller.
            const QString text = url.toString();
            QMetaObject::invokeMethod(
                view_, [this, text] { events_.failed(text, NavigateStatusRefusedScheme); }, Qt::QueuedConnection);
            return;
        }
        page_->load(url);
    }

private:
    void Report(const QWebEngineLoadingInfo& info) {
        const QString url = info.url().toString();
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                events_.loaded(url);
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                events_.failed(url, Status(info));
                break;
            default:
                break;  // started, or stopped by a newer load
        }
    }
    static int Status(const QWebEngineLoadingInfo& info) {
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) return info.errorCode();
        const int code = info.errorCode();
        return code < 0 ? code : code > 0 ? -code : NavigateStatusFailed;
    }

    QWebEngineView* view_;
    GuardedPage* page_ = nullptr;
    Events events_;
    QMetaObject::Connection reports_;
};

}  // namespace

}  // namespace hovk::view

static_assert(std::string_view(hovk::view::MakeWebPageSymbol) == "hovk_make_web_page_v1");

extern "C" __attribute__((visibility("default"))) hovk::view::WebPage* hovk_make_web_page_v1(
    QWidget* parent, hovk::view::WebPage::Events events) {
    hovk::view::ComposeInSoftware();
    return new hovk::view::EnginePage(parent, std::move(events));
}
