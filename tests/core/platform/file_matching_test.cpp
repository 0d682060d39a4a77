/*
 * Checks which directory entries belong to each file type, from matching one name against one mask
 * up to counting a whole directory. The first tests work on strings alone. The fixture then
 * creates real entries in a temporary directory and counts them through the system's file system,
 * with the masks of the chosen type. The last tests make opening or reading fail, by real
 * conditions or through a file system that returns a chosen errno. A count and an error come back
 * together, and a failure must give zero along with its reason.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_search.h"
#include "platform/file_types.h"
#include "platform/memory_file_system.h"
#include "temp_directory.h"
#include "without_privileges.h"

namespace kestrava {
namespace {

using testing::TempDirectory;

// Which of a type's searches take each name, by their order ("0" the first, "" none): a name is
// taken once at most, and "все аудио" searches mp3, then ogg, then wav.
std::string SearchesTaking(FileType type, std::string_view name) {
    // Two characters in the answer would mean that two searches take the same name and that it
    // would be counted twice. One digit for each search stays readable up to ten masks.
    std::string searches;
    const std::span<const std::string_view> masks = MasksOf(type);
    for (std::size_t i = 0; i < masks.size(); ++i) {
        if (MaskAccepts(masks[i], name)) {
            searches += std::to_string(i);
        }
    }
    return searches;
}

// For all audio, "c.wav" must give "2", as wav is the third search; for all files, one search has
// to take even "README" and ".hidden".
TEST(FileTypeMasksTest, EachTypeTakesItsNamesOnceInTheTypeListOrder) {
    const char* const names[] = {"a.mp3", "b.OGG", "c.wav", "d.txt", "README", ".hidden", "e.flac"};
    const struct {
        FileType type;
        std::vector<std::string> searches;  // parallel to names
    } cases[] = {
        {FileType::Mp3, {"0", "", "", "", "", "", ""}},
        {FileType::Ogg, {"", "0", "", "", "", "", ""}},
        {FileType::Wav, {"", "", "0", "", "", "", ""}},
        {FileType::AllAudio, {"0", "1", "2", "", "", "", ""}},
        {FileType::AllFiles, {"0", "0", "0", "0", "0", "0", "0"}},
    };
    // Makes a newly added file type fail here until it has a row of its own.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kFileTypeCount));
    for (const auto& c : cases) {
        std::vector<std::string> searches;
        for (const char* name : names) {
            searches.push_back(SearchesTaking(c.type, name));
        }
        EXPECT_EQ(searches, c.searches) << "type " << static_cast<int>(c.type);
    }
}

struct MaskCase {
    const char* mask;
    const char* name;
    bool accepted;
};

TEST(MaskAcceptsTest, MatchesExtensionsIgnoringAsciiCase) {
    // In "0?*.MP3" against "01 x.mp3", the '?' takes "1", the '*' takes " x", and the ending
    // matches without regard to case. A '*' may also match nothing, so "*.mp3" accepts ".mp3". The
    // mask "*.*" accepts "README" although it has no dot, and an empty mask does not accept
    // "Song.mp3".
    const MaskCase cases[] = {
        {"*.mp3", "Song.mp3", true},
        {"*.mp3", "Song.MP3", true},
        {"*.mp3", "Song.Mp3", true},
        {"*.mp3", ".mp3", true},
        {"*.mp3", "Song.mp3.txt", false},
        {"*.mp3", "Songmp3", false},
        {"*.mp3", "Song.mp", false},
        {"*.mp3", "", false},
        {"*.ogg", "a.mp3.ogg", true},
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"*", "anything", true},
        {"*.fl?c", "x.FLAC", true},
        {"0?*.MP3", "01 x.mp3", true},
        {"*1*.mp3", "x.mp3", false},
        {"*.mp3*", "x.mp3", true},
        {"", "Song.mp3", false},
        // Case folding is ASCII only: other bytes must be equal.
        {"*.\xD0\xB0", "x.\xD0\x90", false},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(MaskAccepts(c.mask, c.name), c.accepted) << c.mask << " / " << c.name;
    }
}

// Both spellings of a folder must give the same path, and the root must not turn into "//".
TEST(DirectoryPathTest, AppendsOneSeparator) {
    EXPECT_EQ(DirectoryPath("/music"), "/music/");
    EXPECT_EQ(DirectoryPath("/music/"), "/music/");
    EXPECT_EQ(DirectoryPath("/"), "/");
}

class CountMatchingFilesTest : public ::testing::Test {
protected:
    // EXPECT is used because ASSERT cannot return from a function that yields a value; an error is
    // recorded and the count still goes back to the caller.
    std::size_t Count(FileType type) {
        const MatchCount result =
            CountMatchingFiles(SystemFileSystem(), DirectoryPath(dir_.path()), MasksOf(type));
        EXPECT_EQ(result.error, 0) << "type " << static_cast<int>(type);
        return result.count;
    }
    // GoogleTest builds a new fixture object for each test, so entries made by one test do not
    // show up in the counts of another.
    TempDirectory dir_;
};

TEST_F(CountMatchingFilesTest, EmptyDirectoryCountsNothingUnderEveryType) {
    // The cast relies on the file types being numbered from 0 to kFileTypeCount - 1 without gaps.
    for (int row = 0; row < kFileTypeCount; ++row) {
        EXPECT_EQ(Count(static_cast<FileType>(row)), 0u) << "row " << row;
    }
}

// The three audio types add up to the all-audio row, 5 + 3 + 2 = 10. "notes.txt", "README",
// "list.mp3.txt" and "Covers" bring all files to 14.
TEST_F(CountMatchingFilesTest, CountsEveryKindOfEntryPerTypeRow) {
    for (const char* name : {"01 a.mp3", "02 b.mp3", "03 c.MP3", "x.ogg", "y.ogg", "z.wav",
                             "notes.txt", "README", ".hidden.mp3", "list.mp3.txt"}) {
        dir_.AddFile(name);
    }
    dir_.AddDirectory("Live.mp3");
    dir_.AddDirectory("Covers");
    dir_.AddSymlink("link.ogg", "/nonexistent/target.ogg");
    // Opening a FIFO for reading normally blocks until a writer appears, so a count that opened
    // its entries would hang here.
    ASSERT_EQ(::mkfifo(dir_.PathOf("pipe.wav").c_str(), 0644), 0);

    EXPECT_EQ(Count(FileType::Mp3), 5u);  // 3 files, a dot-file and a subdirectory
    EXPECT_EQ(Count(FileType::Ogg), 3u);  // a dangling symlink counts as the link itself
    EXPECT_EQ(Count(FileType::Wav), 2u);  // a FIFO is an entry like any other
    EXPECT_EQ(Count(FileType::AllAudio), 10u);
    EXPECT_EQ(Count(FileType::AllFiles), 14u);  // every entry, never "." or ".."
}

// The byte 0xFF never occurs in valid UTF-8, so these names would be lost or altered if they were
// decoded on the way.
TEST_F(CountMatchingFilesTest, CountsRawByteNames) {
    dir_.AddFile("01 \xCF\xE5\xF1\xED\xFF.mp3");
    dir_.AddFile("\xFF\xFE.ogg");
    // 251 characters and the four of ".mp3" make 255 bytes, the usual limit for one file name on
    // Linux.
    dir_.AddFile(std::string(251, 'n') + ".mp3");
    EXPECT_EQ(Count(FileType::Mp3), 2u);
    EXPECT_EQ(Count(FileType::AllFiles), 3u);
}

TEST(CountMatchingFilesErrorsTest, VanishedDirectoryCountsZeroAndSaysWhy) {
    std::string path;
    {
        // Lives only in this block: its destructor removes the directory, and the path kept
        // outside then leads nowhere.
        TempDirectory dir;
        path = DirectoryPath(dir.path());
    }
    const MatchCount result =
        CountMatchingFiles(SystemFileSystem(), path, MasksOf(FileType::AllFiles));
    EXPECT_EQ(result.count, 0u);
    EXPECT_EQ(result.error, ENOENT);
}

// The path of a plain file goes in without a trailing separator, so it is the opening of it as a
// directory that has to fail with ENOTDIR.
TEST(CountMatchingFilesErrorsTest, NotADirectoryCountsZeroAndSaysWhy) {
    TempDirectory dir;
    dir.AddFile("a.mp3");
    const MatchCount result =
        CountMatchingFiles(SystemFileSystem(), dir.PathOf("a.mp3"), MasksOf(FileType::AllFiles));
    EXPECT_EQ(result.count, 0u);
    EXPECT_EQ(result.error, ENOTDIR);
}

// The count as a process that is not root sees it.
MatchCount CountWithoutPrivileges(const std::string& path, FileType type) {
    // The helper hands back only a string, so the result travels as its raw bytes. This works
    // because both ends share one program and one layout, and it requires MatchCount to stay
    // trivially copyable.
    const std::string answer = kestrava::testing::AnswerWithoutPrivileges([&] {
        const MatchCount result = CountMatchingFiles(SystemFileSystem(), path, MasksOf(type));
        return std::string(reinterpret_cast<const char*>(&result), sizeof result);
    });
    MatchCount result{};
    // An answer of any other size leaves the default result in place instead of a half-copied one.
    if (answer.size() == sizeof result) {
        std::memcpy(&result, answer.data(), sizeof result);
    }
    return result;
}

TEST(CountMatchingFilesErrorsTest, UnreadableDirectoryCountsZeroAndSaysWhy) {
    TempDirectory dir;
    dir.AddFile("a.mp3");
    // Mode 0 takes every permission away, but root may read the directory regardless, so the count
    // below runs without privileges.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0), 0);
    const MatchCount result = CountWithoutPrivileges(DirectoryPath(dir.path()), FileType::Mp3);
    EXPECT_EQ(result.count, 0u);
    EXPECT_EQ(result.error, EACCES);
}

// A directory whose opening or reading fails with a chosen errno, as a permission or a disk fault.
class FailingDirectory : public MemoryFileSystem {
public:
    int openError = 0;
    int readError = 0;
    int OpenDirectory(const std::string& path, int& handle) override {
        return openError != 0 ? openError : MemoryFileSystem::OpenDirectory(path, handle);
    }
    int ListEntries(int handle, const EntryVisitor& visit) override {
        // The base lists the entries first, so the visitor has already seen them when the error is
        // returned, as with a disk that fails partway.
        const int error = MemoryFileSystem::ListEntries(handle, visit);
        return readError != 0 ? readError : error;
    }
};

// Each expectation runs a count of its own, so the fault has to persist between calls; it stays
// until the field is changed.
TEST(CountMatchingFilesErrorsTest, FailedOpenOrReadCountsZeroAndSaysWhy) {
    FailingDirectory dir;
    dir.AddFile("a.mp3");
    dir.AddFile("b.mp3");
    dir.openError = EACCES;
    EXPECT_EQ(CountMatchingFiles(dir, "/music/", MasksOf(FileType::Mp3)).count, 0u);
    EXPECT_EQ(CountMatchingFiles(dir, "/music/", MasksOf(FileType::Mp3)).error, EACCES);

    // Entries read before a failure do not count: a partial number would look like the truth.
    dir.openError = 0;
    // The open error is cleared first, or it would hide this one. Both mp3 files are visited
    // before EIO comes back, so a count that kept its partial result would show 2 here.
    dir.readError = EIO;
    EXPECT_EQ(CountMatchingFiles(dir, "/music/", MasksOf(FileType::Mp3)).count, 0u);
    EXPECT_EQ(CountMatchingFiles(dir, "/music/", MasksOf(FileType::Mp3)).error, EIO);
}

}  // namespace
}  // namespace kestrava
