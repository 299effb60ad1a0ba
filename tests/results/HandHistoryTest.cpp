// The history file and the history window: a hand's result window written as a section and
// read back, values from the file that cannot be trusted, a write that fails, what an earlier
// run left beside the program, and the window's layout and rows.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/PictureResources.h"
#include "platform/FileContents.h"
#include "platform/ProfileStrings.h"
#include "platform/Text.h"
#include "results/HandHistory.h"
#include "results/ResultWindows.h"
#include "support/ClientTest.h"
#include "support/HandHistoryFiles.h"
#include "support/HostileFiles.h"

namespace hovk {
namespace {

using Lines = std::vector<std::string>;

// A save takes names and portrait numbers from ResultSeats but lines and colours from the result
// window, while a load writes all of them into the window. Tests therefore fill both sources,
// save, spoil the window and load, so that what they then find can only come from the file.
class HandHistoryTest : public test::ClientTest {
protected:
    HandHistoryTest() { BuildPictureTables(client_); }
    // The fault is set through a free function and not on the client, so a test that ends early on
    // a failed assertion would hand it on to the next test if it were not cleared here.
    ~HandHistoryTest() override { SetRewriteFault({}); }

    ScoreForm& score() { return Score(client_); }
    std::string FileBytes() { return testing::ReadBytes(HistoryFilePath(client_)); }
    // The file is in GBK while the literals here are UTF-8, so the text is converted on the way
    // in. FileBytes returns the raw bytes and leaves any conversion to the caller.
    void PutFile(const std::string& utf8) { testing::WriteBytes(HistoryFilePath(client_), Utf8ToGbk(utf8)); }

    // AddItem appends, so the list is cleared first; an empty set of lines thus leaves an empty
    // list.
    void SetList(int k, const Lines& lines) {
        score().State(k).Clear();
        for (const std::string& line : lines) score().State(k).AddItem(line);
    }
    // A window whose every list, name and colour differs from what any section holds.
    void Scramble() {
        for (int k = 0; k < 8; ++k) SetList(k, {"old " + std::to_string(k), "old"});
        for (int i = 0; i < 4; ++i) {
            score().ID[i].SetCaption("old name");
            score().ID[i].SetForeColor(RGB(1, 2, 3));
            score().State(i).SetForeColor(RGB(4, 5, 6));
        }
    }
    // Follows the same numbering as the stored PicIndex values, so Avatar(19) is the picture that
    // a seat with PicIndex 19 should show.
    Picture Avatar(int index) { return ResourcePicture(PictureId(state().AvatarPictures[index])); }
};

TEST_F(HandHistoryTest, AHandSavedAndLoadedComesBackAsTheFileReturnsItsLines) {
    const std::string names[] = {"玩家甲", "Lee", "张 三", "丁"};
    for (int i = 0; i < 4; ++i) {
        // The portrait number is kept as text. The seats get 0, 5, 10 and 15, so a portrait loaded
        // for the wrong seat is noticed.
        state().ResultSeats[i] = {names[i], std::to_string(i * 5)};
        score().ID[i].SetCaption(names[i]);
        score().ID[i].SetForeColor(RGB(255, 0, 0));
        // 16777215 is white, the highest colour value there is, so seat 2 checks the upper end of
        // the accepted range and the others its lower end.
        score().State(i).SetForeColor(i == 2 ? 16777215 : 0);
    }
    // The lines cover the ways blanks can occur: inside a text, at its end, alone once and alone
    // several times. List 1 adds leading blanks and an empty line, and list 2 has no lines at all.
    SetList(0, {"房间底金:  100", "初始金币： 2000", " ", "庄家", "穷和    ", "吃炮", "      ", "  ",
                std::string(26, '-')});
    SetList(1, {"      黄  庄", "", "   leading and trailing   "});
    SetList(2, {});
    SetList(3, {"最终分：-50金币"});
    for (int k = 4; k < 8; ++k) SetList(k, {"最终分：" + std::to_string(k) + "金条"});
    SaveRoundHistory(client_, 1);

    // Without this the window would still hold the very values that were saved, and a load that
    // did nothing would pass.
    Scramble();
    LoadRoundHistory(client_, 1);

    // Blanks around a line do not come back; a line of nothing but blanks becomes one blank.
    const Lines expected[] = {
        {"房间底金:  100", "初始金币： 2000", " ", "庄家", "穷和", "吃炮", " ", " ", std::string(26, '-')},
        {"黄  庄", " ", "leading and trailing"},
        {},
        {"最终分：-50金币"},
        {"最终分：4金条"}, {"最终分：5金条"}, {"最终分：6金条"}, {"最终分：7金条"},
    };
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("list " + std::to_string(k));
        EXPECT_EQ(score().State(k).Items(), expected[k]);
    }
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("seat " + std::to_string(i));
        EXPECT_EQ(score().ID[i].Caption(), names[i]);
        EXPECT_EQ(score().ID[i].ForeColor(), RGB(255, 0, 0));
        EXPECT_EQ(score().State(i).ForeColor(), i == 2 ? 16777215u : 0u);
        EXPECT_EQ(score().Tou[i].GetPicture(), Avatar(i * 5));
    }
}

