// Quick phrases: the lists from chat.ini, what a double click queues, the own voice of the
// voiced list, and the place bar's two buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "WireFields.h"
#include "chat/ChatWindows.h"
#include "chat/QuickPhrases.h"
#include "chat/SpeakBox.h"
#include "core/Rings.h"
#include "platform/Keys.h"
#include "platform/SoundDevice.h"
#include "platform/Text.h"
#include "platform/FileContents.h"
#include "platform/ProfileStrings.h"
#include "support/ClientTest.h"
#include "support/Clicks.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"
#include "table/TableLayout.h"

namespace hovk {
namespace {

using testing::WriteBytes;

// Follows quick phrases from chat.ini into the two lists of the phrase window, out to the table
// server on a double click, and back in from another seat as a bubble and a voice clip. The window
// reads the file when it loads, so a test writes the file first and unloads the window to have it
// read again. The queued messages are compared from sent_from_ onwards, and the sound device
// records its calls as text. The player sits at bit 2, which makes bit 8 the opposite seat,
// relative seat 2.
class QuickPhrasesTest : public test::ClientTest {
protected:
    void SetUp() override {
        state().SeatHands[0].SeatBit = 2;
        state().PlayerProfiles[0].DisplayName = "张三";
        // Whatever was queued before the test body starts lies behind this mark and is not
        // compared.
        sent_from_ = state().SendWriteIndex;
    }

    // chat.ini beside the program, written in GBK from UTF-8 text.
    void WritePhraseFile(const std::string& text) { WriteBytes(QuickPhraseFilePath(client_), Utf8ToGbk(text)); }

    // Selects entry `index` of the list and double clicks it, as the window delivers it.
    void DoubleClick(ListBox& list, int index) {
        // A negative index leaves the selection alone, so the caller must clear it first to test a
        // double click with nothing selected.
        if (index >= 0) list.SetListIndex(index);
        list.OnDblClick(list);
    }

    // The messages queued since the last call are exactly `expected`, in the table server's
    // field words, byte for byte.
    void ExpectSent(const std::vector<std::string>& expected) {
        test::ExpectMessages(test::TakeQueued(state(), sent_from_), expected);
    }

    // The reference cast throws if the platform's device is not the recording one, so a wrong
    // setup fails here rather than reading another object's memory.
    std::vector<std::string>& SoundCalls() { return dynamic_cast<RecordingSoundDevice&>(platform_.sound()).calls; }

