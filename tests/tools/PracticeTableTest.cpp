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

uint16_t StampOf(const Wire& m) { return static_cast<uint16_t>(m.bytes[260] << 8 | m.bytes[261]); }

int64_t Le64At(const Wire& m, int offset) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | m.bytes[offset + i];
    return static_cast<int64_t>(value);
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

    // As the client sends: stamped with the last message it took.
    void Send(Wire message) { SendAsIs(message.Stamp(last_taken_)); }
    void SendAsIs(const Wire& message) { table_.Receive(message, now_); }

    int64_t now_ = 0;
    std::vector<Tile> hand_;
    std::vector<Wire> seen_;
    std::string log_;
    bool answer_turns_ = true;
    int results_ = 0;

private:
    void Take(const Wire& m) {
        seen_.push_back(m);
        // The answer to a reconnect login is not taken as the client's stamp.
        if (m.Command() != CmdReloginResult) last_taken_ = StampOf(m);
        switch (m.Command()) {
            case CmdDeal:
                for (int i = 0; i < 12; ++i) hand_.push_back(m.bytes[17 + 2 * i]);
                break;
            case CmdDrawTile:
                if (m.SeatBit() == 1) {
                    hand_.push_back(m.bytes[15]);
                    const size_t size = hand_.size() + 3 * melds_;
                    EXPECT_TRUE(size == 13 || size == 14) << "a draw comes to a hand of 12 or 13 tiles, melds counted";
                }
                break;
            case CmdTurn:
                if (!answer_turns_) break;
                if (eager_ && Claim(m)) break;
                Send(ClientMessage(CmdClaim).Param(0, OpPass));
                if (m.ParamLow(2) == 1) {
                    const Tile tile = hand_.back();
                    hand_.pop_back();
                    Send(ClientMessage(CmdDiscard).Param(3, 0x4000 | tile));
                }
                break;
            case CmdDiscard:
                discard_ = m.bytes[15];
                break;
            case CmdPlayerLeft:
                // A departure starts the client's ready countdown again.
                answer_ready_ = true;
                break;
            case CmdClaim:
                if (m.SeatBit() == 1) Confirmed(m);
                break;
            case CmdHandResult:
                if (++results_ % 4 == 0) {
                    answer_ready_ = true;
                    ting_ = false;
                    pengs_.clear();
                    melds_ = 0;
                }
                break;
            default: break;
        }
    }

    bool Holds(Tile t, int n) const { return std::count(hand_.begin(), hand_.end(), t) >= n; }
    void Remove(Tile t, int n) {
        for (int i = 0; i < n; ++i) {
            const auto at = std::find(hand_.begin(), hand_.end(), t);
            ASSERT_NE(at, hand_.end()) << "a confirmed claim takes " << TileName(t) << ", which the hand lacks";
            hand_.erase(at);
        }
    }
    Wire ClaimOf(int op, Tile a, Tile b, Tile c) {
        return ClientMessage(CmdClaim).Param(0, op).Param(1, 0x2000 | a).Param(2, 0x2000 | b).Param(3, 0x2000 | c);
    }

    // Declares ting with the offer's first candidate.
    bool DiscardForTing(const Wire& m) {
        const Tile t = m.bytes[17];
        Remove(t, 1);
        Send(ClientMessage(CmdDiscard).Param(1, 1).Param(3, 0x4000 | t));
        ting_ = true;
        ++tings_;
        return true;
    }

    // Takes whatever the offer allows, as a player pressing every button would; false when it
    // leaves the offer to the time-out play.
    bool Claim(const Wire& m) {
        const int ops = m.ParamLow(0);
        const bool discard_due = m.ParamLow(2) == 1;
        const int ting_mode = m.ParamLow(3);
        // The discard that completes a chi-ting.
        if ((ops & OpHu) && ting_mode == 3 && m.bytes[16] > 0) return DiscardForTing(m);
        if ((ops & OpHu) && ting_mode == 2 && m.bytes[16] >= 2) {
            Send(ClaimOf(OpChiTing, m.bytes[17], m.bytes[18], discard_));
            ++chi_tings_;
            return true;
        }
        if ((ops & OpHu) && (ting_ || !discard_due)) {
            Send(ClientMessage(CmdClaim).Param(0, OpHu));
            ++claims_;
            return true;
        }
        if (!discard_due) {
            const Tile d = discard_;
            if (ops & OpExposedKong) return Send(ClaimOf(OpExposedKong, d, d, d)), ++claims_, true;
            if (ops & OpPeng) return Send(ClaimOf(OpPeng, d, d, d).Byte(17, 2)), ++claims_, true;
            if (ops & OpChi) {
                for (const auto& pair : {std::array<int, 2>{-2, -1}, {-1, 1}, {1, 2}}) {
                    const int r1 = (d & 15) + pair[0], r2 = (d & 15) + pair[1];
                    if (r1 < 1 || r2 > 9) continue;
                    const Tile a = static_cast<Tile>((d & 0xF0) | r1), b = static_cast<Tile>((d & 0xF0) | r2);
                    if (Holds(a, 1) && Holds(b, 1)) return Send(ClaimOf(OpChi, a, b, d)), ++claims_, true;
                }
            }
            return false;
        }
        Send(ClientMessage(CmdClaim).Param(0, OpPass));
        if (ops & OpConcealedKong)
            for (Tile t : hand_)
                if (Holds(t, 4)) return Send(ClaimOf(OpConcealedKong, t, t, t)), ++claims_, true;
        if (ops & OpAddedKong)
            for (Tile t : pengs_)
                if (Holds(t, 1)) return Send(ClaimOf(OpAddedKong, t, t, t)), ++claims_, true;
        if ((ops & OpHu) && ting_mode == 1 && m.bytes[16] > 0) return DiscardForTing(m);
        const Tile tile = hand_.back();
        hand_.pop_back();
        Send(ClientMessage(CmdDiscard).Param(3, 0x4000 | tile));
        return true;
    }

    void Confirmed(const Wire& m) {
        const Tile a = m.bytes[11], b = m.bytes[15];
        switch (m.ParamLow(0)) {
            case OpChi: Remove(a, 1), Remove(b, 1), ++melds_; break;
            case OpPeng: Remove(a, 2), pengs_.push_back(a), ++melds_; break;
            case OpExposedKong: Remove(a, 3), ++melds_; break;
            case OpConcealedKong: Remove(a, 4), ++melds_; break;
            case OpAddedKong: Remove(a, 1); break;
            case OpHu: ++wins_; break;
            default: break;
        }
    }

    Table& table_;
    uint16_t last_taken_ = 0;
    bool answer_ready_ = false;
    Tile discard_ = 0;
    bool ting_ = false;
    std::vector<Tile> pengs_;
    size_t melds_ = 0;

