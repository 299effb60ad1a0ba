// The table's web pages in the staged program on an X display of its own, served by the page
// server: the page over Bird shows once loaded and takes a right click without a menu; pages
// that fail or may not load never show.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "PageServer.h"
#include "XTableTest.h"
#include "media/PictureResources.h"
#include "support/LoopbackPeer.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::ClickedColour;
using testing::PageColour;
using testing::PageSquare;
using testing::ReadBytes;
using testing::WaitFor;

// The square over Bird that only the page covers, and the page's middle.
constexpr int SampleLeft = testing::PageSampleLeft, SampleTop = testing::PageSampleTop;
constexpr int SampleSize = testing::PageSampleSize;
constexpr double PageMiddleX = testing::PageLeft + testing::PageWidth / 2.0;
constexpr double PageMiddleY = testing::PageTop + testing::PageHeight / 2.0;

// The libraries of Mesa's OpenGL and its software rasteriser the process has mapped, one a line;
// the GL dispatch libraries every Qt program links against are no driver and are not named.
std::string GlDriverLibraries(int pid) {
    static const std::regex driver(R"((libGLX_mesa|libGL\.so|libEGL_mesa|_dri\.so|libgallium|libLLVM|libglapi)[^/]*$)");
    std::string found;
    std::istringstream maps(ReadBytes("/proc/" + std::to_string(pid) + "/maps"));
    for (std::string line; std::getline(maps, line);)
        if (std::regex_search(line, driver) && found.find(line.substr(line.rfind(' ') + 1)) == std::string::npos)
            found += line.substr(line.rfind(' ') + 1) + "\n";
    return found;
}

int ThreadCount(int pid) {
    std::error_code ec;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

class WebPageEndToEndTest : public testing::XTableTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(XTableTest::SetUp());
        ASSERT_TRUE(pages_.Start()) << pages_.Errors();
    }

    // The shell's table with `page` in the login answer, once the client's window shows and
    // the login is answered.
    void StartTableWithPage(const std::string& page) {
        ASSERT_NO_FATAL_FAILURE(StartTable(testing::CaseScript("shell-table.script"), {"PAGE=" + page}));
        ASSERT_TRUE(LobbyLogHas("received 771", 60s)) << "the login answer was handled";
    }

    testing::PageServer pages_{folder_};
};

TEST_F(WebPageEndToEndTest, ThePageShowsOverBirdAndARightClickOpensNoMenu) {
    StartTableWithPage(pages_.Address("ad.html"));
    ASSERT_TRUE(pages_.Requested("GET /ad.html 200")) << pages_.Requests();
    ASSERT_TRUE(table_.WaitForPicture(SampleLeft, SampleTop, PageSquare(PageColour), 120s))
        << "the loaded page never showed over Bird";
    // The waiting notice showed the seat-change screen, which loads its own page (the players'
    // profiles that follow take the screen away again).
    EXPECT_TRUE(pages_.Requested("GET /ad.html.gamead 200")) << pages_.Requests();
    // The engine's asking for a shared OpenGL context, which the program declines on purpose,
    // is no line for the player's terminal.
    const std::string said = ReadBytes(folder_.File("client.err"));
    EXPECT_EQ(said.find("AA_ShareOpenGLContexts"), std::string::npos) << said;
    EXPECT_EQ(said.find("No suitable graphics backend"), std::string::npos) << said;

    // The page hears the right click (it changes its colour), and no menu comes up at the
    // pointer, over the page or past it. The click is repeated until the page hears one: the
    // seat-change screen may pass over the table just then, and a page that has painted may
    // still be readying its input on a loaded machine. A second click changes nothing more.
    bool heard = false;
    WaitFor([&] {
        heard = table_.Click(PageMiddleX, PageMiddleY, 3) &&
                table_.WaitForPicture(SampleLeft, SampleTop, PageSquare(ClickedColour), 5s);
        return heard;
    }, 90s);
    ASSERT_TRUE(heard) << "the page never took the right click, or a menu covers it";
    const int menu_left = static_cast<int>(PageMiddleX) + 4, menu_top = static_cast<int>(PageMiddleY) + 4;
    const auto before = table_.Grab(menu_left, menu_top, 160, 120);
    ASSERT_TRUE(before);
    // A menu would come while the page is handling the click; this is the one wait for
    // something that must not come, long beyond that.
    EXPECT_FALSE(table_.WaitForChange(menu_left, menu_top, *before, 5s, 20)) << "a menu came up";
}

