#include "Table.h"

#include <algorithm>
#include <cstdio>

#include "HexLog.h"
#include "Robot.h"
#include "platform/Text.h"

namespace hovk::practice {

namespace {

constexpr int BaseStake = 100;
constexpr int64_t StartingCoins = 50000;
// How long past its own countdown the player's answer may take before the table plays the
// turn by the client's own time-out rule. The client answers first unless it is gone: its
// animations and a countdown it may lengthen to 8 s come before its answer.
constexpr int AnswerGraceMs = 60000;
// Messages kept for a reconnect to resume after: several hands' worth, and far fewer than the
// stamps, so the stamp a reconnect login names is found at most once.
constexpr size_t KeptMessages = 4096;
// The chat body as the client writes it: the text up to offset 215 and the second byte of a
// character that starts there.
constexpr int ChatTextStart = 16, ChatTextEnd = 217;
constexpr const char* StaleAnswer = "made before the open turn was offered: a late or repeated answer";

struct Robot {
    const char* account;
    const char* name;
    const char* portrait;
    const char* level;
};
constexpr std::array<Robot, 3> Robots = {{
    {"robot-south", "南山客", "w5", "雀士"},
    {"robot-west", "西门听雪", "m7", "雀圣"},
    {"robot-north", "北斗星君", "w10", "雀童"},
}};
// The robot that takes the seat opposite when a robot leaves; its account is not ASCII.
constexpr Robot Newcomer = {"东郭先生", "东郭先生", "m2", "雀士"};

}  // namespace

Table::Table(const TableOptions& options)
    : options_(options),
      game_(options.seed, 0),
      stamp_(static_cast<uint16_t>(0x5a01 ^ (options.seed & 0xff))),
      ticket_(static_cast<uint32_t>((options.seed * 2654435761u) & 0x7fffffff) | 1) {
    coins_.fill(StartingCoins);
}

void Table::Log(int64_t now_ms, const std::string& text) { log_.push_back(LogStamp(now_ms) + text); }

void Table::Refuse(int64_t now_ms, const Wire& message, const std::string& why) {
    ++refused_;
    Log(now_ms, "! REFUSED " + message.Describe() + ": " + why);
}

Wire Table::Message(int command) const {
    Wire message;
    message.Cmd(command);
    return message;
}

void Table::Emit(Wire message) {
    message.Stamp(stamp_++);
    Log(now_, "S " + message.Describe());
    if (message.Command() == CmdTurn) {
        offer_number_ = static_cast<int64_t>(sent_count_);
        if (turn_offered_ < 0) turn_offered_ = offer_number_;
    }
    sent_.push_back({sent_count_++, message});
    if (sent_.size() > KeptMessages) sent_.pop_front();
    out_.push_back(message);
}

void Table::Queue(Wire message, int gap_ms) {
    last_due_ = std::max(last_due_, now_) + gap_ms;
    queue_.push_back({message, last_due_});
}

std::vector<Wire> Table::TakeOutgoing() {
    std::vector<Wire> out;
    out.swap(out_);
    return out;
}

std::vector<std::string> Table::TakeLog() {
    std::vector<std::string> log;
    log.swap(log_);
    return log;
}

void Table::Connected(int64_t now_ms) {
    connected_ = true;
    logged_in_ = false;
    Log(now_ms, "# connected");
}

void Table::Disconnected(int64_t now_ms) {
    connected_ = false;
    logged_in_ = false;
    Log(now_ms, "# connection lost; the game waits for the reconnect login");
}

int64_t Table::NextWake() const {
    if (!connected_ || !logged_in_) return -1;
    if (!queue_.empty()) return queue_.front().due;
    if (stage_ == Stage::Seated || stage_ == Stage::InHand) {
        if (hand_due_ >= 0) return hand_due_;
        if (stage_ == Stage::InHand) return offer_open_ ? offer_deadline_ : now_;
    }
    return -1;
}

void Table::Tick(int64_t now_ms) {
    now_ = now_ms;
    // A message sent before the reconnect login would go again after it, from the stamp the
    // login names: the client would take it twice.
    if (!connected_ || !logged_in_) return;
    while (!queue_.empty() && queue_.front().due <= now_ms) {
        Emit(queue_.front().message);
        queue_.pop_front();
    }
    // The table speaks before it thinks on: nothing moves while messages wait to go out.
    if (!queue_.empty()) return;
    last_due_ = now_ms;
    if (hand_due_ >= 0 && now_ms >= hand_due_) {
        hand_due_ = -1;
        StartHand(now_ms);
        return;
    }
    if (stage_ == Stage::InHand) Advance(now_ms);
}

void Table::StartSession(const std::string& user, int64_t now_ms) {
    // A new login starts a new game; the log and the count of refusals run on.
    std::vector<std::string> log = std::move(log_);
    const int refused = refused_;
    *this = Table(options_);
    log_ = std::move(log);
    refused_ = refused;
    connected_ = logged_in_ = true;
    now_ = last_due_ = now_ms;
    accounts_[human_] = user.empty() ? "player1" : user;
    names_[human_] = "东方一鸣";
    levels_[human_] = "雀豪";
    portraits_[human_] = "m3";
    for (int k = 0; k < 3; ++k) {
        accounts_[human_ + 1 + k] = Robots[k].account;
        names_[human_ + 1 + k] = Robots[k].name;
        levels_[human_ + 1 + k] = Robots[k].level;
        portraits_[human_ + 1 + k] = Robots[k].portrait;
    }
    // Accepted, no limit of time-outs, the turn time (four bits) and the page, if any.
    Queue(Message(CmdLogin).Param(0, 0).Param(1, std::min(options_.turn_seconds, 15)).Param(3, 1).Raw(16, options_.page, 100), 0);
    QueueSeatNames();
    Queue(Message(CmdTableState).Param(3, 0), 0);
    QueueProfiles();
    // Two robots greet the table as players do: a typed line, then a quick phrase, which the
    // client shows in a bubble beside the speaker and says in its voice.
    const int left = (human_ + 3) % 4, opposite = (human_ + 2) % 4;
    Queue(Message(CmdChat).Seat(Bit(left)).Text(16, names_[left] + "&说道: 各位好，今天手气如何？", 240),
          2 * options_.pace_ms);
    Queue(Message(CmdChat).Seat(Bit(opposite)).Param(0, 2).Param(2, 97).Param(3, 4).Text(16, names_[opposite] + "说道: 这牌真好", 240),
          2 * options_.pace_ms);
    stage_ = Stage::Seated;
    hand_due_ = last_due_ + 4 * options_.pace_ms;
}

void Table::QueueSeatNames() {
    for (int j = 0; j < 4; ++j) {
        const int seat = (human_ + j) % 4;
        Queue(Message(CmdSeatName).Seat(Bit(seat)).Raw(16, accounts_[seat], 16), 0);
    }
}

void Table::QueueProfiles() {
    for (int j = 0; j < 4; ++j) Queue(Profile((human_ + j) % 4), 0);
}

// The player's own profile names no seat; the robots are ready.
Wire Table::Profile(int seat) const {
    const int j = (seat - human_ + 4) % 4;
    Wire profile = Message(CmdPlayerInfo);
    profile.Seat(seat == human_ ? 15 : Bit(seat)).Text(16, names_[seat], 32).Raw(168, accounts_[seat], 16);
    profile.Text(48, portraits_[seat], 16).Byte(64, seat == human_ || j == 2 ? 1 : 0);
    profile.Text(72, "练习桌", 8).Le64(80, 1000).Le64(88, 100).Le64(96, coins_[seat]).Text(112, levels_[seat], 16);
    profile.Text(184, seat == human_ ? "新秀" : "高手", 16).Byte(208, seat == human_ ? 0 : 1);
    profile.Le64(226, 100001 + j).Le32(234, 100);
    return profile;
}

// Between hands the robot opposite leaves and another sits down in its seat. As a server does
// when the table changes, the four seat names go out again and then the four profiles; the
// departure starts the player's ready countdown again, and its next ready starts the hand.
void Table::ChangeRobot(int64_t now_ms) {
    robot_changed_ = true;
    const int seat = (human_ + 2) % 4;
    Log(now_ms, "# " + names_[seat] + " leaves the table; " + Newcomer.name + " sits down");
    // Offset 11: the short ready countdown.
    Queue(Message(CmdPlayerLeft).Byte(11, 1).Raw(16, accounts_[seat], 16), 0);
    accounts_[seat] = Utf8ToGbk(Newcomer.account);
    names_[seat] = Newcomer.name;
    levels_[seat] = Newcomer.level;
    portraits_[seat] = Newcomer.portrait;
    coins_[seat] = StartingCoins;
    QueueSeatNames();
    QueueProfiles();
}

void Table::StartHand(int64_t now_ms) {
    Log(now_ms, "# hand " + std::to_string(hands_played_ + 1) + ", dealer seat " + std::to_string(dealer_));
    Queue(Message(CmdTableState).Seat(Bit(dealer_)).Param(3, 2).Ticket(ticket_), 0);
    game_.StartHand(dealer_);
    stage_ = Stage::InHand;
    offer_open_ = false;
    SendEvents();
}

void Table::SendEvents() {
    const int pace = options_.pace_ms;
    for (const Event& e : game_.TakeEvents()) {
        switch (e.kind) {
            case Event::NewHand:
                dice_factor_ = DiceMultiplier(e.dice);
                Queue(Message(CmdNewHand)
                          .Seat(Bit(e.seat))
                          .Param(0, e.dice[0])
                          .Param(1, e.dice[1])
                          .Param(2, e.dice[2])
                          .Param(3, e.dice[3])
                          .Byte(18, dice_factor_ != 0 ? 1 : 0),
                      pace);
                break;
            case Event::Deal: {
                // The client builds the wall and throws the dice first; what comes meanwhile waits
                // in its ring.
                Wire deal = Message(CmdDeal);
                for (int i = 0; i < 12; ++i) deal.Byte(17 + 2 * i, e.dealt[human_][i]);
                Queue(deal, 2 * pace);
                break;
            }
            case Event::Draw: Queue(Message(CmdDrawTile).Seat(Bit(e.seat)).Param(3, e.seat == human_ ? e.tile : 0), pace / 2); break;
            case Event::Discard:
                Queue(Message(CmdDiscard).Seat(Bit(e.seat)).Param(1, e.ting ? 1 : 0).Param(3, e.tile), e.seat == human_ ? 0 : pace);
                break;
            case Event::Claim: {
                Wire claim = Message(CmdClaim).Seat(Bit(e.seat)).Param(0, e.op);
                if (e.op == OpHu) {
                    // Offsets 14 and 15 choose the winner's voice: one for a discard, one drawn.
                    claim.Param(1, e.tiles[0]).Param(2, e.tiles[2]).Param(3, game_.result().discarder < 0 ? 0x0114 : 0x0110);
                } else {
                    claim.Param(1, e.tiles[0]).Param(3, e.tiles[1]).Param(2, e.tiles[2]);
                }
                Queue(claim, pace);
                break;
            }
            case Event::BaoSet: Queue(Message(CmdBaoTile).Param(1, 1).Param(2, e.tile), pace / 2); break;
            case Event::BaoChange: Queue(Message(CmdBaoTile).Param(1, 2).Param(2, e.tile), pace / 2); break;
            case Event::HandOver: break;
        }
    }
}

void Table::Advance(int64_t now_ms) {
    switch (game_.phase()) {
        case Game::Phase::Idle: return;
        case Game::Phase::Over:
            SendResults();
            return;
        case Game::Phase::Turn: {
            const int seat = game_.turn_seat();
            if (seat != human_) {
                const TurnMove move = ChooseTurn(game_, seat);
                const std::string error = PlayTurn(game_, seat, move);
                if (!error.empty()) Log(now_ms, "! robot " + std::to_string(seat) + " played out of turn: " + error);
                SendEvents();
                return;
            }
            if (!offer_open_) return OfferTurn(now_ms);
            if (now_ms >= offer_deadline_) PlayByRule(now_ms);
            return;
        }
        case Game::Phase::Claims: {
            for (int seat : game_.AwaitedClaims())
                if (seat != human_) game_.Answer(seat, ChooseClaim(game_, seat));
            if (game_.phase() != Game::Phase::Claims) {
                SendEvents();
                return;
            }
            if (!offer_open_) {
                // A claim that would lose to a robot's is not offered: the client lays out a
                // claim before the table confirms it.
                if (!game_.OpenClaimsOf(human_).Any()) {
                    game_.Answer(human_, {OpPass, {}});
                    SendEvents();
                    return;
                }
                return OfferClaim(now_ms);
            }
            if (now_ms >= offer_deadline_) PlayByRule(now_ms);
            return;
        }
    }
}

namespace {

// The ting candidates of an offer: a count at 16, then one tile code each from 17.
void PutCandidates(Wire& offer, const std::vector<Tile>& tiles) {
    const size_t count = std::min<size_t>(tiles.size(), 14);
    offer.Byte(16, static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) offer.Byte(17 + static_cast<int>(i), tiles[i]);
}

}  // namespace

void Table::OfferTurn(int64_t now_ms) {
    const TurnChoices choices = game_.TurnChoicesOf(human_);
    Wire offer = Message(CmdTurn).Seat(Bit(human_)).Byte(100, options_.turn_seconds);
    if (choices.ting_due) {
        // The discard that completes a chi-ting: ting mode 3 asks the client for one of the
        // candidates, and no other discard is allowed.
        offer.Param(0, OpHu).Param(3, 3);
        PutCandidates(offer, choices.ting_discards);
        return MakeOffer(offer, now_ms);
    }
    offer.Param(2, 1);
    int ops = 0;
    if (choices.hu) ops |= OpHu;
    if (!choices.concealed_kongs.empty()) ops |= OpConcealedKong;
    if (!choices.added_kongs.empty()) ops |= OpAddedKong;
    if (!choices.ting_discards.empty()) {
        ops |= OpHu;  // the same bit is ting before the hand is ready
        offer.Param(3, 1);
        PutCandidates(offer, choices.ting_discards);
    }
    offer.Param(0, ops);
    MakeOffer(offer, now_ms);
}

void Table::OfferClaim(int64_t now_ms) {
    const ClaimChoices choices = game_.OpenClaimsOf(human_);
    Wire offer = Message(CmdTurn).Seat(Bit(human_)).Param(0, choices.Bits()).Byte(100, options_.turn_seconds);
    if (!choices.chi_tings.empty()) {
        // Ting mode 2: the hu bit is the chi-ting, and the candidates are the chis' hand tiles
        // in pairs.
        std::vector<Tile> pairs;
        for (const auto& pair : choices.chi_tings) pairs.insert(pairs.end(), pair.begin(), pair.end());
        offer.Param(3, 2);
        PutCandidates(offer, pairs);
    }
    MakeOffer(offer, now_ms);
}

void Table::MakeOffer(const Wire& offer, int64_t now_ms) {
    Queue(offer, 0);
    offer_open_ = true;
    offer_number_ = -1;  // until it goes out
    turn_offered_ = -1;
    offer_deadline_ = now_ms + options_.turn_seconds * 1000 + AnswerGraceMs;
}

// The player did not answer in time: pass on a claim, throw the drawn tile (or the last one).
void Table::PlayByRule(int64_t now_ms) {
    offer_open_ = false;
    if (game_.phase() == Game::Phase::Claims) {
        Log(now_ms, "# no answer from the player: pass");
        game_.Answer(human_, {OpPass, {}});
    } else {
        const SeatState& seat = game_.seat(human_);
        const TurnChoices choices = game_.TurnChoicesOf(human_);
        // After a chi-ting the client's time-out takes the first ting candidate.
        const bool ting = choices.ting_due && !choices.ting_discards.empty();
        const Tile tile = ting ? choices.ting_discards.front() : seat.drawn != 0 ? seat.drawn : seat.hand.back();
        Log(now_ms, "# no discard from the player: " + TileName(tile) + " goes");
        game_.Discard(human_, tile, ting);
    }
    SendEvents();
}

void Table::SendResults() {
    const HandResult& r = game_.result();
    ++hands_played_;
    // The result's coin change is the subtotal; the dice multiplier, when the hand has one,
    // multiplies it into what the seat finally wins or pays.
    std::array<int64_t, 4> subtotal{}, coins{};
    for (int s = 0; s < 4; ++s) {
        subtotal[s] = int64_t{r.gains[s]} * BaseStake;
        coins[s] = subtotal[s] * std::max(dice_factor_, 1);
    }
    for (int s = 0; s < 4; ++s)
        Queue(Message(CmdHandResult).Seat(Bit(s)).Param(1, 1).Le64(16, r.gains[s]).Byte(25, 1).Le64(26, subtotal[s]), s == 0 ? options_.pace_ms : 0);
    if (!r.drawn) {
        bool first = true;
        for (int j = 1; j < 4; ++j) {
            const int s = (human_ + j) % 4;
            const std::vector<Tile>& hand = game_.seat(s).hand;
            for (size_t i = 0; i < hand.size(); i += 4) {
                Wire reveal = Message(CmdRevealTiles).Seat(Bit(s));
                for (size_t k = 0; k < 4 && i + k < hand.size(); ++k) reveal.Param(3 - static_cast<int>(k), hand[i + k]);
                if (first) {
                    const std::array<Tile, 5> next = game_.wall().NextTiles();
                    for (int w = 0; w < 5; ++w) reveal.Byte(16 + w, next[w]);
                    first = false;
                }
                Queue(reveal, 0);
            }
        }
        for (int s = 0; s < 4; ++s) {
            Wire detail = Message(CmdScoreDetail).Seat(Bit(s)).Param(0, BaseStake >> 8).Param(1, BaseStake & 0xff).Param(3, 1);
            const SeatState& seat = game_.seat(s);
            if (s == r.winner) {
                detail.Byte(17, r.flags & FlagBaoDraw ? 1 : 0).Byte(18, r.flags).Byte(22, r.discarder < 0 ? 2 : 1);
            } else if (s == r.discarder) {
                detail.Byte(22, 3);
            }
            detail.Byte(28, IsOpen(seat.melds) ? 1 : 0).Byte(29, seat.ting ? 2 : 0).Byte(31, s == dealer_ ? 1 : 0);
            detail.Le64(36, coins[s] < 0 ? -coins[s] : coins[s]).Byte(44, coins[s] < 0 ? 2 : 0).Text(45, levels_[s], 16);
            Queue(detail, 0);
        }
        // The score details settle the coins, as the client counts them: never below 0. No
        // coin change follows for them; one would move the same coins a second time.
        for (int s = 0; s < 4; ++s) coins_[s] = std::max<int64_t>(coins_[s] + coins[s], 0);
        if (r.winner != dealer_) dealer_ = (dealer_ + 1) % 4;
    }
    SendCoinChanges();
    // The robots are ready for the next hand at once; the table waits for the player.
    for (int j = 1; j < 4; ++j)
        Queue(Message(CmdPlayerReady).Param(3, 1).Raw(16, accounts_[(human_ + j) % 4], 16), j == 1 ? 3 * options_.pace_ms : options_.pace_ms);
    stage_ = Stage::HandDone;
    offer_open_ = false;
}

// Coins that change outside the hand's result, when the table was asked for them.
void Table::SendCoinChanges() {
    const int64_t change = options_.coin_change;
    if (change == 0) return;
    for (int s = 0; s < 4; ++s) {
        const bool own = s == human_;
        Wire message = Message(own ? CmdOwnCoins : CmdPlayerCoins).Byte(16, change < 0 ? 1 : 0);
        message.Le64(17, change < 0 ? -change : change);
        if (!own) message.Raw(25, accounts_[s], 17);
        coins_[s] = std::max<int64_t>(coins_[s] + change, 0);
        Queue(message, 0);
    }
}

void Table::Receive(const Wire& message, int64_t now_ms) {
    now_ = now_ms;
    Log(now_ms, "C " + message.Describe());
    const int command = message.Command();
    if (command == CmdLogin) {
        StartSession(message.RawName(16, 16), now_ms);
        return;
    }
    if (command == CmdRelogin) {
        const bool known = stage_ != Stage::AwaitLogin && message.TicketValue() == ticket_;
        if (!known) {
            // At once: nothing queued goes to a connection that has not logged in.
            Emit(Message(CmdReloginResult).Param(3, 2));
            Refuse(now_ms, message, "no game holds this ticket");
            return;
        }
        Resume(message, now_ms);
        return;
    }
    if (stage_ == Stage::AwaitLogin || !logged_in_) return Refuse(now_ms, message, "not logged in");
    // The player's moves and its ready name its seat, as the seat names gave it.
    const bool move = command == CmdClaim || command == CmdDiscard || (command == CmdTableState && message.ParamLow(3) == 1);
    if (move && message.SeatBit() != Bit(human_))
        return Refuse(now_ms, message, "names seat " + std::to_string(message.SeatBit()) + ", not the player's");
    switch (command) {
        case CmdKeepAlive: return;
        case CmdChat: return EchoChat(message);
        case CmdTableState:
            if (message.ParamLow(3) == 0) {
                Log(now_ms, "# the player leaves the table");
                left_ = true;
                return;
            }
            if (message.ParamLow(3) != 1) return Refuse(now_ms, message, "no such table request");
            if (stage_ == Stage::HandDone) {
                if (options_.change_robot_after > 0 && hands_played_ == options_.change_robot_after && !robot_changed_)
                    return ChangeRobot(now_ms);
                Queue(Message(CmdPlayerReady).Param(3, 1).Raw(16, accounts_[human_], 16), 0);
                hand_due_ = now_ms + 2 * options_.pace_ms;
                stage_ = Stage::Seated;
                return;
            }
            // The start button before the first hand: the hand starts anyway.
            if (stage_ == Stage::Seated) return;
            return Refuse(now_ms, message, "ready during a hand");
        case CmdClaim: return HandleClaim(message, now_ms);
        case CmdDiscard: return HandleDiscard(message, now_ms);
        default: return Refuse(now_ms, message, "not a message the table takes");
    }
}

// The client shows a line of its own only when the table sends it back, as it sends every
// player's line to the table.
void Table::EchoChat(const Wire& message) {
    Wire echo = Message(CmdChat).Seat(Bit(human_));
    for (int i = 0; i < 4; ++i) echo.Param(i, message.ParamWord(i));
    for (int i = ChatTextStart; i < ChatTextEnd; ++i) echo.Byte(i, message.bytes[i]);
    Queue(echo, 0);
}

// The client keeps its table through a reconnect and drops whatever it had not yet taken; its
// reconnect login names the last message it took. The answer goes at once, then every later
// message again, as it was; an offer the client had already taken is made again, since its
// answer may be what was lost.
void Table::Resume(const Wire& relogin, int64_t now_ms) {
    logged_in_ = true;
    // The answer is not kept: the client does not take its stamp, so it must never be resent.
    Wire answer = Message(CmdReloginResult).Param(3, 1);
    answer.Stamp(stamp_);
    Log(now_ms, "S " + answer.Describe());
    out_.push_back(answer);

    const uint16_t last = static_cast<uint16_t>(relogin.bytes[260] << 8 | relogin.bytes[261]);
    auto taken = std::find_if(sent_.rbegin(), sent_.rend(), [&](const Sent& s) {
        return (s.message.bytes[260] << 8 | s.message.bytes[261]) == last;
    });
    bool offer_taken = offer_open_;
    if (taken == sent_.rend()) {
        Log(now_ms, "# the reconnect login names no message this table kept; only the open offer is made again");
        offer_taken = offer_open_ && offer_number_ >= 0;
    } else {
        const uint64_t last_number = taken->number;
        int again = 0;
        for (const Sent& s : sent_) {
            if (s.number <= last_number) continue;
            Log(now_ms, "S " + s.message.Describe() + " (again)");
            out_.push_back(s.message);
            ++again;
        }
        Log(now_ms, "# resumed after message " + std::to_string(last) + ": " + std::to_string(again) + " sent again");
        offer_taken = offer_open_ && offer_number_ >= 0 && static_cast<uint64_t>(offer_number_) <= last_number;
    }
    // The time the player had for the open offer starts again with the resumed connection.
    if (offer_open_) offer_deadline_ = std::max(offer_deadline_, now_ms + options_.turn_seconds * 1000 + AnswerGraceMs);
    if (offer_taken) {
        // The same turn offered again: the answer the player gave to it before the loss may
        // still come, queued in the client while its connection was down.
        const int64_t first_offered = turn_offered_;
        offer_open_ = false;
        if (game_.phase() == Game::Phase::Turn) OfferTurn(now_ms);
        if (game_.phase() == Game::Phase::Claims) OfferClaim(now_ms);
        turn_offered_ = first_offered;
    }
}

// The client stamps what it sends with the last message it took, so an answer names what the
// player had seen when making it.
bool Table::AnswersOpenTurn(const Wire& answer) const {
    if (turn_offered_ < 0) return false;
    const uint16_t seen = static_cast<uint16_t>(answer.bytes[260] << 8 | answer.bytes[261]);
    auto taken = std::find_if(sent_.rbegin(), sent_.rend(), [&](const Sent& s) {
        return (s.message.bytes[260] << 8 | s.message.bytes[261]) == seen;
    });
    return taken != sent_.rend() && static_cast<int64_t>(taken->number) >= turn_offered_;
}

void Table::Played(const std::string& error, const Wire& message, int64_t now_ms) {
    if (!error.empty()) return Refuse(now_ms, message, error);
    offer_open_ = false;
    SendEvents();
}

void Table::HandleClaim(const Wire& message, int64_t now_ms) {
    const int op = message.ParamLow(0);
    const bool claims = game_.phase() == Game::Phase::Claims;
    const bool own_turn = game_.phase() == Game::Phase::Turn && game_.turn_seat() == human_;
    if (stage_ != Stage::InHand || (!claims && !own_turn)) return Refuse(now_ms, message, "nothing to answer");
    if (!offer_open_) return Refuse(now_ms, message, "no offer is open");
    if (!AnswersOpenTurn(message)) return Refuse(now_ms, message, StaleAnswer);
    const auto tile = static_cast<Tile>(message.bytes[11]);
    if (own_turn) {
        switch (op) {
            case OpPass: return;  // the client passes before it discards
            case OpHu: return Played(game_.SelfDrawHu(human_), message, now_ms);
            case OpConcealedKong: return Played(game_.ConcealedKong(human_, tile), message, now_ms);
            case OpAddedKong: return Played(game_.AddedKong(human_, tile), message, now_ms);
            default: return Refuse(now_ms, message, "not a claim of the own turn");
        }
    }
    const ClaimChoices open = game_.OpenClaimsOf(human_);
    if (op == OpChiTing ? open.chi_tings.empty() : op != OpPass && (open.Bits() & op) == 0)
        return Refuse(now_ms, message, "claim " + std::to_string(op) + " was not offered");
    ClaimAnswer answer{op, {}};
    if (op == OpChi || op == OpChiTing) {
        answer.chi = {tile, static_cast<Tile>(message.bytes[13])};
        if (message.bytes[15] != game_.last_discard()) return Refuse(now_ms, message, "the chi names another discard");
    } else if ((op == OpPeng || op == OpExposedKong) && tile != game_.last_discard()) {
        return Refuse(now_ms, message, "the claim names another tile");
    }
    Played(game_.Answer(human_, answer), message, now_ms);
}

void Table::HandleDiscard(const Wire& message, int64_t now_ms) {
    if (stage_ != Stage::InHand || game_.phase() != Game::Phase::Turn || game_.turn_seat() != human_)
        return Refuse(now_ms, message, "not the player's turn");
    if (!offer_open_ || !AnswersOpenTurn(message)) return Refuse(now_ms, message, StaleAnswer);
    const auto tile = static_cast<Tile>(message.bytes[15]);
    const bool ting = message.ParamLow(1) == 1;
    std::string error = game_.Discard(human_, tile, ting);
    if (!error.empty() && ting && !game_.TurnChoicesOf(human_).ting_due) {
        // A ting the hand does not allow: the discard itself still counts.
        Refuse(now_ms, message, error);
        error = game_.Discard(human_, tile, false);
        if (error.empty()) {
            offer_open_ = false;
            SendEvents();
            return;
        }
    }
    Played(error, message, now_ms);
}

}  // namespace hovk::practice
