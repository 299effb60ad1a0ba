// The INI engine on real files: lookups, trimming, the read cap, damaged lines, and rewrites
// that keep every other line as it was.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/ProfileStrings.h"
#include "platform/Text.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

namespace hovk {
namespace {

struct IniFixture : ::testing::Test {
    testing::TempFolder temp;
    const std::string folder = temp.Path();
    const std::string file = temp.File("info.bw");

    void Put(const std::string& bytes) { testing::WriteBytes(file, bytes); }
    std::string Bytes(const std::string& path) { return testing::ReadBytes(path); }
    std::string Bytes() { return Bytes(file); }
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

// What the folder holds besides the file itself: a rewrite must leave nothing behind.
std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Clears the fault however the test ends.
struct RewriteFaultGuard {
    explicit RewriteFaultGuard(std::function<bool(RewriteStep)> fault) { SetRewriteFault(std::move(fault)); }
    ~RewriteFaultGuard() { SetRewriteFault({}); }
};

TEST_F(IniFixture, AWriteThatFailsAtAnyStepLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old = "[juNum:1]\r\nname( 0 )=a\r\n; kept as it is\r\ncount( 0 )=2";
    const ProfileEntry entries[] = {{"name( 0 )", "b"}, {"count( 9 )", "1"}};
    using enum RewriteStep;
    const std::vector<RewriteStep> rewrite = {Create, Write, Sync, Rename};
    // A section the file lacks is appended: opened, written (half of it, when the write fails)
    // and synced, then cut back to the old length.
    const std::vector<RewriteStep> append = {Create, Write, Sync};
    struct Edit {
        const char* name;
        std::function<bool(const std::string&)> run;
        std::vector<RewriteStep> steps;
    };
    const Edit edits[] = {
        {"write a key", [](const std::string& f) { return WriteProfileString(f, "juNum:1", "name( 0 )", "b"); }, rewrite},
        {"write a new section", [&](const std::string& f) { return bool(WriteProfileStrings(f, "juNum:2", entries)); }, append},
        {"write a section held already", [&](const std::string& f) { return bool(WriteProfileStrings(f, "juNum:1", entries)); },
         rewrite},
        {"delete a key", [](const std::string& f) { return DeleteProfileKey(f, "juNum:1", "name( 0 )"); }, rewrite},
        {"delete a section", [](const std::string& f) { return DeleteProfileSection(f, "juNum:1"); }, rewrite},
    };
    const std::pair<const char*, RewriteStep> steps[] = {{"create", Create}, {"write", Write}, {"sync", Sync}, {"rename", Rename}};
    for (const auto& [step_name, step] : steps) {
        RewriteFaultGuard fault([failing = step](RewriteStep at) { return at == failing; });
        for (const Edit& edit : edits) {
            if (std::find(edit.steps.begin(), edit.steps.end(), step) == edit.steps.end()) continue;
            SCOPED_TRACE(std::string(edit.name) + ", failing at " + step_name);
            Put(old);
            EXPECT_FALSE(edit.run(file));
            EXPECT_EQ(Bytes(), old);
            EXPECT_EQ(FolderNames(folder), std::set<std::string>{"info.bw"});
        }
        SCOPED_TRACE(std::string("no file yet, failing at ") + step_name);
        std::filesystem::remove(file);
        EXPECT_FALSE(WriteProfileString(file, "juNum:1", "name( 0 )", "b"));
        EXPECT_FALSE(WriteProfileStrings(file, "juNum:1", entries));
        EXPECT_TRUE(FolderNames(folder).empty());
    }

    // With the fault gone the same writes go through and leave only the file.
    Put(old);
    const ProfileWrite written = WriteProfileStrings(file, "juNum:2", entries);
    EXPECT_TRUE(written);
    EXPECT_EQ(written.old_file, FileStatus::Read);
    EXPECT_EQ(written.problem, "");
    EXPECT_EQ(Bytes(), old + "\r\n[juNum:2]\r\nname( 0 )=b\r\ncount( 9 )=1\r\n");
    EXPECT_EQ(FolderNames(folder), std::set<std::string>{"info.bw"});
}

// New sections written one after another go on the end as the first did, without the file read
// again; but a file that anyone else changed meanwhile, grown in place or replaced under its
// name by one of the same size, is read again, so that a section it now holds is set rather
// than added twice.
TEST_F(IniFixture, NewSectionsInARowAreAppendedAndAFileChangedMeanwhileIsReadAgain) {
    const ProfileEntry entries[] = {{"x", "1"}};
    Put("[a]\r\nk=v\r\n");
    ASSERT_TRUE(WriteProfileStrings(file, "b", entries));
    ASSERT_TRUE(WriteProfileStrings(file, "c", entries));
    EXPECT_EQ(Bytes(), "[a]\r\nk=v\r\n[b]\r\nx=1\r\n[c]\r\nx=1\r\n");

    // Replaced as an editor saves, through a new file renamed over it, with the same size.
    const std::string replaced = "[a]\r\nk=v\r\n[b]\r\nx=1\r\n[E]\r\nx=0\r\n";
    testing::WriteBytes(temp.File("replacement"), replaced);
    std::filesystem::rename(temp.File("replacement"), file);
    ASSERT_TRUE(WriteProfileStrings(file, "e", entries));
    EXPECT_EQ(Bytes(), "[a]\r\nk=v\r\n[b]\r\nx=1\r\n[E]\r\nx=1\r\n");

    // Grown in place after an append.
    ASSERT_TRUE(WriteProfileStrings(file, "f", entries));
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << "[g]\r\nx=0\r\n";
    }
    ASSERT_TRUE(WriteProfileStrings(file, "g", entries));
    ASSERT_TRUE(WriteProfileStrings(file, "h", entries));
    EXPECT_EQ(Bytes(), "[a]\r\nk=v\r\n[b]\r\nx=1\r\n[E]\r\nx=1\r\n[f]\r\nx=1\r\n[g]\r\nx=1\r\n[h]\r\nx=1\r\n");
}

// An append may take the file past the cap; the next write refuses it as a read would, however
// it was left.
TEST_F(IniFixture, AFileAnAppendTookPastTheCapIsRefusedByTheNextWrite) {
    std::string near_cap = "[a]\nk=v\n";
    near_cap.append(ProfileFileCap - near_cap.size() - 20, ';').append("\n");
    Put(near_cap);
    const ProfileEntry entries[] = {{"x", std::string(100, '1')}};
    ASSERT_TRUE(WriteProfileStrings(file, "b", entries));
    const std::string past_cap = Bytes();
    ASSERT_GT(past_cap.size(), ProfileFileCap);
    const ProfileWrite refused = WriteProfileStrings(file, "c", entries);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.old_file, FileStatus::TooLarge);
    EXPECT_EQ(Bytes(), past_cap);
}

// A write the system refuses part of the way, as a full disk does: a file-size limit stops
// the write of the new bytes, and the result says why.
TEST_F(IniFixture, AWriteCutShortByTheSystemLeavesTheOldFileWholeAndSaysWhy) {
    const std::string old = "[juNum:1]\r\nname( 0 )=a\r\n";
    const std::vector<ProfileEntry> entries = {{"name( 0 )", std::string(4000, 'b')}};
    for (const char* section : {"juNum:2", "juNum:1"}) {
        SCOPED_TRACE(section);
        Put(old);
        ProfileWrite written;
        {
            testing::FileSizeLimit limit(old.size() + 100);
            written = WriteProfileStrings(file, section, entries);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(written.old_file, FileStatus::Read);
        EXPECT_EQ(written.problem, "cannot be written: File too large");
        EXPECT_EQ(Bytes(), old);
        EXPECT_EQ(FolderNames(folder), std::set<std::string>{"info.bw"});
    }
}

// Whatever else stands under the file's name is read as empty at once and never replaced.
TEST_F(IniFixture, AnythingButARegularFileWithinTheCapReadsAsEmptyAndIsLeftAlone) {
    std::string over_cap = "[s]\nk=v\n";
    over_cap.resize(ProfileFileCap + 1, ';');
    std::vector<testing::HostileFile> files = testing::HostileFiles();
    std::erase_if(files, [](const testing::HostileFile& f) { return f.kind == testing::HostileKind::Junk; });
    files.push_back({"a real file one byte over the cap", testing::HostileKind::Junk,
                     [&](const std::string& p) { testing::WriteBytes(p, over_cap); }});
    const ProfileEntry entries[] = {{"k", "new"}};
    int made = 0;
    for (const testing::HostileFile& hostile : files) {
        SCOPED_TRACE(hostile.name);
        const std::string path = temp.File("hostile" + std::to_string(++made));
        hostile.make(path);
        const FileContents expected = ReadFileContents(path, ProfileFileCap);
        ASSERT_NE(expected.status, FileStatus::Read);
        testing::Deadline deadline(hostile.name, testing::HostileFileSeconds);
        const ProfileFile read = ProfileFile::Read(path);
        EXPECT_EQ(read.status(), expected.status);
        EXPECT_EQ(read.problem(), expected.problem);
        EXPECT_EQ(read.Get("s", "k"), "");
        EXPECT_EQ(GetProfileString(path, "s", "k"), "");
        EXPECT_FALSE(WriteProfileString(path, "s", "k", "new"));
        const ProfileWrite written = WriteProfileStrings(path, "s", entries);
        EXPECT_FALSE(written);
        EXPECT_EQ(written.old_file, expected.status);
        EXPECT_EQ(written.problem, expected.problem);
        EXPECT_TRUE(DeleteProfileKey(path, "s", "k"));
        EXPECT_TRUE(DeleteProfileSection(path, "s"));
        if (hostile.kind == testing::HostileKind::Junk)
            EXPECT_EQ(Bytes(path), over_cap);
        else
            EXPECT_TRUE(testing::StillThere(hostile, path));
    }
}

// A file of binary junk is read as the few lines it happens to hold; a new section goes after
// it, every byte before kept.
TEST_F(IniFixture, BinaryJunkIsReadAsTheLinesItHoldsAndKeptWhenASectionIsAdded) {
    const std::string junk = testing::JunkBytes();
    Put(junk);
    {
        testing::Deadline deadline("binary junk", testing::HostileFileSeconds);
        EXPECT_EQ(Get("juNum:1", "name( 0 )"), "");
        const ProfileEntry entries[] = {{"name( 0 )", "a"}};
        ASSERT_TRUE(WriteProfileStrings(file, "juNum:1", entries));
    }
    const std::string bytes = Bytes();
    EXPECT_EQ(bytes.substr(0, junk.size()), junk);
    EXPECT_EQ(Get("juNum:1", "name( 0 )"), "a");
}

TEST_F(IniFixture, ARewriteKeepsTheFilesPermissions) {
    Put("[s]\nk=1\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    ASSERT_TRUE(WriteProfileString(file, "s", "k", "2"));
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    EXPECT_EQ(Bytes(), "[s]\nk=2\n");
}

TEST_F(IniFixture, ASectionWrittenAtOnceLeavesTheFileThatKeyByKeyWritesLeave) {
    // Keys that are there, keys that are new, one key twice, names in another case, a section
    // that the file holds twice, and lines the engine does not understand.
    const std::string before = Utf8ToGbk(
        "[juNum:1]\r\nname( 0 )=甲\r\na line without an equals sign\r\ncount( 0 )=1\r\n\r\n"
        "[juNum:2]\r\nname( 0 )=乙\r\n[JUNUM:1]\r\ncount( 1 )=3\r\n");
    const std::vector<ProfileEntry> entries = {
        {"name( 0 )", Utf8ToGbk("丙")},    {"count( 0 )", "2"},           {"count( 0 )( 0 )", Utf8ToGbk("      黄  庄")},
        {"COUNT( 1 )", "4"},               {"count( 0 )( 1 )", "line\r\nbreak"}, {"count( 0 )", "5"},
        {"count( 0 ) IDColor", "255"},
    };
    struct Case {
        const char* name;
        std::string file_before;  // empty: no file
        std::string section;
    };
    const Case cases[] = {
        {"no file yet", "", "juNum:1"},
        {"a new section at the end", before, "juNum:3"},
        {"a section in the middle, held twice", before, "juNum:1"},
        {"a section named in another case", before, "juNum:2"},
        {"a file with plain line feeds", "[juNum:1]\nname( 0 )=x\n\n[juNum:2]\ny=1", "juNum:1"},
    };
    const std::string one_by_one = temp.File("one-by-one.bw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        std::filesystem::remove(one_by_one);
        if (!c.file_before.empty()) {
            Put(c.file_before);
            testing::WriteBytes(one_by_one, c.file_before);
        }
        for (const ProfileEntry& e : entries) ASSERT_TRUE(WriteProfileString(one_by_one, c.section, e.key, e.value));
        ASSERT_TRUE(WriteProfileStrings(file, c.section, entries));
        EXPECT_EQ(Bytes(), testing::ReadBytes(one_by_one));
    }

    // Nothing to write creates no file.
    std::filesystem::remove(file);
    EXPECT_TRUE(WriteProfileStrings(file, "juNum:1", {}));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace hovk
