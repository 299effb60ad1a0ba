// Bounded whole-file reads on real files of every kind, and moving a file aside without
// replacing one that is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/FileContents.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"

namespace hovk {
namespace {

using testing::HostileFile;
using testing::HostileKind;

// The limit is inclusive: with 4096 asked for, a file of 4096 bytes is read and one of 4097 is
// refused, with both numbers in the problem text. A name that leads nowhere is a status of its
// own, Missing, and not a refusal.
TEST(FileContentsTest, AFileIsReadWholeUpToTheSizeAskedForAndRefusedBeyondIt) {
    testing::TempFolder temp;
    const std::string path = temp.File("f");
    struct Case {
        const char* name;
        size_t size;
        FileStatus status;
        std::string problem;
    };
    const Case cases[] = {
        {"empty", 0, FileStatus::Read, ""},
        {"one byte", 1, FileStatus::Read, ""},
        {"exactly the size asked for", 4096, FileStatus::Read, ""},
        {"one byte more", 4097, FileStatus::TooLarge, "holds 4097 bytes, more than the 4096 it may"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes(c.size, 'x');
        // Every seventh byte becomes the low eight bits of its index, so byte 0 is a NUL, byte 7
        // is 7 and byte 259 is 3. A read that stopped at a NUL or altered unprintable bytes would
        // not compare equal.
        for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i);
        testing::WriteBytes(path, bytes);
        const FileContents read = ReadFileContents(path, 4096);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.problem, c.problem);
        // A refused file yields no bytes at all, not its first 4096, so a caller cannot take a
        // cut-off file for a whole one.
        EXPECT_EQ(read.bytes, c.status == FileStatus::Read ? bytes : "");
    }
    const FileContents missing = ReadFileContents(temp.File("none"), 4096);
    EXPECT_EQ(missing.status, FileStatus::Missing);
    // A missing parent directory and an empty path count as Missing too, just like a missing file.
    EXPECT_EQ(ReadFileContents(temp.File("none/below"), 4096).status, FileStatus::Missing);
    EXPECT_EQ(ReadFileContents("", 4096).status, FileStatus::Missing);

    // A link to a regular file is read as that file.
    testing::WriteBytes(path, "through the link");
    std::filesystem::create_symlink(path, temp.File("link"));
    EXPECT_EQ(ReadFileContents(temp.File("link"), 4096).bytes, "through the link");
}

TEST(FileContentsTest, WhatIsNoRegularFileIsRefusedAtOnceAndLeftAsItIs) {
    testing::TempFolder temp;
    // The wording is checked only for the kinds listed here; for the others the status alone has
    // to match. The two sizes are 16 GiB for the sparse file and the limit passed below, 8 << 20 =
    // 8388608.
    const std::pair<HostileKind, std::string> problems[] = {
        {HostileKind::Directory, "is a directory"},
        {HostileKind::NamedPipe, "is a named pipe"},
        {HostileKind::LinkToDevice, "is a device"},
        {HostileKind::Sparse, "holds 17179869184 bytes, more than the 8388608 it may"},
    };
    int made = 0;
    for (const HostileFile& file : testing::HostileFiles()) {
        // The status check below knows two outcomes, TooLarge for the sparse file and NotRegular
        // for the rest, so junk has no place in this loop.
        if (file.kind == HostileKind::Junk) continue;
        SCOPED_TRACE(file.name);
        const std::string path = temp.File("file" + std::to_string(++made));
        file.make(path);
        FileContents read;
        {
            // The deadline's block holds the read alone. A plain open of a named pipe for reading
            // waits for a writer, and here none ever comes.
            testing::Deadline deadline(file.name, testing::HostileFileSeconds);
            read = ReadFileContents(path, size_t{8} << 20);
        }
        EXPECT_EQ(read.status, file.kind == HostileKind::Sparse ? FileStatus::TooLarge : FileStatus::NotRegular);
        for (const auto& [kind, problem] : problems)
            if (kind == file.kind) EXPECT_EQ(read.problem, problem);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_TRUE(testing::StillThere(file, path));
    }
}

// With info.bw.1 taken, the move must settle on info.bw.2 and leave the older file's content as it
// was.
TEST(FileContentsTest, AFileMovedAsideTakesTheFirstFreeNameAndReplacesNothing) {
    testing::TempFolder temp;
    const std::string path = temp.File("info.bw");
    testing::WriteBytes(temp.File("info.bw.1"), "an older history");
    testing::WriteBytes(path, "the history");
    int error = 0;
    EXPECT_EQ(MoveAside(path, error), temp.File("info.bw.2"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(testing::ReadBytes(temp.File("info.bw.1")), "an older history");
    EXPECT_EQ(testing::ReadBytes(temp.File("info.bw.2")), "the history");

    // The first call moved the file, so this one finds no source: the result is an empty name and
    // the reason comes back through `error`.
    EXPECT_EQ(MoveAside(path, error), "") << "nothing there to move";
    EXPECT_EQ(error, ENOENT);
}

// Where a rename cannot refuse to replace, each name is looked at before the move, and one that
// is taken, by a file or by a link to nothing, is passed over as the no-replace rename would.
TEST(FileContentsTest, WhereRenamesCannotRefuseToReplaceAFileMovedAsideReplacesNothingEither) {
    // Taken names are numbered from 1 without a gap. For the third case .1 and .2 are files and .3
    // is the link, so the history lands on .4. With 999 names taken the search gives up, reports
    // EEXIST and leaves the history where it was.
    struct Case {
        const char* name;
        int files_taken;               // info.bw.1 up to this are files
        bool link_after;               // and the next name is a link to nothing
        std::string aside;             // the name the history takes, or "" when it stays
        int error;
    } const cases[] = {
        {"the first name free", 0, false, "info.bw.1", 0},
        {"the first name taken", 1, false, "info.bw.2", 0},
        {"a link to nothing on the way", 2, true, "info.bw.4", 0},
        {"every name taken", 999, false, "", EEXIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so names taken in one do not count in the next.
        testing::TempFolder temp;
        const std::string path = temp.File("info.bw");
        for (int n = 1; n <= c.files_taken; ++n)
            testing::WriteBytes(temp.File("info.bw." + std::to_string(n)), "history " + std::to_string(n));
        const std::string link = temp.File("info.bw." + std::to_string(c.files_taken + 1));
        // Nothing named gone.bw is created, so a check that follows links would call this name
        // free. Only a look at the link itself shows that it is taken.
        if (c.link_after) std::filesystem::create_symlink("gone.bw", link);
        testing::WriteBytes(path, "the history");
        int error = 0;
        // No expected result equals this text, so it shows up in the comparison if the callback
        // never ran.
        std::string aside = "not run";
        ASSERT_TRUE(testing::WithoutNoReplaceRenames([&] { aside = MoveAside(path, error); }));
        EXPECT_EQ(aside, c.aside.empty() ? "" : temp.File(c.aside));
        EXPECT_EQ(error, c.error);
        for (int n = 1; n <= c.files_taken; ++n)
            ASSERT_EQ(testing::ReadBytes(temp.File("info.bw." + std::to_string(n))), "history " + std::to_string(n));
        if (c.link_after) EXPECT_EQ(std::filesystem::read_symlink(link), "gone.bw");
        EXPECT_EQ(testing::ReadBytes(c.aside.empty() ? path : temp.File(c.aside)), "the history");
    }
}

}  // namespace
}  // namespace hovk
