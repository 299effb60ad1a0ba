// The stand-in lobby: the client's command line, and a whole run against a test client window.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "CommandLine.h"
#include "platform/Clock.h"
#include "platform/LobbyLink.h"
#include "support/PumpUntil.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace hovk::tools {
namespace {

using testing::ReadBytes;
using testing::ToolProcess;
using testing::WaitFor;
namespace fs = std::filesystem;

// Each case sets just the fields it is about. The rest of the expected text, such as player1,
// demo-ticket and the zeros, is what a ClientCommandLine holds when left alone.
TEST(CommandLineTest, FifteenFieldsOrFiveAndTheWatchedId) {
    ClientCommandLine direct;
    direct.server_port = 5000;
    direct.place = "Room 1";
    direct.lobby_title = "Brellwick山庄";

    ClientCommandLine socks = direct;
    socks.proxy_kind = "5";
    socks.proxy_host = "127.0.0.1";
    socks.proxy_port = 1080;
    socks.proxy_user = "ab";
    socks.proxy_password = "密码";

    ClientCommandLine custom = direct;
    custom.custom_lobby = true;
    custom.lobby_title = "My lobby";
    custom.window_caption = "My table";
    custom.props_switch = 1;
    custom.props_param = 7;

    // Copied from socks and not from direct, so the case also shows that proxy settings are left
    // out of the line once an id is watched.
    ClientCommandLine watching = socks;
    watching.watched_id = "123456";

    struct Case {
        const char* name;
        ClientCommandLine fields;
        std::string line;
    } const cases[] = {
        {"direct", direct, "player1$demo-ticket$127.0.0.1$5000$Room 1$0$$0$$$0$Brellwick山庄$$0$0$"},
        {"socks5", socks, "player1$demo-ticket$127.0.0.1$5000$Room 1$5$127.0.0.1$1080$ab$密码$0$Brellwick山庄$$0$0$"},
        {"custom lobby", custom, "player1$demo-ticket$127.0.0.1$5000$Room 1$0$$0$$$1$My lobby$My table$1$7$"},
        // No proxy fields and no closing "$": the id is all that follows the fifth "$".
        {"watching", watching, "player1$demo-ticket$127.0.0.1$5000$Room 1$123456"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildCommandLine(c.fields), c.line);
    }
}

// "$" separates the fields, so a password of "a$b" would read as two fields and push the later
// ones along by one. The builder throws instead of writing such a line.
TEST(CommandLineTest, FieldsThatWouldBreakTheLineAreRefused) {
    ClientCommandLine dollar;
    dollar.proxy_password = "a$b";
    EXPECT_THROW(BuildCommandLine(dollar), std::invalid_argument);
    for (const char* id : {"", "12a", "-5", "1 2"}) {
        SCOPED_TRACE(id);
        ClientCommandLine watching;
        watching.watched_id = id;
        EXPECT_THROW(BuildCommandLine(watching), std::invalid_argument);
    }
}

// The lobby program against a client window registered by the test, in a private directory.
class LobbySession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        // Stands in for the client: writes the line it was started with.
        const std::string fake = dir_ + "/fake-client";
        // printf '%s' with a quoted "$1" writes the argument unchanged and adds no newline, so the
        // tests can compare the file as a whole. The temporary stream closes at the end of this
        // statement, before the script can be started. Status 3 is what the tests look for later
        // as the client's own.
        std::ofstream(fake) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << dir_ << "/started\"\nexit 3\n";
        ::chmod(fake.c_str(), 0700);
    }

    // The options shared by the tests go after the test's own. The log path is the one LogHas
    // reads and the control path the one Command writes to.
    void StartLobby(std::vector<std::string> args) {
        args.insert(args.end(), {"--log", dir_ + "/log", "--no-stdin", "--control", dir_ + "/control",
                                 "--client", dir_ + "/fake-client"});
        ASSERT_TRUE(lobby_.Start(HOVK_LOBBY, args, dir_ + "/out", dir_ + "/err"));
    }
    // Polls, because another process writes the log. The whole file is searched each time, so a
    // line written before the call counts too, and the order of lines is not checked.
    bool LogHas(const std::string& text) {
        return WaitFor([&] { return ReadBytes(dir_ + "/log").find(text) != std::string::npos; });
    }
    // The stream closes on return, which flushes the line, so successive calls hand over complete
    // lines.
    void Command(const std::string& line) {
        std::ofstream control(dir_ + "/control");
        control << line << "\n";
    }

    // The order of these members matters: dir_ is read from temp_, and runtime_env_ needs dir_.
    // They are destroyed in reverse, so the lobby's process object goes before the environment
    // setting and the folder.
    testing::TempFolder temp_;
    const std::string dir_ = temp_.Path();
    testing::ScopedEnv runtime_env_{"XDG_RUNTIME_DIR", dir_};
    ToolProcess lobby_;
    SystemClock clock_;
    EventLoop loop_{clock_};
};

