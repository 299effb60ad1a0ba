// classIniFile on real files in GBK: round trips, and the cases the history and quick-phrase
// files meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/IniFile.h"
#include "platform/ProfileStrings.h"
#include "platform/Text.h"
#include "support/TempFolder.h"

namespace hovk {
namespace {

// The test framework builds a new fixture per test, so a test starts without info.bw on disk. temp
// has to stay declared above ini: members are built in declaration order, and ini's initializer
// calls temp.File. Put and Bytes go round classIniFile to the raw file, which lets a test check
// the stored bytes and not just what the class reads back.
struct IniFileFixture : ::testing::Test {
    testing::TempFolder temp;
    classIniFile ini{temp.File("info.bw")};

    void Put(const std::string& bytes) { testing::WriteBytes(ini.INIFileName, bytes); }
    std::string Bytes() { return testing::ReadBytes(ini.INIFileName); }
};

TEST_F(IniFileFixture, TextWrittenInGbkReadsBackIdentically) {
    struct Case {
        const char* name;
        std::string key;
        std::string value;
    };
    const Case cases[] = {
        {"player name", "name( 0 )", "玩家一号"},
        {"mixed line", "count( 2 )( 14 )", "穷和 x2  宝中宝 +16 金币"},
        {"two-byte key", "赢家", "张三"},
        {"digits", "count( 1 ) IDColor", "8454143"},
        {"punctuation", "count( 0 )( 0 )", "【摸宝】，合计：-120！"},
        {"empty", "count( 3 )( 0 )", ""},
    };
    for (const Case& c : cases) ini.WriteIniKey("juNum:1", c.key, c.value);

    // Comparing the raw file catches an encoding mistake that a write and a read would cancel out
    // between them. It also pins the layout: one header, keys in writing order, CRLF ends, and a
    // line for the empty value that stops right after its equals sign.
    std::string expected_file = "[juNum:1]\r\n";
    for (const Case& c : cases) expected_file += c.key + "=" + c.value + "\r\n";
    EXPECT_EQ(Bytes(), Utf8ToGbk(expected_file));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ini.GetIniKey("juNum:1", c.key), c.value);
    }
}

TEST_F(IniFileFixture, MissingAndDamagedThingsReadAsEmpty) {
    EXPECT_EQ(ini.GetIniKey("Phrase1", "num"), "");  // no file yet

    // The length 7 counts 4, =, a, NUL, b, CR and LF. Without it the string would end at the NUL.
    // The num=9 under the unclosed header must neither appear as Phrase2 nor replace the 3 of
    // Phrase1.
    Put(Utf8ToGbk("[Phrase1]\r\nnum=3\r\n1=  大家好  \r\n2=     \r\n这一行坏了\r\n3=快点吧\r\n") +
        std::string("4=a\0b\r\n", 7) + "[Phrase2\r\nnum=9\r\n");
    struct Case {
        const char* name;
        std::string section;
        std::string key;
        std::string expected;
    };
    // A damaged line costs no more than itself: key 3 right behind it is still found. The NUL is
    // dropped and the value goes on, so a, NUL, b reads as ab.
    const Case cases[] = {
        {"present", "Phrase1", "num", "3"},
        {"blanks around the value", "Phrase1", "1", "大家好"},
        {"only blanks", "Phrase1", "2", ""},
        {"after a damaged line", "Phrase1", "3", "快点吧"},
        {"a NUL inside the value", "Phrase1", "4", "ab"},
        {"missing key", "Phrase1", "5", ""},
        {"section with a damaged header", "Phrase2", "num", ""},
        {"missing section", "Phrase3", "num", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ini.GetIniKey(c.section, c.key), c.expected);
    }
}

TEST_F(IniFileFixture, DeletingAKeyOrASection) {
    ini.WriteIniKey("juNum:1", "name( 0 )", "甲");
    ini.WriteIniKey("juNum:1", "name( 1 )", "乙");
    ini.WriteIniKey("juNum:2", "name( 0 )", "丙");

    ini.DelIniKey("juNum:1", "name( 0 )");
    EXPECT_EQ(ini.GetIniKey("juNum:1", "name( 0 )"), "");
    EXPECT_EQ(ini.GetIniKey("juNum:1", "name( 1 )"), "乙");

    ini.DelIniSec("juNum:1");
    EXPECT_EQ(ini.GetIniKey("juNum:1", "name( 1 )"), "");
    EXPECT_EQ(ini.GetIniKey("juNum:2", "name( 0 )"), "丙");
    // The header goes together with its keys, leaving no blank line in front of the next section.
    EXPECT_EQ(Bytes(), Utf8ToGbk("[juNum:2]\r\nname( 0 )=丙\r\n"));
}

TEST_F(IniFileFixture, LongValuesAreCutAt1023BytesOfGbk) {
    std::string long_line;
    for (int i = 0; i < 600; ++i) long_line += "和";  // 1200 bytes in GBK
    ini.WriteIniKey("juNum:1", "count( 0 )( 0 )", long_line);
    // 511 characters take 1022 bytes. The 1023rd byte would be the first half of another
    // character, so it is dropped and the value ends on a whole one.
    std::string expected;
    for (int i = 0; i < 511; ++i) expected += "和";
    EXPECT_EQ(ini.GetIniKey("juNum:1", "count( 0 )( 0 )"), expected);
}

TEST_F(IniFileFixture, ASectionWrittenAtOnceMatchesKeyByKeyWritesOrLeavesTheFileAsItWas) {
    // name( 0 ) and NAME( 0 ) are the same key, as case is ignored, so the later value has to win.
    // count( 0 ) replaces a value already in the file, and the run of leading blanks must be
    // stored just as a single write stores it.
    const std::vector<classIniFile::KeyValue> keys = {
        {"name( 0 )", "玩家一号"}, {"count( 0 )", "1"}, {"count( 0 )( 0 )", "      黄  庄"}, {"NAME( 0 )", "张三"}};
    ini.WriteIniKey("juNum:1", "count( 0 )", "9");
    ini.WriteIniKey("juNum:2", "name( 0 )", "李四");
    const std::string before = Bytes();

    classIniFile one_by_one{temp.File("one-by-one.bw")};
    // Both files start from the same bytes, so the single writes define the result the section
    // write has to reproduce.
    testing::WriteBytes(one_by_one.INIFileName, before);
    for (const auto& kv : keys) one_by_one.WriteIniKey("juNum:1", kv.key, kv.value);
    ASSERT_TRUE(ini.WriteIniSection("juNum:1", keys));
    EXPECT_EQ(Bytes(), testing::ReadBytes(one_by_one.INIFileName));
    EXPECT_EQ(ini.GetIniKey("juNum:1", "name( 0 )"), "张三");

    const std::string written = Bytes();
    // The fault makes the rewrite fail at its Sync step. juNum:3 is not in the file yet, so even a
    // partly finished write would change the bytes compared below.
    SetRewriteFault([](RewriteStep step) { return step == RewriteStep::Sync; });
    EXPECT_FALSE(ini.WriteIniSection("juNum:3", keys));
    // The fault is set through a free function and is not tied to ini, so it is cleared before the
    // test goes on.
    SetRewriteFault({});
    EXPECT_EQ(Bytes(), written);
}

TEST(IniFileNameTest, AFileWithoutANameReadsEmptyAndTakesNoWrites) {
    classIniFile ini;
    EXPECT_EQ(ini.INIFileName, "");
    ini.WriteIniKey("s", "k", "v");
    ini.DelIniSec("s");
    EXPECT_EQ(ini.GetIniKey("s", "k"), "");
}

}  // namespace
}  // namespace hovk
