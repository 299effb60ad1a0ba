// The command lines of the loopback servers among the tools: a port, a host or a number that is
// not one ends the program with status 2 and says which option, before anything listens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/ToolProcess.h"

namespace hovk::tools {
namespace {

using testing::ReadBytes;

// Every case gets a fresh folder and a fresh process, so output left by one case cannot satisfy
// the checks of the next.
TEST(ServerCommandLine, ABadValueEndsTheProgramAndNamesTheOption) {
    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> args;
        const char* says;
    };
    const std::string script = std::string(HOVK_SCRIPTS_DIR) + "/demo-login.script";
    // The bad ports fail in different ways: 70000 lies above 65535, 12abc starts as a number but
    // does not end as one, and -1 lies below zero. The time-out text stops after "from 0 to", so
    // its upper limit is not pinned here.
    const Case cases[] = {
        {"table server, a port past 65535", HOVK_TABLE_SERVER, {"--port", "70000", script},
         "table-server: --port wants a number from 0 to 65535, not \"70000\""},
        {"table server, a port with letters after it", HOVK_TABLE_SERVER, {"--port", "12abc", script},
         "table-server: --port wants a number from 0 to 65535, not \"12abc\""},
        {"table server, a negative time-out", HOVK_TABLE_SERVER, {"--timeout", "-5", script},
         "table-server: --timeout wants a number from 0 to"},
        {"table server, a host that is no address", HOVK_TABLE_SERVER, {"--host", "1.2.3", script},
         "table-server: --host wants a dotted IPv4 address, not 1.2.3"},
        {"practice table, a negative port", HOVK_PRACTICE_TABLE, {"--port", "-1"},
         "practice-table: --port wants a number from 0 to 65535, not \"-1\""},
        {"practice table, no turn time", HOVK_PRACTICE_TABLE, {"--turn-seconds", "0"},
         "practice-table: --turn-seconds wants a number from 1 to 99, not \"0\""},
        {"practice table, a host that is no address", HOVK_PRACTICE_TABLE, {"--host", "localhost"},
         "practice-table: --host wants a dotted IPv4 address, not localhost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder folder;
        std::vector<std::string> args = c.args;
        // Inserted at the front, so that a script path stays the last argument. The file lies in
        // the case's own folder, where a port written too early would show.
        args.insert(args.begin(), {"--port-file", folder.File("port")});
        testing::ToolProcess program;
        ASSERT_TRUE(program.Start(c.program, args, folder.File("out"), folder.File("err")));
        // The wait comes before the files are read: once the process has ended, its output is
        // complete.
        EXPECT_EQ(program.Wait(), 2);
        // A substring is enough, so the program may print more around the message.
        EXPECT_NE(ReadBytes(folder.File("err")).find(c.says), std::string::npos) << ReadBytes(folder.File("err"));
        EXPECT_EQ(ReadBytes(folder.File("out")), "") << "no port announced";
        EXPECT_EQ(ReadBytes(folder.File("port")), "");
    }
}

}  // namespace
}  // namespace hovk::tools
