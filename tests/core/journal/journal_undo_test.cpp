// The journal and its undo in the core, over an in-memory directory: the same file is known
// again after a remount, another file is never taken for it, and a placeholder the last resort
// left behind is removed only while it is still the run's own and empty.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "journal/hex_bytes.h"
#include "journal/journal.h"
#include "journal/undo.h"
#include "platform/memory_file_system.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::TempDirectory;

constexpr int kHandle = 3;

// A directory whose device and inode numbers, volume, and file sizes can change, as a remount
// or a FUSE file system that numbers inodes afresh changes them. Sizes and times come from the
// inode as first numbered, so that they travel with the file.
class RemountableFileSystem : public MemoryFileSystem {
public:
    dev_t deviceShift = 0;
    ino_t inodeShift = 0;
    std::uint64_t volume = 0xabcdef;
    std::set<ino_t> modified;  // files written to since the run (by inode as first numbered)
    std::set<ino_t> empty;     // files made by CreateExclusive and not written to since

    int Stat(int handle, const char* name, FileIdentity& identity) override {
        const int error = MemoryFileSystem::Stat(handle, name, identity);
        const ino_t inode = identity.inode;
        identity.device = 42 + deviceShift;
        identity.inode = inode + inodeShift;
        identity.size = empty.count(inode) != 0 ? 0 : 1000 + (modified.count(inode) != 0 ? 1 : 0);
        identity.modified_ns = 1'700'000'000'000'000'000 + (modified.count(inode) != 0 ? 7 : 0);
        return error;
    }
    int CreateExclusive(int handle, const char* name, bool directory) override {
        const int error = MemoryFileSystem::CreateExclusive(handle, name, directory);
        empty.insert(InodeOf(name));
        return error;
    }
    int VolumeIdentity(int, std::uint64_t& value) override {
        value = volume;
        return 0;
    }
    ino_t InodeOf(const std::string& name) { return entries().at(name).inode; }
};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Journals "01 a.mp3" -> "a.mp3" and asks for the rename (refused when "a.mp3" exists).
Journal RunOneRename(RemountableFileSystem& fs, const TempDirectory& home) {
    fs.AddFile("01 a.mp3");
    const std::string path = home.PathOf("run.journal");
    {
        JournalWriter writer;
        EXPECT_EQ(writer.Create(SystemFileSystem(), path, "/music"), 0);
        const PlannedRename plan[] = {{"01 a.mp3", "a.mp3"}};
        EXPECT_EQ(writer.Append(fs, kHandle, plan), 0);
    }
    fs.RenameNoReplace(kHandle, "01 a.mp3", "a.mp3");
    Journal journal;
    EXPECT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
    return journal;
}

