// The whole command table: every number a server message can carry is handled, consumed
// without effect on purpose, waits for its handler, or is for the plug-in; each is decoded and
// dispatched through the real path, and the session stamp is kept from all but the reconnect
// answer.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "core/Commands.h"
#include "dispatch/Dispatch.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

struct Row {
    const char* name;
    Disposition disposition;
};

// The protocol's commands; every number not listed is for the plug-in.
const std::map<int, Row>& CommandTable() {
    using enum Disposition;
    static const std::map<int, Row> table = {
        {1, {"CmdDeal", HandlerToCome}},          {2, {"CmdDiscard", HandlerToCome}},
        {3, {"CmdSeatName", Handled}},            {4, {"CmdNewHand", Handled}},
        {5, {"CmdDrawTile", HandlerToCome}},      {6, {"CmdTurn", HandlerToCome}},
        {7, {"CmdClaim", HandlerToCome}},         {8, {"CmdNoop", Empty}},
        {9, {"CmdHandResult", HandlerToCome}},    {14, {"CmdBaoTile", HandlerToCome}},
        {15, {"CmdRevealTiles", HandlerToCome}},  {16, {"CmdTableState", Handled}},
        {17, {"CmdScoreDetail", HandlerToCome}},  {18, {"CmdLogin", Handled}},
        {19, {"CmdChat", Empty}},                 {20, {"CmdPlayerInfo", HandlerToCome}},
        {21, {"CmdPlayerLeft", HandlerToCome}},   {22, {"CmdExitNotice", HandlerToCome}},
        {23, {"CmdPlayerReady", HandlerToCome}},  {24, {"CmdKeepAlive", PluginToCome}},
        {28, {"CmdRelogin", PluginToCome}},       {29, {"CmdReloginResult", Handled}},
        {40, {"CmdWatchHand", HandlerToCome}},    {41, {"CmdWatchTable", HandlerToCome}},
        {44, {"CmdPropEvent", PluginToCome}},     {45, {"CmdPropRelay", PluginToCome}},
        {46, {"CmdBoxInfo", HandlerToCome}},      {91, {"CmdOwnCoins", HandlerToCome}},
        {92, {"CmdPlayerCoins", HandlerToCome}},
    };
    return table;
}

class CommandTableTest : public test::ClientTest {
protected:
    void SetUp() override { Start(DirectLine(test::RefusingPort())); }
};

TEST_F(CommandTableTest, EveryCommandNumberIsHandledEmptyWaitingForItsHandlerOrForThePlugin) {
    auto plugin = std::make_unique<test::RecordingPlugin>();
    test::RecordingPlugin& recorded = *plugin;
    state().PropPluginObject = std::move(plugin);
    state().PropPluginState = PluginState::Running;
    for (int command = 0; command < 256; ++command) {
        const auto row = CommandTable().find(command);
        const bool listed = row != CommandTable().end();
        SCOPED_TRACE(listed ? row->second.name : "unassigned " + std::to_string(command));
        if (listed) {
            EXPECT_STREQ(CommandName(command), row->second.name);
        }
        const Disposition expected = listed ? row->second.disposition : Disposition::PluginToCome;

        // Answers that keep the client running: the login and the reconnection accepted.
        const bool accepted = command == CmdLogin || command == CmdReloginResult;
        const std::array<uint8_t, 2> stamp_before = state().SessionStamp;
        EXPECT_EQ(DecodeAndDispatch("seat=1 stamp=" + std::to_string(command << 8 | 0x5A) + " cmd=" + std::to_string(command) +
                                    (accepted ? " p3=1" : "")),
                  expected);
        EXPECT_FALSE(ended_);
        EXPECT_TRUE(recorded.received.empty()) << "nothing is forwarded to the plug-in yet";
        if (command == CmdReloginResult) {
            EXPECT_EQ(state().SessionStamp, stamp_before);
        } else {
            EXPECT_EQ(state().SessionStamp, (std::array<uint8_t, 2>{static_cast<uint8_t>(command), 0x5A}));
        }
    }
}

}  // namespace
}  // namespace hovk
