// The INI engine on real files: lookups, trimming, the read cap, damaged lines, and rewrites
// that keep every other line as it was.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/ProfileStrings.h"
#include "platform/Text.h"
#include "support/TempFolder.h"

namespace hovk {
namespace {

struct IniFixture : ::testing::Test {
    testing::TempFolder temp;
    const std::string folder = temp.Path();
    const std::string file = temp.File("info.bw");

    void Put(const std::string& bytes) { testing::WriteBytes(file, bytes); }
    std::string Bytes() { return testing::ReadBytes(file); }
    // Reads with names given in UTF-8, the value back in UTF-8.
    std::string Get(const std::string& section, const std::string& key, size_t buffer = ProfileBufferSize) {
        return GbkToUtf8(GetProfileString(file, Utf8ToGbk(section), Utf8ToGbk(key), buffer));
    }
};

struct Lookup {
    const char* name;
    std::string section;
    std::string key;
    std::string expected;
};

void ExpectLookups(IniFixture& ini, std::initializer_list<Lookup> cases) {
    for (const Lookup& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ini.Get(c.section, c.key), c.expected);
    }
}

TEST_F(IniFixture, NamesMatchWithoutCaseButTwoByteCharactersMatchExactly) {
    // 丄, 乤 and 乚 are 81 41, 81 61 and 81 5D: second bytes that read as 'A', 'a' and ']'.
    Put(Utf8ToGbk("[Phrase1]\r\n  Num = 3 \r\n1=你好\r\n[乚]\r\n丄=upper\r\n乤=lower\r\n"));
    ExpectLookups(*this, {
        {"same spelling", "Phrase1", "Num", "3"},
        {"other case", "PHRASE1", "nUM", "3"},
        {"blanks around the names", " phrase1 ", " num\t", "3"},
        {"two-byte value", "Phrase1", "1", "你好"},
        {"section whose name holds a ']' byte", "乚", "丄", "upper"},
        {"keys that differ only in a second byte", "乚", "乤", "lower"},
        {"key of another section", "乚", "num", ""},
        {"missing key", "Phrase1", "2", ""},
        {"missing section", "Phrase2", "num", ""},
    });
}

TEST_F(IniFixture, ValuesComeTrimmedAndUnquoted) {
    Put(Utf8ToGbk("[s]\nblanks=   穷和    \ntabs=\t x \t\nquoted=\" kept inside \"\nsingle='a'\n"
                  "uneven=\"a'\nempty=\nequals=a=b=c\nfirst=1\nFIRST=2\n"));
    ExpectLookups(*this, {
        {"blanks", "s", "blanks", "穷和"},
        {"tabs", "s", "tabs", "x"},
        {"double quotes", "s", "quoted", " kept inside "},
        {"single quotes", "s", "single", "a"},
        {"quotes that do not match", "s", "uneven", "\"a'"},
        {"empty", "s", "empty", ""},
        {"equals signs in the value", "s", "equals", "a=b=c"},
        {"the first of two copies", "s", "first", "1"},
    });
}

TEST_F(IniFixture, ReadsAreCutToTheCallersBuffer) {
    const std::string ascii(2000, 'x');
    Put("[s]\nlong=" + ascii + "\nstraddle=" + std::string(1022, 'y') + Utf8ToGbk("中") + "\n");
    EXPECT_EQ(GetProfileString(file, "s", "long"), std::string(1023, 'x'));
    // The two-byte character would need bytes 1023 and 1024: it is left out whole.
    EXPECT_EQ(GetProfileString(file, "s", "straddle"), std::string(1022, 'y'));
    EXPECT_EQ(GetProfileString(file, "s", "straddle", 1025), std::string(1022, 'y') + Utf8ToGbk("中"));
    EXPECT_EQ(GetProfileString(file, "s", "long", 1), "");
    EXPECT_EQ(GetProfileString(file, "s", "long", 0), "");
}

TEST_F(IniFixture, AMissingFileReadsAsEmptyAndIsNotCreatedByReadsOrDeletes) {
    EXPECT_EQ(Get("juNum:1", "name( 0 )"), "");
    EXPECT_TRUE(DeleteProfileKey(file, "juNum:1", "name( 0 )"));
    EXPECT_TRUE(DeleteProfileSection(file, "juNum:1"));
    EXPECT_FALSE(std::filesystem::exists(file));

    EXPECT_FALSE(WriteProfileString(folder + "/no-such-folder/info.bw", "s", "k", "v"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/no-such-folder"));
}

TEST_F(IniFixture, AFileThatCannotBeReadIsNotReplacedByAWrite) {
    // Without read permission (which binds only a user other than root), or a socket at the
    // path: either way the file is there and opening it fails.
    Put("[juNum:1]\r\nname( 0 )=a\r\n");
    if (::geteuid() != 0) {
        SCOPED_TRACE("no read permission");
        std::filesystem::permissions(file, std::filesystem::perms::owner_write);
        EXPECT_FALSE(WriteProfileString(file, "juNum:2", "name( 0 )", "b"));
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(Bytes(), "[juNum:1]\r\nname( 0 )=a\r\n");
    }
    {
        SCOPED_TRACE("a socket");
        const std::string socket_path = temp.File("s.ini");
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socket_path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_FALSE(WriteProfileString(socket_path, "s", "k", "v"));
        EXPECT_TRUE(std::filesystem::is_socket(socket_path));
        EXPECT_EQ(GetProfileString(socket_path, "s", "k"), "");
        ::close(fd);
    }
}

TEST_F(IniFixture, DamagedLinesAreSkippedAndKeptWhenTheFileIsRewritten) {
    const std::string damaged =
        "key before any section=1\r\n"
        "[juNum:1]\r\n"
        "a line without an equals sign\r\n"
        "\xFF\xFE=\x81\r\n"
        "; a comment=not a key\r\n"
        "name( 0 )=\xCD\xE6\xBC\xD2\r\n"
        "[juNum:2\r\n"
        "count( 0 )=leaked?\r\n"
        "[juNum:3]\r\n"
        "x=3\r\n";
    Put(damaged + std::string("tail=with a NUL\0inside", 22) + "\r\n");
    ExpectLookups(*this, {
        {"key before any section", "", "key before any section", ""},
        {"key after damaged lines", "juNum:1", "name( 0 )", "玩家"},
        {"comment", "juNum:1", "; a comment", ""},
        {"key after an unclosed header", "juNum:1", "count( 0 )", ""},
        {"section after the damage", "juNum:3", "x", "3"},
    });

    ASSERT_TRUE(WriteProfileString(file, "juNum:3", "x", "4"));
    ASSERT_TRUE(WriteProfileString(file, "juNum:1", "PicIndex( 0 )", "7"));
    std::string expected = damaged;
    expected.replace(expected.find("x=3"), 3, "x=4");
    expected.insert(expected.find("[juNum:2"), "PicIndex( 0 )=7\r\n");
    EXPECT_EQ(Bytes(), expected + std::string("tail=with a NUL\0inside", 22) + "\r\n");
}

TEST_F(IniFixture, WritesCreateWhatIsMissingAndChangeOnlyTheirOwnLine) {
    ASSERT_TRUE(WriteProfileString(file, "juNum:1", "name( 0 )", Utf8ToGbk("玩家0")));
    ASSERT_TRUE(WriteProfileString(file, "juNum:2", "count( 0 )", "2"));
    ASSERT_TRUE(WriteProfileString(file, "JUNUM:1", "count( 0 )", Utf8ToGbk("  穷和    ")));
    ASSERT_TRUE(WriteProfileString(file, "juNum:1", "NAME( 0 )", Utf8ToGbk("玩家1")));
    EXPECT_EQ(Bytes(), Utf8ToGbk("[juNum:1]\r\nNAME( 0 )=玩家1\r\ncount( 0 )=  穷和    \r\n"
                                 "[juNum:2]\r\ncount( 0 )=2\r\n"));
    EXPECT_EQ(Get("juNum:1", "count( 0 )"), "穷和");

    // A file with plain line feeds keeps them; a key added to a section goes before the blank
    // lines that part it from the next one.
    Put("[a]\nx=1\n\n[b]\ny=2");
    ASSERT_TRUE(WriteProfileString(file, "a", "z", "3"));
    EXPECT_EQ(Bytes(), "[a]\nx=1\nz=3\n\n[b]\ny=2\n");
}

TEST_F(IniFixture, NoValueCanSplitTheFilesLines) {
    ASSERT_TRUE(WriteProfileString(file, "s", "k", "line one\r\n[evil]\r\nk=injected"));
    ASSERT_TRUE(WriteProfileString(file, "s", "cut", std::string("kept\0dropped", 12)));
    EXPECT_EQ(Get("evil", "k"), "");
    EXPECT_EQ(Get("s", "k"), "line one  [evil]  k=injected");
    EXPECT_EQ(Get("s", "cut"), "kept");
}

TEST_F(IniFixture, DeletingRemovesEveryCopyAndNothingElse) {
    // A section's lines run to the next header, its comments included.
    const std::string other = "[juNum:10]\r\n; kept\r\nname( 0 )=b\r\n";
    Put("[juNum:1]\r\nname( 0 )=a\r\nPicIndex( 0 )=3\r\n" + other + "[JUNUM:1]\r\nname( 0 )=dup\r\n");

    ASSERT_TRUE(DeleteProfileKey(file, "juNum:1", "NAME( 0 )"));
    EXPECT_EQ(Get("juNum:1", "name( 0 )"), "");
    EXPECT_EQ(Get("juNum:1", "PicIndex( 0 )"), "3");
    EXPECT_EQ(Get("juNum:10", "name( 0 )"), "b");

    ASSERT_TRUE(DeleteProfileSection(file, "juNum:1"));
    EXPECT_EQ(Get("juNum:1", "PicIndex( 0 )"), "");
    EXPECT_EQ(Bytes(), other);

    const std::string before = Bytes();
    ASSERT_TRUE(DeleteProfileSection(file, "juNum:99"));
    ASSERT_TRUE(DeleteProfileKey(file, "juNum:10", "missing"));
    EXPECT_EQ(Bytes(), before);
}

}  // namespace
}  // namespace hovk
