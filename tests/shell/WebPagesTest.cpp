// The table's two web pages on the recording view: which addresses load, where the page over
// Bird stands while it loads and once loaded, and what a failure hides. The tests play the
// view's part by raising DocumentComplete and NavigateError on the controls.
#include <gtest/gtest.h>

#include <string>

#include "shell/SeatChangeScreen.h"
#include "shell/WebPages.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

class WebPagesTest : public test::ClientTest {
protected:
    void SetUp() override { Start(DirectLine(test::RefusingPort())); }

    // An accepted login answer naming `page` (nothing at offset 16 when empty).
    void LoginAnswer(const std::string& page) {
        DecodeAndDispatch("cmd=18 p3=1" + (page.empty() ? std::string() : " text@16=\"" + page + "\""));
    }
    // The page over Bird as the view reports its load.
    void Loaded() { main().WebBrowser1.DocumentComplete(main().WebBrowser1.LocationURL()); }
    void Failed1() { main().WebBrowser1.NavigateError(main().WebBrowser1.LocationURL(), -102); }

    WebView& page1() { return main().WebBrowser1; }
    WebView& page2() { return main().WebBrowser2; }
    float BirdTop() { return main().Bird.Top() + 2; }
    float BirdLeft() { return main().Bird.Left() + 2; }
    bool InFront(const Control& control) { return main().Pic1.PaintOrder().back() == &control; }
};

