// The run over real directories on the disk-backed temporary directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "forwarding_file_system.h"
#include "platform/file_types.h"
#include "read_only_mount.h"
#include "report_entry.h"
#include "run/batch_rename.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::Describe;
using testing::EntryFor;
using testing::TempDirectory;

using Names = std::set<std::string>;

// The real file system, with each rename request noted.
class RecordingFileSystem : public testing::ForwardingFileSystem {
public:
    // The old names in the order asked for, from both rename calls. Each is noted before the call
    // goes through, so a refused request is here too.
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
    std::vector<std::string> calls;
    std::size_t maximum = 0;
    std::size_t position = 0;

    // The position is left as it is, even above a smaller maximum: after "pos 3" and "max 2" it
    // stays 3 until the next SetPosition, and the range is checked in that call.
    void SetMaximum(std::size_t value) override {
        maximum = value;
        calls.push_back("max " + std::to_string(value));
    }
    void SetPosition(std::size_t value) override {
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

// Uses lstat, so a link gives its own inode and not its target's. A rename keeps the inode, which
// is how the tests tell which entry went where. If lstat fails, the test is marked as failed and
// the zeroed struct yields 0.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// As a macro and not a function, it makes a failure point at the line of the test that used it.
// Both sides go through Describe, so they are compared as text.
#define EXPECT_NAMES(dir, ...) EXPECT_EQ(Describe((dir).Names()), Describe(Names{__VA_ARGS__}))

// Builds the directory: "x/" a folder, "x -> t" a symbolic link to t, any other a file (whose
// content is its name).
void Populate(TempDirectory& dir, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        if (entry.ends_with('/')) {
            dir.AddDirectory(entry.substr(0, entry.size() - 1));
        } else if (const std::size_t arrow = entry.find(" -> "); arrow != std::string::npos) {
            // The 4 is the length of " -> ". In "03 Link.mp3 -> 02 - Notes.txt" the arrow starts
            // at 11, so the first 11 characters name the link and the target text begins at 15.
            dir.AddSymlink(entry.substr(0, arrow), entry.substr(arrow + 4));
        } else {
            dir.AddFile(entry);
        }
    }
}

// Every entry below the directory, by its path relative to it, and its inode.
std::map<std::string, ino_t> InodesBelow(const TempDirectory& dir) {
    std::map<std::string, ino_t> inodes;
    // The iterator does not follow links to directories, so what lies behind one is not listed.
    // lexically_relative works on the text alone and so keeps a link's own path, where resolving
    // it would give the path of its target.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
        inodes[entry.path().lexically_relative(dir.path()).string()] =
            InodeOf(entry.path().string());
    }
    return inodes;
}

// Every entry below the directory as "path", with " -> target" for a link and " <- old path"
// when it was another entry's path before: which entry went where, and nothing else changed.
Names EntriesSince(const TempDirectory& dir, const std::map<std::string, ino_t>& before) {
    // Turns the map round, to look up an old path by inode. Two hard links would share an inode
    // and the later path would win, so a case must not contain any.
    std::map<ino_t, std::string> was;
    for (const auto& [path, inode] : before) {
        was[inode] = path;
    }
    Names entries;
    for (const auto& [path, inode] : InodesBelow(dir)) {
        std::string entry = path;
        if (const std::string full = dir.PathOf(path); std::filesystem::is_symlink(full)) {
            entry += " -> " + std::filesystem::read_symlink(full).string();
        }
        const auto old = was.find(inode);
        // An unknown inode is new, an unchanged path adds nothing, and a changed one names the old
        // path. A link that was renamed reads "Link.mp3 -> 02 - Notes.txt <- 03 Link.mp3". An
        // entry that was lost shows by its line missing from the set.
        entry += old == was.end() ? " <- (new)" : old->second == path ? "" : " <- " + old->second;
        entries.insert(entry);
    }
    return entries;
}

// Each entry of the report as "'name' -> 'new name': outcome[, reason]", in the run's order.
std::vector<std::string> ReportLines(const RunReport& report) {
    // Indexed by the numeric value of Outcome, so the texts have to stand in the order of its
    // enumerators, and a new enumerator needs a text here.
    static const char* const kOutcomes[] = {"renamed",  "already clean", "not renamed",
                                            "left out", "not reached",   "may be refused"};
    // Indexed by Reason in the same way. The empty first text holds the place of None, which is
    // skipped below.
    static const char* const kReasons[] = {"",
                                           "target exists",
                                           "would be hidden",
                                           "unusable name",
                                           "system error",
                                           "own journal",
                                           "folder renames may be refused"};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < report.size(); ++i) {
        const EntryReport entry = report[i];
        std::string line = "'";
        line.append(entry.name).append("' -> '").append(entry.newName).append("': ");
        line.append(kOutcomes[static_cast<std::size_t>(entry.outcome)]);
        if (entry.reason != Reason::None) {
            line.append(", ").append(kReasons[static_cast<std::size_t>(entry.reason)]);
        }
        lines.push_back(line);
    }
    return lines;
}

