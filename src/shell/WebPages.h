// The table's two web pages: the small page over Bird (WebBrowser1) and the page of the
// seat-change screen (WebBrowser2). Which addresses they load, and what their loads do.
#pragma once

#include <string>

#include "core/Client.h"

namespace hovk {

// An absolute http or https address of printable ASCII: the only kind a page loads. The
// addresses come from the server, and anything else (file:, javascript:, data:) would let
// it reach the disk or run script in the player's name.
bool IsWebAddress(const std::string& url);

// Navigates `page` to `url` when it is a web address. Otherwise nothing is loaded, and the
// caller reports the navigation error (page.NavigateError) once its own steps are done, as
// a page's own failure comes after them.
bool NavigateToWebAddress(WebView& page, const std::string& url);

// Routes both pages' events to their handlers below.
void WirePageEvents(Client& client);

namespace MainForm {
// The page over Bird has loaded: it moves over Bird, and is shown unless a page of this run
// failed before.
void WebBrowser1_DocumentComplete(Client& client, const std::string& url);
// A failed page hides its browser; the page over Bird stays failed for the rest of the run.
void WebBrowser1_NavigateError(Client& client, const std::string& url, int status);
void WebBrowser2_NavigateError(Client& client, const std::string& url, int status);
}  // namespace MainForm

}  // namespace hovk
