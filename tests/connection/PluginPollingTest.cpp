// The heartbeat's plug-in part: items served in order within one tick, a pending result
// waiting for the box prizes, and the box countdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chat/ChatWindows.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using Item = test::RecordingPlugin::Item;

class PluginPollingTest : public test::ClientTest {
protected:
    void SetUp() override {
        // Nobody listens at this port, so no server message can disturb the plug-in's part of the
        // heartbeat.
        Start(DirectLine(test::RefusingPort()));
        auto plugin = std::make_unique<test::RecordingPlugin>();
        // The game state owns the plug-in; this pointer serves only to inspect it and is no longer
        // valid once a test puts another plug-in in its place.
        plugin_ = plugin.get();
        state().PropPluginObject = std::move(plugin);
        state().PropPluginState = PluginState::Running;
        state().PluginPollOn = True;
        Advance(200);
        // Calls made while the client settled are dropped, so each test counts from zero.
        plugin_->calls.clear();
    }
    // One heartbeat: 50 ms of virtual time brings one round of questions to the plug-in.
    void Tick() { Advance(50); }
    // Matches the recorded text exactly, arguments included, so "InitShowNext(false)" does not
    // count a call with another argument.
    int Count(const std::string& call) { return static_cast<int>(std::count(plugin_->calls.begin(), plugin_->calls.end(), call)); }
    std::vector<WireMessage> Queued() {
        // Reading moves this copy of the index and leaves the client's own where it was, so
        // looking at the queue does not take messages out of it.
        int32_t read = state().SendReadIndex;
        return test::TakeQueued(state(), read);
    }

    test::RecordingPlugin* plugin_ = nullptr;
};

TEST_F(PluginPollingTest, ItemsAreServedInOrderWithinOneTick) {
    WireMessage relay{};
    relay[3] = CmdPropRelay;
    // Values other than zero, so that the stamp written into the relayed message at 260 and 261
    // can be told from the plug-in's own bytes.
    state().SessionStamp = {3, 4};
    plugin_->items = {
        {0, "系统消息", {}, {}},
        {2, "", std::vector<uint8_t>(relay.begin(), relay.end()), {}},
        {2, "", std::vector<uint8_t>(271, 1), {}},  // not a whole message
        {3, "4", {}, {}},                              // no such portrait
        {4, "not a key", {}, {}},
        {9, "unknown kind", {}, {}},
    };
    Tick();
    EXPECT_EQ(Count("CheckSendBuff"), 1);
    // All six items are fetched, the unusable ones too: a bad item is passed over and does not
    // stop those behind it.
    EXPECT_EQ(Count("GetSendBuff"), 6);
    EXPECT_EQ(Talk(client_).Text1.Items(), (std::vector<std::string>{"系统消息"}));
    EXPECT_EQ(main().Sysmsg(1).List(0), "系统消息");
    const std::vector<WireMessage> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    relay[260] = 3;
    relay[261] = 4;
    EXPECT_EQ(queued[0], relay);
    Tick();
    EXPECT_EQ(Count("GetSendBuff"), 6) << "nothing left";
}

TEST_F(PluginPollingTest, PendingResultWaitsForTheBoxPrizes) {
    state().ResultDisplayPending = True;
    state().BoxInfoAnnounced = True;
    // With 0 as the plug-in's answer the result stays pending and the question is put again on the
    // next tick; 1 lets it go ahead.
    plugin_->score_answer = 0;
    Tick();
    Tick();
    EXPECT_EQ(Count("GetScoreInfo"), 2) << "asked again on every tick";
    EXPECT_EQ(state().ResultDisplayPending, True);

    plugin_->score_answer = 1;
    // Set beforehand to show that finishing the wait also clears the choice left from an earlier
    // box.
    state().BoxChosen = True;
    Tick();
    EXPECT_EQ(state().ResultDisplayPending, False);
    EXPECT_EQ(state().BoxInfoAnnounced, False);
    EXPECT_EQ(state().BoxChosen, False);
    EXPECT_EQ(Count("InitShowNext(false)"), 1) << "shown at once without treasure boxes";

    // Without box information the result shows at once.
    state().ResultDisplayPending = True;
    Tick();
    EXPECT_EQ(state().ResultDisplayPending, False);
    // Two questions answered 0 and one answered 1 make three; the last result, without box
    // information, added none.
    EXPECT_EQ(Count("GetScoreInfo"), 3);
    EXPECT_EQ(Count("InitShowNext(false)"), 2);
}

