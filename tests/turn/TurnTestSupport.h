// What the turn tests share: a laid-out table reset for a hand, the own seat logged in with bit
// 2, its concealed run set up from codes (bare, or standing face up where a deal leaves it),
// turn offers through the real decode and dispatch, the messages the client queued read back
// from the send ring, and clicks at a control's place through the window's mouse input.
// ClaimTest adds an offer's buttons showing and the chooser images as the offers leave them;
// TileInputTest the table's mouse handlers, an open offer as OnTurn leaves it and a hidden
// tile that tells whether the after-hand reveal ran.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "WireFields.h"
#include "core/Rings.h"
#include "hands/HandsTestSupport.h"
#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "platform/Keys.h"
#include "turn/TurnInput.h"

namespace hovk::test {

// The session stamp every claim test message carries, so a whole message can be compared.
inline constexpr std::array<uint8_t, 2> TestStamp = {0x12, 0x34};

// Thirteen tiles in hand order, 0x22 twice for a peng and no four alike; then a drawn 5 of dots
// at the end.
inline const std::vector<TileCode> Fourteen = {0x81, 0x82, 0x83, 0x45, 0x46, 0x47, 0x22,
                                               0x22, 0x25, 0x26, 0x27, 0x11, 0x13, 0x85};
inline const std::vector<TileCode> Thirteen(Fourteen.begin(), Fourteen.end() - 1);

class TurnTest : public HandsTest {
protected:
    void SetUp() override { NewTurn(); }

    // A fresh hand: nothing queued yet, the countdown last left at the full turn time so that
    // an offer takes the turn time it carries.
    void NewTurn(float scale = FullScale) {
        NewTable(scale);
        state().LoggedIn = True;
        state().TurnTimeLimit = 10;
        state().CountdownSeconds = 10;
        sent_from_ = state().SendWriteIndex;
    }

    // The own concealed run holds `codes` from slot `start` on (4 before any meld, 7 after
    // one), on images 40, 41, ...
    void OwnHand(const std::vector<TileCode>& codes, int start = 4) {
        SeatHand& own = state().SeatHands[0];
        own.ConcealedStart = static_cast<int16_t>(start);
        own.MeldEnd = static_cast<int16_t>(start - 1);
        own.ConcealedCount = static_cast<int16_t>(codes.size());
        for (size_t i = 0; i < codes.size(); ++i)
            own.Slots[start + static_cast<long>(i)] = {SlotConcealed, codes[i], static_cast<int16_t>(40 + i)};
    }

    // The own concealed run holds `codes` from slot 4 (images 40, 41, ...), standing face up at
    // the places a deal leaves them, enabled and in front of the walls.
    void LayHand(const std::vector<TileCode>& codes) {
        OwnHand(codes);
        SetCell(state(), 0, StandingCells[0]);
        const SeatHand& own = state().SeatHands[0];
        for (int j = own.ConcealedStart; j < own.ConcealedStart + own.ConcealedCount; ++j) {
            const TileSlot& slot = own.Slots[j];
            PaintTile(client_, slot.TileImage, TilePictureIndex(ViewOwnStanding, slot.TileCode));
            Image& image = Tile(slot.TileImage);
            image.Move(static_cast<float>(own.HandX + j * state().SeatTileWidth[0]), own.HandY, state().SeatTileWidth[0],
                       state().SeatTileHeight[0]);
            image.SetEnabled(true);
            image.ZOrder(0);
        }
    }

    // The own concealed codes in slot order.
    std::vector<TileCode> OwnCodes() {
        const SeatHand& own = state().SeatHands[0];
        std::vector<TileCode> codes;
        for (int j = own.ConcealedStart; j < own.ConcealedStart + own.ConcealedCount; ++j) codes.push_back(own.Slots[j].TileCode);
        return codes;
    }

    // An own peng of `code` in slots 1 to 3, the concealed run then from slot 7.
    void OwnPeng(TileCode code) {
        for (int slot = 1; slot <= 3; ++slot) state().SeatHands[0].Slots[slot] = {SlotPeng, code, static_cast<int16_t>(60 + slot)};
    }

    // A turn offer for the own seat through the real decode and dispatch: "cmd=6 seat=2 " and
    // `fields`.
    void Offer(const std::string& fields) { DecodeAndDispatch("cmd=6 seat=2 " + fields); }

    // The messages queued since the last call.
    std::vector<WireMessage> TakeSent() { return TakeQueued(state(), sent_from_); }

    // The messages queued since the last call are exactly `expected`, each in the table
    // server's field words and checked byte for byte (every byte not named is 0).
    void ExpectSent(const std::vector<std::string>& expected) { ExpectMessages(TakeSent(), expected); }

    // A left click (press and release) at the middle of `control`, as the window delivers it;
    // the clicks of the claim controls are wired as start-up wires them.
    void ClickOn(const Control& control, bool twice = false) {
        if (!wired_) WireClaimControls(client_);
        wired_ = true;
        if (!main().Visible()) main().Show();
        const float x = control.PixelLeft() + control.PixelWidth() / 2;
        const float y = control.PixelTop() + control.PixelHeight() / 2;
        main().MouseInput(MouseAction::Down, MouseButton::Left, 0, x, y);
        main().MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
        if (!twice) return;
        main().MouseInput(MouseAction::DblClick, MouseButton::Left, 0, x, y);
        main().MouseInput(MouseAction::Up, MouseButton::Left, 0, x, y);
    }

