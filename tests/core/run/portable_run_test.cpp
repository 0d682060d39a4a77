// The run that makes names portable: over a real directory with its journal and undo, names
// that would clash on FAT refused as a name already taken is, and a second run changing nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/journaling_observer.h"
#include "journal/undo.h"
#include "report_entry.h"
#include "run/batch_rename.h"
#include "run/name_holders.h"
#include "temp_directory.h"

namespace kestrava {
namespace {

using testing::EntryFor;
using testing::TempDirectory;

const std::string_view kAllFiles[] = {"*"};

// Each entry's name mapped to its content: what must survive a run and its undo exactly.
std::map<std::string, std::string> Contents(const TempDirectory& dir) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : dir.Names()) {
        contents[name] = dir.ContentOf(name);
    }
    return contents;
}

RunReport PortableRun(const TempDirectory& dir, RunObserver& observer, bool album = false) {
    RunChoices choices;
    choices.naming.portable = true;
    choices.naming.album = album;
    return RenameBatch(SystemFileSystem(), dir.path(), kAllFiles, choices, observer);
}

PortableChanges Changes(std::initializer_list<PortableChange> kinds) {
    PortableChanges changes;
    for (PortableChange kind : kinds) {
        changes.Add(kind);
    }
    return changes;
}

TEST(PortableRun, MakesEachNamePortableAfterTheTrackRuleAndUndoPutsEveryNameBack) {
    struct Expected {
        std::string newName;
        PortableChanges changes;
        bool losesMore;
    };
    using K = PortableChange;
    const std::map<std::string, Expected> cases = {
        {"01 - Who? Me: Live.mp3", {"Who Me - Live.mp3", Changes({K::ReplacedCharacters}), false}},
        {"02 \"Quoted\" <Mix>.mp3",
         {"'Quoted' - Mix.mp3", Changes({K::ReplacedCharacters}), false}},
        {"03 Tab\there.mp3", {"Tab here.mp3", Changes({K::RemovedControls}), false}},
        {"04 Cafe\xCC\x81.mp3", {"Caf\xC3\xA9.mp3", Changes({K::Composed}), false}},
        {"05 Outro .mp3", {"Outro .mp3", {}, false}},  // Windows takes it as it is
        {"05 Outro. ", {"Outro", Changes({K::TrailingDotsOrSpaces}), false}},
        {"06 con.mp3", {"con_.mp3", Changes({K::ReservedName}), false}},
        // What the portable rule puts in front, or lays bare, the track rule would strip next
        // time: it goes now, so that a second run changes nothing.
        {"10 <Intro>.mp3", {"Intro.mp3", Changes({K::ReplacedCharacters}), false}},
        {"<1984> Song.mp3", {"Song.mp3", Changes({K::ReplacedCharacters}), true}},
        {"08 - 99 Luftballons?.mp3", {"Luftballons.mp3", Changes({K::ReplacedCharacters}), true}},
        {"Already Safe.mp3", {"Already Safe.mp3", {}, false}},
        {"LPT9.ogg", {"LPT9_.ogg", Changes({K::ReservedName}), false}},
        {"Bad\xFF?.mp3", {"Bad\xFF.mp3", Changes({K::ReplacedCharacters}), false}},
        // Where replacing would leave nothing, or only what the track rule strips, the refused
        // characters are written as look-alikes.
        {"07 ???.mp3", {"？？？.mp3", Changes({K::LookAlikes}), false}},
        {"08 - <<<>>>.mp3", {"＜＜＜＞＞＞.mp3", Changes({K::LookAlikes}), false}},
        {"|*.what", {"｜＊.what", Changes({K::LookAlikes}), false}},
        {"? 01.mp3", {"？ 01.mp3", Changes({K::LookAlikes}), false}},
        // A dot the track rule lays bare is written as a full-width one where the name itself
        // would not copy; a name that copies as it is keeps it, refused as without the option.
        {"11 .x:y.mp3", {"．x - y.mp3", Changes({K::LookAlikes, K::ReplacedCharacters}), false}},
        {"09.mp3", {".mp3", {}, false}},
        // Where the track rule leaves nothing, the entry's own name is made portable.
        {"12 .", {"12", Changes({K::TrailingDotsOrSpaces}), false}},
        // A hidden name stays hidden.
        {".hidden?", {".hidden", Changes({K::ReplacedCharacters}), false}},
        {"COM0.flac", {"COM0_.flac", Changes({K::ReservedName}), false}},
    };
    TempDirectory dir;
    for (const auto& [name, expected] : cases) {
        dir.AddFile(name, "content of " + name);
    }
    const auto before = Contents(dir);
    const std::string journalPath = dir.path() + ".journal";
    {
        JournalWriter writer;
        ASSERT_EQ(writer.Create(SystemFileSystem(), journalPath, dir.path()), 0);
        RunObserver progress;
        JournalingObserver observer(progress, &writer, journalPath);
        const RunReport report = PortableRun(dir, observer);
        ASSERT_EQ(observer.journalError(), 0);
        for (const auto& [name, expected] : cases) {
            SCOPED_TRACE(name);
            const EntryReport entry = EntryFor(report, name);
            EXPECT_EQ(entry.newName, expected.newName);
            ASSERT_TRUE(entry.portable.has_value());
            EXPECT_EQ(entry.portable->changes, expected.changes);
            EXPECT_EQ(entry.portable->validUtf8, name.find('\xFF') == std::string::npos);
            EXPECT_EQ(entry.LosesMoreThanTrackNumber(), expected.losesMore);
        }
        EXPECT_EQ(EntryFor(report, "09.mp3").reason, Reason::WouldBeHidden);
        EXPECT_EQ(report.renamed(), 20U);
    }

    RunObserver silent;
    const RunReport again = PortableRun(dir, silent);
    EXPECT_EQ(again.renamed(), 0U) << "the rule changes nothing on its own result";

    Journal journal;
    ASSERT_EQ(ReadJournal(journalPath, journal).problem, JournalProblem::None);
    const UndoReport undone = UndoJournal(SystemFileSystem(), journal);
    EXPECT_EQ(undone.count(UndoOutcome::NotRestored), 0U);
    EXPECT_EQ(Contents(dir), before);
    std::remove(journalPath.c_str());
}

