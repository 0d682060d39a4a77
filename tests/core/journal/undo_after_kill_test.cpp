// A run with its journal, killed at each of its file-system calls in turn (and once not at all),
// then undone: every name is back on the entry that bore it, over a directory that renames
// without replacing, one that only links (bindfs, ntfs-3g), and one that neither links nor keeps
// a file's identity (FAT and exFAT over FUSE). Also two runs in one directory at once: each
// undo puts back what its own run did and nothing of the other's.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal.h"
#include "journal/journaling_observer.h"
#include "journal/undo.h"
#include "run/batch_rename.h"
#include "scripted_file_system.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::Call;
using testing::Contents;
using testing::Fault;
using testing::ScriptedFileSystem;
using testing::TempDirectory;

// FAT and exFAT over FUSE: no hard links, no no-replace rename, no volume identity, an inode
// number for each spelling looked up, and the one time of the run's second for every entry, as
// a file system that counts time in whole seconds or gives a renamed file its placeholder's
// time shows it.
class FuseFatFileSystem : public ScriptedFileSystem {
public:
    FuseFatFileSystem()
        : ScriptedFileSystem({{Call::RenameNoReplace, "", EINVAL}, {Call::Link, "", EPERM}}) {}

    int Stat(int handle, const char* name, FileIdentity& identity) override {
        const int error = ScriptedFileSystem::Stat(handle, name, identity);
        identity.inode = std::hash<std::string_view>()(name) | 1;
        identity.modified_ns = 1'700'000'000'000'000'000;
        return error;
    }
};

struct Kind {
    const char* label;
    std::function<std::unique_ptr<ScriptedFileSystem>()> make;
};

const Kind kKinds[] = {
    {"NoReplaceRename", [] { return std::make_unique<ScriptedFileSystem>(); }},
    {"LinksOnly",
     [] {
         return std::make_unique<ScriptedFileSystem>(
             std::vector<Fault>{{Call::RenameNoReplace, "", EINVAL}});
     }},
    {"FuseFat", [] { return std::make_unique<FuseFatFileSystem>(); }},
};

struct Killed {};

// Empty files and an empty folder beside a file with contents, and a rival for each empty one
// that cleans to the same name: the first takes the name, the rival is refused.
void Fill(ScriptedFileSystem& fs) {
    fs.AddFile("#01 Empty.mp3");
    fs.AddDirectory("#04 Folder");
    fs.AddFile("01 Empty.mp3");
    fs.AddFile("02 Full.mp3");
    fs.WriteInto("02 Full.mp3");
    fs.AddFile("03 Empty too.mp3");
    fs.AddDirectory("04 Folder");
}

const std::string_view kMasks[] = {"*"};

// Runs with a journal at `path`, killed right before the file-system call numbered `killAt`
// (from 1; 0: never). Returns the number of calls the run made.
std::size_t RunKilledAt(ScriptedFileSystem& fs, const std::string& path, std::size_t killAt) {
    JournalWriter writer;
    EXPECT_EQ(writer.Create(SystemFileSystem(), path, "/music"), 0);
    RunObserver progress;
    JournalingObserver observer(progress, &writer, path);
    std::size_t calls = 0;
    fs.MeddleBeforeEachCall([&](ScriptedFileSystem&, const std::string&) {
        if (++calls == killAt) {
            throw Killed{};
        }
    });
    try {
        RenameBatch(fs, "/music", kMasks, RunChoices{}, observer);
    } catch (const Killed&) {
    }
    fs.MeddleBeforeEachCall(nullptr);
    EXPECT_EQ(observer.journalError(), 0);
    return calls;
}

TEST(UndoAfterAKill, PutsBackEveryNameWhereverTheRunWasKilled) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.label);
        TempDirectory home;
        std::size_t calls = 0;
        {
            auto fs = kind.make();
            Fill(*fs);
            calls = RunKilledAt(*fs, home.PathOf("whole"), 0);
            ASSERT_TRUE(fs->Contains("Empty.mp3"));
            ASSERT_TRUE(fs->Contains("Folder"));
        }
        for (std::size_t killAt = 0; killAt <= calls; ++killAt) {
            SCOPED_TRACE("killed before call " + std::to_string(killAt));
            auto fs = kind.make();
            Fill(*fs);
            const auto before = Contents(*fs);
            const std::string path = home.PathOf("run" + std::to_string(killAt));
            RunKilledAt(*fs, path, killAt);

            Journal journal;
            ASSERT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
            const UndoReport report = UndoJournal(*fs, journal);

            EXPECT_EQ(Contents(*fs), before);
            EXPECT_EQ(report.count(UndoOutcome::NotRestored), 0u);
            EXPECT_EQ(report.count(UndoOutcome::PlaceholderNotRemoved), 0u);
            // Undone twice: nothing more to do.
            const UndoReport again = UndoJournal(*fs, journal);
            EXPECT_EQ(again.count(UndoOutcome::Restored), 0u);
            EXPECT_EQ(again.count(UndoOutcome::PlaceholderRemoved), 0u);
            EXPECT_EQ(Contents(*fs), before);
        }
    }
}

