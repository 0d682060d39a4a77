// A folder's renames with several in flight: the outcomes a run one at a time gives, the journal
// and undo as exact, and a stop that ends the run after the renames in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "forwarding_file_system.h"
#include "journal/journal.h"
#include "journal/journaling_observer.h"
#include "journal/undo.h"
#include "run/batch_rename.h"
#include "run/tree_run.h"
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

// A tree of albums, each with independent entries, a clash and a folder name to clean: what a
// tree run must keep in order (a folder's own name after everything below it).
void FillTree(TempDirectory& dir) {
    for (int artist = 0; artist < 3; ++artist) {
        const std::string artistFolder = "0" + std::to_string(artist) + " Artist";
        dir.AddDirectory(artistFolder);
        for (int album = 0; album < 6; ++album) {
            const std::string albumFolder = artistFolder + "/0" + std::to_string(album) + " Album";
            dir.AddDirectory(albumFolder);
            for (int track = 1; track <= 12; ++track) {
                std::string name = albumFolder + "/";
                name.append(track < 10 ? "0" : "").append(std::to_string(track));
                name.append(" - Song ").append(std::to_string(track)).append(".mp3");
                dir.AddFile(name, name);
            }
            dir.AddFile(albumFolder + "/13 - Song 1.mp3", "a rival");
        }
    }
}

// Every folder's lines, by its path, as the tree's observer is told them.
class FolderLines final : public RunObserver {
public:
    void FolderDone(std::string_view path, const RunReport& report) override {
        lines_[std::string(path)] = LinesOf(report);
    }
    const std::map<std::string, std::vector<Line>>& lines() const { return lines_; }

private:
    std::map<std::string, std::vector<Line>> lines_;
};

std::map<std::string, std::string> TreeContents(const std::string& root) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string().substr(root.size());
        if (entry.is_directory()) {
            contents[path] = "(folder)";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            contents[path] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return contents;
}

TEST(RenamesInFlight, FoldersOfATreeAtOnceGiveTheOutcomesOfOneAtATimeAndUndoPutsTheTreeBack) {
    for (const bool album : {false, true}) {
        SCOPED_TRACE(album ? "album mode" : "the text's rule");
        TempDirectory oneAtATime;
        TempDirectory inFlight;
        FillTree(oneAtATime);
        FillTree(inFlight);
        const auto before = TreeContents(inFlight.path());
        const std::string_view all[] = {"*"};

        TreeRunChoices serialChoices;
        serialChoices.run.callsInFlight = 1;
        serialChoices.run.naming.album = album;
        FolderLines serial;
        const TreeReport serialReport =
            RenameTree(SystemFileSystem(), oneAtATime.path(), all, serialChoices, serial);

        const std::string journalPath = inFlight.path() + ".journal";
        {
            JournalWriter writer;
            ASSERT_EQ(writer.Create(SystemFileSystem(), journalPath, inFlight.path()), 0);
            FolderLines parallel;
            JournalingObserver observer(parallel, &writer, journalPath);
            TreeRunChoices choices = serialChoices;
            choices.run.callsInFlight = 8;
            const TreeReport report =
                RenameTree(SystemFileSystem(), inFlight.path(), all, choices, observer);
            ASSERT_EQ(observer.journalError(), 0);
            EXPECT_EQ(parallel.lines(), serial.lines());
            EXPECT_EQ(report.totals, serialReport.totals);
            EXPECT_EQ(report.folders, serialReport.folders);
        }
        EXPECT_EQ(TreeContents(inFlight.path()), TreeContents(oneAtATime.path()));
        EXPECT_NE(TreeContents(inFlight.path()), before);

        Journal journal;
        ASSERT_EQ(ReadJournal(journalPath, journal).problem, JournalProblem::None);
        const UndoReport undone = UndoJournal(SystemFileSystem(), journal, 8);
        EXPECT_EQ(undone.count(UndoOutcome::NotRestored), 0U);
        EXPECT_EQ(TreeContents(inFlight.path()), before);
        std::remove(journalPath.c_str());
    }
}

// Holds the rename of "01 Held.mp3" until "01 Freed.mp3", in another branch of the tree, is
// renamed; gives up after a long while, so that a walk that waits for the held folder's run
// before it reads on fails the test instead of hanging it.
class HeldUntilFreed final : public testing::ForwardingFileSystem {
public:
    int RenameNoReplace(int handle, const char* from, const char* to) override {
        if (std::string_view(from) == "01 Held.mp3") {
            std::unique_lock held(mutex_);
            freedInTime_ =
                changed_.wait_for(held, std::chrono::seconds(30), [&] { return freed_; });
        } else if (std::string_view(from) == "01 Freed.mp3") {
            {
                const std::lock_guard held(mutex_);
                freed_ = true;
            }
            changed_.notify_all();
        }
        return ForwardingFileSystem::RenameNoReplace(handle, from, to);
    }
    bool freedInTime() const { return freedInTime_; }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool freed_ = false;
    bool freedInTime_ = false;
};

