// The handlers the connection leans on: the login answer, the reconnect answer, the seating
// and the game start's rejoin ticket.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/LobbyWindow.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

// Feeds single messages, written as text fields, through DecodeAndDispatch and checks what they
// leave in the client's state, its main window and the messages a lobby window receives. SetUp
// starts each client on a port that refuses, so no server answers. The tests that look at lobby
// traffic first let the start-up messages arrive and clear the record, or those would be counted
// as the handler's. Login answers come as cmd=18 with the result in p3, seat names as cmd=3, the
// game start as cmd=16 with p3=2.
class SessionHandlersTest : public test::ClientTest {
protected:
    void SetUp() override { Start(DirectLine(test::RefusingPort())); }
    // Waits for at least `count` messages but returns the whole record, so an exact comparison
    // also fails on an extra message that has already come in.
    std::vector<uint32_t> LobbyGot(size_t count) {
        Deliver([&] { return lobby_.messages.size() >= count; });
        return lobby_.messages;
    }
};

TEST_F(SessionHandlersTest, AcceptedLoginOpensPlayAndStartsTheKeepAlive) {
    // The condition never holds, so this runs to its limit and lets late start-up messages in
    // before the record is cleared.
    Deliver([] { return false; }, 20);
    lobby_.messages.clear();
    const std::string page = "http://table.example/ad";
    state().AwaitingLoginReply = True;
    state().HoldFlag1 = True;
    // The stamp keeps its written order: 0x1234 becomes the bytes 0x12, 0x34. Of p1, 0x1a is 26,
    // and its low four bits give 26 & 15 = 10.
    DecodeAndDispatch("cmd=18 stamp=0x1234 p0=3 p1=0x1a p3=1 text@16=" + page);
    EXPECT_FALSE(ended_);
    EXPECT_EQ(state().SessionStamp, (std::array<uint8_t, 2>{0x12, 0x34}));
    EXPECT_EQ(state().LoggedIn, True);
    EXPECT_EQ(state().ReconnectAllowed, True);
    EXPECT_EQ(state().AwaitingLoginReply, False);
    EXPECT_EQ(state().HoldFlag1, False);
    EXPECT_EQ(state().TimeoutLimit, 3);
    EXPECT_EQ(state().TurnTimeLimit, 10) << "only the low four bits";
    EXPECT_EQ(state().WaitingAdUrl, page + ".gamead");
    EXPECT_TRUE(main().TimerKeepAlive.Enabled());
    EXPECT_EQ(main().Sysmsg(0).List(0), "连接服务器成功！");
    EXPECT_EQ(LobbyGot(1), (std::vector<uint32_t>{LobbyMsgConnected}));
}

// The page loads out of sight above the table (the shell places it over Bird once loaded); the
// seat-change screen's page is the same address with ".gamead". Every answer starts the
// session's totals and the hand marker afresh.
TEST_F(SessionHandlersTest, TheLoginAnswerLoadsItsPageOutOfSight) {
    struct Case {
        const char* name;
        std::string fields;
        std::string page;
        bool shown_before;
        float top_before;
        float top_after;
    };
    // 19 characters of address plus 81 make 100, filling bytes 16 to 115 exactly. The "x" at byte
    // 116 would show up at the end if reading ran past the field.
    const std::string hundred = "http://ads.example/" + std::string(81, 'p');
    const Case cases[] = {
        {"no address", "", "", false, 682, 682},
        {"an address", "text@16=http://ads.example/t", "http://ads.example/t", false, 682, -682},
        {"100 bytes without a zero", "text@16=" + hundred + " text@116=x", hundred, false, 682, -682},
        {"a page on show goes out of sight again", "text@16=http://b.example", "http://b.example", true, 682, -682},
        {"a page still loading stays out of sight", "text@16=http://b.example", "http://b.example", true, -682, -682},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebView& page = main().WebBrowser1;
        // The rows share one client, so each starts from an old page and old totals.
        page.Navigate("http://old.example");
        page.SetVisible(c.shown_before);
        page.SetTop(c.top_before);
        state().WaitingAdUrl = "http://old.example.gamead";
        state().TableInPlay = True;
        for (int seat = 0; seat < 4; ++seat) state().TotalScore[seat] = seat + 1.5;

        DecodeAndDispatch("cmd=18 p3=1 " + c.fields);

        EXPECT_EQ(state().AdPageUrl, c.page);
        const bool loads = !c.page.empty();
        EXPECT_EQ(page.LocationURL(), loads ? c.page : "http://old.example");
        EXPECT_EQ(page.Visible(), loads || c.shown_before);
        // Going out of sight is not a plain change of sign: 682 becomes -682, but -682 has to
        // stay, or a second answer would bring a page still loading into view.
        EXPECT_EQ(page.Top(), c.top_after);
        EXPECT_EQ(state().WaitingAdUrl, (loads ? c.page : "http://old.example") + ".gamead");
        EXPECT_EQ(state().TableInPlay, False);
        for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(state().TotalScore[seat], 0.0) << seat;
    }
}