TEST_F(LobbySession, StartsTheClientLogsItsMessagesAndPostsOnCommand) {
    LobbyLink client(loop_);
    ASSERT_TRUE(client.RegisterWindow("hovk"));
    std::vector<uint32_t> at_client;
    client.SetWindowProc([&](WindowHandle, uint32_t m, uint32_t, uint32_t) {
        at_client.push_back(m);
        return 0;
    });

    StartLobby({"--server-port", "5000", "--socks5", "127.0.0.1:1080"});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir_ + "/started"); })) << ReadBytes(dir_ + "/err");
    // The shell creates "started" before printf fills it, so its existence is not enough. Once the
    // lobby has logged the exit status the script is over and the file can be compared.
    ASSERT_TRUE(LogHas("client ended with status 3")) << ReadBytes(dir_ + "/log");
    EXPECT_EQ(ReadBytes(dir_ + "/started"),
              "player1$demo-ticket$127.0.0.1$5000$练习桌$5$127.0.0.1$1080$$$0$Brellwick山庄$$0$0$");

    const WindowHandle lobby = client.FindWindowA("Brellwick山庄");
    ASSERT_NE(lobby, 0u);
    client.PostMessageA(lobby, 22, 0, 0);
    client.SendMessageA(lobby, WmSysCommand, ScMinimize, 0);
    EXPECT_TRUE(LogHas("received 22 LobbyMsgEnter wparam=0x0 lparam=0x0"));
    EXPECT_TRUE(LogHas("received 274 minimise wparam=0xf020 lparam=0x0"));

    // A message can be given by number or by word: busy arrives as 1125 and enter as 22.
    for (const char* post : {"post 771", "post busy", "post 1024", "post enter"}) Command(post);
    ASSERT_TRUE(testing::PumpUntil(loop_, [&] { return at_client.size() == 4; }));
    EXPECT_EQ(at_client, (std::vector<uint32_t>{771, 1125, 1024, 22}));
    EXPECT_TRUE(LogHas("posted 1125 LobbyMsgBusy to \"hovk\""));

    Command("quit");
    EXPECT_EQ(lobby_.Wait(), 0);
    EXPECT_EQ(client.FindWindowA("Brellwick山庄"), 0u) << "the lobby's window went with it";
}

TEST_F(LobbySession, APostCarriesTheParametersGivenAndRefusesBadOnes) {
    LobbyLink client(loop_);
    ASSERT_TRUE(client.RegisterWindow("hovk"));
    std::vector<std::array<uint32_t, 3>> at_client;
    client.SetWindowProc([&](WindowHandle, uint32_t m, uint32_t w, uint32_t l) {
        at_client.push_back({m, w, l});
        return 0;
    });
    StartLobby({});
    ASSERT_TRUE(LogHas("client ended"));
    // Four of these are good and three are refused: a parameter one above the 32-bit maximum, a
    // number too many, and a parameter that is not a number. A good post comes last, so its
    // arrival as the fourth message shows that the refused ones before it delivered nothing.
    for (const char* post : {"post 274 0xF020", "post 274   61728 4294967295", "post busy 7", "post 274 0x100000000",
                             "post 1 2 3 4", "post connected x", "post 22"})
        Command(post);
    ASSERT_TRUE(testing::PumpUntil(loop_, [&] { return at_client.size() == 4; }));
    // Decimal and hex mean the same: 61728 is 0xF120 and 4294967295 is 0xFFFFFFFF. Parameters left
    // out arrive as 0, and several spaces separate like one.
    EXPECT_EQ(at_client, (std::vector<std::array<uint32_t, 3>>{
                             {274, 0xF020, 0}, {274, 0xF120, 0xFFFFFFFF}, {1125, 7, 0}, {22, 0, 0}}));
    EXPECT_TRUE(LogHas("posted 274 minimise wparam=0xf020 lparam=0x0 to \"hovk\""));
    EXPECT_TRUE(LogHas("posted 274 restore wparam=0xf120 lparam=0xffffffff to \"hovk\""));
    // A post given without parameters is logged without them, although the window receives zeros.
    EXPECT_TRUE(LogHas("posted 22 LobbyMsgEnter to \"hovk\""));
    for (const char* bad : {"274 0x100000000", "1 2 3 4", "connected x"})
        EXPECT_TRUE(LogHas(std::string("post: \"") + bad + "\" is no message")) << bad;
    Command("quit");
    EXPECT_EQ(lobby_.Wait(), 0);
}

TEST_F(LobbySession, WatchingModeLineAndTheLobbyEndsWithItsClient) {
    StartLobby({"--caption", "Other lobby", "--custom-lobby", "--window-caption", "My table", "--watch", "42",
                "--exit-with-client"});
    // --exit-with-client: the fake client's status becomes the lobby's.
    EXPECT_EQ(lobby_.Wait(), 3);
    // The lobby has ended, so its files are read without polling. No port was given, hence the 0,
    // and the custom lobby's settings leave no trace because a watching line stops at the id.
    EXPECT_EQ(ReadBytes(dir_ + "/started"), "player1$demo-ticket$127.0.0.1$0$练习桌$42");
    EXPECT_NE(ReadBytes(dir_ + "/log").find("window \"Other lobby\" registered"), std::string::npos);
}

// This test registers no window. With the custom lobby options the post looks for "My table"
// instead of "hovk", and "connected" is already resolved to 771 when the search fails.
TEST_F(LobbySession, APostWithoutAClientWindowSaysSo) {
    StartLobby({"--custom-lobby", "--window-caption", "My table"});
    ASSERT_TRUE(LogHas("client ended"));
    Command("post connected");
    Command("post nonsense");
    EXPECT_TRUE(LogHas("post 771: no window \"My table\""));
    EXPECT_TRUE(LogHas("post: \"nonsense\" is no message"));
    // Neither failed post ends the lobby or changes its exit status.
    Command("quit");
    EXPECT_EQ(lobby_.Wait(), 0);
}

}  // namespace
}  // namespace hovk::tools
