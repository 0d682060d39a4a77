// The run in album mode: over a real directory with its journal and undo, and over a copy in
// memory with tags asked for only where the numbering is in doubt.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/journaling_observer.h"
#include "journal/undo.h"
#include "platform/memory_file_system.h"
#include "report_entry.h"
#include "run/batch_rename.h"
#include "table_tags.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::EntryFor;
using testing::TableTags;
using testing::TempDirectory;
using Names = std::set<std::string>;

const std::string_view kMasks[] = {"*.mp3"};

// Without a tag source the run decides from the names alone. The source is handed on as a bare
// pointer, so it has to stay alive through the call.
RunReport AlbumRun(FileSystem& fs, const std::string& directory, RunObserver& observer,
                   const TagSource* tags = nullptr) {
    RunChoices options;
    options.naming.album = true;
    options.tags = tags;
    return RenameBatch(fs, directory, kMasks, options, observer);
}

TEST(AlbumRun, StripsOnlyTheTrackNumbersStablyAndUndoPutsThemBack) {
    struct Case {
        const char* label;
        Names before;
        Names after;
    };
    // In "03. 1984.mp3" just the "03. " goes, and in "07 - 7 Days.mp3" just the "07 - ", since the
    // second number belongs to the title. In the tidy folder the leading numbers do not form a
    // track numbering, so nothing changes.
    const Case cases[] = {
        {"dotted numbers",
         {"01. Title.mp3", "02. Other Song.mp3", "03. 1984.mp3"},
         {"Title.mp3", "Other Song.mp3", "1984.mp3"}},
        {"title with its own digits",
         {"06 - Intro.mp3", "07 - 7 Days.mp3", "08 - Outro.mp3", "Cover.mp3"},
         {"Intro.mp3", "7 Days.mp3", "Outro.mp3", "Cover.mp3"}},
        {"tidy folder",
         {"Intro.mp3", "1984.mp3", "7 Days.mp3", "2015 song.mp3"},
         {"Intro.mp3", "1984.mp3", "7 Days.mp3", "2015 song.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDirectory dir;
        for (const std::string& name : c.before) {
            dir.AddFile(name);
        }
        // The journal lies beside the directory and not in it, so dir.Names() does not show it.
        // For the same reason it is removed by hand at the end of the loop.
        const std::string journalPath = dir.path() + ".journal";
        {
            // The writer comes before the observer that is given its address, and so is destroyed
            // after it. The block ends both before the journal is read back.
            JournalWriter writer;
            ASSERT_EQ(writer.Create(SystemFileSystem(), journalPath, dir.path()), 0);
            RunObserver progress;
            JournalingObserver observer(progress, &writer, journalPath);
            const RunReport report = AlbumRun(SystemFileSystem(), dir.path(), observer);
            EXPECT_TRUE(report.succeeded());
            ASSERT_EQ(observer.journalError(), 0);
        }
        EXPECT_EQ(dir.Names(), c.after) << testing::Describe(dir.Names());

        RunObserver silent;
        // A second run has to find nothing to do: "7 Days.mp3" must not lose its 7 now that the 07
        // is gone. It is not given the journaling observer, so the undo below still takes back the
        // first run.
        const RunReport again = AlbumRun(SystemFileSystem(), dir.path(), silent);
        EXPECT_EQ(again.renamed(), 0u);
        EXPECT_EQ(dir.Names(), c.after);

        Journal journal;
        ASSERT_EQ(ReadJournal(journalPath, journal).problem, JournalProblem::None);
        const UndoReport undone = UndoJournal(SystemFileSystem(), journal);
        EXPECT_EQ(undone.count(UndoOutcome::NotRestored), 0u);
        EXPECT_EQ(dir.Names(), c.before);
        std::remove(journalPath.c_str());
    }
}

TEST(AlbumRun, ReportsTheTrackTheReasonAndTheLossOfMore) {
    MemoryFileSystem fs;
    for (const char* name : {"1-01 Intro.mp3", "1-02 99 Luftballons.mp3", "2-01 Outro.mp3",
                             "7 Years.mp3", "A1 Side.mp3"}) {
        fs.AddFile(name);
    }
    RunObserver silent;
    const RunReport report = AlbumRun(fs, "/music", silent);

    const EntryReport numbered = EntryFor(report, "2-01 Outro.mp3");
    EXPECT_EQ(numbered.newName, "Outro.mp3");
    ASSERT_TRUE(numbered.track.has_value());
    EXPECT_EQ(numbered.track->disc, 2);
    EXPECT_EQ(numbered.track->number, 1);
    // The disc and the track are two groups of digits, yet both are the token the numbering
    // read: no warning.
    EXPECT_FALSE(numbered.LosesMoreThanTrackNumber());

    // "1-02" is read as the track token, while the 99 stays with the title.
    const EntryReport titled = EntryFor(report, "1-02 99 Luftballons.mp3");
    EXPECT_EQ(titled.newName, "99 Luftballons.mp3");
    EXPECT_EQ(titled.albumReason, AlbumReason::TrackNumberOnly);
    EXPECT_FALSE(titled.LosesMoreThanTrackNumber());

    const EntryReport kept = EntryFor(report, "7 Years.mp3");
    EXPECT_EQ(kept.newName, "7 Years.mp3");
    EXPECT_EQ(kept.outcome, Outcome::AlreadyClean);
    EXPECT_FALSE(kept.track.has_value());
    // A leading number that is kept still gets a reason, although the outcome is that of a clean
    // name and no track is set. The check leaves open which reason it is.
    EXPECT_NE(kept.albumReason, AlbumReason::None);
    EXPECT_FALSE(kept.LosesMoreThanTrackNumber());
}

TEST(AlbumRun, ReadsTagsOnlyWhereInDoubtAndTheyDecide) {
    struct Case {
        const char* label;
        EntryTags tags;
        const char* newName;
        AlbumReason reason;
    };
    // The folder writes its numbers as "01 - ", so the bare 4 in "4 Minutes.mp3" is in doubt.
    // Without tags it stays. A track tag of 4 agrees with it, and it goes. A title tag "4 Minutes"
    // keeps it even beside the same track tag, so the title outweighs the track.
    const Case cases[] = {
        {"no tags", {}, "4 Minutes.mp3", AlbumReason::NotFolderNumbering},
        {"track tag",
         {.title = "", .artist = "", .trackNumber = 4},
         "Minutes.mp3",
         AlbumReason::None},  // as the default rule would name it
        {"title tag",
         {.title = "4 Minutes", .artist = "", .trackNumber = 4},
         "4 Minutes.mp3",
         AlbumReason::KeptByTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MemoryFileSystem fs;
        for (const char* name :
             {"01 - Intro.mp3", "02 - Song.mp3", "03 - Outro.mp3", "4 Minutes.mp3", "Cover.mp3"}) {
            fs.AddFile(name);
        }
        // The title given for "02 - Song.mp3" would speak for keeping its number. That the name
        // still becomes "Song.mp3" shows that the tag played no part where the numbering was
        // clear.
        const TableTags tags({{"4 Minutes.mp3", c.tags}, {"02 - Song.mp3", {"02 - Song", ""}}});
        RunObserver silent;
        const RunReport report = AlbumRun(fs, "/music", silent, &tags);

        EXPECT_EQ(tags.asked(), Names{"4 Minutes.mp3"});
        EXPECT_EQ(EntryFor(report, "02 - Song.mp3").newName, "Song.mp3");
        const EntryReport doubted = EntryFor(report, "4 Minutes.mp3");
        EXPECT_EQ(doubted.newName, c.newName);
        EXPECT_EQ(doubted.albumReason, c.reason);
    }
}

}  // namespace
}  // namespace kestrava
