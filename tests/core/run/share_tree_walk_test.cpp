// A share that shows a server-side link to a folder above as a real folder, and gives folders no
// lasting identity: the walk tells the loop by what the folder holds, says so once, and goes no
// further into it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "forwarding_file_system.h"
#include "run/tree_run.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::TempDirectory;

const std::string_view kMp3[] = {"*.mp3"};

class LinkFollowingShare final : public testing::ForwardingFileSystem {
public:
    int VolumeIdentity(int, std::uint64_t& volume) override {
        volume = 0;
        return 0;
    }
    // A number of its own each time a folder is opened, as for each name looked up on sshfs.
    int HandleIdentity(int handle, FileIdentity& identity) override {
        const int error = ForwardingFileSystem::HandleIdentity(handle, identity);
        identity.inode = ++numbered_;
        return error;
    }
    int ListEntriesWithKind(int handle, const KindedEntryVisitor& visit) override {
        return ForwardingFileSystem::ListEntriesWithKind(
            handle, [&](std::string_view name, EntryKind kind) {
                visit(name, kind == EntryKind::Symlink ? EntryKind::Directory : kind);
            });
    }
    // The server follows the link.
    int OpenSubdirectory(int handle, const char* name, int& subdirectory) override {
        const int fd = ::openat(handle, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        subdirectory = fd;
        return 0;
    }

private:
    std::atomic<ino_t> numbered_{1000};
};

class Skips final : public RunObserver {
public:
    std::vector<std::string> skipped;
    void FolderSkipped(std::string_view path, FolderProblem problem, int) override {
        if (problem == FolderProblem::ContainsItself) {
            skipped.emplace_back(path);
        }
    }
};

TEST(AShareFollowingLinks, EntersNoFolderThatHoldsWhatAFolderAboveItHolds) {
    TempDirectory dir;
    dir.AddFile("01 a.mp3");
    dir.AddDirectory("Album");
    dir.AddFile("Album/02 b.mp3");
    dir.AddSymlink("Album/self", ".");
    dir.AddSymlink("Album/up", "..");
    LinkFollowingShare share;
    Skips skips;
    TreeRunChoices choices;
    choices.run.callsInFlight = 1;
    const TreeReport report = RenameTree(share, dir.path(), kMp3, choices, skips);
    EXPECT_EQ(skips.skipped, (std::vector<std::string>{"Album/self", "Album/up"}));
    EXPECT_EQ(report.folders, 2u);
    EXPECT_EQ(report.renamed(), 2u);
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"Album", "a.mp3"}));
}

}  // namespace
}  // namespace kestrava
