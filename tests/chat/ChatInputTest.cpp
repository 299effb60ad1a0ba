// The chat box: typed lines to everyone or to one player, the private prefix that a portrait
// click puts in and one Backspace takes out, the flood guard, and the composition that the
// bar's Send button shares with Enter. Keys reach the box as the window delivers them: the
// handlers first, then the box acts on what they leave.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "WireFields.h"
#include "chat/ChatInput.h"
#include "chat/ChatTestSupport.h"
#include "chat/ChatWindows.h"
#include "core/Commands.h"
#include "core/Rings.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "support/ClientTest.h"

namespace hovk {
namespace {

// Plays scripted steps against the chat box and then compares what it holds, the private-line
// state and the queued messages with the expected ones. Run turns each step into Type, Press,
// ClickPortrait, a caret move or passing virtual time, and BoxTakes plays the box's own part of an
// edit once the handlers have let a key through. ExpectSent reads the queue from where the
// previous call stopped, so it must follow the steps it checks. The flood guard and the private
// line outlast a sent line, which is why the two script tables end each case with Fresh.
constexpr int Enter = 13, Backspace = 8;
// As the chat table seats them: own 2, left 1, opposite 8, right 4.
constexpr std::array<uint8_t, 4> SeatBits = {2, 1, 8, 4};
// Indexed by seat like SeatBits: "click 2" addresses 王五, whose bit is 8, so the message to him
// carries p1=8.
const std::array<std::string, 4> Names = {"张三", "李四", "王五", "赵六"};
// Caret positions count characters, not bytes. These 7 characters take 19 bytes in UTF-8, and
// "caret 7" stands right behind them. The other names also have two characters, so each prefix is
// 7 long.
const std::string ToWang = "你对王五说 ：";  // 7 characters
const std::string FloodWarning = "（发送消息太快！）";

class ChatInputTest : public test::ChatTest {
protected:
    // Seats four named players and logs in, because a portrait click without a login or without a
    // name starts no private line. The queue position is noted last, so that nothing queued during
    // the set-up counts as sent by a test.
    void SetUp() override {
        WireChatInput(client_);
        // Loaded after the wiring, as the table layout loads them: they copy element 0.
        for (int seat = 1; seat <= 3; ++seat) main().Tou.Load(seat);
        main().Show();
        main().Chat.SetFocus();
        state().LoggedIn = True;
        for (int seat = 0; seat < 4; ++seat) {
            state().SeatHands[seat].SeatBit = SeatBits[seat];
            state().PlayerProfiles[seat].DisplayName = Names[seat];
        }
        // These two bytes come back as stamp=0x1234, which ExpectSent demands of each message.
        state().SessionStamp = {0x12, 0x34};
        sent_from_ = state().SendWriteIndex;
    }

    TextBox& Box() { return main().Chat; }
    int Caret() { return Box().SelStart(); }