// Only an absolute http or https address of printable ASCII loads; any other address fails as
// a load would, after the login answer's own steps: the page is hidden and the run's page has
// failed. The seat-change page is the address with ".gamead" either way.
TEST_F(WebPagesTest, OnlyWebAddressesLoadAndAnyOtherFailsAtOnce) {
    struct Case {
        const char* name;
        std::string address;
        bool loads;
    } const cases[] = {
        {"http", "http://127.0.0.1:8080/ad.html", true},
        {"https with a query", "https://ads.example/p?seat=1&x=%20", true},
        {"the scheme in capitals", "HTTP://ads.example/", true},
        {"a file", "file:///etc/passwd", false},
        {"script", "javascript:document.write(1)", false},
        {"inline data", "data:text/html,<b>x</b>", false},
        {"another scheme", "ftp://ads.example/", false},
        {"no host", "http:///etc/passwd", false},
        {"a host-less query", "http://?x", false},
        {"only the scheme", "https://", false},
        {"a relative path", "ad.html", false},
        {"a control character", "http://ads.example/\x01", false},
        {"GBK bytes", "http://广告.example/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().AdPageFailed = False;
        page1().SetVisible(false);
        const uint64_t before = page1().NavigationCount();
        LoginAnswer(c.address);
        EXPECT_EQ(page1().NavigationCount(), before + (c.loads ? 1 : 0));
        if (c.loads) {
            EXPECT_EQ(page1().LocationURL(), c.address);
        }
        EXPECT_EQ(page1().Visible(), c.loads) << "out of sight above the table while it loads";
        EXPECT_EQ(state().AdPageFailed, c.loads ? False : True);
        EXPECT_LT(page1().Top(), 0);
    }
}

// The address is the bytes as they came, one character per byte: a GBK address is not made
// into another, loadable, address, and the seat-change page keeps the same bytes.
TEST_F(WebPagesTest, TheAddressIsKeptAsTheBytesThatCame) {
    DecodeAndDispatch("cmd=18 p3=1 @16=\"68 74 74 70 3a 2f 2f b9 e3 2f\"");  // "http://" b9 e3 "/"
    EXPECT_EQ(state().AdPageUrl, std::string("http://\xb9\xe3/"));
    EXPECT_EQ(state().WaitingAdUrl, std::string("http://\xb9\xe3/.gamead"));
    EXPECT_EQ(page1().NavigationCount(), 0u);
    EXPECT_EQ(state().AdPageFailed, True);
}

// Loaded, the page stands over Bird in front; it shows unless a page of the run failed before.
// Either way it is moved, as every completion moves it.
TEST_F(WebPagesTest, ALoadedPageMovesOverBirdAndShowsUnlessAPageFailedBefore) {
    for (const Flag failed_before : {False, True}) {
        SCOPED_TRACE(failed_before ? "a page failed before" : "no page failed");
        state().AdPageFailed = failed_before;
        page1().SetVisible(false);
        page1().Move(5, -700);
        main().Bird.ZOrder(0);
        page2().ZOrder(0);
        Loaded();
        EXPECT_EQ(page1().Top(), BirdTop());
        EXPECT_EQ(page1().Left(), BirdLeft());
        EXPECT_TRUE(InFront(page1()));
        EXPECT_EQ(page1().Visible(), !failed_before);
        EXPECT_EQ(state().AdPageFailed, failed_before) << "a load clears no failure";
    }
}

// A failure hides only the browser that reported it; only the page over Bird remembers it.
TEST_F(WebPagesTest, AnErrorHidesItsOwnBrowserOnly) {
    struct Case {
        const char* name;
        bool first;
    } const cases[] = {{"the page over Bird", true}, {"the seat-change page", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().AdPageFailed = False;
        page1().SetVisible(true);
        page2().SetVisible(true);
        (c.first ? page1() : page2()).NavigateError("http://ads.example/", 404);
        EXPECT_EQ(page1().Visible(), !c.first);
        EXPECT_EQ(page2().Visible(), c.first);
        EXPECT_EQ(state().AdPageFailed, c.first ? True : False);
    }
}

// A page that did not load leaves one line for whoever runs the client, in printable
// characters only whatever the server sent; no page named is no failure.
TEST_F(WebPagesTest, AFailedPageLeavesOnePrintableLine) {
    struct Case {
        const char* name;
        std::string address;
        std::string line;
    } const cases[] = {
        {"a web address", "http://ads.example/a", "hovk: web page http://ads.example/a: not loaded (404)\n"},
        {"control characters and GBK bytes", "javascript:\x1b[2J\n\xb9\xe3",
         "hovk: web page javascript:?[2J???: not loaded (404)\n"},
        {"no address", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (WebView* page : {&page1(), &page2()}) {
            ::testing::internal::CaptureStderr();
            page->NavigateError(c.address, 404);
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        }
    }
}

// The page loads out of sight, and stays out of sight through a second answer while loading;
// after a failure a later answer's page still shows once loaded (the answer makes the browser
// visible, the load moves it over Bird).
TEST_F(WebPagesTest, APageIsOutOfSightWhileItLoads) {
    const float start_top = page1().Top();
    ASSERT_EQ(start_top, BirdTop()) << "placed over Bird at start-up";
    LoginAnswer("http://ads.example/a");
    EXPECT_TRUE(page1().Visible());
    EXPECT_EQ(page1().Top(), -start_top);
    LoginAnswer("http://ads.example/b");
    EXPECT_EQ(page1().Top(), -start_top) << "a second answer while loading keeps it above";
    Failed1();
    EXPECT_FALSE(page1().Visible());
    LoginAnswer("http://ads.example/c");
    EXPECT_EQ(page1().Top(), -start_top) << "a failed page stays above the table";
    EXPECT_TRUE(page1().Visible());
    Loaded();
    EXPECT_EQ(page1().Top(), start_top);
    EXPECT_TRUE(page1().Visible());
    LoginAnswer("http://ads.example/d");
    EXPECT_EQ(page1().Top(), -start_top) << "a shown page goes above the table again";
    EXPECT_EQ(page1().Navigations().back(), "http://ads.example/d");

    // An answer without an address leaves the page as it is.
    const uint64_t navigations = page1().NavigationCount();
    LoginAnswer("");
    EXPECT_EQ(page1().NavigationCount(), navigations);
    EXPECT_EQ(page1().Top(), -start_top);
    EXPECT_EQ(state().WaitingAdUrl, "http://ads.example/d.gamead");
}

// The seat-change screen loads its page and shows it; an address that may not load (none
// at all included: the login named no page) hides it at once, and the next screen tries again.
TEST_F(WebPagesTest, TheSeatChangePageLoadsOnlyAWebAddress) {
    struct Case {
        const char* name;
        std::string address;
        bool loads;
    } const cases[] = {
        {"the login's page", "http://ads.example/ad.html.gamead", true},
        {"no page named", "", false},
        {"script", "javascript:x.gamead", false},
        {"a file", "file:///tmp/ad.gamead", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().WaitingAdUrl = c.address;
        const uint64_t before = page2().NavigationCount();
        ShowSeatChangeScreen(client_);
        EXPECT_EQ(page2().NavigationCount(), before + (c.loads ? 1 : 0));
        EXPECT_EQ(page2().Visible(), c.loads);
        EXPECT_TRUE(main().ImgShuffle.Visible()) << "the screen itself shows either way";
        EXPECT_EQ(state().AdPageFailed, False);
        HideSeatChangeScreen(client_);
    }
}

}  // namespace
}  // namespace hovk
