// The run over real directories on the disk-backed temporary directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch_rename.h"
#include "file_types.h"
#include "forwarding_file_system.h"
#include "read_only_mount.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::Describe;
using testing::TempDirectory;

using Names = std::set<std::string>;

// The real file system, with each rename request noted.
class RecordingFileSystem : public testing::ForwardingFileSystem {
public:
    // Old names in the order of the requests. They are noted before the call is forwarded, so a
    // request the system refuses is in the list as well.
    std::vector<std::string> renames;

    int RenameNoReplace(int handle, const char* from, const char* to) override {
        renames.emplace_back(from);
        return real_.RenameNoReplace(handle, from, to);
    }
    int RenameReplacing(int handle, const char* from, const char* to) override {
        renames.emplace_back(from);
        return real_.RenameReplacing(handle, from, to);
    }
};

// Progress as a bar shows it: the position is held within the range at every call.
class BarObserver : public RunObserver {
public:
    // Both setters write to this one log, so a test can check how changes of the range and of the
    // position interleave.
    std::vector<std::string> calls;
    std::size_t maximum = 0;
    std::size_t position = 0;

    void SetMaximum(std::size_t value) override {
        maximum = value;
        calls.push_back("max " + std::to_string(value));
    }
    void SetPosition(std::size_t value) override {
        // Measured against the last maximum given. Before the first SetMaximum the range is 0, so
        // 0 is the one position that passes then.
        EXPECT_LE(value, maximum) << "position left the range";
        position = value;
        calls.push_back("pos " + std::to_string(value));
    }
};

RunReport RunType(FileSystem& fs, const TempDirectory& dir, FileType type,
                  bool replaceEscapedSpaces, RunObserver& observer) {
    return RenameBatch(fs, DirectoryPath(dir.path()), MasksOf(type),
                       RunChoices{.naming = {.replaceEscapedSpaces = replaceEscapedSpaces}},
                       observer);
}

RunReport RunType(const TempDirectory& dir, FileType type, bool replaceEscapedSpaces = false) {
    RunObserver observer;
    return RunType(SystemFileSystem(), dir, type, replaceEscapedSpaces, observer);
}

// The report's entry for `name`; fails the test when there is none.
EntryReport EntryFor(const RunReport& report, std::string_view name) {
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].name == name) {
            return report[i];
        }
    }
    // ADD_FAILURE does not end the test, and a fatal assertion cannot be used in a function that
    // returns a value. The caller therefore goes on with a default entry.
    ADD_FAILURE() << "no report entry for " << name;
    return {};
}

// A rename keeps the inode, so it identifies a file across a change of name. lstat gives a
// symlink's own inode instead of its target's. If the call fails, the zeroed struct makes the
// result 0 and the test is marked as failed.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// Compares the whole listing, so a lost entry fails as surely as an unexpected one, and the order
// of the arguments does not matter. As a macro it reports a failure at the line of the test that
// uses it.
#define EXPECT_NAMES(dir, ...) EXPECT_EQ(Describe((dir).Names()), Describe(Names{__VA_ARGS__}))

TEST(RenameBatchRealTest, FirstOfTwoNamesCleaningToOneWins) {
    TempDirectory dir;
    // Added before "01 Intro.mp3" on purpose: the winner must follow from the order of the names,
    // not from the order of creation.
    dir.AddFile("02 Intro.mp3");
    dir.AddFile("01 Intro.mp3");
    const RunReport report = RunType(dir, FileType::Mp3);
    EXPECT_NAMES(dir, "Intro.mp3", "02 Intro.mp3");
    // A file added without explicit content holds the name it was added under, so the content
    // tells which of the two files now has the clean name.
    EXPECT_EQ(dir.ContentOf("Intro.mp3"), "01 Intro.mp3");
    EXPECT_EQ(dir.ContentOf("02 Intro.mp3"), "02 Intro.mp3");
    EXPECT_EQ(EntryFor(report, "01 Intro.mp3").outcome, Outcome::Renamed);
    const EntryReport second = EntryFor(report, "02 Intro.mp3");
    EXPECT_EQ(second.outcome, Outcome::NotRenamed);
    EXPECT_EQ(second.reason, Reason::TargetExists);
    EXPECT_EQ(report.renamed(), 1u);
    EXPECT_EQ(report.notRenamed(), 1u);
    // One entry left unrenamed is enough to make the run unsuccessful, even though the other was
    // renamed.
    EXPECT_FALSE(report.succeeded());
}