    int32_t sent_from_ = 0;
};

TEST(PhraseCountTest, IsTheNumberTheTextStartsWithRoundedHalfToEvenWithin1To32767) {
    struct Case {
        const char* num;
        std::optional<int16_t> count;
    };
    // Rounding comes before the range check. So 0.6 becomes 1 and counts, 0.5 goes to the even 0
    // and is refused, 32767.4 drops to 32767, and 32767.5 goes to 32768 and is refused. Text after
    // the number is ignored, but text before it leaves no count.
    const Case cases[] = {
        {"10", 10},    {"3", 3},         {"2.5", 2},          {"3.5", 4},         {"7 phrases", 7},
        {"1e1", 10},   {"+4", 4},        {"32767", 32767},    {"32767.4", 32767}, {"0.6", 1},
        {"", {}},      {"x", {}},        {"x3", {}},          {"-1", {}},         {"0", {}},
        {"0.5", {}},   {"40000", {}},    {"32767.5", {}},     {"inf", {}},        {"nan", {}},
        {"1e999", {}}, {"-", {}},        {".", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("num=") + c.num);
        EXPECT_EQ(PhraseCount(c.num), c.count);
    }
}

TEST_F(QuickPhrasesTest, TheListsAreReadFromThePhraseFileOnceWhenTheWindowLoads) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no file
        std::vector<std::string> list1, list2;
    };
    // The lists stand on their own: a bad count empties its own list and the other still fills.
    // The count decides how many entries there are, so with num=3 and no key 2 the second entry is
    // an empty string and phrase 3 keeps its number.
    const Case cases[] = {
        {"no file", std::nullopt, {}, {}},
        {"a missing key gives an empty entry", "[Phrase1]\r\nnum=3\r\n1=one\r\n3=three\r\n[Phrase2]\r\nnum=1\r\n1=x\r\n",
         {"one", "", "three"}, {"x"}},
        {"no number", "[Phrase1]\r\nnum=x\r\n1=one\r\n[Phrase2]\r\nnum=1\r\n1=two\r\n", {}, {"two"}},
        {"below one", "[Phrase1]\r\nnum=-1\r\n1=one\r\n[Phrase2]\r\nnum=2\r\n1=a\r\n2=b\r\n", {}, {"a", "b"}},
        {"above 32767", "[Phrase1]\r\nnum=1\r\n1=one\r\n[Phrase2]\r\nnum=40000\r\n1=a\r\n", {"one"}, {}},
        {"no count at all", "[Phrase1]\r\n1=one\r\n", {}, {}},
        {"GBK phrases, key names in any case", "[phrase1]\r\nNUM=2\r\n1=大家好，很高兴见到各位\r\n2=  再见  \r\n"
                                               "[Phrase2]\r\nnum=1\r\n1=哎呀，又被碰了\r\n",
         {"大家好，很高兴见到各位", "再见"}, {"哎呀，又被碰了"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the unload, huifu would hand back the window filled by the previous case and the
        // new file would not be read.
        client_.forms.Unload<HuifuForm>();
        std::remove(QuickPhraseFilePath(client_).c_str());
        if (c.file) WritePhraseFile(*c.file);
        HuifuForm& window = huifu(client_);
        EXPECT_EQ(window.List1.Items(), c.list1);
        EXPECT_EQ(window.List2.Items(), c.list2);
        EXPECT_FALSE(window.Visible());
        EXPECT_EQ(window.Opacity(), 200);

        WritePhraseFile("[Phrase1]\r\nnum=1\r\n1=changed\r\n");
        // The file now says "changed", but the window is still loaded, so its list must keep the
        // case's entries.
        EXPECT_EQ(huifu(client_).List1.Items(), c.list1) << "read once, when the window loads";
    }
}

// Another seat's quick phrase loads the window on the client's only thread, so whatever stands
// at the file's name it loads at once: what is no regular file or lies over the cap leaves the
// lists empty, with one line; a file of any count shows every phrase it counts.
TEST_F(QuickPhrasesTest, WhateverStandsAtThePhraseFilesNameTheWindowLoadsAtOnce) {
    const std::string path = QuickPhraseFilePath(client_);
    std::vector<std::string> phrases;
    std::string real = "[Phrase1]\r\nnum=32767\r\n";
    for (int k = 1; k <= 32767; ++k) {
        phrases.push_back("第" + std::to_string(k) + "句，大家好");
        real += std::to_string(k) + "=" + phrases.back() + "\r\n";
    }
    // The count 100.4 rounds to 100 and no phrase keys follow, so the second list must show 100
    // empty entries.
    real += "[Phrase2]\r\nnum=100.4\r\n";
    std::string over_cap = "[Phrase1]\r\nnum=1\r\n1=a\r\n";
    // One byte over the cap. The start is a valid list with the phrase "a", so an empty list shows
    // that the size alone refused the file.
    over_cap.resize(ProfileFileCap + 1, ';');

    enum class Outcome { Refused, Shown };
    struct Row {
        testing::HostileFile file;
        Outcome outcome;
        std::vector<std::string> list1, list2;
    };
    std::vector<Row> rows;
    // Junk is left out because it is a regular file: it loads without a complaint and merely
    // yields no phrases. A row for it with that outcome is added below.
    for (const testing::HostileFile& file : testing::HostileFiles())
        if (file.kind != testing::HostileKind::Junk) rows.push_back({file, Outcome::Refused, {}, {}});
    // The bytes are captured by value because the returned function runs later, in the loop over
    // the rows, when the argument is gone.
    const auto bytes = [](const std::string& b) { return [b](const std::string& p) { WriteBytes(p, b); }; };
    rows.push_back({{"binary junk", testing::HostileKind::Junk, bytes(testing::JunkBytes())}, Outcome::Shown, {}, {}});
    std::vector<std::string> a_then_empty(32767, "");
    a_then_empty[0] = "a";
    rows.push_back({{"a count of 32767 in a few bytes", testing::HostileKind::Junk,
                     bytes("[Phrase1]\r\nnum=32767\r\n1=a\r\n[Phrase2]\r\nnum=32767\r\n")},
                    Outcome::Shown, a_then_empty, std::vector<std::string>(32767, "")});
    rows.push_back({{"a real file of 32767 phrases", testing::HostileKind::Junk, bytes(Utf8ToGbk(real))},
                    Outcome::Shown, phrases, std::vector<std::string>(100, "")});
    rows.push_back({{"a file over the cap", testing::HostileKind::Junk, bytes(over_cap)}, Outcome::Refused, {}, {}});

    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.name);
        client_.forms.Unload<HuifuForm>();
        // The previous row may have left something other than a plain file at this name, so it is
        // removed with whatever it contains.
        std::filesystem::remove_all(path);
        row.file.make(path);
        // Read with the same cap as the window is expected to use, so the expected line carries
        // the reader's own wording for each kind of refusal.
        const std::string problem = ReadFileContents(path, ProfileFileCap).problem;
        std::string said;
        {
            // The deadline covers the first huifu call, which does the loading, and ends with this
            // block. The later call finds the window loaded.
            testing::Deadline deadline(row.file.name, testing::HostileFileSeconds);
            ::testing::internal::CaptureStderr();
            huifu(client_);
            said = ::testing::internal::GetCapturedStderr();
        }
        const HuifuForm& window = huifu(client_);
        if (row.outcome == Outcome::Refused) {
            EXPECT_EQ(said, "hovk: the quick phrases " + path + " " + problem + "; the lists stay empty\n");
            EXPECT_EQ(window.List1.ListCount(), 0);
            EXPECT_EQ(window.List2.ListCount(), 0);
        } else {
            EXPECT_EQ(said, "");
            EXPECT_EQ(window.List1.Items(), row.list1);
            EXPECT_EQ(window.List2.Items(), row.list2);
        }
    }
}

