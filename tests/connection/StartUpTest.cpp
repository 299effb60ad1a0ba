// Start-up: the window for the screen, the command line, the login message, the one-copy
// check and the start without a command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "connection/LobbyMessages.h"
#include "connection/StartUp.h"
#include "core/Commands.h"
#include "media/PictureResources.h"
#include "platform/Text.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

using test::FreshClient;
using test::Line;

// The tests feed a client one command line of fields parted by '$' and then check what came of it:
// the game state, the main window, the error output, the lobby's window or the message boxes. Each
// builds a new FreshClient, so nothing carries over between cases. Start returns true when the
// start ends the program and false when the client stays at its table, which is why most tests
// assert false before they look at anything else. ReadCommandLine alone covers the parsing, while
// RunClient with ReportProgramEnd covers a whole run down to its exit status. Queued work needs
// the fake platform's loop to be driven first.
const std::string Refused = std::to_string(test::RefusingPort());

TEST(StartUpTest, WindowAndTableTakeTheScreenOrTheFramedSize) {
    struct Case {
        const char* name;
        ScreenSize screen;
        float width_px, height_px;   // the window
        float pic_left, pic_top;     // the table, pixels
        float pic_width, pic_height;
        float scale;
        const char* background;  // the layout picture the table shows
    };
    // Width and height are chosen separately. The framed window adds 16 pixels across (8 + 1024 +
    // 8) and 28 down (20 + 768 + 8). At 1280x720 the width is therefore still framed at 1040,
    // while the height takes the whole screen and the top offset falls to 0. A screen of exactly
    // 1024x768 still gets the large layout.
    const Case cases[] = {
        {"large screen: framed window", {1280, 1024}, 1040, 796, 8, 20, 1024, 768, 1.0f, "MainForm.Pic1"},
        {"exactly the table", {1024, 768}, 1024, 768, 0, 0, 1024, 768, 1.0f, "MainForm.Pic1"},
        {"small screen", {800, 600}, 800, 600, 0, 0, 800, 600, 0.78125f, "MainForm.Pic2"},
        {"wide but low", {1280, 720}, 1040, 720, 8, 0, 1024, 720, 0.78125f, "MainForm.Pic2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start(Line({"Lee", "x", "127.0.0.1", Refused, "Room", "0"}), c.screen));
        MainWindow& main = fresh.client.Main();
        // The window measures in twips and the table of cases in pixels, so each expected value is
        // converted here.
        EXPECT_EQ(main.Width(), c.width_px * TwipsPerPixel);
        EXPECT_EQ(main.Height(), c.height_px * TwipsPerPixel);
        EXPECT_EQ(main.Pic1.Left(), c.pic_left * TwipsPerPixel);
        EXPECT_EQ(main.Pic1.Top(), c.pic_top * TwipsPerPixel);
        EXPECT_EQ(main.Pic1.Width(), c.pic_width * TwipsPerPixel);
        EXPECT_EQ(main.Pic1.Height(), c.pic_height * TwipsPerPixel);
        // There are only two scales, and both axes share one: 0.78125 is 800/1024 and also
        // 600/768. The 1280x720 case keeps it although its table is 1024x720, so the scale comes
        // from the chosen layout and not from the table's real size.
        EXPECT_EQ(fresh.client.state.ScaleX, c.scale);
        EXPECT_EQ(fresh.client.state.ScaleY, c.scale);
        // Checked first, because two empty pictures would compare equal on the next line.
        ASSERT_TRUE(main.Pic1.GetPicture());
        EXPECT_EQ(main.Pic1.GetPicture(), LayoutPicture(c.background));
        EXPECT_TRUE(main.Visible());
    }
}

// A line with all fifteen fields filled, so that a field read from its neighbour's place shows up.
// The blanks around the whole line must not reach the first field, hence the exact "Lee" below.
TEST(StartUpTest, CommandLineFields) {
    FreshClient fresh;
    ASSERT_FALSE(fresh.Start(
        "  " + Line({"Lee", "secret", "10.0.0.7", "5000", "Room 1", "0", "proxy", "1080", "张三", "密码", "0", "Brellwick山庄",
                     "Caption", "1", "7"}) + "  "));
    const GameState& s = fresh.client.state;
    EXPECT_EQ(s.SpectatorMode, False);
    EXPECT_EQ(s.UserName, "Lee");
    // Seat 0 is the player's own seat and takes the same name as UserName.
    EXPECT_EQ(s.SeatHands[0].AccountName, "Lee");
    EXPECT_EQ(s.LoginCredential, "secret");
    EXPECT_EQ(s.ServerHost, "10.0.0.7");
    EXPECT_EQ(s.ServerPort, 5000);
    EXPECT_EQ(fresh.client.Main().Location.Caption(), "Room 1");
    EXPECT_EQ(s.ProxyKind, ProxyKindDirect);
    EXPECT_EQ(s.ProxyHost, "proxy");
    EXPECT_EQ(s.ProxyPort, 1080);
    EXPECT_EQ(s.ProxyUser, "张三");
    // The length counts bytes after conversion: two characters at two bytes each give 4, where the
    // UTF-8 text would give 6.
    EXPECT_EQ(s.ProxyUserLength, 4) << "GBK bytes";
    EXPECT_EQ(s.ProxyPasswordLength, 4);
    EXPECT_EQ(s.CustomLobbyMode, False);
    EXPECT_EQ(s.PropsSwitch, 1);
    EXPECT_EQ(s.PropsParam, 7);
    EXPECT_EQ(s.LobbyTitle, "Brellwick山庄");
    // 10 is the turn limit outside a custom lobby; with field 11 set to 1 it is 8.
    EXPECT_EQ(s.TurnTimeLimit, 10);
    // Field 13 says "Caption" but does not count here, because field 11 is 0. The window keeps its
    // own caption.
    EXPECT_EQ(fresh.client.Main().Caption(), "hovk");
    EXPECT_TRUE(s.LoginPending) << "connecting directly";
    EXPECT_TRUE(fresh.client.Main().TimerBong.Enabled());
    EXPECT_EQ(fresh.client.Main().Sysmsg(0).List(0), "正在连接服务器...");
}

// Field 11 is 1, which makes fields 12 and 13 count: the lobby's title and the game's own caption.
// The fake lobby is created under the same title as field 12, since the start has to find its
// window.
TEST(StartUpTest, CustomLobbyKeepsItsTitleAndCaptionAndShortensTheTurn) {
    FreshClient fresh("我的大厅");
    ASSERT_FALSE(fresh.Start(Line({"Lee", "x", "127.0.0.1", Refused, "Room", "0", "", "0", "", "", "1", "我的大厅",
                                   "我的游戏", "0", "0"})));
    EXPECT_EQ(fresh.client.state.CustomLobbyMode, True);
    EXPECT_EQ(fresh.client.state.LobbyTitle, "我的大厅");
    EXPECT_EQ(fresh.client.Main().Caption(), "我的游戏");
    EXPECT_EQ(fresh.client.state.TurnTimeLimit, 8);
    EXPECT_TRUE(fresh.client.lobby_link.FindWindowA("我的游戏")) << "registered under its caption";
    // The commands to the lobby's window are only recorded once the loop has run, so this comes
    // before the check.
    fresh.platform.loop().DoEvents();
    EXPECT_EQ(fresh.lobby.system_commands, (std::vector<uint32_t>{ScRestore, ScMinimize}))
        << "the lobby by field 12, restored and then minimised by the table's first showing";
}

// The same line shape with field 11 at 0. Field 12 still finds the lobby window for the restore
// and minimise, but LobbyTitle does not keep it and field 13 has no effect on the caption.
TEST(StartUpTest, OutsideACustomLobbyField12IsUsedOnceAndThenThePlatformsLobby) {
    FreshClient fresh("Field12");
    ASSERT_FALSE(fresh.Start(Line({"Lee", "x", "127.0.0.1", Refused, "Room", "0", "", "0", "", "", "0", "Field12",
                                   "Ignored", "0", "0"})));
    fresh.platform.loop().DoEvents();
    EXPECT_EQ(fresh.lobby.system_commands, (std::vector<uint32_t>{ScRestore, ScMinimize}))
        << "restored, then minimised by the table's first showing";
    EXPECT_EQ(fresh.client.state.LobbyTitle, "Brellwick山庄");
    EXPECT_EQ(fresh.client.Main().Caption(), "hovk");
}

// Field 11 is 1 and field 12 names a window that does not exist. A custom lobby has no other title
// to fall back on, so Start returns true.
TEST(StartUpTest, CustomLobbyWithoutItsWindowEndsTheStart) {
    FreshClient fresh;
    EXPECT_TRUE(fresh.Start(Line({"Lee", "x", "127.0.0.1", Refused, "Room", "0", "", "0", "", "", "1", "Gone", "", "0", "0"})));
}

// A watching line is joined by hand here and stops after six fields. The sixth, which is the proxy
// kind in a playing line, is then the id of the watched player.
TEST(StartUpTest, WatchingLineReadsTheWatchedPlayerAndConnectsDirectly) {
    FreshClient fresh;
    ASSERT_FALSE(fresh.Start("Lee$x$127.0.0.1$" + Refused + "$Room 2$9876543"));
    const GameState& s = fresh.client.state;
    EXPECT_EQ(s.SpectatorMode, True);
    // The id is held as a double, so it is compared with a floating-point literal.
    EXPECT_EQ(s.PlayerProfiles[0].UserId, 9876543.0);
    EXPECT_EQ(s.ProxyKind, ProxyKindDirect) << "the id is not a proxy kind";
    EXPECT_TRUE(s.LoginPending);
    EXPECT_EQ(fresh.client.Main().Location.Caption(), "Room 2");
}

// The id goes into a double, so text that parses to infinity or NaN needs its own rule. "1e999"
// overflows a double and must give 0, as must the words "nan" and "inf". A NaN left in place would
// never equal any id, not even itself.
TEST(StartUpTest, WatchedIdThatIsNoFiniteNumberReadsAsZero) {
    struct Case {
        const char* name;
        std::string id_text;
        double id;
    };
    const Case cases[] = {
        {"blanks before the number", " 42", 42},
        {"not a number", "abc", 0},
        {"beyond every number", "1e999", 0},
        {"not a number by name", "nan", 0},
        {"infinity by name", "inf", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start("Lee$x$127.0.0.1$" + Refused + "$Room 2$" + c.id_text));
        EXPECT_EQ(fresh.client.state.SpectatorMode, True);
        EXPECT_EQ(fresh.client.state.PlayerProfiles[0].UserId, c.id);
    }
}

// An out-of-range number must not be wrapped into 16 bits: 99999 would become 34463 and -70000
// would become -4464. The port reads as 0 and the kind as unreadable instead. Blanks around a
// number are allowed.
TEST(StartUpTest, MalformedFieldsGetSafeValues) {
    struct Case {
        const char* name;
        std::string line;
        int16_t port, proxy_kind;
        Flag custom;
    };
    // A kind that is a proper number is kept as read even when it has no meaning for connecting,
    // like 9 and 7 here. Field 11 switches the custom lobby on for 1 alone, so "2" leaves it off.
    const Case cases[] = {
        {"not a number", Line({"Lee", "x", "127.0.0.1", "abc", "R", "zero"}), 0, ProxyKindUnreadable, False},
        {"beyond 16 bits", Line({"Lee", "x", "127.0.0.1", "99999", "R", "-70000"}), 0, ProxyKindUnreadable, False},
        {"blanks around a number", Line({"Lee", "x", "127.0.0.1", " 42 ", "R", " 9 "}), 42, 9, False},
        {"fewer than fifteen fields", "Lee$x$", 0, ProxyKindUnreadable, False},
        {"custom lobby needs exactly 1", Line({"Lee", "x", "h", "1", "R", "7", "", "", "", "", "2"}), 1, 7, False},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start(c.line));
        EXPECT_EQ(fresh.client.state.ServerPort, c.port);
        EXPECT_EQ(fresh.client.state.ProxyKind, c.proxy_kind);
        EXPECT_EQ(fresh.client.state.CustomLobbyMode, c.custom);
        // Only kinds 0 and 5 open a connection, so for the others no login may be left waiting.
        if (c.proxy_kind != 0 && c.proxy_kind != 5) {
            EXPECT_FALSE(fresh.client.state.LoginPending) << "no connection";
        }
    }
}

