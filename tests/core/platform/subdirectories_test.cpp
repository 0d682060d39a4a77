// Which entries a directory list offers to open, over a real directory and over forced faults.
#include "platform/subdirectories.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "scripted_file_system.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::Call;
using testing::Describe;
using testing::Fault;
using testing::ScriptedFileSystem;
using testing::TempDirectory;

// Gathers the names into a set, so the order in which the directory was read does not matter and a
// name given twice would show once. Describe then turns the set into text for the comparison.
std::string Listed(const Subdirectories& found) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < found.names.size(); ++i) {
        names.emplace(found.names[i]);
    }
    return Describe(names);
}

TEST(ListSubdirectoriesTest, DirectoriesAndLinksToThemOnly) {
    TempDirectory dir;
    for (const char* name : {"Disc 1", "bad\xff name", ".hidden", "-dash"}) {
        dir.AddDirectory(name);
    }
    dir.AddFile("track.mp3");
    dir.AddSymlink("link to disc", "Disc 1");
    dir.AddSymlink("link to parent", "..");
    dir.AddSymlink("link to file", "track.mp3");
    // The target "nowhere" does not exist and "loop" leads back to itself, so neither link can be
    // followed to a directory. Both have to drop out without setting the error, which is expected
    // to stay 0.
    dir.AddSymlink("dangling", "nowhere");
    dir.AddSymlink("loop", "loop");
    // This link does lead to a directory; the dot at the front of its own name is what keeps it
    // out.
    dir.AddSymlink(".hidden link", "Disc 1");

    const Subdirectories found = ListSubdirectories(SystemFileSystem(), dir.path());
    EXPECT_EQ(found.error, 0);
    EXPECT_EQ(Listed(found),
              Describe({"-dash", "Disc 1", "bad\xff name", "link to disc", "link to parent"}));
}

TEST(ListSubdirectoriesTest, SaysWhyADirectoryCannotBeRead) {
    EXPECT_EQ(ListSubdirectories(SystemFileSystem(), "/no/such/directory").error, ENOENT);
    TempDirectory dir;
    dir.AddFile("file");
    EXPECT_EQ(ListSubdirectories(SystemFileSystem(), dir.PathOf("file")).error, ENOTDIR);

    ScriptedFileSystem refused({Fault{Call::Open, "", EACCES}});
    // "a" is there to be found, so the empty list below comes from the refusal and not from an
    // empty directory.
    refused.AddDirectory("a");
    EXPECT_EQ(ListSubdirectories(refused, "/music").error, EACCES);
    EXPECT_EQ(ListSubdirectories(refused, "/music").names.size(), 0u);

    // A read cut short keeps what it read and still says it was cut short.
    ScriptedFileSystem cutShort({Fault{Call::List, "", EIO}});
    cutShort.AddDirectory("a");
    cutShort.AddDirectory("b");
    const Subdirectories partial = ListSubdirectories(cutShort, "/music");
    EXPECT_EQ(partial.error, EIO);
    EXPECT_EQ(Listed(partial), Describe({"a"}));
}

// The count made along the listing is the count a search of its own makes, faults included.
TEST(ListSubdirectoriesTest, CountsAsASearchOfItsOwnWould) {
    TempDirectory dir;
    for (const char* name : {"01 a.mp3", "b.MP3", ".hidden.mp3", "c.ogg", "d.wav"}) {
        dir.AddFile(name);
    }
    dir.AddDirectory("album.mp3");
    dir.AddSymlink("link.mp3", "01 a.mp3");
    // Compares with a separate search rather than with fixed numbers. The names above are ones
    // that two walks could judge differently: an extension in capitals, a hidden file, and a
    // folder and a link that end in .mp3.
    for (const FileType type : {FileType::Mp3, FileType::AllAudio, FileType::AllFiles}) {
        const Subdirectories found =
            ListSubdirectories(SystemFileSystem(), dir.path(), MasksOf(type));
        const MatchCount alone = CountMatchingFiles(SystemFileSystem(), dir.path(), MasksOf(type));
        EXPECT_EQ(found.matching.count, alone.count) << static_cast<int>(type);
        EXPECT_EQ(found.matching.error, 0);
    }
    // Without masks nothing is counted, though the directory holds plenty of files.
    EXPECT_EQ(ListSubdirectories(SystemFileSystem(), dir.path()).matching.count, 0u);

    ScriptedFileSystem cutShort({Fault{Call::List, "", EIO}});
    cutShort.AddFile("a.mp3");
    cutShort.AddFile("b.mp3");
    const MatchCount partial =
        ListSubdirectories(cutShort, "/music", MasksOf(FileType::Mp3)).matching;
    // Unlike the names, which keep what was read before the fault, the count is 0 beside the
    // error, so a partial number cannot pass for the total.
    EXPECT_EQ(partial.count, 0u);
    EXPECT_EQ(partial.error, EIO);
    ScriptedFileSystem refused({Fault{Call::Open, "", EACCES}});
    EXPECT_EQ(ListSubdirectories(refused, "/music", MasksOf(FileType::Mp3)).matching.error, EACCES);
}

TEST(ListSubdirectoriesTest, InMemoryDirectoriesWithoutKinds) {
    MemoryFileSystem fs;
    fs.AddDirectory("Live");
    fs.AddDirectory(".git");
    fs.AddFile("01 a.mp3");
    const Subdirectories found = ListSubdirectories(fs, "/");
    EXPECT_EQ(found.error, 0);
    // ".git" drops out for its dot and "01 a.mp3" for being a file, as over a real directory.
    EXPECT_EQ(Listed(found), Describe({"Live"}));
}

}  // namespace
}  // namespace kestrava
