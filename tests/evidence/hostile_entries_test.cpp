// Entries and directories that fight back: symlink loops, a FIFO, a directory moved or removed
// while the run works in it, a read-only mount. Each entry gets an outcome and the run ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_types.h"
#include "read_only_mount.h"
#include "run/batch_rename.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

// Calls `act` once, just before the entry at `position` is renamed.
class ActAtPosition final : public RunObserver {
public:
    ActAtPosition(std::size_t position, std::function<void()> act)
        : position_(position), act_(std::move(act)) {}
    void SetPosition(std::size_t position) override {
        if (position == position_) {
            act_();
        }
    }

private:
    std::size_t position_;
    std::function<void()> act_;
};

std::string LinkTarget(const TempDirectory& directory, const std::string& name) {
    return std::filesystem::read_symlink(directory.PathOf(name)).string();
}

TEST(HostileEntriesTest, SymlinkLoopsFifosAndDirectoriesAreRenamedAsTheyAre) {
    TempDirectory directory;
    directory.AddSymlink("01 loop", "01 loop");
    directory.AddSymlink("02 ping", "03 pong");
    directory.AddSymlink("03 pong", "02 ping");
    directory.AddSymlink("04 dangling", "/nonexistent/nowhere");
    ASSERT_EQ(::mkfifo(directory.PathOf("05 pipe").c_str(), 0644), 0);
    directory.AddDirectory("06 album");
    directory.AddFile("06 album/01 inner.mp3", "inner");

    RunObserver observer;
    const RunReport report = RenameBatch(SystemFileSystem(), DirectoryPath(directory.path()),
                                         MasksOf(FileType::AllFiles), RunChoices{}, observer);

    EXPECT_EQ(report.renamed(), 6u);
    EXPECT_EQ(Describe(directory.Names()),
              Describe({"album", "dangling", "loop", "pipe", "ping", "pong"}));
    // The links themselves moved; nothing was followed.
    EXPECT_EQ(LinkTarget(directory, "loop"), "01 loop");
    EXPECT_EQ(LinkTarget(directory, "ping"), "03 pong");
    EXPECT_EQ(LinkTarget(directory, "dangling"), "/nonexistent/nowhere");
    struct stat pipe {};
    ASSERT_EQ(::lstat(directory.PathOf("pipe").c_str(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    EXPECT_EQ(directory.ContentOf("album/01 inner.mp3"), "inner");
}

TEST(HostileEntriesTest, DirectoryMovedMidRunIsFollowed) {
    TempDirectory directory;
    for (int i = 0; i < 100; ++i) {
        directory.AddFile(std::to_string(100 + i) + " - Song " + std::to_string(i) + ".mp3");
    }
    const std::string moved = directory.path() + "-moved";
    ActAtPosition observer(50, [&] { std::filesystem::rename(directory.path(), moved); });

    const RunReport report = RenameBatch(SystemFileSystem(), DirectoryPath(directory.path()),
                                         MasksOf(FileType::Mp3), RunChoices{}, observer);
    std::filesystem::rename(moved, directory.path());

    EXPECT_EQ(report.renamed(), 100u);
    EXPECT_EQ(directory.Names().count("Song 99.mp3"), 1u);
    EXPECT_EQ(directory.Names().size(), 100u);
}

TEST(HostileEntriesTest, DirectoryRemovedMidRunEndsEveryEntryWithAnOutcome) {
    TempDirectory directory;
    for (int i = 0; i < 100; ++i) {
        directory.AddFile(std::to_string(100 + i) + " - Song " + std::to_string(i) + ".mp3");
    }
    ActAtPosition observer(51, [&] { std::filesystem::remove_all(directory.path()); });

    const RunReport report = RenameBatch(SystemFileSystem(), DirectoryPath(directory.path()),
                                         MasksOf(FileType::Mp3), RunChoices{}, observer);
    std::filesystem::create_directory(directory.path());

    ASSERT_EQ(report.size(), 100u);
    EXPECT_EQ(report.renamed(), 50u);
    EXPECT_EQ(report.notRenamed(), 50u);
    for (std::size_t i = 50; i < report.size(); ++i) {
        EXPECT_EQ(report[i].reason, Reason::GoneMeanwhile) << report[i].name;
        EXPECT_EQ(report[i].error, ENOENT) << report[i].name;
    }
    EXPECT_FALSE(report.succeeded());
}

TEST(HostileEntriesTest, ReadOnlyMountRefusesEveryRenameAndChangesNothing) {
    TempDirectory directory;
    directory.AddFile("01 - Intro.mp3");
    directory.AddFile("02 - Outro.mp3");

    const std::optional<std::string> line = InReadOnlyMount(directory.path(), [&] {
        RunObserver observer;
        const RunReport report = RenameBatch(SystemFileSystem(), DirectoryPath(directory.path()),
                                             MasksOf(FileType::Mp3), RunChoices{}, observer);
        char summary[64];
        std::snprintf(summary, sizeof summary, "%zu %zu %d %d", report.size(), report.notRenamed(),
                      report.size() > 0 ? report[0].error : 0,
                      report.size() > 1 ? report[1].error : 0);
        return std::string(summary);
    });
    if (!line) {
        GTEST_SKIP() << "cannot make a read-only bind mount here";
    }
    EXPECT_EQ(*line, "2 2 " + std::to_string(EROFS) + " " + std::to_string(EROFS));
    EXPECT_EQ(Describe(directory.Names()), Describe({"01 - Intro.mp3", "02 - Outro.mp3"}));
}

}  // namespace
}  // namespace kestrava::testing
