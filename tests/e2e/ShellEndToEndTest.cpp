// The staged client's button bar and its two small dialogs on an X display of the test's own,
// clicked as a person would: the script checks every byte the client sends, the lobby's log
// what the lobby was told, the recording opener what the desktop was asked to open.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Microsocks.h"
#include "XTableTest.h"
#include "media/PictureResources.h"
#ifdef HOVK_PAGE_SERVER
#include "PageServer.h"
#endif

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::CaseScript;
using testing::CommandOutput;
using testing::ReadBytes;
using testing::WaitFor;
using testing::XTable;

// The bar buttons' middles and the chat box, in design pixels of the table.
struct Point {
    double x, y;
};
constexpr Point SendButton{573 + 24, 730 + 15};
constexpr Point StartButton{718 + 27, 699 + 15};
constexpr Point RulesButton{788 + 27, 731 + 15};
constexpr Point QuitButton{858 + 27, 731 + 15};
constexpr int ChatLeft = 318, ChatTop = 729, ChatWidth = 244, ChatHeight = 18;
// The left and right seats' ready marks, and the seat-change picture left of the caption drawn
// over it.
constexpr int LeftReadyX = 60, RightReadyX = 900, ReadyY = 320;
constexpr int ShuffleX = 136, ShuffleY = 520, ShuffleClearWidth = 14;

// Both dialogs are titled "退出", the quit dialog 320 x 180, the notice 319 x 180; their buttons,
// in pixels of the dialog.
constexpr int QuitWidth = 320, NoticeWidth = 319, DialogHeight = 180;
constexpr Point QuitOk{48 + 35, 112 + 14}, QuitCancel{184 + 35, 112 + 14};
constexpr Point NoticeCancel{180 + 35, 124 + 15};

const std::string RestoreToLobby = "received 274 restore wparam=0xf120";

// The left columns of a picture, which no caption covers.
PictureData LeftColumns(const Picture& picture, int columns) {
    PictureData part;
    part.width = columns;
    part.height = picture->height;
    for (int row = 0; row < picture->height; ++row)
        for (int column = 0; column < columns; ++column) part.pixels.push_back(picture->At(column, row));
    return part;
}

class ShellEndToEndTest : public testing::XTableTest {
protected:
    void StartTable(const std::string& script, const std::vector<std::string>& sets = {}) {
        XTableTest::StartTable(CaseScript(script), sets);
        window_ = table_.MainWindow();
    }

    std::string Record() const { return ReadBytes(folder_.File("record")); }
    int LobbyRestores() const { return Count(ReadBytes(folder_.File("lobby.log")), RestoreToLobby); }