// The proxy kind decides where the client connects: only exactly 0 goes straight to the game
// server, only exactly 5 through the proxy; anything else connects nowhere and says so.
TEST(StartUpTest, TheProxyKindIsReadExactly) {
    struct Case {
        const char* field;
        int16_t kind;
    };
    // The field must be a whole decimal number once its blanks are gone. "00" is therefore still
    // 0, while "5.0", "5x" and "0x5" are unreadable and not 5. "7" is readable and keeps its
    // value, yet connects nowhere.
    const Case cases[] = {
        {"0", ProxyKindDirect},     {" 0 ", ProxyKindDirect},       {"00", ProxyKindDirect},
        {"5", ProxyKindSocks5},     {" 5", ProxyKindSocks5},        {"5.0", ProxyKindUnreadable},
        {"5x", ProxyKindUnreadable}, {"socks5", ProxyKindUnreadable}, {"0x5", ProxyKindUnreadable},
        {"", ProxyKindUnreadable},  {"0.0", ProxyKindUnreadable},   {"7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.field + "\"");
        FreshClient fresh;
        ::testing::internal::CaptureStderr();
        // Only the parsing runs here, without a start, so the captured text holds nothing else.
        // Both ports are valid, which keeps port complaints out of the line count below.
        ReadCommandLine(fresh.client, Line({"Lee", "x", "127.0.0.1", Refused, "R", c.field, "127.0.0.1", Refused}));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(fresh.client.state.ProxyKind, c.kind);
        const bool connects = c.kind == ProxyKindDirect || c.kind == ProxyKindSocks5;
        EXPECT_EQ(said.find("no connection is opened") != std::string::npos, !connects) << said;
        // Counting line ends proves that the notice comes once, and that a usable kind prints
        // nothing at all.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), connects ? 0 : 1) << said;
    }
    // And the start opens nothing for such a kind.
    FreshClient fresh;
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(fresh.Start(Line({"Lee", "x", "127.0.0.1", Refused, "R", "5.0", "127.0.0.1", Refused})));
    ::testing::internal::GetCapturedStderr();
    // The closed socket, the absent login and the stopped timer together show that no connection
    // attempt was begun.
    EXPECT_EQ(fresh.client.Main().Winsock1.State(), SocketState::Closed);
    EXPECT_FALSE(fresh.client.state.LoginPending);
    EXPECT_FALSE(fresh.client.Main().TimerBong.Enabled());
}