TEST_F(HandHistoryTest, ASectionIsWrittenKeyByKeyInGbk) {
    // The numbers run down from 19 to 16, so each differs from its seat's index. Seat 2's is
    // emptied further down, which must give a key with nothing after the equals sign and not a
    // missing key.
    for (int i = 0; i < 4; ++i) state().ResultSeats[i] = {"玩家" + std::to_string(i), std::to_string(19 - i)};
    SetList(0, {"      黄  庄"});
    SetList(4, {"最终分：0金币"});
    for (int k : {1, 2, 3, 5, 6, 7}) SetList(k, {});
    score().ID[1].SetForeColor(255);
    // Red is the low byte of a colour, so this one is stored as 128 * 256 + 255 * 65536 =
    // 16744448.
    score().State(3).SetForeColor(RGB(0, 128, 255));
    state().ResultSeats[2].PicIndex = "";

    SaveRoundHistory(client_, 12);

    const std::string expected =
        "[juNum:12]\r\n"
        "name( 0 )=玩家0\r\nPicIndex( 0 )=19\r\nname( 1 )=玩家1\r\nPicIndex( 1 )=18\r\n"
        "name( 2 )=玩家2\r\nPicIndex( 2 )=\r\nname( 3 )=玩家3\r\nPicIndex( 3 )=16\r\n"
        "count( 0 )=1\r\ncount( 0 )( 0 )=      黄  庄\r\ncount( 1 )=0\r\ncount( 2 )=0\r\ncount( 3 )=0\r\n"
        "count( 4 )=1\r\ncount( 4 )( 0 )=最终分：0金币\r\ncount( 5 )=0\r\ncount( 6 )=0\r\ncount( 7 )=0\r\n"
        // Names keep the window's light yellow until a display colours them.
        "count( 0 ) IDColor=8454143\r\ncount( 1 ) IDColor=255\r\ncount( 2 ) IDColor=8454143\r\n"
        "count( 3 ) IDColor=8454143\r\n"
        "count( 0 ) ForeColor=0\r\ncount( 1 ) ForeColor=0\r\ncount( 2 ) ForeColor=0\r\n"
        "count( 3 ) ForeColor=16744448\r\n";
    // The comparison is byte for byte, so the order of the keys, the blanks inside their names,
    // the line ends and the encoding are all part of the format.
    EXPECT_EQ(FileBytes(), Utf8ToGbk(expected));
}

TEST_F(HandHistoryTest, ASectionWithoutTheFifthCountLoadsTheLongListsOnly) {
    // List 2 claims two lines but stores only its second, so the first has to come back as one
    // blank. "count( 4 )" itself is left out, although a line of that list and two colours follow.
    PutFile("[juNum:3]\r\nname( 0 )=甲\r\nPicIndex( 0 )=1\r\n"
            "count( 0 )=1\r\ncount( 0 )( 0 )=a\r\ncount( 1 )=0\r\ncount( 2 )=2\r\ncount( 2 )( 1 )=c\r\n"
            "count( 3 )=1\r\ncount( 3 )( 0 )=d\r\n"
            "count( 4 )( 0 )=never read\r\ncount( 0 ) IDColor=65280\r\ncount( 0 ) ForeColor=65280\r\n");
    Scramble();
    LoadRoundHistory(client_, 3);

    EXPECT_EQ(score().State(0).Items(), Lines{"a"});
    EXPECT_EQ(score().State(1).Items(), Lines{});
    EXPECT_EQ(score().State(2).Items(), (Lines{" ", "c"}));
    EXPECT_EQ(score().State(3).Items(), Lines{"d"});
    // The missing fifth count ends the load there: the four short lists keep what they held, and
    // the stored 65280, which is green, reaches neither a name nor a list.
    for (int k = 4; k < 8; ++k) EXPECT_EQ(score().State(k).Items(), (Lines{"old " + std::to_string(k), "old"}));
    // The names and the colours every load sets, but not the stored colours after the lists.
    EXPECT_EQ(score().ID[0].Caption(), "甲");
    EXPECT_EQ(score().ID[1].Caption(), "");
    EXPECT_EQ(score().Tou[0].GetPicture(), Avatar(1));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(score().ID[i].ForeColor(), RGB(255, 0, 0));
        EXPECT_EQ(score().State(i).ForeColor(), RGB(0, 0, 0));
    }
}

