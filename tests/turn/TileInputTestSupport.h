// What the tile-input tests share: the own hand standing at its places on the table with the
// mouse handlers wired as start-up wires them, an open turn offer, presses and releases at a
// control's place through the window's mouse input, and a hidden tile that tells whether the
// after-hand reveal ran.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "hands/TileCells.h"
#include "media/PictureResources.h"
#include "turn/TurnTestSupport.h"

namespace hovk::test {

// Thirteen tiles in hand order, then a drawn 5 of dots at the end.
inline const std::vector<TileCode> Fourteen = {0x81, 0x82, 0x83, 0x45, 0x46, 0x47, 0x22,
                                               0x22, 0x25, 0x26, 0x27, 0x11, 0x13, 0x85};
inline const std::vector<TileCode> Thirteen(Fourteen.begin(), Fourteen.end() - 1);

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

    // The own concealed run holds `codes` (images 40, 41, ...), standing at the places a deal
    // leaves them, face up and in front of the walls.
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

    // The own concealed codes in slot order.
    std::vector<TileCode> OwnCodes() {
        const SeatHand& own = state().SeatHands[0];
        std::vector<TileCode> codes;
        for (int j = own.ConcealedStart; j < own.ConcealedStart + own.ConcealedCount; ++j) codes.push_back(own.Slots[j].TileCode);
        return codes;
    }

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
