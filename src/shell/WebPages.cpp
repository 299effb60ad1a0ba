// The table's web pages: addresses checked before they load, pages revealed once loaded.
#include "shell/WebPages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/MainWindow.h"

namespace hovk {

namespace {

// Pixels inside Bird's border where the page sits.
constexpr float PageInset = 2;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

// A page that did not load is worth a line to whoever runs the client. The address came from
// the server, so only its printable ASCII reaches the terminal. No address means no page was
// named, which is no failure.
void ReportFailedPage(const std::string& url, int status) {
    if (url.empty()) return;
    std::string shown = url;
    for (char& c : shown)
        if (c < 0x20 || c > 0x7E) c = '?';
    std::fprintf(stderr, "hovk: web page %s: not loaded (%d)\n", shown.c_str(), status);
    std::fflush(stderr);
}

}  // namespace

bool IsWebAddress(const std::string& url) {
    if (!std::all_of(url.begin(), url.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) return false;
    size_t host = 0;
    if (StartsWithNoCase(url, "http://"))
        host = 7;
    else if (StartsWithNoCase(url, "https://"))
        host = 8;
    else
        return false;
    // A host must follow: "http:///x" and "http://?x" name none.
    return host < url.size() && url.find_first_of("/?#", host) != host;
}

bool NavigateToWebAddress(WebView& page, const std::string& url) {
    if (!IsWebAddress(url)) return false;
    page.Navigate(url);
    return true;
}

void WirePageEvents(Client& client) {
    MainWindow& main = client.Main();
    main.WebBrowser1.OnDocumentComplete = [&client](WebView&, const std::string& url) {
        MainForm::WebBrowser1_DocumentComplete(client, url);
    };
    main.WebBrowser1.OnNavigateError = [&client](WebView&, const std::string& url, int status) {
        MainForm::WebBrowser1_NavigateError(client, url, status);
    };
    main.WebBrowser2.OnNavigateError = [&client](WebView&, const std::string& url, int status) {
        MainForm::WebBrowser2_NavigateError(client, url, status);
    };
}

namespace MainForm {

// The view reports the main document only, so the frame test of the original handler always
// holds: the page moves over Bird and to the front whether or not an earlier page failed,
// and only its visibility depends on that.
void WebBrowser1_DocumentComplete(Client& client, const std::string&) {
    MainWindow& main = client.Main();
    WebView& page = main.WebBrowser1;
    page.Move(main.Bird.Left() + PageInset, main.Bird.Top() + PageInset);
    page.ZOrder(0);
    if (!client.state.AdPageFailed) page.SetVisible(true);
}

void WebBrowser1_NavigateError(Client& client, const std::string& url, int status) {
    ReportFailedPage(url, status);
    client.Main().WebBrowser1.SetVisible(false);
    client.state.AdPageFailed = True;
}

void WebBrowser2_NavigateError(Client& client, const std::string& url, int status) {
    ReportFailedPage(url, status);
    client.Main().WebBrowser2.SetVisible(false);
}

}  // namespace MainForm

}  // namespace hovk
