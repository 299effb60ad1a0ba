// The practice table's rules: winning hands and near misses, the hand types of a win, what it
// pays, which seat may claim what, and the wall's cursors against the client's own.
#include <gtest/gtest.h>

#include <random>

#include "Game.h"
#include "PracticeHands.h"
#include "Rules.h"
#include "Wall.h"
#include "core/GameState.h"
#include "hands/DealAndDraw.h"

namespace hovk::practice {
namespace {

using testing::ArrangedHand;
using testing::CountsOf;
using testing::Scattered;
using testing::T;
using testing::TilesOf;
using testing::TilesOfEach;

struct WinCase {
    const char* name;
    const char* concealed;
    std::vector<Meld> melds;
    bool wins;
};

TEST(PracticeRules, WinningHandsAndNearMisses) {
    const std::vector<WinCase> cases = {
        {"runs, a triplet and a pair with terminals", "b123 c456 d789 b555 c99", {}, true},
        {"no 1, 9 or Red dragon", "b234 c456 d678 b555 c55", {}, false},
        {"the Red dragon pair is the one honour", "b234 c456 d678 b555 RR", {}, true},
        {"the Red dragon triplet", "b234 c456 d678 c55 RRR", {}, true},
        {"no run", "b111 c999 d111 b999 RR", {}, false},
        {"one tile out of place", "b124 c456 d789 b555 c99", {}, false},
        {"two pairs and a stray tile", "b123 c456 d789 b55 c99 R", {}, false},
        {"a meld's run counts", "c555 RR", {{MeldKind::Chi, T("d7")}, {MeldKind::Peng, T("b3")}, {MeldKind::Peng, T("c2")}}, true},
        {"melds without a run", "c555 RR", {{MeldKind::Peng, T("d7")}, {MeldKind::Peng, T("b3")}, {MeldKind::Peng, T("c2")}}, false},
        {"a 7-8-9 run meld is the terminal", "c456 d55",
         {{MeldKind::Chi, T("b7")}, {MeldKind::Peng, T("d3")}, {MeldKind::ExposedKong, T("c2")}}, true},
        {"without it no terminal", "c456 d55",
         {{MeldKind::Chi, T("b6")}, {MeldKind::Peng, T("d3")}, {MeldKind::ExposedKong, T("c2")}}, false},
        {"kongs are sets", "b123 c99 d456", {{MeldKind::ConcealedKong, T("b5")}, {MeldKind::AddedKong, T("d2")}}, true},
        {"thirteen tiles never win", "b123 c456 d789 b555 c9", {}, false},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsWinningHand(CountsOf(c.concealed), c.melds), c.wins);
    }
}

TEST(PracticeRules, WaitsAndTingDiscards) {
    EXPECT_EQ(Waits(CountsOf("b13 c456 d789 b555 c99"), {}), TilesOf("b2"));
    EXPECT_EQ(Waits(CountsOf("b23 c456 d789 b555 c99"), {}), TilesOf("b14"));
    // b4 would complete the shape, but the hand would lack a 1, 9 or Red dragon: no wait.
    EXPECT_EQ(Waits(CountsOf("b23 c456 d678 b555 c55"), {}), TilesOf("b1"));
    EXPECT_TRUE(Waits(CountsOf("b135 c456 d789 b55 c9"), {}).empty());
    EXPECT_EQ(TingDiscards(CountsOf("b13 c456 d789 b555 c99 R"), {}), TilesOf("R"));
}

struct FlagCase {
    const char* name;
    const char* hand;  // with the winning tile
    const char* tile;
    bool bao_draw;
    const char* bao;
    int flags;
};

TEST(PracticeRules, HandTypes) {
    const std::vector<FlagCase> cases = {
        {"plain, on the end of a run", "b123 c456 d789 b555 c99", "b3", false, "R", FlagPlain},
        {"closed wait", "b123 c456 d789 b555 c99", "b2", false, "R", FlagClosedWait},
        {"bao drawn for a plain wait", "b12 d5 c456 d789 b555 c99", "d5", true, "d5", FlagBaoDraw},
        {"bao drawn for a closed wait", "b13 R c456 d789 b555 c99", "R", true, "R", FlagBaoStandIn | FlagClosedWait},
        {"the bao is itself a winning tile", "b123 c456 d789 b555 c99", "b3", true, "b3", FlagBaoInBao},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WinFlagsOf(CountsOf(c.hand), {}, T(c.tile), c.bao_draw, T(c.bao)), c.flags);
    }
}

