// The chi: which pairs of own tiles the discard can take, the chooser that offers several, the
// claim's bytes and provisional meld, and the discards barred after a chi on an open hand.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Commands.h"
#include "support/Messages.h"
#include "turn/TurnTestSupport.h"
#include "turn/Claims.h"

namespace hovk::test {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

class ChiClaimTest : public ClaimTest {};

TEST_F(ChiClaimTest, TheDiscardTakesEachPairOfItsSuitThatMakesARun) {
    struct Case {
        const char* name;
        std::vector<TileCode> hand;
        TileCode discard;
        Pairs pairs;  // positions in the sorted concealed run, lower rank first
        TileCode special = -1;
    };
    const Case cases[] = {
        {"5 with 3 4 6 7: below, around, above", {0x23, 0x24, 0x26, 0x27}, 0x25, {{0, 1}, {1, 2}, {2, 3}}},
        {"1: only above", {0x22, 0x23, 0x24}, 0x21, {{0, 1}}},
        {"9: only below", {0x26, 0x27, 0x28}, 0x29, {{1, 2}}},
        {"2: around and above", {0x21, 0x23, 0x24}, 0x22, {{0, 1}, {1, 2}}},
        {"8: below and around", {0x26, 0x27, 0x29}, 0x28, {{0, 1}, {1, 2}}},
        {"two tiles of a rank: the later one", {0x23, 0x23, 0x24, 0x24, 0x26}, 0x25, {{1, 3}, {3, 4}}},
        {"ranks of other suits take no part", {0x82, 0x43, 0x44, 0x23, 0x26, 0x11}, 0x45, {{1, 2}}},
        {"the run is sorted first", {0x27, 0x11, 0x24, 0x81, 0x23}, 0x25, {{1, 2}}},
        {"special tiles heading the run are left out", {0x81, 0x82, 0x84, 0x85}, 0x83, {{1, 2}, {2, 3}}, 0x81},
        {"no tile of the suit", {0x81, 0x82, 0x11}, 0x25, {}},
        {"a discard that names no rank", {0x28, 0x29}, 0x2A, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewOffer();
        state().SpecialTile = c.special;
        state().ChiOptions.fill(-1);
        LayHand(c.hand);
        DiscardInMiddle(c.discard);

        OfferChiChoices(client_, c.discard);

        const int start = state().SeatHands[0].ConcealedStart;
        for (size_t k = 0; k < c.pairs.size(); ++k) {
            EXPECT_EQ(state().ChiOptions[static_cast<long>(2 * k)], start + c.pairs[k].first) << "option " << k;
            EXPECT_EQ(state().ChiOptions[static_cast<long>(2 * k + 1)], start + c.pairs[k].second) << "option " << k;
        }
        const std::vector<WireMessage> sent = TakeSent();
        if (c.pairs.size() == 1) {
            // One way to chi: claimed at once, no chooser.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0][WireOffset::Command], CmdClaim);
            EXPECT_EQ(ParamOnWire(sent[0], 0), OpChi);
            EXPECT_EQ(ParamOnWire(sent[0], 1), TileFlagMeld | OwnCodes()[static_cast<size_t>(c.pairs[0].first)]);
            EXPECT_EQ(ParamOnWire(sent[0], 2), TileFlagMeld | OwnCodes()[static_cast<size_t>(c.pairs[0].second)]);
            EXPECT_EQ(ParamOnWire(sent[0], 3), TileFlagMeld | c.discard);
            EXPECT_TRUE(ShownChiImages().empty());
            EXPECT_FALSE(main().Operation[0].Visible());
            EXPECT_FALSE(state().TurnCountdownOn);
        } else if (c.pairs.empty()) {
            // Nothing to claim: nothing goes out, and the countdown runs again for the time-out
            // play to answer the offer.
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(ShownChiImages().empty());
            EXPECT_FALSE(main().Operation[0].Visible());
            ExpectChooserCountdown();
        } else {
            // Several: the chooser shows each pair's two tiles, beside the chi button alone.
            EXPECT_TRUE(sent.empty());
            std::vector<int> images;
            for (int i = 0; i < static_cast<int>(2 * c.pairs.size()); ++i) images.push_back(i);
            EXPECT_EQ(ShownChiImages(), images);
            for (int i : images) {
                const int position = i % 2 == 0 ? c.pairs[static_cast<size_t>(i / 2)].first : c.pairs[static_cast<size_t>(i / 2)].second;
                EXPECT_EQ(ChooserPictureIndex(i), TilePictureIndex(ViewOwnStanding, OwnCodes()[static_cast<size_t>(position)])) << "image " << i;
                EXPECT_TRUE(main().Chi[i].Enabled());
            }
            EXPECT_EQ(VisibleButtons(), std::vector<int>{0});
            for (int button = 1; button <= 4; ++button) EXPECT_FALSE(main().Operation[button].Enabled());
            ExpectChooserCountdown();
        }
    }
}

TEST_F(ChiClaimTest, TheClaimCarriesTheTwoTilesAndTheDiscardAndLaysThemIntoTheNextMeldSlots) {
    NewOffer();
    LayHand({0x81, 0x23, 0x24, 0x29});
    DiscardInMiddle(0x25);
    state().ClaimExtra = 2;  // left over from a claim that never went out
    main().Number.SetVisible(true);
    main().Time_Img.SetVisible(true);

    SendChi(client_, 5, 6);

    const std::vector<WireMessage> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Message("cmd=7 seat=2 @8=\"00 04 20 23 20 24 20 25\" stamp=0x1234"));
    // The meld stands provisionally in slots 1 to 3; the hand keeps its tiles until confirmed.
    const SeatHand& own = state().SeatHands[0];
    EXPECT_EQ(own.Slots[1], (TileSlot{SlotChi, 0x23, 41}));
    EXPECT_EQ(own.Slots[2], (TileSlot{SlotChi, 0x24, 42}));
    EXPECT_EQ(own.Slots[3], (TileSlot{SlotChi, 0x25, 100}));
    EXPECT_EQ(state().DiscardImage, 100);
    EXPECT_EQ(OwnCodes(), (std::vector<TileCode>{0x81, 0x23, 0x24, 0x29}));
    EXPECT_EQ(own.MeldEnd, 3);
    EXPECT_TRUE(state().ClaimAnswered);
    EXPECT_FALSE(main().Number.Visible());
    EXPECT_FALSE(main().Time_Img.Visible());
}

TEST_F(ChiClaimTest, AChiTingNamesTheTilesInTheOrderChosenWhileTheOptionsKeepTheLowerSlotFirst) {
    NewOffer();
    LayHand({0x23, 0x24, 0x26});
    DiscardInMiddle(0x25);
    state().TingMode = 2;
    state().TingChosen = True;

    SendChi(client_, 6, 4);

    const std::vector<WireMessage> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Message("cmd=7 seat=2 @8=\"00 41 20 26 20 23 20 25\" stamp=0x1234"));
    EXPECT_EQ(state().ChiOptions[0], 4);
    EXPECT_EQ(state().ChiOptions[1], 6);
}

