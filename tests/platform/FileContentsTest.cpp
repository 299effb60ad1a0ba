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
        for (size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i);
        testing::WriteBytes(path, bytes);
        const FileContents read = ReadFileContents(path, 4096);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.bytes, c.status == FileStatus::Read ? bytes : "");
    }
    const FileContents missing = ReadFileContents(temp.File("none"), 4096);
    EXPECT_EQ(missing.status, FileStatus::Missing);
    EXPECT_EQ(ReadFileContents(temp.File("none/below"), 4096).status, FileStatus::Missing);
    EXPECT_EQ(ReadFileContents("", 4096).status, FileStatus::Missing);

    // A link to a regular file is read as that file.
    testing::WriteBytes(path, "through the link");
    std::filesystem::create_symlink(path, temp.File("link"));
    EXPECT_EQ(ReadFileContents(temp.File("link"), 4096).bytes, "through the link");
}

TEST(FileContentsTest, WhatIsNoRegularFileIsRefusedAtOnceAndLeftAsItIs) {
    testing::TempFolder temp;
    const std::pair<HostileKind, std::string> problems[] = {
        {HostileKind::Directory, "is a directory"},
        {HostileKind::NamedPipe, "is a named pipe"},
        {HostileKind::LinkToDevice, "is a device"},
        {HostileKind::Sparse, "holds 17179869184 bytes, more than the 8388608 it may"},
    };
    int made = 0;
    for (const HostileFile& file : testing::HostileFiles()) {
        if (file.kind == HostileKind::Junk) continue;
        SCOPED_TRACE(file.name);
        const std::string path = temp.File("file" + std::to_string(++made));
        file.make(path);
        FileContents read;
        {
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

    EXPECT_EQ(MoveAside(path, error), "") << "nothing there to move";
    EXPECT_EQ(error, ENOENT);
}

}  // namespace
}  // namespace hovk