TEST_F(PluginPollingTest, WithTheBoxesTheBoxPhaseTakesTheResultsPlace) {
    state().PropPluginState = PluginState::RunningWithBoxes;
    state().ResultDisplayPending = True;
    state().BoxInfoAnnounced = True;
    state().BoxAwards[0][0] = "宝箱";
    plugin_->score_answer = 1;
    Tick();
    EXPECT_EQ(state().ResultDisplayPending, False);
    EXPECT_EQ(state().BoxCountdownOn, True);
    // The result is no longer pending, yet it is not shown here: the box countdown has started in
    // its stead.
    EXPECT_EQ(Count("InitShowNext(false)"), 0);
}

// No own prizes are set, so the label asks the player to wait for the others. From 5 it shows 4
// and 3, and at 2 the text goes, while the countdown itself still runs out within the five
// seconds.
TEST_F(PluginPollingTest, BoxCountdownForOtherSeatsOpensTheirBoxesWithTwoSecondsLeft) {
    state().BoxCountdownOn = True;
    state().BoxCountdownSeconds = 5;
    state().BoxCountdownTicks = 0;
    std::vector<std::string> captions;
    for (int second = 0; second < 5; ++second) {
        Advance(1000);
        captions.push_back(main().LbProp.Caption());
    }
    // With two seconds left the other seats' boxes open and the label turns to the prizes.
    EXPECT_EQ(captions, (std::vector<std::string>{"4\r\n请等待玩家打开宝箱", "3\r\n请等待玩家打开宝箱", "", "", ""}));
    EXPECT_EQ(state().BoxCountdownOn, False);
}

TEST_F(PluginPollingTest, BoxCountdownForTheOwnChoiceRunsToZero) {
    state().BoxCountdownOn = True;
    state().BoxCountdownSeconds = 5;
    // An own prize is what makes this the player's choice: the label asks for a box, and nothing
    // opens early at two seconds.
    state().BoxPrizes[0] = 100;
    Advance(4000);
    EXPECT_EQ(main().LbProp.Caption(), "1\r\n请选择一个宝箱打开");
    EXPECT_EQ(state().BoxCountdownOn, True);
    Advance(1000);
    EXPECT_EQ(state().BoxCountdownOn, False);
    // At zero a box of the own group opens for the player, and the label turns to the prizes.
    EXPECT_GE(state().ChosenBox[0], 0);
    EXPECT_LE(state().ChosenBox[0], 4);
    EXPECT_EQ(state().PrizeCountUpOn, True);
}

// Stops itself while its first item is fetched, as an item whose handling stops the plug-in
// would.
class StoppingPlugin : public test::RecordingPlugin {
public:
    explicit StoppingPlugin(GameState& state) : state_(state) {}
    void GetSendBuff(std::vector<uint8_t>& picture, std::string& text, std::vector<uint8_t>& message, int16_t& kind,
                     std::vector<int32_t>& layout, std::vector<int32_t>& params) override {
        // The item is handed over and recorded first, and only then does the plug-in go off, so
        // the client meets the change between two items.
        RecordingPlugin::GetSendBuff(picture, text, message, kind, layout, params);
        state_.PropPluginState = PluginState::Off;
    }

private:
    GameState& state_;
};

TEST_F(PluginPollingTest, APluginStoppedDuringItsItemsIsAskedNothingMoreThatTick) {
    auto plugin = std::make_unique<StoppingPlugin>(state());
    StoppingPlugin& recorded = *plugin;
    // This destroys the fixture's plug-in, so the test looks at its own reference from here on and
    // not at plugin_.
    state().PropPluginObject = std::move(plugin);
    recorded.items = {{0, "一", {}, {}}, {0, "二", {}, {}}, {0, "三", {}, {}}};
    state().ResultDisplayPending = True;
    Tick();
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"CheckSendBuff", "GetSendBuff"}));
    EXPECT_EQ(recorded.items.size(), 2u) << "the rest stay in the plug-in";
    EXPECT_EQ(state().ResultDisplayPending, True) << "the rest of the part waits a tick";
    Tick();
    EXPECT_EQ(state().ResultDisplayPending, False) << "then the result shows without the plug-in";
}

TEST_F(PluginPollingTest, NothingIsAskedOfAStoppedPlugin) {
    plugin_->items = {{0, "x", {}, {}}};
    state().PropPluginState = PluginState::Off;
    state().ResultDisplayPending = True;
    // With a running plug-in this would hold the result back until the score answer came; a
    // stopped one cannot answer, so the result must not wait for it.
    state().BoxInfoAnnounced = True;
    Tick();
    EXPECT_TRUE(plugin_->calls.empty());
    EXPECT_EQ(state().ResultDisplayPending, False) << "the result is shown all the same";
}

}  // namespace
}  // namespace hovk