// A peer whose file holds more phrases than ours shows on a screen sends numbers far down the
// lists: each finds its text here, for the bubble and the sender's voice. A received number is
// its message's low byte, so 255 is the farthest a peer can name; the own double click sends
// the whole number, up to the last of 32767.
TEST_F(QuickPhrasesTest, PhrasesFarDownTheListsShowTheirBubbleAndSpeak) {
    std::string file;
    for (const std::string section : {"Phrase1", "Phrase2"}) {
        file += "[" + section + "]\r\nnum=32767\r\n";
        // Every text carries its list and number, so a lookup that is off by one entry or takes
        // the wrong list shows a different caption.
        for (int k = 1; k <= 32767; ++k) file += std::to_string(k) + "=" + section + " 第" + std::to_string(k) + "句\r\n";
    }
    WritePhraseFile(file);
    state().VoiceFolder = "/voices/";
    state().SpeechBubblesOn = True;
    state().SoundOn = True;
    // Seat 0 is the player, whose voice speaks the double click at the end; seat 2 is the opposite
    // sender of the received messages.
    for (int seat : {0, 2}) {
        PlayerProfile& profile = state().PlayerProfiles[seat];
        profile.VoiceGroup = "27";
        profile.VoiceVariant = "10";
        profile.Gender = 1;
        profile.VoiceStyle = 3;
    }
    const auto loaded = [&](const std::string& call) {
        return std::find(SoundCalls().begin(), SoundCalls().end(), call) != SoundCalls().end();
    };

    struct Case {
        int list, number;
        // The tail of the clip name: "00", the list, "0" and the number as it is, without padding.
        // List 2 with phrase 257 gives "0020257", and list 1 with phrase 32767 gives "001032767".
        const char* clip;
    };
    // Above 255 the number's high byte counts: 256 is not phrase 0, nor 257 phrase 1.
    const Case cases[] = {{1, 101, "0010101"}, {2, 101, "0020101"}, {1, 255, "0010255"}, {2, 255, "0020255"},
                          {1, 256, "0010256"}, {2, 257, "0020257"}, {1, 32767, "001032767"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("list " + std::to_string(c.list) + ", phrase " + std::to_string(c.number));
        // Forgets the previous case's calls, so that a clip found below was loaded for this
        // message.
        SoundCalls().clear();
        WireMessage m = test::ServerMessage(CmdChat, 8);  // the opposite seat
        const std::string text = Utf8ToGbk("李四说道: ...");
        std::copy(text.begin(), text.end(), m.begin() + 16);
        m[9] = static_cast<uint8_t>(c.list);
        // The number travels high byte first in bytes 14 and 15: 257 is sent as 1 and 1, and 32767
        // as 127 and 255. Reading byte 15 alone would turn 257 into phrase 1.
        m[14] = static_cast<uint8_t>(c.number >> 8);
        m[15] = static_cast<uint8_t>(c.number & 0xFF);
        Arrive(m);
        DecodeReceivedMessage(client_);
        const auto* bubble = dynamic_cast<const SpeakBoxForm*>(client_.forms.FindByTag("2speak"));
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->labPhrase.Caption(), "Phrase" + std::to_string(c.list) + " 第" + std::to_string(c.number) + "句");
        EXPECT_TRUE(loaded("load voice2 /voices/v271013" + std::string(c.clip) + ".wav"));
    }

    SoundCalls().clear();
    // List indexes start at 0 and phrase numbers at 1, so entry 32766 goes out as p3=32767.
    DoubleClick(huifu(client_).List2, 32766);
    ExpectSent({"cmd=19 seat=2 p0=2 p2=97 p3=32767 text@16=\"张三说道: Phrase2 第32767句\""});
    // The player's own clip is named differently from a received one: after group, variant, gender
    // and style come "a" and the number, without the list.
    EXPECT_TRUE(loaded("load shared /voices/v271013a32767.wav"));
}