public:
    bool eager_ = false;
    int claims_ = 0, tings_ = 0, wins_ = 0, chi_tings_ = 0;
};

// A table of the given seed, ten-second turns, with the player connected and logged in.
struct SeatedTable {
    explicit SeatedTable(uint64_t seed, const std::string& user = "player1") : SeatedTable(TableOptions{seed, 10, 600, {}}, user) {}
    explicit SeatedTable(const TableOptions& options, const std::string& user = "player1") : table(options), player(table) {
        table.Connected(0);
        player.Send(Login(user));
    }

    bool PlayHands(int hands) {
        return player.RunUntil([&] { return table.HandsPlayed() >= hands; });
    }
    // Until the table's last message is an offer to the player, which it leaves unanswered.
    bool RunToOpenOffer() {
        player.answer_turns_ = false;
        return player.RunUntil([&] { return !player.seen_.empty() && player.seen_.back().Command() == CmdTurn; });
    }
    // The game's reconnect ticket, as the table gave it.
    uint32_t Ticket() const {
        uint32_t ticket = 0;
        for (const Wire& m : player.seen_)
            if (m.Command() == CmdTableState && m.ParamLow(3) == 2) ticket = m.TicketValue();
        return ticket;
    }

    Table table;
    TimeoutPlayer player;
};

