// Players leaving the table, the server's exit notice and players getting ready, each message
// taken through the real decode and dispatch on a seated table.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/Rings.h"
#include "core/SharedRoutines.h"
#include "shell/ShellForms.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

using test::LoopbackPeer;
using test::RecordingPlugin;

// Own seat first, then left, opposite, right; the server's bits as the seat names gave them.
const char* const Accounts[] = {"player1", "west", "north", "east"};
const char* const DisplayNames[] = {"李", "西风", "北风", "东风"};
// Going left round the table halves the bit, and 1 wraps to 8: the own seat has 2, the left 1, the
// opposite 8 and the right 4.
constexpr uint8_t Bits[] = {2, 1, 8, 4};

// Every test starts from the same four seated players. A test that loops over rows calls SeatTable
// again first, because a departure empties accounts, panels and seat bits. SeatTable restores only
// what it writes, so flags, countdown and timers carry over from row to row unless the row sets
// them itself.
class PlayersLeavingTest : public test::ClientTest {
protected:
    void SetUp() override {
        // No server answers on this line, so these tests look for outgoing messages in the send
        // ring and not at the far end of a socket.
        Start(DirectLine(test::RefusingPort()));
        state().LoggedIn = True;
        SeatTable();
    }

    // Four players at the table, each with a full panel and a ready mark.
    void SeatTable() {
        for (int p = 0; p < 4; ++p) {
            state().SeatHands[p].AccountName = Accounts[p];
            state().SeatHands[p].SeatBit = Bits[p];
            PlayerProfile& profile = state().PlayerProfiles[p];
            profile.DisplayName = DisplayNames[p];
            profile.Coins = 1000;
            profile.LevelName = "新手";
            profile.AccountName = Accounts[p];
            profile.Title = "大侠";
            profile.VoiceVariant = "20";
            main().Tou[p].SetPicture(MakeSolidPicture(4, 4, 0xFF00FF00));
            // The caption joins title and display name, while the account appears in no label.
            // Messages name a player by account, so a test can tell which of the two the code
            // used.
            main().Nid[p].SetCaption(std::string("[大侠] ") + DisplayNames[p]);
            main().Cash[p].SetCaption("1000");
            main().Level[p].SetCaption("新手");
            main().OK[p].SetVisible(true);
        }
        // The own seat is not counted: the three are the others, and a name held at two positions
        // brings the count down to 1.
        state().PlayerCount = 3;
    }

    // Rows ask for a recorder again instead of sharing one, since they compare the complete call
    // list and calls from an earlier row would make them fail.
    RecordingPlugin& RunPlugin() { return test::RunRecordingPlugin(state()); }

    // Positions 1..3 whose panel and player are gone.
    std::set<int> Vacated() {
        std::set<int> vacated;
        // The account alone decides here; the panel controls are checked one by one where it
        // matters. Position 0 is left out because some rows empty the own account on purpose.
        for (int p = 1; p < 4; ++p)
            if (state().SeatHands[p].AccountName.empty()) vacated.insert(p);
        return vacated;
    }

    int SendBytes() { return RingBytesWaiting(state().SendReadIndex, state().SendWriteIndex); }
};