// Names that FAT takes for one (case, composed or not, trailing dots) are one name: the first
// entry takes it, the rest are refused and name it, and nothing is replaced, on a file system
// that tells all of them apart.
TEST(PortableRun, NamesThatClashOnFatAreRefusedAndNameTheEntryThatTookTheName) {
    TempDirectory dir;
    const std::vector<std::string> names = {
        "01 Song.mp3",   "02 SONG.mp3", "03 Song.mp3.", "04 Caf\xC3\xA9.mp3", "05 Cafe\xCC\x81.mp3",
        "06 Intro?.mp3", "intro.mp3",   "07 Solo.mp3",  "Live.mp3",           "LIVE.mp3",
    };
    for (const std::string& name : names) {
        dir.AddFile(name, "content of " + name);
    }
    const auto before = Contents(dir);
    RunObserver silent;
    const RunReport report = PortableRun(dir, silent);
    const std::vector<std::string_view> holders = FindNameHolders(report);

    const std::map<std::string, std::string> refusedFor = {
        {"02 SONG.mp3", "01 Song.mp3"},
        {"03 Song.mp3.", "01 Song.mp3"},
        {"05 Cafe\xCC\x81.mp3", "04 Caf\xC3\xA9.mp3"},
        {"06 Intro?.mp3", ""},  // "intro.mp3" was there already
    };
    for (std::size_t i = 0; i < report.size(); ++i) {
        const std::string name(report[i].name);
        SCOPED_TRACE(name);
        if (const auto refused = refusedFor.find(name); refused != refusedFor.end()) {
            EXPECT_EQ(report[i].outcome, Outcome::NotRenamed);
            EXPECT_EQ(report[i].reason, Reason::TargetExists);
            EXPECT_EQ(holders[i], refused->second);
        } else if (name == "Live.mp3") {
            // Both kept: nothing says which should change, but one would not copy onto FAT.
            ASSERT_TRUE(report[i].portable.has_value());
            ASSERT_NE(report[i].portable->twinOf, PortableNote::kNoTwin);
            EXPECT_EQ(report[report[i].portable->twinOf].name, "LIVE.mp3");
        } else if (name != "intro.mp3" && name != "LIVE.mp3") {
            EXPECT_EQ(report[i].outcome, Outcome::Renamed);
            EXPECT_EQ(report[i].portable->twinOf, PortableNote::kNoTwin);
        }
    }
    EXPECT_EQ(report.renamed(), 3U);
    const auto after = Contents(dir);
    EXPECT_EQ(after.size(), names.size()) << "no entry replaced";
    for (std::size_t i = 0; i < report.size(); ++i) {
        const bool renamed = report[i].outcome == Outcome::Renamed;
        const std::string now(renamed ? report[i].newName : report[i].name);
        ASSERT_EQ(after.count(now), 1U) << now;
        EXPECT_EQ(after.at(now), before.at(std::string(report[i].name)));
    }
}

// An entry renamed away frees its name for a later entry of the plan; the album numbering is
// followed by the same step.
TEST(PortableRun, ANameFreedEarlierInThePlanCanBeTakenAndAlbumModeIsMadePortableToo) {
    TempDirectory dir;
    for (const char* name : {"01 Gone?.mp3", "02 Gone.mp3", "03 Last: Song.mp3"}) {
        dir.AddFile(name, name);
    }
    RunObserver silent;
    const RunReport report = PortableRun(dir, silent, true);
    EXPECT_EQ(EntryFor(report, "01 Gone?.mp3").outcome, Outcome::Renamed);
    EXPECT_EQ(EntryFor(report, "01 Gone?.mp3").newName, "Gone.mp3");
    EXPECT_EQ(EntryFor(report, "02 Gone.mp3").reason, Reason::TargetExists);
    EXPECT_EQ(EntryFor(report, "03 Last: Song.mp3").newName, "Last - Song.mp3");
    EXPECT_TRUE(EntryFor(report, "03 Last: Song.mp3").track.has_value());
    EXPECT_FALSE(EntryFor(report, "03 Last: Song.mp3").LosesMoreThanTrackNumber());
}

}  // namespace
}  // namespace kestrava
