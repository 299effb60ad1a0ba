/*
 * Plays hands of a four-seat tile game as a state machine: a deal opens a turn, a discard or an
 * added kong opens claims, and settling those claims gives a new turn or ends the hand. Moves are
 * checked against TurnChoicesOf or the claims stored by OpenClaims before anything changes, so a
 * refused move leaves the table as it was. What happens is appended to events_ in playing order
 * and waits there for TakeEvents. The bao check runs once tiles have reached the table and before
 * claims open or a replacement is drawn, because it may itself take a tile from the wall.
 */
#include "Game.h"

#include <algorithm>

namespace hovk::practice {

// A chi-ting has no bit of its own here and shares the hu bit. A seat with a chi that is also a
// chi-ting, and a peng, gets 1 + 4 + 8 + 128 = 141.
int ClaimChoices::Bits() const {
    int bits = OpPass;
    if (!chis.empty()) bits |= OpChi;
    if (peng) bits |= OpPeng;
    if (kong) bits |= OpExposedKong;
    if (hu || !chi_tings.empty()) bits |= OpHu;
    return bits;
}

Game::Game(uint64_t seed, int human) : random_(seed), human_(human) {}

// Swapping leaves events_ empty, so an event is handed out once.
std::vector<Event> Game::TakeEvents() {
    std::vector<Event> events;
    events.swap(events_);
    return events;
}

bool Game::Holds(const SeatState& s, Tile tile, int count) {
    return std::count(s.hand.begin(), s.hand.end(), tile) >= count;
}

// All or nothing: the count is checked first, so a failed call removes no tile and the find below
// cannot reach the end. Erasing keeps the order of the other tiles.
bool Game::RemoveFromHand(int seat, Tile tile, int count) {
    std::vector<Tile>& hand = seats_[seat].hand;
    if (std::count(hand.begin(), hand.end(), tile) < count) return false;
    for (int i = 0; i < count; ++i) hand.erase(std::find(hand.begin(), hand.end(), tile));
    return true;
}

void Game::StartHand(int dealer) {
    seats_ = {};
    answers_ = {};
    claim_choices_ = {};
    bao_ = 0;
    first_ting_ = -1;
    discard_ = 0;
    discarder_ = -1;
    result_ = {};
    dealer_ = dealer;
    for (int& die : dice_) die = static_cast<int>(random_() % 6) + 1;
    // The seat distance from dealer to human, with 4 added so that it cannot go negative: human 0
    // and dealer 3 give (0 - 3 + 4) % 4 = 1.
    wall_.Start(random_, (human_ - dealer + 4) % 4, dice_);
    Event hand{Event::NewHand};
    hand.seat = dealer;
    hand.dice = dice_;
    events_.push_back(hand);

    Event deal{Event::Deal};
    // Two passes of six give each seat twelve tiles, told in one Deal event. The thirteenth tiles
    // and the dealer's fourteenth go through DrawFor, so they are told as Draw events.
    for (int pass = 0; pass < 2; ++pass)
        for (int j = 0; j < 4; ++j) {
            const int s = (human_ + j) % 4;
            for (int k = 0; k < 6; ++k) {
                const Tile t = wall_.TakeFront();
                seats_[s].hand.push_back(t);
                deal.dealt[s].push_back(t);
            }
        }
    events_.push_back(deal);
    for (int j = 0; j < 4; ++j) DrawFor((dealer + j) % 4, false);
    // The thirteenth tiles came through DrawFor, which marked them as drawn. Clearing the marks
    // leaves just the dealer's fourteenth as a tile drawn this turn.
    for (SeatState& s : seats_) s.drawn = 0;
    DrawFor(dealer, false);
    turn_ = dealer;
    phase_ = Phase::Turn;
}

// Emits no events and leaves the wall, the bao and the melds alone, so a tile in a given hand may
// also still be in the wall.
void Game::ArrangeForTest(const std::array<std::vector<Tile>, 4>& hands, int turn) {
    for (int s = 0; s < 4; ++s) {
        seats_[s].hand = hands[s];
        seats_[s].drawn = 0;
    }
    seats_[turn].drawn = hands[turn].empty() ? 0 : hands[turn].back();
    turn_ = turn;
    phase_ = Phase::Turn;
}

void Game::ArrangeSeatForTest(int seat, const std::vector<Meld>& melds, bool ting) {
    seats_[seat].melds = melds;
    seats_[seat].ting = ting;
}

// Gives the seat its tile and the turn together. With an empty wall the hand ends drawn instead,
// so callers must not assume a turn follows.
void Game::DrawFor(int seat, bool from_back) {
    if (wall_.Left() == 0) {
        EndDrawn();
        return;
    }
    const Tile t = from_back ? wall_.TakeBack() : wall_.TakeFront();
    seats_[seat].hand.push_back(t);
    seats_[seat].drawn = t;
    Event draw{Event::Draw};
    draw.seat = seat;
    draw.tile = t;
    draw.from_back = from_back;
    events_.push_back(draw);
    turn_ = seat;
    phase_ = Phase::Turn;
}

// Outside the seat's own turn the choices come back empty, which is how the kong and hu moves
// refuse a seat out of turn.
TurnChoices Game::TurnChoicesOf(int seat) const {
    TurnChoices choices;
    if (phase_ != Phase::Turn || seat != turn_) return choices;
    const SeatState& s = seats_[seat];
    const Counts counts = CountOf(s.hand);
    // A ready seat gets no kongs and no ting discards, only a win or the drawn tile to throw. A
    // seat that has not declared ting is never offered hu here.
    if (s.ting) {
        choices.locked = s.drawn != 0;
        if (s.drawn != 0) {
            // The hand is tested as it stood before the draw: if it waits on anything at all,
            // drawing the bao's kind wins even when that tile does not complete the hand.
            Counts before = counts;
            --before[KindOf(s.drawn)];
            const bool bao_draw = bao_ != 0 && KindOf(s.drawn) == KindOf(bao_) && !Waits(before, s.melds).empty();
            choices.hu = IsWinningHand(counts, s.melds) || bao_draw;
        }
        return choices;
    }
    // A kong needs a replacement from the wall, and a turn that came by a claim has drawn == 0, so
    // neither case offers one.
    if (s.drawn != 0 && wall_.Left() > 0) {
        for (int kind = 0; kind < Kinds; ++kind)
            if (counts[kind] == 4) choices.concealed_kongs.push_back(TileOf(kind));
        for (const Meld& m : s.melds)
            if (m.kind == MeldKind::Peng && counts[KindOf(m.tile)] > 0) choices.added_kongs.push_back(m.tile);
    }
    choices.ting_discards = TingDiscards(counts, s.melds);
    choices.ting_due = s.ting_due;
    return choices;
}

ClaimChoices Game::ClaimChoicesOf(int seat) const {
    if (phase_ != Phase::Claims || seat == discarder_) return {};
    return claim_choices_[seat];
}

ClaimChoices Game::OpenClaimsOf(int seat) const {
    ClaimChoices open = ClaimChoicesOf(seat);
    // Steps round the table from the discarder: with discarder 2, seat 3 is at 1 and seat 1 is at
    // (1 - 2 + 4) % 4 = 3.
    const auto distance = [&](int s) { return (s - discarder_ + 4) % 4; };
    for (int other = 0; other < 4; ++other) {
        if (other == seat || !answers_[other]) continue;
        const int op = answers_[other]->op;
        // A win closes the lesser claims for the other seats, but closes hu only for seats further
        // round than the winner. A nearer seat can still win instead.
        if (op == OpHu) {
            if (distance(other) < distance(seat)) open.hu = false;
            open.peng = open.kong = false;
            open.chis.clear();
            open.chi_tings.clear();
        } else if (op == OpPeng || op == OpExposedKong) {
            open.chis.clear();
            open.chi_tings.clear();
        }
    }
    return open;
}

std::vector<int> Game::AwaitedClaims() const {
    std::vector<int> seats;
    if (phase_ != Phase::Claims) return seats;
    // Starts at 1 to skip the discarder. Any() need not look at chi_tings, since OpenClaims adds a
    // pair there only after adding it to chis.
    for (int j = 1; j < 4; ++j) {
        const int s = (discarder_ + j) % 4;
        if (claim_choices_[s].Any() && !answers_[s]) seats.push_back(s);
    }
    return seats;
}

std::string Game::Discard(int seat, Tile tile, bool ting) {
    if (phase_ != Phase::Turn || seat != turn_) return "not this seat's turn";
    SeatState& s = seats_[seat];
    if (!Holds(s, tile, 1)) return "tile " + TileName(tile) + " is not in the hand";
    // Must be read before the tile leaves the hand, because the choices depend on the full hand
    // and on the drawn tile.
    const TurnChoices choices = TurnChoicesOf(seat);
    if (choices.locked && tile != s.drawn) return "a ready hand throws the drawn tile";
    // The discard is forced to declare ting only while some discard can, so the seat is never left
    // without a legal throw.
    if (choices.ting_due && !ting && !choices.ting_discards.empty()) return "the discard after a chi-ting declares ting";
    if (ting && std::find(choices.ting_discards.begin(), choices.ting_discards.end(), tile) == choices.ting_discards.end())
        return "discarding " + TileName(tile) + " leaves no ready hand";
    RemoveFromHand(seat, tile, 1);
    s.discards.push_back(tile);
    s.drawn = 0;
    if (ting) {
        s.ting = true;
        s.ting_due = false;
        if (first_ting_ < 0) first_ting_ = seat;
        // The bao tile comes with the first ting, before its discard is told, so the declaring
        // player sees it at once.
        if (bao_ == 0 && wall_.Left() > 0) {
            bao_ = wall_.TakeFront();
            Event set{Event::BaoSet};
            set.tile = bao_;
            events_.push_back(set);
        }
    }
    Event discard{Event::Discard};
    discard.seat = seat;
    discard.tile = tile;
    discard.ting = ting;
    events_.push_back(discard);
    // Counts the discard just made, and may take a tile from the wall. It comes before OpenClaims,
    // which offers a kong only if the wall still has tiles.
    CheckBaoChange();
    OpenClaims(seat, tile, false);
    // With nobody to wait for, the play moves on within this call: the next seat draws or the hand
    // ends.
    if (AwaitedClaims().empty()) ResolveClaims();
    return {};
}

// What each other seat may claim of `tile`. A tile added to a kong can only be robbed: a ready
// hand that wins with it takes it before the kong's replacement is drawn.
void Game::OpenClaims(int discarder, Tile tile, bool robbing) {
    discard_ = tile;
    discarder_ = discarder;
    robbing_ = robbing;
    answers_ = {};
    claim_choices_ = {};
    phase_ = Phase::Claims;
    for (int j = 1; j < 4; ++j) {
        const int other = (discarder + j) % 4;
        const SeatState& o = seats_[other];
        ClaimChoices& c = claim_choices_[other];
        c.robbing = robbing;
        Counts with = CountOf(o.hand);
        const int kind = KindOf(tile);
        // The counts include the claimed tile, so 3 means a pair in the hand (peng) and 4 means
        // three in the hand (kong).
        ++with[kind];
        // A ready hand is fixed: it may win with the tile but not meld it.
        if (o.ting) {
            c.hu = IsWinningHand(with, o.melds);
            continue;
        }
        if (robbing) continue;
        c.peng = with[kind] >= 3;
        c.kong = with[kind] == 4 && wall_.Left() > 0;
        // Only the next seat round may chi, and only a suited tile has a rank to build runs on.
        if (j == 1 && IsSuited(tile)) {
            const int r = Rank(tile);
            const std::array<std::array<int, 2>, 3> runs = {{{r - 2, r - 1}, {r - 1, r + 1}, {r + 1, r + 2}}};
            for (const auto& run : runs) {
                // Drops runs that leave ranks 1 to 9. For r = 1 the pairs (-1, 0) and (0, 2) go
                // and (2, 3) stays; for r = 9 only (7, 8) stays.
                if (run[0] < 1 || run[1] > 9) continue;
                const Tile a = static_cast<Tile>(Suit(tile) | run[0]), b = static_cast<Tile>(Suit(tile) | run[1]);
                if (!Holds(o, a, 1) || !Holds(o, b, 1)) continue;
                c.chis.push_back({a, b});
                // Tries the chi on copies: the pair leaves the counts and the claimed tile goes
                // into the trial meld, not the hand. The chi is also a chi-ting if some discard
                // then leaves a ready hand.
                Counts after = CountOf(o.hand);
                --after[KindOf(a)], --after[KindOf(b)];
                std::vector<Meld> melds = o.melds;
                melds.push_back({MeldKind::Chi, std::min({a, b, tile}), tile, discarder});
                if (!TingDiscards(after, melds).empty()) c.chi_tings.push_back({a, b});
            }
        }
    }
}

std::string Game::ConcealedKong(int seat, Tile tile) {
    const TurnChoices choices = TurnChoicesOf(seat);
    if (std::find(choices.concealed_kongs.begin(), choices.concealed_kongs.end(), tile) == choices.concealed_kongs.end())
        return "no concealed kong of " + TileName(tile);
    RemoveFromHand(seat, tile, 4);
    seats_[seat].melds.push_back({MeldKind::ConcealedKong, tile, 0, seat});
    PushClaimOfOneKind(seat, OpConcealedKong, tile);
    // Comes before the draw: a new bao also comes from the back of the wall, so swapping the two
    // would change which tile the seat gets.
    CheckBaoChange();
    DrawFor(seat, true);
    return {};
}

std::string Game::AddedKong(int seat, Tile tile) {
    const TurnChoices choices = TurnChoicesOf(seat);
    if (std::find(choices.added_kongs.begin(), choices.added_kongs.end(), tile) == choices.added_kongs.end())
        return "no added kong of " + TileName(tile);
    RemoveFromHand(seat, tile, 1);
    for (Meld& m : seats_[seat].melds)
        if (m.kind == MeldKind::Peng && m.tile == tile) m.kind = MeldKind::AddedKong;
    // The turn's tile is spent. DrawFor sets a new one if the kong is not robbed.
    seats_[seat].drawn = 0;
    PushClaimOfOneKind(seat, OpAddedKong, tile);
    CheckBaoChange();
    // The replacement is drawn once nobody robs the kong.
    OpenClaims(seat, tile, true);
    if (AwaitedClaims().empty()) ResolveClaims();
    return {};
}

std::string Game::SelfDrawHu(int seat) {
    if (!TurnChoicesOf(seat).hu) return "no winning hand";
    // Not 0 here, because TurnChoicesOf offers hu only with a drawn tile. The bao flag is set by
    // kind alone, also when the tile completes the hand in the ordinary way.
    const Tile drawn = seats_[seat].drawn;
    Win(seat, -1, drawn, bao_ != 0 && KindOf(drawn) == KindOf(bao_));
    return {};
}

std::string Game::Answer(int seat, const ClaimAnswer& answer) {
    if (phase_ != Phase::Claims || seat == discarder_) return "no discard to claim";
    const std::vector<int> awaited = AwaitedClaims();
    // Also refuses a second answer, since a seat that has answered is no longer awaited. An answer
    // is therefore final.
    if (std::find(awaited.begin(), awaited.end(), seat) == awaited.end()) return "no claim is open for this seat";
    // Checked against the claims as first opened, not against OpenClaimsOf. A chi sent after
    // another seat's peng is accepted, and ResolveClaims then passes it over.
    const ClaimChoices& c = claim_choices_[seat];
    switch (answer.op) {
        case OpPass: break;
        case OpHu:
            if (!c.hu) return "hu is not open";
            break;
        case OpPeng:
            if (!c.peng) return "peng is not open";
            break;
        case OpExposedKong:
            if (!c.kong) return "kong is not open";
            break;
        case OpChi:
        case OpChiTing: {
            // The two hand tiles may be named in either order.
            const auto same = [&](const std::array<Tile, 2>& pair) {
                return (pair[0] == answer.chi[0] && pair[1] == answer.chi[1]) ||
                       (pair[0] == answer.chi[1] && pair[1] == answer.chi[0]);
            };
            const auto& pairs = answer.op == OpChi ? c.chis : c.chi_tings;
            if (std::none_of(pairs.begin(), pairs.end(), same)) return answer.op == OpChi ? "no such chi" : "no such chi-ting";
            break;
        }
        default: return "claim " + std::to_string(answer.op) + " is not open";
    }
    answers_[seat] = answer;
    if (AwaitedClaims().empty()) ResolveClaims();
    return {};
}

// Runs when no answer is awaited. A win goes first, then a peng or kong, then a chi; among several
// wins the first seat after the discarder takes it. With discarder 2 the order is 3, 0, 1.
void Game::ResolveClaims() {
    std::array<int, 4> order{};
    for (int j = 1; j < 4; ++j) order[j - 1] = (discarder_ + j) % 4;
    const auto first = [&](auto wanted) -> int {
        // A seat that had nothing to claim has no answer and counts as a pass.
        for (int j = 0; j < 3; ++j)
            if (answers_[order[j]] && wanted(answers_[order[j]]->op)) return order[j];
        return -1;
    };
    const Tile tile = discard_;
    const bool robbed = robbing_;
    robbing_ = false;
    if (const int s = first([](int op) { return op == OpHu; }); s >= 0) {
        // A robbed kong is a peng again: its fourth tile is the winner's.
        if (robbed)
            for (Meld& m : seats_[discarder_].melds)
                if (m.kind == MeldKind::AddedKong && m.tile == tile) m.kind = MeldKind::Peng;
        Win(s, discarder_, tile, false);
        return;
    }
    // Nobody robbed the kong, so its maker draws the replacement and keeps the turn.
    if (robbed) {
        DrawFor(discarder_, true);
        return;
    }
    const int taker = first([](int op) { return op == OpPeng || op == OpExposedKong; });
    const int chi = first([](int op) { return op == OpChi || op == OpChiTing; });
    const int seat = taker >= 0 ? taker : chi;
    if (seat < 0) {
        DrawFor((discarder_ + 1) % 4, false);
        return;
    }
    const ClaimAnswer answer = *answers_[seat];
    // Searches from the end to remove the latest copy: a row A, B, A, C with A claimed loses its
    // third tile. base() points one past the tile found, hence the prev. Left in the row, the tile
    // would be counted twice by Visible, here and in the meld.
    std::vector<Tile>& row = seats_[discarder_].discards;
    // The claimed discard leaves the row for the meld (a changed bao may lie after it).
    row.erase(std::prev(std::find(row.rbegin(), row.rend(), tile).base()));
    Event claim{Event::Claim};
    claim.seat = seat;
    // The table confirms a chi-ting as a chi; the ting comes with the discard that follows.
    claim.op = answer.op == OpChiTing ? OpChi : answer.op;
    SeatState& s = seats_[seat];
    if (answer.op == OpChi || answer.op == OpChiTing) {
        // A plain chi sets this to false. After a chi-ting it makes Discard insist on a declaring
        // throw.
        s.ting_due = answer.op == OpChiTing;
        // The results of the removals are not checked, because OpenClaims offered only tiles the
        // seat holds and the hand has not changed since.
        RemoveFromHand(seat, answer.chi[0], 1);
        RemoveFromHand(seat, answer.chi[1], 1);
        s.melds.push_back({MeldKind::Chi, std::min({answer.chi[0], answer.chi[1], tile}), tile, discarder_});
        claim.tiles = {answer.chi[0], answer.chi[1], tile};
    } else {
        const bool kong = answer.op == OpExposedKong;
        RemoveFromHand(seat, tile, kong ? 3 : 2);
        s.melds.push_back({kong ? MeldKind::ExposedKong : MeldKind::Peng, tile, tile, discarder_});
        claim.tiles = {tile, tile, tile};
    }
    events_.push_back(claim);
    // The meld has just shown tiles from the hand, which may bring the bao's visible copies to
    // three.
    CheckBaoChange();
    if (answer.op == OpExposedKong) {
        DrawFor(seat, true);
        return;
    }
    // Without a drawn tile the seat can only discard in this turn; kongs are not offered.
    s.drawn = 0;
    turn_ = seat;
    phase_ = Phase::Turn;
}

void Game::Win(int seat, int discarder, Tile tile, bool bao_draw) {
    const SeatState& s = seats_[seat];
    Counts hand = CountOf(s.hand);
    // A self-drawn tile is already in the hand, while a claimed one is not and must be added
    // before the flags are worked out.
    if (discarder >= 0) ++hand[KindOf(tile)];
    result_.drawn = false;
    result_.winner = seat;
    result_.discarder = discarder;
    result_.tile = tile;
    result_.flags = WinFlagsOf(hand, s.melds, tile, bao_draw, bao_);
    result_.units = WinUnits(result_.flags, discarder < 0, seat == dealer_);
    result_.gains = Settle(seat, discarder, result_.units);
    // The winning claim is told before HandOver, so a reader of the events learns who won before
    // the hand closes.
    PushClaimOfOneKind(seat, OpHu, tile);
    events_.push_back(Event{Event::HandOver});
    phase_ = Phase::Over;
}

void Game::PushClaimOfOneKind(int seat, int op, Tile tile) {
    Event claim{Event::Claim};
    claim.seat = seat;
    claim.op = op;
    claim.tiles = {tile, tile, tile};
    events_.push_back(claim);
}

void Game::EndDrawn() {
    // A default result already means a drawn hand: drawn is true, there is no winner and the gains
    // are zero.
    result_ = {};
    events_.push_back(Event{Event::HandOver});
    phase_ = Phase::Over;
}

// Counts copies in the discard rows and the melds, concealed kongs included. The bao lying aside
// is not counted, so 3 is the most a current bao can reach.
int Game::Visible(Tile tile) const {
    int seen = 0;
    for (const SeatState& s : seats_) {
        seen += static_cast<int>(std::count(s.discards.begin(), s.discards.end(), tile));
        for (const Meld& m : s.melds) {
            // A chi stores its lowest tile, so it holds one copy of each rank from there to two
            // above: a chi stored at rank 4 adds 1 for ranks 4, 5 and 6 of its suit.
            if (m.kind == MeldKind::Chi)
                seen += Suit(m.tile) == Suit(tile) && Rank(tile) >= Rank(m.tile) && Rank(tile) <= Rank(m.tile) + 2;
            else if (m.tile == tile)
                seen += IsKong(m.kind) ? 4 : 3;
        }
    }
    return seen;
}

// A bao tile whose other three copies are all on the table can no longer be drawn by anyone:
// it is changed for a new one from the back of the wall, and the old one goes face up into the
// discard row of the first seat that declared ting, where the client files it.
void Game::CheckBaoChange() {
    // With the wall empty there is no tile to change to, so the old bao stays.
    if (bao_ == 0 || Visible(bao_) < 3 || wall_.Left() == 0) return;
    if (first_ting_ >= 0) seats_[first_ting_].discards.push_back(bao_);
    bao_ = wall_.TakeBack();
    Event change{Event::BaoChange};
    change.tile = bao_;
    events_.push_back(change);
}

}  // namespace hovk::practice
