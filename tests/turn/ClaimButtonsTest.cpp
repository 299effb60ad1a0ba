// The claim buttons and the chooser clicks: the gates that let one offer be answered once, what
// each button does, the chi and ting chooser clicks, and which kong a kong-chooser click sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "turn/Claims.h"
#include "turn/TurnTestSupport.h"

namespace hovk::test {
namespace {

using ClaimButtonsTest = TurnTest;

// Each refused case differs from the acting one in a single condition, so a gate that stopped
// working would fail its own case.
TEST_F(ClaimButtonsTest, AButtonActsOnlyWhileItIsOfferedTheOfferIsOpenAndTheLoginStands) {
    struct Case {
        const char* name;
        bool offered;
        bool logged_in;
        TurnInput input;
        bool acts;
    };
    const Case cases[] = {
        {"offered, prompt open", true, true, TurnInput::PromptOpen, true},
        {"not offered", false, true, TurnInput::PromptOpen, false},
        {"not logged in", true, false, TurnInput::PromptOpen, false},
        {"already answered by a button", true, true, TurnInput::ClaimAnswered, false},
        {"an own action under way", true, true, TurnInput::OwnAction, false},
        {"timed out", true, true, TurnInput::TimedOut, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        OwnHand(Thirteen);
        // Bit 1 of p0 offers the pass and bit 8 the peng, so p0=8 opens an offer whose pass button
        // is not lit.
        Offer(c.offered ? "p0=1 @100=0a" : "p0=8 @100=0a");
        state().LoggedIn = c.logged_in ? True : False;
        // Set after Offer, so the click meets exactly this state, whatever the offer's own
        // handling left there.
        state().TurnInputState = c.input;
        const std::string buttons = Buttons();
        // Calling the handler directly puts the refusal on the handler itself, not on the image
        // being hidden or disabled.
        MainForm::Operation_Click(client_, 4);
        ExpectSent(c.acts ? std::vector<std::string>{"cmd=7 seat=2 p0=1"} : std::vector<std::string>{});
        EXPECT_EQ(state().TurnInputState, c.acts ? TurnInput::ClaimAnswered : c.input);
        if (!c.acts) {
            EXPECT_EQ(Buttons(), buttons);
        }
    }
}

// Three attempts follow one another: a double click, a further click and a direct call of the
// handler. Only the first may send, because it moves the input state from PromptOpen to
// ClaimAnswered.
TEST_F(ClaimButtonsTest, ADoubleClickOnALitButtonSendsItsClaimOnce) {
    struct Case {
        const char* name;
        int button;
        std::string offer;
        std::string claim;
    };
    const Case cases[] = {
        {"pass", 4, "p0=9 @100=0a", "cmd=7 seat=2 p0=1"},
        {"peng", 1, "p0=9 @100=0a", "cmd=7 seat=2 p0=8 p1=0x2022 p2=0x2022 p3=0x2022 @17=02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        OwnHand(Thirteen);
        // The peng claim names this discard three times, each with the meld flag: 0x2000 | 0x22 =
        // 0x2022. The hand holds the two matching tiles.
        state().LastDiscardCode = 0x22;
        Offer(c.offer);
        ClickOn(main().Operation[c.button], true);
        ClickOn(main().Operation[c.button]);
        MainForm::Operation_Click(client_, static_cast<int16_t>(c.button));
        ExpectSent({c.claim});
        EXPECT_EQ(state().TurnInputState, TurnInput::ClaimAnswered);
        EXPECT_EQ(Offered(), "00000");
        // Every button is grey and disabled; none stays on the table.
        EXPECT_EQ(Buttons(), "-----");
        // The cast relies on the first five ClaimPicture values standing in the order of the
        // buttons, 0 to 4.
        for (int i = 0; i <= 4; ++i)
            EXPECT_TRUE(ShowsPicture(main().Operation[i], ClaimPictureId(state(), static_cast<ClaimPicture>(i)))) << i;
    }
}

// A pass ends the turn's input only if no discard is still owed. With 14 concealed tiles, or p2=1
// in the offer, the seat must still throw a tile, so the countdown has to go on towards the
// time-out play.
TEST_F(ClaimButtonsTest, PassGoesOutOnceAndStopsTheCountdownOnlyWhenNoDiscardIsDue) {
    struct Case {
        const char* name;
        int concealed;
        std::string offer;
        bool bao = false;
        bool answered = false;  // a pass went out already
        // Expected:
        bool countdown_runs;
        // The three outcomes: 10 is the full turn time, given back when the countdown stops; 7 is
        // the running value left alone; 0 is what a pass leaves once the own ready hand has seen
        // the bao tile.
        int16_t seconds;
    };
    const Case cases[] = {
        {.name = "a claim offer on another seat's discard: the countdown stops", .concealed = 13,
         .offer = "p0=9 @100=0a", .countdown_runs = false, .seconds = 10},
        {.name = "the own turn by hand size: the countdown runs on", .concealed = 14, .offer = "p0=1 @100=0a",
         .countdown_runs = true, .seconds = 7},
        {.name = "the own turn by the offer: the countdown runs on", .concealed = 13, .offer = "p0=1 p2=1 @100=0a",
         .countdown_runs = true, .seconds = 7},
        {.name = "the own turn after the own ting: the countdown is at 0", .concealed = 14,
         .offer = "p0=0x11 @100=0a", .bao = true, .countdown_runs = true, .seconds = 0},
        {.name = "a second pass is never sent", .concealed = 13, .offer = "p0=9 @100=0a", .answered = true,
         .countdown_runs = false, .seconds = 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        std::vector<TileCode> hand = Thirteen;
        if (c.concealed == 14) hand.push_back(0x13);
        OwnHand(hand);
        Offer(c.offer);
        state().BaoRevealedToOwn = c.bao ? True : False;
        // Seven is neither 0 nor 10, so an untouched countdown can be told from one that was reset
        // or run down. It is set after the offer, which starts its own count.
        state().CountdownSeconds = 7;
        state().ClaimAnswered = c.answered ? True : False;
        ClickOn(main().Operation[4]);
        // With the answer already given the click sends nothing, yet it still closes the buttons
        // and settles the countdown as a first pass would.
        ExpectSent(c.answered ? std::vector<std::string>{} : std::vector<std::string>{"cmd=7 seat=2 p0=1"});
        EXPECT_EQ(state().ClaimAnswered, True);
        EXPECT_EQ(state().TurnCountdownOn, c.countdown_runs);
        EXPECT_EQ(state().CountdownSeconds, c.seconds);
        EXPECT_EQ(main().Number.Visible(), c.countdown_runs);
        EXPECT_EQ(Buttons(), "-----");
    }
}

// The same button sends different claims depending on BaoRevealedToOwn at the moment of the click,
// not at the moment of the offer. In both cases ClaimAnswered stays False.
TEST_F(ClaimButtonsTest, TheTingButtonDeclaresTingOrOnceTheBaoTileWasShownWins) {
    OwnHand(Thirteen);
    // Mode 4: ting without tiles; the offer stays unanswered for a later pass.
    Offer("p0=0x81 p3=4 @100=0a");
    ClickOn(main().Operation[3]);
    ExpectSent({"cmd=7 seat=2 p0=4"});
    EXPECT_EQ(state().TingChosen, True);
    EXPECT_EQ(state().ClaimAnswered, False);
    EXPECT_FALSE(state().TurnCountdownOn);
    EXPECT_EQ(Buttons(), "-----");

    // The own ting declaration between the offer and the click turns the button into hu.
    NewTurn();
    OwnHand(Thirteen);
    // The first half left this True; it is cleared so that the check below shows the winning click
    // does not set it.
    state().TingChosen = False;
    Offer("p0=0x81 @100=0a");
    // Set only after the offer has lit the button. The claim then carries 128, the 0x80 bit of the
    // offer's p0=0x81, and no tiles.
    state().BaoRevealedToOwn = True;
    ClickOn(main().Operation[3]);
    ExpectSent({"cmd=7 seat=2 p0=128"});
    EXPECT_EQ(state().TingChosen, False);
    EXPECT_EQ(state().ClaimAnswered, False);
    EXPECT_EQ(Buttons(), "-----");
    EXPECT_TRUE(ShowsPicture(main().Operation[3], 151));
    EXPECT_TRUE(ShowsPicture(main().Operation[1], ClaimPictureId(state(), ClaimPicture::Peng)));
}

// The kong is found as a run of equal neighbours, so the scattered tiles have to be brought
// together before a slot can be named.
TEST_F(ClaimButtonsTest, TheKongButtonSortsTheHandFirstWhenAConcealedKongIsOffered) {
    // Four 0x11 scattered through an unsorted run of 14.
    OwnHand({0x11, 0x81, 0x82, 0x11, 0x83, 0x45, 0x46, 0x11, 0x47, 0x22, 0x22, 0x25, 0x11, 0x26});
    // 0x21 offers the concealed kong (32) and the pass (1).
    Offer("p0=0x21 @100=0a");
    ClickOn(main().Operation[2]);
    ExpectSent({"cmd=7 seat=2 p0=32 p1=0x2011 p2=0x2011 p3=0x2011"});
    // The run starts at slot 4. Sorted, three 0x8x, three 0x4x and four 0x2x tiles fill slots 4 to
    // 13, so the first 0x11 stands in 14. The claim names three of the four tiles.
    EXPECT_EQ(state().KongOptions[0], 14);
    EXPECT_EQ(state().OwnDiscardTurn, False);
    EXPECT_EQ(Buttons(), "-----");
}

// The discard 0x25 can be taken with 23 24, 24 26 or 26 27, so the click opens the chooser instead
// of sending a claim at once.
TEST_F(ClaimButtonsTest, TheChiButtonLeavesOnlyItselfOnTheTableAndStopsTheCountdown) {
    OwnHand({0x81, 0x82, 0x83, 0x45, 0x46, 0x47, 0x23, 0x24, 0x26, 0x27, 0x11, 0x11, 0x13});
    state().LastDiscardCode = 0x25;
    Offer("p0=5 @100=0a");
    ClickOn(main().Operation[0]);
    // The chi button stays as the chooser's marker but is disabled, so it cannot be pressed a
    // second time while a pair is being chosen.
    EXPECT_TRUE(main().Operation[0].Visible());
    EXPECT_FALSE(main().Operation[0].Enabled());
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(main().Operation[i].Visible()) << i;
    EXPECT_EQ(state().TurnInputState, TurnInput::ClaimAnswered);
}

// ---- The chi and ting chooser ------------------------------------------------------------------

TEST_F(ClaimButtonsTest, AChiChooserClickTakesThePairOfItsImageLowerSlotFirst) {
    // Two neighbouring images make one option: image i belongs to the pair at 2 * (i / 2) and the
    // entry after it. Image 3 thus takes entries 2 and 3, slots 9 and 6, which end up as 6 and 9
    // in the first two entries.
    struct Case {
        const char* name;
        int16_t index;
        int16_t low, high;
    };
    const Case cases[] = {
        {"the first image of the first option", 0, 4, 5},
        {"the second image of the second option", 3, 6, 9},
        {"the first image of the third option", 4, 7, 10},
        {"the last image", 9, 12, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        // A chi-ting pair may come higher slot first.
        const int16_t options[10] = {4, 5, 9, 6, 7, 10, 8, 11, 13, 12};
        for (int i = 0; i < 10; ++i) state().ChiOptions[i] = options[i];
        for (int i = 0; i < 10; ++i) PlaceChooserImage(client_, ChooserLayout::ChiPairs, i, 144);
        // The chi button's click has already answered the prompt, so a chooser click must be
        // accepted in this state and leave it as it is.
        state().TurnInputState = TurnInput::ClaimAnswered;
        state().TurnCountdownOn = true;
        // These two buttons can be left standing beside an open chooser; a choice has to clear
        // both along with all ten images.
        main().Operation[0].SetVisible(true);
        main().Operation[3].SetVisible(true);
        ClickOn(main().Chi[c.index]);
        EXPECT_EQ(state().ChiOptions[0], c.low);
        EXPECT_EQ(state().ChiOptions[1], c.high);
        EXPECT_FALSE(state().TurnCountdownOn);
        EXPECT_EQ(state().TurnInputState, TurnInput::ClaimAnswered);
        for (int i = 0; i < 10; ++i) {
            EXPECT_FALSE(main().Chi[i].Visible()) << i;
            EXPECT_FALSE(main().Chi[i].Enabled()) << i;
        }
        EXPECT_FALSE(main().Operation[0].Visible());
        EXPECT_FALSE(main().Operation[3].Visible());
    }
}

// A ting chooser left open at the time-out has its first image taken in place of the time-out
// play, so its clicks must still count in TimedOut. A plain chi chooser gets no such exception,
// and a missing login refuses either kind.
TEST_F(ClaimButtonsTest, AChooserClickCountsAfterATimeOutOnlyWhileATingChooserIsOpen) {
    struct Case {
        const char* name;
        bool logged_in;
        TurnInput input;
        TingChooser kind;
        bool acts;
    };
    const Case cases[] = {
        {"a chi chooser, answered by a button", true, TurnInput::ClaimAnswered, TingChooser::None, true},
        {"a chi chooser after the time-out", true, TurnInput::TimedOut, TingChooser::None, false},
        {"a ting chooser after the time-out", true, TurnInput::TimedOut, TingChooser::TingDiscards, true},
        {"a chi-ting chooser after the time-out", true, TurnInput::TimedOut, TingChooser::ChiTingPairs, true},
        {"not logged in", false, TurnInput::ClaimAnswered, TingChooser::TingDiscards, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        // The options run 20, 19, 18 and so on, so every pair is higher slot first. An accepted
        // click on image 1 puts 19 in front; a refused one leaves 20, which makes the first entry
        // the sign that the click acted.
        for (int i = 0; i < 10; ++i) state().ChiOptions[i] = static_cast<int16_t>(20 - i);
        PlaceChooserImage(client_, ChooserLayout::ChiPairs, 0, 144);
        state().LoggedIn = c.logged_in ? True : False;
        state().TurnInputState = c.input;
        state().TingChooserKind = c.kind;
        MainForm::Chi_Click(client_, 1);
        EXPECT_EQ(state().ChiOptions[0], c.acts ? 19 : 20);
        EXPECT_EQ(state().TingChooserKind, c.acts ? TingChooser::None : c.kind);
        EXPECT_EQ(main().Chi[0].Visible(), !c.acts);
    }
}

// Each case opens its chooser through the function that offers it and then clicks, so the images
// and the options behind them are checked together.
TEST_F(ClaimButtonsTest, AChooserClickSendsThePairOrDiscardsTheTileItsImageShows) {
    struct Case {
        const char* name;
        int16_t ting_mode;  // with ting chosen; 0 none
        std::vector<int16_t> candidates;
        int16_t image;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"a chi pair: the second image of the second option", 0, {}, 3,
         {"cmd=7 seat=2 p0=4 p1=0x2024 p2=0x2026 p3=0x2025"}},
        {"a chi-ting pair keeps the order it was offered in", 2, {0x23, 0x24, 0x27, 0x26}, 2,
         {"cmd=7 seat=2 p0=65 p1=0x2027 p2=0x2026 p3=0x2025"}},
        // The first candidate has no tile, so image 1 shows the third candidate.
        {"a ting discard: the tile the image shows", 1, {0x11, 0x23, 0x81}, 1,
         {"cmd=7 seat=2 p0=1", "cmd=2 seat=2 p1=1 p3=0x4081"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        OwnHand({0x81, 0x45, 0x23, 0x24, 0x26, 0x27});
        state().LastDiscardCode = 0x25;
        state().MiddleTileImage = 77;
        state().TingMode = c.ting_mode;
        state().TingChosen = c.ting_mode ? True : False;
        // Entry 0 holds the number of candidates and the codes follow from entry 1. For chi-ting
        // the codes are read in pairs: 23 24, then 27 26.
        state().TingCandidates[0] = static_cast<int16_t>(c.candidates.size());
        for (size_t i = 0; i < c.candidates.size(); ++i) state().TingCandidates[static_cast<long>(i + 1)] = c.candidates[i];
        state().TurnInputState = TurnInput::ClaimAnswered;
        // With the offer still unanswered, the ting discard must send a pass before the discard
        // itself, which is why that case expects two messages.
        state().ClaimAnswered = False;
        if (c.ting_mode == 0) OfferChiChoices(client_, 0x25);
        if (c.ting_mode == 2) OfferChiTingChoices(client_);
        if (c.ting_mode == 1) OfferTingDiscards(client_);
        ASSERT_TRUE(main().Chi[c.image].Visible());
        ClickOn(main().Chi[c.image]);
        ExpectSent(c.sent);
        // Only the pair choosers fill the options. They are put in slot order even when the
        // chi-ting message names the higher tile first, as with 27 26. A ting discard uses no
        // pair, so there is no order to check.
        if (c.ting_mode != 1) {
            EXPECT_LT(state().ChiOptions[0], state().ChiOptions[1]);
        }
        EXPECT_EQ(state().TingChooserKind, TingChooser::None);
        EXPECT_FALSE(main().Chi[c.image].Visible());
    }
}

// ---- The kong chooser -------------------------------------------------------------------------

TEST_F(ClaimButtonsTest, AKongChooserClickSendsTheKindTheOfferAndTheTilesAroundTheSlotMake) {
    // A click sends a kind only if the offer holds its bit and the tiles from the clicked slot
    // onward fit it. Otherwise the chooser closes and nothing goes out.
    struct Case {
        const char* name;
        // Bits of the kinds: 16 exposed, 32 concealed, 64 added. The claim sends the chosen bit
        // back as p0, so 96 leaves the choice between added and concealed to the tiles.
        int16_t offered;
        std::vector<TileCode> hand;  // from slot 7, after an own peng of East
        // Index 6 is slot 7 + 6 = 13, where with_east has its single 0x11, the tile that can join
        // the peng.
        int at;                      // the option clicked, as an index into `hand`
        std::string claim;           // empty: nothing is sent
    };
    const std::string added11 = "cmd=7 seat=2 p0=64 p1=0x2011 p2=0x2011 p3=0x2011";
    const std::string exposed89 = "cmd=7 seat=2 p0=16 p1=0x2089 p2=0x2089 p3=0x2089";
    const std::string concealed89 = "cmd=7 seat=2 p0=32 p1=0x2089 p2=0x2089 p3=0x2089";
    // Sorted by hand as the chooser expects it, with both a run of four and a single tile that
    // matches the meld, so one offer of 96 can lead to either kind.
    const std::vector<TileCode> with_east = {0x81, 0x22, 0x22, 0x22, 0x22, 0x45, 0x11, 0x13, 0x14, 0x15, 0x16};
    const Case cases[] = {
        {"added and concealed offered: a single tile is added", 96, with_east, 6, added11},
        {"added and concealed offered: four alike are concealed", 96, with_east, 1,
         "cmd=7 seat=2 p0=32 p1=0x2022 p2=0x2022 p3=0x2022"},
        {"a single tile as the last of the run is added", 64, {0x81, 0x82, 0x11}, 2, added11},
        {"the last of the run equal to the one before is not added", 64, {0x81, 0x11, 0x11}, 2, ""},
        {"the added bit is not offered: a single tile sends nothing", 32, with_east, 6, ""},
        {"four alike but only the exposed kong offered: three of them", 16, {0x89, 0x89, 0x89, 0x89, 0x11}, 0, exposed89},
        {"three alike for the exposed kong", 16, {0x81, 0x89, 0x89, 0x89, 0x11}, 1, exposed89},
        {"three alike that end the run", 16, {0x81, 0x11, 0x89, 0x89, 0x89}, 2, exposed89},
        {"four alike that end the run", 32, {0x81, 0x89, 0x89, 0x89, 0x89}, 1, concealed89},
        {"the concealed test needs a fourth inside the run", 32, {0x81, 0x82, 0x89, 0x89, 0x89}, 2, ""},
        {"no kind fits: nothing", 48, {0x81, 0x82, 0x83, 0x84, 0x85}, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTurn();
        OwnPeng(0x11);
        OwnHand(c.hand, 7);
        const int16_t slot = static_cast<int16_t>(7 + c.at);
        // The exposed kong takes three own tiles and this discard as the fourth. The concealed
        // kong needs all four in the hand, so three 0x89 that end the run are enough for 16 but
        // not for 32.
        state().LastDiscardCode = 0x89;
        state().OfferedOps = c.offered;
        // Entry 0 starts at another slot than the one clicked. The click moves its own slot there
        // only when a claim is sent, so 7 left in place confirms that nothing was chosen.
        state().KongOptions[0] = 7;
        state().KongOptions[2] = slot;
        state().TurnInputState = TurnInput::ClaimAnswered;
        state().TurnCountdownOn = true;
        for (int i = 0; i < 3; ++i) PlaceChooserImage(client_, ChooserLayout::KongOptions, i, 144);
        ClickOn(main().Gang[2]);
        ExpectSent(c.claim.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.claim});
        EXPECT_EQ(state().KongOptions[0], c.claim.empty() ? 7 : slot);
        // The countdown stops and the chooser closes in every case, also when no kind fits.
        EXPECT_FALSE(state().TurnCountdownOn);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(main().Gang[i].Visible()) << i;
        EXPECT_EQ(Buttons(), "-----");
    }
}

// Slot 4 starts four equal tiles and the concealed kong is offered, so only the gate can hold the
// claim back. Each pass trips one gate: the time-out with the login standing, or a missing login
// with the input state in order.
TEST_F(ClaimButtonsTest, AKongChooserClickAfterTheTimeOutOrWithoutLoginDoesNothing) {
    for (const bool timed_out : {true, false}) {
        SCOPED_TRACE(timed_out ? "timed out" : "not logged in");
        NewTurn();
        OwnHand({0x22, 0x22, 0x22, 0x22, 0x11});
        state().OfferedOps = 32;
        state().KongOptions[0] = 4;
        PlaceChooserImage(client_, ChooserLayout::KongOptions, 0, 144);
        state().TurnInputState = timed_out ? TurnInput::TimedOut : TurnInput::ClaimAnswered;
        state().LoggedIn = timed_out ? True : False;
        MainForm::Gang_Click(client_, 0);
        ExpectSent({});
        // A refused click leaves the chooser on the table; closing it is part of an accepted click
        // only.
        EXPECT_TRUE(main().Gang[0].Visible());
    }
}

}  // namespace
}  // namespace hovk::test

namespace hovk::test {
namespace {

// Runs on a fresh client instead of the turn fixture, because the connection of controls to
// handlers is made at start-up. Start fails on the refused port, yet the handlers must be in place
// by then.
TEST(ClaimControlsWiringTest, StartUpConnectsEveryClaimButtonAndChooserImageToItsHandler) {
    FreshClient fresh;
    ASSERT_FALSE(fresh.Start(Line({"Lee", "x", "127.0.0.1", std::to_string(RefusingPort()), "Room", "0"})));
    MainWindow& main = fresh.client.Main();
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(main.Operation[i].OnClick) << "Operation " << i;
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(main.Gang[i].OnClick) << "Gang " << i;
    for (int i = 0; i <= 9; ++i) EXPECT_TRUE(main.Chi[i].OnClick) << "Chi " << i;

    // A click at the pass button's place on the shown window passes the offer.
    GameState& state = fresh.client.state;
    // No server has logged this client in or made an offer, so the login, the seat and the lit
    // pass button are set by hand.
    state.LoggedIn = True;
    state.SeatHands[0].SeatBit = 2;
    state.OperationButtonState[4] = ClaimButtonState::Offered;
    Image& pass = main.Operation[4];
    pass.SetEnabled(true);
    pass.SetVisible(true);
    // Brought to the front so that no other control at the same place takes the mouse press.
    pass.ZOrder(0);
    // Reading starts at the present write position, so only what the click adds to the send ring
    // is looked at.
    int32_t read = state.SendWriteIndex;
    // The middle of the button in window pixels, since MouseInput goes through the window's hit
    // test and not straight to the image.
    const float x = pass.PixelLeft() + pass.PixelWidth() / 2, y = pass.PixelTop() + pass.PixelHeight() / 2;
    main.MouseInput(MouseAction::Down, MouseButton::Left, 0, x, y);
    main.MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
    ASSERT_TRUE(WholeMessageWaiting(read, state.SendWriteIndex));
    const WireMessage sent = TakeMessage(state.SendRing, read);
    EXPECT_EQ(sent[WireOffset::Command], CmdClaim);
    // Parameters start at byte 8 with the high byte first, so byte 9 is the low byte of p0.
    EXPECT_EQ(sent[9], OpPass);
    EXPECT_FALSE(WholeMessageWaiting(read, state.SendWriteIndex));
}

}  // namespace
}  // namespace hovk::test
