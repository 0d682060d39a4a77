// The in-memory directory answers as the real one does, so that a preview over a copy tells what
// the real run will do.
#include "platform/memory_file_system.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_types.h"
#include "read_only_mount.h"
#include "run/batch_rename.h"
#include "scripted_file_system.h"
#include "temp_directory.h"
#include "without_privileges.h"

namespace kestrava {
namespace {

using testing::Call;
using testing::ScriptedFileSystem;
using testing::TempDirectory;

constexpr int kHandle = 3;

TEST(MemoryFileSystemTest, AnswersAsTheRealCallsDo) {
    MemoryFileSystem fs;
    fs.AddFile("a");
    fs.AddFile("b");
    fs.AddDirectory("d");
    EXPECT_EQ(fs.RenameNoReplace(kHandle, "a", "b"), EEXIST);
    EXPECT_EQ(fs.RenameNoReplace(kHandle, "missing", "c"), ENOENT);
    EXPECT_EQ(fs.Link(kHandle, "d", "e"), EPERM);
    EXPECT_EQ(fs.Link(kHandle, "a", "b"), EEXIST);
    EXPECT_EQ(fs.Unlink(kHandle, "d"), EISDIR);
    EXPECT_EQ(fs.Unlink(kHandle, "missing"), ENOENT);
    FileIdentity a;
    FileIdentity linked;
    ASSERT_EQ(fs.Stat(kHandle, "a", a), 0);
    ASSERT_EQ(fs.Link(kHandle, "a", "c"), 0);
    ASSERT_EQ(fs.Stat(kHandle, "c", linked), 0);
    EXPECT_EQ(a, linked);
    EXPECT_EQ(fs.Stat(kHandle, "missing", a), ENOENT);
    fs.AddMountPoint("m");
    EXPECT_EQ(fs.RenameNoReplace(kHandle, "m", "n"), EBUSY);
    EXPECT_EQ(fs.RenameReplacing(kHandle, "m", "n"), EBUSY);
}

TEST(MemoryFileSystemTest, CopyKeepsKindsAndGivesVanishedEntriesTheirOwnIdentity) {
    ScriptedFileSystem source({{Call::Stat, "", ENOENT}});
    source.AddFile("gone 1");
    source.AddFile("gone 2");
    MemoryFileSystem copy;
    ASSERT_EQ(copy.CopyDirectory(source, "/music"), 0);
    ASSERT_EQ(copy.entries().size(), 2u);
    EXPECT_NE(copy.entries().at("gone 1"), copy.entries().at("gone 2"));

    TempDirectory dir;
    dir.AddFile("01 a.mp3");
    dir.AddDirectory("02 b.mp3");
    MemoryFileSystem real;
    ASSERT_EQ(real.CopyDirectory(SystemFileSystem(), dir.path()), 0);
    EXPECT_FALSE(real.entries().at("01 a.mp3").is_directory);
    EXPECT_TRUE(real.entries().at("02 b.mp3").is_directory);
    EXPECT_EQ(real.entries().size(), 2u);
    EXPECT_NE(real.CopyDirectory(SystemFileSystem(), dir.PathOf("missing")), 0);
}

TEST(MemoryFileSystemTest, PreviewOverACopyReportsWhatTheRealRunDoes) {
    TempDirectory dir;
    for (const char* name : {"01 Intro.mp3", "02 Intro.mp3", "Clean.mp3", "01.mp3", "2009",
                             "03 %20Song.mp3", ".04 Hidden.mp3"}) {
        dir.AddFile(name);
    }
    dir.AddDirectory("05 Live");
    MemoryFileSystem preview;
    ASSERT_EQ(preview.CopyDirectory(SystemFileSystem(), dir.path()), 0);

    RunObserver observer;
    const RunReport planned =
        RenameBatch(preview, dir.path(), MasksOf(FileType::AllFiles),
                    RunChoices{.naming = {.replaceEscapedSpaces = true}}, observer);
    const RunReport done =
        RenameBatch(SystemFileSystem(), dir.path(), MasksOf(FileType::AllFiles),
                    RunChoices{.naming = {.replaceEscapedSpaces = true}}, observer);

    ASSERT_EQ(planned.size(), done.size());
    for (std::size_t i = 0; i < done.size(); ++i) {
        SCOPED_TRACE(std::string(done[i].name));
        EXPECT_EQ(planned[i].name, done[i].name);
        EXPECT_EQ(planned[i].newName, done[i].newName);
        EXPECT_EQ(planned[i].outcome, done[i].outcome);
        EXPECT_EQ(planned[i].reason, done[i].reason);
    }
    std::set<std::string> previewNames;
    for (const auto& entry : preview.entries()) {
        previewNames.insert(entry.first);
    }
    EXPECT_EQ(previewNames, dir.Names());
}

// Each entry's outcome and errno in the preview over a copy, then in the real run: "preview |
// run".
std::string PreviewAndRun(const std::string& directory) {
    MemoryFileSystem preview;
    if (preview.CopyDirectory(SystemFileSystem(), directory) != 0) {
        return "copy failed";
    }
    RunObserver observer;
    const auto outcomes = [&](FileSystem& fs) {
        const RunReport report =
            RenameBatch(fs, directory, MasksOf(FileType::AllFiles), RunChoices{}, observer);
        std::string text;
        for (std::size_t i = 0; i < report.size(); ++i) {
            text += std::to_string(static_cast<int>(report[i].outcome)) + ":" +
                    std::to_string(report[i].error) + " ";
        }
        return text;
    };
    const std::string planned = outcomes(preview);
    return planned + "| " + outcomes(SystemFileSystem());
}

// A read-only mount and a folder this process may not write: the preview says the renames will
// fail, and why, as the run then does.
TEST(MemoryFileSystemTest, PreviewOfAFolderThatCannotChangeSaysWhyAsTheRunDoes) {
    const std::string notRenamed = std::to_string(static_cast<int>(Outcome::NotRenamed));
    const auto expected = [&](int error) {
        const std::string each = notRenamed + ":" + std::to_string(error) + " ";
        return each + each + "| " + each + each;
    };
    {
        TempDirectory dir;
        dir.AddFile("01 a.mp3");
        dir.AddFile("02 b.mp3");
        ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        EXPECT_EQ(testing::AnswerWithoutPrivileges([&] { return PreviewAndRun(dir.path()); }),
                  expected(EACCES));
        ::chmod(dir.path().c_str(), 0755);
    }
    TempDirectory dir;
    dir.AddFile("01 a.mp3");
    dir.AddFile("02 b.mp3");
    const std::optional<std::string> readOnly =
        testing::InReadOnlyMount(dir.path(), [&] { return PreviewAndRun(dir.path()); });
    if (!readOnly) {
        GTEST_SKIP() << "no read-only bind mount here (needs root and mount namespaces)";
    }
    EXPECT_EQ(*readOnly, expected(EROFS));
}

// A folder on which a file system is mounted, or a folder bound onto itself: the system will not
// rename it (EBUSY), and the preview says so instead of promising the rename.
TEST(MemoryFileSystemTest, PreviewOfAMountPointSaysBusyAsTheRunDoes) {
    const std::string busy =
        std::to_string(static_cast<int>(Outcome::NotRenamed)) + ":" + std::to_string(EBUSY) + " ";
    const std::string renamed = std::to_string(static_cast<int>(Outcome::Renamed)) + ":0 ";
    {
        MemoryFileSystem source;
        source.AddMountPoint("01 - Disc");
        source.AddDirectory("02 - Plain");
        MemoryFileSystem preview;
        ASSERT_EQ(preview.CopyDirectory(source, "/music"), 0);
        RunObserver observer;
        const RunReport planned =
            RenameBatch(preview, "/music", MasksOf(FileType::AllFiles), RunChoices{}, observer);
        ASSERT_EQ(planned.size(), 2u);
        EXPECT_EQ(planned[0].outcome, Outcome::NotRenamed);
        EXPECT_EQ(planned[0].error, EBUSY);
        EXPECT_EQ(planned[1].outcome, Outcome::Renamed);
    }
    TempDirectory dir;
    dir.AddDirectory("01 - Disc");
    dir.AddDirectory("02 - Bound");
    dir.AddDirectory("03 - Plain");
    const std::string disc = dir.PathOf("01 - Disc");
    const std::string bound = dir.PathOf("02 - Bound");
    const std::optional<std::string> mounted = testing::InOwnMounts(
        [&] {
            return ::mount("tmpfs", disc.c_str(), "tmpfs", 0, "size=64k") == 0 &&
                   ::mount(bound.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) == 0;
        },
        [&] { return PreviewAndRun(dir.path()); });
    if (!mounted) {
        GTEST_SKIP() << "cannot mount in a mount namespace of its own here (needs root)";
    }
    EXPECT_EQ(*mounted, busy + busy + renamed + "| " + busy + busy + renamed);
}

// FAT over fusefat: neither the no-replace flag nor hard links, and every folder rename refused
// (EPERM); the file system says it may refuse them.
class RefusingFolderRenames : public ScriptedFileSystem {
public:
    RefusingFolderRenames()
        : ScriptedFileSystem({{Call::RenameNoReplace, "", EINVAL},
                              {Call::Link, "", EPERM},
                              {Call::RenameReplacing, "01 - Folder", EPERM}}) {}
    bool MayRefuseFolderRenames(int) override { return true; }
};

// Where a folder's rename cannot be known before it is asked for, the preview does not promise
// it: it says the rename may be refused, and why; files are promised as before, and a name
// the folder would take is still taken in the preview.
TEST(MemoryFileSystemTest, PreviewDoesNotPromiseFolderRenamesAFileSystemMayRefuse) {
    RefusingFolderRenames source;
    source.AddDirectory("01 - Folder");
    source.AddFile("02 - Song.mp3");
    source.AddFile("03 Folder");
    MemoryFileSystem preview;
    ASSERT_EQ(preview.CopyDirectory(source, "/music"), 0);
    RunObserver observer;
    const RunReport planned =
        RenameBatch(preview, "/music", MasksOf(FileType::AllFiles), RunChoices{}, observer);
    const RunReport done =
        RenameBatch(source, "/music", MasksOf(FileType::AllFiles), RunChoices{}, observer);

    ASSERT_EQ(planned.size(), 3u);
    EXPECT_EQ(planned[0].outcome, Outcome::MayBeRefused);
    EXPECT_EQ(planned[0].reason, Reason::FolderRenamesMayBeRefused);
    EXPECT_EQ(planned[1].outcome, Outcome::Renamed);
    EXPECT_EQ(planned[2].reason, Reason::TargetExists);
    EXPECT_EQ(planned.mayBeRefused(), 1u);
    EXPECT_FALSE(planned.succeeded());
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].outcome, Outcome::NotRenamed);
    EXPECT_EQ(done[0].error, EPERM);
    EXPECT_EQ(done[1].outcome, Outcome::Renamed);
    EXPECT_EQ(done.mayBeRefused(), 0u);

