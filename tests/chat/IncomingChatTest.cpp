// Chat lines from the server: the own name shown as "你", the sender's "&", the word filter,
// the wrapped history, the two-line ticker, quick phrases and plug-in messages riding in chat.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chat/ChatTestSupport.h"
#include "chat/ChatWindows.h"
#include "chat/IncomingChat.h"
#include "chat/SpeakBox.h"
#include "connection/Receiving.h"
#include "core/Commands.h"
#include "platform/SoundDevice.h"
#include "platform/Text.h"
#include "support/ClientTest.h"
#include "support/RecordingPlugin.h"

namespace hovk {
namespace {

// Feeds chat messages into a client and checks what the player ends up with: history rows, the two
// ticker lines, the flashing chat button, a speech bubble or a plug-in call. ChatMessage builds
// the wire message, Receive puts it in the receive ring and decodes it at once, and the tests then
// read the state and windows that changed. SetUp seats the player at bit 1 as Lee, which the
// expected texts and relative seats depend on. One test goes through a socket and the heartbeat
// instead, to cover a message arriving in two pieces.
class IncomingChatTest : public test::ChatTest {
protected:
    void SetUp() override {
        state().SeatHands[0].SeatBit = 1;
        state().PlayerProfiles[0].DisplayName = "Lee";
    }

    // The text is cut at 200 GBK bytes, filling bytes 16 to 215. The cut counts bytes, so a long
    // Chinese text can lose half of its last character.
    static WireMessage ChatMessage(const std::string& text, uint8_t sender_bit = 2) {
        WireMessage m = test::ServerMessage(CmdChat, sender_bit);
        const std::string gbk = Utf8ToGbk(text);
        std::copy(gbk.begin(), gbk.begin() + std::min<size_t>(gbk.size(), 200), m.begin() + 16);
        return m;
    }