TEST(RenameBatchRealTest, AlreadyCleanNamesGetNoRenameRequest) {
    TempDirectory dir;
    dir.AddFile("Intro.mp3");
    // The digits here are not at the start of the name, so they are no clutter and the name counts
    // as clean.
    dir.AddFile("Track 01.mp3");
    dir.AddFile("03 Song.mp3");
    const ino_t clean = InodeOf(dir.PathOf("Intro.mp3"));
    RecordingFileSystem fs;
    RunObserver observer;
    const RunReport report = RunType(fs, dir, FileType::Mp3, false, observer);
    // Renaming a clean name to itself would leave the listing unchanged, so the requests have to
    // be checked apart from it.
    EXPECT_EQ(fs.renames, std::vector<std::string>{"03 Song.mp3"});
    EXPECT_NAMES(dir, "Intro.mp3", "Track 01.mp3", "Song.mp3");
    EXPECT_EQ(InodeOf(dir.PathOf("Intro.mp3")), clean);
    EXPECT_EQ(report.alreadyClean(), 2u);
    EXPECT_EQ(report.renamed(), 1u);
    EXPECT_TRUE(report.succeeded());
}

TEST(RenameBatchRealTest, AllFilesRenamesSubdirectoriesAndSymlinksThemselves) {
    TempDirectory dir;
    dir.AddDirectory("01 Live");
    dir.AddFile("01 Live/05 Inner.mp3");
    dir.AddFile("02 - Notes.txt");
    // The link's target is renamed in the same run, to "Notes.txt", so the link dangles
    // afterwards. The run changes the link's own name and does not follow or rewrite what it
    // points to.
    dir.AddSymlink("03 Link.mp3", "02 - Notes.txt");
    const RunReport report = RunType(dir, FileType::AllFiles);
    EXPECT_NAMES(dir, "Live", "Notes.txt", "Link.mp3");
    // Entries inside a subdirectory are not touched, and a symlink keeps its target text.
    EXPECT_EQ(dir.ContentOf("Live/05 Inner.mp3"), "01 Live/05 Inner.mp3");
    // readlink writes no terminating zero. The zeroed buffer, with one byte held back from the
    // call, supplies it for the string comparison below.
    char target[64] = {};
    ASSERT_GT(::readlink(dir.PathOf("Link.mp3").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "02 - Notes.txt");
    EXPECT_EQ(report.size(), 3u);
    EXPECT_EQ(report.renamed(), 3u);
    EXPECT_TRUE(report.succeeded());
}

// The mask looks at the name alone, not at the kind of entry, so a directory is taken when its
// name ends in .mp3. The .ogg file keeps its number because the mask does not cover it.
TEST(RenameBatchRealTest, SubdirectoryEndingInMp3IsRenamedUnderMp3) {
    TempDirectory dir;
    dir.AddDirectory("04 Album.mp3");
    dir.AddFile("05 Other.ogg");
    RunType(dir, FileType::Mp3);
    EXPECT_NAMES(dir, "Album.mp3", "05 Other.ogg");
}

TEST(RenameBatchRealTest, AllAudioSetsTheMaximumPerMaskAndHoldsThePosition) {
    TempDirectory dir;
    for (const char* name :
         {"01 a.mp3", "02 b.mp3", "03 c.mp3", "01 d.ogg", "02 e.ogg", "01 f.wav", "01 g.txt"}) {
        dir.AddFile(name);
    }
    BarObserver observer;
    const RunReport report = RunType(SystemFileSystem(), dir, FileType::AllAudio, false, observer);
    // Six files match: three .mp3, two .ogg and one .wav. Each mask sets a new maximum, but the
    // position does not start again at 1. After "max 2" it is held at 2 for both .ogg files, where
    // a fresh count would give 1 and 2, and after "max 1" it is held at 1.
    EXPECT_EQ(observer.calls,
              (std::vector<std::string>{"pos 0", "max 3", "pos 1", "pos 2", "pos 3", "max 2",
                                        "pos 2", "pos 2", "max 1", "pos 1"}));
    EXPECT_EQ(observer.position, observer.maximum);
    EXPECT_EQ(report.renamed(), 6u);
    EXPECT_NAMES(dir, "a.mp3", "b.mp3", "c.mp3", "d.ogg", "e.ogg", "f.wav", "01 g.txt");
}

TEST(RenameBatchRealTest, NoMatchLeavesPositionAndMaximumAtZero) {
    TempDirectory dir;
    dir.AddFile("01 a.txt");
    BarObserver observer;
    const RunReport report = RunType(SystemFileSystem(), dir, FileType::Mp3, false, observer);
    // The position is reset before the maximum is known, and an empty match still sets the maximum
    // to 0. A run that finds nothing to do counts as a success.
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"pos 0", "max 0"}));
    EXPECT_EQ(report.size(), 0u);
    EXPECT_TRUE(report.succeeded());
}