// Pages are composited without OpenGL, so no GL driver is loaded and no rasteriser's threads
// run, whether the login names a page or not: at a table without one the page engine that could
// show it costs nothing, though its module is beside the program.
TEST_F(WebPageEndToEndTest, NoGraphicsDriverLoadsWithOrWithoutAPage) {
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(HOVK_CLIENT).parent_path() / "hovk-webpage.so"));
    StartTableWithPage("");
    int pid = ClientPid();
    ASSERT_GT(pid, 0) << ReadBytes(folder_.File("lobby.log"));
    // The table shows Bird: whatever start-up loads is loaded by now.
    const Picture bird = LayoutPicture("MainForm.Bird");
    ASSERT_TRUE(bird);
    const PictureData bird_sample = testing::PicturePart(*bird, SampleLeft - testing::BirdLeft, SampleTop - testing::BirdTop, SampleSize, SampleSize);
    ASSERT_TRUE(table_.WaitForPicture(SampleLeft, SampleTop, bird_sample, 60s)) << "Bird never showed";
    EXPECT_EQ(GlDriverLibraries(pid), "");
    // Helper threads that start with the table may take a while to go idle and end.
    int threads = 0;
    WaitFor([&] { return (threads = ThreadCount(pid)) <= 12; }, 60s);
    EXPECT_LE(threads, 12);
    EXPECT_EQ(pages_.Requests(), "") << "nothing asked the page server";
    EndLobby();

    StartTableWithPage(pages_.Address("ad.html"));
    pid = ClientPid();
    ASSERT_GT(pid, 0) << ReadBytes(folder_.File("lobby.log"));
    ASSERT_TRUE(table_.WaitForPicture(SampleLeft, SampleTop, PageSquare(PageColour), 120s))
        << "the loaded page never showed over Bird";
    EXPECT_EQ(GlDriverLibraries(pid), "");
}

// Each page runs in a client of its own, which must never show it. The client's word that the
// page did not load shows the page had its chance. The engine a web address starts blanks the
// whole window for a moment before that, as the window turns to drawing through OpenGL; from
// then on the square over Bird shows the table's picture and keeps it, long past the time a
// served page takes to show.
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
    const Picture bird = LayoutPicture("MainForm.Bird");
    ASSERT_TRUE(bird);
    const PictureData bird_sample = testing::PicturePart(*bird, SampleLeft - testing::BirdLeft, SampleTop - testing::BirdTop, SampleSize, SampleSize);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartTableWithPage(c.address);
        const std::string not_loaded = "hovk: web page " + c.address + ": not loaded";
        bool reported = false, shown = false;
        WaitFor([&] {
            reported = ReadBytes(folder_.File("client.err")).find(not_loaded) != std::string::npos;
            shown = table_.Likeness(SampleLeft, SampleTop, PageSquare(PageColour)) >= 0.9;
            return reported || shown;
        }, 120s);
        EXPECT_FALSE(shown) << "the page showed";
        ASSERT_TRUE(reported) << ReadBytes(folder_.File("client.err"));
        ASSERT_TRUE(table_.WaitForPicture(SampleLeft, SampleTop, bird_sample, 60s)) << "Bird never showed";
        const auto table = table_.Grab(SampleLeft, SampleTop, SampleSize, SampleSize);
        ASSERT_TRUE(table);
        // The one wait for something that must not come.
        EXPECT_FALSE(table_.WaitForChange(SampleLeft, SampleTop, *table, 10s, 20)) << "Bird was covered";
        EndLobby();
    }
    EXPECT_EQ(pages_.Requests(), "") << "nothing asked the page server";
}

}  // namespace
}  // namespace hovk
