// The bao tile: set from the front of the wall, changed with its animation from the back, the
// old tile filed into the first ting seat's row, and the cases without a ting seat or without
// a bao tile set; each message goes through the decoder and the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "anigif/BombPlayer.h"
#include "connection/Heartbeat.h"
#include "hands/Discards.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "platform/QtView.h"
#include "platform/SoundDevice.h"
#include "results/ResultWindows.h"
#include "shell/SkinFrame.h"
#include "support/SeenOnForm.h"

namespace hovk::test {
namespace {

constexpr int16_t BaoBack = StandingBack(ViewOwnLying);  // picture resource 208

class BaoTileTest : public HandsTest {
protected:
    void SetUp() override { NewTable(); }

    void SetBao(TileCode tile) { Dispatch("cmd=14 p1=1 p2=" + std::to_string(tile)); }
    void ChangeBao(TileCode tile) { Dispatch("cmd=14 p1=2 p2=" + std::to_string(tile)); }
    void Dispatch(const std::string& fields) {
        EXPECT_EQ(DecodeAndDispatch(fields), Disposition::Handled);
        EXPECT_FALSE(ended_);
    }

    // Whether the image lies on the special-tile place, the rectangle of BW_Image.
    bool OnSpecialTilePlace(int image) {
        const Image& place = main().BW_Image;
        return Tile(image).Left() == place.Left() && Tile(image).Top() == place.Top() &&
               Tile(image).Width() == place.Width() && Tile(image).Height() == place.Height();
    }

    // A new table whose bao tile, the Green dragon, is set from image 30; that image.
    int16_t TableWithBaoSet() {
        NewTable();
        state().WallFront = 30;
        state().WallBack = 80;
        SetBao(0x16);
        return state().BaoWallSlot;
    }

    // The bao tile lies on `image`, on the special-tile place, and the cursors have moved on.
    void ExpectBaoTile(TileCode tile, int16_t image, int16_t front, int16_t back) {
        EXPECT_EQ(state().BaoTile, tile);
        EXPECT_EQ(state().BaoWallSlot, image);
        EXPECT_EQ(state().WallFront, front);
        EXPECT_EQ(state().WallBack, back);
        EXPECT_TRUE(OnSpecialTilePlace(image));
    }

    // Discards of `seat` filed into its rows as the game files them, on images 20, 21, ...
    void FileDiscards(int seat, int count) {
        for (int i = 0; i < count; ++i) {
            state().DiscardImage = state().MiddleTileImage = static_cast<int16_t>(20 + i);
            state().LastDiscardCode = 0x25;
            state().LastDiscarder = static_cast<uint8_t>(seat);
            FileMiddleDiscard(client_, SeatBits[3], 6);
        }
    }