TEST_F(SessionHandlersTest, RefusedLoginTellsTheLobbyAndEnds) {
    struct Case {
        uint8_t result;
        std::string text;
    };
    for (const Case& c : {Case{2, "启动游戏失败，请重新在大厅就座后进入游戏！"}, Case{7, "验证错误，请重新登陆游戏！"}}) {
        SCOPED_TRACE(int{c.result});
        // The row before may still have messages under way; they must land before the records are
        // emptied.
        Deliver([] { return false; }, 20);
        lobby_.messages.clear();
        lobby_.system_commands.clear();
        ended_.reset();
        state().TableInPlay = True;
        state().TotalScore[3] = 7;
        DecodeAndDispatch("cmd=18 p3=" + std::to_string(c.result) + " text@16=http://ads.example/t");
        EXPECT_TRUE(ended_);
        EXPECT_EQ(state().TableInPlay, False);
        EXPECT_EQ(state().TotalScore[3], 0.0);
        EXPECT_TRUE(main().TimerKeepAlive.Enabled());
        EXPECT_EQ(main().WebBrowser1.LocationURL(), "") << "a refused login loads no page";
        EXPECT_EQ(main().Sysmsg(0).List(0), c.text);
        // The order counts as well: the enter message comes first, then 274.
        EXPECT_EQ(LobbyGot(2), (std::vector<uint32_t>{LobbyMsgEnter, 274}));
        EXPECT_EQ(state().LoggedIn, False);
    }
}

TEST_F(SessionHandlersTest, FourthSeatNameSeatsEveryoneAroundTheOwnSeat) {
    // The own seat is found by this name: "Lee" arrives for server seat 1, so the own bit becomes
    // 1 << 1 = 2.
    state().SeatHands[0].AccountName = "Lee";
    const char* names[] = {"east", "Lee", "west", "north"};  // server seats 0..3
    for (int seat = 0; seat < 4; ++seat) {
        DecodeAndDispatch("cmd=3 seat=" + std::to_string(1 << seat) + " text@16=" + names[seat]);
        EXPECT_EQ(state().SpeechBubblesOn, True);
    }
    // With the own server seat at 1, position 1 is seat 0 (bit 1), position 2 is seat 3 (bit 8)
    // and position 3 is seat 2 (bit 4).
    const uint8_t bits[] = {2, 1, 8, 4};  // own, left (previous), opposite, right (next)
    const char* relative_names[] = {"Lee", "east", "north", "west"};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(state().SeatHands[r].SeatBit, bits[r]);
        EXPECT_EQ(state().SeatHands[r].AccountName, relative_names[r]);
    }
    EXPECT_EQ(state().SeatMessageCount, 0);
    EXPECT_FALSE(main().TimerKeepAlive.Enabled());
}

TEST_F(SessionHandlersTest, GameStartKeepsTheRejoinTicketUnlessItWouldBeNegative) {
    state().SeatHands[0].SeatBit = 1;
    state().SeatHands[2].SeatBit = 4;
    // The middle bytes 0x80 and 0xff have their high bit set, yet only the top byte decides the
    // sign: 0x7f is kept, 0x80 below leaves the earlier ticket in place.
    DecodeAndDispatch("cmd=16 seat=4 p3=2 ticket=0x7f80ff01");
    EXPECT_EQ(state().RejoinTicket, 0x7F80FF01);
    EXPECT_EQ(state().SeatHands[2].IsDealer, True);
    EXPECT_EQ(main().Zhuang.Caption(), "北");
    DecodeAndDispatch("cmd=16 seat=4 p3=2 ticket=0x80000001");
    EXPECT_EQ(state().RejoinTicket, 0x7F80FF01);
}

}  // namespace
}  // namespace hovk