TEST(PracticeTable, PlaysHandAfterHandWithATimedOutPlayer) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeatedTable at(seed);
        const TimeoutPlayer& player = at.player;
        ASSERT_TRUE(at.PlayHands(3)) << player.log_;
        EXPECT_EQ(at.table.Refused(), 0) << player.log_;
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
        // Each message's stamp is the one before it plus one, so a reconnect login names the
        // last message the client took.
        for (size_t i = 1; i < player.seen_.size(); ++i) {
            EXPECT_EQ(StampOf(player.seen_[i]), static_cast<uint16_t>(StampOf(player.seen_[i - 1]) + 1)) << "message " << i;
        }
        // Every turn offer carried the turn time.
        for (const Wire& m : player.seen_) {
            if (m.Command() == CmdTurn) {
                EXPECT_EQ(m.bytes[100], 10);
            }
        }
    }
}

// A player that takes every claim offered, declares ting when it may and wins when it can: the
// table takes each answer, and the hands still end.
TEST(PracticeTable, TakesEveryClaimItOffers) {
    int claims = 0, tings = 0, wins = 0, chi_tings = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeatedTable at(seed);
        const TimeoutPlayer& player = at.player;
        at.player.eager_ = true;
        ASSERT_TRUE(at.PlayHands(3)) << player.log_;
        EXPECT_EQ(at.table.Refused(), 0) << player.log_;
        claims += player.claims_;
        tings += player.tings_;
        wins += player.wins_;
        chi_tings += player.chi_tings_;
    }
    EXPECT_GT(claims, 0);
    EXPECT_GT(chi_tings, 0);
    EXPECT_GT(tings, 0);
    EXPECT_GT(wins, 0);
}

// The player's account comes back as it came, byte for byte, so the client finds its own seat
// among the names whatever its language.
TEST(PracticeTable, SeatsThePlayerUnderTheNameItLoggedInWith) {
    const std::vector<uint8_t> gbk = tools::GbkBytes("玩家一");
    const std::string raw(gbk.begin(), gbk.end());
    SeatedTable at(4, raw);
    TimeoutPlayer& player = at.player;
    ASSERT_TRUE(player.RunUntil([&] { return player.seen_.size() >= 10; }));
    EXPECT_EQ(player.seen_[1].RawName(16, 16), raw);
    EXPECT_EQ(player.seen_[6].RawName(168, 16), raw) << "the own profile's account";
    EXPECT_EQ(player.seen_[6].SeatBit(), 15);
}

