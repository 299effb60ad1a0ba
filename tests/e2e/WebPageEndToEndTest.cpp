// The table's web pages in the staged program on an X display of its own, served by the page
// server: the page over Bird shows once loaded and takes a right click without a menu; pages
// that fail or may not load never show.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Rig.h"
#include "XTable.h"
#include "support/LoopbackPeer.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::ReadBytes;
using testing::ToolProcess;
using testing::WaitFor;
using testing::XDisplay;
using testing::XTable;

// The page over Bird: Bird's place and size on the large layout, 2 pixels in; a square inside
// it that only the page covers, and the page's middle.
constexpr int PageLeft = 936 + 2, PageTop = 680 + 2, PageWidth = 82, PageHeight = 80;
constexpr int SampleLeft = PageLeft + 12, SampleTop = PageTop + 12, SampleSize = 56;
constexpr double PageMiddleX = PageLeft + PageWidth / 2.0, PageMiddleY = PageTop + PageHeight / 2.0;

// The stand-in page's colours (assets/web/ad.html), before and after a right click.
constexpr uint32_t PageColour = 0xFFE040A0u, ClickedColour = 0xFFF0C828u;

PictureData Solid(int width, int height, uint32_t argb) {
    PictureData picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, argb);
    return picture;
}

class WebPageEndToEndTest : public ::testing::Test, public testing::Rig {
protected:
    void SetUp() override {
        ASSERT_TRUE(x_.Start(folder_.Path())) << "no free X display from :100 up";
        display_ = x_.Name();
        table_ = XTable(display_);
        ASSERT_TRUE(pages_.Start(HOVK_PAGE_SERVER,
                                 {"--root", HOVK_WEB_PAGES, "--port-file", folder_.File("pages.port"), "--log",
                                  folder_.File("requests")},
                                 folder_.File("pages.out"), folder_.File("pages.err")));
        ASSERT_TRUE(WaitFor([&] { return !ReadBytes(folder_.File("pages.port")).empty(); }, 60s))
            << ReadBytes(folder_.File("pages.err"));
        page_port_ = std::atoi(ReadBytes(folder_.File("pages.port")).c_str());
    }
    void TearDown() override { EndLobby(); }

    // The shell's table with `page` in the login answer, once the client's window shows and
    // the login is answered.
    void StartTable(const std::string& page) {
        const int port = StartServer(std::string(HOVK_E2E_SCRIPTS) + "/shell-table.script", {"PAGE=" + page});
        ASSERT_NE(port, 0);
        StartLobby({"--server-port", std::to_string(port)});
        ASSERT_TRUE(table_.FindWindow(60s)) << ReadBytes(folder_.File("client.err"));
        ASSERT_TRUE(LobbyLogHas("received 771", 60s)) << "the login answer was handled";
    }
    std::string PageAddress(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(page_port_) + "/" + name;
    }
    bool Requested(const std::string& line) {
        return WaitFor([&] { return ReadBytes(folder_.File("requests")).find(line) != std::string::npos; }, 60s);
    }
    // The screen over a design rectangle once the client has drawn it: two shots in a row
    // alike (the table's pictures come in with the login).
    std::optional<testing::Shot> SettledShot(int x, int y, int width, int height) const {
        std::optional<testing::Shot> last, settled;
        WaitFor([&] {
            auto now = table_.Grab(x, y, width, height);
            if (now && last && now->rgb == last->rgb) settled = now;
            last = std::move(now);
            return settled.has_value();
        }, 60s, 300ms);
        return settled;
    }
    double PageLikeness(uint32_t colour) const {
        return table_.Likeness(SampleLeft, SampleTop, Solid(SampleSize, SampleSize, colour));
    }

    XDisplay x_;
    XTable table_{""};
    ToolProcess pages_;
    int page_port_ = 0;
};

TEST_F(WebPageEndToEndTest, ThePageShowsOverBirdAndARightClickOpensNoMenu) {
    StartTable(PageAddress("ad.html"));
    ASSERT_TRUE(Requested("GET /ad.html 200")) << ReadBytes(folder_.File("requests"));
    ASSERT_TRUE(table_.WaitForPicture(SampleLeft, SampleTop, Solid(SampleSize, SampleSize, PageColour), 120s))
        << "the loaded page never showed over Bird";
    // The waiting notice showed the seat-change screen, which loads its own page (the players'
    // profiles that follow take the screen away again).
    EXPECT_TRUE(Requested("GET /ad.html.gamead 200")) << ReadBytes(folder_.File("requests"));

    // The page hears the right click (it changes its colour), and no menu comes up at the
    // pointer, over the page or past it.
    ASSERT_TRUE(table_.Click(PageMiddleX, PageMiddleY, 3));
    ASSERT_TRUE(table_.WaitForPicture(SampleLeft, SampleTop, Solid(SampleSize, SampleSize, ClickedColour), 60s))
        << "the page never took the right click, or a menu covers it";
    const int menu_left = static_cast<int>(PageMiddleX) + 4, menu_top = static_cast<int>(PageMiddleY) + 4;
    const auto before = table_.Grab(menu_left, menu_top, 160, 120);
    ASSERT_TRUE(before);
    // A menu would come while the page is handling the click; this is the one wait for
    // something that must not come, long beyond that.
    EXPECT_FALSE(table_.WaitForChange(menu_left, menu_top, *before, 5s, 20)) << "a menu came up";
}

// Each page runs in a client of its own, which must never show it: the square over Bird stays
// as the table drew it before the login answer, long past the time a served page takes to show.
TEST_F(WebPageEndToEndTest, PagesThatFailOrMayNotLoadNeverShow) {
    const std::string colour = "background:rgb(224,64,160)";
    struct Case {
        const char* name;
        std::string address;
    } const cases[] = {
        {"a refused port", "http://127.0.0.1:" + std::to_string(test::RefusingPort()) + "/ad.html"},
        {"a file", std::string("file://") + HOVK_WEB_PAGES + "/ad.html"},
        {"inline data", "data:text/html,<body style=" + colour + ">"},
        {"script", "javascript:document.write('<body style=" + colour + ">')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartTable(c.address);
        const auto bird = SettledShot(SampleLeft, SampleTop, SampleSize, SampleSize);
        ASSERT_TRUE(bird) << "the table never settled";
        EXPECT_LT(PageLikeness(PageColour), 0.5) << "the page showed";
        // The one wait for something that must not come.
        EXPECT_FALSE(table_.WaitForChange(SampleLeft, SampleTop, *bird, 10s, 20)) << "Bird was covered";
        EndLobby();
    }
    EXPECT_EQ(ReadBytes(folder_.File("requests")), "") << "nothing asked the page server";
}

}  // namespace
}  // namespace hovk
