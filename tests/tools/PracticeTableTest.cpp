// The practice table's session on virtual time, against a stand-in player that answers as the
// client's own time-out play does: pass, then throw the tile drawn last.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Table.h"
#include "WireFields.h"

namespace hovk::practice {
namespace {

Wire ClientMessage(int command, int seat_bit = 1) {
    Wire message;
    message.Cmd(command).Seat(seat_bit);
    return message;
}

Wire Login(const std::string& user) {
    Wire login = ClientMessage(CmdLogin, 0);
    login.Byte(14, 1);
    for (size_t i = 0; i < user.size(); ++i) login.Byte(16 + static_cast<int>(i), user[i]);
    return login;
}

// The player's side: its own tiles as the table told them, and its answers.
class TimeoutPlayer {
public:
    explicit TimeoutPlayer(Table& table) : table_(table) {}

    // Runs virtual time until `done` holds or the time runs out; false on the time-out.
    bool RunUntil(const std::function<bool()>& done, int64_t limit_ms = 30LL * 60 * 1000) {
        while (!done()) {
            table_.Tick(now_);
            for (const Wire& m : table_.TakeOutgoing()) Take(m);
            for (const std::string& line : table_.TakeLog()) log_ += line + "\n";
            if (done()) return true;
            int64_t wake = table_.NextWake();
            if (wake < 0) {
                if (!answer_ready_) {
                    ADD_FAILURE() << "the table waits for the player, who has nothing to say";
                    return false;
                }
                answer_ready_ = false;
                hand_.clear();
                Send(ClientMessage(CmdTableState).Param(3, 1));
                wake = now_ + 1;
            }
            now_ = std::max(now_ + 1, wake);
            if (now_ > limit_ms) return false;
        }
        return true;
    }

    void Send(const Wire& message) { table_.Receive(message, now_); }

    int64_t now_ = 0;
    std::vector<Tile> hand_;
    std::vector<Wire> seen_;
    std::string log_;
    bool answer_turns_ = true;
    int results_ = 0;

private:
    void Take(const Wire& m) {
        seen_.push_back(m);
        switch (m.Command()) {
            case CmdDeal:
                for (int i = 0; i < 12; ++i) hand_.push_back(m.bytes[17 + 2 * i]);
                break;
            case CmdDrawTile:
                if (m.SeatBit() == 1) {
                    hand_.push_back(m.bytes[15]);
                    EXPECT_TRUE(hand_.size() == 13 || hand_.size() == 14) << "the player never claims";
                }
                break;
            case CmdTurn:
                if (!answer_turns_) break;
                Send(ClientMessage(CmdClaim).Param(0, OpPass));
                if (m.ParamLow(2) == 1) {
                    const Tile tile = hand_.back();
                    hand_.pop_back();
                    Send(ClientMessage(CmdDiscard).Param(3, 0x4000 | tile));
                }
                break;
            case CmdHandResult:
                if (++results_ % 4 == 0) answer_ready_ = true;
                break;
            default: break;
        }
    }

    Table& table_;
    bool answer_ready_ = false;
};

TEST(PracticeTable, PlaysHandAfterHandWithATimedOutPlayer) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Table table({seed, 10, 600});
        TimeoutPlayer player(table);
        table.Connected(0);
        player.Send(Login("player1"));
        ASSERT_TRUE(player.RunUntil([&] { return table.HandsPlayed() >= 3; })) << player.log_;
        EXPECT_EQ(table.Refused(), 0) << player.log_;
        EXPECT_EQ(player.log_.find("REFUSED"), std::string::npos);
        // The seating came first: the login answer, four seat names own first, the waiting notice
        // and four profiles, all with the session stamp.
        ASSERT_GE(player.seen_.size(), 10u);
        EXPECT_EQ(player.seen_[0].Command(), CmdLogin);
        EXPECT_EQ(player.seen_[0].ParamLow(3), 1);
        EXPECT_EQ(player.seen_[0].ParamLow(1), 10);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(player.seen_[i].Command(), CmdSeatName);
        EXPECT_EQ(player.seen_[1].Name(16, 16), "player1");
        EXPECT_EQ(player.seen_[5].Command(), CmdTableState);
        for (int i = 6; i <= 9; ++i) EXPECT_EQ(player.seen_[i].Command(), CmdPlayerInfo);
        const int stamp = player.seen_[0].bytes[260] << 8 | player.seen_[0].bytes[261];
        for (const Wire& m : player.seen_) {
            EXPECT_EQ(m.bytes[260] << 8 | m.bytes[261], stamp);
        }
        // Every turn offer carried the turn time.
        for (const Wire& m : player.seen_) {
            if (m.Command() == CmdTurn) {
                EXPECT_EQ(m.bytes[100], 10);
            }
        }
    }
}