// A run killed between its link and its unlink leaves the file under both names: undo removes
// the new one and says how it knew.
TEST(UndoAfterAKill, RemovesTheNewNameOfAFileLeftUnderBoth) {
    TempDirectory home;
    ScriptedFileSystem fs({{Call::RenameNoReplace, "", EINVAL}});
    fs.AddFile("01 a.mp3");
    const std::size_t calls = RunKilledAt(fs, home.PathOf("probe"), 0);
    ASSERT_GT(calls, 0u);
    ScriptedFileSystem killed({{Call::RenameNoReplace, "", EINVAL}});
    killed.AddFile("01 a.mp3");
    std::size_t unlinkAt = 0;
    for (std::size_t i = 0; i < fs.calls().size(); ++i) {
        if (fs.calls()[i] == "unlink 01 a.mp3") {
            unlinkAt = i + 1;
        }
    }
    ASSERT_NE(unlinkAt, 0u);
    const std::string path = home.PathOf("run");
    RunKilledAt(killed, path, unlinkAt);
    ASSERT_TRUE(killed.Contains("01 a.mp3"));
    ASSERT_TRUE(killed.Contains("a.mp3"));

    Journal journal;
    ASSERT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
    const UndoReport report = UndoJournal(killed, journal);

    ASSERT_EQ(report.results.size(), 1u);
    EXPECT_EQ(report.results[0].outcome, UndoOutcome::Restored);
    EXPECT_EQ(report.results[0].match, UndoMatch::SecondName);
    EXPECT_EQ(Contents(killed), (std::map<std::string, std::uint64_t>{{"01 a.mp3", 0}}));
}

// Run A lists the directory; run B then renames one entry before A reads it, and another after
// A planned it. A journals neither, undoes only its own rename, and B's undo only B's.
TEST(UndoAfterAKill, TwoRunsAtOnceEachUndoOnlyTheirOwn) {
    TempDirectory home;
    ScriptedFileSystem fs;
    fs.AddFile("01 a.mp3");
    fs.AddFile("02 b.mp3");
    fs.AddFile("03 c.mp3");
    const std::string pathA = home.PathOf("a");
    const std::string pathB = home.PathOf("b");
    JournalWriter writerB;
    ASSERT_EQ(writerB.Create(SystemFileSystem(), pathB, "/music"), 0);
    const PlannedRename planB[] = {{"01 a.mp3", "a.mp3"}, {"02 b.mp3", "b.mp3"}};
    const auto renameB = [&](ScriptedFileSystem& inner, std::size_t i) {
        const std::string from(planB[i].from);
        const std::string to(planB[i].to);
        EXPECT_EQ(inner.MemoryFileSystem::RenameNoReplace(3, from.c_str(), to.c_str()), 0);
        writerB.Renamed(i);
    };
    bool listed = false;
    bool planned = false;
    {
        JournalWriter writerA;
        ASSERT_EQ(writerA.Create(SystemFileSystem(), pathA, "/music"), 0);
        RunObserver progress;
        JournalingObserver observerA(progress, &writerA, pathA);
        fs.MeddleBeforeEachCall([&](ScriptedFileSystem& inner, const std::string& call) {
            listed = listed || call == "list";
            // B plans both and renames the first as A begins to journal its plan, and renames
            // the second right before A asks for it.
            if (listed && !planned && call.starts_with("stat")) {
                planned = true;
                EXPECT_EQ(writerB.Append(inner, 3, planB), 0);
                renameB(inner, 0);
            } else if (call == "renameat2 02 b.mp3 b.mp3") {
                renameB(inner, 1);
                EXPECT_EQ(writerB.Finish(), 0);
            }
        });
        RenameBatch(fs, "/music", kMasks, RunChoices{}, observerA);
        fs.MeddleBeforeEachCall(nullptr);
    }
    ASSERT_TRUE(planned);
    const auto after = Contents(fs);
    ASSERT_EQ(after,
              (std::map<std::string, std::uint64_t>{{"a.mp3", 0}, {"b.mp3", 0}, {"c.mp3", 0}}));

    Journal journalA;
    ASSERT_EQ(ReadJournal(pathA, journalA).problem, JournalProblem::None);
    const UndoReport undoA = UndoJournal(fs, journalA);

    ASSERT_EQ(undoA.results.size(), 1u);
    EXPECT_EQ(undoA.results[0].entry->oldName, "03 c.mp3");
    EXPECT_EQ(undoA.results[0].outcome, UndoOutcome::Restored);
    EXPECT_EQ(Contents(fs),
              (std::map<std::string, std::uint64_t>{{"03 c.mp3", 0}, {"a.mp3", 0}, {"b.mp3", 0}}));

    Journal journalB;
    ASSERT_EQ(ReadJournal(pathB, journalB).problem, JournalProblem::None);
    const UndoReport undoB = UndoJournal(fs, journalB);
    EXPECT_EQ(undoB.count(UndoOutcome::Restored), 2u);
    EXPECT_EQ(undoB.count(UndoOutcome::NotRestored), 0u);
    EXPECT_EQ(Contents(fs), (std::map<std::string, std::uint64_t>{
                                {"01 a.mp3", 0}, {"02 b.mp3", 0}, {"03 c.mp3", 0}}));
}

}  // namespace
}  // namespace kestrava