    // A visible window of the client with this title; where it lies.
    std::optional<XTable::Geometry> Titled(const std::string& title) const {
        const auto ids = CommandOutput("DISPLAY=" + display_ + " xdotool search --onlyvisible --name '^" + title +
                                       "$' 2>/dev/null");
        if (!ids || ids->empty()) return std::nullopt;
        const std::string id = ids->substr(0, ids->find('\n'));
        const auto shell = CommandOutput("DISPLAY=" + display_ + " xdotool getwindowgeometry --shell " + id);
        if (!shell) return std::nullopt;
        auto value = [&](const std::string& key) {
            const size_t at = shell->find(key + "=");
            return at == std::string::npos ? -1 : std::atoi(shell->c_str() + at + key.size() + 1);
        };
        return XTable::Geometry{std::atol(id.c_str()), value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
    }
    std::optional<XTable::Geometry> WaitForDialog() const {
        std::optional<XTable::Geometry> dialog;
        WaitFor([&] { return (dialog = Titled("退出")).has_value(); }, 60s, 200ms);
        return dialog;
    }
    bool WaitForNoDialog() const {
        return WaitFor([&] { return !Titled("退出").has_value(); }, 60s, 200ms);
    }
    // A click at a point of a dialog.
    bool ClickIn(const XTable::Geometry& dialog, Point at) const {
        return table_.Click(dialog.x + at.x - window_.x - XTable::TableLeft, dialog.y + at.y - window_.y - XTable::TableTop);
    }
    // The dialog lies in the middle of the main window.
    void ExpectCentred(const XTable::Geometry& dialog, int width) const {
        EXPECT_EQ(dialog.width, width);
        EXPECT_EQ(dialog.height, DialogHeight);
        EXPECT_NEAR(dialog.x, window_.x + (XTable::WindowWidth - width) / 2, 1);
        EXPECT_NEAR(dialog.y, window_.y + (XTable::WindowHeight - DialogHeight) / 2, 1);
    }

    // Puts the caret into the chat box and types `text` there.
    // The window takes the keys when it first shows, so the box may show its caret before the
    // click; the typed text is what shows that the click put it there.
    void TypeIntoChat(const std::string& text) {
        const auto before = table_.Grab(ChatLeft, ChatTop, ChatWidth, ChatHeight);
        ASSERT_TRUE(before);
        ASSERT_TRUE(table_.Click(ChatLeft + ChatWidth / 2.0, ChatTop + ChatHeight / 2.0));
        ASSERT_TRUE(table_.Type(text));
        ASSERT_TRUE(table_.WaitForChange(ChatLeft, ChatTop, *before, 30s)) << "the text shows in the box";
    }

    bool Press(Point button) const { return table_.Click(button.x, button.y); }

    XTable::Geometry window_;
};

// Start after the seat change was announced: the ready message still carries the own seat's
// bit and the seat-change screen shows, with its page where the build loads pages; Start again
// sends nothing; the rules page opens.
TEST_F(ShellEndToEndTest, StartSendsTheReadyMessageOnceAndRulesOpensThePage) {
#ifdef HOVK_PAGE_SERVER
    testing::PageServer pages(folder_);
    ASSERT_TRUE(pages.Start()) << pages.Errors();
    StartTable("shell-bar.script", {"PAGE=" + pages.Address("ad.html")});
    // The page engine blanks the window for a moment as it starts: once the login's page shows
    // over Bird the window is drawn again and takes clicks.
    ASSERT_TRUE(table_.WaitForPicture(testing::PageSampleLeft, testing::PageSampleTop,
                                      testing::PageSquare(testing::PageColour), 120s))
        << pages.Requests();
#else
    StartTable("shell-bar.script");
#endif
    const Picture ready_mark = LayoutPicture("MainForm.OK(0)");
    ASSERT_TRUE(ready_mark);
    ASSERT_TRUE(table_.WaitForPicture(LeftReadyX, ReadyY, *ready_mark, 90s))
        << "the left seat's ready mark, after the seat change was announced\n" << Record();
#ifdef HOVK_PAGE_SERVER
    // The notice only announced the change: its screen, and the screen's page, wait for Start.
    EXPECT_EQ(pages.Requests().find("/ad.html.gamead"), std::string::npos) << pages.Requests();
#endif

    ASSERT_TRUE(Press(StartButton));
    ASSERT_TRUE(RecordHas("note: ready", 60s)) << Record();
    const Picture shuffle = LayoutPicture("MainForm.ImgShuffle");
    ASSERT_TRUE(shuffle);
    EXPECT_TRUE(table_.WaitForPicture(ShuffleX, ShuffleY, LeftColumns(shuffle, ShuffleClearWidth), 30s))
        << "the seat-change screen";
#ifdef HOVK_PAGE_SERVER
    EXPECT_TRUE(pages.Requested("GET /ad.html.gamead 200")) << pages.Requests();
#endif

    ASSERT_TRUE(Press(StartButton));
    ASSERT_TRUE(Press(RulesButton));
    // The page's request comes after the second press: that press has been handled.
    EXPECT_TRUE(Opened("http://127.0.0.1/gameinfo/hovk/index.php")) << OpenedAddresses();
    Lobby("post connected");
    ExpectScriptPassed(120s);
    EXPECT_EQ(OpenedAddresses(), "http://127.0.0.1/gameinfo/hovk/index.php\n");
}

// Each press of Send sends the box's line, the second however soon after the first.
TEST_F(ShellEndToEndTest, SendSendsTheChatLineAtEachPress) {
    StartTable("shell-send.script");
    const Picture ready_mark = LayoutPicture("MainForm.OK(0)");
    ASSERT_TRUE(ready_mark);
    ASSERT_TRUE(table_.WaitForPicture(RightReadyX, ReadyY, *ready_mark, 90s)) << "seated\n" << Record();
    size_t lines = 0;
    for (const char* line : {"one", "two"}) {
        SCOPED_TRACE(line);
        TypeIntoChat(line);
        ASSERT_TRUE(Press(SendButton));
        ++lines;
        ASSERT_TRUE(WaitFor([&] { return testing::RecordTimes(Record(), 'C', {" cmd=19 "}).size() >= lines; }, 60s))
            << Record();
    }
    ExpectScriptPassed(120s);
}

// The quit dialog, from the bar's Quit button or the frame's close glyph: Cancel sends
// nothing; OK sends the leave message as the last frame, closes the connection and gives the
// screen back to the lobby, and the client goes on to the lobby's next order.
TEST_F(ShellEndToEndTest, TheQuitDialogLeavesOnlyOnOk) {
    // The close glyph's middle, on the frame's caption bar above the table.
    constexpr Point CloseGlyph{1011 + 8, -18 + 8};
    struct Case {
        const char* name;
        Point opener;
    } const cases[] = {{"the Quit button", QuitButton}, {"the close glyph", CloseGlyph}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartTable("shell-quit.script");
        const Picture ready_mark = LayoutPicture("MainForm.OK(0)");
        ASSERT_TRUE(ready_mark);
        ASSERT_TRUE(table_.WaitForPicture(RightReadyX, ReadyY, *ready_mark, 90s)) << "seated\n" << Record();

        ASSERT_TRUE(Press(c.opener));
        auto dialog = WaitForDialog();
        ASSERT_TRUE(dialog) << "no quit dialog";
        ExpectCentred(*dialog, QuitWidth);
        ASSERT_TRUE(ClickIn(*dialog, QuitCancel));
        ASSERT_TRUE(WaitForNoDialog()) << "Cancel closes the dialog";

        const int restores = LobbyRestores();
        ASSERT_TRUE(Press(c.opener));
        dialog = WaitForDialog();
        ASSERT_TRUE(dialog) << "the quit dialog again";
        ASSERT_TRUE(ClickIn(*dialog, QuitOk));
        EXPECT_TRUE(LobbyLogHasTimes(RestoreToLobby, restores + 1, 60s)) << ReadBytes(folder_.File("lobby.log"));
        ASSERT_TRUE(RecordHas("note: left", 60s)) << Record();
        Lobby("post enter");
        ExpectScriptPassed(120s);
    }
}

#ifdef HOVK_MICROSOCKS
// The quit dialog's OK through a SOCKS5 proxy, at a table whose server closes the connection as
// soon as the leave message comes: the client closes its socket while the click is being
// handled, and Qt has nothing to say of it (no notifier left on the closed socket).
TEST_F(ShellEndToEndTest, TheQuitDialogThroughAProxyLeavesQuietlyWhenTheServerClosesFirst) {
    testing::Microsocks proxy;
    const int proxy_port = proxy.Start(HOVK_MICROSOCKS, folder_.File("proxy"));
    ASSERT_NE(proxy_port, 0);
    const int port = StartServer(CaseScript("quit-closed-by-the-server.script"));
    ASSERT_NE(port, 0);
    StartLobby({"--server-port", std::to_string(port), "--socks5", "127.0.0.1:" + std::to_string(proxy_port)});
    ASSERT_TRUE(table_.FindWindow(60s)) << ReadBytes(folder_.File("client.err"));
    window_ = table_.MainWindow();
    const Picture ready_mark = LayoutPicture("MainForm.OK(0)");
    ASSERT_TRUE(ready_mark);
    ASSERT_TRUE(table_.WaitForPicture(RightReadyX, ReadyY, *ready_mark, 90s)) << "seated\n" << Record();

    const int restores = LobbyRestores();
    ASSERT_TRUE(Press(QuitButton));
    const auto dialog = WaitForDialog();
    ASSERT_TRUE(dialog) << "no quit dialog";
    ASSERT_TRUE(ClickIn(*dialog, QuitOk));
    ExpectScriptPassed(120s);
    ASSERT_TRUE(LobbyLogHasTimes(RestoreToLobby, restores + 1, 60s)) << "left\n" << ReadBytes(folder_.File("lobby.log"));
    // Answered after everything of the leave.
    Lobby("post busy");
    ASSERT_TRUE(LobbyLogHas("received 1024", 60s));
    const std::string said = ReadBytes(folder_.File("client.err"));
    EXPECT_EQ(said.find("QSocketNotifier"), std::string::npos) << said;
}
#endif

// The server's notice: the client tells the server it leaves and shows the notice; after Cancel
// the client stays, and its Start button then closes the connection without a message and gives
// the screen back to the lobby.
TEST_F(ShellEndToEndTest, AfterTheNoticeCancelStaysAndStartLeaves) {
    StartTable("shell-notice.script");
    const auto dialog = WaitForDialog();
    ASSERT_TRUE(dialog) << "no notice\n" << Record();
    ExpectCentred(*dialog, NoticeWidth);
    ASSERT_TRUE(RecordHas("note: left", 60s)) << Record();

    ASSERT_TRUE(ClickIn(*dialog, NoticeCancel));
    ASSERT_TRUE(WaitForNoDialog()) << "Cancel closes the notice";
    const int restores = LobbyRestores();
    ASSERT_TRUE(Press(StartButton));
    ExpectScriptPassed(120s);
    EXPECT_TRUE(LobbyLogHasTimes(RestoreToLobby, restores + 1, 60s)) << ReadBytes(folder_.File("lobby.log"));
}

}  // namespace
}  // namespace hovk
