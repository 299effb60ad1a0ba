// The staged client's skinned frame on an X display of 1280 x 1024: the framed window, its
// skin, the glyphs under the pointer, and a restore from the lobby that minimises the lobby.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "XTableTest.h"
#include "media/PictureResources.h"

namespace hovk {
namespace {

using namespace std::chrono_literals;
using testing::CaseScript;
using testing::ReadBytes;
using testing::XTable;

// Places in pixels of the table's design, which starts 8 pixels right of and 20 below the
// window's corner: the frame lies at negative places and beyond 1024 x 768.
constexpr int FrameLeft = -XTable::TableLeft, FrameTop = -XTable::TableTop;
constexpr int FrameRight = XTable::WindowWidth - XTable::TableLeft - 8;
constexpr int FrameBottom = XTable::WindowHeight - XTable::TableTop - 8;
// The glyphs' pictures, 16 x 16 at their places on the caption bar.
constexpr int CloseX = 1011, MinX = 993, GlyphY = -18, GlyphSize = 16;
constexpr const char* LobbyMinimised = "received 274 minimise wparam=0xf020";

// The part of the skin a frame piece copies as it is.
PictureData SkinPart(int x, int y, int width, int height) {
    return testing::PicturePart(*LayoutPicture("MainForm.Skin"), x, y, width, height);
}

class FrameEndToEndTest : public testing::XTableTest {
protected:
    void SetUp() override {
        XTableTest::SetUp();
        if (!HasFatalFailure()) StartTable(CaseScript("frame.script"));
    }

    bool GlyphShows(int x, const char* picture) {
        return table_.WaitForPicture(x, GlyphY, *LayoutPicture(picture), 20s);
    }
};

TEST_F(FrameEndToEndTest, FramedWindowShowsTheSkinAndItsGlyphsLightAsThePointerMoves) {
    struct Corner {
        const char* name;
        int x, y;              // on the screen, design pixels
        PictureData piece;     // the skin's corner, copied unstretched
    };
    const Corner corners[] = {
        // The window icon and the close glyph cover the inner parts of the top corners.
        {"top left", FrameLeft, FrameTop, SkinPart(0, 0, 3, 20)},
        {"top right", FrameRight + 3, FrameTop, SkinPart(41, 0, 5, 20)},
        {"bottom left", FrameLeft, FrameBottom, SkinPart(0, 212, 8, 8)},
        {"bottom right", FrameRight, FrameBottom, SkinPart(38, 212, 8, 8)},
    };
    for (const Corner& corner : corners)
        EXPECT_TRUE(table_.WaitForPicture(corner.x, corner.y, corner.piece, 20s)) << corner.name;

    ASSERT_TRUE(GlyphShows(CloseX, "MainForm.ImgClose(1)"));
    ASSERT_TRUE(GlyphShows(MinX, "MainForm.ImgMin(1)"));
    const double middle = GlyphSize / 2.0;

    // The pointer over the close glyph lights it; straight on to the minimise glyph and a press
    // there: the close glyph stays lit, the pressed one shows its pressed picture.
    ASSERT_TRUE(table_.Hover(CloseX + middle, GlyphY + middle));
    EXPECT_TRUE(GlyphShows(CloseX, "MainForm.ImgClose(2)"));
    ASSERT_TRUE(table_.Hover(MinX + middle, GlyphY + middle));
    ASSERT_TRUE(table_.Press(MinX + middle, GlyphY + middle, 1));
    EXPECT_TRUE(GlyphShows(MinX, "MainForm.ImgMin(3)"));
    EXPECT_TRUE(GlyphShows(CloseX, "MainForm.ImgClose(2)"));

    // Released over the border: no click, and the glyph keeps its hover picture until the
    // pointer, free again, crosses the border.
    ASSERT_TRUE(table_.Hover(FrameLeft + 3, 300));
    ASSERT_TRUE(table_.Release(1));
    EXPECT_TRUE(GlyphShows(MinX, "MainForm.ImgMin(2)"));
    ASSERT_TRUE(table_.Hover(FrameLeft + 4, 320));
    EXPECT_TRUE(GlyphShows(MinX, "MainForm.ImgMin(1)"));
    EXPECT_TRUE(GlyphShows(CloseX, "MainForm.ImgClose(1)"));
    EXPECT_TRUE(table_.FindWindow(20s)) << "the window is still there, not minimised";
}

// The lobby minimises the table and restores it: the table minimises the lobby, as it did
// when it first showed.
TEST_F(FrameEndToEndTest, RestoreFromTheLobbyMinimisesTheLobby) {
    ASSERT_TRUE(LobbyLogHasTimes(LobbyMinimised, 1, 30s)) << "the first showing" << ReadBytes(folder_.File("lobby.log"));
    Lobby("post 274 0xF020");
    Lobby("post 274 0xF120");
    EXPECT_TRUE(LobbyLogHasTimes(LobbyMinimised, 2, 30s)) << ReadBytes(folder_.File("lobby.log"));
}

}  // namespace
}  // namespace hovk
