// The player record read from a player-info message: every field at its place and width, the
// text edges (a full field, a lead byte at the end, bytes that are not GBK), figures past the
// signed range, and the portrait an avatar code names.
#include "core/PlayerProfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/Messages.h"

namespace hovk {
namespace {

const std::string Bad = "\xEF\xBF\xBD";  // U+FFFD

// The record comes in by value: fields the decoder leaves alone keep what the caller put there,
// and the caller's own copy does not change. In the field strings @n= gives hex bytes from offset
// n, while text@n= gives characters, so @104=07 is one byte of value 7 and text@210=00 is two
// digits.
PlayerProfile Decoded(const std::string& fields, PlayerProfile profile = {}) {
    DecodePlayerProfile(profile, test::Message(fields));
    return profile;
}

TEST(PlayerProfileTest, EveryFieldIsReadFromItsOwnPlaceAndNothingElseIsTouched) {
    // Every field of the record holds something else first, so a field left unread shows.
    PlayerProfile profile;
    profile.DisplayName = profile.AvatarCode = profile.Region = profile.LevelName = profile.AccountName = "old";
    profile.Title = profile.VoiceGroup = profile.VoiceVariant = "old";
    profile.Gender = 9;
    profile.Points = profile.Credit = profile.Coins = profile.UserId = 77;
    profile.SpareFigure1 = profile.SpareFigure2 = profile.SpareFigure3 = profile.SpareFigure4 = 77;
    profile.LoginCount = profile.DropCount = profile.WinCount = profile.LossCount = 77;
    profile.VoiceStyle = 3;
    profile.HandVisible = 5;

    // The ff bytes from 65 on sit between Gender at 64 and Region at 72, and the one at 234 lies
    // just past the eight bytes of UserId. A read that is too wide or starts at the wrong place
    // would pick them up.
    const PlayerProfile p = Decoded(
        "cmd=20 seat=15 text@16=\"张三 Zhang\" text@48=w7 @64=01 @65=\"ff ff ff ff ff ff ff\" text@72=哈尔滨"
        " @80=\"39 30 00 00 00 00 00 00\" @88=64 @96=\"00 e4 0b 54 02 00 00 00\" @104=07 text@112=雀圣"
        " @128=08 @136=09 @144=0a @152=\"10 27\" @156=03 @160=\"ff ff ff 7f\" @164=\"01 00 00 01\""
        " text@168=qlayer2 text@184=大师 @208=01 @209=ff text@210=00 text@218=30"
        " @226=\"15 cd 5b 07 00 00 00 00\" @234=ff",
        profile);
    EXPECT_EQ(p.DisplayName, "张三 Zhang");
    EXPECT_EQ(p.AvatarCode, "w7");
    EXPECT_EQ(p.Gender, 1);
    EXPECT_EQ(p.Region, "哈尔滨");
    // Figures are stored low byte first: 39 30 is 0x3039, which is 12345.
    EXPECT_EQ(p.Points, 12345);
    EXPECT_EQ(p.Credit, 100);
    // 00 e4 0b 54 02 is 0x02540BE400. It does not fit in 32 bits, so this fails if just the low
    // half is read.
    EXPECT_EQ(p.Coins, 10000000000.0);
    EXPECT_EQ(p.SpareFigure1, 7);
    EXPECT_EQ(p.LevelName, "雀圣");
    EXPECT_EQ(p.SpareFigure2, 8);
    EXPECT_EQ(p.SpareFigure3, 9);
    EXPECT_EQ(p.SpareFigure4, 10);
    EXPECT_EQ(p.LoginCount, 10000);
    EXPECT_EQ(p.DropCount, 3);
    EXPECT_EQ(p.WinCount, 0x7FFFFFFF);
    // The top byte is set as well, so a read of fewer than four bytes would give 1.
    EXPECT_EQ(p.LossCount, 0x01000001);
    EXPECT_EQ(p.AccountName, "qlayer2");
    EXPECT_EQ(p.Title, "大师");
    EXPECT_EQ(p.VoiceGroup, "00");
    EXPECT_EQ(p.VoiceVariant, "30");
    EXPECT_EQ(p.UserId, 123456789);
    EXPECT_EQ(p.VoiceStyle, 3) << "not in the message";
    EXPECT_EQ(p.HandVisible, 5) << "not in the message";
}

TEST(PlayerProfileTest, EdgesOfTheTextAndFigureFields) {
    struct Case {
        const char* name;
        std::string fields;
        // The cases look at different fields, so each brings its own checks. Lambdas that capture
        // by reference use name32, which outlives the loop that calls them.
        std::function<void(const PlayerProfile&)> check;
    };
    // 26 letters and 6 digits are exactly the 32 bytes from 16 to 47. No 0 fits behind them, and
    // the avatar code starts at 48.
    const std::string name32 = "abcdefghijklmnopqrstuvwxyz012345";
    const std::vector<Case> cases = {
        {"an avatar code that starts with 0 is the first male portrait's", "@48=00 @49=\"77 35\"",
         [](const PlayerProfile& p) { EXPECT_EQ(p.AvatarCode, "m1"); }},
        {"32 single-byte characters fill the display name and no more", "text@16=" + name32 + " text@48=m2",
         [&](const PlayerProfile& p) {
             EXPECT_EQ(p.DisplayName, name32);
             EXPECT_EQ(p.AvatarCode, "m2");
         }},
        {"a lead byte in the display name's last place stands alone",
         "text@16=" + name32.substr(0, 31) + " @47=b0 @48=a1 text@49=3",
         [&](const PlayerProfile& p) {
             // b0 at 47 and a1 at 48 would form one character if read as a pair. The decoder must
             // not reach over the field's edge, so each byte becomes a replacement in its own
             // field.
             EXPECT_EQ(p.DisplayName, name32.substr(0, 31) + Bad);
             EXPECT_EQ(p.AvatarCode, Bad + "3") << "the avatar code still starts at its own place";
         }},
        {"a lead byte takes the 0 after it, and the name goes on", "@16=\"b0 00 41 d5 c5\"",
         [](const PlayerProfile& p) { EXPECT_EQ(p.DisplayName, Bad + "A张"); }},
        {"pairs outside the code page become one replacement each", "@16=\"81 7f 42\" @72=\"a1 20 d5 c5\"",
         [](const PlayerProfile& p) {
             // The second byte is used up with its lead: 81 7f gives one replacement and 42 is
             // then read as B. Replacing just the lead would leave the 7f in the name.
             EXPECT_EQ(p.DisplayName, Bad + "B");
             EXPECT_EQ(p.Region, Bad + "张");
         }},
        {"a double-byte field that starts with 0 is empty", "@72=\"00 d5 c5\" @112=00 @184=\"00 41\"",
         [](const PlayerProfile& p) {
             // The first 0 ends the field even when valid bytes follow it, so the d5 c5 behind it
             // must not show up.
             EXPECT_EQ(p.Region, "");
             EXPECT_EQ(p.LevelName, "");
             EXPECT_EQ(p.Title, "");
         }},
        {"double-byte fields without a 0 give 4, 8 and 12 characters",
         "text@72=黑龙江省 text@112=一二三四五六七八 text@184=甲乙丙丁戊己庚辛壬癸子丑 @80=\"d5 c5\" @128=41 @208=\"d5 c5\"",
         [](const PlayerProfile& p) {
             // The fields are 8, 16 and 24 bytes wide, at two bytes a character. The bytes right
             // behind them, at 80, 128 and 208, are not 0, so a read past the width would add
             // something to the text.
             EXPECT_EQ(p.Region, "黑龙江省");
             EXPECT_EQ(p.LevelName, "一二三四五六七八");
             EXPECT_EQ(p.Title, "甲乙丙丁戊己庚辛壬癸子丑");
         }},
        {"single-byte letters in a double-byte field are read as letters", "@184=\"56 49 50 00 00 41\"",
         [](const PlayerProfile& p) { EXPECT_EQ(p.Title, "VIP"); }},
        {"single-byte text converts each byte alone and stops at its width",
         "@48=\"71 d5 c5 72\" text@52=abcdefghijkl @64=01",
         [](const PlayerProfile& p) {
             // Four bytes and twelve letters fill the 16 places from 48 to 63. d5 c5 would be one
             // character in a GBK field, but here it gives two replacements.
             EXPECT_EQ(p.AvatarCode, "q" + Bad + Bad + "rabcdefghijkl");
             EXPECT_EQ(p.Gender, 1);
         }},
        {"the account name is GBK text, as every message that names a player carries it",
         "text@168=张三丰 text@184=大", [](const PlayerProfile& p) { EXPECT_EQ(p.AccountName, "张三丰"); }},
        {"an account name of eight characters fills its field and stops there",
         "text@168=一二三四五六七八 text@184=大",
         [](const PlayerProfile& p) {
             // Eight characters take the 16 bytes from 168 to 183 with no 0 behind them, so the
             // width alone has to keep the title's first character out.
             EXPECT_EQ(p.AccountName, "一二三四五六七八");
             EXPECT_EQ(p.Title, "大");
         }},
        {"the spare figures are each their own", "@104=\"01 02\" @128=\"03 04\"",
         [](const PlayerProfile& p) {
             EXPECT_EQ(p.SpareFigure1, 0x0201);
             EXPECT_EQ(p.SpareFigure2, 0x0403);
         }},
        {"eight 0xff coin bytes are 2^64 - 1, not -1", "@96=\"ff ff ff ff ff ff ff ff\"",
         [](const PlayerProfile& p) { EXPECT_EQ(p.Coins, 18446744073709551615.0); }},
        {"a 32-bit count of 2^31 or more is the largest count", "@152=\"00 00 00 80\" @156=\"ff ff ff ff\" @160=\"ff ff ff 7f\"",
         [](const PlayerProfile& p) {
             // 00 00 00 80 is 0x80000000, one more than a signed 32-bit count can hold, and is
             // held at 0x7FFFFFFF instead of turning negative. The win count arrives as exactly
             // that limit and passes unchanged.
             EXPECT_EQ(p.LoginCount, 0x7FFFFFFF);
             EXPECT_EQ(p.DropCount, 0x7FFFFFFF);
             EXPECT_EQ(p.WinCount, 0x7FFFFFFF);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Decoded("cmd=20 " + c.fields));
    }
}

TEST(PlayerProfileTest, PortraitIndexOfEachKindOfCode) {
    struct Case {
        const char* code;
        int16_t index;
    };
    // m1 to m10 give 0 to 9 and w1 to w10 give 10 to 19, so w05 is 10 + 5 - 1 = 14. A letter other
    // than w counts like m, which makes x5 4. A number that is too high falls back to the first
    // portrait of its letter (w12 gives 10), whereas a number of 0 or a tail that is not a number
    // gives 0 even after w.
    const Case cases[] = {
        {"m1", 0},  {"m10", 9}, {"w1", 10}, {"w10", 19}, {"m11", 0}, {"w12", 10}, {"w05", 14}, {"x5", 4},
        {"", 0},    {"m", 0},   {"m0", 0},  {"w0", 0},   {"w00", 0}, {"x5a", 0},  {"m100", 0}, {"w-1", 0},
        {"w\xEF\xBF\xBD", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(PortraitIndex(c.code), c.index);
    }
}

}  // namespace
}  // namespace hovk
