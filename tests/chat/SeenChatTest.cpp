// The chat is seen where it shows, at both scales: a line in the ticker on the table, the
// history window with the line, the quick-phrase window with its phrases and the speech bubble
// with a phrase beside its seat; each changes the pixels at its place, and the windows leave
// the screen again when they are closed or their time is up.
#include <gtest/gtest.h>

#include <string>

#include "chat/ChatWindows.h"
#include "chat/QuickPhrases.h"
#include "chat/SpeakBox.h"
#include "platform/QtView.h"
#include "platform/Text.h"
#include "support/SeenOnForm.h"
#include "support/TempFolder.h"
#include "table/TablePicture.h"
#include "table/TableTestSupport.h"

namespace hovk::test {
namespace {

class SeenChatTest : public TableTest, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override {
        DressTableForPicture(main(), GetParam(), [&] { LayOutTable(GetParam()); });
        state().SeatHands[0].SeatBit = 1;
        state().SeatHands[1].SeatBit = 8;
        state().SeatHands[2].SeatBit = 4;
        state().SeatHands[3].SeatBit = 2;
        state().PlayerProfiles[0].DisplayName = "东方一鸣";
        state().SpeechBubblesOn = True;
        state().SoundOn = False;
        testing::WriteBytes(QuickPhraseFilePath(client_),
                            Utf8ToGbk("[Phrase1]\r\nnum=2\r\n1=大家好\r\n2=快点吧\r\n"
                                      "[Phrase2]\r\nnum=4\r\n1=一\r\n2=二\r\n3=三\r\n4=这牌真好\r\n"));
        WireChatWindows(client_);
        main().Show();
    }

    // The form's rendering as it is and with `control` alone hidden; `control`'s share of
    // its place that it changes must reach `least`.
    void ExpectSeenIn(const Form& form, Control& control, double least, const std::string& what) {
        const Picture shown = RenderFormToPicture(form);
        control.SetVisible(false);
        const Picture without = RenderFormToPicture(form);
        control.SetVisible(true);
        ASSERT_TRUE(shown) << what;
        ExpectSeen(without, shown, BoxOf(control, *shown), least, what);
    }

    // The window is on the screen, and `close` takes it off.
    template <class Close>
    void ExpectClosedBy(const Form& window, Close close, const std::string& what) {
        view_.Sync();
        EXPECT_TRUE(view_.WindowOf(window)) << what << " is not on the screen";
        close();
        view_.Sync();
        EXPECT_FALSE(view_.WindowOf(window)) << what << " is still on the screen";
    }

    QtView view_{client_.forms};  // the Qt application the pictures need, and the screen
};

TEST_P(SeenChatTest, AChatLineShowsInTheTickerOnTheTableAndInTheHistoryWindow) {
    DecodeAndDispatch("cmd=19 seat=8 text@16=\"北斗星君&说道: 各位好，今天手气如何？\"");
    ASSERT_EQ(main().Sysmsg(0).ListCount(), 1) << "the ticker fills from the top";
    ExpectSeenIn(main(), main().Sysmsg(0), 0.02, "the ticker's line");

    MainForm::Lbchat_Click(client_);
    TalkForm& talk = Talk(client_);
    ASSERT_TRUE(talk.Visible());
    ExpectSeenIn(talk, talk.Text1, 0.02, "the history's line");
    ExpectClosedBy(talk, [&] { MainForm::Lbchat_Click(client_); }, "the history");
}

TEST_P(SeenChatTest, TheQuickPhrasesShowInTheirWindowUntilItIsClosed) {
    MainForm::imgword1_Click(client_);
    HuifuForm& phrases = huifu(client_);
    ASSERT_TRUE(phrases.Visible());
    ASSERT_EQ(phrases.List1.ListCount(), 2);
    ExpectSeenIn(phrases, phrases.List1, 0.02, "the first list's phrases");
    ExpectClosedBy(phrases, [&] { MainForm::imgword1_Click(client_); }, "the phrase window");
}

TEST_P(SeenChatTest, ASpokenPhraseShowsInItsBubbleOverTheTableUntilItFades) {
    DecodeAndDispatch("cmd=19 seat=4 p0=2 p2=97 p3=4 text@16=\"西门听雪说道: 这牌真好\"");
    auto* bubble = dynamic_cast<SpeakBoxForm*>(client_.forms.FindByTag(SpeakBoxTag(2)));
    ASSERT_TRUE(bubble);
    ASSERT_TRUE(bubble->Visible());
    EXPECT_EQ(bubble->labPhrase.Caption(), "这牌真好");
    ExpectSeenIn(*bubble, bubble->labPhrase, 0.05, "the bubble's phrase");
    // Beside the opposite seat: inside the table's window.
    const MainWindow& m = main();
    EXPECT_GE(bubble->Left(), m.Left());
    EXPECT_LE(bubble->Left() + bubble->Width(), m.Left() + m.Width());
    EXPECT_GE(bubble->Top(), m.Top());
    EXPECT_LE(bubble->Top() + bubble->Height(), m.Top() + m.Height());

    Advance(30'000);
    EXPECT_LE(bubble->Left() + bubble->Width(), m.Left()) << "the faded bubble still stands over the table";
}

INSTANTIATE_TEST_SUITE_P(Scales, SeenChatTest, ::testing::Values(FullScale, SmallScale), ScaleName);

}  // namespace
}  // namespace hovk::test
