// Declaring ting: the server's candidates matched to own tiles for the ting discard and the
// chi-ting, what each chooser image stands for, and the discard that declares ting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Commands.h"
#include "support/Messages.h"
#include "turn/TurnTestSupport.h"
#include "turn/Claims.h"

namespace hovk::test {
namespace {

// Lays an own hand and a list of candidate codes on a table, lets the client make its ting offer,
// and reads back the chooser images, the codes behind them and the queued messages. NewOffer comes
// first in a case, because it sets the table up again and marks where TakeSent starts reading.
// Hand and candidates must both stand in the state before OfferTingDiscards or OfferChiTingChoices
// runs. A single match goes out at once, while several open the chooser. For the ting discard,
// TingChoiceCode then turns an image number into a tile code, which DiscardForTing sends.
class TingChoosersTest : public ClaimTest {
protected:
    // Entry 0 holds the count and the codes follow from entry 1, so {0x23, 0x87} is stored as 2,
    // 0x23, 0x87. Entries past the count are not cleared.
    void Candidates(const std::vector<int16_t>& codes) {
        state().TingCandidates[0] = static_cast<int16_t>(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) state().TingCandidates[static_cast<long>(i + 1)] = codes[i];
    }

    // The chi-ting offer made once the player chose chi-ting, on the discard `middle` with the
    // server's candidates.
    void OfferChiTing(const std::vector<TileCode>& hand, TileCode middle, const std::vector<int16_t>& candidates) {
        NewOffer();
        LayHand(hand);
        DiscardInMiddle(middle);
        Candidates(candidates);
        state().TingMode = 2;
        state().TingChosen = True;
        OfferChiTingChoices(client_);
    }

