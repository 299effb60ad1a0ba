// The table the shared seating script fills, at both scales: every message it sends, taken in
// order through the receive ring, the decoder and the dispatcher, with checks on the seat
// panels and a picture for a person to look at (SeatedTableTest-full.png and
// SeatedTableTest-small.png beside the test program).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Script.h"
#include "hands/HandsTestSupport.h"
#include "platform/QtView.h"
#include "table/TablePicture.h"

namespace hovk::test {
namespace {

std::vector<WireMessage> SeatingMessages(const std::string& user) {
    return tools::SentMessages(tools::ReadScript(std::string(HOVK_TOOL_SCRIPTS) + "/seating.inc", {{"USER", user}}));
}

class SeatedTableTest : public HandsTest, public ::testing::WithParamInterface<float> {};

TEST_P(SeatedTableTest, EveryPlayerSeatedWithPortraitNameCoinsAndLevel) {
    const float scale = GetParam();
    QtView view(client_.forms);  // the Qt application the pictures need
    MainWindow& m = main();
    DressTableForPicture(m, scale, [&] { LayOutTable(scale); });
    state().SeatHands[0].AccountName = "player1";
    state().SoundOn = False;
    for (const WireMessage& message : SeatingMessages("player1")) {
        DecodeAndDispatch(message);
        ASSERT_FALSE(ended_) << *ended_;
    }
    struct Seat {
        const char* name;  // "[title] display name"
        const char* coins;
        const char* level;
        bool ready;
    };
    // By position: own, left (seat 8), opposite (seat 4), right (seat 2).
    const Seat seats[4] = {{"[新秀] 东方一鸣", "52000金币", "雀豪", false},
                           {"[宗师] 北斗星君", "9900金币", "雀童", false},
                           {"[大师] 西门听雪", "120000金币", "雀圣", true},
                           {"[高手] 南山客", "38800金币", "雀士", true}};
    std::set<const PictureData*> portraits;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m.Nid[k].Caption(), seats[k].name);
        EXPECT_EQ(m.Cash[k].Caption(), seats[k].coins);
        EXPECT_EQ(m.Level[k].Caption(), seats[k].level);
        EXPECT_EQ(m.OK[k].Visible(), seats[k].ready);
        ASSERT_TRUE(m.Tou[k].GetPicture());
        portraits.insert(m.Tou[k].GetPicture().get());
    }
    EXPECT_EQ(portraits.size(), 4u) << "four portraits, one each";
    EXPECT_EQ(m.lbwealth.Caption(), "80") << "the lowest of the four rates";
    EXPECT_TRUE(m.lbwealth.Visible());
    EXPECT_TRUE(m.Imgwealth.Visible());
    EXPECT_TRUE(m.ZhiNan.Visible()) << "the seat winds were drawn";

    SaveTablePicture(m, std::string("SeatedTableTest-") + (scale == FullScale ? "full" : "small") + ".png");
}

INSTANTIATE_TEST_SUITE_P(Scales, SeatedTableTest, ::testing::Values(FullScale, SmallScale),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return std::string(info.param == FullScale ? "Full" : "Small");
                         });

}  // namespace
}  // namespace hovk::test