TEST(RenameBatchRealTest, HiddenStaysHiddenAndVisibleStaysVisible) {
    TempDirectory dir;
    dir.AddFile(".03 Hidden.mp3");
    dir.AddFile("01.mp3");
    dir.AddFile("12. Title.mp3");
    const RunReport report = RunType(dir, FileType::Mp3);
    // A leading dot stops the cleaning at once, so ".03 Hidden.mp3" is already clean. The other
    // two lose their digits and would then start with a dot, which would hide a visible file, so
    // both are refused.
    EXPECT_NAMES(dir, ".03 Hidden.mp3", "01.mp3", "12. Title.mp3");
    EXPECT_EQ(EntryFor(report, ".03 Hidden.mp3").outcome, Outcome::AlreadyClean);
    for (const char* name : {"01.mp3", "12. Title.mp3"}) {
        const EntryReport entry = EntryFor(report, name);
        EXPECT_EQ(entry.outcome, Outcome::NotRenamed) << name;
        EXPECT_EQ(entry.reason, Reason::WouldBeHidden) << name;
    }
    // The report still carries the name that was refused, so a user can be told what the file
    // would have become.
    EXPECT_EQ(EntryFor(report, "01.mp3").newName, ".mp3");
    EXPECT_FALSE(report.succeeded());
}

TEST(RenameBatchRealTest, NameOfClutterAloneIsUnusable) {
    TempDirectory dir;
    dir.AddFile("2009");
    dir.AddDirectory("1 - 2");
    // Both names consist of digits, spaces and dashes, so cleaning leaves nothing. They have no
    // extension either, which is why the run needs the type that takes all names.
    const RunReport report = RunType(dir, FileType::AllFiles);
    EXPECT_NAMES(dir, "2009", "1 - 2");
    for (const char* name : {"2009", "1 - 2"}) {
        const EntryReport entry = EntryFor(report, name);
        EXPECT_EQ(entry.outcome, Outcome::NotRenamed) << name;
        EXPECT_EQ(entry.reason, Reason::UnusableName) << name;
        EXPECT_EQ(entry.newName, "") << name;
    }
}

TEST(RenameBatchRealTest, EscapedSpacesAreReplacedOnlyWithTheFlag) {
    TempDirectory with;
    with.AddFile("01%20Intro.mp3");
    RunType(with, FileType::Mp3, true);
    // The leading space shows the order of the steps: "01" is stripped first, and "%20" becomes a
    // space afterwards. Replacing first would give "01 Intro.mp3" and then "Intro.mp3".
    EXPECT_NAMES(with, " Intro.mp3");

    TempDirectory without;
    without.AddFile("01%20Intro.mp3");
    RunType(without, FileType::Mp3, false);
    EXPECT_NAMES(without, "%20Intro.mp3");
}

TEST(RenameBatchRealTest, RawByteNamesGoThroughUnchangedApartFromTheRule) {
    TempDirectory dir;
    // A hex escape in a literal runs on for as long as hex digits follow, so the character after
    // the last escape must not be one. Here that is the dot, in the next literal the space.
    const std::string cp1251 = "01 - \xCF\xE5\xF1\xED\xFF.mp3";  // Windows-1251 letters
    const std::string broken = "02 \xFF\xFE\xC3\x28 Song.mp3";   // invalid UTF-8
    const std::string newline = "03 Two\nLines.mp3";
    // 3 + 248 + 4 bytes, the longest name Linux file systems commonly allow. The clean name below
    // reaches the same length with 1 + 250 + 4.
    const std::string longName = "04 " + std::string(248, 'x') + ".mp3";  // 255 bytes
    const std::string longClean = "Y" + std::string(250, 'y') + ".mp3";   // 255 bytes, clean
    ASSERT_EQ(longName.size(), 255u);
    ASSERT_EQ(longClean.size(), 255u);
    for (const std::string& name : {cp1251, broken, newline, longName, longClean}) {
        dir.AddFile(name);
    }
    const RunReport report = RunType(dir, FileType::Mp3);
    EXPECT_NAMES(dir, "\xCF\xE5\xF1\xED\xFF.mp3", "\xFF\xFE\xC3\x28 Song.mp3", "Two\nLines.mp3",
                 std::string(248, 'x') + ".mp3", longClean);
    EXPECT_EQ(dir.ContentOf(std::string(248, 'x') + ".mp3"), longName);
    EXPECT_EQ(report.renamed(), 4u);
    EXPECT_EQ(report.alreadyClean(), 1u);
    EXPECT_TRUE(report.succeeded());
}