struct RealRunCase {
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    std::string name;
    std::vector<std::string> before;  // as Populate takes them
    FileType type;
    bool replaceEscapedSpaces;
    Names after;                      // as EntriesSince gives them
    std::vector<std::string> report;  // as ReportLines gives them
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it a
// failure would dump the bytes of the struct.
void PrintTo(const RealRunCase& c, std::ostream* os) {
    *os << c.name;
}

class RealRunTest : public ::testing::TestWithParam<RealRunCase> {};

TEST_P(RealRunTest, RenamesEachEntryItselfAndReportsIt) {
    const RealRunCase& c = GetParam();
    TempDirectory dir;
    Populate(dir, c.before);
    // Has to be taken after the directory is filled and before the run, since it records which
    // inode had which path.
    const std::map<std::string, ino_t> before = InodesBelow(dir);

    const RunReport report = RunType(dir, c.type, c.replaceEscapedSpaces);

    EXPECT_EQ(Describe(EntriesSince(dir, before)), Describe(c.after));
    EXPECT_EQ(ReportLines(report), c.report);
    // The totals and the verdict agree with the entries.
    std::size_t counted[kOutcomeCount] = {};
    for (std::size_t i = 0; i < report.size(); ++i) {
        ++counted[static_cast<std::size_t>(report[i].outcome)];
    }
    EXPECT_EQ(report.renamed(), counted[static_cast<std::size_t>(Outcome::Renamed)]);
    EXPECT_EQ(report.alreadyClean(), counted[static_cast<std::size_t>(Outcome::AlreadyClean)]);
    EXPECT_EQ(report.notRenamed(), counted[static_cast<std::size_t>(Outcome::NotRenamed)]);
    EXPECT_EQ(report.succeeded(), report.notRenamed() == 0);
}

const std::string kCp1251 = "\xCF\xE5\xF1\xED\xFF.mp3";   // Windows-1251 letters
const std::string kBroken = "\xFF\xFE\xC3\x28 Song.mp3";  // invalid UTF-8
// With "04 " in front the name has 3 + 248 + 4 = 255 bytes, the usual limit for one name on Linux.
// So the run meets a name of full length that it renames, and with kLongClean one that it leaves
// alone.
const std::string kLong = std::string(248, 'x') + ".mp3";
const std::string kLongClean = "Y" + std::string(250, 'y') + ".mp3";  // 255 bytes

// The reports are expected in byte order of the old names and not in order of creation: "01
// Intro.mp3" comes first though it is created second, and so wins "Intro.mp3". A visible name is
// left alone when its cleaning would hide it: "12. Title.mp3" loses the 12 but not the dot, which
// gives ". Title.mp3". The array copies the strings above while it is initialised, so they have to
// be defined before it.
const RealRunCase kRealRuns[] = {
    {"FirstOfTwoNamesCleaningToOneWins",
     {"02 Intro.mp3", "01 Intro.mp3"},
     FileType::Mp3,
     false,
     {"Intro.mp3 <- 01 Intro.mp3", "02 Intro.mp3"},
     {"'01 Intro.mp3' -> 'Intro.mp3': renamed",
      "'02 Intro.mp3' -> 'Intro.mp3': not renamed, target exists"}},
    // Entries inside a subdirectory are not touched, and a symlink keeps its target text.
    {"AllFilesRenamesSubdirectoriesAndSymlinksThemselves",
     {"01 Live/", "01 Live/05 Inner.mp3", "02 - Notes.txt", "03 Link.mp3 -> 02 - Notes.txt"},
     FileType::AllFiles,
     false,
     {"Live <- 01 Live", "Live/05 Inner.mp3 <- 01 Live/05 Inner.mp3", "Notes.txt <- 02 - Notes.txt",
      "Link.mp3 -> 02 - Notes.txt <- 03 Link.mp3"},
     {"'01 Live' -> 'Live': renamed", "'02 - Notes.txt' -> 'Notes.txt': renamed",
      "'03 Link.mp3' -> 'Link.mp3': renamed"}},
    {"SubdirectoryEndingInMp3IsRenamedUnderMp3",
     {"04 Album.mp3/", "05 Other.ogg"},
     FileType::Mp3,
     false,
     {"Album.mp3 <- 04 Album.mp3", "05 Other.ogg"},
     {"'04 Album.mp3' -> 'Album.mp3': renamed"}},
    {"HiddenStaysHiddenAndVisibleStaysVisible",
     {".03 Hidden.mp3", "01.mp3", "12. Title.mp3"},
     FileType::Mp3,
     false,
     {".03 Hidden.mp3", "01.mp3", "12. Title.mp3"},
     {"'.03 Hidden.mp3' -> '.03 Hidden.mp3': already clean",
      "'01.mp3' -> '.mp3': not renamed, would be hidden",
      "'12. Title.mp3' -> '. Title.mp3': not renamed, would be hidden"}},
    {"NameOfClutterAloneIsUnusable",
     {"2009", "1 - 2/"},
     FileType::AllFiles,
     false,
     {"2009", "1 - 2"},
     {"'1 - 2' -> '': not renamed, unusable name", "'2009' -> '': not renamed, unusable name"}},
    {"EscapedSpacesReplacedWithTheFlag",
     {"01%20Intro.mp3"},
     FileType::Mp3,
     true,
     {" Intro.mp3 <- 01%20Intro.mp3"},
     {"'01%20Intro.mp3' -> ' Intro.mp3': renamed"}},
    {"EscapedSpacesKeptWithoutTheFlag",
     {"01%20Intro.mp3"},
     FileType::Mp3,
     false,
     {"%20Intro.mp3 <- 01%20Intro.mp3"},
     {"'01%20Intro.mp3' -> '%20Intro.mp3': renamed"}},
    {"RawByteNamesGoThroughUnchangedApartFromTheRule",
     {"01 - " + kCp1251, "02 " + kBroken, "03 Two\nLines.mp3", "04 " + kLong, kLongClean},
     FileType::Mp3,
     false,
     {kCp1251 + " <- 01 - " + kCp1251, kBroken + " <- 02 " + kBroken,
      "Two\nLines.mp3 <- 03 Two\nLines.mp3", kLong + " <- 04 " + kLong, kLongClean},
     {"'01 - " + kCp1251 + "' -> '" + kCp1251 + "': renamed",
      "'02 " + kBroken + "' -> '" + kBroken + "': renamed",
      "'03 Two\nLines.mp3' -> 'Two\nLines.mp3': renamed",
      "'04 " + kLong + "' -> '" + kLong + "': renamed",
      "'" + kLongClean + "' -> '" + kLongClean + "': already clean"}},
};

// ValuesIn copies the cases, and the lambda puts the case's name in place of the running index in
// the test's name.
INSTANTIATE_TEST_SUITE_P(Runs, RealRunTest, ::testing::ValuesIn(kRealRuns),
                         [](const auto& info) { return info.param.name; });

TEST(RenameBatchRealTest, AlreadyCleanNamesGetNoRenameRequest) {
    TempDirectory dir;
    dir.AddFile("Intro.mp3");
    dir.AddFile("Track 01.mp3");
    dir.AddFile("03 Song.mp3");
    const ino_t clean = InodeOf(dir.PathOf("Intro.mp3"));
    // Renaming a file to its own name would leave the directory looking the same, so the requests
    // themselves have to be recorded.
    RecordingFileSystem fs;
    RunObserver observer;
    const RunReport report = RunType(fs, dir, FileType::Mp3, false, observer);
    EXPECT_EQ(fs.renames, std::vector<std::string>{"03 Song.mp3"});
    EXPECT_NAMES(dir, "Intro.mp3", "Track 01.mp3", "Song.mp3");
    EXPECT_EQ(InodeOf(dir.PathOf("Intro.mp3")), clean);
    EXPECT_EQ(report.alreadyClean(), 2u);
    EXPECT_EQ(report.renamed(), 1u);
    EXPECT_TRUE(report.succeeded());
}

TEST(RenameBatchRealTest, AllAudioSetsTheMaximumPerMaskAndHoldsThePosition) {
    TempDirectory dir;
    for (const char* name :
         {"01 a.mp3", "02 b.mp3", "03 c.mp3", "01 d.ogg", "02 e.ogg", "01 f.wav", "01 g.txt"}) {
        dir.AddFile(name);
    }
    BarObserver observer;
    const RunReport report = RunType(SystemFileSystem(), dir, FileType::AllAudio, false, observer);
    // The position does not start again for the next mask. After the three mp3 files the maximum
    // falls to 2 and both ogg files report 2, held at the top; the wav file then reports 1 of 1.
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
    EXPECT_EQ(observer.calls, (std::vector<std::string>{"pos 0", "max 0"}));
    EXPECT_EQ(report.size(), 0u);
    EXPECT_TRUE(report.succeeded());
}

TEST(RenameBatchRealTest, DirectoryThatCannotBeOpenedIsReported) {
    TempDirectory dir;
    dir.AddFile("01 a.mp3");
    // One path does not exist and the other is a file. That file's own name matches the mask and
    // has a number to strip, so the check after the loop shows that it was not renamed itself.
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
    const std::string n = std::to_string(i);
    char padded[8];
    // The number i stands in every new name beside a word of its kind, so no two of them collide.
    // For example, 5 gives "00005 - Song 5.mp3" and "Song 5.mp3", 7 gives "#7_ Tune 7.wav" and
    // "Tune 7.wav", and 9 gives " - 9 Piece 9" and "Piece 9".
    switch (i % 5) {
        case 0:
            std::snprintf(padded, sizeof padded, "%05d", i);
            return {padded + std::string(" - Song ") + n + ".mp3", "Song " + n + ".mp3"};
        case 1:
            // A second cleaning would strip the digits behind the replaced "%20" too.
            std::snprintf(padded, sizeof padded, "%02d", i % 100);
            // For 6 this is "6%2006 Take 6.ogg" and " 06 Take 6.ogg". The 06 is expected to
            // survive, so the stripping has to be over before "%20" turns into a space.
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
    // Makes 500 entries of each of the five kinds. One kind is clean from the start, so 500 stay
    // as they are and 2000 are renamed.
    constexpr int kEntries = 2500;
    TempDirectory dir;
    std::map<ino_t, std::pair<std::string, std::string>> expected;  // inode -> new name, content
    std::size_t clean = 0;
    for (int i = 0; i < kEntries; ++i) {
        const auto [name, newName] = BigRunEntry(i);
        const std::string content = "content of " + std::to_string(i);
        dir.AddFile(name, content);
        expected[InodeOf(dir.PathOf(name))] = {newName, content};
        clean += name == newName ? 1 : 0;
    }

    BarObserver observer;
    const RunReport report = RunType(SystemFileSystem(), dir, FileType::AllFiles, true, observer);

    EXPECT_EQ(report.size(), static_cast<std::size_t>(kEntries));
    EXPECT_EQ(report.renamed(), kEntries - clean);
    EXPECT_EQ(report.alreadyClean(), clean);
    EXPECT_TRUE(report.succeeded());
    EXPECT_EQ(observer.maximum, static_cast<std::size_t>(kEntries));
    EXPECT_EQ(observer.position, static_cast<std::size_t>(kEntries));

    const Names after = dir.Names();
    // A rename that landed on another entry would leave fewer names than files made.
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
    EXPECT_EQ(seen.size(), expected.size());
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        // A quote cannot be escaped inside single quotes in the shell, so the quoting is closed, a
        // quote with a backslash is added, and the quoting is opened again: it's becomes
        // 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// True if the shell could be started and the command ended with status 0. A command that is not
// found or fails gives false, and its messages are thrown away.
bool RunQuietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The immutable flag on one file, cleared again however the test ends.
class Immutable {
public:
    explicit Immutable(std::string path) : path_(std::move(path)) {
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
    // Declared after dir and so destroyed before it: the flag has to be off again when the
    // temporary directory is removed, because an immutable file cannot be deleted.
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
    // "01 Free.mp3" has already taken "Free.mp3", so this refusal has nothing to do with the
    // locked file. It also shows that the run went on after the system error.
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
    // The lambda runs in a child process, where a failed check would not reach the result of this
    // test. So the run is turned into text there and compared here.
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
    // "c.mp3" needs no rename and so meets no refusal: its error is 0 even on the read-only mount.
    // The text does not begin with "succeeded", so a run that claimed success would not match.
    EXPECT_EQ(*lines, "01 a.mp3 " + std::to_string(EROFS) + "\n02 b.mp3 " + std::to_string(EROFS) +
                          "\nc.mp3 0 clean\n");
    EXPECT_NAMES(dir, "01 a.mp3", "02 b.mp3", "c.mp3");
}

}  // namespace
}  // namespace kestrava