// Asked to, the table changes between hands: at the player's ready after the first hand the
// robot opposite leaves, and the seat names and the four profiles go out again with a robot
// whose account is not ASCII in its seat. The next hand waits for a ready that names the
// player's seat; one that names no seat is refused. With coin changes asked for, the later
// ones name the newcomer by its account.
TEST(PracticeTable, ARobotLeavesBetweenHandsAndAnotherSitsDown) {
    const std::vector<uint8_t> gbk = tools::GbkBytes("东郭先生");
    const std::string newcomer(gbk.begin(), gbk.end());
    TableOptions options{6, 10, 600, {}};
    options.change_robot_after = 1;
    options.coin_change = 500;
    SeatedTable at(options);
    TimeoutPlayer& player = at.player;
    ASSERT_TRUE(player.RunUntil([&] {
        return std::any_of(player.seen_.begin(), player.seen_.end(), [](const Wire& m) { return m.Command() == CmdPlayerLeft; });
    })) << player.log_;
    ASSERT_TRUE(player.RunUntil([&] { return player.seen_.back().Command() == CmdPlayerInfo && player.seen_.back().SeatBit() == 8; }));
    const size_t left = std::find_if(player.seen_.begin(), player.seen_.end(), [](const Wire& m) { return m.Command() == CmdPlayerLeft; }) -
                        player.seen_.begin();
    ASSERT_EQ(player.seen_.size(), left + 9) << "the departure, four seat names and four profiles";
    EXPECT_EQ(player.seen_[left].RawName(16, 16), "robot-west");
    EXPECT_EQ(player.seen_[left].bytes[11], 1) << "the short ready countdown";
    const std::string seat_names[] = {"player1", "robot-south", newcomer, "robot-north"};
    const int profile_seats[] = {15, 2, 4, 8};
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        const Wire& name = player.seen_[left + 1 + j];
        EXPECT_EQ(name.Command(), CmdSeatName);
        EXPECT_EQ(name.SeatBit(), 1 << j);
        EXPECT_EQ(name.RawName(16, 16), seat_names[j]);
        const Wire& profile = player.seen_[left + 5 + j];
        EXPECT_EQ(profile.Command(), CmdPlayerInfo);
        EXPECT_EQ(profile.SeatBit(), profile_seats[j]);
        EXPECT_EQ(profile.RawName(168, 16), seat_names[j]);
    }
    EXPECT_EQ(player.seen_[left + 7].Name(16, 32), "东郭先生");
    EXPECT_EQ(Le64At(player.seen_[left + 7], 96), 50000);
    EXPECT_EQ(at.table.NextWake(), -1) << "the table waits for the player's ready";

    player.Send(ClientMessage(CmdTableState, 0).Param(3, 1));
    EXPECT_EQ(at.table.Refused(), 1) << "a ready that names no seat";
    EXPECT_EQ(at.table.NextWake(), -1);
    ASSERT_TRUE(at.PlayHands(3)) << player.log_;
    EXPECT_EQ(at.table.Refused(), 1) << player.log_;
    int departures = 0, coins_named = 0;
    for (const Wire& m : player.seen_) {
        departures += m.Command() == CmdPlayerLeft;
        coins_named += m.Command() == CmdPlayerCoins && m.RawName(25, 17) == newcomer;
    }
    EXPECT_EQ(departures, 1) << "once";
    EXPECT_GE(coins_named, 1) << "the coins of a later hand for the newcomer";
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
        SeatedTable at(5);
        Table& table = at.table;
        TimeoutPlayer& player = at.player;
        // Into the hand, at a moment the player is not asked anything.
        ASSERT_TRUE(player.RunUntil([&] {
            return !player.seen_.empty() && player.seen_.back().Command() == CmdDiscard && player.seen_.back().SeatBit() != 1;
        }));
        player.Send(c.message());
        EXPECT_EQ(table.Refused(), 1);
        ASSERT_TRUE(at.PlayHands(1));
        EXPECT_EQ(table.Refused(), 1) << player.log_;
        EXPECT_NE(player.log_.find("! REFUSED"), std::string::npos);
    }
}

TEST(PracticeTable, AnOwnTurnTakesOnlyTheTilesInTheHand) {
    SeatedTable at(9);
    Table& table = at.table;
    TimeoutPlayer& player = at.player;
    ASSERT_TRUE(at.RunToOpenOffer());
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
    SeatedTable at(9);
    Table& table = at.table;
    TimeoutPlayer& player = at.player;
    ASSERT_TRUE(at.RunToOpenOffer());
    const uint32_t ticket = at.Ticket();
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
    ASSERT_TRUE(at.PlayHands(1));
    EXPECT_EQ(table.Refused(), 0) << player.log_;
}