    // Which claim buttons show, are enabled, and are offered.
    std::string Buttons() {
        std::string shown;
        for (int i = 0; i <= 4; ++i) {
            const Image& b = main().Operation[i];
            shown += b.Visible() ? (b.Enabled() ? 'E' : 'v') : (b.Enabled() ? 'h' : '-');
        }
        return shown;
    }
    std::string Offered() {
        std::string offered;
        for (int i = 0; i <= 4; ++i) offered += state().OperationButtonState[i] == ClaimButtonState::Offered ? '1' : '0';
        return offered;
    }

    // Whether claim button `i` shows its picture of `id`.
    bool ShowsPicture(const Image& image, int16_t id) { return image.GetPicture() == ResourcePicture(id); }

    int32_t sent_from_ = 0;
    bool wired_ = false;
};

class ClaimTest : public TurnTest {
protected:
    // Each test lays its table out itself, some for the small layout.
    void SetUp() override {}

    // A table for `scale` with the own seat logged in and an offer's claim buttons showing, as a
    // claim button leaves it: the countdown stopped and hidden.
    void NewOffer(float scale = FullScale) {
        NewTurn(scale);
        state().SessionStamp = TestStamp;
        state().TurnCountdownOn = false;
        main().Number.SetVisible(false);
        main().Time_Img.SetVisible(false);
        for (int button = 0; button <= 4; ++button) {
            main().Operation[button].SetVisible(true);
            main().Operation[button].SetEnabled(true);
        }
    }

    // The discard of another seat standing in the middle, on image 100.
    void DiscardInMiddle(TileCode code) {
        state().LastDiscardCode = code;
        state().MiddleTileImage = 100;
        state().DiscardImage = -1;
    }

    // The chooser images Chi(0..9) showing, by index.
    std::vector<int> ShownChiImages() {
        std::vector<int> shown;
        for (int i = 0; i <= 9; ++i)
            if (main().Chi[i].Visible()) shown.push_back(i);
        return shown;
    }

    std::vector<int> VisibleButtons() {
        std::vector<int> shown;
        for (int i = 0; i <= 4; ++i)
            if (main().Operation[i].Visible()) shown.push_back(i);
        return shown;
    }

    // The TilePictures entry chooser image Chi(i) shows, or -1.
    int ChooserPictureIndex(int i) {
        const Picture& shown = main().Chi[i].GetPicture();
        for (int index = 0; index < 225; ++index)
            if (shown && ResourcePicture(PictureId(state().TilePictures[index])) == shown) return index;
        return -1;
    }

    // The countdown a chooser starts: half the turn time, running and showing.
    void ExpectChooserCountdown() {
        EXPECT_TRUE(state().TurnCountdownOn);
        EXPECT_EQ(state().CountdownSeconds, state().TurnTimeLimit / 2);
        EXPECT_TRUE(main().Number.Visible());
        EXPECT_TRUE(main().Time_Img.Visible());
    }
};

class TileInputTest : public TurnTest {
protected:
    void SetUp() override { Prepare(FullScale); }

    void Prepare(float scale) {
        NewTurn(scale);
        WireTileInput(client_);
        if (!main().Visible()) main().Show();
        // The Start button is off during a hand.
        state().BarButtonDisabled[BarStart] = True;
    }

    // A turn offer as OnTurn leaves it: every claim button lit and the countdown at 7 of 10.
    void OpenOffer(bool discard_turn) {
        GameState& s = state();
        s.TurnInputState = TurnInput::PromptOpen;
        s.ClaimAnswered = False;
        s.OwnDiscardTurn = discard_turn ? True : False;
        for (int i = 0; i <= 4; ++i) {
            main().Operation[i].SetVisible(true);
            main().Operation[i].SetEnabled(true);
            LoadResourcePicture(client_, ClaimPictureId(s, static_cast<ClaimPicture>(i), true), "GIF", main().Operation[i]);
        }
        s.TurnCountdownOn = true;
        s.CountdownSeconds = 7;
        main().Number.SetVisible(true);
        main().Time_Img.SetVisible(true);
    }

    // Another seat's tile: the left seat's discard lying in the middle of the table.
    Image& OtherSeatTile() {
        constexpr int16_t image = 100;
        PaintTile(client_, image, TilePictureIndex(ViewLeft, 0x29));
        Tile(image).Move(600, 300, 48, 35);
        Tile(image).ZOrder(0);
        return Tile(image);
    }

    // A press and release of `button` at the middle of `control`, as the window delivers them.
    void PressOn(const Control& control, int button = MouseButton::Left) {
        const float x = control.PixelLeft() + control.PixelWidth() / 2;
        const float y = control.PixelTop() + control.PixelHeight() / 2;
        main().MouseInput(MouseAction::Down, button, 0, x, y);
        main().MouseInput(MouseAction::Up, button, 0, x, y);
    }

    // The own image in slot `slot` of the concealed run.
    int16_t OwnImage(int slot) { return state().SeatHands[0].Slots[state().SeatHands[0].ConcealedStart + slot].TileImage; }

    // After a won hand, `image` counts as a hidden kong tile, which the after-hand reveal turns
    // over when a press reaches it.
    void HideKongTileUnder(int16_t image) {
        state().WinnerSeat = 1;
        state().HiddenKongCount = 1;
        state().HiddenKongImages[0] = image;
        state().HiddenKongCodes[0] = 0x33;
        state().HiddenKongViews[0] = 1;
    }
    bool RevealRan() { return state().HiddenKongImages[0] == -1; }

    // Whether the claim buttons are hidden, disabled and back at their normal pictures.
    void ExpectClaimButtonsClosed() {
        EXPECT_EQ(Buttons(), "-----");
        for (int i = 0; i <= 4; ++i)
            EXPECT_TRUE(ShowsPicture(main().Operation[i], ClaimPictureId(state(), static_cast<ClaimPicture>(i)))) << i;
    }
};

}  // namespace hovk::test
