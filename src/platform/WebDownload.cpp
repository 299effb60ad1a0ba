// The web reads of WebDownload, on Qt Network. Qt delivers a read's progress through its own
// event dispatcher: the view's share of the loop runs it; without a view (tools, tests) a
// timer of the loop runs it while reads are under way.
#include "platform/WebDownload.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <list>

namespace hovk {

namespace {

constexpr int HeadlessPumpMs = 5;

QUrl WebUrl(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return {};
    return url;
}

// Qt Network needs an application object; a program without a view gets a plain one. It is
// never destroyed: at exit Qt's own globals may already be gone, and destroying it then crashes.
void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "hovk";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);  // QCoreApplication::instance() holds it from now on
}

}  // namespace

struct WebDownload::Impl {
    struct Read {
        QNetworkReply* reply = nullptr;
        std::unique_ptr<Timer> deadline;
        size_t max_bytes = 0;
        std::vector<uint8_t> body;
        Done done;
    };

    explicit Impl(EventLoop& loop) : loop(loop) {}

    ~Impl() {
        for (auto& read : reads) Release(*read);
    }

    static void Release(Read& read) {
        QObject::disconnect(read.reply, nullptr, nullptr, nullptr);
        read.reply->abort();
        read.reply->deleteLater();
        read.deadline.reset();
    }

    // Takes what has arrived; false once the body is longer than allowed.
    static bool Take(Read& read) {
        const QByteArray chunk = read.reply->readAll();
        if (read.body.size() + static_cast<size_t>(chunk.size()) > read.max_bytes) return false;
        read.body.insert(read.body.end(), chunk.begin(), chunk.end());
        return true;
    }

    void Finish(Read* read, bool ok) {
        const auto it = std::find_if(reads.begin(), reads.end(), [read](const auto& r) { return r.get() == read; });
        if (it == reads.end()) return;
        std::unique_ptr<Read> ended = std::move(*it);
        reads.erase(it);
        Release(*ended);
        if (reads.empty()) pump.reset();
        std::optional<std::vector<uint8_t>> body;
        if (ok) body = std::move(ended->body);
        loop.Post([alive = std::weak_ptr<int>(alive), done = std::move(ended->done), body = std::move(body)]() mutable {
            if (!alive.expired()) done(std::move(body));
        });
    }

    void OnFinished(Read* read) {
        QNetworkReply* reply = read->reply;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (ok) ok = Take(*read);
        Finish(read, ok);
    }

    void OnMetaData(Read* read) {
        const QVariant length = read->reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() > read->max_bytes) Finish(read, false);
    }

    void OnReadyRead(Read* read) {
        if (!Take(*read)) Finish(read, false);
    }

    EventLoop& loop;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::list<std::unique_ptr<Read>> reads;
    std::unique_ptr<Timer> pump;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

WebDownload::WebDownload(EventLoop& loop) : impl_(std::make_unique<Impl>(loop)) {}

WebDownload::~WebDownload() = default;

bool WebDownload::IsWebAddress(const std::string& address) { return !WebUrl(address).isEmpty(); }

size_t WebDownload::Pending() const { return impl_->reads.size(); }

bool WebDownload::Start(const std::string& address, Limits limits, Done done) {
    const QUrl url = WebUrl(address);
    if (url.isEmpty()) return false;
    EnsureApplication();
    Impl& impl = *impl_;
    if (!impl.manager) impl.manager = std::make_unique<QNetworkAccessManager>();

    auto read = std::make_unique<Impl::Read>();
    Impl::Read* r = read.get();
    r->max_bytes = limits.max_bytes;
    r->done = std::move(done);
    QNetworkRequest request(url);
    // Redirections are followed while they stay as safe as the address asked for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r->reply = impl.manager->get(request);
    QObject::connect(r->reply, &QNetworkReply::metaDataChanged, [&impl, r] { impl.OnMetaData(r); });
    QObject::connect(r->reply, &QNetworkReply::readyRead, [&impl, r] { impl.OnReadyRead(r); });
    QObject::connect(r->reply, &QNetworkReply::finished, [&impl, r] { impl.OnFinished(r); });
    r->deadline = std::make_unique<Timer>(impl.loop, limits.timeout_ms > 0 ? limits.timeout_ms : 1, true);
    r->deadline->OnTimer = [&impl, r] { impl.Finish(r, false); };
    impl.reads.push_back(std::move(read));

    if (!impl.loop.backend() && !impl.pump) {
        impl.pump = std::make_unique<Timer>(impl.loop, HeadlessPumpMs, true);
        impl.pump->OnTimer = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    }
    return true;
}

}  // namespace hovk