// Every TCP port reads as itself, the upper half too; a port the connection needs that is
// not one is said once, naming its field, and reads as 0.
TEST(StartUpTest, PortsAreReadFrom1To65535AndAnythingElseIsSaid) {
    struct Case {
        const char* field;
        uint16_t port;  // 0: not a port
    };
    // 32767 and 32768 stand on either side of the signed 16-bit limit, where a signed reading
    // would turn 32768 into -32768. 65535 and 65536 do the same for the unsigned limit, and 0
    // counts as no port.
    const Case cases[] = {
        {"1", 1},     {"32767", 32767}, {"32768", 32768}, {"40000", 40000}, {"65535", 65535},
        {" 5000 ", 5000}, {"0", 0},     {"-1", 0},         {"65536", 0},     {"abc", 0},     {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.field + "\"");
        FreshClient fresh;
        ::testing::internal::CaptureStderr();
        // The same text stands in both port fields, and kind 5 needs both ports. One bad value
        // must therefore give two messages, the server's first.
        ReadCommandLine(fresh.client, Line({"Lee", "x", "127.0.0.1", c.field, "R", "5", "127.0.0.1", c.field}));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(fresh.client.state.ServerPort, c.port);
        EXPECT_EQ(fresh.client.state.ProxyPort, c.port);
        const std::string server_line = std::string("hovk: the server port \"") + c.field + "\" is not a port from 1 to 65535\n";
        const std::string proxy_line = std::string("hovk: the proxy port \"") + c.field + "\" is not a port from 1 to 65535\n";
        EXPECT_EQ(said, c.port ? "" : server_line + proxy_line);
    }
    // Only the ports of the connection the line opens are said: a direct line's proxy port is
    // usually 0, and a line that opens no connection needs none.
    for (const std::string& line : {Line({"Lee", "x", "127.0.0.1", "40000", "R", "0", "", "0"}),
                                    Line({"Lee", "x", "127.0.0.1", "0", "R", "7", "", "0"})}) {
        SCOPED_TRACE(line);
        FreshClient fresh;
        ::testing::internal::CaptureStderr();
        ReadCommandLine(fresh.client, line);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The text is searched and not compared with an empty string, because the line with kind 7
        // still prints its notice that no connection is opened.
        EXPECT_EQ(said.find("port"), std::string::npos) << said;
    }
}