TEST_F(QuickPhrasesTest, ADoubleClickQueuesThePhraseAsItsListAndNumber) {
    WritePhraseFile("[Phrase1]\r\nnum=2\r\n1=大家好\r\n2=再见\r\n[Phrase2]\r\nnum=3\r\n1=你好\r\n2=\r\n3=哎呀，又被碰了\r\n");
    HuifuForm& window = huifu(client_);
    state().PlayerProfiles[1].DisplayName = "李四";
    struct Case {
        const char* name;
        bool list2;
        int index;          // -1: nothing selected
        std::string typed;  // in the chat box before the double click
        std::string prefix;
        int16_t private_seat;
        std::vector<std::string> sent;
    };
    // The box decides whether a phrase is private. While its text still holds the stored prefix,
    // the message gets p1=1 and the wording to 李四; with the prefix gone the same phrase goes out
    // publicly, although the private seat is still set. Typed text is not sent in either case. The
    // messages of list 2 also carry p2=97, those of list 1 do not.
    const std::vector<Case> cases = {
        {"list 1, public", false, 0, "", "", 0, {"cmd=19 seat=2 p0=1 p3=1 text@16=\"张三说道: 大家好\""}},
        {"list 2, public, typed text dropped", true, 2, "half a line", "", 0,
         {"cmd=19 seat=2 p0=2 p2=97 p3=3 text@16=\"张三说道: 哎呀，又被碰了\""}},
        {"an empty entry sends the name alone", true, 1, "", "", 0, {"cmd=19 seat=2 p0=2 p2=97 p3=2 text@16=\"张三说道: \""}},
        {"private while the box holds the prefix", false, 1, "你对李四说 ：typed", "你对李四说 ：", 1,
         {"cmd=19 seat=2 p0=1 p1=1 p3=2 text@16=\"张三对李四说 ：再见\""}},
        {"public once the prefix is gone from the box", false, 0, "typed", "你对李四说 ：", 1,
         {"cmd=19 seat=2 p0=1 p3=1 text@16=\"张三说道: 大家好\""}},
        {"nothing selected sends nothing", false, -1, "typed", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListBox& list = c.list2 ? window.List2 : window.List1;
        // Clears the selection left by the previous case, which the case with index -1 relies on.
        list.SetListIndex(-1);
        // Sending hides the window, so it is shown again to make the hiding, or its absence,
        // visible in this case.
        window.Show();
        main().Chat.SetText(c.typed);
        state().PrivatePrefix = c.prefix;
        state().PrivateSeat = c.private_seat;
        DoubleClick(list, c.index);
        ExpectSent(c.sent);
        // With nothing selected the double click must have no effect at all: the window stays open
        // and the typed text is kept.
        if (c.sent.empty()) {
            EXPECT_TRUE(window.Visible());
            EXPECT_EQ(main().Chat.Text(), c.typed);
            continue;
        }
        EXPECT_FALSE(window.Visible());
        EXPECT_EQ(main().Chat.Text(), "");
        // The prefix goes even when the phrase went out publicly, because the box it belonged to
        // has been emptied.
        EXPECT_EQ(state().PrivatePrefix, "");
        EXPECT_EQ(state().PrivateSeat, c.private_seat) << "the addressee stays for the next prefix";
        EXPECT_EQ(main().FocusedControl(), &main().Chat);
    }
}

TEST_F(QuickPhrasesTest, TwoDoubleClicksWithin800MsBothGoOut) {
    WritePhraseFile("[Phrase1]\r\nnum=1\r\n1=大家好\r\n");
    ListBox& list = huifu(client_).List1;
    DoubleClick(list, 0);
    // The clock moves just 100 ms, so the second click falls well within the 800 ms, and the same
    // phrase must still be queued twice.
    Advance(100);
    DoubleClick(list, 0);
    ExpectSent({"cmd=19 seat=2 p0=1 p3=1 text@16=\"张三说道: 大家好\"", "cmd=19 seat=2 p0=1 p3=1 text@16=\"张三说道: 大家好\""});
}

TEST_F(QuickPhrasesTest, AVoicedPhraseStopsTheSharedSoundAndPlaysTheOwnVoiceWhateverTheSwitches) {
    WritePhraseFile("[Phrase1]\r\nnum=1\r\n1=大家好\r\n[Phrase2]\r\nnum=3\r\n1=你好\r\n2=快点出牌呀\r\n3=哎呀\r\n");
    testing::TempFolder voices;
    state().VoiceFolder = voices.Path() + "/";
    WriteBytes(voices.File("v271002a3.wav"), "RIFF");
    PlayerProfile& own = state().PlayerProfiles[0];
    own.Gender = 0;
    own.VoiceStyle = 2;
    own.VoiceGroup = "27";
    own.VoiceVariant = "10";
    // The sound is switched off, yet the player's own phrase must still be played.
    state().SoundOn = False;
    ASSERT_TRUE(platform_.sound().Open());
    ASSERT_TRUE(platform_.sound().Load(SoundChannel::Shared, voices.File("v271002a3.wav")));  // the music, say
    // Opening the device and loading the first clip were recorded too; they are dropped so that
    // the list below holds the double click's calls alone.
    SoundCalls().clear();

    DoubleClick(huifu(client_).List2, 2);
    // The order matters: the clip already on the shared channel is stopped and rewound, then
    // stopped and released, before the new one is loaded and played. The name v271002a3 is group
    // 27, variant 10, gender 0, style 2, "a" and phrase 3.
    const std::vector<std::string> expected = {"stop shared", "rewind shared", "stop shared", "release shared",
                                               "load shared " + voices.File("v271002a3.wav"), "play shared once",
                                               "volume shared 0"};
    EXPECT_EQ(SoundCalls(), expected);

    SoundCalls().clear();
    DoubleClick(huifu(client_).List1, 0);
    EXPECT_TRUE(SoundCalls().empty()) << "list 1 is not spoken by the sender";
}

TEST_F(QuickPhrasesTest, AVoiceNamedByAnythingButDigitsSpeaksNoPhrase) {
    WritePhraseFile("[Phrase2]\r\nnum=1\r\n1=你好\r\n");
    state().VoiceFolder = "/voices/";
    state().SpeechBubblesOn = True;
    struct Case {
        const char* name;
        std::string group, variant;
        bool spoken;
    };
    // Group and variant become part of a file name, so a value such as "../../x" would lead out of
    // the voice folder. Both must consist of digits: an empty value or a trailing blank also
    // silences the clip.
    const Case cases[] = {
        {"digits", "27", "10", true},
        {"a path in the group", "../../x", "10", false},
        {"a path in the variant", "27", "/../y", false},
        {"empty", "", "", false},
        {"blank", "27", "1 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both profiles get the same values, so one case checks the own voice on the shared
        // channel and the sender's on voice2.
        for (int seat : {0, 2}) {
            state().PlayerProfiles[seat].VoiceGroup = c.group;
            state().PlayerProfiles[seat].VoiceVariant = c.variant;
        }
        SoundCalls().clear();
        DoubleClick(huifu(client_).List2, 0);
        const bool own_spoken = std::any_of(SoundCalls().begin(), SoundCalls().end(),
                                            [](const std::string& call) { return call.starts_with("load shared /voices/v"); });
        EXPECT_EQ(own_spoken, c.spoken) << "the own voice";

        // The same phrase from the opposite seat.
        SoundCalls().clear();
        WireMessage m = test::ServerMessage(CmdChat, 8);
        const std::string text = Utf8ToGbk("李四说道: 你好");
        std::copy(text.begin(), text.end(), m.begin() + 16);
        m[9] = 2;
        m[15] = 1;
        Arrive(m);
        DecodeReceivedMessage(client_);
        const bool heard = std::any_of(SoundCalls().begin(), SoundCalls().end(),
                                       [](const std::string& call) { return call.starts_with("load voice2 /voices/v"); });
        EXPECT_EQ(heard, c.spoken) << "the sender's voice";
        EXPECT_NE(client_.forms.FindByTag("2speak"), nullptr) << "the bubble shows either way";
    }
}

TEST_F(QuickPhrasesTest, ThePlaceBarButtonsOpenSwitchAndCloseTheListsOverTheTable) {
    main().Move(0, 0, 15600, 11940);
    main().Pic1.Move(120, 300, 15360, 11520);
    LayoutTablePanels(client_);
    WireChatWindows(client_);
    main().Show();
    HuifuForm& window = huifu(client_);
    TalkForm& talk = Talk(client_);
    struct Step {
        const char* name;
        int button;  // imgword1 or imgword2
        bool shown;
        int visible_list;  // 1 or 2, while shown
    };
    // The steps build on each other: a button closes the window if its own list is showing,
    // switches if the other list is, and opens it if it is hidden. Reordering them changes what
    // they should expect.
    const Step steps[] = {
        {"1 opens on list 1", 1, true, 1},   {"1 again closes", 1, false, 0},
        {"2 opens on list 2", 2, true, 2},   {"1 switches to list 1", 1, true, 1},
        {"2 switches to list 2", 2, true, 2}, {"2 again closes", 2, false, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Opened anew before each click, because the click is expected to hide it.
        OpenChatHistory(client_);
        // Moved to the corner so that the checks below can tell a window that was placed on
        // opening from one that was left alone.
        window.SetLeft(0);
        window.SetTop(0);
        const bool was_shown = window.Visible();
        const uint64_t activations = window.Activations();
        // Clicked where the place bar shows it, over the bar's own picture.
        test::ClickOn(s.button == 1 ? main().imgword1 : main().imgword2);
        EXPECT_FALSE(talk.Visible()) << "the history makes way";
        ASSERT_EQ(window.Visible(), s.shown);
        if (!s.shown) continue;
        EXPECT_EQ(window.List1.Visible(), s.visible_list == 1);
        EXPECT_EQ(window.List2.Visible(), s.visible_list == 2);
        if (!was_shown) {
            EXPECT_TRUE(window.AlwaysOnTop());
            // The place is a share of the table picture, not of the main window: 120 + 0.3 * 15360
            // = 4728 twips from the left and 300 + 0.66 * 11520 = 7903.2 from the top.
            EXPECT_FLOAT_EQ(window.Left(), 120 + 0.3f * 15360);
            EXPECT_FLOAT_EQ(window.Top(), 300 + 0.66f * 11520);
            EXPECT_EQ(window.Activations() > activations, s.visible_list == 2) << "list 2 brings the window forward";
        } else {
            EXPECT_FLOAT_EQ(window.Left(), 0) << "a switch leaves the window where it is";
        }
    }
}

}  // namespace
}  // namespace hovk