TEST(PracticeRules, WhatAWinPays) {
    struct Case {
        const char* name;
        int flags;
        bool self_draw, dealer;
        int units;
    } cases[] = {
        {"plain on a discard", FlagPlain, false, false, 1},
        {"self-draw", FlagPlain, true, false, 2},
        {"closed wait self-drawn", FlagClosedWait, true, false, 4},
        {"bao draw", FlagBaoDraw, true, false, 4},
        {"bao in the bao", FlagBaoInBao, true, false, 8},
        {"bao closed wait by the dealer", FlagBaoStandIn | FlagClosedWait, true, true, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WinUnits(c.flags, c.self_draw, c.dealer), c.units);
    }
    EXPECT_EQ(Settle(2, 1, 3), (std::array<int, 4>{-3, -6, 12, -3}));
    EXPECT_EQ(Settle(0, -1, 2), (std::array<int, 4>{12, -4, -4, -4}));
}

// Every seat discards in turn a bamboo 5 that the next seat may chi two ways and peng, the
// seat opposite may peng or kong, and the seat before may only peng: chi is the next seat's
// alone, and the discarder claims nothing.
TEST(PracticeRules, ClaimsOfEachSeat) {
    for (int discarder = 0; discarder < 4; ++discarder) {
        SCOPED_TRACE("discarder " + std::to_string(discarder));
        Game game(7, 0);
        game.StartHand(discarder);
        std::array<std::vector<Tile>, 4> hands;
        hands[discarder] = TilesOf("c123 c456 d789 d11 R b5");
        hands[(discarder + 1) % 4] = TilesOf("b34 b67 b55 c9 d19 c5 d2 d3 R");
        hands[(discarder + 2) % 4] = TilesOf("b555 b46 c9 d19 c5 d2 d3 R");
        hands[(discarder + 3) % 4] = TilesOf("b55 b46 c99 d19 c5 d2 d3 R");
        game.ArrangeForTest(hands, discarder);
        ASSERT_EQ(game.Discard(discarder, T("b5"), false), "");

        const ClaimChoices next = game.ClaimChoicesOf((discarder + 1) % 4);
        EXPECT_EQ(next.chis.size(), 3u);
        EXPECT_TRUE(next.peng);
        EXPECT_FALSE(next.kong);
        EXPECT_EQ(next.Bits(), OpPass | OpChi | OpPeng);
        const ClaimChoices opposite = game.ClaimChoicesOf((discarder + 2) % 4);
        EXPECT_TRUE(opposite.chis.empty());
        EXPECT_TRUE(opposite.peng && opposite.kong);
        const ClaimChoices before = game.ClaimChoicesOf((discarder + 3) % 4);
        EXPECT_TRUE(before.chis.empty()) << "the seat before the discarder has b4 and b6 too";
        EXPECT_TRUE(before.peng);
        EXPECT_FALSE(game.ClaimChoicesOf(discarder).Any());

        EXPECT_NE(game.Answer(discarder, {OpPass, {}}), "");
        EXPECT_NE(game.Answer((discarder + 3) % 4, {OpChi, {T("b4"), T("b6")}}), "");
        EXPECT_NE(game.Answer((discarder + 1) % 4, {OpChi, {T("b3"), T("b6")}}), "") << "not a run";
        EXPECT_NE(game.Answer((discarder + 1) % 4, {OpExposedKong, {}}), "");
        // The chi loses to the peng of a seat further round, whatever the order of the answers.
        EXPECT_EQ(game.Answer((discarder + 1) % 4, {OpChi, {T("b6"), T("b4")}}), "");
        EXPECT_NE(game.Answer((discarder + 1) % 4, {OpPass, {}}), "") << "answered twice";
        EXPECT_EQ(game.Answer((discarder + 2) % 4, {OpPass, {}}), "");
        EXPECT_EQ(game.phase(), Game::Phase::Claims);
        EXPECT_EQ(game.Answer((discarder + 3) % 4, {OpPeng, {}}), "");
        EXPECT_EQ(game.phase(), Game::Phase::Turn);
        EXPECT_EQ(game.turn_seat(), (discarder + 3) % 4);
        EXPECT_EQ(game.seat((discarder + 3) % 4).melds.size(), 1u);
        EXPECT_TRUE(game.seat(discarder).discards.empty()) << "the claimed tile left the row";
    }
}

