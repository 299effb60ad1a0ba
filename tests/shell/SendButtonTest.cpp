// The bar's Send button: the chat box's line composed as Enter composes it, sent in watching
// mode too and as often as it is pressed, the flood guard of Enter left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/ButtonBar.h"

namespace hovk {
namespace {

using test::Message;

// Presses the bar's Send button on a logged-in client that has no connection and reads the
// composed chat lines back from the send ring. SetUp seats two named players, whose names and seat
// bits appear in the expected messages; the stamp 0x1234 is the session stamp set when the client
// starts.
class SendButtonTest : public test::ShellTest {
protected:
    void SetUp() override {
        StartAway();
        state().LoggedIn = True;
        state().SeatHands[0].SeatBit = 2;
        state().SeatHands[1].SeatBit = 1;
        state().PlayerProfiles[0].DisplayName = "李";
        state().PlayerProfiles[1].DisplayName = "西风";
    }
    void PressSend() { MainForm::AnNiu_Click(client_, BarSend); }
};

TEST_F(SendButtonTest, TheLineInTheBoxGoesOutAsEnterWouldSendIt) {
    struct Case {
        const char* name;
        std::string box, prefix;
        Flag watching;
        std::vector<WireMessage> sent;
        std::string box_after, prefix_after;
    };
    // The box addresses the player as 你; the message sent has the own name in its place, so this
    // prefix with "hi" goes out as 李对西风说 ：hi, with p1=1 for the other seat.
    const std::string prefix = "你对西风说 ：";
    const Case cases[] = {
        {"a public line", "hello", "", False, {Message("cmd=19 seat=2 text@16=\"李&说道: hello\" stamp=0x1234")}, "", ""},
        {"a private line", prefix + "hi", prefix, False,
         {Message("cmd=19 seat=2 p1=1 text@16=\"李对西风说 ：hi\" stamp=0x1234")}, "", ""},
        {"in watching mode", "hello", "", True, {Message("cmd=19 seat=2 text@16=\"李&说道: hello\" stamp=0x1234")}, "", ""},
        {"an empty box", "", "", False, {}, "", ""},
        {"only the prefix among blanks", "  " + prefix + " ", prefix, False, {}, "  " + prefix + " ", prefix},
    };
    // A line that is sent clears the box and the prefix. With nothing after the prefix, nothing is
    // sent and both stay as they were, blanks included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().SpectatorMode = c.watching;
        state().PrivatePrefix = c.prefix;
        state().PrivateSeat = c.prefix.empty() ? 0 : 1;
        main().Chat.SetText(c.box);

        PressSend();

        EXPECT_EQ(TakeSent(), c.sent);
        EXPECT_EQ(main().Chat.Text(), c.box_after);
        EXPECT_EQ(state().PrivatePrefix, c.prefix_after);
        EXPECT_EQ(state().ChatSendAllowed, True) << "the flood guard is Enter's";
        EXPECT_FALSE(main().TimerChat.Enabled());
    }
}

TEST_F(SendButtonTest, TwoPressesWithin800MsBothSend) {
    main().Chat.SetText("one");
    PressSend();
    // Only 100 ms pass, well inside the 800 of the flood guard.
    Advance(100);
    main().Chat.SetText("two");
    PressSend();
    EXPECT_EQ(TakeSent(), (std::vector<WireMessage>{Message("cmd=19 seat=2 text@16=\"李&说道: one\" stamp=0x1234"),
                                                    Message("cmd=19 seat=2 text@16=\"李&说道: two\" stamp=0x1234")}));
}

}  // namespace
}  // namespace hovk
