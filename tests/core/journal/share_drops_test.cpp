// A share that drops or changes under a run: a call whose answer was lost may have happened, and
// another program may move an entry between two of the run's calls. However that falls, no file
// is left under two names, no rename is made without its journal line, and undo puts the folder
// back or names what it could not settle.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "forwarding_file_system.h"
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
using testing::Effect;
using testing::Fault;
using testing::ScriptedFileSystem;
using testing::TempDirectory;

const std::string_view kMasks[] = {"*"};

void Fill(ScriptedFileSystem& fs) {
    fs.AddFile("01 a.mp3");
    fs.WriteInto("01 a.mp3");
    fs.AddFile("02 b.mp3");
    fs.AddDirectory("03 Folder");
}

// Runs the folder to its end with a journal at `path`; the journal is read back.
RunReport RunJournaled(FileSystem& fs, const std::string& path, Journal& journal) {
    RunReport report;
    {
        JournalWriter writer;
        EXPECT_EQ(writer.Create(SystemFileSystem(), path, "/music"), 0);
        RunObserver progress;
        JournalingObserver observer(progress, &writer, path);
        report = RenameBatch(fs, "/music", kMasks, RunChoices{}, observer);
        EXPECT_EQ(observer.journalError(), 0);
    }
    EXPECT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
    return report;
}

std::optional<EntryReport> Find(const RunReport& report, std::string_view name) {
    for (std::size_t i = 0; i < report.size(); ++i) {
        if (report[i].name == name) {
            return report[i];
        }
    }
    return std::nullopt;
}

// Over sshfs each name looked up has a number of its own: two names of one file look like two
// files of the same size and time.
class NumberEachName : public ScriptedFileSystem {
public:
    using ScriptedFileSystem::ScriptedFileSystem;
    int Stat(int handle, const char* name, FileIdentity& identity) override {
        const int error = ScriptedFileSystem::Stat(handle, name, identity);
        identity.inode = std::hash<std::string_view>()(name) | 1;
        return error;
    }
    int LinkCount(int handle, const char* name, std::uint64_t& links) override {
        links = 0;  // sshfs says 1 of every file: not counted
        FileIdentity identity;
        return Stat(handle, name, identity);
    }
};