    // Reads the codes by image number whether or not the image shows, so a count above the number
    // of shown images also checks what the unused ones return.
    std::vector<int16_t> ChoiceCodes(int count) {
        std::vector<int16_t> codes;
        for (int i = 0; i < count; ++i) codes.push_back(TingChoiceCode(state(), i));
        return codes;
    }
};

// The ting discard of a hand: the tile goes out declaring ting, after the pass an unanswered
// offer still needs.
WireMessage PassMessage() { return Message("cmd=7 seat=2 p0=1 stamp=0x1234"); }
// The tile travels in parameter 3 with the discard flag set in its high byte: 0x87 goes out as
// 0x4087, the last two of the bytes spelled out in the test of the sent message below.
WireMessage TingDiscardMessage(TileCode code) {
    WireMessage message = Message("cmd=2 seat=2 p1=1 stamp=0x1234");
    WriteParamOnWire(message, 3, static_cast<int16_t>(TileFlagDiscard | code));
    return message;
}

TEST_F(TingChoosersTest, EachTingChooserImageDiscardsTheTileItShows) {
    struct Case {
        const char* name;
        std::vector<int16_t> candidates;
        std::vector<int16_t> shown;  // the tiles the images show, in image order
    };
    // The first case names 0x23 before 0x87 although the run holds 0x87 first, so the image order
    // can come only from the candidates. In the third case one 0x23 in the hand serves both
    // images: a ting candidate does not use its tile up, unlike the two halves of a chi-ting pair.
    const Case cases[] = {
        {"every candidate found, in the candidates' order", {0x23, 0x87}, {0x23, 0x87}},
        {"a candidate without a tile is left out", {0x11, 0x23, 0x87}, {0x23, 0x87}},
        {"equal candidates show the same tile twice", {0x23, 0x23}, {0x23, 0x23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewOffer();
        LayHand({0x87, 0x23, 0x24, 0x45});  // sorted: 0x87, 0x45, 0x23, 0x24
        Candidates(c.candidates);
        // A code that no case uses fills the list beforehand, so an entry the offer failed to
        // write would show up as 0x19 in the comparison.
        state().TingChooserCodes.fill(0x19);

        OfferTingDiscards(client_);

        std::vector<int16_t> codes = c.shown;
        // Images beyond the shown ones must answer 0. For two shown tiles the ten expected codes
        // are 0x23, 0x87 and eight zeros.
        codes.resize(10, 0);
        EXPECT_EQ(ChoiceCodes(10), codes);
        std::vector<int> images;
        for (int i = 0; i < static_cast<int>(c.shown.size()); ++i) images.push_back(i);
        EXPECT_EQ(ShownChiImages(), images);
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(ChooserPictureIndex(static_cast<int>(i)), TilePictureIndex(ViewOwnStanding, c.shown[i])) << "image " << i;
        EXPECT_EQ(state().TingChooserKind, TingChooser::TingDiscards);
        // NewOffer left all five buttons showing and enabled. The chooser keeps just the button it
        // belongs to, disabled, so it cannot be pressed a second time while the images wait.
        EXPECT_EQ(VisibleButtons(), std::vector<int>{3});
        EXPECT_FALSE(main().Operation[3].Enabled());
        EXPECT_TRUE(TakeSent().empty());
        ExpectChooserCountdown();

        // The last image's choice discards the tile it shows.
        const int last = static_cast<int>(c.shown.size()) - 1;
        DiscardForTing(client_, TingChoiceCode(state(), last));
        const std::vector<WireMessage> sent = TakeSent();
        ASSERT_FALSE(sent.empty());
        // Compares the last message, since the offer was left unanswered and a pass may stand in
        // front of the discard.
        EXPECT_EQ(sent.back(), TingDiscardMessage(c.shown.back()));
    }
}

// With a single match there is nothing to choose, so OfferTingDiscards does the whole discard
// itself and no chooser state may remain. ClaimAnswered decides whether a pass goes out first.
TEST_F(TingChoosersTest, OneTingCandidateWithATileIsDiscardedAtOnce) {
    struct Case {
        const char* name;
        std::vector<int16_t> candidates;
        bool answered;
        std::vector<WireMessage> sent;
    };
    const Case cases[] = {
        {"an unanswered offer passes first", {0x87}, false, {PassMessage(), TingDiscardMessage(0x87)}},
        {"an answered offer only discards", {0x87}, true, {TingDiscardMessage(0x87)}},
        // The tile found, not the first candidate, which has none.
        {"after a candidate without a tile", {0x11, 0x87}, true, {TingDiscardMessage(0x87)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewOffer();
        LayHand({0x87, 0x23, 0x24, 0x45});
        Candidates(c.candidates);
        state().ClaimAnswered = c.answered ? True : False;

        OfferTingDiscards(client_);

        EXPECT_EQ(TakeSent(), c.sent);
        EXPECT_TRUE(ShownChiImages().empty());
        EXPECT_EQ(state().TingChooserKind, TingChooser::None);
        // The hand was laid as 0x87, 0x23, 0x24, 0x45. Taking 0x87 out also sorts the rest, which
        // moves 0x45 in front of the 0x2x codes.
        EXPECT_EQ(OwnCodes(), (std::vector<TileCode>{0x45, 0x23, 0x24}));
    }
}

TEST_F(TingChoosersTest, TingCandidatesWithoutAnyTileSendNothingAndLeaveTheTimeOutToAnswer) {
    NewOffer();
    LayHand({0x87, 0x23});
    Candidates({0x11, 0x12});

    OfferTingDiscards(client_);

    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(ShownChiImages().empty());
    EXPECT_EQ(state().TingChooserKind, TingChooser::None);
    EXPECT_EQ(OwnCodes().size(), 2u);
    // NewOffer stopped and hid the countdown, so finding it running at half the turn time shows
    // that the offer started it even though it had nothing to offer.
    ExpectChooserCountdown();
}

// Fourteen matches meet ten images. The ones from 0x44 on are dropped without a message, and an
// image number outside the chooser, 10 or -1 here, gives code 0 instead of reading past the list.
TEST_F(TingChoosersTest, MoreTingTilesThanChooserImagesOfferTheFirstTen) {
    NewOffer();
    const std::vector<TileCode> hand = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47};
    LayHand(hand);
    Candidates(std::vector<int16_t>(hand.begin(), hand.end()));

    OfferTingDiscards(client_);

    EXPECT_EQ(ShownChiImages(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ChoiceCodes(11), (std::vector<int16_t>{0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x41, 0x42, 0x43, 0}));
    EXPECT_EQ(TingChoiceCode(state(), -1), 0);
}

TEST_F(TingChoosersTest, TheTingDiscardSendsTheTileAndLaysItInTheMiddle) {
    NewOffer();
    LayHand({0x81, 0x87, 0x23, 0x24, 0x45});
    // With the offer marked as answered no pass is due, which is why exactly one message is
    // expected below.
    state().ClaimAnswered = True;
    state().OwnDiscardTurn = True;
    state().TurnCountdownOn = true;
    state().TimeoutCount = 2;
    // Differs from the 10 that NewTurn leaves in CountdownSeconds, so the 9 found afterwards
    // proves that the discard refilled the countdown from the limit.
    state().TurnTimeLimit = 9;
    main().Number.SetVisible(true);
    main().Time_Img.SetVisible(true);

    DiscardForTing(client_, 0x87);

    const std::vector<WireMessage> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Offsets 8 to 15 are the four parameters, two bytes apiece: 0, 1, 0 and 0x4087.
    EXPECT_EQ(sent[0], Message("cmd=2 seat=2 @8=\"00 00 00 01 00 00 40 87\" stamp=0x1234"));
    // The tile lies face up in the middle, 36 x 50, behind the other tiles.
    const Image& tile = Tile(41);
    // LayHand gives the tiles images from 40 on in hand order, so 0x87 in second place is image
    // 41.
    EXPECT_EQ(PictureIndex(41), TilePictureIndex(ViewOwnLying, 0x87));
    EXPECT_FLOAT_EQ(tile.Left(), 488);
    EXPECT_FLOAT_EQ(tile.Top(), 345);
    EXPECT_FLOAT_EQ(tile.Width(), 36);
    EXPECT_FLOAT_EQ(tile.Height(), 50);
    const std::vector<int> stacking = TileStacking();
    EXPECT_EQ(*std::min_element(stacking.begin(), stacking.end()), stacking[41]);
    EXPECT_EQ(state().DiscardImage, 41);
    EXPECT_EQ(state().LastDiscarder, 0);
    // The run closes the gap, one shorter and sorted; the tiles behind the gap move up a cell.
    EXPECT_EQ(OwnCodes(), (std::vector<TileCode>{0x81, 0x45, 0x23, 0x24}));
    const SeatHand& own = state().SeatHands[0];
    // The discard left slot 5 of the run 4 to 8. The four tiles left fill slots 4 to 7, and those
    // from the gap on must stand on their new cells, slot 5 at HandX + 240.
    for (int slot = 5; slot <= 7; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_FLOAT_EQ(Tile(own.Slots[slot].TileImage).Left(), static_cast<float>(own.HandX + slot * 48));
        EXPECT_FLOAT_EQ(Tile(own.Slots[slot].TileImage).Top(), own.HandY);
    }
    // The turn is over.
    EXPECT_EQ(state().TurnInputState, TurnInput::OwnAction);
    EXPECT_FALSE(state().OwnDiscardTurn);
    EXPECT_FALSE(state().TurnCountdownOn);
    EXPECT_EQ(state().CountdownSeconds, 9);
    EXPECT_EQ(state().TimeoutCount, 0);
    EXPECT_FALSE(main().Number.Visible());
    EXPECT_FALSE(main().Time_Img.Visible());
}

// Each refusal has to come before any change. Code 0 is what TingChoiceCode gives for an image
// that is not shown, so a choice of such an image ends here too.
TEST_F(TingChoosersTest, ATingDiscardWithoutItsTileOrLoginChangesNothing) {
    struct Case {
        const char* name;
        TileCode code;
        bool logged_in;
    };
    const Case cases[] = {
        {"no tile of the code", 0x19, true},
        {"the choice of an image not shown", 0, true},
        {"not logged in", 0x87, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewOffer();
        LayHand({0x81, 0x87, 0x23});
        state().LoggedIn = c.logged_in ? True : False;
        // These three values are ones a successful discard would replace, so finding them
        // unchanged shows that the turn was not ended.
        state().TurnInputState = TurnInput::ClaimAnswered;
        state().OwnDiscardTurn = True;
        state().TurnCountdownOn = true;

        DiscardForTing(client_, c.code);

        EXPECT_TRUE(TakeSent().empty());
        EXPECT_EQ(OwnCodes(), (std::vector<TileCode>{0x81, 0x87, 0x23}));
        EXPECT_EQ(state().TurnInputState, TurnInput::ClaimAnswered);
        EXPECT_TRUE(state().OwnDiscardTurn);
        EXPECT_TRUE(state().TurnCountdownOn);
        // The offer is still unanswered: a refused discard does not use up the pass that would
        // have gone ahead of it.
        EXPECT_FALSE(state().ClaimAnswered);
    }
}

TEST_F(TingChoosersTest, AChiTingTakesAPairOnlyWhenBothItsTilesAreFound) {
    struct Case {
        const char* name;
        std::vector<TileCode> hand;  // sorted
        std::vector<int16_t> candidates;
        std::vector<int> slots;  // positions in the run of the pairs offered, in candidate order
    };
    // Candidates are read two at a time. In {0x11, 0x23, 0x23, 0x24, 0x24, 0x26} the missing 0x11
    // drops the first pair with its 0x23, and reading goes on at the next pair, not the next code.
    // A tile may serve in several pairs, as 0x24 does here, but not twice within one: {0x23, 0x23}
    // needs two tiles of that code.
    const Case cases[] = {
        {"two pairs", {0x23, 0x24, 0x26, 0x27}, {0x23, 0x24, 0x26, 0x27}, {0, 1, 2, 3}},
        {"a pair missing its first tile drops whole", {0x23, 0x24, 0x26}, {0x11, 0x23, 0x23, 0x24, 0x24, 0x26}, {0, 1, 1, 2}},
        {"a pair missing its second tile drops whole", {0x23, 0x24, 0x26, 0x27}, {0x23, 0x11, 0x24, 0x26, 0x26, 0x27}, {1, 2, 2, 3}},
        {"equal candidates take two tiles", {0x23, 0x23, 0x24, 0x26}, {0x23, 0x23, 0x24, 0x26}, {0, 1, 2, 3}},
        {"the second of an equal pair needs a tile of its own", {0x23, 0x24, 0x26}, {0x23, 0x23, 0x24, 0x26, 0x23, 0x24}, {1, 2, 0, 1}},
        {"an odd candidate at the end has no pair", {0x23, 0x24, 0x26}, {0x23, 0x24, 0x24, 0x26, 0x26}, {0, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferChiTing(c.hand, 0x25, c.candidates);

        // ChiOptions holds slot numbers of the own hand. Taking off the start of the run gives
        // positions that can be compared with the case, slot 4 being position 0.
        const int start = state().SeatHands[0].ConcealedStart;
        std::vector<int> options;
        for (size_t i = 0; i < c.slots.size(); ++i) options.push_back(state().ChiOptions[static_cast<long>(i)] - start);
        EXPECT_EQ(options, c.slots);
        std::vector<int> images;
        // A pair fills two neighbouring images, so pair n stands on images 2n and 2n + 1.
        for (int i = 0; i < static_cast<int>(c.slots.size()); ++i) images.push_back(i);
        EXPECT_EQ(ShownChiImages(), images);
        for (size_t i = 0; i < c.slots.size(); ++i)
            EXPECT_EQ(ChooserPictureIndex(static_cast<int>(i)), TilePictureIndex(ViewOwnStanding, c.hand[static_cast<size_t>(c.slots[i])])) << "image " << i;
        EXPECT_EQ(state().TingChooserKind, TingChooser::ChiTingPairs);
        EXPECT_EQ(VisibleButtons(), std::vector<int>{0});
        EXPECT_FALSE(main().Operation[0].Enabled());
        EXPECT_TRUE(TakeSent().empty());
        ExpectChooserCountdown();
    }
}

TEST_F(TingChoosersTest, ASingleChiTingPairIsClaimedAtOnceInTheCandidatesOrder) {
    struct Case {
        const char* name;
        std::vector<int16_t> candidates;
        // Parameter 0 is 0x0041, parameters 1 and 2 are the pair and parameter 3 is the discard in
        // the middle. Each tile is its code with 0x2000 added, so 0x23 goes out as 20 23.
        const char* claim;  // offsets 8..15
    };
    const Case cases[] = {
        {"one pair", {0x23, 0x24}, "00 41 20 23 20 24 20 25"},
        {"the higher tile named first", {0x27, 0x26}, "00 41 20 27 20 26 20 25"},
        // Without the mending the halves of two pairs, 3 and 4, would go out.
        {"the only whole pair after a broken one", {0x23, 0x11, 0x26, 0x27}, "00 41 20 26 20 27 20 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OfferChiTing({0x23, 0x24, 0x26, 0x27}, 0x25, c.candidates);

        EXPECT_EQ(TakeSent(), std::vector<WireMessage>{Message(std::string("cmd=7 seat=2 @8=\"") + c.claim + "\" stamp=0x1234")});
        EXPECT_TRUE(ShownChiImages().empty());
        EXPECT_FALSE(main().Operation[0].Visible());
        // The message keeps the server's order, but the slots are put in rising order. For {0x27,
        // 0x26} the claim names 27 before 26 while ChiOptions holds slots 6 and 7.
        EXPECT_LT(state().ChiOptions[0], state().ChiOptions[1]);
    }
}

TEST_F(TingChoosersTest, MoreChiTingPairsThanChooserImagesOfferTheFirstFive) {
    const std::vector<TileCode> hand = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x21, 0x22};
    // Fourteen codes make seven pairs, of which five fit on ten images. The pairs do not form a
    // chi with 0x87 and are offered all the same, so the offer depends on finding the tiles, not
    // on checking the run they make.
    OfferChiTing(hand, 0x87, hand);  // every tile a candidate

    EXPECT_EQ(ShownChiImages(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(state().ChiOptions[9], state().SeatHands[0].ConcealedStart + 9);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(TingChoosersTest, ChiTingCandidatesWithoutAWholePairSendNothingAndLeaveTheTimeOutToAnswer) {
    // 0x23 is in the hand but its partner 0x11 is not, so the pair falls away and no claim with
    // half a pair may go out.
    OfferChiTing({0x23, 0x24}, 0x25, {0x23, 0x11});

    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(ShownChiImages().empty());
    EXPECT_EQ(state().TingChooserKind, TingChooser::None);
    ExpectChooserCountdown();
}

}  // namespace
}  // namespace hovk::test
