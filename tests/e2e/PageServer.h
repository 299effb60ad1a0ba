// The page server of a test that loads the table's web pages: our stand-in pages over HTTP on
// 127.0.0.1, with the log of every request the client's pages made. Only the release build has
// the web-page module, so only there do the tests define HOVK_PAGE_SERVER and HOVK_WEB_PAGES.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Picture.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace hovk::testing {

// The page over Bird on the large layout, 2 pixels inside Bird; a square inside it that only
// the page covers.
constexpr int BirdLeft = 936, BirdTop = 680;
constexpr int PageLeft = BirdLeft + 2, PageTop = BirdTop + 2, PageWidth = 82, PageHeight = 80;
constexpr int PageSampleLeft = PageLeft + 12, PageSampleTop = PageTop + 12, PageSampleSize = 56;

// The stand-in page's colours (assets/web/ad.html), before and after a right click.
constexpr uint32_t PageColour = 0xFFE040A0u, ClickedColour = 0xFFF0C828u;

// The square over Bird all in one colour, as the page shows it.
inline PictureData PageSquare(uint32_t argb) {
    PictureData square;
    square.width = square.height = PageSampleSize;
    square.pixels.assign(static_cast<size_t>(PageSampleSize) * PageSampleSize, argb);
    return square;
}

class PageServer {
public:
    explicit PageServer(const TempFolder& folder) : folder_(folder) {}

    // Starts the server on a free port; false when it never told its port.
    bool Start() {
        using namespace std::chrono_literals;
        if (!process_.Start(HOVK_PAGE_SERVER,
                            {"--root", HOVK_WEB_PAGES, "--port-file", folder_.File("pages.port"), "--log",
                             folder_.File("requests")},
                            folder_.File("pages.out"), folder_.File("pages.err")))
            return false;
        if (!WaitFor([&] { return !ReadBytes(folder_.File("pages.port")).empty(); }, 60s)) return false;
        port_ = std::atoi(ReadBytes(folder_.File("pages.port")).c_str());
        return port_ > 0;
    }
    std::string Errors() const { return ReadBytes(folder_.File("pages.err")); }

    // The address of one of the pages.
    std::string Address(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + name;
    }

    // The request log, a line a request: "GET /ad.html 200".
    std::string Requests() const { return ReadBytes(folder_.File("requests")); }
    bool Requested(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
        return WaitFor([&] { return Requests().find(line) != std::string::npos; }, limit);
    }

private:
    const TempFolder& folder_;
    ToolProcess process_;
    int port_ = 0;
};

}  // namespace hovk::testing