TEST_F(ChiClaimTest, AChiOnAnOpenHandBarsTheClaimedTileAndTheTileThatWouldRemakeTheRun) {
    struct Case {
        const char* name;
        std::vector<TileCode> pair;
        TileCode discard;
        bool open;
        TileCode barred0, barred1;
    };
    const Case cases[] = {
        {"3 4 on 5", {0x23, 0x24}, 0x25, true, 0x25, 0x22},
        {"6 7 on 5", {0x26, 0x27}, 0x25, true, 0x25, 0x28},
        {"4 6 on 5", {0x24, 0x26}, 0x25, true, 0x25, 0},
        {"1 2 on 3: no rank 0", {0x21, 0x22}, 0x23, true, 0x23, 0},
        {"8 9 on 7: no rank 10", {0x28, 0x29}, 0x27, true, 0x27, 0},
        {"dots keep their suit", {0x87, 0x88}, 0x86, true, 0x86, 0x89},
        {"the first chi of a hand bars nothing", {0x23, 0x24}, 0x25, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewOffer();
        LayHand(c.pair);
        DiscardInMiddle(c.discard);
        state().OwnHandOpen = c.open ? True : False;
        // What an earlier claim barred goes: the new claim sets its own.
        state().BarredDiscards[0] = 0x11;
        state().BarredDiscards[1] = 0x12;
        state().BarredDiscardsOn = True;

        SendChi(client_, 4, 5);

        EXPECT_EQ(state().BarredDiscardsOn, c.open ? True : False);
        EXPECT_EQ(state().BarredDiscards[0], c.barred0);
        EXPECT_EQ(state().BarredDiscards[1], c.barred1);
    }
}

// The chi chooser's rows stack upward from the chi button's top, each overlapping the one below
// by a fifth of an image, on both layouts.
struct Geometry {
    const char* name;
    float scale;
    float row_tops[3];
    float width, height;
};

class ChooserGeometryTest : public ClaimTest, public ::testing::WithParamInterface<Geometry> {
protected:
    // Images 0 .. count - 1 stand in rows of two from `left`, the lowest row level with the
    // chi button's top.
    void ExpectRowsOfTwo(int count, float left) {
        const Geometry& g = GetParam();
        std::vector<int> images;
        for (int i = 0; i < count; ++i) images.push_back(i);
        ASSERT_EQ(ShownChiImages(), images);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const Image& image = main().Chi[i];
            EXPECT_NEAR(image.Top(), g.row_tops[i / 2], 1e-3);
            EXPECT_NEAR(image.Left(), left + static_cast<float>(i % 2) * g.width, 1e-3);
            EXPECT_NEAR(image.Width(), g.width, 1e-3);
            EXPECT_NEAR(image.Height(), g.height, 1e-3);
        }
    }
};