TEST_F(HandHistoryTest, AStoredListTakesItsOwnLengthWhateverTheWindowHeld) {
    struct Case {
        const char* name;
        int lines_before;
        // The count is given as text because it is put into the file as it stands, including forms
        // that are no whole number.
        std::string count;
        int lines_after;
    };
    // The number at the start of the text counts, cut to a whole one and held between 0 and 1000.
    // "3 lines" gives 3, "2.9" gives 2, and "1e9" is read as an exponent and then capped at 1000.
    const Case cases[] = {
        {"shorter", 5, "2", 2},
        {"longer", 1, "4", 4},
        {"a fraction is rounded down", 0, "2.9", 2},
        {"a leading number", 0, "3 lines", 3},
        {"no number", 3, "abc", 0},
        {"negative", 3, "-4", 0},
        {"beyond any result", 0, "5000", 1000},
        {"an exponent", 0, "1e9", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutFile("[juNum:1]\r\ncount( 0 )=" + c.count + "\r\ncount( 0 )( 0 )=first\r\ncount( 0 )( 2 )=third\r\n");
        Lines before;
        for (int j = 0; j < c.lines_before; ++j) before.push_back("line " + std::to_string(j));
        SetList(0, before);
        LoadRoundHistory(client_, 1);
        // The expected list starts as blanks only, one for each counted line, and then gets the
        // stored lines that lie within the count. A count of 4 gives "first", a blank, "third" and
        // a blank.
        Lines expected(static_cast<size_t>(c.lines_after), " ");
        if (c.lines_after > 0) expected[0] = "first";
        if (c.lines_after > 2) expected[2] = "third";
        EXPECT_EQ(score().State(0).Items(), expected);
    }
}

TEST_F(HandHistoryTest, AFileFromAnEarlierRunIsOverwrittenKeyByKey) {
    PutFile("[juNum:1]\r\nname( 0 )=旧\r\ncount( 0 )=3\r\ncount( 0 )( 0 )=old 0\r\ncount( 0 )( 1 )=old 1\r\n"
            "count( 0 )( 2 )=old 2\r\n[juNum:2]\r\nname( 0 )=second\r\n");
    state().ResultSeats[0].Name = "新";
    SetList(0, {"new 0"});
    SaveRoundHistory(client_, 1);

    Scramble();
    LoadRoundHistory(client_, 1);
    EXPECT_EQ(score().ID[0].Caption(), "新");
    EXPECT_EQ(score().State(0).Items(), Lines{"new 0"});
    // The lines beyond the new count stay in the file, unread; the other hand is untouched.
    const std::string bytes = GbkToUtf8(FileBytes());
    EXPECT_NE(bytes.find("count( 0 )( 2 )=old 2\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("[juNum:2]\r\nname( 0 )=second\r\n"), std::string::npos);
    LoadRoundHistory(client_, 2);
    EXPECT_EQ(score().ID[0].Caption(), "second");
}

TEST_F(HandHistoryTest, StoredColoursAndPortraitsAreCheckedBeforeUse) {
    // Colours are read seat by seat: a value that is no number takes the number read last, a
    // number outside the colours leaves the colour as the load set it (red names, black lists).
    PutFile("[juNum:1]\r\n"
            "PicIndex( 0 )=19\r\nPicIndex( 1 )=20\r\nPicIndex( 2 )=abc\r\nPicIndex( 3 )=-1\r\n"
            "count( 0 )=0\r\ncount( 1 )=0\r\ncount( 2 )=0\r\ncount( 3 )=0\r\ncount( 4 )=0\r\ncount( 5 )=0\r\n"
            "count( 6 )=0\r\ncount( 7 )=0\r\n"
            "count( 0 ) IDColor=255\r\ncount( 1 ) IDColor=red\r\ncount( 2 ) IDColor=16777216\r\n"
            "count( 3 ) IDColor=nan\r\n"
            "count( 0 ) ForeColor=1e3\r\ncount( 1 ) ForeColor=2.5\r\ncount( 2 ) ForeColor=\r\n"
            "count( 3 ) ForeColor=0x10\r\n");
    // Portrait 7 is none of the stored numbers. A seat that still shows it after the load was left
    // alone, which is what 20, "abc" and -1 must lead to, while 19 is accepted.
    const Picture marker = Avatar(7);
    for (int i = 0; i < 4; ++i) score().Tou[i].SetPicture(marker);
    LoadRoundHistory(client_, 1);

    struct Expected {
        Color id;
        Color list;
        Picture portrait;
    };
    // Seat 1's name takes the 255 read for seat 0's name, not the 1000 read for seat 0's list. The
    // lists of seats 2 and 3 have no number of their own and take the 2 from seat 1.
    const Expected expected[] = {
        {255, 1000, Avatar(19)},
        {255, 2, marker},          // "2.5" rounds to the even 2
        {RGB(255, 0, 0), 2, marker},
        {RGB(255, 0, 0), 2, marker},  // "nan" and "0x10" are no numbers: the 16777216 read last
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("seat " + std::to_string(i));
        EXPECT_EQ(score().ID[i].ForeColor(), expected[i].id);
        EXPECT_EQ(score().State(i).ForeColor(), expected[i].list);
        EXPECT_EQ(score().Tou[i].GetPicture(), expected[i].portrait);
    }
}

// A save the system refuses, as a lost device, a full disk or a file the user may not write
// would: the old file stays byte for byte, nothing else is left beside it, and one line says
// which hand is left out and why.
TEST_F(HandHistoryTest, AFailedSaveLeavesTheOldFileWholeAndSaysSoOnce) {
    state().ResultSeats[0].Name = "甲";
    SetList(0, {"first hand"});
    SaveRoundHistory(client_, 1);
    // This one-hand file is the yardstick for all cases: it is written back before each of them
    // and must be found unchanged after each.
    const std::string before = FileBytes();
    const std::string path = HistoryFilePath(client_);

    struct Case {
        const char* name;
        int16_t hand;  // 2 is appended; 1, saved already, is rewritten
        // The step of the rewrite that is made to fail. It is empty for the cases where the size
        // limit causes the failure instead, and an empty value equals no step, so the fault
        // function then lets every step pass.
        std::optional<RewriteStep> fault;
        bool disk_full;
        const char* reason;
    };
    const Case cases[] = {
        {"the file cannot be opened for writing", 2, RewriteStep::Create, false, "Input/output error"},
        {"the device fails half-way through the new hand", 2, RewriteStep::Write, false, "Input/output error"},
        {"the new hand never reaches the disk", 2, RewriteStep::Sync, false, "Input/output error"},
        {"the rewritten file cannot take the old one's place", 1, RewriteStep::Rename, false, "Input/output error"},
        {"the disk fills up during the new hand", 2, std::nullopt, true, "File too large"},
        {"the disk fills up during a rewrite", 1, std::nullopt, true, "File too large"},
    };
    // At 2000 characters the hand is far larger than the 200 bytes that the size limit leaves
    // free, so the limit is hit while the hand is being written, in the append and in the rewrite.
    SetList(0, {std::string(2000, 'x')});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteBytes(path, before);
        // The function holds a reference to the current case, so it must be taken out again before
        // the loop moves on.
        SetRewriteFault([&c](RewriteStep step) { return c.fault == step; });
        std::optional<testing::FileSizeLimit> disk_full;
        if (c.disk_full) disk_full.emplace(before.size() + 200);
        ::testing::internal::CaptureStderr();
        SaveRoundHistory(client_, c.hand);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // The limit and the fault are lifted before the checks, so that nothing after the save
        // under test is still subject to them.
        disk_full.reset();
        SetRewriteFault({});
        EXPECT_EQ(said, "hovk: hand " + std::to_string(c.hand) + " is not saved in the history: " + path +
                            " cannot be written: " + c.reason + "\n");
        EXPECT_EQ(FileBytes(), before);
        // The search looks for the name anywhere in the entry, so it finds a temporary with a dot
        // in front as well as a copy set aside under a number.
        for (const auto& entry : std::filesystem::directory_iterator(platform_.program_folder))
            EXPECT_EQ(entry.path().filename().string().find("info.bw."), std::string::npos) << entry.path();
    }

    // The same hand goes in once writes work again, and nothing is said.
    SetList(0, {"second hand"});
    ::testing::internal::CaptureStderr();
    SaveRoundHistory(client_, 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    Scramble();
    LoadRoundHistory(client_, 2);
    EXPECT_EQ(score().State(0).Items(), Lines{"second hand"});
    // Two of the cases tried to replace hand 1 with the long line. That its old text still loads
    // shows that a failed rewrite left nothing of the new one behind.
    LoadRoundHistory(client_, 1);
    EXPECT_EQ(score().State(0).Items(), Lines{"first hand"});
}

// Whatever stands at the history's name, the end of a hand neither hangs nor ends the client:
// what is no regular file is left alone and the hand out of it; a file over the cap, or a link
// to nothing that the new file would replace, is kept whole under another name and a new
// history begins; anything else gets the hand after what it holds.
TEST_F(HandHistoryTest, WhateverStandsAtTheHistorysNameTheHandEndsAndNothingIsLost) {
    const std::string path = HistoryFilePath(client_);
    testing::FillResultWindowAsAWonHand(client_);
    SaveRoundHistory(client_, 1);
    const std::string one_hand = FileBytes();
    // The division rounds down, so one more hand takes the file past the cap: with a cap of 1000
    // and a hand of 300 bytes, 3 + 1 hands make 1200. The assertion guards the sum in case the
    // copies differ in size.
    const std::string over_cap = testing::HistoryOfHands(one_hand, static_cast<int>(ProfileFileCap / one_hand.size()) + 1);
    ASSERT_GT(over_cap.size(), ProfileFileCap);
    // Nine tenths of the hands that fit leave room for one more, so the save still finds the file
    // within the cap and can append to it.
    const std::string within_cap = testing::HistoryOfHands(one_hand, static_cast<int>(ProfileFileCap / one_hand.size() * 9 / 10));
    ASSERT_LT(within_cap.size(), ProfileFileCap);
    std::filesystem::remove(path);

    enum class Outcome { LeftAlone, SetAside, Added };
    struct Row {
        testing::HostileFile file;
        Outcome outcome;
    };
    std::vector<Row> rows;
    for (const testing::HostileFile& file : testing::HostileFiles()) {
        // Only these two kinds are regular files. The sparse one is expected to be set aside and
        // the junk one to be kept and added to; for the rest the save must not touch what it
        // finds.
        const bool regular = file.kind == testing::HostileKind::Sparse || file.kind == testing::HostileKind::Junk;
        rows.push_back({file, file.kind == testing::HostileKind::Sparse ? Outcome::SetAside
                              : regular                                 ? Outcome::Added
                                                                        : Outcome::LeftAlone});
    }
    // The inner function is kept in the row and called much later, so it holds its own copy of the
    // bytes; the outer parameter is a reference that it must not rely on by then.
    const auto real = [](const std::string& bytes) { return [bytes](const std::string& p) { testing::WriteBytes(p, bytes); }; };
    // It is marked as junk although its content is real, because that kind leads to the
    // byte-for-byte comparison with over_cap further down. No other junk row is set aside.
    rows.push_back({{"a real history over the cap", testing::HostileKind::Junk, real(over_cap)}, Outcome::SetAside});
    rows.push_back({{"a real history near the cap", testing::HostileKind::Junk, real(within_cap)}, Outcome::Added});
    rows.push_back({testing::LinkToNothing(), Outcome::SetAside});

    const int16_t hand = 9001;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file.name);
        // The row before may have left a directory, a link or a copy set aside, so both names are
        // cleared of whatever stands there, including what a directory contains.
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(path + ".1");
        row.file.make(path);
        testing::FillResultWindowAsAWonHand(client_);
        // The bytes are read only where the hand will be added. All those rows have regular files;
        // reading some of the others could block or bring in a huge amount of data.
        const std::string old_bytes = row.outcome == Outcome::Added ? FileBytes() : "";
        std::string said;
        {
            // The deadline covers the save and both loads, since any of them could wait for ever
            // on something that is not a regular file.
            testing::Deadline deadline(row.file.name, testing::HostileFileSeconds);
            ::testing::internal::CaptureStderr();
            SaveRoundHistory(client_, hand);
            said = ::testing::internal::GetCapturedStderr();
            LoadRoundHistory(client_, 1);
            // The load of hand 1 only has to return; what it brought is wiped here, so the -100
            // checked later can come from hand 9001 alone.
            Scramble();
            LoadRoundHistory(client_, hand);
        }
        // The test reads the same file under the same cap to learn the wording of the refusal, so
        // the expected message follows the reader's own text. A file that was set aside has to be
        // read under its new name.
        const FileContents refused = ReadFileContents(row.outcome == Outcome::SetAside ? path + ".1" : path, ProfileFileCap);
        const bool link = row.file.kind == testing::HostileKind::LinkToNothing;
        switch (row.outcome) {
            case Outcome::LeftAlone:
                EXPECT_EQ(said, "hovk: hand 9001 is not saved in the history: " + path + " " + refused.problem + "\n");
                EXPECT_TRUE(testing::StillThere(row.file, path));
                break;
            case Outcome::SetAside:
                EXPECT_EQ(said, "hovk: the hand history " + path + " " + (link ? "is a link to nothing" : refused.problem) +
                                    ": it is kept as " + path + ".1, and a new history begins\n");
                if (row.file.kind == testing::HostileKind::Junk)
                    EXPECT_EQ(testing::ReadBytes(path + ".1"), over_cap);
                else
                    EXPECT_TRUE(testing::StillThere(row.file, path + ".1"));
                EXPECT_EQ(FileBytes().find("[juNum:"), 0u);
                EXPECT_EQ(FileBytes().find("[juNum:", 1), std::string::npos) << "the new history holds this hand alone";
                EXPECT_EQ(score().State(4).Items(), Lines{"最终分：-100金币"});
                break;
            case Outcome::Added:
                EXPECT_EQ(said, "");
                // The old content must be an unbroken beginning of the new file: the hand comes
                // after it, and nothing before it is rewritten or tidied.
                EXPECT_EQ(FileBytes().substr(0, old_bytes.size()), old_bytes);
                EXPECT_EQ(score().State(4).Items(), Lines{"最终分：-100金币"});
                break;
        }
    }
}

// A history that an earlier run left beside the program (the run was killed, or its leave could
// not delete the file) is kept whole under the next free name when the next run starts, so the
// new login's hands are never mixed into it; so is a link to nothing, which the first save would
// replace. What is no regular file is left alone. A history that cannot be moved (a read-only
// folder, every name up to info.bw.999 taken) stays byte for byte, with the reason said: the
// login neither writes its hands into it, each said once, nor reads them from it nor deletes it.
TEST_F(HandHistoryTest, AtStartUpAHistoryLeftByAnEarlierRunIsSetAsideWholeAndTheLoginBeginsAnew) {
    testing::FillResultWindowAsAWonHand(client_);
    SaveRoundHistory(client_, 1);
    const std::string earlier = testing::HistoryOfHands(FileBytes(), 3);

    enum class Outcome { SetAside, Stays, LeftAlone };
    struct Row {
        testing::HostileFile file;
        Outcome outcome;
        // The numbers need not be in a row. A gap matters, because the copy has to go to the
        // lowest free one.
        std::vector<int> set_aside_before;  // info.bw.N already taken
        bool read_only_folder = false;
        bool earlier_history = false;  // the three hands
    };
    const auto history = [&earlier](const std::string& p) { testing::WriteBytes(p, earlier); };
    const testing::HostileFile three_hands{"three hands of a killed run", testing::HostileKind::Junk, history};
    // The numbers 1 to 999 are all taken, which leaves start-up without a name to move the file
    // to.
    std::vector<int> every_name(999);
    std::iota(every_name.begin(), every_name.end(), 1);
    // With 1 and 2 taken the file goes to 3, but with only 2 taken it goes to 1. A free name is
    // found by counting up from 1, not by going past the highest in use.
    std::vector<Row> rows = {
        {three_hands, Outcome::SetAside, {}, false, true},
        {three_hands, Outcome::SetAside, {1, 2}, false, true},
        {three_hands, Outcome::SetAside, {2}, false, true},
        {three_hands, Outcome::Stays, {}, true, true},
        {three_hands, Outcome::Stays, every_name, false, true},
        {testing::LinkToNothing(), Outcome::SetAside, {}},
    };
    for (const testing::HostileFile& file : testing::HostileFiles()) {
        // At start-up every regular file is set aside, junk included, although a save in a running
        // login would add to that same junk. Content plays no part in the decision.
        const bool regular = file.kind == testing::HostileKind::Sparse || file.kind == testing::HostileKind::Junk;
        rows.push_back({file, regular ? Outcome::SetAside : Outcome::LeftAlone, {}});
    }

    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file.name) + ", " + std::to_string(row.set_aside_before.size()) +
                     " set aside before" + (row.read_only_folder ? ", in a read-only folder" : ""));
        // Each row needs a client that has not started yet and a folder of its own, because
        // setting aside happens once, during the start.
        test::FreshClient next;
        testing::TempFolder program;
        next.platform.program_folder = program.Path();
        const std::string path = HistoryFilePath(next.client);
        row.file.make(path);
        for (int n : row.set_aside_before)
            testing::WriteBytes(path + "." + std::to_string(n), "hands of run " + std::to_string(n));
        // Works out the expected name apart from the client's own search. When all 999 are taken
        // it arrives at 1000, a name that must then not appear.
        int aside = 1;
        while (std::find(row.set_aside_before.begin(), row.set_aside_before.end(), aside) != row.set_aside_before.end()) ++aside;
        const std::string aside_path = path + "." + std::to_string(aside);

        // The folder is closed only after the history and the taken names are in it. The assertion
        // makes sure that the closing took effect, without which the row would test an ordinary
        // start.
        std::optional<testing::ReadOnlyFolder> read_only;
        if (row.read_only_folder) {
            read_only.emplace(program.Path());
            ASSERT_TRUE(read_only->Holds());
        }
        ::testing::internal::CaptureStderr();
        const std::optional<std::string> ended = next.Start(DirectLine(test::RefusingPort()));
        const std::string said = ::testing::internal::GetCapturedStderr();
        read_only.reset();
        // A value means that the client ended during the start, and its text is read only if the
        // assertion fails. A refused connection does not count as such an end.
        ASSERT_FALSE(ended) << *ended;

        // Start-up may print other lines too, so those about the history are counted by their
        // opening words. The count catches a message that is given twice, which the search for the
        // full text would miss.
        const auto said_about_history = [&said] {
            const std::string line = "hovk: the hand history ";
            int lines = 0;
            for (size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1)) ++lines;
            return lines;
        };
        switch (row.outcome) {
            case Outcome::SetAside:
                EXPECT_NE(said.find("hovk: the hand history " + path + " was left by an earlier run: it is kept as " +
                                    aside_path + ", and a new history begins\n"),
                          std::string::npos)
                    << said;
                EXPECT_EQ(said_about_history(), 1) << said;
                if (row.earlier_history)
                    EXPECT_EQ(testing::ReadBytes(aside_path), earlier);
                else
                    EXPECT_TRUE(testing::StillThere(row.file, aside_path));
                // The copies of earlier runs must keep their own content; taking over one of their
                // names would lose that run's hands.
                for (int n : row.set_aside_before)
                    EXPECT_EQ(testing::ReadBytes(path + "." + std::to_string(n)), "hands of run " + std::to_string(n));
                break;
            case Outcome::Stays: {
                const std::string why = std::string("was left by an earlier run and cannot be set aside: ") +
                                        (row.read_only_folder ? "Permission denied" : "File exists");
                EXPECT_NE(said.find("hovk: the hand history " + path + " " + why + "\n"), std::string::npos) << said;
                EXPECT_EQ(said_about_history(), 1) << said;
                // The folder takes files again, but not into the earlier run's history.
                testing::FillResultWindowAsAWonHand(next.client);
                // The reason found at start-up is repeated for each hand, even though the folder
                // can be written to by now. The decision holds for the whole login and is not
                // tried again at a save.
                for (int16_t hand : {1, 2}) {
                    ::testing::internal::CaptureStderr();
                    SaveRoundHistory(next.client, hand);
                    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                              "hovk: hand " + std::to_string(hand) + " is not saved in the history: " + path + " " + why + "\n");
                }
                ScoreForm& window = Score(next.client);
                window.ID[0].SetCaption("shown now");
                window.State(0).Clear();
                window.State(0).AddItem("shown now");
                // The load treats the history as absent: the name is emptied, as for a missing
                // section, and the list keeps what was shown. Hand 1 does exist in the file, so
                // reading it would show here.
                LoadRoundHistory(next.client, 1);
                EXPECT_EQ(window.ID[0].Caption(), "") << "read as no file";
                EXPECT_EQ(window.State(0).Items(), Lines{"shown now"});
                // The client's own removal of the history must pass over a file that belongs to
                // the earlier run.
                DeleteHistory(next.client);
                EXPECT_EQ(testing::ReadBytes(path), earlier);
                EXPECT_FALSE(std::filesystem::exists(aside_path));
                // Goes on with the next row, since the checks after the switch apply only when the
                // name has become free.
                continue;
            }
            case Outcome::LeftAlone:
                EXPECT_EQ(said_about_history(), 0) << said;
                EXPECT_TRUE(testing::StillThere(row.file, path));
                EXPECT_FALSE(std::filesystem::exists(aside_path));
                continue;
        }
        // The state of the name itself is asked for, without following a link. A plain check for
        // existence would also report a link to nothing as absent and so miss one that was left in
        // place.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path)));

        // The new login's first hand makes a history of its own.
        testing::FillResultWindowAsAWonHand(next.client);
        SaveRoundHistory(next.client, 1);
        const std::string now = testing::ReadBytes(path);
        EXPECT_EQ(now.find("[juNum:1]"), 0u);
        EXPECT_EQ(now.find("[juNum:", 1), std::string::npos) << "the new history holds this hand alone";
    }
}