TEST(RenamesInFlight, AFolderWaitingForTheFoldersBelowItDoesNotHoldUpTheWalk) {
    TempDirectory tree;
    tree.AddDirectory("A");
    tree.AddDirectory("A/a1");
    tree.AddFile("A/a1/01 Held.mp3");
    tree.AddFile("A/02 Above.mp3");
    tree.AddDirectory("B");
    tree.AddDirectory("B/b1");
    tree.AddFile("B/b1/01 Freed.mp3");
    const std::string journalPath = tree.path() + ".journal";
    HeldUntilFreed fs;
    {
        JournalWriter writer;
        ASSERT_EQ(writer.Create(fs, journalPath, tree.path()), 0);
        FolderLines lines;
        JournalingObserver observer(lines, &writer, journalPath);
        TreeRunChoices choices;
        choices.run.callsInFlight = 8;
        const TreeReport report = RenameTree(fs, tree.path(), kMasks, choices, observer);
        EXPECT_EQ(report.totals[static_cast<std::size_t>(Outcome::Renamed)], 3U);
    }
    EXPECT_TRUE(fs.freedInTime());
    EXPECT_TRUE(std::filesystem::exists(tree.path() + "/A/a1/Held.mp3"));
    EXPECT_TRUE(std::filesystem::exists(tree.path() + "/A/Above.mp3"));
    std::remove(journalPath.c_str());
}

// Counts the folder handles the tree run holds for folders handed over, at most at once; each
// rename waits a little, as on a share, so that folders above wait for those below.
class CountedHandles final : public testing::ForwardingFileSystem {
public:
    int DuplicateHandle(int handle, int& copy) override {
        const int error = ForwardingFileSystem::DuplicateHandle(handle, copy);
        if (error == 0) {
            const std::lock_guard held(mutex_);
            open_.insert(copy);
            most_ = std::max(most_, open_.size());
        }
        return error;
    }
    void CloseDirectory(int handle) override {
        {
            const std::lock_guard held(mutex_);
            open_.erase(handle);
        }
        ForwardingFileSystem::CloseDirectory(handle);
    }
    int RenameNoReplace(int handle, const char* from, const char* to) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return ForwardingFileSystem::RenameNoReplace(handle, from, to);
    }
    std::size_t most() const { return most_; }

private:
    std::mutex mutex_;
    std::set<int> open_;
    std::size_t most_ = 0;
};

TEST(RenamesInFlight, FoldersWaitingForTheFoldersBelowThemHoldABoundedNumberOfHandles) {
    // Deep chains of folders: every folder above the deepest waits for it.
    TempDirectory tree;
    constexpr int kChains = 4;
    constexpr int kDepth = 25;
    int files = 0;
    for (int chain = 0; chain < kChains; ++chain) {
        std::string path = "Chain " + std::to_string(chain);
        for (int level = 0; level < kDepth; ++level) {
            tree.AddDirectory(path);
            tree.AddFile(path + "/01 x.mp3");
            ++files;
            path += "/Level " + std::to_string(level);
        }
        tree.AddDirectory(path);
        for (int i = 10; i < 30; ++i) {
            tree.AddFile(path + "/" + std::to_string(i) + " deep " + std::to_string(i) + ".mp3");
            ++files;
        }
    }
    const std::string journalPath = tree.path() + ".journal";
    CountedHandles fs;
    constexpr std::size_t kInFlight = 4;
    {
        JournalWriter writer;
        ASSERT_EQ(writer.Create(fs, journalPath, tree.path()), 0);
        RunObserver progress;
        JournalingObserver observer(progress, &writer, journalPath);
        TreeRunChoices choices;
        choices.run.callsInFlight = kInFlight;
        const TreeReport report = RenameTree(fs, tree.path(), kMasks, choices, observer);
        EXPECT_EQ(report.renamed(), static_cast<std::size_t>(files));
    }
    // In flight, waiting for a thread, and set aside: each a small multiple of the calls in
    // flight, however many folders the tree holds.
    EXPECT_LE(fs.most(), 5 * kInFlight);
    std::remove(journalPath.c_str());
}

}  // namespace
}  // namespace kestrava
