// What the chi and ting tests add to the turn tests: an offer's claim buttons showing, the own
// tiles standing and painted where a deal leaves them, a discard in the middle to claim, and the
// chooser images as the offers leave them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "media/PictureResources.h"
#include "turn/TurnTestSupport.h"

namespace hovk::test {

// The session stamp every test message carries, so a whole message can be compared.
inline constexpr std::array<uint8_t, 2> TestStamp = {0x12, 0x34};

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

    // The own concealed run holds `codes` from slot 4 on images 40, 41, ..., standing face up
    // where a deal leaves them.
    void OwnHand(const std::vector<TileCode>& codes) {
        TurnTest::OwnHand(codes);
        const SeatHand& hand = state().SeatHands[0];
        for (size_t i = 0; i < codes.size(); ++i) {
            const auto image = static_cast<int16_t>(40 + i);
            Tile(image).Move(static_cast<float>(hand.HandX + (4 + static_cast<long>(i)) * 48), hand.HandY, 48, 78);
            PaintTile(client_, image, TilePictureIndex(ViewOwnStanding, codes[i]));
        }
    }

    // The discard of another seat standing in the middle, on image 100.
    void DiscardInMiddle(TileCode code) {
        state().LastDiscardCode = code;
        state().MiddleTileImage = 100;
        state().DiscardImage = -1;
    }

    std::vector<TileCode> ConcealedCodes() {
        const SeatHand& hand = state().SeatHands[0];
        std::vector<TileCode> codes;
        for (int i = 0; i < hand.ConcealedCount; ++i) codes.push_back(hand.Slots[hand.ConcealedStart + i].TileCode);
        return codes;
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

}  // namespace hovk::test