// A kill between a rewrite's temporary file and its rename leaves the temporary behind, as large
// as the history; the next start removes such leftovers, and nothing else beside the program.
TEST_F(HandHistoryTest, AtStartUpTheTemporariesOfCutOffRewritesAreRemovedAndNothingElse) {
    test::FreshClient next;
    testing::TempFolder program;
    next.platform.program_folder = program.Path();
    // A leftover has a dot, the history's name, another dot and exactly six letters or digits.
    const std::vector<std::string> leftovers = {".info.bw.AbC123", ".info.bw.zzzzzz", ".info.bw.009XYZ"};
    // Each of these breaks the pattern in one way: too few or too many characters, a hyphen, blank
    // or tilde among them, no leading dot, something in front, or another file's name.
    std::set<std::string> kept = {".info.bw.txt",   ".info.bw.AbC12",    ".info.bw.AbC1234", ".info.bw.AbC-12",
                                  ".info.bw.AbC12 ", "info.bw.AbC123",   "x.info.bw.AbC123", ".chat.ini.AbC123",
                                  "info.bw.1",      ".info.bw.AbC123~"};
    for (const std::string& name : leftovers) testing::WriteBytes(program.File(name), "[juNum:1]\r\n");
    for (const std::string& name : kept) testing::WriteBytes(program.File(name), "kept");
    // Named like a leftover, but not a file a rewrite of ours makes.
    std::filesystem::create_directory(program.File(".info.bw.Dir123"));
    // The link's name fits the pattern but it points to a file that must stay. Neither the link
    // nor its target may go, and the target's content is checked at the end.
    std::filesystem::create_symlink("info.bw.1", program.File(".info.bw.Lnk123"));
    ::mkfifo(program.File(".info.bw.Fifo12").c_str(), 0600);
    kept.insert({".info.bw.Dir123", ".info.bw.Lnk123", ".info.bw.Fifo12"});
    // Only root can give a file to another user, so under an ordinary account this case is left
    // out and the rest still runs.
    if (::geteuid() == 0) {
        testing::WriteBytes(program.File(".info.bw.Other1"), "another user's");
        ASSERT_EQ(::chown(program.File(".info.bw.Other1").c_str(), 4242, 4242), 0);
        kept.insert(".info.bw.Other1");
    }

    ASSERT_FALSE(next.Start(DirectLine(test::RefusingPort())));

    std::set<std::string> there;
    for (const auto& entry : std::filesystem::directory_iterator(program.Path())) there.insert(entry.path().filename().string());
    // Comparing the whole folder proves three things at once: the leftovers are gone, nothing else
    // was removed, and the start created no new file.
    EXPECT_EQ(there, kept);
    EXPECT_EQ(testing::ReadBytes(program.File("info.bw.1")), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(program.File(".info.bw.Dir123")));
}