TEST(RenameBatchRealTest, DirectoryThatCannotBeOpenedIsReported) {
    TempDirectory dir;
    dir.AddFile("01 a.mp3");
    // Two ways to fail: a path that does not exist, and a path that names a regular file. The
    // error codes differ, so the check asks just for a nonzero one.
    for (const std::string& path : {dir.PathOf("missing"), dir.PathOf("01 a.mp3")}) {
        BarObserver observer;
        const RunReport report =
            RenameBatch(SystemFileSystem(), path, MasksOf(FileType::Mp3), RunChoices{}, observer);
        EXPECT_NE(report.directoryError(), 0) << path;
        EXPECT_FALSE(report.succeeded()) << path;
        EXPECT_EQ(report.size(), 0u);
    }
    EXPECT_NAMES(dir, "01 a.mp3");
}

// One entry of the big run: its name, and the name that one cleaning (with "%20") gives it.
std::pair<std::string, std::string> BigRunEntry(int i) {
    // The number goes into the new name in each of the five forms, so no two entries clean to the
    // same name and no rename fails for a taken target.
    const std::string n = std::to_string(i);
    char padded[8];
    switch (i % 5) {
        case 0:
            // For 5 this gives "00005 - Song 5.mp3", which cleans to "Song 5.mp3".
            std::snprintf(padded, sizeof padded, "%05d", i);
            return {padded + std::string(" - Song ") + n + ".mp3", "Song " + n + ".mp3"};
        case 1:
            // A second cleaning would strip the digits behind the replaced "%20" too.
            std::snprintf(padded, sizeof padded, "%02d", i % 100);
            // For 6 the name is "6%2006 Take 6.ogg". Stripping the 6 and replacing "%20" gives "
            // 06 Take 6.ogg", which a second cleaning would cut to "Take 6.ogg".
            return {n + "%20" + padded + " Take " + n + ".ogg",
                    " " + std::string(padded) + " Take " + n + ".ogg"};
        case 2:
            return {"#" + n + "_ Tune " + n + ".wav", "Tune " + n + ".wav"};
        case 3:
            return {"Clean " + n + ".txt", "Clean " + n + ".txt"};
        default:
            return {" - " + n + " Piece " + n, "Piece " + n};
    }
}

// Thousands of entries: enough that a directory read while renaming would meet renamed entries
// again. Names that a second cleaning would change show that each was cleaned exactly once.
TEST(RenameBatchRealTest, ThousandsOfEntriesEachCleanedOnceNothingLost) {
    constexpr int kEntries = 2500;
    TempDirectory dir;
    // Keyed by inode because the name changes during the run while the inode stays, so each file
    // can be matched with the name and content it should end up with.
    std::map<ino_t, std::pair<std::string, std::string>> expected;  // inode -> new name, content
    std::size_t clean = 0;
    for (int i = 0; i < kEntries; ++i) {
        const auto [name, newName] = BigRunEntry(i);
        const std::string content = "content of " + std::to_string(i);
        dir.AddFile(name, content);
        expected[InodeOf(dir.PathOf(name))] = {newName, content};
        // Counts the entries whose name is clean from the start: every fifth one, so 500 of 2500,
        // which leaves 2000 to rename.
        clean += name == newName ? 1 : 0;
    }

    BarObserver observer;
    // The flag has to be on, since the expected names of the "%20" entries are built for a run
    // that replaces it.
    const RunReport report = RunType(SystemFileSystem(), dir, FileType::AllFiles, true, observer);

    EXPECT_EQ(report.size(), static_cast<std::size_t>(kEntries));
    EXPECT_EQ(report.renamed(), kEntries - clean);
    EXPECT_EQ(report.alreadyClean(), clean);
    EXPECT_TRUE(report.succeeded());
    EXPECT_EQ(observer.maximum, static_cast<std::size_t>(kEntries));
    EXPECT_EQ(observer.position, static_cast<std::size_t>(kEntries));

    const Names after = dir.Names();
    ASSERT_EQ(after.size(), expected.size());
    std::set<ino_t> seen;
    for (const std::string& entry : after) {
        const ino_t inode = InodeOf(dir.PathOf(entry));
        const auto found = expected.find(inode);
        ASSERT_NE(found, expected.end()) << "unknown entry " << entry;
        EXPECT_EQ(entry, found->second.first);
        EXPECT_EQ(dir.ContentOf(entry), found->second.second) << entry;
        seen.insert(inode);
    }
    // Equal counts of names do not prove that no file was lost: two hard links to one file would
    // be two names. Distinct inodes rule that out.
    EXPECT_EQ(seen.size(), expected.size());
}