// The name starts at byte 16. With byte 8 at 1 its first byte was sent one too high and is lowered
// again: "xest" becomes "west", and d6 c5 c8 fd becomes d5 c5 c8 fd, the GBK bytes of 张三. A first
// byte that is 0, or becomes 0 when lowered from 1, gives no name, whatever follows it.
TEST_F(PlayersLeavingTest, TheNameIsReadInEachFormAndEveryPositionHoldingItIsVacated) {
    struct Case {
        const char* name;
        // Fields for the message under test: text@N writes a string from byte N on, and @N writes
        // raw bytes given in hex.
        std::string fields;
        std::set<int> vacated;
        bool ends = false;
        // Accounts of positions 0 and 1 where they differ from the seated table's.
        std::string own_account = "player1";
        std::string left_account = "west";
    };
    // The right seat (position 3) holds "张三" and the left seat the account of each row.
    const Case cases[] = {
        {"a plain name", "text@16=west", {1}},
        {"the first byte one above its character", "@8=01 text@16=xest", {1}},
        {"a Chinese name, its lead byte shifted", "@8=01 @16=\"d6 c5 c8 fd\"", {3}},
        {"a name of sixteen bytes, no zero", "text@16=abcdefghijklmnop", {1}, false, "player1", "abcdefghijklmnop"},
        {"the same name at two positions", "text@16=张三", {1, 3}, false, "player1", "张三"},
        {"a name nobody holds", "text@16=south", {}},
        {"a first byte 0 names nobody", "text@17=est", {}},
        {"shifted with byte 16 = 0 names nobody", "@8=01 text@17=layer1", {}, false, ""},
        {"shifted with byte 16 = 1 names nobody", "@8=01 @16=01 text@17=layer1", {}},
        {"a lone lead byte is no name, even after leaving cleared the own", "@16=81", {}, false, ""},
        {"the own account ends the client", "text@16=player1", {}, true},
        {"the own account, shifted", "@8=01 text@16=qlayer1", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatTable();
        // A row that ends the client leaves this set. The two rows for the own account follow each
        // other, so without the reset the second would pass on the end left by the first.
        ended_.reset();
        // An empty own account is the trap in two rows: if an empty name were compared like any
        // other, it would match position 0 and end the client.
        state().SeatHands[0].AccountName = c.own_account;
        state().SeatHands[1].AccountName = c.left_account;
        state().SeatHands[3].AccountName = "张三";
        RecordingPlugin& plugin = RunPlugin();
        main().Sysmsg(0).Clear();
        // The marker tells an untouched ticker from a rewritten one: afterwards the first entry is
        // either still this text or the departure line.
        main().Sysmsg(0).AddItem("before");
        const int sent_before = SendBytes();

        // Every row sends seat bit 1, which belongs to the left player, yet some rows vacate only
        // position 3 or nobody. The account in the text decides who leaves, not the bit.
        DecodeAndDispatch("cmd=21 seat=1 " + c.fields);

        EXPECT_EQ(ended_.has_value(), c.ends);
        EXPECT_EQ(Vacated(), c.vacated);
        EXPECT_EQ(state().PlayerCount, 3 - static_cast<int>(c.vacated.size()));
        std::vector<std::string> cleared;
        // The set runs in ascending order, so the plug-in has to hear of the lower position first:
        // for {1, 3} that is ClearUser(1), then ClearUser(3).
        for (int p : c.vacated) cleared.push_back("ClearUser(" + std::to_string(p) + ")");
        EXPECT_EQ(plugin.calls, cleared);
        for (int p = 1; p < 4; ++p) {
            SCOPED_TRACE(p);
            const bool gone = c.vacated.count(p) > 0;
            EXPECT_EQ(main().OK[p].Visible(), !gone);
            EXPECT_EQ(main().Tou[p].GetPicture() == nullptr, gone);
            EXPECT_EQ(main().Nid[p].Caption().empty(), gone);
            EXPECT_EQ(main().Cash[p].Caption().empty(), gone);
            EXPECT_EQ(main().Level[p].Caption().empty(), gone);
            EXPECT_EQ(state().PlayerProfiles[p].DisplayName.empty(), gone);
            EXPECT_EQ(state().PlayerProfiles[p].Coins, gone ? 0 : 1000);
            // What is no part of the occupant stays for the next one.
            EXPECT_EQ(state().PlayerProfiles[p].Title, "大侠");
            EXPECT_EQ(state().PlayerProfiles[p].VoiceVariant, "20");
        }
        if (c.ends) {
            EXPECT_EQ(SendBytes(), sent_before) << "nothing goes to the server";
            EXPECT_EQ(main().Sysmsg(0).List(0), "before");
        } else if (!c.vacated.empty()) {
            // The ticker names the last position vacated.
            EXPECT_EQ(main().Sysmsg(0).List(0), std::string(DisplayNames[*c.vacated.rbegin()]) + "退出了游戏 " + TimeOfDayText(client_));
            EXPECT_EQ(main().Sysmsg(1).ListCount(), 0);
        } else {
            EXPECT_EQ(main().Sysmsg(0).List(0), "before");
        }
    }
}

// A departure that finds the game running starts the countdown, enables the start button and ends
// the hand; otherwise those three stay as they were. The remaining effects, such as the keep-alive
// and the hidden shuffle controls, come in both cases. The hide key outranks the length asked for
// in the message: 1 second, even where byte 11 asks for 10.
TEST_F(PlayersLeavingTest, ADepartureRestartsTheReadyCountdownOnlyWhileTheGameRuns) {
    struct Case {
        const char* name;
        Flag game_running;
        // Sent as p1, the byte the row names call offset 11. Only the value 1 shortens the
        // countdown to 10 seconds; 0 and 2 both give 15.
        uint8_t short_countdown;
        Flag hidden;
        bool counts_down;
        int16_t seconds;
    };
    const Case cases[] = {
        {"offset 11 = 1: 10 s", True, 1, False, true, 10},
        {"offset 11 = 2: 15 s", True, 2, False, true, 15},
        {"offset 11 = 0: 15 s", True, 0, False, true, 15},
        {"hidden by the hide key: 1 s", True, 1, True, true, 1},
        {"after a waiting notice: panels only", False, 1, False, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatTable();
        state().GameRunning = c.game_running;
        state().HiddenByHideKey = c.hidden;
        // From here on each value is set to the opposite of what the departure should leave, so a
        // check passes only if the handler really changed it. In the last row the start button and
        // the hand must keep these values.
        state().ReadyCountdownOn = false;
        state().CountdownSeconds = 0;
        state().BarButtonDisabled[BarStart] = True;
        state().HandInProgress = True;
        state().TableResetDone = True;
        state().WaitingScreenOn = True;
        state().SeatChangeScreenOn = True;
        main().LblShuffle.SetVisible(true);
        main().ImgShuffle.SetVisible(true);
        main().Number.SetVisible(false);
        main().Time_Img.SetVisible(false);
        main().TimerKeepAlive.SetEnabled(false);

        DecodeAndDispatch("cmd=21 text@16=north p1=" + std::to_string(c.short_countdown));

        EXPECT_EQ(Vacated(), std::set<int>{2});
        EXPECT_EQ(state().ReadyCountdownOn, c.counts_down);
        EXPECT_EQ(main().Number.Visible(), c.counts_down);
        EXPECT_EQ(main().Time_Img.Visible(), c.counts_down);
        if (c.counts_down) {
            EXPECT_EQ(state().CountdownSeconds, c.seconds);
            EXPECT_EQ(main().Number.Caption(), std::to_string(c.seconds));
            EXPECT_EQ(state().BarButtonDisabled[BarStart], False);
            EXPECT_EQ(state().HandInProgress, False);
        } else {
            EXPECT_EQ(state().BarButtonDisabled[BarStart], True);
            EXPECT_EQ(state().HandInProgress, True);
        }
        // A vacated seat always wants a new reset; the seats wait for the next seat names.
        EXPECT_EQ(state().TableResetDone, False);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(state().SeatHands[p].SeatBit, 0) << p;
        // This holds for the last row too, which began with the flag off: the departure itself
        // turns it on. That is why each row has to set the flag again before its message.
        EXPECT_EQ(state().GameRunning, True);
        EXPECT_TRUE(main().TimerKeepAlive.Enabled());
        EXPECT_FALSE(main().LblShuffle.Visible());
        EXPECT_FALSE(main().ImgShuffle.Visible());
        EXPECT_EQ(state().WaitingScreenOn, False);
        EXPECT_EQ(state().SeatChangeScreenOn, False);
        EXPECT_FALSE(ended_);
    }
}

// The countdown that a departure starts gets the player ready by itself: a second after it
// reaches 0, the ready message is queued with the own seat bit (0 until new seat names come).
TEST_F(PlayersLeavingTest, HiddenByTheHideKeyTheClientIsReadyTwoSecondsAfterADeparture) {
    state().GameRunning = True;
    state().HiddenByHideKey = True;
    DecodeAndDispatch("cmd=21 text@16=east p1=1");
    ASSERT_EQ(state().CountdownSeconds, 1);
    Advance(1000);
    EXPECT_EQ(SendBytes(), 0);
    Advance(1000);
    EXPECT_FALSE(state().ReadyCountdownOn);
    // Reading goes through a copy of the index, so the client's own position in the ring is not
    // moved by the test.
    int32_t read = state().SendReadIndex;
    ASSERT_EQ(RingBytesWaiting(read, state().SendWriteIndex), MessageSize);
    const WireMessage ready = TakeMessage(state().SendRing, read);
    EXPECT_EQ(ready[WireOffset::Command], CmdTableState);
    // Byte 15 tells this message from the leave message, which uses the same command but has 0
    // here.
    EXPECT_EQ(ready[15], 1);
}

// The plug-in is told only if a hand has been dealt and the table still counts as in play. Telling
// it clears TableInPlay, so a further departure in the same hand brings just its ClearUser call.
TEST_F(PlayersLeavingTest, ThePlugInHearsTheSeatsAreFreeOncePerHand) {
    struct Case {
        const char* name;
        Flag first_hand_dealt;
        Flag table_in_play;
        bool told;
    };
    const Case cases[] = {
        {"after a hand", True, True, true},
        {"no hand dealt yet", False, True, false},
        {"told already this hand", True, False, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatTable();
        RecordingPlugin& plugin = RunPlugin();
        state().FirstHandDealt = c.first_hand_dealt;
        state().TableInPlay = c.table_in_play;
        // Hidden first, so that seeing all three portrait controls again proves the seats were
        // freed. This includes position 1, whose player has just left.
        for (int p = 1; p < 4; ++p) main().Tou[p].SetVisible(false);
        DecodeAndDispatch("cmd=21 text@16=west");
        std::vector<std::string> expected = {"ClearUser(1)"};
        if (c.told) {
            for (const char* call : {"rec_state(2,false,1)", "rec_state(2,false,2)", "rec_state(2,false,3)", "Ainit(newbwp.xml)"})
                expected.push_back(call);
        }
        EXPECT_EQ(plugin.calls, expected);
        EXPECT_EQ(state().TableInPlay, c.told ? False : c.table_in_play);
        for (int p = 1; p < 4; ++p) EXPECT_EQ(main().Tou[p].Visible(), c.told) << p;
    }
    // Without a running plug-in nothing is called and the hand stays marked.
    SeatTable();
    RecordingPlugin& stopped = RunPlugin();
    // Switched off only after the recorder is in place, so that any call made in spite of it would
    // still be recorded.
    state().PropPluginState = PluginState::Off;
    state().FirstHandDealt = state().TableInPlay = True;
    DecodeAndDispatch("cmd=21 text@16=west");
    EXPECT_TRUE(stopped.calls.empty());
    EXPECT_EQ(state().TableInPlay, True);
}

TEST_F(PlayersLeavingTest, InWatchingModeADepartureClearsThePanelAndEndsWatching) {
    state().SpectatorMode = True;
    // With the game running a departure would normally start the ready countdown; watching mode
    // has to prevent that.
    state().GameRunning = True;
    DecodeAndDispatch("cmd=21 text@16=north");
    EXPECT_TRUE(ended_);
    EXPECT_EQ(Vacated(), std::set<int>{2});
    EXPECT_FALSE(state().ReadyCountdownOn);
    ASSERT_EQ(platform_.message_boxes.size(), 1u);
    EXPECT_EQ(platform_.message_boxes[0].text, "有用户退出，旁观结束！");
    EXPECT_EQ(platform_.message_boxes[0].title, "hovk");
}

TEST_F(PlayersLeavingTest, ANoticeIsShownWholeAndThePlayerLeavesTheTable) {
    struct Case {
        const char* name;
        std::string fields;
        std::string shown;
    };
    // The notice takes bytes 16 to 215, so 200 characters fill it exactly and the "b" at 216 must
    // not show. In the next row 199 characters end at 214 and a two-byte character starts at 215;
    // its second byte at 216 is then read as well, so that the character is not cut in half.
    const std::string two_hundred(200, 'a');
    // In the last row each ff, which starts no GBK character, becomes one replacement character,
    // and 41 still comes out as "A".
    const Case cases[] = {
        {"a short Chinese notice", "text@16=\"服务器维护，请稍后再来。\"", "服务器维护，请稍后再来。"},
        {"200 single-byte characters, no zero", "text@16=" + two_hundred + " text@216=b", two_hundred},
        {"a two-byte character at 215 takes 216", "text@16=" + std::string(199, 'a') + " text@215=\"你\"",
         std::string(199, 'a') + "你"},
        {"markup stays text", "text@16=\"<b>bye</b>\"", "<b>bye</b>"},
        {"bytes that are not GBK", "@16=\"ff ff 41\"", "\xEF\xBF\xBD\xEF\xBF\xBD" "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatTable();
        // These are all set against the expected outcome, so the checks below show that the notice
        // itself stopped the watch, the countdown and the timers.
        state().ConnectionWatchOn = true;
        state().ReadyCountdownOn = true;
        state().HandInProgress = True;
        state().TableResetDone = True;
        state().ReconnectAllowed = True;
        main().TimerKeepAlive.SetEnabled(true);
        main().TimerBong.SetEnabled(true);
        // The wait happens inside the dispatch, so by the time it returns the clock has already
        // moved on by the two seconds.
        const int64_t before = platform_.clock().NowMs();

        DecodeAndDispatch("cmd=22 " + c.fields);

        EXPECT_GE(platform_.clock().NowMs() - before, 2000) << "the notice waits two seconds";
        const FrmOtherExitForm& dialog = frmOtherExit(client_);
        EXPECT_EQ(dialog.Label1.Caption(), c.shown);
        EXPECT_TRUE(dialog.Visible());
        EXPECT_TRUE(dialog.AlwaysOnTop());
        EXPECT_FLOAT_EQ(dialog.Left(), main().Left() + (main().Width() - dialog.Width()) / 2);
        EXPECT_FLOAT_EQ(dialog.Top(), main().Top() + (main().Height() - dialog.Height()) / 2);
        // Unlike a departure, the notice clears the own portrait at position 0 as well.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(main().Tou[p].GetPicture(), nullptr) << p;
        EXPECT_EQ(state().LeaveOnStart, True);
        EXPECT_EQ(state().TableResetDone, False);
        EXPECT_EQ(state().HandInProgress, False);
        EXPECT_FALSE(state().ReadyCountdownOn);
        EXPECT_FALSE(state().ConnectionWatchOn);
        EXPECT_EQ(state().WatchTicks, 0);
        EXPECT_EQ(state().ReconnectAllowed, False);
        EXPECT_FALSE(main().TimerKeepAlive.Enabled());
        EXPECT_FALSE(main().TimerBong.Enabled());
        EXPECT_FALSE(ended_);
    }
}

// The leave message goes out byte for byte after the two seconds, and nothing after it: the
// keep-alive has stopped and the socket stays open for the dialog to decide.
class NoticeOverTheWireTest : public test::ClientTest {};

TEST_F(NoticeOverTheWireTest, AfterANoticeTheServerGetsTheLeaveMessageAndThenSilence) {
    LoopbackPeer server;
    LogIn(server);
    DecodeAndDispatch("cmd=18 p3=1 stamp=0x1234");
    // A seat bit other than 0 makes it visible in the leave message that the own seat was filled
    // in.
    state().SeatHands[0].SeatBit = 4;
    main().TimerKeepAlive.SetEnabled(true);
    DecodeAndDispatch("cmd=22 text@16=bye stamp=0x1234");
    // Every byte not set here is expected to be 0, because the comparison covers the whole
    // message.
    WireMessage leave{};
    leave[WireOffset::Command] = CmdTableState;
    leave[WireOffset::SeatBit] = 4;
    EXPECT_EQ(server.ReceiveMessage(), leave);
    Advance(12000);
    EXPECT_TRUE(server.Quiet());
    EXPECT_EQ(main().Winsock1.State(), SocketState::Connected);
}

// The mark appears at each position whose account matches and whose name label is not empty, and
// only for p3=1. With "west" seated left and right, one message marks both 1 and 3; with the left
// label empty, the same account gets no mark at all.
TEST_F(PlayersLeavingTest, AReadyPlayerGetsTheReadyMarkWhereTheNameIsShown) {
    struct Case {
        const char* name;
        std::string fields;
        std::set<int> marked;
        std::string right_account = "east";
        std::string left_label = "[大侠] 西风";
    };
    const Case cases[] = {
        {"ready", "p3=1 text@16=north", {2}},
        {"the own seat too", "p3=1 text@16=player1", {0}},
        {"one name at two positions", "p3=1 text@16=west", {1, 3}, "west"},
        {"a Chinese name", "p3=1 text@16=张三", {3}, "张三"},
        {"not ready", "p3=2 text@16=north", {}},
        {"a seat whose name label is empty", "p3=1 text@16=west", {}, "east", ""},
        {"a name nobody holds", "p3=1 text@16=south", {}},
        {"no name", "p3=1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatTable();
        // SeatTable has just shown all four marks, so they are hidden after it; in the other order
        // every row would start with them on.
        for (int p = 0; p < 4; ++p) main().OK[p].SetVisible(false);
        state().SeatHands[3].AccountName = c.right_account;
        main().Nid[1].SetCaption(c.left_label);
        DecodeAndDispatch("cmd=23 " + c.fields);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(main().OK[p].Visible(), c.marked.count(p) > 0) << p;
    }
}

}  // namespace
}  // namespace hovk
