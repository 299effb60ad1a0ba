// The robots play whole hands alone: every move they choose is legal, no tile is lost or made,
// every hand ends in a win or a drawn hand, and what the seats win and pay sums to zero.
#include <gtest/gtest.h>

#include <numeric>

#include "Game.h"
#include "PracticeHands.h"
#include "Robot.h"

namespace hovk::practice {
namespace {

int TilesInPlay(const Game& game) {
    int n = game.wall().Left() + (game.bao() != 0 ? 1 : 0);
    for (int s = 0; s < 4; ++s) {
        const SeatState& seat = game.seat(s);
        n += static_cast<int>(seat.hand.size() + seat.discards.size());
        for (const Meld& m : seat.melds) n += IsKong(m.kind) ? 4 : 3;
    }
    return n;
}

// Concealed tiles plus three a meld: 13 between turns, 14 for the seat whose turn it is.
void ExpectHandSizes(const Game& game) {
    for (int s = 0; s < 4; ++s) {
        const SeatState& seat = game.seat(s);
        const size_t size = seat.hand.size() + 3 * seat.melds.size();
        const bool turn = game.phase() == Game::Phase::Turn && game.turn_seat() == s;
        EXPECT_EQ(size, turn ? 14u : 13u) << "seat " << s;
    }
}

struct Played {
    HandResult result;
    std::vector<Event> events;
};

Played PlayHand(Game& game, int dealer) {
    Played played;
    game.StartHand(dealer);
    for (int step = 0; game.phase() != Game::Phase::Over; ++step) {
        if (step > 1000) {
            ADD_FAILURE() << "the hand does not end";
            break;
        }
        EXPECT_EQ(TilesInPlay(game), WallTiles);
        if (game.phase() == Game::Phase::Turn) {
            ExpectHandSizes(game);
            const int seat = game.turn_seat();
            const TurnMove move = ChooseTurn(game, seat);
            EXPECT_EQ(PlayTurn(game, seat, move), "") << "seat " << seat << " move " << move.kind;
        } else {
            const std::vector<int> awaited = game.AwaitedClaims();
            if (awaited.empty()) {
                ADD_FAILURE() << "claims wait for nobody";
                break;
            }
            const int seat = awaited.front();
            const ClaimAnswer answer = ChooseClaim(game, seat);
            EXPECT_EQ(game.Answer(seat, answer), "") << "seat " << seat << " op " << answer.op;
        }
        const std::vector<Event> events = game.TakeEvents();
        played.events.insert(played.events.end(), events.begin(), events.end());
    }
    const std::vector<Event> events = game.TakeEvents();
    played.events.insert(played.events.end(), events.begin(), events.end());
    played.result = game.result();
    return played;
}

TEST(PracticeRobots, PlayWholeHandsByTheRules) {
    int wins = 0, drawn = 0, bao_wins = 0, kongs = 0, bao_changes = 0, chis = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Game game(seed, static_cast<int>(seed % 4));
        int dealer = 0;
        for (int hand = 0; hand < 5; ++hand) {
            const Played played = PlayHand(game, dealer);
            if (::testing::Test::HasFailure()) return;
            const HandResult& r = played.result;
            EXPECT_EQ(played.events.back().kind, Event::HandOver);
            EXPECT_EQ(std::accumulate(r.gains.begin(), r.gains.end(), 0), 0);
            if (r.drawn) {
                ++drawn;
                EXPECT_EQ(game.wall().Left(), 0) << "a hand is drawn only when the wall is spent";
                EXPECT_EQ(r.gains, (std::array<int, 4>{}));
            } else {
                ++wins;
                const SeatState& winner = game.seat(r.winner);
                EXPECT_TRUE(winner.ting) << "only a ready hand wins";
                Counts hand = CountOf(winner.hand);
                if (r.discarder >= 0) ++hand[KindOf(r.tile)];
                if (r.flags & (FlagBaoDraw | FlagBaoStandIn | FlagBaoInBao))
                    ++bao_wins;
                else
                    EXPECT_TRUE(IsWinningHand(hand, winner.melds));
                EXPECT_GT(r.gains[r.winner], 0);
            }
            for (const Event& e : played.events) {
                kongs += e.kind == Event::Claim && (e.op == OpConcealedKong || e.op == OpExposedKong || e.op == OpAddedKong);
                bao_changes += e.kind == Event::BaoChange;
                chis += e.kind == Event::Claim && e.op == OpChi;
            }
            // The dealer keeps the deal on a win of its own or a drawn hand.
            if (!r.drawn && r.winner != dealer) dealer = (dealer + 1) % 4;
        }
    }
    // The hands played reach every part of the game, or the checks above prove little.
    EXPECT_GT(wins, 0);
    EXPECT_GT(drawn, 0);
    EXPECT_GT(bao_wins, 0);
    EXPECT_GT(kongs, 0);
    EXPECT_GT(bao_changes, 0);
    EXPECT_GT(chis, 0);
}

// What a robot answers a discard it may chi: a peng, then a chi-ting, then a chi that takes two
// single tiles; a chi that would break a pair is let go.
TEST(PracticeRobots, ClaimTheDiscardByTheirRule) {
    using testing::ArrangedHand;
    using testing::Scattered;
    using testing::T;
    struct Case {
        const char* name;
        const char* hand;  // seat 1's, after seat 0 throws b5
        ClaimAnswer answer;
    };
    const std::vector<Case> cases = {
        {"two single tiles", "b46 c1 c4 c7 d2 d5 d8 b9 c9 d1 d3 R", {OpChi, {T("b4"), T("b6")}}},
        {"the chi would break a pair", "b44 b6 c1 c4 c7 d2 d5 d8 b9 c9 d1 R", {OpPass, {}}},
        {"a chi-ting", "b46 c456 d789 c99 RR d2", {OpChiTing, {T("b4"), T("b6")}}},
        {"a peng before a chi", "b55 b46 c1 c4 c7 d2 d5 d8 c9 d1 R", {OpPeng, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = ArrangedHand(5, {"c123 c456 d789 d11 R b5", c.hand, Scattered, Scattered}, 0);
        ASSERT_EQ(game.Discard(0, T("b5"), false), "");
        const ClaimAnswer answer = ChooseClaim(game, 1);
        EXPECT_EQ(answer.op, c.answer.op);
        EXPECT_EQ(answer.chi, c.answer.chi);
        EXPECT_EQ(game.Answer(1, answer), "");
    }
}

TEST(PracticeRobots, TheSameSeedPlaysTheSameHand) {
    const auto play = [](uint64_t seed) {
        Game game(seed, 0);
        std::vector<std::pair<int, int>> moves;
        for (const Event& e : PlayHand(game, 2).events) moves.emplace_back(e.kind, e.tile);
        return moves;
    };
    EXPECT_EQ(play(42), play(42));
    EXPECT_NE(play(42), play(43));
}

}  // namespace
}  // namespace hovk::practice