    // The box takes an edit the way the view hands it one: the text, then the caret, unless a
    // change handler replaced the text and placed the caret itself.
    void BoxTakes(const std::string& text, int caret) {
        Box().SetText(text);
        // Equal text means that no handler stepped in, and the caret goes where the edit put it.
        // If a handler left other text, such as "hi" after a Backspace into the prefix, the caret
        // it chose must stand, or the tests would read the wrong position.
        if (Box().Text() == text) Box().SetSelStart(caret);
    }
    // Characters typed at the caret. Only single-byte characters come with a key code.
    void Type(const std::string& text) {
        // The loop has no step of its own: at moves on by the byte length of each character, 1 for
        // "h" and 3 for "你", before the key is offered, so a swallowed key is skipped as well.
        for (size_t at = 0; at < text.size();) {
            const size_t length = Utf8CharLength(text, at);
            const std::string character = text.substr(at, length);
            at += length;
            // A result of 0 means that the handler used the key up, and the box gets nothing. A
            // multi-byte character goes straight to the edit without a call to CharInput.
            if (length == 1 && main().CharInput(static_cast<unsigned char>(character[0])) == 0) continue;
            // Read after CharInput, since the handler may have changed the text or the caret.
            const std::string& now = Box().Text();
            const size_t split = ByteOffset(now, Caret());
            // Both arguments are complete before BoxTakes runs, so the new text is built from the
            // old one and Caret() + 1 counts from the old caret.
            BoxTakes(now.substr(0, split) + character + now.substr(split), Caret() + 1);
        }
    }
    // Enter or Backspace; the box deletes the character before the caret for a Backspace its
    // handler left.
    void Press(int key) {
        // Enter does its whole work inside CharInput. What follows is for a Backspace that the
        // handler passed on, and at caret 0 there is nothing to its left to delete.
        const int left = main().CharInput(key);
        if (left != Backspace || Caret() == 0) return;
        const std::string& now = Box().Text();
        // The two offsets enclose one whole character, however many bytes it has. With the caret
        // at 3 in the prefix to 王五 they are 6 and 9, which cuts out 王.
        const size_t from = ByteOffset(now, Caret() - 1), to = ByteOffset(now, Caret());
        BoxTakes(now.substr(0, from) + now.substr(to), Caret() - 1);
    }
    void ClickPortrait(int seat) {
        Image& portrait = main().Tou[seat];
        // The handler is given the clicked image itself, as the seats loaded in SetUp carry the
        // handler of element 0 and need the sender to tell them apart.
        portrait.OnClick(portrait);
    }
    // Turns a caret position into a byte index by walking over whole characters: position 3 in
    // "你对hi" is byte 3 + 3 + 1 = 7. A position past the end yields the end of the text.
    static size_t ByteOffset(const std::string& text, int characters) {
        size_t at = 0;
        for (int i = 0; i < characters && at < text.size(); ++i) at += Utf8CharLength(text, at);
        return at;
    }

    // A line of steps: "type TEXT", "click SEAT", "enter", "backspace", "caret N" or
    // "caret end", "wait MS" (virtual time).
    void Run(const std::vector<std::string>& steps) {
        for (const std::string& step : steps) {
            SCOPED_TRACE(step);
            const std::string word = step.substr(0, step.find(' '));
            // Everything behind the first blank is kept, further blanks included: "type" followed
            // by three blanks types two of them, and "type ok " types the blank after ok. A step
            // without a blank has an empty rest.
            const std::string rest = step.find(' ') == std::string::npos ? "" : step.substr(step.find(' ') + 1);
            // An unknown word fails the test and leaves Run, so the remaining steps are not
            // played, though the calling test goes on.
            if (word == "type") Type(rest);
            else if (word == "click") ClickPortrait(std::stoi(rest));
            else if (word == "enter") Press(Enter);
            else if (word == "backspace") Press(Backspace);
            else if (word == "caret") Box().SetSelStart(rest == "end" ? static_cast<int>(Utf8CharCount(Box().Text())) : std::stoi(rest));
            else if (word == "wait") Advance(std::stoi(rest));
            else FAIL() << "no such step";
        }
    }

    // The messages queued since the last call are exactly `expected`, each in the table
    // server's field words and checked byte for byte (every byte not named is 0).
    void ExpectSent(const std::vector<std::string>& expected) {
        test::ExpectMessages(test::TakeQueued(state(), sent_from_), expected, "stamp=0x1234");
    }

    // An empty box, the guard open and no private line, for the next case of a table.
    void Fresh() {
        Box().SetText("");
        // An Enter closes the guard even if it sent nothing, and 800 ms is the time it takes to
        // open again. Without this wait the first line of the next case would be lost to the flood
        // warning.
        Advance(800);
        state().PrivatePrefix.clear();
        state().PrivateSeat = 0;
        state().PrivateBody.clear();
    }