TEST(Undo, KnowsTheFileAgainAfterARemountAndNeverTakesAnotherForIt) {
    const struct {
        const char* label;
        void (*change)(RemountableFileSystem&);
        UndoOutcome outcome;
        UndoReason reason;
        UndoMatch match;
    } cases[] = {
        {"Unchanged", [](RemountableFileSystem&) {}, UndoOutcome::Restored, UndoReason::None,
         UndoMatch::SameDeviceAndInode},
        {"RemountedOnAnotherDevice", [](RemountableFileSystem& fs) { fs.deviceShift = 1; },
         UndoOutcome::Restored, UndoReason::None, UndoMatch::SameSizeAndTime},
        {"InodesNumberedAfreshWithoutVolume",
         [](RemountableFileSystem& fs) {
             fs.inodeShift = 100;
             fs.volume = 0;
         },
         UndoOutcome::Restored, UndoReason::None, UndoMatch::SameSizeAndTime},
        {"RemountedAndWrittenTo",
         [](RemountableFileSystem& fs) {
             fs.deviceShift = 1;
             fs.modified.insert(fs.InodeOf("a.mp3"));
         },
         UndoOutcome::NotRestored, UndoReason::CannotTell, UndoMatch::None},
        {"RemountedOnAnotherVolume",
         [](RemountableFileSystem& fs) {
             fs.deviceShift = 1;
             fs.volume = 0x1234;
         },
         UndoOutcome::NotRestored, UndoReason::AnotherVolume, UndoMatch::None},
        // Another volume made on the same loop device numbers its inodes alike.
        {"SameDeviceAndInodeOnAnotherVolume", [](RemountableFileSystem& fs) { fs.volume = 0x1234; },
         UndoOutcome::NotRestored, UndoReason::AnotherVolume, UndoMatch::None},
        // A FUSE volume cannot be told from another: device and inode prove nothing there.
        {"SameDeviceAndInodeWithoutVolume", [](RemountableFileSystem& fs) { fs.volume = 0; },
         UndoOutcome::Restored, UndoReason::None, UndoMatch::SameSizeAndTime},
        {"SameDeviceAndInodeWithoutVolumeWrittenTo",
         [](RemountableFileSystem& fs) {
             fs.volume = 0;
             fs.modified.insert(fs.InodeOf("a.mp3"));
         },
         UndoOutcome::NotRestored, UndoReason::CannotTell, UndoMatch::None},
        // Same device and volume: another inode is another file, however alike.
        {"AnotherFileOfTheSameSizeAndTime",
         [](RemountableFileSystem& fs) {
             fs.MemoryFileSystem::Unlink(kHandle, "a.mp3");
             fs.AddFile("a.mp3");
         },
         UndoOutcome::NotRestored, UndoReason::NewNameTaken, UndoMatch::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDirectory home;
        RemountableFileSystem fs;
        const Journal journal = RunOneRename(fs, home);
        ASSERT_TRUE(fs.Contains("a.mp3"));
        c.change(fs);

        const UndoReport report = UndoJournal(fs, journal);

        ASSERT_EQ(report.results.size(), 1u);
        EXPECT_EQ(report.results[0].outcome, c.outcome);
        EXPECT_EQ(report.results[0].reason, c.reason);
        EXPECT_EQ(report.results[0].match, c.match);
        EXPECT_EQ(fs.Contains("01 a.mp3"), c.outcome == UndoOutcome::Restored);
        // A second undo finds it in place, known the same way.
        const UndoReport again = UndoJournal(fs, journal);
        if (c.outcome == UndoOutcome::Restored) {
            EXPECT_EQ(again.results[0].outcome, UndoOutcome::AlreadyInPlace);
            EXPECT_EQ(again.results[0].match, c.match);
        }
    }
}

// A rename the run was refused: after a remount both names hold a file of the same size and
// time; the old name is looked at first, so the other file is not taken for this one.
TEST(Undo, ARefusedRenameStaysInPlaceAfterARemount) {
    TempDirectory home;
    RemountableFileSystem fs;
    fs.AddFile("a.mp3");
    Journal journal = RunOneRename(fs, home);
    ASSERT_TRUE(fs.Contains("01 a.mp3"));  // refused: "a.mp3" was taken
    fs.deviceShift = 1;

    const UndoReport report = UndoJournal(fs, journal);

    ASSERT_EQ(report.results.size(), 1u);
    EXPECT_EQ(report.results[0].outcome, UndoOutcome::AlreadyInPlace);
}

TEST(Journal, VersionOneStillReadsAndUndoesButCannotTellAfterARemount) {
    TempDirectory home;
    for (const bool remounted : {false, true}) {
        RemountableFileSystem fs;
        fs.AddFile("a.mp3");
        const ino_t inode = fs.InodeOf("a.mp3");
        const std::string path = home.PathOf(remounted ? "remounted" : "same");
        std::ofstream(path) << "kestrava-journal 1\ndirectory " << ToHex("/music") << "\n42 "
                            << inode << " " << ToHex("01 a.mp3") << " " << ToHex("a.mp3") << "\n";
        fs.deviceShift = remounted ? 1 : 0;

        Journal journal;
        ASSERT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
        ASSERT_EQ(journal.entries.size(), 1u);
        EXPECT_FALSE(journal.entries[0].stamped);
        const UndoReport report = UndoJournal(fs, journal);

        ASSERT_EQ(report.results.size(), 1u);
        EXPECT_EQ(report.results[0].outcome,
                  remounted ? UndoOutcome::NotRestored : UndoOutcome::Restored);
        EXPECT_EQ(report.results[0].reason, remounted ? UndoReason::CannotTell : UndoReason::None);
    }
}

TEST(Journal, DamageIsReportedAsACodeWithItsLine) {
    const struct {
        const char* label;
        std::string text;
        JournalProblem problem;
        std::size_t line;
    } cases[] = {
        {"NoHeader", "kestrava-journal 7\n", JournalProblem::NotAJournal, 0},
        {"NoDirectory", "kestrava-journal 2\nfolder 2f\n", JournalProblem::NoDirectory, 0},
        {"VersionOneLineInVersionTwo", "kestrava-journal 2\ndirectory 2f\n1 2 61 62\n",
         JournalProblem::DamagedLine, 3},
        {"PathForName", "kestrava-journal 2\ndirectory 2f\n1 2 3 4 0 2e2e2f61 62\n",
         JournalProblem::DamagedLine, 3},
        {"PlaceholderOfNoKind", "kestrava-journal 2\ndirectory 2f\nplaceholder 1 2 0 4 0 x 62\n",
         JournalProblem::DamagedLine, 3},
        {"FolderAboveTheDirectory", "kestrava-journal 4\ndirectory 2f\nfolder 0 61\nfolder 2 \n",
         JournalProblem::DamagedLine, 4},
        {"FolderThroughDotDot", "kestrava-journal 4\ndirectory 2f\nfolder 0 612f2e2e\n",
         JournalProblem::DamagedLine, 3},
        {"FolderInVersionThree", "kestrava-journal 3\ndirectory 2f\nfolder 0 61\n",
         JournalProblem::DamagedLine, 3},
    };
    TempDirectory home;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = home.PathOf(c.label);
        std::ofstream(path) << c.text;
        Journal journal;
        const JournalReadResult result = ReadJournal(path, journal);
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.line, c.line);
    }
    Journal journal;
    const JournalReadResult missing = ReadJournal(home.PathOf("none"), journal);
    EXPECT_EQ(missing.problem, JournalProblem::SystemError);
    EXPECT_EQ(missing.error, ENOENT);
}