// A lobby that writes the command line in GBK: the field is quoted as the user can read it,
// its bytes that are not UTF-8 written as their codes, so that the line is UTF-8 like every
// other.
TEST(StartUpTest, AGbkPortFieldIsSaidInUtf8) {
    // The last literal below is written in two pieces because a \x escape takes in every hex digit
    // that follows it. "\xCB0" would be one oversized character and not the byte CB followed by
    // the digit 0.
    FreshClient fresh;
    ::testing::internal::CaptureStderr();
    // "80国" and "10八0", 国 B9 FA and 八 B0 CB in GBK.
    ReadCommandLine(fresh.client, Line({"Lee", "x", "127.0.0.1", "80\xB9\xFA", "R", "5", "127.0.0.1", "10\xB0\xCB" "0"}));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "hovk: the server port \"80\\xB9\\xFA\" is not a port from 1 to 65535\n"
              "hovk: the proxy port \"10\\xB0\\xCB0\" is not a port from 1 to 65535\n");
    // The cast matters where char is signed: a raw byte such as B9 would be negative there, pass
    // as less than 0x80 and hide the failure.
    EXPECT_TRUE(std::all_of(said.begin(), said.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << said;
}

// A server port that is not one leaves the client as a failed connection does: at its table,
// with no socket, said once and not again at the lobby's next order to connect.
TEST(StartUpTest, AServerPortThatIsNotOneConnectsNowhereAndIsSaidOnce) {
    FreshClient fresh;
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(fresh.Start(Line({"Lee", "x", "127.0.0.1", "abc", "R", "0"})));
    fresh.platform.loop().AdvanceBy(1000);
    // The order enables the Start button, which it finds disabled here.
    fresh.client.state.BarButtonDisabled[BarStart] = True;
    // The order is addressed to the window by its caption, which is "hovk" outside a custom lobby.
    fresh.lobby.Post("hovk", LobbyMsgEnter);
    // The button flag was set by hand just before, so its clearing shows that the order really
    // arrived. Without this wait, silence on the error output could just mean that nothing had
    // been delivered yet.
    ASSERT_TRUE(fresh.Deliver([&] { return fresh.client.state.BarButtonDisabled[BarStart] == False; })) << "the order taken";
    fresh.platform.loop().AdvanceBy(1000);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The whole output is compared, so a second complaint after the lobby's order would fail the
    // test.
    EXPECT_EQ(said, "hovk: the server port \"abc\" is not a port from 1 to 65535\n");
    EXPECT_EQ(fresh.client.Main().Winsock1.State(), SocketState::Closed);
    EXPECT_TRUE(fresh.client.state.LoginPending) << "waiting, as after a failed connect";
    EXPECT_TRUE(fresh.client.Main().Visible());
}

// Every end but the player's close of the window says why and leaves with a status other
// than 0; the close itself is silent and leaves with 0.
TEST(StartUpTest, AnAbnormalEndSaysWhyAndTheNormalCloseDoesNot) {
    {
        FreshClient fresh;
        fresh.platform.command_line = "";
        // The run finishes before capturing begins, so the captured text is only what
        // ReportProgramEnd writes.
        const ProgramEnd end = RunClient(fresh.client);
        ::testing::internal::CaptureStderr();
        EXPECT_NE(ReportProgramEnd(end), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "hovk: started without a command line\n");
    }
    {
        FreshClient fresh;
        fresh.platform.command_line = Line({"Lee", "x", "127.0.0.1", Refused, "R", "0"});
        // The close is queued before RunClient because that call does not return until the program
        // ends; the loop picks the action up while it runs.
        fresh.platform.loop().Post([&] {
            bool cancel = false;
            fresh.client.Main().OnQueryUnload(cancel);
        });
        const ProgramEnd end = RunClient(fresh.client);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ReportProgramEnd(end), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    {
        // A run-time error that reaches the loop is an abnormal end too.
        FreshClient fresh;
        fresh.platform.command_line = Line({"Lee", "x", "127.0.0.1", Refused, "R", "0"});
        // The exception is thrown inside the loop. RunClient must turn it into a ProgramEnd and
        // not let it escape, and the reason puts the number before the text.
        fresh.platform.loop().Post([] { throw RuntimeError("Subscript out of range", 9); });
        const ProgramEnd end = RunClient(fresh.client);
        EXPECT_EQ(end.exit_code, 1);
        EXPECT_EQ(end.reason, "run-time error 9: Subscript out of range");
    }
}

// The name occupies bytes 16 to 31 and the credential starts at byte 32 with room for 240 bytes.
// Both are cut by GBK bytes and not by characters, so the limits depend on the text.
TEST(StartUpTest, LoginMessageCarriesNameAndCredentialInTheirFields) {
    struct Case {
        const char* name;
        std::string user, credential;
        std::string name_bytes, credential_bytes;  // GBK, as they stand in the message
    };
    const std::string long_credential(300, 'k');
    // Fifteen letters and one two-byte character make 17 bytes. Cutting at 16 would leave half a
    // character, so it is dropped whole and 15 bytes remain. Nine Chinese characters are 18 bytes,
    // of which eight fit exactly. A character with no GBK form becomes a single '?'.
    const Case cases[] = {
        {"abc", "abc", "pw", "abc", "pw"},
        {"a name of 20 letters is cut to 16", std::string(20, 'n'), "pw", std::string(16, 'n'), "pw"},
        {"a credential is cut to 240", "abc", long_credential, "abc", std::string(240, 'k')},
        {"a two-byte character is not split", "abcdefghijklmno张", "pw", "abcdefghijklmno", "pw"},
        {"GBK name", "张三", "pw", Utf8ToGbk("张三"), "pw"},
        {"eight characters fill the field", "一二三四五六七八九", "pw", Utf8ToGbk("一二三四五六七八"), "pw"},
        {"a character GBK lacks", "a😀b", "pw", "a?b", "pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshClient fresh;
        ASSERT_FALSE(fresh.Start(Line({c.user, c.credential, "127.0.0.1", Refused, "R", "0"})));
        const WireMessage& login = fresh.client.state.LoginMessage;
        // The message starts as all zeros and is compared whole, so unused bytes in both fields
        // and everywhere else must be zero too.
        WireMessage expected{};
        expected[3] = CmdLogin;
        expected[14] = 1;
        std::copy(c.name_bytes.begin(), c.name_bytes.end(), expected.begin() + 16);
        std::copy(c.credential_bytes.begin(), c.credential_bytes.end(), expected.begin() + 32);
        EXPECT_EQ(login, expected);
        // The own account is the name the login carries, so the seat names find it.
        EXPECT_EQ(fresh.client.state.UserName, GbkToUtf8(c.name_bytes));
        // Both names are the shortened and converted ones: the 20-letter name is held as 16
        // letters, and the one with the emoji as "a?b".
        EXPECT_EQ(fresh.client.state.SeatHands[0].AccountName, GbkToUtf8(c.name_bytes));
    }
}

// The limit counts characters, not bytes. Ten Chinese characters take 30 bytes in UTF-8 and still
// keep the full size; the eleventh costs 2 points on either layout.
TEST(StartUpTest, PlaceTextShrinksPastTenCharactersAndOnTheSmallLayout) {
    auto size_for = [](const std::string& place, ScreenSize screen) {
        FreshClient fresh;
        fresh.Start(Line({"Lee", "x", "127.0.0.1", Refused, place, "0"}), screen);
        return fresh.client.Main().Location.Font().size;
    };
    // The large layout's size is measured and not written down, so the next check holds only the
    // difference. The small layout's sizes, 10 and 8, are fixed.
    const float full = size_for("0123456789", {1280, 1024});
    EXPECT_EQ(size_for("0123456789a", {1280, 1024}), full - 2);
    EXPECT_EQ(size_for("一二三四五六七八九十", {800, 600}), 10);
    EXPECT_EQ(size_for("一二三四五六七八九十一", {800, 600}), 8);
}

// A line of blanks counts as no command line. The start shows one warning and ends.
TEST(StartUpTest, WithoutACommandLineTheGameSaysItStartsFromTheLobby) {
    FreshClient fresh;
    EXPECT_TRUE(fresh.Start("   "));
    // Asserted, because the lines after it index the first box.
    ASSERT_EQ(fresh.platform.message_boxes.size(), 1u);
    EXPECT_EQ(fresh.platform.message_boxes[0].text, "本游戏需从游戏大厅中启动！");
    EXPECT_EQ(fresh.platform.message_boxes[0].title, "警告");
}

TEST(StartUpTest, ASecondCopyForTheSameUserEndsAndLeavesTheFirstCopysFilesAlone) {
    FreshClient fresh;
    RunningCopyLock first;
    // The first copy is played by a lock held in this same process, in the directory that the
    // client's own lobby link uses. It must be taken before Start and live until after it, or the
    // client would find itself to be the only copy.
    ASSERT_TRUE(first.Acquire(fresh.client.lobby_link.Directory()));
    // Beside the program: the first copy's history and a rewrite of it under way.
    testing::TempFolder program;
    // Set before the start, so that anything the second copy did to files beside the program would
    // land in this folder.
    fresh.platform.program_folder = program.Path();
    // The rewrite holds the history and the beginning of a second record, so the two files differ
    // and a swap of one for the other would be noticed.
    const std::string history = "[juNum:1]\r\nname( 0 )=a\r\n", rewrite = history + "[juNum:2]\r\n";
    testing::WriteBytes(program.File("info.bw"), history);
    testing::WriteBytes(program.File(".info.bw.AbC123"), rewrite);

    EXPECT_TRUE(fresh.Start(Line({"Lee", "x", "127.0.0.1", Refused, "R", "0"})));
    ASSERT_EQ(fresh.platform.message_boxes.size(), 1u);
    EXPECT_EQ(fresh.platform.message_boxes[0].text, "Varnholt游戏已经运行！");
    EXPECT_EQ(fresh.platform.message_boxes[0].title, "警告");
    EXPECT_FALSE(fresh.client.Main().Visible());
    // Compared byte for byte: the second copy must end before it touches either file. The last
    // check adds that no numbered file has appeared next to the history.
    EXPECT_EQ(testing::ReadBytes(program.File("info.bw")), history);
    EXPECT_EQ(testing::ReadBytes(program.File(".info.bw.AbC123")), rewrite);
    EXPECT_FALSE(std::filesystem::exists(program.File("info.bw.1")));
}

}  // namespace
}  // namespace hovk
