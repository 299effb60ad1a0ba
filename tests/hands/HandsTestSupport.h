// What the hand tests share: a table laid out for a scale and reset for a hand, with the walls
// laid and seat bits as the seating leaves them for the own seat index 1, and ways to read
// which tile picture an image shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "table/TableReset.h"
#include "table/TableTestSupport.h"

namespace hovk::test {

// Own 2, left 1, opposite 8, right 4.
inline constexpr std::array<uint8_t, 4> SeatBits = {2, 1, 8, 4};

class HandsTest : public TableTest {
protected:
    // The layout is made once per client: a later call with another scale is a fault of the test.
    void NewTable(float scale = FullScale) {
        if (!laid_out_) LayOutTable(scale);
        laid_out_ = true;
        ASSERT_EQ(state().ScaleX, scale);
        ResetForNewHand(client_);
        ClearTableAndLayWalls(client_);
        ResetSeatRecords(client_);
        for (int seat = 0; seat < 4; ++seat) state().SeatHands[seat].SeatBit = SeatBits[seat];
        state().SoundOn = False;
    }

    // The TilePictures entry the image shows, or -1 when it shows none of them.
    int PictureIndex(int image) {
        const Picture& shown = main().MJ_Image[image].GetPicture();
        if (!shown) return -1;
        for (int index = 0; index < 225; ++index)
            if (ResourcePicture(PictureId(state().TilePictures[index])) == shown) return index;
        return -1;
    }

    Image& Tile(int image) { return main().MJ_Image[image]; }

    void ExpectAt(int image, float left, float top) {
        EXPECT_FLOAT_EQ(Tile(image).Left(), left) << "image " << image;
        EXPECT_FLOAT_EQ(Tile(image).Top(), top) << "image " << image;
    }

    // Runs a table routine; the reason when it ended the program.
    template <class Routine>
    std::optional<std::string> Run(Routine&& routine) {
        try {
            routine();
        } catch (const ProgramEnd& end) {
            return end.reason;
        }
        return std::nullopt;
    }

    // Whether the lobby window was told to restore itself.
    bool LobbyRestored() {
        for (uint32_t command : lobby_.system_commands)
            if (command == ScRestore) return true;
        return false;
    }

    // A routine that ended the program: the lobby window, hidden while the table was up, comes
    // back.
    void ExpectEndedAndLobbyRestored(const std::optional<std::string>& ended) {
        ASSERT_TRUE(ended.has_value());
        Deliver([&] { return LobbyRestored(); });
        EXPECT_TRUE(LobbyRestored());
    }

    // A claim confirmed for `seat` after `spoil` left the table in a state its layout cannot take.
    struct SpoiltClaim {
        const char* name;
        int seat;
        int16_t op;
        void (*spoil)(GameState&);
    };

    bool laid_out_ = false;
};

}  // namespace hovk::test