// A journal of every kind of line: a folder, renames, a placeholder announced and made, a link
// announced and made, "done" lines and the end.
std::string JournalOfEveryLine(TempDirectory& home) {
    MemoryFileSystem fs;
    fs.AddFile("03_02 Artist2 - Song.mp3");
    fs.AddFile("04 Other.mp3");
    const std::string path = home.PathOf("every line");
    JournalWriter writer;
    EXPECT_EQ(writer.Create(fs, path, "/music"), 0);
    writer.EnterFolder("Album");
    const PlannedRename plan[] = {{"03_02 Artist2 - Song.mp3", "Artist2 - Song.mp3"},
                                  {"04 Other.mp3", "Other.mp3"}};
    EXPECT_EQ(writer.Append(fs, kHandle, plan), 0);
    writer.Renaming(0);
    FileIdentity placeholder{.device = 1, .inode = 2, .is_directory = false};
    EXPECT_EQ(writer.Reserving("Artist2 - Song.mp3"), 0);
    EXPECT_EQ(writer.Reserved("Artist2 - Song.mp3", placeholder), 0);
    writer.Renamed(0);
    writer.Renaming(1);
    EXPECT_EQ(writer.Linking("Other.mp3"), 0);
    EXPECT_EQ(writer.Linked("Other.mp3"), 0);
    writer.Renamed(1);
    EXPECT_EQ(writer.Finish(), 0);
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One bit flipped anywhere, a line lost, or two lines swapped: the journal is refused, and the
// message names the first line that is not what the run wrote. Nothing of it is undone.
TEST(Journal, EveryLineChecksItself) {
    TempDirectory home;
    const std::string text = JournalOfEveryLine(home);
    const std::string path = home.PathOf("damaged");
    const auto read = [&](const std::string& damaged) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
        Journal journal;
        return ReadJournal(path, journal);
    };
    ASSERT_EQ(read(text).problem, JournalProblem::None);
    {
        Journal journal;
        ASSERT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
        ASSERT_EQ(journal.entries.size(), 3u);
        EXPECT_TRUE(journal.ended);
        EXPECT_TRUE(journal.entries[0].reserved);
        EXPECT_TRUE(journal.entries[1].linked);
        EXPECT_EQ(journal.entries[2].oldName, "03_02 Artist2 - Song.mp3");
    }

    std::vector<std::size_t> lineStarts{0};
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\n') {
            lineStarts.push_back(i + 1);
        }
    }
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        while (line + 1 < lineStarts.size() && lineStarts[line + 1] <= at) {
            ++line;
        }
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = text;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            const JournalReadResult result = read(damaged);
            SCOPED_TRACE("byte " + std::to_string(at) + " bit " + std::to_string(bit));
            if (at + 1 == text.size()) {
                // The last line end lost: the last line reads as cut short, and is left out.
                EXPECT_EQ(result.problem, damaged.back() == '\n' ? JournalProblem::DamagedLine
                                                                 : JournalProblem::None);
            } else if (line == 0) {
                // A header of another version reads the checked lines as damage.
                EXPECT_TRUE(result.problem == JournalProblem::NotAJournal ||
                            result.problem == JournalProblem::NoDirectory);
            } else {
                EXPECT_EQ(result.problem, JournalProblem::DamagedLine);
                EXPECT_EQ(result.line, line + 1);
            }
        }
    }

    for (std::size_t n = 1; n + 1 < lineStarts.size(); ++n) {
        SCOPED_TRACE("line " + std::to_string(n + 1));
        const std::string lost = text.substr(0, lineStarts[n]) + text.substr(lineStarts[n + 1]);
        EXPECT_EQ(read(lost).line, n + 1);
        const std::string next = text.substr(
            lineStarts[n + 1],
            (n + 2 < lineStarts.size() ? lineStarts[n + 2] : text.size()) - lineStarts[n + 1]);
        const std::string swapped = text.substr(0, lineStarts[n]) + next +
                                    text.substr(lineStarts[n], lineStarts[n + 1] - lineStarts[n]) +
                                    text.substr(lineStarts[n + 1] + next.size());
        EXPECT_EQ(read(swapped).line, n + 1);
    }
}

