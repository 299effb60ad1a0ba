// The demo's hand as ./run demo plays it: every message the table server's demo-hand.script
// sends, taken in order through the receive ring, the decoder and the dispatcher, with checks
// after the deal and after the discards, and pictures of the table for a person to look at
// (DemoHandTest-deal.png, DemoHandTest-discards.png beside the test program).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Script.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "platform/QtView.h"

namespace hovk::test {
namespace {

// The script's messages in the order it sends them, each with the command it carries.
std::vector<WireMessage> ScriptMessages(const std::string& user) {
    const std::string path = std::string(HOVK_TOOL_SCRIPTS) + "/demo-hand.script";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const tools::Script script = tools::ParseScript(path, text.str(), {{"USER", user}});
    std::vector<WireMessage> messages;
    for (const tools::Step& step : script.steps)
        if (step.kind == tools::StepKind::Send || step.kind == tools::StepKind::Queue) messages.push_back(step.message.Build());
    return messages;
}

class DemoHandTest : public HandsTest {
protected:
    // The table as start-up leaves it for the own player "Lee"; no hand has been reset for.
    void SetUp() override {
        LayOutTable(FullScale);
        state().SeatHands[0].AccountName = "Lee";
        state().SoundOn = False;
        messages_ = ScriptMessages("Lee");
    }

    // Plays the script's messages on, up to and including the `count`-th further one carrying
    // `command`.
    void PlayThrough(int command, int count) {
        while (next_ < messages_.size()) {
            const WireMessage& message = messages_[next_++];
            DecodeAndDispatch(message);
            ASSERT_FALSE(ended_) << *ended_;
            if (message[WireOffset::Command] == command && --count == 0) return;
        }
        FAIL() << "the script has no such message";
    }

    std::vector<TileCode> Codes(int seat, int first, int count) {
        std::vector<TileCode> codes;
        for (int slot = first; slot < first + count; ++slot) codes.push_back(state().SeatHands[seat].Slots[slot].TileCode);
        return codes;
    }

    std::vector<WireMessage> messages_;
    size_t next_ = 0;
};

TEST_F(DemoHandTest, TheDealTheDrawsAndTheDiscardsOfTheDemoHand) {
    QtView view(client_.forms);  // the Qt application the pictures need
    MainWindow& m = main();
    PlayThrough(CmdNewHand, 1);
    // The own seat bit 1 deals; the robots sit right (2), opposite (4) and left (8). Dice 3, 5,
    // 2, 6 break the wall at image 66.
    EXPECT_EQ(state().SeatHands[1].SeatBit, 8);
    EXPECT_EQ(state().SeatHands[3].SeatBit, 2);
    EXPECT_EQ(state().WallFront, 66);
    const Picture before_deal = RenderFormToPicture(m);

    // The deal and each seat's thirteenth tile, then the dealer's fourteenth.
    PlayThrough(CmdDrawTile, 5);
    EXPECT_TRUE(RenderFormToPng(m, "DemoHandTest-deal.png"));
    const Picture dealt = RenderFormToPicture(m);
    const SeatHand& own = state().SeatHands[0];
    EXPECT_EQ(own.ConcealedCount, 14);
    EXPECT_EQ(Codes(0, 4, 14), (std::vector<TileCode>{0x81, 0x87, 0x88, 0x42, 0x45, 0x46, 0x47, 0x23, 0x24, 0x25, 0x29,
                                                      0x11, 0x15, 0x89}))
        << "sorted, the fourteenth left at the end";
    for (int seat = 1; seat < 4; ++seat) EXPECT_EQ(state().SeatHands[seat].ConcealedCount, 13) << seat;
    EXPECT_EQ(own.Slots[4].TileImage, 66);
    EXPECT_EQ(own.Slots[16].TileImage, 2) << "the deal took the wall round past image 111";
    EXPECT_EQ(own.Slots[17].TileImage, 6);
    EXPECT_EQ(Tile(6).Left(), 19 + 17 * 48 + 24) << "standing apart";
    EXPECT_EQ(state().WallFront, 7);
    EXPECT_EQ(state().WallBack, 64);
    for (int slot = 4; slot < 18; ++slot) {
        const TileSlot& tile = own.Slots[slot];
        EXPECT_EQ(PictureIndex(tile.TileImage), TilePictureIndex(ViewOwnStanding, tile.TileCode)) << slot;
        const Image& image = Tile(tile.TileImage);
        const int x = static_cast<int>(image.Left() + image.Width() / 2), y = static_cast<int>(image.Top() + image.Height() / 2);
        EXPECT_NE(dealt->At(x, y), before_deal->At(x, y)) << "the own tile of slot " << slot << " shows";
    }

    // The bao tile, set next, takes image 7 from the front of the wall onto the special-tile
    // place, face down.
    PlayThrough(CmdBaoTile, 1);
    EXPECT_EQ(state().BaoWallSlot, 7);
    EXPECT_EQ(state().WallFront, 8);
    EXPECT_EQ(PictureIndex(7), StandingBack(ViewOwnLying));
    EXPECT_EQ(Tile(7).Left(), m.BW_Image.Left());
    EXPECT_EQ(Tile(7).Top(), m.BW_Image.Top());

    // The own discard, then the right seat draws and discards dots 3: it stands face up in the
    // middle, and the own East, which the click would have moved, is not filed.
    PlayThrough(CmdDiscard, 2);
    EXPECT_EQ(state().DiscardImage, 8);
    EXPECT_EQ(state().LastDiscarder, 3);
    EXPECT_EQ(PictureIndex(8), TilePictureIndex(ViewRight, 0x83));
    EXPECT_EQ(Tile(8).Left(), (1024 - 35) / 2.0f) << "centred from its standing size";
    EXPECT_EQ(Tile(8).Top(), (768 - 66) / 2.0f);
    EXPECT_EQ(state().RightDiscardCount, 0);
    EXPECT_EQ(own.ConcealedCount, 14) << "the own discard's tile stays in hand without a click";

    // The opposite seat's second discard, dots 2, comes with a penalty bubble at itself.
    PlayThrough(CmdDiscard, 4);
    EXPECT_TRUE(m.tsSpeak[1].Visible()) << "the opposite seat's penalty bubble";
    EXPECT_TRUE(RenderFormToPng(m, "DemoHandTest-discards.png"));
    const Picture discarded = RenderFormToPicture(m);
    const Image& bubble = m.tsSpeak[1];
    const int bx = static_cast<int>(bubble.Left() + bubble.Width() / 2), by = static_cast<int>(bubble.Top() + bubble.Height() / 2);
    EXPECT_NE(discarded->At(bx, by), dealt->At(bx, by)) << "the penalty bubble shows";
    EXPECT_NE(discarded->At(512, 384), dealt->At(512, 384)) << "a discard stands in the middle";

    // The left seat's bamboo 7 after its kong declares ting: its mark shows and its hand lies
    // face down.
    PlayThrough(CmdDiscard, 1);
    EXPECT_EQ(state().FirstTingSeat, 1);
    EXPECT_TRUE(m.imgTing[1].Visible());
    const SeatHand& left = state().SeatHands[1];
    for (int slot = left.ConcealedStart; slot < left.ConcealedStart + left.ConcealedCount; ++slot)
        EXPECT_EQ(PictureIndex(left.Slots[slot].TileImage), LyingBack(ViewLeft)) << slot;
    m.Hide();
}

}  // namespace
}  // namespace hovk::test
