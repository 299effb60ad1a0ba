// The watched table the table server's watching script restores, at both scales: every message
// up to the fourth hand taken in order through the receive ring, the decoder and the
// dispatcher, with checks on what the restore laid and a picture for a person to look at
// (WatchedTableTest-Full.png and WatchedTableTest-Small.png beside the test program).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Script.h"
#include "platform/QtView.h"
#include "support/SeenOnForm.h"
#include "table/TablePicture.h"
#include "watch/WatchTestSupport.h"

namespace hovk::test {
namespace {

// The script's messages up to the fourth hand: the restore, without the live play after it.
std::vector<WireMessage> RestoreMessages() {
    std::vector<WireMessage> restore;
    int hands = 0;
    for (const WireMessage& message :
         tools::SentMessages(tools::ReadScript(std::string(HOVK_TOOL_SCRIPTS) + "/watch-hand.script", {}))) {
        restore.push_back(message);
        if (message[WireOffset::Command] == CmdWatchHand && ++hands == 4) break;
    }
    return restore;
}

class WatchedTableTest : public WatchTest, public ::testing::WithParamInterface<float> {};

TEST_P(WatchedTableTest, TheRestoredTableShowsEverySeatsTilesAndTheWall) {
    const float scale = GetParam();
    QtView view(client_.forms);  // the Qt application the pictures need
    MainWindow& m = main();
    DressTableForPicture(m, scale, [&] { Watch(scale); });
    for (const WireMessage& message : RestoreMessages()) {
        DecodeAndDispatch(message);
        ASSERT_FALSE(ended_) << *ended_;
    }

    EXPECT_EQ(Hand(0).SeatBit, 2) << "the watched player at the bottom";
    EXPECT_EQ(m.Nid[0].Caption(), "[新秀] 东方一鸣");
    EXPECT_EQ(Hand(1).IsDealer, -1);
    // Concealed tiles, the melds' next slot, and what lies aside, by position.
    const int concealed[4] = {10, 13, 10, 10};
    const int meld_end[4] = {6, 4, 7, 7};
    const int reds[4] = {1, 0, 1, 0}, specials[4] = {0, 0, 0, 1};
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Hand(p).ConcealedCount, concealed[p]);
        EXPECT_EQ(Hand(p).MeldEnd, meld_end[p]);
        EXPECT_EQ(Hand(p).RedAsideCount, reds[p]);
        EXPECT_EQ(Hand(p).SpecialAsideCount, specials[p]);
    }
    EXPECT_EQ(state().RightDiscardCount, 10);
    EXPECT_EQ(state().WatchLaidOffset, 88);
    EXPECT_EQ(state().WallFront, 92);
    EXPECT_EQ(state().WallBack, 110);
    EXPECT_EQ(state().ShownWallImage, 60);
    EXPECT_TRUE(Tile(60).Visible());
    EXPECT_TRUE(m.BW_Image.Visible());
    EXPECT_TRUE(state().WatchingLive);
    int shown = 0;
    for (int i = 0; i < 112; ++i) shown += Tile(i).Visible() ? 1 : 0;
    EXPECT_EQ(shown, 88 + 20) << "the restored tiles and the live wall; the back's four are gone";

    // The special tile in its frame and the dealer's mark and wind are seen where they stand:
    // each makes up its place's pixels with the rest of the table as it is.
    struct Mark {
        const char* name;
        Control* control;
        double least;
    };
    for (const Mark& mark : {Mark{"special tile", &m.BW_Image, 0.5}, Mark{"dealer mark", &m.Host, 0.5},
                             Mark{"dealer wind", &m.Zhuang, 0.1}}) {
        ASSERT_TRUE(mark.control->Visible()) << mark.name;
        const Picture shown_table = RenderFormToPicture(m);
        mark.control->SetVisible(false);
        const Picture without = RenderFormToPicture(m);
        mark.control->SetVisible(true);
        ExpectSeen(without, shown_table, BoxOf(*mark.control, *shown_table), mark.least, mark.name);
    }

    // For a person to look at: the watched player at the bottom, the melds, the tiles aside,
    // every seat's face-down discards and the wall with its one tile face up.
    SaveTablePicture(m, "WatchedTableTest-" + ScaleName({scale, 0}) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Scales, WatchedTableTest, ::testing::Values(FullScale, SmallScale), ScaleName);

}  // namespace
}  // namespace hovk::test