    // The queue position up to which messages have been checked; SetUp starts it at the write
    // index.
    int32_t sent_from_ = 0;
};

// The box shows the prefix from the sender's side, "你对王五说 ：", while the message names the sender,
// "张三对王五说 ：". The prefix is cut out wherever it stands: "ok 你对赵六说 ：go" is sent as "ok go".
TEST_F(ChatInputTest, TypedLinesGoToEveryoneOrToTheChosenPlayer) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<std::string> sent;
        std::string box;     // what the box holds afterwards
        std::string prefix;  // PrivatePrefix afterwards
    };
    const std::vector<Case> cases = {
        {"a public line", {"type hello 1", "enter"}, {"cmd=19 seat=2 text@16=\"张三&说道: hello 1\""}, "", ""},
        {"a line to the opposite seat",
         {"click 2", "type hi", "enter"},
         {"cmd=19 seat=2 p1=8 text@16=\"张三对王五说 ：hi\""}, "", ""},
        {"a line to the left seat", {"click 1", "type yo", "enter"}, {"cmd=19 seat=2 p1=1 text@16=\"张三对李四说 ：yo\""}, "", ""},
        {"an empty box sends nothing", {"enter"}, {}, "", ""},
        {"blanks alone are no line", {"type   ", "enter"}, {}, "", ""},
        {"the prefix alone among blanks sends nothing and stays chosen",
         {"click 2", "caret 0", "type  ", "caret end", "type  ", "enter"}, {}, "", ToWang},
        {"after it the next line is public and ends the private line",
         {"click 2", "enter", "wait 800", "type again", "enter"},
         {"cmd=19 seat=2 text@16=\"张三&说道: again\""}, "", ""},
        {"words typed in front of the prefix stay in the line",
         {"click 3", "caret 0", "type ok ", "caret end", "type go", "enter"},
         {"cmd=19 seat=2 p1=4 text@16=\"张三对赵六说 ：ok go\""}, "", ""},
        {"a second addressee swaps the name and keeps the text",
         {"click 1", "type hi", "click 2"}, {}, ToWang + "hi", ToWang},
        {"and keeps words on both sides of the old prefix",
         {"click 1", "caret 0", "type a", "caret end", "type b", "click 2", "enter"},
         {"cmd=19 seat=2 p1=8 text@16=\"张三对王五说 ：ab\""}, "", ""},
        {"a click puts the text behind the prefix", {"type hi", "click 2"}, {}, ToWang + "hi", ToWang},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The steps of a case share one guard period unless they wait, so a case with two Enters
        // needs its own "wait 800" between them.
        Run(c.steps);
        ExpectSent(c.sent);
        EXPECT_EQ(Box().Text(), c.box);
        EXPECT_EQ(state().PrivatePrefix, c.prefix);
        Fresh();
    }
}

// A Backspace that would delete a character of the prefix removes all 7 and leaves the caret
// behind the remaining text. With "ab" in front, the prefix fills positions 2 to 9, so a Backspace
// at 9 hits it, while one at 1 deletes just the "a".
TEST_F(ChatInputTest, OneBackspaceIntoThePrefixTakesItAllAndTheLineIsPublicAgain) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::string box;
        int caret;
        bool still_private;
        std::string sent;  // what Enter then sends
    };
    const std::vector<Case> cases = {
        {"right behind the prefix", {"click 2", "type hi", "caret 7", "backspace"}, "hi", 2, false,
         "text@16=\"张三&说道: hi\""},
        {"inside the prefix", {"click 2", "type hi", "caret 3", "backspace"}, "hi", 2, false,
         "text@16=\"张三&说道: hi\""},
        {"behind the prefix with words in front of it", {"click 2", "caret 0", "type ab", "caret 9", "backspace"}, "ab",
         2, false, "text@16=\"张三&说道: ab\""},
        {"in the words in front of the prefix: one character",
         {"click 2", "caret 0", "type ab", "caret 1", "backspace"}, "b" + ToWang, 0, true,
         "p1=8 text@16=\"张三对王五说 ：b\""},
        {"in the text behind the prefix: one character", {"click 2", "type hi", "backspace"}, ToWang + "h", 8, true,
         "p1=8 text@16=\"张三对王五说 ：h\""},
        {"no private line: one character", {"type hi", "caret 1", "backspace"}, "i", 0, false,
         "text@16=\"张三&说道: i\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.steps);
        EXPECT_EQ(Box().Text(), c.box);
        EXPECT_EQ(Caret(), c.caret);
        // Holds for the Backspaces outside the prefix as well; a mark left standing could affect a
        // later edit.
        EXPECT_EQ(state().PrefixBackspaced, False) << "disarmed";
        EXPECT_EQ(state().PrivatePrefix.empty(), !c.still_private);
        if (!c.still_private) {
            EXPECT_EQ(state().PrivateSeat, 0);
            EXPECT_EQ(state().PrivateBody, "");
        }
        Run({"enter"});
        // The public cases name no p1, and ExpectSent requires unnamed bytes to be 0, so this also
        // shows that the addressee is gone from the message.
        ExpectSent({"cmd=19 seat=2 " + c.sent});
        Fresh();
    }
}

