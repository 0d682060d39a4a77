// The no-replace rename and the run on a FUSE mount that refuses RENAME_NOREPLACE, so that the
// hard-link fallback (files) and the last resort (directories) run against a real kernel.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "bindfs_mount.h"
#include "chaos.h"
#include "platform/file_types.h"
#include "platform/no_replace_rename.h"
#include "run/batch_rename.h"

namespace kestrava::testing {
namespace {

class FuseFallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!mount_.mounted()) {
            GTEST_SKIP() << "no FUSE mount: " << mount_.whyNot();
        }
        mount_.source().AddFile("probe");
        const std::string probe = mount_.path() + "/probe";
        const std::string moved = mount_.path() + "/probe moved";
        if (::renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD, moved.c_str(), RENAME_NOREPLACE) == 0) {
            GTEST_SKIP() << "this bindfs accepts RENAME_NOREPLACE; the fallbacks would not run";
        }
        ASSERT_EQ(errno, EINVAL);
        ASSERT_EQ(::unlink(probe.c_str()), 0);
    }

    // Opens the mounted directory as the run does, and renames in it.
    int Rename(const std::string& from, const std::string& to) {
        FileSystem& fs = SystemFileSystem();
        int handle = -1;
        if (const int error = fs.OpenDirectory(mount_.path(), handle); error != 0) {
            return error;
        }
        const int result = RenameWithoutReplacing(fs, handle, from.c_str(), to.c_str());
        fs.CloseDirectory(handle);
        return result;
    }

    struct stat Underneath(const std::string& name) {
        struct stat info {};
        EXPECT_EQ(::lstat(mount_.source().PathOf(name).c_str(), &info), 0) << name;
        return info;
    }

    BindfsMount mount_;
};

TEST_F(FuseFallbackTest, FilesMoveByLinkAndNeverReplace) {
    TempDirectory& source = mount_.source();
    source.AddFile("01 free.mp3", "free");
    source.AddFile("02 taken.mp3", "loser");
    source.AddFile("taken.mp3", "winner");
    source.AddSymlink("03 link", "somewhere");

    EXPECT_EQ(Rename("01 free.mp3", "free.mp3"), 0);
    EXPECT_EQ(Rename("02 taken.mp3", "taken.mp3"), EEXIST);
    EXPECT_EQ(Rename("03 link", "link"), 0);

    EXPECT_EQ(Describe(source.Names()),
              Describe({"02 taken.mp3", "free.mp3", "link", "taken.mp3"}));
    EXPECT_EQ(source.ContentOf("free.mp3"), "free");
    EXPECT_EQ(source.ContentOf("02 taken.mp3"), "loser");
    EXPECT_EQ(source.ContentOf("taken.mp3"), "winner");
    // No second name was left behind by the link.
    EXPECT_EQ(Underneath("free.mp3").st_nlink, 1u);
    EXPECT_TRUE(S_ISLNK(Underneath("link").st_mode));
}

TEST_F(FuseFallbackTest, DirectoriesMoveByTheLastResortAndNeverReplace) {
    TempDirectory& source = mount_.source();
    source.AddDirectory("01 Live");
    source.AddFile("01 Live/song.mp3", "song");
    source.AddDirectory("02 Taken");
    source.AddDirectory("Taken");
    source.AddFile("Taken/keep.mp3", "keep");
    source.AddFile("03 File");

    EXPECT_EQ(Rename("01 Live", "Live"), 0);
    EXPECT_EQ(Rename("02 Taken", "Taken"), EEXIST);
    EXPECT_EQ(Rename("03 File", "Taken"), EEXIST);

    EXPECT_EQ(Describe(source.Names()), Describe({"02 Taken", "03 File", "Live", "Taken"}));
    EXPECT_EQ(source.ContentOf("Live/song.mp3"), "song");
    EXPECT_EQ(source.ContentOf("Taken/keep.mp3"), "keep");
}

TEST_F(FuseFallbackTest, RunOverTwoThousandFilesLosesNothing) {
    TempDirectory& source = mount_.source();
    std::map<std::string, std::string> expected;  // final name -> content
    for (int i = 0; i < 2000; ++i) {
        const std::string title = "Song " + std::to_string(i / 2);  // pairs collide
        const std::string name = std::to_string(1000 + i) + " - " + title + ".mp3";
        source.AddFile(name, "content " + std::to_string(i));
        expected[i % 2 == 0 ? title + ".mp3" : name] = "content " + std::to_string(i);
    }
    source.AddDirectory("07 Album.mp3");
    expected["Album.mp3"] = "";

    RunObserver observer;
    const RunReport report = RenameBatch(SystemFileSystem(), DirectoryPath(mount_.path()),
                                         MasksOf(FileType::Mp3), RunChoices{}, observer);

    EXPECT_EQ(report.size(), 2001u);
    EXPECT_EQ(report.renamed(), 1001u);
    EXPECT_EQ(report.notRenamed(), 1000u);
    std::map<std::string, std::string> found;
    for (const std::string& name : source.Names()) {
        found[name] = name == "Album.mp3" ? "" : source.ContentOf(name);
        EXPECT_EQ(Underneath(name).st_nlink, name == "Album.mp3" ? 2u : 1u) << name;
    }
    EXPECT_EQ(found, expected);
}

TEST_F(FuseFallbackTest, NoFileIsLostWhileAnotherProgramWorksInTheDirectory) {
    ChaosOptions options;
    options.files = 2000;
    // Between the fallback's link and its unlink, an old name renamed away by another program
    // reads as removed, and the file keeps both names: nothing is lost, but the count of names
    // would fail this check at random. That race is left out here.
    options.renameOriginals = false;
    const ChaosResult result = RenameUnderChaos(mount_.path(), options);
    for (const std::string& problem : result.problems) {
        ADD_FAILURE() << problem;
    }
    EXPECT_GT(result.renamed, 0u);
    std::cout << "chaos over FUSE: met " << result.met << ", renamed " << result.renamed
              << ", target taken " << result.targetExists << ", system errors "
              << result.systemErrors << ", " << result.otherPartyOperations
              << " operations by the other party, " << result.seconds << " s" << std::endl;
}

}  // namespace
}  // namespace kestrava::testing
