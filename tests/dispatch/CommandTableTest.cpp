// The whole command table: every number a server message can carry is handled, consumed
// without effect on purpose, or is for the plug-in; each is decoded and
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
        {1, {"CmdDeal", Handled}},                {2, {"CmdDiscard", Handled}},
        {3, {"CmdSeatName", Handled}},            {4, {"CmdNewHand", Handled}},
        {5, {"CmdDrawTile", Handled}},           {6, {"CmdTurn", Handled}},
        {7, {"CmdClaim", Handled}},              {8, {"CmdNoop", Empty}},
        {9, {"CmdHandResult", Handled}},          {14, {"CmdBaoTile", Handled}},
        {15, {"CmdRevealTiles", Handled}},        {16, {"CmdTableState", Handled}},
        {17, {"CmdScoreDetail", Handled}},        {18, {"CmdLogin", Handled}},
        {19, {"CmdChat", Empty}},                 {20, {"CmdPlayerInfo", Handled}},
        {21, {"CmdPlayerLeft", Handled}},         {22, {"CmdExitNotice", Handled}},
        {23, {"CmdPlayerReady", Handled}},        {24, {"CmdKeepAlive", ForPlugin}},
        {28, {"CmdRelogin", ForPlugin}},       {29, {"CmdReloginResult", Handled}},
        {40, {"CmdWatchHand", Handled}},          {41, {"CmdWatchTable", Handled}},
        {44, {"CmdPropEvent", ForPlugin}},        {45, {"CmdPropRelay", ForPlugin}},
        {46, {"CmdBoxInfo", Handled}},      {91, {"CmdOwnCoins", Handled}},
        {92, {"CmdPlayerCoins", Handled}},
    };
    return table;
}

class CommandTableTest : public test::ClientTest {
protected:
    void SetUp() override { Start(DirectLine(test::RefusingPort())); }
};

TEST_F(CommandTableTest, EveryCommandNumberIsHandledEmptyOrForThePlugin) {
    auto plugin = std::make_unique<test::RecordingPlugin>();
    test::RecordingPlugin& recorded = *plugin;
    state().PropPluginObject = std::move(plugin);
    state().PropPluginState = PluginState::Running;
    size_t forwarded_before = 0;
    for (int command = 0; command < 256; ++command) {
        const auto row = CommandTable().find(command);
        const bool listed = row != CommandTable().end();
        SCOPED_TRACE(listed ? row->second.name : "unassigned " + std::to_string(command));
        if (listed) {
            EXPECT_STREQ(CommandName(command), row->second.name);
        }
        const Disposition expected = listed ? row->second.disposition : Disposition::ForPlugin;

        // Answers that keep the client running: the login and the reconnection accepted.
        const bool accepted = command == CmdLogin || command == CmdReloginResult;
        const std::array<uint8_t, 2> stamp_before = state().SessionStamp;
        EXPECT_EQ(DecodeAndDispatch("seat=1 stamp=" + std::to_string(command << 8 | 0x5A) + " cmd=" + std::to_string(command) +
                                    (accepted ? " p3=1" : "")),
                  expected);
        EXPECT_FALSE(ended_);
        // The plug-in's own messages reach it whole, the box prizes' announcement among them.
        const bool forwarded = expected == Disposition::ForPlugin || command == CmdBoxInfo;
        EXPECT_EQ(recorded.received.size(), forwarded_before + (forwarded ? 1 : 0));
        if (forwarded && !recorded.received.empty()) {
            EXPECT_EQ(recorded.received.back()[WireOffset::Command], command);
        }
        forwarded_before = recorded.received.size();
        if (command == CmdReloginResult) {
            EXPECT_EQ(state().SessionStamp, stamp_before);
        } else {
            EXPECT_EQ(state().SessionStamp, (std::array<uint8_t, 2>{static_cast<uint8_t>(command), 0x5A}));
        }
    }
}

// The frame's own cases: the stamp is kept from every message, a message for the plug-in
// reaches it only while it runs, the empty message never, and the box prizes' announcement is
// remembered only when the plug-in takes it.
TEST_F(CommandTableTest, ThePluginGetsItsMessagesOnlyWhileItRuns) {
    const int commands[] = {0, 8, 10, 44, 45, 46, 47, 93, 200};
    const PluginState states[] = {PluginState::Unavailable, PluginState::Off, PluginState::Running};
    for (const PluginState plugin_state : states) {
        for (const int command : commands) {
            SCOPED_TRACE("plug-in state " + std::to_string(static_cast<int>(plugin_state)) + ", command " + std::to_string(command));
            auto plugin = std::make_unique<test::RecordingPlugin>();
            test::RecordingPlugin& recorded = *plugin;
            state().PropPluginObject = std::move(plugin);
            state().PropPluginState = plugin_state;
            state().BoxInfoAnnounced = False;
            const WireMessage message = test::Message("cmd=" + std::to_string(command) + " seat=4 p0=7 @100=ab stamp=0x1234");
            DecodeAndDispatch(message);

            EXPECT_EQ(state().SessionStamp, (std::array<uint8_t, 2>{0x12, 0x34}));
            const bool running = plugin_state == PluginState::Running;
            if (running && command != CmdNoop) {
                ASSERT_EQ(recorded.received.size(), 1u);
                EXPECT_EQ(recorded.received[0], message) << "handed over whole";
            } else {
                EXPECT_TRUE(recorded.received.empty());
            }
            EXPECT_EQ(state().BoxInfoAnnounced, running && command == CmdBoxInfo ? True : False);
        }
    }
    // Without the plug-in the announcement keeps what it was.
    state().BoxInfoAnnounced = True;
    state().PropPluginState = PluginState::Off;
    DecodeAndDispatch("cmd=46");
    EXPECT_EQ(state().BoxInfoAnnounced, True);
}

}  // namespace
}  // namespace hovk