// The server made the link, and the answer never came: the run reports the rename refused, and
// the file bears both names until undo removes the one the run made, or names the entry where
// two names of one file cannot be told from two files.
TEST(ADroppedShare, LeavesNoFileUnderTwoNamesOnceUndone) {
    const struct {
        const char* label;
        bool numbersEachName;
        UndoOutcome outcome;
        UndoReason reason;
    } cases[] = {
        {"OneNumberAFile", false, UndoOutcome::Restored, UndoReason::None},
        {"ANumberEachName", true, UndoOutcome::NotRestored, UndoReason::PerhapsBothNames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDirectory home;
        const std::vector<Fault> faults{
            {Call::RenameNoReplace, "", EINVAL},
            {Call::Link, "01 a.mp3", ECONNABORTED, Effect::PerformThenFail}};
        std::unique_ptr<ScriptedFileSystem> fs = c.numbersEachName
                                                     ? std::make_unique<NumberEachName>(faults)
                                                     : std::make_unique<ScriptedFileSystem>(faults);
        Fill(*fs);
        const auto before = Contents(*fs);
        Journal journal;
        const RunReport report = RunJournaled(*fs, home.PathOf("run"), journal);
        ASSERT_TRUE(Find(report, "01 a.mp3"));
        EXPECT_EQ(Find(report, "01 a.mp3")->outcome, Outcome::NotRenamed);
        ASSERT_TRUE(fs->Contains("a.mp3"));  // the link the answer of which was lost

        const UndoReport undone = UndoJournal(*fs, journal);
        const auto reported = std::find_if(
            undone.results.begin(), undone.results.end(),
            [](const UndoResult& result) { return result.entry->oldName == "01 a.mp3"; });
        ASSERT_NE(reported, undone.results.end()) << "undo said nothing of the second name";
        EXPECT_EQ(reported->outcome, c.outcome);
        EXPECT_EQ(reported->reason, c.reason);
        if (c.outcome == UndoOutcome::Restored) {
            EXPECT_EQ(Contents(*fs), before);
        }
    }
}

// The server made the placeholder, or the rename over it, and the answer never came: the run
// reports the rename refused, and undo removes the empty entry while the old name is there, or
// renames the entry back once the old name is free.
TEST(ADroppedShare, LeavesNoPlaceholderAndNoRenameOnceUndone) {
    const struct {
        const char* label;
        Fault lost;
        const char* left;  // the new name the lost answer leaves taken
        std::size_t restored;
        std::size_t removed;
    } cases[] = {
        {"PlaceholderOfAFile",
         {Call::CreateExclusive, "a.mp3", EIO, Effect::PerformThenFail},
         "a.mp3",
         2,
         1},
        {"PlaceholderOfAFolder",
         {Call::CreateExclusive, "Folder", EIO, Effect::PerformThenFail},
         "Folder",
         2,
         1},
        {"RenameOfAFile",
         {Call::RenameReplacing, "01 a.mp3", EIO, Effect::PerformThenFail},
         "a.mp3",
         3,
         0},
        {"RenameOfAFolder",
         {Call::RenameReplacing, "03 Folder", EIO, Effect::PerformThenFail},
         "Folder",
         3,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDirectory home;
        ScriptedFileSystem fs(
            {{Call::RenameNoReplace, "", EINVAL}, {Call::Link, "", EPERM}, c.lost});
        Fill(fs);
        const auto before = Contents(fs);
        Journal journal;
        RunJournaled(fs, home.PathOf("run"), journal);
        ASSERT_TRUE(fs.Contains(c.left));

        const UndoReport undone = UndoJournal(fs, journal);
        EXPECT_EQ(undone.count(UndoOutcome::NotRestored), 0U);
        EXPECT_EQ(undone.count(UndoOutcome::Restored), c.restored);
        EXPECT_EQ(undone.count(UndoOutcome::PlaceholderRemoved), c.removed);
        EXPECT_EQ(Contents(fs), before);
    }
}

// The placeholder a failed rename could not take back, while another program took the old name
// away: undo never gives that empty entry the old name, and names it instead.
TEST(ADroppedShare, NeverGivesALeftPlaceholderTheOldName) {
    TempDirectory home;
    ScriptedFileSystem fs({{Call::RenameNoReplace, "", EINVAL},
                           {Call::Link, "", EPERM},
                           {Call::Unlink, "a.mp3", EIO}});
    Fill(fs);
    fs.MeddleBeforeEachCall([](ScriptedFileSystem& dir, const std::string& call) {
        if (call == "rename 01 a.mp3 a.mp3") {
            dir.MemoryFileSystem::RenameNoReplace(0, "01 a.mp3", "Other.mp3");
        }
    });
    Journal journal;
    RunJournaled(fs, home.PathOf("run"), journal);
    fs.MeddleBeforeEachCall(nullptr);
    ASSERT_TRUE(fs.Contains("a.mp3"));  // the placeholder, empty
    ASSERT_TRUE(fs.Contains("Other.mp3"));

    const UndoReport undone = UndoJournal(fs, journal);
    EXPECT_FALSE(fs.Contains("01 a.mp3"));
    const auto named =
        std::find_if(undone.results.begin(), undone.results.end(), [](const UndoResult& result) {
            return result.entry->oldName == "01 a.mp3" &&
                   result.entry->record == JournalRecord::Rename;
        });
    ASSERT_NE(named, undone.results.end());
    EXPECT_EQ(named->outcome, UndoOutcome::NotRestored);
    EXPECT_EQ(named->reason, UndoReason::CannotTell);
}

// Another program renames the file between the run's link and its unlink of the old name: the
// new name the run made goes again, the entry is reported gone meanwhile, and the file keeps
// the other program's name alone.
TEST(AnotherProgram, RenamingBetweenLinkAndUnlinkLeavesTheFileItsOwnName) {
    for (const bool countsLinks : {true, false}) {
        SCOPED_TRACE(countsLinks ? "links counted" : "links not counted (sshfs)");
        TempDirectory home;
        const std::vector<Fault> faults{{Call::RenameNoReplace, "", EINVAL}};
        std::unique_ptr<ScriptedFileSystem> fs = countsLinks
                                                     ? std::make_unique<ScriptedFileSystem>(faults)
                                                     : std::make_unique<NumberEachName>(faults);
        Fill(*fs);
        bool moved = false;
        fs->MeddleBeforeEachCall([&](ScriptedFileSystem& dir, const std::string& call) {
            if (call == "unlink 01 a.mp3" && !moved) {
                moved = true;
                dir.MemoryFileSystem::RenameNoReplace(0, "01 a.mp3", "Other.mp3");
            }
        });
        Journal journal;
        const RunReport report = RunJournaled(*fs, home.PathOf("run"), journal);
        fs->MeddleBeforeEachCall(nullptr);
        ASSERT_TRUE(moved);
        ASSERT_TRUE(Find(report, "01 a.mp3"));
        EXPECT_EQ(Find(report, "01 a.mp3")->outcome, Outcome::NotRenamed);
        EXPECT_EQ(Find(report, "01 a.mp3")->reason, Reason::GoneMeanwhile);
        EXPECT_TRUE(fs->Contains("Other.mp3"));
        EXPECT_FALSE(fs->Contains("a.mp3"));

        const auto after = Contents(*fs);
        UndoJournal(*fs, journal);
        EXPECT_FALSE(fs->Contains("a.mp3"));
        EXPECT_FALSE(fs->Contains("01 a.mp3"));
        EXPECT_TRUE(fs->Contains("Other.mp3"));
        EXPECT_TRUE(fs->Contains("02 b.mp3"));
    }
}

// An entry moved away and back by another program while the journal's lines were written: it
// could not be read for its line, so it is not renamed, one call at a time or several in flight.
class UnreadableOnce final : public testing::ForwardingFileSystem {
public:
    explicit UnreadableOnce(std::string name) : name_(std::move(name)) {}
    int Stat(int handle, const char* name, FileIdentity& identity) override {
        if (name == name_ && !failed_.exchange(true)) {
            return ENOENT;
        }
        return ForwardingFileSystem::Stat(handle, name, identity);
    }
    int RenameNoReplace(int handle, const char* from, const char* to) override {
        if (from == name_) {
            asked_ = true;
        }
        return ForwardingFileSystem::RenameNoReplace(handle, from, to);
    }
    bool asked() const { return asked_; }

private:
    std::string name_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> asked_{false};
};

TEST(AnEntryThatCannotBeRead, IsNeverRenamedWithoutItsJournalLine) {
    for (const std::size_t inFlight : {1U, 4U}) {
        SCOPED_TRACE(inFlight);
        TempDirectory dir;
        for (const char* name : {"01 a.mp3", "02 b.mp3", "03 c.mp3", "04 d.mp3"}) {
            dir.AddFile(name, name);
        }
        UnreadableOnce fs("02 b.mp3");
        const std::string path = dir.path() + ".journal";
        RunReport report;
        {
            JournalWriter writer;
            ASSERT_EQ(writer.Create(SystemFileSystem(), path, dir.path()), 0);
            RunObserver progress;
            JournalingObserver observer(progress, &writer, path);
            RunChoices choices;
            choices.callsInFlight = inFlight;
            report = RenameBatch(fs, dir.path(), kMasks, choices, observer);
        }
        EXPECT_FALSE(fs.asked());
        ASSERT_TRUE(Find(report, "02 b.mp3"));
        EXPECT_EQ(Find(report, "02 b.mp3")->reason, Reason::GoneMeanwhile);
        EXPECT_EQ(report.renamed(), 3U);
        EXPECT_EQ(dir.Names(), (std::set<std::string>{"02 b.mp3", "a.mp3", "c.mp3", "d.mp3"}));

        Journal journal;
        ASSERT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
        const UndoReport undone = UndoJournal(SystemFileSystem(), journal, inFlight);
        EXPECT_EQ(undone.count(UndoOutcome::NotRestored), 0U);
        EXPECT_EQ(dir.Names(),
                  (std::set<std::string>{"01 a.mp3", "02 b.mp3", "03 c.mp3", "04 d.mp3"}));
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace kestrava