// What a seat is offered shrinks with the answers already made: a peng takes the discard from
// a chi, and a win from everything but a win nearer the discarder.
TEST(PracticeRules, ClaimsThatCanStillBeGranted) {
    Game game = ArrangedHand(13, {"c123 c456 d789 d11 R b5", "b4 b6 c9 d19 c5 d2 d3 c1 c1 c7 c8 R",
                                  "b55 c9 d19 c5 d2 d3 c1 c1 c7 c8 R", "b19 c9 d19 c5 d2 d3 c1 c1 c7 c8 R"}, 0);
    ASSERT_EQ(game.Discard(0, T("b5"), false), "");
    EXPECT_EQ(game.OpenClaimsOf(1).Bits(), OpPass | OpChi);
    EXPECT_FALSE(game.OpenClaimsOf(3).Any());
    ASSERT_EQ(game.Answer(2, {OpPeng, {}}), "");
    EXPECT_FALSE(game.OpenClaimsOf(1).Any()) << "the peng goes before the chi";
}

// A ready seat claims nothing but a win, and wins only with a winning hand; an unready seat is
// never offered hu.
TEST(PracticeRules, OnlyAReadySeatWinsOnADiscard) {
    std::array<std::string, 4> hands = {"b13 c456 d789 b555 c99 R", "c123 c456 d789 d11 b2", "b22 b44 c23 c55 d234 d6",
                                        "b13 c456 d789 b555 c99"};
    Game game = ArrangedHand(11, hands, 0);
    ASSERT_EQ(game.Discard(0, RedDragon, true), "") << "Red leaves b13 waiting on b2";
    EXPECT_TRUE(game.seat(0).ting);
    EXPECT_NE(game.bao(), 0) << "the first ting sets the bao tile";
    // Nobody can claim the Red dragon: the turn passes on with a draw.
    EXPECT_EQ(game.turn_seat(), 1);
    hands[0] = "b13 c456 d789 b555 c99";
    game.ArrangeForTest(TilesOfEach(hands), 1);
    ASSERT_EQ(game.Discard(1, T("b2"), false), "");
    EXPECT_TRUE(game.ClaimChoicesOf(0).hu);
    EXPECT_FALSE(game.ClaimChoicesOf(0).peng);
    EXPECT_FALSE(game.ClaimChoicesOf(3).hu) << "seat 3 waits on b2 too, but never declared ting";
    EXPECT_EQ(game.ClaimChoicesOf(2).Bits(), OpPass | OpPeng);
    EXPECT_EQ(game.Answer(2, {OpPeng, {}}), "");
    EXPECT_EQ(game.Answer(0, {OpHu, {}}), "");
    ASSERT_EQ(game.phase(), Game::Phase::Over);
    EXPECT_EQ(game.result().winner, 0) << "hu goes before peng";
    EXPECT_EQ(game.result().discarder, 1);
    EXPECT_EQ(game.result().flags, FlagClosedWait);
}