TEST_F(HandHistoryTest, HandZeroOrAMissingSectionLeavesTheListsAsTheyWere) {
    Scramble();
    // Hand 0 returns before anything is touched, so even names and colours stay. Any other number
    // first resets those and only then finds out whether there is a section.
    LoadRoundHistory(client_, 0);
    EXPECT_EQ(score().ID[0].Caption(), "old name");
    EXPECT_EQ(score().ID[0].ForeColor(), RGB(1, 2, 3));

    LoadRoundHistory(client_, 5);  // no file at all
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(score().ID[i].Caption(), "");
        EXPECT_EQ(score().ID[i].ForeColor(), RGB(255, 0, 0));
        EXPECT_EQ(score().State(i).ForeColor(), RGB(0, 0, 0));
    }
    for (int k = 0; k < 8; ++k) EXPECT_EQ(score().State(k).Items(), (Lines{"old " + std::to_string(k), "old"}));
    // Reading a history that does not exist must not create one.
    EXPECT_FALSE(std::filesystem::exists(HistoryFilePath(client_)));
}

// ---- The history window -------------------------------------------------------------------

TEST_F(HandHistoryTest, TheHistoryWindowIsLaidOutAsDesigned) {
    HeroForm& hero = Hero(client_);
    EXPECT_EQ(hero.Caption(), "英雄榜");
    EXPECT_EQ(hero.GetScaleMode(), ScaleMode::Pixels);
    EXPECT_EQ(hero.Width(), 9825);
    EXPECT_EQ(hero.Height(), 6810);
    EXPECT_EQ(hero.Opacity(), 200);
    EXPECT_FALSE(hero.Visible());
    EXPECT_TRUE(hero.GetPicture());

    struct Place {
        const char* name;
        const Control& control;
        // A width or height of -1 marks a caption that sizes itself and is skipped in the check,
        // as its size depends on the font.
        float left, top, width, height;  // twips of the design
    };
    const Place places[] = {
        {"Num", hero.Num, 120, 1110, 1815, 4740},
        {"Grade(0)", hero.Grade(0), 2010, 1110, 1845, 4710},
        {"Grade(1)", hero.Grade(1), 3930, 1110, 1875, 4725},
        {"Grade(2)", hero.Grade(2), 5910, 1110, 1905, 4710},
        {"Grade(3)", hero.Grade(3), 7890, 1110, 1845, 4710},
        {"sumScore(0)", hero.sumScore[0], 2160, 6120, 1695, 375},
        {"sumScore(3)", hero.sumScore[3], 8040, 6120, 1695, 375},
        {"Label2", hero.Label2, 480, 6120, 1455, 375},
        {"Tou(0)", hero.Tou[0], 2040, 360, 615, 615},
        {"Tou(1)", hero.Tou[1], 3960, 360, 615, 615},
        {"Tou(2)", hero.Tou[2], 5880, 360, 615, 615},
        {"Tou(3)", hero.Tou[3], 7920, 360, 615, 615},
        {"ID(1)", hero.ID[1], 4560, 480, -1, -1},
        {"ID(3)", hero.ID[3], 8520, 480, -1, -1},
        {"Label1", hero.Label1, 240, 480, -1, -1},
        {"Image1(0)", hero.Image1[0], 9120, 120, 255, 255},
        {"Image1(1)", hero.Image1[1], 9420, 120, 315, 255},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        // Controls report pixels while the table holds twips, so each value is converted back. The
        // division behind it can leave a rounding error, hence the comparison for nearly equal
        // floats.
        EXPECT_FLOAT_EQ(p.control.Left() * TwipsPerPixel, p.left);
        EXPECT_FLOAT_EQ(p.control.Top() * TwipsPerPixel, p.top);
        // Auto-sized captions take the size of their text.
        if (p.width >= 0) {
            EXPECT_FLOAT_EQ(p.control.Width() * TwipsPerPixel, p.width);
        }
        if (p.height >= 0) {
            EXPECT_FLOAT_EQ(p.control.Height() * TwipsPerPixel, p.height);
        }
        EXPECT_TRUE(p.control.Visible());
    }

    const FontSpec list_font{.name = "宋体", .size = 10.5f, .bold = true};
    const FontSpec total_font{.name = "宋体", .size = 12, .bold = true};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hero.Grade(i).Font(), list_font);
        EXPECT_EQ(hero.Grade(i).BackColor(), RGB(255, 192, 128));
        EXPECT_EQ(hero.ID[i].Caption(), "玩家" + std::to_string(i));
        EXPECT_EQ(hero.ID[i].Font(), list_font);
        EXPECT_EQ(hero.ID[i].ForeColor(), RGB(255, 255, 128));
        EXPECT_EQ(hero.ID[i].BackStyle(), 0);
        EXPECT_TRUE(hero.ID[i].AutoSize());
        EXPECT_EQ(hero.sumScore[i].Font(), total_font);
        EXPECT_EQ(hero.sumScore[i].ForeColor(), RGB(255, 0, 0));
        EXPECT_EQ(hero.sumScore[i].GetAlignment(), Alignment::Center);
        EXPECT_EQ(hero.sumScore[i].BackStyle(), 0);
        EXPECT_TRUE(hero.Tou[i].Stretch());
    }
    EXPECT_EQ(hero.Num.Font(), list_font);
    EXPECT_EQ(hero.Num.BackColor(), RGB(255, 192, 128));
    EXPECT_EQ(hero.Label1.Caption(), "点击查看明细");
    EXPECT_EQ(hero.Label1.ForeColor(), RGB(255, 255, 128));
    EXPECT_EQ(hero.Label2.Caption(), "输赢总分：");
    EXPECT_EQ(hero.Label2.Font(), total_font);
    EXPECT_EQ(hero.Label2.ForeColor(), RGB(255, 0, 0));
    EXPECT_FALSE(hero.Image1[0].GetPicture());
}

