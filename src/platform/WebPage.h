// What the program asks of the web-page module: one page widget per web view. The module is
// a shared library of our own, built with the program and staged beside it, so the two agree
// on the compiler, the C++ library and Qt; the entry's name carries the interface's version.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;

namespace hovk::view {

class WebPage {
public:
    struct Events {
        // The page at `url` has loaded; after a redirect `url` is where it ended.
        std::function<void(const QString& url)> loaded;
        // The page at `url` failed: the server's HTTP status, or a negative network code.
        std::function<void(const QString& url, int status)> failed;
    };

    virtual ~WebPage() = default;
    // The widget showing the page; a child of the parent it was made with, deleted with us.
    virtual QWidget* Widget() = 0;
    // A load that a newer one stops reports nothing.
    virtual void Load(const QUrl& url) = 0;
};

// The module's entry. The widget is made inside `parent`.
using MakeWebPageFunction = WebPage* (*)(QWidget* parent, WebPage::Events events);
inline constexpr char MakeWebPageSymbol[] = "hovk_make_web_page_v1";
// The module's file in the program's folder.
inline constexpr char WebPageModuleFile[] = "hovk-webpage.so";

// Only these schemes are loaded, in any frame: a page address that came from the server must
// not reach the disk (file:) or run script in our name (javascript:, data:).
inline bool IsWebAddress(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

}  // namespace hovk::view