    void Receive(const WireMessage& m) {
        Arrive(m);
        DecodeReceivedMessage(client_);
    }

};

TEST_F(IncomingChatTest, ShownLineReplacesTheOwnNameAndTheSendersAmpersandAndFilters) {
    struct Case {
        const char* name;
        std::string received;
        std::string shown;
    };
    // The filter example "他妈淫的" shows that deleting 淫 joins the rest into a listed word, and that
    // this word stays: the line is not searched again from the start.
    const Case cases[] = {
        {"own line", "Lee&说道: hello", "你说道: hello"},
        {"own name in another's line", "Bob&说道: hi Lee", "Bob说道: hi 你"},
        {"only the first occurrence", "Bob&说道: Lee and Lee", "Bob说道: 你 and Lee"},
        {"a system note keeps the name but loses the ampersand", "系统提示&Lee 进入了房间", "系统提示Lee 进入了房间"},
        {"no ampersand", "欢迎 Lee", "欢迎 你"},
        {"filtered words go", "Bob&说道: 他妈的shit好", "Bob说道: 好"},
        {"a deletion can leave an earlier word", "Bob&说道: 他妈淫的", "Bob说道: 他妈的"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the history between cases. The ticker is not emptied, so the newest line sits in
        // its top row in the first case and in its bottom row afterwards.
        Talk(client_).Text1.Clear();
        Receive(ChatMessage(c.received));
        ASSERT_FALSE(History().empty());
        EXPECT_EQ(History().back(), c.shown);
        EXPECT_EQ(Ticker()[1].empty() ? Ticker()[0] : Ticker()[1], c.shown);
    }
}

TEST_F(IncomingChatTest, LongLineIsWrappedInTheHistoryAndCutInTheTicker) {
    std::string sixty;
    for (int i = 0; i < 30; ++i) sixty += "ab";
    Receive(ChatMessage("Bob&" + sixty));
    const std::string shown = "Bob" + sixty;  // 63 characters
    // The first row takes 47 of the 63 characters; the other 16 follow in a second row behind one
    // space.
    EXPECT_EQ(History(), (std::vector<std::string>{shown.substr(0, 47), " " + shown.substr(47)}));
    EXPECT_EQ(Ticker()[0], shown.substr(0, 45));
    EXPECT_EQ(Talk(client_).Text1.TopIndex(), 1) << "scrolled to its end";
}

TEST_F(IncomingChatTest, TickerFillsTopLineFirstThenScrollsUp) {
    Receive(ChatMessage("one"));
    EXPECT_EQ(Ticker(), (std::vector<std::string>{"one", ""}));
    Receive(ChatMessage("two"));
    EXPECT_EQ(Ticker(), (std::vector<std::string>{"one", "two"}));
    Receive(ChatMessage("three"));
    EXPECT_EQ(Ticker(), (std::vector<std::string>{"two", "three"}));
    EXPECT_EQ(History(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(IncomingChatTest, OnlyAnotherSeatsLineMakesTheChatButtonFlash) {
    Receive(ChatMessage("Lee&mine", 1));
    EXPECT_EQ(state().ChatBlinkCount, 0);
    EXPECT_EQ(ChatSenderSeat(state().SeatHands[0].SeatBit, 1), 0) << "the sender's RelativeSeat";
    Receive(ChatMessage("Bob&yours", 8));
    EXPECT_EQ(ChatSenderSeat(state().SeatHands[0].SeatBit, 8), 1) << "seat bit 8 sits left of seat bit 1";
    // Seat bit 1 is the player's own and left the count at 0; a line from another seat sets it to
    // 8.
    EXPECT_EQ(state().ChatBlinkCount, 8);
}

TEST_F(IncomingChatTest, LinesFromTheServerReachTheTickerAndHistoryWhateverTheirWrites) {
    // The whole road: the server's socket, the receive ring, the heartbeat's decoding.
    test::LoopbackPeer server;
    LogIn(server);
    state().SeatHands[0].SeatBit = 1;
    state().PlayerProfiles[0].DisplayName = "Lee";
    const WireMessage first = ChatMessage("Bob&说道: 你好 Lee");
    const WireMessage second = ChatMessage("Ann&说道: 他妈的再见", 4);
    std::vector<uint8_t> bytes(first.begin(), first.end());
    bytes.insert(bytes.end(), second.begin(), second.begin() + 100);  // the second split across writes
    server.Send(bytes);
    // Waiting for exactly one message and 100 bytes makes sure the second message really is
    // incomplete in the ring before its rest is sent.
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == MessageSize + 100; }));
    server.Send(std::vector<uint8_t>(second.begin() + 100, second.end()));
    ASSERT_TRUE(Deliver([&] { return test::RingBytes(state()) == 2 * MessageSize; }));

    EXPECT_NE(Ticker()[1], "Ann说道: 再见") << "shown only by the heartbeat's decoding";
    Advance(1000);
    EXPECT_EQ(Ticker(), (std::vector<std::string>{"Bob说道: 你好 你", "Ann说道: 再见"}));
    ASSERT_GE(History().size(), 2u);
    EXPECT_EQ(History()[History().size() - 2], "Bob说道: 你好 你");
    EXPECT_EQ(History().back(), "Ann说道: 再见");
    // Two lines from other seats still give 8, not 16, so the counts do not add up.
    EXPECT_EQ(state().ChatBlinkCount, 8);
}

TEST_F(IncomingChatTest, TextEndsAtTheFirstZeroAndATrailingLeadByteTakesOffset216) {
    WireMessage m = ChatMessage("");
    // The fill ends before byte 215, giving 199 letters. The lead byte of 中 then takes the last of
    // the 200 text bytes and its second byte lies just past them, at 216.
    std::fill(m.begin() + 16, m.begin() + 215, 'x');
    const std::string zhong = Utf8ToGbk("中");
    m[215] = static_cast<uint8_t>(zhong[0]);
    m[216] = static_cast<uint8_t>(zhong[1]);
    Receive(m);
    const std::string all = std::string(199, 'x') + "中";
    EXPECT_EQ(Ticker()[0], all.substr(0, 45));
    std::string joined = History()[0];
    // Drops the space that wrapping puts before a continued row, so that the joined rows equal the
    // received text.
    for (size_t i = 1; i < History().size(); ++i) joined += History()[i].substr(1);
    EXPECT_EQ(joined, all);
}

TEST_F(IncomingChatTest, PluginMessageInAChatGoesToTheRunningPluginAndIsNotShown) {
    for (uint8_t mark : {uint8_t{0x10}, uint8_t{0x04}}) {  // 272 and 260
        SCOPED_TRACE(int{mark});
        WireMessage m = ChatMessage("Bob&secret");
        m[238] = 0x01;
        m[239] = mark;

        // The second mark starts with the first one's plug-in still running, so it has to be
        // switched off again.
        state().PropPluginState = PluginState::Off;
        Receive(m);
        auto plugin = std::make_unique<test::RecordingPlugin>();
        // Taken before the move: the pointer changes owner, but the plug-in stays at the same
        // address.
        test::RecordingPlugin& recorded = *plugin;
        state().PropPluginObject = std::move(plugin);
        state().PropPluginState = PluginState::Running;
        Receive(m);

        ASSERT_EQ(recorded.received.size(), 1u) << "dropped silently while no plug-in runs";
        EXPECT_EQ(recorded.received[0], m);
        EXPECT_TRUE(History().empty());
        EXPECT_EQ(state().ChatBlinkCount, 0);
        EXPECT_EQ(state().ReceiveReadIndex, state().ReceiveWriteIndex);
    }
}

TEST_F(IncomingChatTest, QuickPhraseShowsInTheSendersBubbleAndStillReachesTheHistory) {
    HuifuForm& phrases = huifu(client_);
    for (const char* p : {"一", "二", "三", "四", "快点吧"}) phrases.List2.AddItem(p);
    state().SpeechBubblesOn = True;
    state().VoiceFolder = "/voices/";
    // Seen from bit 1, sender bit 4 is relative seat 2, so this profile supplies the voice and the
    // bubble's tag is "2speak".
    PlayerProfile& speaker = state().PlayerProfiles[2];
    speaker.VoiceGroup = "00";
    speaker.VoiceVariant = "10";
    speaker.Gender = 1;
    speaker.VoiceStyle = 3;
    WireMessage m = ChatMessage("Bob&快点吧", 4);  // opposite seat 1
    m[9] = 2;   // Params(0): list 2
    m[15] = 5;  // Params(3): phrase 5
    Receive(m);
    Form* bubble = client_.forms.FindByTag("2speak");
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->Caption(), "speakbox");
    EXPECT_TRUE(bubble->Visible());
    const auto& sound = static_cast<RecordingSoundDevice&>(platform_.sound());
    // The clip name joins group 00, variant 10, gender 1 and style 3, then "00", the list 2, "0"
    // and the phrase 5.
    EXPECT_NE(std::find(sound.calls.begin(), sound.calls.end(), "load voice2 /voices/v00101300205.wav"), sound.calls.end())
        << "spoken in the sender's voice on its channel";
    EXPECT_EQ(History().back(), "Bob快点吧");

    // A phrase number the receiver does not have shows no bubble, but the line still counts.
    m[6] = 8;
    // Phrase 9 lies past the five entries. Byte 6 now names seat bit 8, relative seat 1, which has
    // had no bubble yet, so finding none proves that none was made.
    m[15] = 9;
    Receive(m);
    EXPECT_EQ(client_.forms.FindByTag("1speak"), nullptr);
    EXPECT_EQ(History().size(), 2u);
}

TEST_F(IncomingChatTest, NoBubbleWhileTheWindowIsMinimisedOrBubblesAreOff) {
    huifu(client_).List1.AddItem("你好");
    WireMessage m = ChatMessage("Bob&你好", 4);
    // List 1 does hold phrase 1, so a missing bubble can be put down to the switch or the
    // minimised window.
    m[9] = 1;
    m[15] = 1;
    state().SpeechBubblesOn = False;
    Receive(m);
    state().SpeechBubblesOn = True;
    main().SetWindowState(WindowState::Minimized);
    Receive(m);
    EXPECT_EQ(client_.forms.FindByCaption("speakbox"), nullptr);
    EXPECT_EQ(History().size(), 2u);
}

}  // namespace
}  // namespace hovk