TEST_F(ChatInputTest, OnlyAnotherSeatedPlayersPortraitStartsAPrivateLine) {
    struct Case {
        const char* name;
        int16_t index;
        bool logged_in;
        bool name_known;
    };
    const Case cases[] = {
        {"the own portrait", 0, true, true},
        {"a seat without a player", 3, true, false},
        {"an index no portrait has (from the plug-in)", 4, true, true},
        {"a negative index", -1, true, true},
        {"before the login answer", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().LoggedIn = c.logged_in ? True : False;
        state().PlayerProfiles[3].DisplayName = c.name_known ? Names[3] : "";
        Box().SetText("hi");
        // Called directly because the indexes 4 and -1 have no image that could be clicked. A
        // refused click must leave the box and all three private fields as they were.
        MainForm::Tou_Click(client_, c.index);
        EXPECT_EQ(Box().Text(), "hi");
        EXPECT_EQ(state().PrivatePrefix, "");
        EXPECT_EQ(state().PrivateSeat, 0);
        EXPECT_EQ(state().PrivateBody, "");
    }
    // The last refused case left the login off. With login and name restored, the same portrait
    // that was refused above now works.
    state().LoggedIn = True;
    state().PlayerProfiles[3].DisplayName = Names[3];
    // SetUp gave the focus to the box, so it is moved away first; otherwise the last check would
    // pass even if the click did not bring it back.
    main().SetFocusedControl(&main().Pic1);
    ClickPortrait(3);
    EXPECT_EQ(Box().Text(), "你对赵六说 ：hi");
    EXPECT_EQ(Caret(), 9) << "at the end";
    EXPECT_EQ(state().PrivateSeat, 4);
    EXPECT_EQ(state().PrivateBody, "hi");
    EXPECT_EQ(main().FocusedControl(), &Box());
}

TEST_F(ChatInputTest, FloodGuardLetsOneLineThroughEvery800Milliseconds) {
    // The second Enter comes 1 ms too early, so "two" is neither sent nor kept in the box.
    Run({"type one", "enter", "wait 799", "type two", "enter"});
    ExpectSent({"cmd=19 seat=2 text@16=\"张三&说道: one\""});
    // Stops the test here if there is no line, since back() on an empty vector is undefined.
    ASSERT_FALSE(History().empty());
    EXPECT_EQ(History().back(), FloodWarning);
    EXPECT_EQ(Talk(client_).Text1.TopIndex(), Talk(client_).Text1.ListCount() - 1) << "scrolled to the warning";
    EXPECT_EQ(Box().Text(), "") << "the line is lost";

    const size_t lines = History().size();
    Run({"enter"});
    EXPECT_EQ(History().size(), lines) << "an empty box gives no warning";

    // 799 + 1 makes 800 ms since "one" was sent, and "three" goes through. The refused Enter and
    // the empty one in between therefore do not start the period anew.
    Run({"wait 1", "type three", "enter", "wait 800", "type four", "enter"});
    ExpectSent({"cmd=19 seat=2 text@16=\"张三&说道: three\"", "cmd=19 seat=2 text@16=\"张三&说道: four\""});
    Advance(800);
    EXPECT_FALSE(main().TimerChat.Enabled()) << "one tick, then off";
    EXPECT_EQ(state().ChatSendAllowed, True);
}

TEST_F(ChatInputTest, AnEnterThatSendsNothingStillClosesTheGuard) {
    // No time passes between the two Enters, so "late" meets the guard that the empty Enter
    // closed.
    Run({"enter", "type late", "enter"});
    ExpectSent({});
    EXPECT_EQ(History().back(), FloodWarning);
}

TEST_F(ChatInputTest, WatchingEnterNeitherSendsNorWarns) {
    state().SpectatorMode = True;
    // The second Enter would bring the warning if the first had closed the guard.
    Run({"type hi", "enter", "enter"});
    ExpectSent({});
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(Box().Text(), "hi");
    EXPECT_EQ(state().ChatSendAllowed, True);
}

TEST_F(ChatInputTest, AKeyClearsAHistoryOfMoreThan100Lines) {
    // The two sides of the limit: 100 lines stay, while at 101 the key empties the whole list
    // rather than trimming it.
    for (int lines : {100, 101}) {
        SCOPED_TRACE(lines);
        ListBox& history = Talk(client_).Text1;
        history.Clear();
        for (int i = 0; i < lines; ++i) history.AddItem("line");
        Run({"type x"});
        EXPECT_EQ(history.ListCount(), lines > 100 ? 0 : lines);
    }
}

TEST_F(ChatInputTest, EveryKeyReseedsTheGeneratorFromTheSecondsSinceMidnight) {
    Advance(123'456);
    Random expected(static_cast<uint64_t>(std::floor(client_.clock().SecondsSinceMidnight())));
    // A different seed is put in on purpose, so the equal numbers below can only come from the key
    // having seeded the generator again. The virtual clock stands still meanwhile, so both seeds
    // use the same second.
    client_.platform.random().Seed(99);
    Run({"type x"});
    EXPECT_EQ(client_.platform.random().Rnd(), expected.Rnd());
}

// The bar's Send button composes through the same rule; it leaves the box alone.
TEST_F(ChatInputTest, ComposingALineFillsTheRecordAndUsesThePrefixUp) {
    struct Case {
        const char* name;
        std::string prefix;
        std::string typed;
        bool composed;
        std::string line;
        int16_t seat;  // Params(1)
    };
    const Case cases[] = {
        {"public", "", "hello", true, "张三&说道: hello", 0},
        {"private", ToWang, ToWang + "hi", true, "张三对王五说 ：hi", 8},
        {"the prefix gone from the text: public", ToWang, "hi", true, "张三&说道: hi", 0},
        {"empty", ToWang, "", false, "", 0},
        {"the prefix among blanks", ToWang, "  " + ToWang + " ", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state().PrivatePrefix = c.prefix;
        // Set for the public cases too, where Params[1] must still be 0: the prefix found in the
        // text decides the addressee, not a seat left over from earlier.
        state().PrivateSeat = 8;
        state().OutgoingChat = "";
        CommandRecord record;
        // A leftover value, to show that a composed line starts from a cleared record: the
        // expected one below has nothing set but the command, the own seat and the addressee.
        record.ByteC = 7;
        EXPECT_EQ(ComposeTypedLine(client_, c.typed, record), c.composed);
        EXPECT_EQ(state().OutgoingChat, c.line);
        if (c.composed) {
            CommandRecord expected;
            expected.Command = CmdChat;
            expected.SeatBit = 2;
            expected.Params[1] = c.seat;
            EXPECT_EQ(record, expected);
        }
        // A composed line uses the prefix up, even a public one that no longer contained it. A
        // refused line keeps it, so the player stays chosen.
        EXPECT_EQ(state().PrivatePrefix, c.composed ? "" : c.prefix);
        EXPECT_EQ(state().PrivateSeat, 8) << "kept for the quick phrases";
    }
}

TEST_F(ChatInputTest, TheBoxIsLightCyanOnBlackAndTakesAHundredCharacters) {
    EXPECT_EQ(Box().MaxLength(), 100);
    EXPECT_EQ(Box().Font().name, "宋体");
    EXPECT_EQ(Box().Font().size, 15.0f);
    EXPECT_EQ(Box().ForeColor(), RGB(128, 255, 255));
    EXPECT_EQ(Box().BackColor(), RGB(0, 0, 0));
}

}  // namespace
}  // namespace hovk