// A run that crashed right after the last resort recorded its placeholder: undo removes the
// placeholder while it is still the run's own and empty, and leaves what anyone else made of it.
TEST(Undo, RemovesALeftoverPlaceholderOnlyWhileItIsOursAndEmpty) {
    const struct {
        const char* label;
        bool directory;
        void (*meddle)(RemountableFileSystem&);
        bool removed;
    } cases[] = {
        {"EmptyFile", false, [](RemountableFileSystem&) {}, true},
        {"EmptyDirectory", true, [](RemountableFileSystem&) {}, true},
        {"AfterARemount", false, [](RemountableFileSystem& fs) { fs.deviceShift = 1; }, true},
        {"WrittenInto", false,
         [](RemountableFileSystem& fs) {
             fs.empty.erase(fs.InodeOf("a.mp3"));
             fs.modified.insert(fs.InodeOf("a.mp3"));
         },
         false},
        {"ReplacedByAnotherEmptyFile", false,
         [](RemountableFileSystem& fs) {
             fs.MemoryFileSystem::Unlink(kHandle, "a.mp3");
             fs.CreateExclusive(kHandle, "a.mp3", false);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDirectory home;
        RemountableFileSystem fs;
        if (c.directory) {
            fs.AddDirectory("01 a.mp3");
        } else {
            fs.AddFile("01 a.mp3");
        }
        const std::string path = home.PathOf("run.journal");
        {
            JournalWriter writer;
            ASSERT_EQ(writer.Create(SystemFileSystem(), path, "/music"), 0);
            const PlannedRename plan[] = {{"01 a.mp3", "a.mp3"}};
            ASSERT_EQ(writer.Append(fs, kHandle, plan), 0);
            ASSERT_EQ(fs.CreateExclusive(kHandle, "a.mp3", c.directory), 0);
            FileIdentity placeholder;
            ASSERT_EQ(fs.Stat(kHandle, "a.mp3", placeholder), 0);
            ASSERT_EQ(writer.Reserved("a.mp3", placeholder), 0);
        }
        EXPECT_NE(ReadFile(path).find("placeholder "), std::string::npos);
        c.meddle(fs);
        Journal journal;
        ASSERT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);

        const UndoReport report = UndoJournal(fs, journal);

        EXPECT_EQ(report.count(UndoOutcome::PlaceholderRemoved), c.removed ? 1u : 0u);
        EXPECT_EQ(fs.Contains("a.mp3"), !c.removed);
        EXPECT_EQ(report.count(UndoOutcome::AlreadyInPlace), 1u);
        EXPECT_TRUE(fs.Contains("01 a.mp3"));
    }
}

// Folders writing at once: another folder's lines between an announcement and its placeholder
// neither end the announcement nor tie the placeholder elsewhere; a later line about the same
// folder gives it up; one left with nothing after it about its folder is one the run was cut
// short in.
TEST(Journal, FoldersWritingAtOnceKeepEachAnnouncementToItsOwnFolder) {
    TempDirectory home;
    MemoryFileSystem fs;
    for (const char* name : {"01 a.mp3", "02 b.mp3", "03 c.mp3", "04 d.mp3"}) {
        fs.AddFile(name);
    }
    const std::string path = home.PathOf("at once");
    {
        JournalWriter writer;
        ASSERT_EQ(writer.Create(fs, path, "/music"), 0);
        JournalPart first(writer, "First");
        JournalPart second(writer, "Second");
        JournalPart third(writer, "Third");
        const PlannedRename firstPlan[] = {{"01 a.mp3", "a.mp3"}, {"02 b.mp3", "b.mp3"}};
        const PlannedRename secondPlan[] = {{"03 c.mp3", "c.mp3"}};
        const PlannedRename thirdPlan[] = {{"04 d.mp3", "d.mp3"}};
        ASSERT_EQ(first.Append(fs, kHandle, firstPlan), 0);
        ASSERT_EQ(second.Append(fs, kHandle, secondPlan), 0);
        ASSERT_EQ(third.Append(fs, kHandle, thirdPlan), 0);
        const FileIdentity placeholder{.device = 1, .inode = 7, .is_directory = false};
        // "a.mp3" announced; the second folder links between; then its placeholder.
        first.Renaming(0);
        ASSERT_EQ(first.Reserving("a.mp3"), 0);
        second.Renaming(0);
        ASSERT_EQ(second.Linking("c.mp3"), 0);
        ASSERT_EQ(second.Linked("c.mp3"), 0);
        second.Renamed(0);
        ASSERT_EQ(first.Reserved("a.mp3", placeholder), 0);
        first.Renamed(0);
        // "b.mp3" announced, then the third folder's announcement, then the first folder's next
        // step: that ends "b.mp3" (given up), not "d.mp3", after which nothing about the third
        // folder comes.
        first.Renaming(1);
        ASSERT_EQ(first.Reserving("b.mp3"), 0);
        third.Renaming(0);
        ASSERT_EQ(third.Reserving("d.mp3"), 0);  // cut short here, as far as its folder goes
        first.Renaming(1);
        ASSERT_EQ(first.Linking("b.mp3"), 0);  // about the first folder: "b.mp3" was given up
    }
    Journal journal;
    ASSERT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
    EXPECT_EQ(journal.version, 6);
    std::vector<std::string> placeholders;
    for (const JournalEntry& entry : journal.entries) {
        if (entry.record == JournalRecord::Placeholder) {
            placeholders.push_back(journal.PathOf(entry.folder) + "/" + entry.newName +
                                   (entry.announcedLast ? " (announced, cut short)" : "") +
                                   (entry.givenUp ? " (announced, given up)" : "") + " for " +
                                   entry.oldName);
        }
    }
    // "b.mp3" given up stays known: a share that dropped may have made it all the same.
    EXPECT_EQ(placeholders, (std::vector<std::string>{"First/a.mp3 for 01 a.mp3",
                                                      "First/b.mp3 (announced, given up) for "
                                                      "02 b.mp3",
                                                      "Third/d.mp3 (announced, cut short) for "
                                                      "04 d.mp3"}));
}

}  // namespace
}  // namespace kestrava