// The player's account comes back as it came, byte for byte, so the client finds its own seat
// among the names whatever its language.
TEST(PracticeTable, SeatsThePlayerUnderTheNameItLoggedInWith) {
    const std::vector<uint8_t> gbk = tools::GbkBytes("玩家一");
    const std::string raw(gbk.begin(), gbk.end());
    Table table({4, 10, 600});
    TimeoutPlayer player(table);
    table.Connected(0);
    player.Send(Login(raw));
    ASSERT_TRUE(player.RunUntil([&] { return player.seen_.size() >= 10; }));
    EXPECT_EQ(player.seen_[1].RawName(16, 16), raw);
    EXPECT_EQ(player.seen_[6].RawName(168, 16), raw) << "the own profile's account";
    EXPECT_EQ(player.seen_[6].SeatBit(), 15);
}

// Messages the table may not take at that moment are refused in the log and change nothing:
// the hand then goes on and ends as it would have.
TEST(PracticeTable, RefusesWhatIsNotLegalAndPlaysOn) {
    struct Case {
        const char* name;
        std::function<Wire()> message;
    };
    const std::vector<Case> cases = {
        {"a discard out of turn", [] { return ClientMessage(CmdDiscard).Param(3, 0x4021); }},
        {"a peng without an offer", [] { return ClientMessage(CmdClaim).Param(0, OpPeng).Param(1, 0x2021); }},
        {"hu without an offer", [] { return ClientMessage(CmdClaim).Param(0, OpHu); }},
        {"a command the table does not know", [] { return ClientMessage(77); }},
        {"ready during a hand", [] { return ClientMessage(CmdTableState).Param(3, 1); }},
        {"a table request of no kind", [] { return ClientMessage(CmdTableState).Param(3, 9); }},
        {"a reconnect with a wrong ticket", [] { return ClientMessage(CmdRelogin).Ticket(12345); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table table({5, 10, 600});
        TimeoutPlayer player(table);
        table.Connected(0);
        player.Send(Login("player1"));
        // Into the hand, at a moment the player is not asked anything.
        ASSERT_TRUE(player.RunUntil([&] {
            return !player.seen_.empty() && player.seen_.back().Command() == CmdDiscard && player.seen_.back().SeatBit() != 1;
        }));
        player.Send(c.message());
        EXPECT_EQ(table.Refused(), 1);
        ASSERT_TRUE(player.RunUntil([&] { return table.HandsPlayed() >= 1; }));
        EXPECT_EQ(table.Refused(), 1) << player.log_;
        EXPECT_NE(player.log_.find("! REFUSED"), std::string::npos);
    }
}

TEST(PracticeTable, AnOwnTurnTakesOnlyTheTilesInTheHand) {
    Table table({9, 10, 600});
    TimeoutPlayer player(table);
    player.answer_turns_ = false;
    table.Connected(0);
    player.Send(Login("player1"));
    ASSERT_TRUE(player.RunUntil([&] { return !player.seen_.empty() && player.seen_.back().Command() == CmdTurn; }));
    const bool discard_due = player.seen_.back().ParamLow(2) == 1;
    ASSERT_TRUE(discard_due) << "the player deals first when the seed gives it the deal";
    Tile missing = 0x21;
    while (std::find(player.hand_.begin(), player.hand_.end(), missing) != player.hand_.end()) ++missing;
    player.Send(ClientMessage(CmdDiscard).Param(3, 0x4000 | missing));
    EXPECT_EQ(table.Refused(), 1);
    player.Send(ClientMessage(CmdClaim).Param(0, OpPass));
    EXPECT_EQ(table.Refused(), 1) << "the pass before a discard is no fault";
    player.Send(ClientMessage(CmdDiscard).Param(3, 0x4000 | player.hand_.back()));
    EXPECT_EQ(table.Refused(), 1);
    const std::vector<std::string> log = table.TakeLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("not in the hand") != std::string::npos; }));
}

// A dropped connection holds the game; the reconnect login with the game's ticket is answered
// with success and the open offer is made again.
TEST(PracticeTable, TheReconnectLoginResumesTheGame) {
    Table table({9, 10, 600});
    TimeoutPlayer player(table);
    player.answer_turns_ = false;
    table.Connected(0);
    player.Send(Login("player1"));
    ASSERT_TRUE(player.RunUntil([&] { return !player.seen_.empty() && player.seen_.back().Command() == CmdTurn; }));
    uint32_t ticket = 0;
    for (const Wire& m : player.seen_)
        if (m.Command() == CmdTableState && m.ParamLow(3) == 2) ticket = m.TicketValue();
    ASSERT_NE(ticket, 0u);
    table.Disconnected(player.now_);
    EXPECT_EQ(table.NextWake(), -1) << "nothing moves without the player";
    table.Connected(player.now_ + 5000);
    player.now_ += 5000;
    const size_t before = player.seen_.size();
    player.Send(Login("player1").Cmd(CmdRelogin).Ticket(ticket));
    player.answer_turns_ = true;
    ASSERT_TRUE(player.RunUntil([&] { return player.seen_.size() >= before + 2; }));
    EXPECT_EQ(player.seen_[before].Command(), CmdReloginResult);
    EXPECT_EQ(player.seen_[before].ParamLow(3), 1);
    EXPECT_EQ(player.seen_[before + 1].Command(), CmdTurn);
    ASSERT_TRUE(player.RunUntil([&] { return table.HandsPlayed() >= 1; }));
    EXPECT_EQ(table.Refused(), 0) << player.log_;
}

}  // namespace
}  // namespace hovk::practice