TEST_F(HandHistoryTest, TheHistoryWindowOpensCentredOnTheMainWindow) {
    MainWindow& main = client_.Main();
    main.Move(1500, 900, 15360, 11520);
    HeroForm& hero = Hero(client_);
    // Half the difference in width is 2767.5, so the left edge is at 4267.5, and dividing by 2.0f
    // keeps that half. The top is 900 + 2355 = 3255.
    EXPECT_FLOAT_EQ(hero.Left(), 1500 + (15360 - 9825) / 2.0f);
    EXPECT_FLOAT_EQ(hero.Top(), 900 + (11520 - 6810) / 2.0f);

    hero.Show();
    // The press and the release both land two pixels inside the right-hand image, which makes a
    // click on it, and that click closes the window.
    hero.MouseInput(MouseAction::Down, 1, 0, hero.Image1[1].PixelLeft() + 2, hero.Image1[1].PixelTop() + 2);
    hero.MouseInput(MouseAction::Up, 1, 0, hero.Image1[1].PixelLeft() + 2, hero.Image1[1].PixelTop() + 2);
    EXPECT_FALSE(hero.Visible());
}

class HeroRowsTest : public HandHistoryTest {
protected:
    // The rows are filled by hand, with row * 10 + seat as the amount, so every cell is different.
    // The hero member is ready here although it is declared last, because members are set up
    // before the constructor's body runs.
    HeroRowsTest() {
        for (int row = 0; row < 3; ++row) {
            hero.Num.AddItem(std::to_string(row + 1));
            for (int i = 0; i < 4; ++i) hero.Grade(i).AddItem(std::to_string(row * 10 + i) + "金币");
        }
    }
    // The point lies near the top of the list but does not choose a row. A test sets the list's
    // own row first, and the press only passes that row on to the other lists.
    void PressOn(ListBox& list) {
        const float x = list.PixelLeft() + 5, y = list.PixelTop() + 5;
        hero.MouseInput(MouseAction::Down, 1, 0, x, y);
        hero.MouseInput(MouseAction::Up, 1, 0, x, y);
    }
    std::vector<int> Selected() {
        std::vector<int> rows = {hero.Num.ListIndex()};
        for (int i = 0; i < 4; ++i) rows.push_back(hero.Grade(i).ListIndex());
        return rows;
    }
    HeroForm& hero = Hero(client_);
};