// The next seat may declare ting with a chi when a discard after the run leaves its hand
// ready: those chis are offered with the hu bit, and no others.
TEST(PracticeRules, ChiTingIsOfferedForTheChisThatMakeTheHandReady) {
    struct Case {
        const char* name;
        const char* hand;  // the next seat's thirteen
        const char* discard;
        std::vector<std::array<Tile, 2>> chis, chi_tings;
    };
    const std::vector<Case> cases = {
        {"the one chi leaves a ready hand", "b46 c456 d789 c99 RR d2", "b5", {{T("b4"), T("b6")}}, {{T("b4"), T("b6")}}},
        {"no chi leaves a ready hand", "b46 c1 c4 c7 d2 d5 d8 b9 c9 R R d1", "b5", {{T("b4"), T("b6")}}, {}},
        {"two of three chis leave a ready hand", "b34 b67 c456 d789 c99 R", "b5",
         {{T("b3"), T("b4")}, {T("b4"), T("b6")}, {T("b6"), T("b7")}}, {{T("b3"), T("b4")}, {T("b6"), T("b7")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = ArrangedHand(21, {std::string("c123 c456 d789 d11 R ") + c.discard, c.hand, Scattered, Scattered}, 0);
        ASSERT_EQ(game.Discard(0, T(c.discard), false), "");
        const ClaimChoices choices = game.ClaimChoicesOf(1);
        EXPECT_EQ(choices.chis, c.chis);
        EXPECT_EQ(choices.chi_tings, c.chi_tings);
        EXPECT_EQ((choices.Bits() & OpHu) != 0, !c.chi_tings.empty());
        if (c.chi_tings.empty()) {
            EXPECT_NE(game.Answer(1, {OpChiTing, c.chis.front()}), "") << "a chi-ting that readies nothing";
        }
    }
}

// A granted chi-ting is confirmed as a chi; the seat must then discard for ting, and that
// discard sets the bao tile as any first ting does.
TEST(PracticeRules, AChiTingBindsTheNextDiscardToTing) {
    Game game = ArrangedHand(21, {"c123 c456 d789 d11 R b5", "b34 b67 c456 d789 c99 R", Scattered, Scattered}, 0);
    ASSERT_EQ(game.Discard(0, T("b5"), false), "");
    game.TakeEvents();
    EXPECT_NE(game.Answer(1, {OpChiTing, {T("b4"), T("b6")}}), "") << "that chi leaves no ready hand";
    ASSERT_EQ(game.Answer(1, {OpChiTing, {T("b4"), T("b3")}}), "");
    ASSERT_EQ(game.phase(), Game::Phase::Turn);
    ASSERT_EQ(game.turn_seat(), 1);
    const std::vector<Event> events = game.TakeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, Event::Claim);
    EXPECT_EQ(events.back().op, OpChi) << "the table confirms a chi-ting as a chi";
    const TurnChoices choices = game.TurnChoicesOf(1);
    EXPECT_TRUE(choices.ting_due);
    EXPECT_EQ(choices.ting_discards, TilesOf("R")) << "b67 then waits on b5 and b8";
    EXPECT_NE(game.Discard(1, RedDragon, false), "") << "a plain discard after a chi-ting";
    EXPECT_NE(game.Discard(1, T("c4"), true), "") << "a discard that leaves no ready hand";
    ASSERT_EQ(game.Discard(1, RedDragon, true), "");
    EXPECT_TRUE(game.seat(1).ting);
    EXPECT_EQ(game.first_ting(), 1);
    EXPECT_NE(game.bao(), 0);
}

// A ready seat that wins with the tile another seat adds to its peng takes it: the kong's
// player pays as a discarder and its kong is a peng again. Without a taker the kong draws its
// replacement from the back.
TEST(PracticeRules, ARobbedKong) {
    struct Case {
        const char* name;
        bool ready;   // seat 2 declared ting on b4 b6
        int answer;   // seat 2's answer, when it is asked
        bool robbed;
    };
    const std::vector<Case> cases = {
        {"the ready seat robs", true, OpHu, true},
        {"the ready seat lets it go", true, OpPass, false},
        {"nobody is ready: the replacement comes at once", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = ArrangedHand(17, {Scattered, "c123 d789 d11 R d5 b5", "b46 c456 d789 b222 c99", Scattered}, 1);
        game.ArrangeSeatForTest(1, {{MeldKind::Peng, T("b5"), T("b5"), 0}}, false);
        game.ArrangeSeatForTest(2, {}, c.ready);
        const int left = game.wall().Left();
        ASSERT_EQ(game.AddedKong(1, T("b5")), "");
        if (c.answer != 0) {
            ASSERT_EQ(game.phase(), Game::Phase::Claims);
            const ClaimChoices choices = game.ClaimChoicesOf(2);
            EXPECT_TRUE(choices.hu && choices.robbing);
            EXPECT_EQ(choices.Bits(), OpPass | OpHu);
            EXPECT_FALSE(game.ClaimChoicesOf(0).Any());
            EXPECT_FALSE(game.ClaimChoicesOf(3).Any());
            EXPECT_NE(game.Answer(2, {OpPeng, {}}), "");
            ASSERT_EQ(game.Answer(2, {c.answer, {}}), "");
        }
        if (c.robbed) {
            ASSERT_EQ(game.phase(), Game::Phase::Over);
            EXPECT_EQ(game.result().winner, 2);
            EXPECT_EQ(game.result().discarder, 1);
            EXPECT_EQ(game.result().tile, T("b5"));
            EXPECT_EQ(game.result().flags, FlagClosedWait);
            EXPECT_EQ(game.result().gains, Settle(2, 1, WinUnits(FlagClosedWait, false, false)));
            EXPECT_EQ(game.seat(1).melds.front().kind, MeldKind::Peng);
            EXPECT_EQ(game.wall().Left(), left) << "no replacement is drawn";
        } else {
            ASSERT_EQ(game.phase(), Game::Phase::Turn);
            EXPECT_EQ(game.turn_seat(), 1);
            EXPECT_EQ(game.seat(1).melds.front().kind, MeldKind::AddedKong);
            EXPECT_EQ(game.wall().Left(), left - 1);
            const std::vector<Event> events = game.TakeEvents();
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.back().kind, Event::Draw);
            EXPECT_TRUE(events.back().from_back);
        }
    }
}

TEST(PracticeRules, DiceMultiplier) {
    struct Case {
        std::array<int, 4> dice;
        int factor;
    } cases[] = {
        {{1, 1, 3, 4}, 2}, {{6, 6, 1, 1}, 12}, {{3, 3, 3, 3}, 6}, {{1, 2, 1, 1}, 0}, {{5, 6, 6, 6}, 0}, {{2, 5, 2, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.dice));
        EXPECT_EQ(DiceMultiplier(c.dice), c.factor);
    }
}

TEST(PracticeRules, AReadyHandThrowsItsDrawnTile) {
    std::array<std::string, 4> hands = {"b13 c456 d789 b555 c99 R", "c123 c456 d789 d11 b2", "c123 c456 d789 d11 b2",
                                        "c123 c456 d789 d11 b2"};
    Game game = ArrangedHand(3, hands, 0);
    ASSERT_EQ(game.Discard(0, RedDragon, true), "");
    hands[0] = "b13 c456 d789 b555 c99 d4";
    game.ArrangeForTest(TilesOfEach(hands), 0);
    const TurnChoices choices = game.TurnChoicesOf(0);
    EXPECT_TRUE(choices.locked);
    EXPECT_FALSE(choices.hu);
    EXPECT_TRUE(choices.ting_discards.empty());
    EXPECT_NE(game.Discard(0, T("c9"), false), "");
    EXPECT_EQ(game.Discard(0, T("d4"), false), "");
}

// The table's wall hands out the images the client's cursors name, for every throw of the dice
// and every dealer, through a whole wall: the deal and the first draws from the front, then
// draws mixed with kong replacements and changed bao tiles from the back, never an image twice.
TEST(PracticeRules, WallFollowsTheClientsCursors) {
    std::mt19937 random(5);
    for (int view = 0; view < 4; ++view)
        for (int throw_index = 0; throw_index < 6 * 6 * 6 * 6; ++throw_index) {
            const std::array<int, 4> dice = {throw_index % 6 + 1, throw_index / 6 % 6 + 1, throw_index / 36 % 6 + 1,
                                             throw_index / 216 + 1};
            std::array<Tile, WallTiles> images{};
            for (int i = 0; i < WallTiles; ++i) images[i] = static_cast<Tile>(i);  // each image names itself
            Wall wall;
            wall.Start(images, view, dice);
            GameState client;
            const int seat_term = (13 + view - dice[0] - dice[1]) % 4;
            client.WallFront = static_cast<int16_t>(2 * (17 * seat_term + dice[0] + dice[1] + dice[2] + dice[3]) % 112);
            client.WallBack = static_cast<int16_t>((client.WallFront + 110) % 112);
            ASSERT_EQ(wall.Front(), client.WallFront);
            ASSERT_EQ(wall.Back(), client.WallBack);
            while (wall.Left() > 0) {
                const bool back = WallTiles - wall.Left() >= 53 && random() % 5 == 0;
                int16_t image;
                if (back) {
                    image = TakeWallBack(client);
                    AdvanceWallBack(client);
                    ASSERT_EQ(wall.TakeBack(), image);
                } else {
                    image = TakeWallFront(client);
                    AdvanceWallFront(client);
                    ASSERT_EQ(wall.TakeFront(), image);
                }
                ASSERT_EQ(wall.Front(), client.WallFront) << "view " << view << " throw " << throw_index;
                ASSERT_EQ(wall.Back(), client.WallBack);
            }
        }
}

TEST(PracticeRules, WallBreakExamples) {
    EXPECT_EQ(Wall::Break(0, {1, 1, 1, 1}), 110);
    EXPECT_EQ(Wall::Break(3, {6, 6, 6, 6}), 48);
    EXPECT_EQ(Wall::Break(1, {2, 3, 4, 5}), 62);
}

}  // namespace
}  // namespace hovk::practice