    // A file system that says nothing of the kind: the folder's rename is promised.
    MemoryFileSystem plain;
    plain.AddDirectory("01 - Folder");
    MemoryFileSystem plainPreview;
    ASSERT_EQ(plainPreview.CopyDirectory(plain, "/music"), 0);
    const RunReport promised =
        RenameBatch(plainPreview, "/music", MasksOf(FileType::AllFiles), RunChoices{}, observer);
    ASSERT_EQ(promised.size(), 1u);
    EXPECT_EQ(promised[0].outcome, Outcome::Renamed);
}

// FAT and exFAT over FUSE: each spelling looked up gets an inode number of its own.
class NumberingEachSpelling : public MemoryFileSystem {
public:
    int Stat(int handle, const char* name, FileIdentity& identity) override {
        const int error = MemoryFileSystem::Stat(handle, name, identity);
        identity.inode = std::hash<std::string_view>()(name);
        return error;
    }
};

// A directory that ignores letter case (FAT, exFAT, NTFS): the copy learns it from the
// directory itself and refuses the same renames the directory refuses, so preview and run
// agree; a directory that tells case apart keeps both names of a pair.
TEST(MemoryFileSystemTest, CopyComparesNamesAsTheDirectoryDoes) {
    const struct {
        const char* label;
        bool foldsCase;
        std::vector<std::string> names;
        std::vector<Outcome> outcomes;  // in the run's order
        bool numbersEachSpelling = false;
    } cases[] = {
        {"AsciiFolded",
         true,
         {"SONG.mp3", "01 song.mp3"},
         {Outcome::NotRenamed, Outcome::AlreadyClean}},
        {"CyrillicFolded",
         true,
         {"ПЕСНЯ.mp3", "01 песня.mp3"},
         {Outcome::NotRenamed, Outcome::AlreadyClean}},
        {"LatinOneFolded",
         true,
         {"ÉTÉ.mp3", "02 été.mp3"},
         {Outcome::NotRenamed, Outcome::AlreadyClean}},
        {"FoldedOverFuse",
         true,
         {"SONG.mp3", "01 song.mp3"},
         {Outcome::NotRenamed, Outcome::AlreadyClean},
         true},
        {"CaseKept", false, {"SONG.mp3", "01 song.mp3"}, {Outcome::Renamed, Outcome::AlreadyClean}},
        {"CaseKeptBothSpellingsListed",
         false,
         {"Song.mp3", "song.mp3", "01 song.mp3"},
         {Outcome::NotRenamed, Outcome::AlreadyClean, Outcome::AlreadyClean}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        NumberingEachSpelling fuse;
        MemoryFileSystem plain;
        MemoryFileSystem& directory = c.numbersEachSpelling ? fuse : plain;
        if (c.foldsCase) {
            directory.FoldCase();
        }
        for (const std::string& name : c.names) {
            directory.AddFile(name);
        }
        MemoryFileSystem preview;
        ASSERT_EQ(preview.CopyDirectory(directory, "/music"), 0);
        EXPECT_EQ(preview.foldsCase(), c.foldsCase);

        RunObserver observer;
        const std::string_view masks[] = {"*.mp3"};
        const RunReport planned = RenameBatch(preview, "/music", masks, RunChoices{}, observer);
        const RunReport done = RenameBatch(directory, "/music", masks, RunChoices{}, observer);

        ASSERT_EQ(planned.size(), c.outcomes.size());
        ASSERT_EQ(done.size(), c.outcomes.size());
        for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
            EXPECT_EQ(planned[i].outcome, c.outcomes[i]) << planned[i].name;
            EXPECT_EQ(done[i].outcome, c.outcomes[i]) << done[i].name;
        }
    }
}

}  // namespace
}  // namespace kestrava