// Inside single quotes the shell takes every character literally except the quote itself. That one
// is written by closing the quotes, adding an escaped quote and opening them again, so a'b becomes
// 'a'\''b'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

bool RunQuietly(const std::string& command) {
    // Zero means that the shell ran and the command succeeded. A missing command, a failing one
    // and a shell that could not be started all give false.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The immutable flag on one file, cleared again however the test ends.
class Immutable {
public:
    explicit Immutable(std::string path) : path_(std::move(path)) {
        // Uses the member, not the parameter, which has been moved from by now.
        set_ = RunQuietly("chattr +i " + ShellQuote(path_));
    }
    ~Immutable() {
        if (set_) {
            RunQuietly("chattr -i " + ShellQuote(path_));
        }
    }
    bool set() const { return set_; }

private:
    std::string path_;
    bool set_ = false;
};

TEST(RenameBatchRealTest, RefusedRenameOfAnImmutableFileIsReported) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root for chattr +i";
    }
    if (!RunQuietly("command -v chattr")) {
        GTEST_SKIP() << "chattr is missing";
    }
    TempDirectory dir;
    dir.AddFile("01 Free.mp3");
    dir.AddFile("02 Locked.mp3");
    dir.AddFile("03 Free.mp3");
    // Declared after the directory and so destroyed before it. Even root cannot delete the file
    // while the flag stands, so it has to be cleared before any cleanup of the directory.
    const Immutable locked(dir.PathOf("02 Locked.mp3"));
    if (!locked.set()) {
        GTEST_SKIP() << "the file system refuses the immutable flag";
    }
    const RunReport report = RunType(dir, FileType::Mp3);
    EXPECT_NAMES(dir, "Free.mp3", "02 Locked.mp3", "03 Free.mp3");
    const EntryReport entry = EntryFor(report, "02 Locked.mp3");
    EXPECT_EQ(entry.outcome, Outcome::NotRenamed);
    EXPECT_EQ(entry.reason, Reason::SystemError);
    EXPECT_EQ(entry.error, EPERM);
    // "01 Free.mp3" has already become "Free.mp3", so this target is taken. The entry comes after
    // the refused one, which shows that the run goes on past a refusal.
    EXPECT_EQ(EntryFor(report, "03 Free.mp3").reason, Reason::TargetExists);
    EXPECT_EQ(report.renamed(), 1u);
    EXPECT_FALSE(report.succeeded());
    EXPECT_EQ(dir.ContentOf("02 Locked.mp3"), "02 Locked.mp3");
}

// A read-only bind mount of the directory, seen by a child process only: each entry is refused
// with EROFS.
TEST(RenameBatchRealTest, ReadOnlyMountRefusesEveryEntry) {
    TempDirectory dir;
    dir.AddFile("01 a.mp3");
    dir.AddFile("02 b.mp3");
    dir.AddFile("c.mp3");
    // A failed expectation in the child process would not reach this one, so the child returns its
    // results as text and the checks are made here.
    const std::optional<std::string> lines = testing::InReadOnlyMount(dir.path(), [&] {
        RunObserver observer;
        const RunReport report = RenameBatch(SystemFileSystem(), dir.path(), MasksOf(FileType::Mp3),
                                             RunChoices{}, observer);
        std::string lines = report.succeeded() ? "succeeded\n" : "";
        for (std::size_t i = 0; i < report.size(); ++i) {
            lines.append(report[i].name).append(" ").append(std::to_string(report[i].error));
            lines.append(report[i].outcome == Outcome::AlreadyClean ? " clean\n" : "\n");
        }
        return lines;
    });
    if (!lines) {
        GTEST_SKIP() << "needs root and a private mount namespace for a read-only bind mount";
    }
    // There is no "succeeded" line, and the clean entry has error 0 because no rename was asked
    // for it.
    EXPECT_EQ(*lines, "01 a.mp3 " + std::to_string(EROFS) + "\n02 b.mp3 " + std::to_string(EROFS) +
                          "\nc.mp3 0 clean\n");
    EXPECT_NAMES(dir, "01 a.mp3", "02 b.mp3", "c.mp3");
}

}  // namespace
}  // namespace kestrava