    std::vector<std::string>& SoundCalls() { return dynamic_cast<RecordingSoundDevice&>(platform_.sound()).calls; }
};

TEST_F(BaoTileTest, ASetBaoTileIsTakenFromTheFrontOfTheWallFaceDown) {
    struct Case {
        const char* name;
        int16_t front, back;
        int16_t image, front_after, back_after;
    };
    const Case cases[] = {
        {"away from the back", 40, 100, 40, 41, 100},
        {"the front jumps to the back's odd tile", 39, 41, 39, 41, 41},
        {"both cursors on one image: the back steps first", 60, 60, 60, 61, 61},
        {"the front wraps", 111, 50, 111, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        state().WallFront = c.front;
        state().WallBack = c.back;
        SetBao(0x16);
        ExpectBaoTile(0x16, c.image, c.front_after, c.back_after);
        EXPECT_EQ(PictureIndex(c.image), BaoBack);
        const std::vector<int> at = TileStacking();
        EXPECT_EQ(at[static_cast<size_t>(c.image)], *std::max_element(at.begin(), at.end())) << "in front";
    }
}

TEST_F(BaoTileTest, AChangedBaoTileIsTakenFromTheBackOfTheWall) {
    struct Case {
        const char* name;
        int16_t front, back;
        Flag seen_by_own;
        int16_t image, front_after, back_after;
    };
    const Case cases[] = {
        {"an even back image", 40, 108, False, 108, 40, 109},
        {"an odd back image: the stack before", 40, 109, False, 109, 40, 106},
        {"both cursors on one image: the front moves on", 70, 70, False, 70, 71, 71},
        {"the own seat has seen the bao tile", 40, 108, True, 108, 40, 109},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t old_image = TableWithBaoSet();
        state().BaoRevealedToOwn = c.seen_by_own;
        if (c.seen_by_own) PaintTile(client_, old_image, TilePictureIndex(ViewOwnStanding, 0x16));
        state().WallFront = c.front;
        state().WallBack = c.back;

        ChangeBao(0x27);

        ExpectBaoTile(0x27, c.image, c.front_after, c.back_after);
        EXPECT_EQ(PictureIndex(c.image), c.seen_by_own ? TilePictureIndex(ViewOwnStanding, 0x27) : BaoBack);
        // No seat has declared ting: the old tile stays on the place, turned up, under the new one.
        EXPECT_TRUE(OnSpecialTilePlace(old_image));
        EXPECT_EQ(PictureIndex(old_image), TilePictureIndex(ViewOwnStanding, 0x16));
        const std::vector<int> at = TileStacking();
        EXPECT_GT(at[static_cast<size_t>(c.image)], at[static_cast<size_t>(old_image)]);
    }
}

TEST_F(BaoTileTest, TheOldBaoTileGoesFaceUpIntoTheFirstTingSeatsRow) {
    struct Case {
        const char* name;
        int seat;
        float left, top, width, height;     // where the old tile lies
        int16_t next_x, next_y;             // the seat's cursor afterwards
        int16_t cell_width, cell_height;    // the cell left afterwards
    };
    const Case cases[] = {
        {"own", 0, 358, 438, 36, 50, 394, 438, 48, 78},
        {"left", 1, 287, 238, 48, 35, 282, 256, 35, 66},
        {"opposite", 2, 635, 238, 30, 36, 605, 238, 37, 50},
        {"right", 3, 758, 438, 48, 35, 753, 420, 35, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t old_image = TableWithBaoSet();
        state().FirstTingSeat = static_cast<int16_t>(c.seat);
        state().DiscardImage = 12;  // the discard the heartbeat blinks
        state().BlinkCount = 0;
        const SeatHand& hand = state().SeatHands[c.seat];

        ChangeBao(0x27);

        const Image& old = Tile(old_image);
        EXPECT_EQ(PictureIndex(old_image), TilePictureIndex(static_cast<int16_t>(c.seat), 0x16)) << "face up in the seat's view";
        EXPECT_EQ(old.Left(), c.left);
        EXPECT_EQ(old.Top(), c.top);
        EXPECT_EQ(old.Width(), c.width);
        EXPECT_EQ(old.Height(), c.height);
        EXPECT_TRUE(old.Visible());
        EXPECT_EQ(state().SavedDiscardX, c.left);
        EXPECT_EQ(state().SavedDiscardY, c.top);
        EXPECT_EQ(hand.DiscardX, c.next_x);
        EXPECT_EQ(hand.DiscardY, c.next_y);
        EXPECT_EQ(state().SeatTileWidth[c.seat], c.cell_width);
        EXPECT_EQ(state().SeatTileHeight[c.seat], c.cell_height);
        EXPECT_EQ(state().BlinkCount, 3);
        EXPECT_EQ(state().DiscardImage, 12) << "the blinking discard stays the one in the middle";
        EXPECT_EQ(state().RightDiscardCount, c.seat == 3 ? 1 : 0);
        EXPECT_TRUE(OnSpecialTilePlace(state().BaoWallSlot)) << "the new bao tile";
    }
}

TEST_F(BaoTileTest, TheOldBaoTileAsTheEighthOfAnOwnRowStartsTheNextRowHigher) {
    SetBao(0x16);
    const int16_t old_image = state().BaoWallSlot;
    state().FirstTingSeat = 0;
    SeatHand& own = state().SeatHands[0];
    own.DiscardX = static_cast<int16_t>(own.DiscardRowX + 7 * 36);  // seven tiles lie in the row
    ChangeBao(0x27);
    EXPECT_EQ(Tile(old_image).Left(), 358 + 7 * 36);
    EXPECT_EQ(Tile(old_image).Top(), 438);
    EXPECT_EQ(own.DiscardX, own.DiscardRowX);
    EXPECT_EQ(own.DiscardY, 438 - 32) << "50 - 18 pixels higher";
}

// The right seat's rows climb the screen: the old bao tile joins them as a discard does.
TEST_F(BaoTileTest, TheOldBaoTileInTheRightSeatsRowsIsRestackedWithThem) {
    struct Case {
        const char* name;
        int filed_before;
    };
    const Case cases[] = {{"the ninth, first of the second row", 8}, {"the seventeenth, first of the third row", 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewTable();
        state().WallFront = 60;
        state().WallBack = 100;
        FileDiscards(3, c.filed_before);
        SetBao(0x16);
        const int16_t old_image = state().BaoWallSlot;
        state().FirstTingSeat = 3;
        const std::vector<int> before = TileStacking();

        ChangeBao(0x27);

        ASSERT_EQ(state().RightDiscardCount, c.filed_before + 1);
        EXPECT_EQ(state().RightDiscardImages[c.filed_before], old_image);
        EXPECT_EQ(Tile(old_image).Top(), 438) << "at the row start";
        EXPECT_EQ(Tile(old_image).Left(), 758 - 43 * (c.filed_before / 8));
        const std::vector<int> at = TileStacking();
        auto image = [](int entry) { return static_cast<size_t>(20 + entry); };
        EXPECT_GT(at[static_cast<size_t>(old_image)], at[image(c.filed_before - 1)]) << "the new row covers the rows before";
        if (c.filed_before == 8) {
            // Only the new entry was raised: the first row keeps its order.
            for (int entry = 0; entry < 7; ++entry) EXPECT_EQ(at[image(entry)] > at[image(entry + 1)], before[image(entry)] > before[image(entry + 1)]);
        } else {
            // The second row is raised again, oldest in front, before the third row starts.
            for (int entry = 8; entry < 15; ++entry) EXPECT_GT(at[image(entry)], at[image(entry + 1)]) << entry;
            EXPECT_GT(at[image(15)], at[image(7)]);
        }
    }
}

TEST_F(BaoTileTest, AChangeBeforeAnyBaoTileOfTheHandLeavesTheOldSlotAlone) {
    // The last hand's bao slot now holds a tile of an own meld.
    state().BaoWallSlot = 12;
    Tile(12).Move(100, 600, 45, 60);
    PaintTile(client_, 12, TilePictureIndex(ViewOwnLying, 0x23));
    const int picture = PictureIndex(12);
    state().FirstTingSeat = 1;
    state().WallFront = 40;
    state().WallBack = 90;
    const SeatHand left = state().SeatHands[1];

    ChangeBao(0x27);

    EXPECT_EQ(PictureIndex(12), picture);
    EXPECT_EQ(Tile(12).Left(), 100);
    EXPECT_EQ(Tile(12).Top(), 600);
    EXPECT_EQ(state().SeatHands[1].DiscardX, left.DiscardX) << "nothing filed";
    EXPECT_EQ(state().SeatHands[1].DiscardY, left.DiscardY);
    EXPECT_EQ(state().BlinkCount, 0);
    ExpectBaoTile(0x27, 90, 40, 91);
}

TEST_F(BaoTileTest, AnythingButASetOrAChangeIsIgnored) {
    for (const int kind : {0, 3, 255}) {
        SCOPED_TRACE(kind);
        state().WallFront = 40;
        state().WallBack = 90;
        const std::vector<int> pictures = [&] {
            std::vector<int> p;
            for (int image = 0; image < 112; ++image) p.push_back(PictureIndex(image));
            return p;
        }();
        const int64_t start = platform_.clock().NowMs();
        Dispatch("cmd=14 p1=" + std::to_string(kind) + " p2=0x16");
        EXPECT_EQ(platform_.clock().NowMs(), start);
        EXPECT_EQ(state().BaoTile, -1);
        EXPECT_EQ(state().BaoWallSlot, 0);
        EXPECT_EQ(state().WallFront, 40);
        EXPECT_EQ(state().WallBack, 90);
        for (int image = 0; image < 112; ++image) EXPECT_EQ(PictureIndex(image), pictures[static_cast<size_t>(image)]) << image;
    }
}

// The animation plays over the middle of the table for a little over three seconds of the
// loop's time, whether or not the sound is on, and leaves the player stopped and hidden.
TEST_F(BaoTileTest, TheChangeAnimationPlaysForThreeSecondsWithOrWithoutSound) {
    for (const Flag sound : {False, True}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        NewTable();
        SetBao(0x16);
        state().SoundOn = sound;
        main().Speak[1].SetVisible(true);
        main().Words.SetVisible(true);
        SoundCalls().clear();

        // What the table shows 0.6 and 2 seconds into the animation.
        struct Seen {
            bool shown, background;
            int action;
            float width, height;
        };
        std::vector<Seen> seen;
        ucAniGIF& player = BombPlayer(client_);
        const int64_t start = platform_.clock().NowMs();
        Timer watch(platform_.loop(), 10, true);
        watch.OnTimer = [&] {
            const int64_t at = platform_.clock().NowMs() - start;
            if ((seen.empty() && at >= 600) || (seen.size() == 1 && at >= 2000))
                seen.push_back({player.Visible(), main().Img_bg.Visible(), player.Action(), player.Width(), player.Height()});
        };

        ChangeBao(0x27);
        watch.SetEnabled(false);

        EXPECT_EQ(platform_.clock().NowMs() - start, 3100);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[0].shown);
        EXPECT_TRUE(seen[0].background);
        EXPECT_EQ(seen[0].action, 1) << "playing";
        EXPECT_EQ(seen[0].width, 150);
        EXPECT_EQ(seen[0].height, 143) << "the animation's proportions";
        EXPECT_EQ(seen[1].action, 0) << "its one pass is over";
        EXPECT_EQ(player.Action(), 0);
        EXPECT_FALSE(player.Visible());
        EXPECT_FALSE(main().Img_bg.Visible());
        EXPECT_EQ(player.Left(), 435);
        EXPECT_EQ(player.Top(), 300);
        EXPECT_EQ(main().Img_bg.Left(), 430);
        EXPECT_FALSE(main().Speak[1].Visible());
        EXPECT_FALSE(main().Words.Visible());
        const bool played = std::count(SoundCalls().begin(), SoundCalls().end(),
                                       "load shared " + state().SoundFiles[SoundBaoChange]) > 0;
        EXPECT_EQ(played, static_cast<bool>(sound));
    }
}

// A result that comes while the change animation plays waits for the animation. A minimise
// meanwhile hides the animation and its backdrop, and the result window still comes once the
// animation is over: at once when the window was restored during it, at the restore when it was
// not. On the screen it shows as the result window renders.
TEST_F(BaoTileTest, AResultThatCameDuringTheAnimationShowsAfterItWhateverTheWindowDid) {
    QtView view(client_.forms);
    main().OnResize = [this] { MainForm::Form_Resize(client_); };
    main().TimerBong.OnTimer = [this] { MainForm::TimerBong_Timer(client_); };
    ScoreForm& score = Score(client_);
    for (const bool restored_during : {true, false}) {
        SCOPED_TRACE(restored_during ? "restored during the animation" : "still minimised when it ends");
        TableWithBaoSet();
        score.Hide();
        main().TimerBong.SetEnabled(true);

        // Minimised 0.5 s into the animation, the result 0.3 s later, restored 0.4 s after that.
        int step = 0;
        const int64_t start = platform_.clock().NowMs();
        Timer events(platform_.loop(), 10, true);
        events.OnTimer = [&] {
            const int64_t at = platform_.clock().NowMs() - start;
            if (step == 0 && at >= 500) {
                main().SetWindowState(WindowState::Minimized);
                ++step;
            } else if (step == 1 && at >= 800) {
                ShowRoundResult(client_);
                EXPECT_FALSE(score.Visible());
                EXPECT_EQ(state().ScoreFormPending, True);
                ++step;
            } else if (step == 2 && at >= 1200 && restored_during) {
                main().SetWindowState(WindowState::Normal);
                ++step;
            }
        };
        ChangeBao(0x27);
        events.SetEnabled(false);
        ASSERT_GE(step, 2);
        ASSERT_EQ(BombPlayerAction(client_), 0) << "the animation is over";

        if (!restored_during) {
            Advance(500);
            EXPECT_FALSE(score.Visible()) << "not over a minimised table";
            EXPECT_EQ(state().ScoreFormPending, True);
            main().SetWindowState(WindowState::Normal);
            Advance(50);
        }
        EXPECT_TRUE(score.Visible());
        EXPECT_EQ(state().ScoreFormPending, False);
        EXPECT_EQ(score.Left(), main().Left() + (main().Width() - score.Width()) / 2);

        view.ProcessReady();
        QWidget* window = view.WindowOf(score);
        ASSERT_NE(window, nullptr) << "the result window is not on the screen";
        const QImage shown = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const Picture rendered = RenderFormToPicture(score);
        ASSERT_TRUE(rendered);
        ASSERT_EQ(shown.width(), rendered->width);
        ASSERT_EQ(shown.height(), rendered->height);
        int differing = 0;
        for (int y = 0; y < rendered->height; ++y)
            for (int x = 0; x < rendered->width; ++x)
                differing += Noticeable(shown.pixel(x, y), rendered->At(x, y));
        EXPECT_LT(differing, rendered->width * rendered->height / 50) << "the screen shows something else";
        main().TimerBong.SetEnabled(false);
    }
}

}  // namespace
}  // namespace hovk::test