// The client drops whatever it had not taken when the connection went; its reconnect login
// names the last message it took, and the table sends every later one again, as it was. An
// offer the client had taken is made anew, since the answer may be what was lost.
TEST(PracticeTable, TheReconnectLoginResumesAfterTheLastMessageTaken) {
    struct Case {
        const char* name;
        int lost;  // messages at the end the client never took
        bool offer_again;
    };
    const std::vector<Case> cases = {
        {"the offer was lost", 1, false},
        {"the draw and the offer were lost", 2, false},
        {"nothing was lost", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatedTable at(9);
        Table& table = at.table;
        TimeoutPlayer& player = at.player;
        ASSERT_TRUE(at.RunToOpenOffer());
        const size_t seen = player.seen_.size();
        ASSERT_EQ(player.seen_[seen - 2].Command(), CmdDrawTile);
        ASSERT_EQ(player.seen_[seen - 2].SeatBit(), 1);
        const std::vector<Wire> lost(player.seen_.end() - c.lost, player.seen_.end());
        if (c.lost == 2) player.hand_.pop_back();  // the draw never came
        const uint32_t ticket = at.Ticket();
        const uint16_t last_taken = StampOf(player.seen_[seen - 1 - c.lost]);

        table.Disconnected(player.now_);
        player.now_ += 5000;
        table.Connected(player.now_);
        const size_t before = player.seen_.size();
        player.answer_turns_ = true;
        player.SendAsIs(Login("player1").Cmd(CmdRelogin).Ticket(ticket).Stamp(last_taken));
        const size_t expected = 1 + lost.size() + (c.offer_again ? 1 : 0);
        ASSERT_TRUE(player.RunUntil([&] { return player.seen_.size() >= before + expected; }));
        EXPECT_EQ(player.seen_[before].Command(), CmdReloginResult);
        EXPECT_EQ(player.seen_[before].ParamLow(3), 1);
        for (size_t i = 0; i < lost.size(); ++i) {
            EXPECT_EQ(player.seen_[before + 1 + i].bytes, lost[i].bytes) << "message " << i << " again, byte for byte";
        }
        if (c.offer_again) {
            const Wire& offer = player.seen_[before + 1];
            EXPECT_EQ(offer.Command(), CmdTurn);
            EXPECT_EQ(offer.ParamLow(2), 1);
            EXPECT_NE(StampOf(offer), last_taken);
        }
        ASSERT_TRUE(at.PlayHands(1));
        EXPECT_EQ(table.Refused(), 0) << player.log_;
    }
}

// A cut just after the deal, with the hand's next messages due: the new connection gets nothing
// before its reconnect login, however long it waits; after it, every message from the one the
// login names comes exactly once, in order, and the hand plays on.
TEST(PracticeTable, AfterACutMidHandEachMessageGoesToTheNewConnectionOnceAndOnlyAfterItsLogin) {
    SeatedTable at(9);
    Table& table = at.table;
    TimeoutPlayer& player = at.player;
    ASSERT_TRUE(player.RunUntil([&] {
        return std::any_of(player.seen_.begin(), player.seen_.end(), [](const Wire& m) { return m.Command() == CmdDeal; });
    }));
    const uint32_t ticket = at.Ticket();
    const uint16_t last_taken = StampOf(player.seen_.back());

    table.Disconnected(player.now_);
    table.Connected(player.now_ + 1000);
    for (int64_t waited = 1000; waited <= 60000; waited += 1000) {
        table.Tick(player.now_ + waited);
        EXPECT_TRUE(table.TakeOutgoing().empty()) << "sent before the reconnect login, " << waited << " ms after the cut";
    }
    EXPECT_EQ(table.NextWake(), -1);
    player.now_ += 60000;
    const size_t before = player.seen_.size();
    player.answer_turns_ = true;
    player.Send(Login("player1").Cmd(CmdRelogin).Ticket(ticket).Stamp(last_taken));
    ASSERT_TRUE(at.PlayHands(1));
    ASSERT_GT(player.seen_.size(), before + 1);
    EXPECT_EQ(player.seen_[before].Command(), CmdReloginResult);
    EXPECT_EQ(player.seen_[before].ParamLow(3), 1);
    for (size_t i = before + 1; i < player.seen_.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i - before) + " after the answer");
        ASSERT_EQ(StampOf(player.seen_[i]), static_cast<uint16_t>(last_taken + (i - before)));
    }
    EXPECT_EQ(table.Refused(), 0) << player.log_;
}

