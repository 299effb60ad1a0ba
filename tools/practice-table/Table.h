// One practice table's session with its player: the login, the seating, the hands played with
// the robots, the player's offers and answers, the results and the next hand. It keeps no
// socket and no clock of its own: the server hands it the player's messages and the time, and
// writes what it gives back, so tests can run it on virtual time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Game.h"
#include "Wire.h"

namespace hovk::practice {

struct TableOptions {
    uint64_t seed = 1;
    int turn_seconds = 15;
    int pace_ms = 600;
    std::string page;  // the login answer's page address, as it goes on the wire; empty: none
    // After this hand, at the player's ready, the robot opposite leaves and another sits down
    // in its seat; 0: the robots stay.
    int change_robot_after = 0;
    // Coins every player gets (taken, when negative) after each hand's results, apart from
    // what the hand moves: as a server changes coins outside a hand, the own with command 91
    // and each robot's with 92, named by account. 0: none, and the coins move by the results
    // alone.
    int64_t coin_change = 0;
};

class Table {
public:
    explicit Table(const TableOptions& options);

    // The player's connection came or went; a lost one holds the game until the reconnect login.
    // Nothing goes to a connection before its login: what the table had queued waits for the
    // reconnect login, which resends from the message it names.
    void Connected(int64_t now_ms);
    void Disconnected(int64_t now_ms);
    void Receive(const Wire& message, int64_t now_ms);
    // Plays what is due by `now_ms`.
    void Tick(int64_t now_ms);
    // When Tick next has something to do; -1 while it waits for the player alone.
    int64_t NextWake() const;
    // Messages due to go out, in order.
    std::vector<Wire> TakeOutgoing();
    // The log lines written since the last call.
    std::vector<std::string> TakeLog();
    // The player left the table: the server closes the connection.
    bool LeaveRequested() const { return left_; }
    int Refused() const { return refused_; }
    int HandsPlayed() const { return hands_played_; }

private:
    enum class Stage { AwaitLogin, Seated, InHand, HandDone };
    struct Pending {
        Wire message;
        int64_t due;
    };

    struct Sent {
        uint64_t number;  // counted from the login
        Wire message;
    };

    void Log(int64_t now_ms, const std::string& text);
    void Refuse(int64_t now_ms, const Wire& message, const std::string& why);
    void Queue(Wire message, int gap_ms);
    void Emit(Wire message);
    Wire Message(int command) const;
    int Bit(int seat) const { return 1 << seat; }

    void StartSession(const std::string& user, int64_t now_ms);
    // The four seat names and the four players' profiles, as a server sends them whenever the
    // table changes.
    void QueueSeatNames();
    void QueueProfiles();
    Wire Profile(int seat) const;
    void ChangeRobot(int64_t now_ms);
    void StartHand(int64_t now_ms);
    void Advance(int64_t now_ms);
    void SendEvents();
    void OfferTurn(int64_t now_ms);
    void OfferClaim(int64_t now_ms);
    void MakeOffer(const Wire& offer, int64_t now_ms);
    void PlayByRule(int64_t now_ms);
    void SendResults();
    void SendCoinChanges();
    void HandleClaim(const Wire& message, int64_t now_ms);
    void HandleDiscard(const Wire& message, int64_t now_ms);
    void EchoChat(const Wire& message);
    void Resume(const Wire& relogin, int64_t now_ms);
    // False for an answer the player made before the open turn was first offered: one that
    // came late for an earlier turn, or was given twice.
    bool AnswersOpenTurn(const Wire& answer) const;
    void Played(const std::string& error, const Wire& message, int64_t now_ms);

    TableOptions options_;
    Game game_;
    uint16_t stamp_;  // the next message's; one more for each message, so a reconnect login names
                      // the last message the client took
    uint32_t ticket_;
    int human_ = 0;
    std::array<std::string, 4> accounts_;  // GBK bytes, as the login gave the player's
    std::array<std::string, 4> names_, levels_, portraits_;
    std::array<int64_t, 4> coins_{};
    Stage stage_ = Stage::AwaitLogin;
    bool connected_ = false, left_ = false;
    bool logged_in_ = false;  // the connection has sent its login or reconnect login
    int dealer_ = 0;
    int64_t now_ = 0, last_due_ = 0, hand_due_ = -1;
    std::deque<Pending> queue_;
    std::vector<Wire> out_;
    std::vector<std::string> log_;
    bool offer_open_ = false;
    int64_t offer_deadline_ = 0;
    int64_t offer_number_ = -1;  // the open offer's number among the messages sent, -1 until it goes
    // The number of the message that first offered the open turn, -1 until it goes; an offer
    // made again after a reconnection keeps it, since an answer to the first answers it too.
    int64_t turn_offered_ = -1;
    std::deque<Sent> sent_;      // the latest messages sent, for a reconnect to resume after
    uint64_t sent_count_ = 0;
    int dice_factor_ = 0;        // the hand's dice multiplier, 0 none
    int refused_ = 0, hands_played_ = 0;
    bool robot_changed_ = false;
};

}  // namespace hovk::practice