TEST_F(HeroRowsTest, APressInAListGivesEveryListItsRowAndNothingElseDoes) {
    hero.Show();
    hero.Num.SetListIndex(2);
    PressOn(hero.Num);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 2, 2, 2, 2}));

    hero.Grade(3).SetListIndex(0);
    PressOn(hero.Grade(3));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 0, 0, 0, 0}));

    // A selection moved without a press (the keyboard) moves only its own list.
    hero.Grade(1).SetListIndex(1);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 0, 1, 0, 0}));

    // A row that another list lacks leaves that list without a selection.
    hero.Num.AddItem("4");
    // Row 3 exists only in Num, since the columns have three rows each. They must drop their
    // selection and not stay on a row of another hand.
    hero.Num.SetListIndex(3);
    PressOn(hero.Num);
    EXPECT_EQ(Selected(), (std::vector<int>{3, -1, -1, -1, -1}));
}

TEST_F(HeroRowsTest, ADoubleClickLoadsTheRowsHandIntoTheResultWindow) {
    for (int n = 1; n <= 3; ++n) {
        SetList(0, {"hand " + std::to_string(n)});
        SaveRoundHistory(client_, static_cast<int16_t>(n));
    }
    SetList(0, {"shown now"});
    MainWindow& main = client_.Main();
    main.Move(0, 0, 15360, 11520);
    main.Pic1.Move(120, 300, 15000, 11000);
    score().Move(100, 200, 9600, 7200);

    // Rows count from 0 and hands from 1, so row 1 stands for hand 2 and no selection, which is
    // -1, for hand 0.
    hero.Num.SetListIndex(1);
    hero.Num.OnDblClick(hero.Num);
    EXPECT_EQ(score().State(0).Items(), Lines{"hand 2"});
    EXPECT_TRUE(score().Visible());
    EXPECT_FLOAT_EQ(score().Left(), 100);  // shown where it stands

    score().Hide();
    // A double click in a seat's column works like one in the number column, using the row
    // selected in that column. Num still stands on row 1 here, so hand 3 can only come from this
    // list.
    hero.Grade(2).SetListIndex(2);
    hero.Grade(2).OnDblClick(hero.Grade(2));
    EXPECT_EQ(score().State(0).Items(), Lines{"hand 3"});
    EXPECT_TRUE(score().Visible());
    // Once hidden, the window comes back centred on Pic1: 120 + 2700 = 2820 from the left and 300
    // + 1900 = 2200 from the top.
    EXPECT_FLOAT_EQ(score().Left(), 120 + (15000 - 9600) / 2.0f);
    EXPECT_FLOAT_EQ(score().Top(), 300 + (11000 - 7200) / 2.0f);

    // No row selected: hand 0 loads nothing and the window shows what it holds.
    score().Hide();
    hero.Num.SetListIndex(-1);
    hero.Num.OnDblClick(hero.Num);
    EXPECT_EQ(score().State(0).Items(), Lines{"hand 3"});
    EXPECT_TRUE(score().Visible());
}

}  // namespace
}  // namespace hovk
