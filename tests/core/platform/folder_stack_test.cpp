// The stack of open folders under a deep walk: it holds few descriptors, and a folder it closed
// on the way down is the very folder it comes back to, even when the folder it left was moved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/folder_stack.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::TempDirectory;

TEST(FolderStack, ComesBackToEachFolderItClosedAlsoWhenTheFolderItLeavesWasMoved) {
    constexpr int kDepth = 100;  // more than the stack keeps open
    TempDirectory dir;
    std::string path;
    for (int level = 0; level < kDepth; ++level) {
        if (level > 0) {
            path += '/';
        }
        path += std::to_string(level);
        dir.AddDirectory(path);
    }
    FolderStack stack(SystemFileSystem());
    ASSERT_EQ(stack.OpenRoot(dir.path()), 0);
    ASSERT_EQ(stack.MoveTo(path), 0);
    EXPECT_EQ(stack.depth(), static_cast<std::size_t>(kDepth));
    EXPECT_EQ(stack.path(), path);

    // On the way back up, a folder whose parent the stack has closed moves out: its ".." then
    // leads to the chosen folder, and the parent is found again by its names.
    while (stack.depth() > 0) {
        if (stack.depth() == 37) {
            ASSERT_EQ(std::rename(dir.PathOf(stack.path()).c_str(), dir.PathOf("moved").c_str()),
                      0);
        }
        ASSERT_EQ(stack.Leave(), 0);
        struct stat expected {};
        ASSERT_EQ(::stat(dir.PathOf(stack.path()).c_str(), &expected), 0);
        EXPECT_EQ(stack.identity().inode, expected.st_ino) << stack.path();
        // The folder at hand is open and is that folder.
        struct stat open {};
        ASSERT_EQ(::fstat(stack.handle(), &open), 0);
        EXPECT_EQ(open.st_ino, expected.st_ino) << stack.path();
    }
    EXPECT_EQ(stack.depth(), 0u);
    // Sideways: only what differs is left and entered.
    dir.AddDirectory("0/b");
    ASSERT_EQ(stack.MoveTo("0/1"), 0);
    ASSERT_EQ(stack.MoveTo("0/b"), 0);
    EXPECT_EQ(stack.path(), "0/b");
    EXPECT_EQ(stack.MoveTo("0/none"), ENOENT);
}

}  // namespace
}  // namespace kestrava