// The client keeps what it queued while its connection was down and sends it after its
// reconnect login: the answer it had given to the turn that the table then offers again counts
// once. An answer given twice, or made before the turn it would answer was offered (its stamp
// names an earlier message), is refused in the log, and the game goes on.
TEST(PracticeTable, ALateAnswerCountsOnceAndAStaleOneIsRefused) {
    SeatedTable at(9);
    Table& table = at.table;
    TimeoutPlayer& player = at.player;
    ASSERT_TRUE(at.RunToOpenOffer());
    const uint16_t offered = StampOf(player.seen_.back());
    ASSERT_EQ(player.seen_.back().ParamLow(2), 1) << "the player's own discard turn";
    const Tile thrown = player.hand_.back();
    player.hand_.pop_back();
    const Wire pass = ClientMessage(CmdClaim).Param(0, OpPass).Stamp(offered);
    const Wire discard = ClientMessage(CmdDiscard).Param(3, 0x4000 | thrown).Stamp(offered);

    // The connection goes before the answer does, and the client comes back having taken the
    // offer.
    table.Disconnected(player.now_);
    player.now_ += 5000;
    table.Connected(player.now_);
    const size_t before = player.seen_.size();
    player.SendAsIs(Login("player1").Cmd(CmdRelogin).Ticket(at.Ticket()).Stamp(offered));
    ASSERT_TRUE(player.RunUntil([&] { return player.seen_.size() >= before + 2; }));
    ASSERT_EQ(player.seen_[before + 1].Command(), CmdTurn) << "the turn offered again";
    const uint16_t offered_again = StampOf(player.seen_[before + 1]);

    player.SendAsIs(pass);
    player.SendAsIs(discard);
    EXPECT_EQ(table.Refused(), 0) << player.log_;
    ASSERT_TRUE(player.RunUntil([&] { return player.seen_.back().Command() == CmdDiscard; }));
    EXPECT_EQ(player.seen_.back().SeatBit(), 1);
    EXPECT_EQ(player.seen_.back().bytes[15], thrown) << "the late discard is the one played";
    player.SendAsIs(Wire(discard).Stamp(offered_again));
    EXPECT_EQ(table.Refused(), 1) << "the same turn answered again";

    // At the player's next offer, a pass made before it does not answer it; one made after it
    // does.
    ASSERT_TRUE(at.RunToOpenOffer());
    const Wire& next = player.seen_.back();
    player.SendAsIs(Wire(pass).Stamp(offered_again));
    EXPECT_EQ(table.Refused(), 2) << "a stale pass";
    player.Send(ClientMessage(CmdClaim).Param(0, OpPass));
    if (next.ParamLow(2) == 1) {
        const Tile tile = player.hand_.back();
        player.hand_.pop_back();
        player.Send(ClientMessage(CmdDiscard).Param(3, 0x4000 | tile));
    }
    EXPECT_EQ(table.Refused(), 2);
    player.answer_turns_ = true;
    ASSERT_TRUE(at.PlayHands(1));
    EXPECT_EQ(table.Refused(), 2) << player.log_;
    EXPECT_NE(player.log_.find("late or repeated answer"), std::string::npos) << player.log_;
}

// The client shows a line of its own only as the table sends it back: a typed line, a quick
// phrase and a private line come back from the player's seat with their fields and text as
// they went.
TEST(PracticeTable, SendsThePlayersChatBack) {
    struct Case {
        const char* name;
        std::array<int, 4> params;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"a typed line", {0, 0, 0, 0}, "东方一鸣&说道: 大家好"},
        {"a quick phrase", {2, 0, 97, 4}, "东方一鸣说道: 这牌真好"},
        {"a private line", {0, 2, 0, 0}, "东方一鸣对南山客说 ：你好"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeatedTable at(4);
        TimeoutPlayer& player = at.player;
        ASSERT_TRUE(player.RunUntil([&] { return player.seen_.size() >= 10; }));
        Wire chat = ClientMessage(CmdChat).Text(16, c.text, 200);
        for (int i = 0; i < 4; ++i) chat.Param(i, c.params[i]);
        player.Send(chat);
        const auto echo = [&]() -> const Wire* {
            for (const Wire& m : player.seen_)
                if (m.Command() == CmdChat && m.SeatBit() == 1) return &m;
            return nullptr;
        };
        ASSERT_TRUE(player.RunUntil([&] { return echo() != nullptr; }));
        const Wire& back = *echo();
        EXPECT_TRUE(std::equal(back.bytes.begin() + 8, back.bytes.begin() + 217, chat.bytes.begin() + 8));
        EXPECT_EQ(back.Name(16, 200), c.text);
        EXPECT_EQ(at.table.Refused(), 0);
    }
}