TEST_P(ChooserGeometryTest, ChiPairsStandInRowsAboveTheChiButtonFromThePengButtonsLeft) {
    NewOffer(GetParam().scale);
    LayHand({0x23, 0x24, 0x26, 0x27});
    DiscardInMiddle(0x25);

    OfferChiChoices(client_, 0x25);

    ExpectRowsOfTwo(6, main().Operation[1].Left());
}

TEST_P(ChooserGeometryTest, ChiTingPairsStandAsChiPairs) {
    NewOffer(GetParam().scale);
    LayHand({0x23, 0x24, 0x26, 0x27});
    DiscardInMiddle(0x25);
    state().TingCandidates[0] = 4;
    for (int i = 1; i <= 4; ++i) state().TingCandidates[i] = OwnCodes()[static_cast<size_t>(i - 1)];

    OfferChiTingChoices(client_);

    ExpectRowsOfTwo(4, main().Operation[1].Left());
}

TEST_P(ChooserGeometryTest, TingDiscardsStandInRowsOfTwoFromThePassButtonsLeft) {
    NewOffer(GetParam().scale);
    LayHand({0x23, 0x24, 0x26, 0x27, 0x11});
    state().TingCandidates[0] = 5;
    for (int i = 1; i <= 5; ++i) state().TingCandidates[i] = OwnCodes()[static_cast<size_t>(i - 1)];

    OfferTingDiscards(client_);

    ExpectRowsOfTwo(5, main().Operation[4].Left());
}

// 0.8 of the standing cell: 48 x 78 on the full layout, 38 x 61 (37.5 rounds to even) on the
// small one, whose chi button stands at 360.15625; each row rises 0.8 of an image.
INSTANTIATE_TEST_SUITE_P(BothLayouts, ChooserGeometryTest,
                         ::testing::Values(Geometry{"full", 1.0f, {461.0f, 411.08f, 361.16f}, 38.4f, 62.4f},
                                           Geometry{"small", 0.78125f, {360.15625f, 321.11625f, 282.07625f}, 30.4f, 48.8f}),
                         [](const ::testing::TestParamInfo<Geometry>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hovk::test
