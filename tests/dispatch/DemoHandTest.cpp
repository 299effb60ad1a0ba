// The demo's hand as ./run demo plays it: every message the table server's demo-hand.script
// sends, taken in order through the receive ring, the decoder and the dispatcher, with checks
// after the deal and after the discards, and pictures of the table for a person to look at
// (DemoHandTest-deal.png, DemoHandTest-discards.png beside the test program).
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Script.h"
#include "hands/HandsTestSupport.h"
#include "media/PictureResources.h"
#include "results/ResultWindows.h"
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

// The claims of the demo hand, laid out as the confirmations come; the bao change; the win and
// every hand laid open. Places are worked out from the seats' hand anchors at scale 1, pictures
// from the tile codes (DemoHandTest-claims.png and DemoHandTest-reveal.png for a person).
TEST_F(DemoHandTest, TheClaimsTheBaoChangeAndTheRevealOfTheDemoHand) {
    QtView view(client_.forms);
    MainWindow& m = main();
    const SeatHand& left = state().SeatHands[1];
    const SeatHand& opposite = state().SeatHands[2];
    const SeatHand& right = state().SeatHands[3];
    auto expect_place = [&](int image, float x, float y, float w, float h, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_NEAR(Tile(image).Left(), x, 0.5f);
        EXPECT_NEAR(Tile(image).Top(), y, 0.5f);
        EXPECT_NEAR(Tile(image).Width(), w, 0.5f);
        EXPECT_NEAR(Tile(image).Height(), h, 0.5f);
    };

    // The opposite seat chis the right seat's dots 3 (image 8) with its first two concealed
    // tiles: a face-up meld of dots 1, 2, 3 left of its anchor, one 34-pixel cell a tile; its
    // third tile goes behind the shortened row.
    PlayThrough(CmdDiscard, 2);
    const int16_t first = opposite.Slots[4].TileImage, second = opposite.Slots[5].TileImage,
                  third = opposite.Slots[6].TileImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(opposite.MeldEnd, 7);
    EXPECT_EQ(opposite.ConcealedStart, 7);
    EXPECT_EQ(opposite.ConcealedCount, 11);
    EXPECT_EQ(opposite.Slots[2].TileImage, first);
    EXPECT_EQ(opposite.Slots[3].TileImage, second);
    EXPECT_EQ(opposite.Slots[4].TileImage, 8);
    EXPECT_EQ(opposite.Slots[17].TileImage, third);
    const std::array<TileCode, 3> chi = {0x81, 0x82, 0x83};
    for (int k = 0; k < 3; ++k) {
        const int image = opposite.Slots[2 + k].TileImage;
        EXPECT_EQ(PictureIndex(image), TilePictureIndex(ViewOpposite, chi[k])) << k;
        expect_place(image, opposite.HandX - (3 + k) * 34.0f, opposite.HandY, 34, 40, "the chi's tile");
    }
    EXPECT_NEAR(Tile(third).Left(), opposite.HandX - 18.3f * 34, 0.5f);
    const Image& bubble = m.Speak[1];
    EXPECT_TRUE(bubble.Visible());
    EXPECT_TRUE(m.Words.Visible());
    EXPECT_NEAR(bubble.Top(), 110, 0.5f);
    EXPECT_NEAR(bubble.Left(), m.Tou[2].Left() + 0.8f * m.Tou[2].Width() - 50, 0.5f);
    EXPECT_NEAR(m.Words.Left(), bubble.Left() + 0.17f * 81, 0.5f);
    EXPECT_NEAR(m.Words.Top(), bubble.Top() + 0.24f * 81, 0.5f);
    EXPECT_EQ(state().BubbleSeat, 1);

    // The right seat pengs the left seat's bamboo 2: three face-up tiles climbing up from its
    // anchor, 18 pixels and 5 to the left a tile.
    PlayThrough(CmdDiscard, 2);
    const int16_t pengd = state().DiscardImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(right.MeldEnd, 7);
    EXPECT_EQ(right.ConcealedStart, 7);
    EXPECT_EQ(right.ConcealedCount, 11);
    EXPECT_EQ(right.Slots[4].TileImage, pengd);
    for (int slot = 2; slot <= 4; ++slot) {
        EXPECT_EQ(right.Slots[slot].SlotState, SlotPeng) << slot;
        EXPECT_EQ(right.Slots[slot].TileCode, 0x22) << slot;
        EXPECT_EQ(PictureIndex(right.Slots[slot].TileImage), TilePictureIndex(ViewRight, 0x22)) << slot;
        expect_place(right.Slots[slot].TileImage, right.HandX - 5.0f * (slot + 1) - 10, right.HandY - 18.0f * (slot + 1), 45,
                     35, "the peng's tile");
    }
    EXPECT_TRUE(m.Speak[2].Visible());
    EXPECT_FALSE(m.Speak[1].Visible()) << "one claim bubble at a time";

    // The left seat's concealed kong of characters 4: three meld tiles and the fourth on top,
    // all face down, the fourth remembered for the end of the hand; the replacement comes from
    // the back of the wall without filing anything.
    PlayThrough(CmdDiscard, 2);
    PlayThrough(CmdDrawTile, 1);
    const int16_t fourth = left.Slots[left.ConcealedStart + left.ConcealedCount - 1].TileImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(left.MeldEnd, 7);
    EXPECT_EQ(left.ConcealedStart, 7);
    EXPECT_EQ(left.ConcealedCount, 10);
    EXPECT_EQ(state().DiscardImage, fourth);
    EXPECT_EQ(state().HiddenKongCount, 1);
    EXPECT_EQ(state().HiddenKongImages[0], fourth);
    EXPECT_EQ(state().HiddenKongCodes[0], 0x44);
    EXPECT_EQ(state().HiddenKongViews[0], 1);
    for (int slot = 2; slot <= 4; ++slot) EXPECT_EQ(PictureIndex(left.Slots[slot].TileImage), LyingBack(ViewLeft)) << slot;
    EXPECT_EQ(PictureIndex(fourth), LyingBack(ViewLeft));
    EXPECT_FALSE(state().DrawFromFront);
    EXPECT_TRUE(state().SkipDiscardFiling);
    const int16_t back = state().WallBack;
    PlayThrough(CmdDrawTile, 1);
    EXPECT_EQ(left.Slots[left.ConcealedStart + left.ConcealedCount - 1].TileImage, back) << "the replacement";
    EXPECT_FALSE(state().SkipDiscardFiling);
    EXPECT_EQ(left.ConcealedCount, 11);

    // The left seat's ting discard; the right seat makes an exposed kong of it, three tiles from
    // its row and the claimed tile on the middle one, 18 pixels higher.
    PlayThrough(CmdDiscard, 1);
    const int16_t claimed = state().MiddleTileImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(right.MeldEnd, 10);
    EXPECT_EQ(right.ConcealedStart, 10);
    EXPECT_EQ(right.ConcealedCount, 7);
    EXPECT_EQ(state().DiscardImage, claimed);
    for (int slot = 5; slot <= 7; ++slot) {
        EXPECT_EQ(PictureIndex(right.Slots[slot].TileImage), TilePictureIndex(ViewRight, 0x27)) << slot;
        expect_place(right.Slots[slot].TileImage, right.HandX - 5.0f * (slot + 1) - 10, right.HandY - 18.0f * (slot + 1), 45,
                     35, "the kong's tile");
    }
    EXPECT_EQ(PictureIndex(claimed), TilePictureIndex(ViewRight, 0x27));
    expect_place(claimed, Tile(right.Slots[6].TileImage).Left(), Tile(right.Slots[6].TileImage).Top() - 18, 45, 35,
                 "the fourth tile");

    // Its replacement, then the fourth bamboo 2 raised over the peng's middle tile.
    PlayThrough(CmdDrawTile, 1);
    EXPECT_EQ(right.ConcealedCount, 8);
    const int16_t added = right.Slots[right.ConcealedStart + right.ConcealedCount - 1].TileImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(right.ConcealedCount, 7);
    EXPECT_EQ(right.MeldEnd, 10) << "an added kong is no new meld";
    EXPECT_EQ(right.Slots[8].TileImage, added);
    EXPECT_EQ(state().DiscardImage, added);
    EXPECT_TRUE(Tile(added).Visible());
    EXPECT_EQ(PictureIndex(added), TilePictureIndex(ViewRight, 0x22));
    expect_place(added, Tile(right.Slots[3].TileImage).Left(), right.HandY - 4 * 18.0f - 17, 45, 35, "the added tile");
    PlayThrough(CmdDrawTile, 1);
    PlayThrough(CmdDiscard, 1);
    EXPECT_TRUE(RenderFormToPng(m, "DemoHandTest-claims.png"));

    // The bao change: the old Green turns face up into the left seat's row, the first to
    // declare ting; the new bao tile comes from the back of the wall, face down.
    const int16_t old_bao = state().BaoWallSlot;
    const int16_t new_bao = state().WallBack;
    const int16_t row_x = left.DiscardX, row_y = left.DiscardY;
    PlayThrough(CmdBaoTile, 1);
    EXPECT_EQ(state().BaoTile, 0x17);
    EXPECT_EQ(PictureIndex(old_bao), TilePictureIndex(ViewLeft, 0x16));
    expect_place(old_bao, row_x, row_y, 48, 35, "the old bao tile");
    EXPECT_EQ(state().BaoWallSlot, new_bao);
    expect_place(new_bao, m.BW_Image.Left(), m.BW_Image.Top(), m.BW_Image.Width(), m.BW_Image.Height(), "the new bao tile");
    EXPECT_EQ(state().BlinkCount, 3);

    // The opposite seat wins on the left seat's dots 6: it stays in the middle until the reveal.
    PlayThrough(CmdDiscard, 2);
    const int16_t winning = state().DiscardImage;
    PlayThrough(CmdClaim, 1);
    EXPECT_EQ(state().WinnerSeat, 2);
    EXPECT_EQ(Score(client_).ID[2].ForeColor(), 0xFF0000u);

    // Every other hand laid open, sorted (dots, characters, bamboo, honours), each face up in
    // its own view; the right seat's Red with a kind byte of 0x81 is still the Red. The winning
    // dots 6 lies beside the opposite hand.
    PlayThrough(CmdRevealTiles, 8);
    EXPECT_TRUE(RenderFormToPng(m, "DemoHandTest-reveal.png"));
    const std::array<std::vector<TileCode>, 4> shown = {
        std::vector<TileCode>{},
        {0x87, 0x88, 0x21, 0x21, 0x28, 0x29, 0x15, 0x15, 0x16, 0x16},
        {0x84, 0x85, 0x45, 0x46, 0x47, 0x23, 0x23, 0x23, 0x14, 0x14},
        {0x48, 0x48, 0x24, 0x25, 0x26, 0x12, 0x12},
    };
    for (int seat = 1; seat < 4; ++seat) {
        const SeatHand& hand = state().SeatHands[seat];
        SCOPED_TRACE(seat);
        EXPECT_EQ(Codes(seat, hand.ConcealedStart, static_cast<int>(shown[seat].size())), shown[seat]);
        for (size_t k = 0; k < shown[seat].size(); ++k)
            EXPECT_EQ(PictureIndex(hand.Slots[hand.ConcealedStart + k].TileImage), TilePictureIndex(seat, shown[seat][k])) << k;
    }
    EXPECT_EQ(PictureIndex(winning), TilePictureIndex(ViewOpposite, 0x86));
    expect_place(winning, opposite.HandX - (opposite.ConcealedStart + 10) * 36.0f - 5, opposite.HandY, 36, 39,
                 "the winning tile");
    m.Hide();
}

}  // namespace
}  // namespace hovk::test