// A hand whose first two dice match is played for their sum: the result's coin change is the
// subtotal, and the score detail carries it multiplied.
TEST(PracticeTable, TheDiceMultiplierMultipliesWhatAHandMoves) {
    int multiplied = 0, plain = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SeatedTable at(seed);
        const TimeoutPlayer& player = at.player;
        at.player.eager_ = true;
        ASSERT_TRUE(at.PlayHands(2)) << player.log_;
        int64_t factor = 1;
        std::array<int64_t, 16> subtotal{};
        for (const Wire& m : player.seen_) {
            switch (m.Command()) {
                case CmdNewHand:
                    EXPECT_EQ(m.bytes[18] != 0, m.bytes[9] == m.bytes[11]) << "on when the first two dice match";
                    factor = m.bytes[18] != 0 ? m.bytes[9] + m.bytes[11] : 1;
                    break;
                case CmdHandResult: subtotal[m.SeatBit() & 15] = Le64At(m, 26); break;
                case CmdScoreDetail: {
                    const int64_t sub = subtotal[m.SeatBit() & 15];
                    EXPECT_EQ(Le64At(m, 36), (sub < 0 ? -sub : sub) * factor);
                    EXPECT_EQ(m.bytes[44] == 2, sub < 0);
                    if (sub != 0) ++(factor > 1 ? multiplied : plain);
                    break;
                }
                default: break;
            }
        }
    }
    EXPECT_GT(multiplied, 0);
    EXPECT_GT(plain, 0);
}

// The coins a hand moves go once, with the score details; the table counts them as the client
// does. Without coin changes asked for, no coin message follows a result, so the coins the
// table gives when it sends the profiles again (a robot changed after hand 2) are the starting
// coins plus the score details. With them, every player's coins change by that much after
// each hand, drawn ones too, with 91 for the player and 92 for each robot by account, and the
// profiles count those as well.
TEST(PracticeTable, TheCoinsAHandMovesGoOnceWithTheScoreDetails) {
    for (const int64_t change : {int64_t{0}, int64_t{700}, int64_t{-300}}) {
        SCOPED_TRACE("coin change " + std::to_string(change));
        TableOptions options{5, 10, 600, {}};
        options.change_robot_after = 2;
        options.coin_change = change;
        SeatedTable at(options);
        TimeoutPlayer& player = at.player;
        at.player.eager_ = true;
        // Three hands, and all the third one sends before the table waits for the player.
        ASSERT_TRUE(player.RunUntil([&] { return at.table.HandsPlayed() >= 3 && at.table.NextWake() < 0; })) << player.log_;

        // What each seat (by its bit) should hold, from the profiles and what came after them.
        std::array<int64_t, 16> coins{};
        std::array<std::string, 16> accounts;
        int own_changes = 0, robot_changes = 0, settled = 0, profiles_checked = 0;
        for (const Wire& m : player.seen_) {
            switch (m.Command()) {
                case CmdPlayerInfo: {
                    const int bit = m.SeatBit() == 15 ? 1 : m.SeatBit();
                    if (accounts[bit] == m.RawName(168, 16)) {
                        EXPECT_EQ(Le64At(m, 96), coins[bit]) << "seat bit " << bit << ", sent again";
                        ++profiles_checked;
                    }
                    accounts[bit] = m.RawName(168, 16);
                    coins[bit] = Le64At(m, 96);
                    break;
                }
                case CmdScoreDetail: {
                    const int64_t amount = Le64At(m, 36);
                    coins[m.SeatBit() & 15] += m.bytes[44] == 2 ? -amount : amount;
                    settled += amount != 0;
                    break;
                }
                case CmdOwnCoins:
                    ++own_changes;
                    EXPECT_EQ(Le64At(m, 17), change < 0 ? -change : change);
                    EXPECT_EQ(m.bytes[16] != 0, change < 0);
                    coins[1] += change;
                    break;
                case CmdPlayerCoins: {
                    ++robot_changes;
                    EXPECT_EQ(Le64At(m, 17), change < 0 ? -change : change);
                    const std::string account = m.RawName(25, 17);
                    const auto seat = std::find(accounts.begin(), accounts.end(), account) - accounts.begin();
                    ASSERT_TRUE(seat == 2 || seat == 4 || seat == 8) << account;
                    coins[seat] += change;
                    break;
                }
                default: break;
            }
        }
        EXPECT_GT(settled, 0) << "no hand moved coins\n" << player.log_;
        EXPECT_EQ(profiles_checked, 3) << "the three seats that stayed, in the profiles sent again";
        EXPECT_EQ(own_changes, change == 0 ? 0 : 3);
        EXPECT_EQ(robot_changes, change == 0 ? 0 : 9);
    }
}

}  // namespace
}  // namespace hovk::practice
