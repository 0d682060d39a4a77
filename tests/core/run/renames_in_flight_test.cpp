// A folder's renames with several in flight: the outcomes a run one at a time gives, the journal
// and undo as exact, and a stop that ends the run after the renames in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "journal/journal.h"
#include "journal/journaling_observer.h"
#include "journal/undo.h"
#include "run/batch_rename.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::TempDirectory;

const std::string_view kMasks[] = {"*.mp3", "*.ogg"};

// Independent entries, and entries that depend on each other: two that clean to one name, names
// that differ only in case or composition, and a name another entry bears already.
void FillFolder(TempDirectory& dir) {
    for (int i = 0; i < 40; ++i) {
        const std::string number = std::to_string(i);
        std::string name("0");
        name.append(number).append(" - Title ").append(number).append(".mp3");
        dir.AddFile(name, number);
    }
    for (const char* name :
         {"01 Song.mp3", "02 Song.mp3", "03 SONG.mp3", "04 Caf\xC3\xA9.mp3", "05 Cafe\xCC\x81.mp3",
          "06 Kept.mp3", "Kept.mp3", "07 Other.ogg", "08 Other.ogg", "Clean.mp3"}) {
        dir.AddFile(name, name);
    }
}

using Line = std::tuple<std::string, std::string, Outcome, Reason, int>;

std::vector<Line> LinesOf(const RunReport& report) {
    std::vector<Line> lines;
    for (std::size_t i = 0; i < report.size(); ++i) {
        lines.emplace_back(report[i].name, report[i].newName, report[i].outcome, report[i].reason,
                           report[i].error);
    }
    return lines;
}

std::map<std::string, std::string> Contents(const TempDirectory& dir) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : dir.Names()) {
        contents[name] = dir.ContentOf(name);
    }
    return contents;
}

RunReport RunFolder(const TempDirectory& dir, std::size_t inFlight, RunObserver& observer) {
    RunChoices choices;
    choices.callsInFlight = inFlight;
    return RenameBatch(SystemFileSystem(), dir.path(), kMasks, choices, observer);
}

TEST(RenamesInFlight, GiveTheOutcomesOfOneAtATimeAndUndoPutsBackEveryName) {
    TempDirectory oneAtATime;
    TempDirectory inFlight;
    FillFolder(oneAtATime);
    FillFolder(inFlight);
    const auto before = Contents(inFlight);

    RunObserver silent;
    const RunReport serial = RunFolder(oneAtATime, 1, silent);
    const std::string journalPath = inFlight.path() + ".journal";
    {
        JournalWriter writer;
        ASSERT_EQ(writer.Create(SystemFileSystem(), journalPath, inFlight.path()), 0);
        RunObserver progress;
        JournalingObserver observer(progress, &writer, journalPath);
        const RunReport parallel = RunFolder(inFlight, 8, observer);
        ASSERT_EQ(observer.journalError(), 0);
        EXPECT_EQ(LinesOf(parallel), LinesOf(serial));
        EXPECT_GT(parallel.renamed(), 40U);
        EXPECT_EQ(parallel.notRenamed(), 3U);  // the second "Song" and "Other", and "Kept"
    }
    EXPECT_EQ(Contents(inFlight), Contents(oneAtATime));

    Journal journal;
    ASSERT_EQ(ReadJournal(journalPath, journal).problem, JournalProblem::None);
    const UndoReport undone = UndoJournal(SystemFileSystem(), journal, 8);
    EXPECT_EQ(undone.count(UndoOutcome::NotRestored), 0U);
    EXPECT_EQ(Contents(inFlight), before);
    const UndoReport again = UndoJournal(SystemFileSystem(), journal, 8);
    EXPECT_EQ(again.count(UndoOutcome::Restored), 0U);
    EXPECT_EQ(Contents(inFlight), before);
    std::remove(journalPath.c_str());
}

// Asks for a stop once a number of renames were made.
class StopAfter final : public RunObserver {
public:
    explicit StopAfter(std::size_t renames) : renames_(renames) {}
    void Renamed(std::size_t) override { ++made_; }
    bool StopRequested() override { return made_ >= renames_; }
    void SetPosition(std::size_t position) override { positions_.push_back(position); }
    void SetMaximum(std::size_t maximum) override { maximum_ = maximum; }

    std::vector<std::size_t> positions_;
    std::size_t maximum_ = 0;

private:
    std::size_t renames_;
    std::size_t made_ = 0;
};

TEST(RenamesInFlight, AStopEndsTheRunAfterTheRenamesInFlightAndProgressCountsFinishedOnes) {
    TempDirectory dir;
    FillFolder(dir);
    StopAfter observer(5);
    const RunReport report = RunFolder(dir, 4, observer);
    EXPECT_TRUE(report.stopped());
    // The renames in flight when the stop came were finished, no more.
    EXPECT_GE(report.renamed(), 5U);
    EXPECT_LE(report.renamed(), 5U + 4U);
    EXPECT_EQ(report.renamed() + report.notReached() + report.notRenamed() + report.alreadyClean(),
              report.size());
    std::size_t seen = 0;
    for (std::size_t i = 0; i < report.size(); ++i) {
        const bool renamed = report[i].outcome == Outcome::Renamed;
        seen += dir.Names().count(std::string(renamed ? report[i].newName : report[i].name));
    }
    EXPECT_EQ(seen, report.size()) << "every entry under the name its outcome says";
    // The position never goes back and never passes the maximum.
    for (std::size_t i = 1; i < observer.positions_.size(); ++i) {
        EXPECT_GE(observer.positions_[i], observer.positions_[i - 1]);
    }
    EXPECT_LE(observer.positions_.back(), observer.maximum_);
}

}  // namespace
}  // namespace kestrava
