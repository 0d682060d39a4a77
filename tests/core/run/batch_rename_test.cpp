// The run over the scripted in-memory directory: every entry gets its outcome, whatever the
// platform answers, and a failed run never looks like a success.
#include "run/batch_rename.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "platform/file_types.h"
#include "scripted_file_system.h"

namespace kestrava {
namespace {

using testing::Call;
using testing::Fault;
using testing::NamesOf;
using testing::ScriptedFileSystem;

// One row of the wanted report. `error` is an errno value: it is set where the file system's
// failure is handed on, and stays 0 for refusals such as TargetExists that the reason alone
// explains.
struct Expected {
    const char* name;
    const char* newName;
    Outcome outcome;
    Reason reason;
    int error;
};

// Compares row by row, so `expected` must list the entries in the report's own order. The size
// check is an ASSERT because report[i] would otherwise be read past its end. It returns from this
// helper only: the calling test goes on with its remaining checks.
void ExpectReport(const RunReport& report, const std::vector<Expected>& expected) {
    ASSERT_EQ(report.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const EntryReport entry = report[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entry.name, expected[i].name);
        EXPECT_EQ(entry.newName, expected[i].newName);
        EXPECT_EQ(entry.outcome, expected[i].outcome);
        EXPECT_EQ(entry.reason, expected[i].reason);
        EXPECT_EQ(entry.error, expected[i].error);
    }
}

// Runs with default choices and the base observer, which neither cancels the plan nor asks for a
// stop, so what the report says comes from the names and the scripted faults alone.
RunReport RunType(FileSystem& fs, FileType type) {
    RunObserver observer;
    return RenameBatch(fs, "/music/", MasksOf(type), RunChoices{}, observer);
}

TEST(RenameBatchFaultTest, ErrorsInTheMiddleOfABatchLeaveEachEntryItsOutcome) {
    // Each fault makes one kind of call on one name fail with the errno given. "05 E.mp3" has
    // none: it is refused because a real "E.mp3" is in the directory. The last entry, "06 F.mp3",
    // shows that the run goes on after four refusals in a row.
    ScriptedFileSystem fs({{Call::RenameNoReplace, "02 B.mp3", EACCES},
                           {Call::RenameNoReplace, "03 C.mp3", EROFS},
                           {Call::RenameNoReplace, "04 D.mp3", EIO}});
    for (const char* name :
         {"01 A.mp3", "02 B.mp3", "03 C.mp3", "04 D.mp3", "05 E.mp3", "E.mp3", "06 F.mp3"}) {
        fs.AddFile(name);
    }

    const RunReport report = RunType(fs, FileType::Mp3);

    // Rows stand in byte order of the old names, digits before letters, not in the order the files
    // were added: "E.mp3" was added before "06 F.mp3" but is reported after it.
    ExpectReport(report,
                 {
                     {"01 A.mp3", "A.mp3", Outcome::Renamed, Reason::None, 0},
                     {"02 B.mp3", "B.mp3", Outcome::NotRenamed, Reason::SystemError, EACCES},
                     {"03 C.mp3", "C.mp3", Outcome::NotRenamed, Reason::SystemError, EROFS},
                     {"04 D.mp3", "D.mp3", Outcome::NotRenamed, Reason::SystemError, EIO},
                     {"05 E.mp3", "E.mp3", Outcome::NotRenamed, Reason::TargetExists, 0},
                     {"06 F.mp3", "F.mp3", Outcome::Renamed, Reason::None, 0},
                     {"E.mp3", "E.mp3", Outcome::AlreadyClean, Reason::None, 0},
                 });
    // The three counts add up to the 7 entries: 2 + 1 + 4. The directory itself was read without
    // error, yet refused entries are enough to make the run not succeed.
    EXPECT_EQ(report.renamed(), 2u);
    EXPECT_EQ(report.alreadyClean(), 1u);
    EXPECT_EQ(report.notRenamed(), 4u);
    EXPECT_EQ(report.directoryError(), 0);
    EXPECT_FALSE(report.succeeded());
    EXPECT_EQ(NamesOf(fs), (std::set<std::string>{"A.mp3", "02 B.mp3", "03 C.mp3", "04 D.mp3",
                                                  "05 E.mp3", "E.mp3", "F.mp3"}));
}

TEST(RenameBatchFaultTest, NoRenameRequestForCleanOrUnusableNames) {
    // Each name probes an edge of the digit rule. "2009" loses everything and leaves "", "12."
    // leaves "." and "1.." leaves "..", none of which can name a file. "01.mp3" leaves ".mp3",
    // which would be hidden. ".03 Hidden.mp3" starts with a dot, not a digit, so nothing is
    // stripped.
    ScriptedFileSystem fs;
    for (const char* name : {"Clean.mp3", "2009", "01.mp3", "12.", "1..", ".03 Hidden.mp3"}) {
        fs.AddFile(name);
    }
    const RunReport report = RunType(fs, FileType::AllFiles);
    // The log holds the one directory read and nothing else: unusable names are refused from the
    // text alone, before any rename is asked of the file system.
    EXPECT_EQ(fs.calls(), std::vector<std::string>{"list"});
    ExpectReport(report,
                 {
                     {".03 Hidden.mp3", ".03 Hidden.mp3", Outcome::AlreadyClean, Reason::None, 0},
                     {"01.mp3", ".mp3", Outcome::NotRenamed, Reason::WouldBeHidden, 0},
                     {"1..", "..", Outcome::NotRenamed, Reason::UnusableName, 0},
                     {"12.", ".", Outcome::NotRenamed, Reason::UnusableName, 0},
                     {"2009", "", Outcome::NotRenamed, Reason::UnusableName, 0},
                     {"Clean.mp3", "Clean.mp3", Outcome::AlreadyClean, Reason::None, 0},
                 });
    EXPECT_FALSE(report.succeeded());
}

// Where neither the flag nor hard links are offered (FAT over FUSE), the whole batch takes the
// last resort: the first of two names wins, and the second never replaces it.
TEST(RenameBatchFaultTest, LastResortBatchNeverReplaces) {
    // An empty name in a fault stands for every name, so no entry can be renamed with the flag or
    // through a hard link. "01 Intro.mp3" and "02 Intro.mp3" compete for a name the run itself
    // creates, while "03 Outro.mp3" wants one that was there from the start.
    ScriptedFileSystem fs({{Call::RenameNoReplace, "", EINVAL}, {Call::Link, "", EPERM}});
    for (const char* name : {"01 Intro.mp3", "02 Intro.mp3", "03 Outro.mp3", "Outro.mp3"}) {
        fs.AddFile(name);
    }
    const RunReport report = RunType(fs, FileType::Mp3);
    ExpectReport(report,
                 {
                     {"01 Intro.mp3", "Intro.mp3", Outcome::Renamed, Reason::None, 0},
                     {"02 Intro.mp3", "Intro.mp3", Outcome::NotRenamed, Reason::TargetExists, 0},
                     {"03 Outro.mp3", "Outro.mp3", Outcome::NotRenamed, Reason::TargetExists, 0},
                     {"Outro.mp3", "Outro.mp3", Outcome::AlreadyClean, Reason::None, 0},
                 });
    EXPECT_TRUE(fs.replaced().empty());
    // Had "02 Intro.mp3" or "03 Outro.mp3" replaced its target, its old name would be missing here
    // and three names would be left instead of four.
    EXPECT_EQ(NamesOf(fs),
              (std::set<std::string>{"Intro.mp3", "02 Intro.mp3", "03 Outro.mp3", "Outro.mp3"}));
}

TEST(RenameBatchFaultTest, DirectoryThatCannotBeOpenedIsReported) {
    // The failure comes before the list is read, so the call log stays empty and no entry is
    // known. The report is then empty too, and directoryError is what tells this run from one over
    // a folder with nothing to do.
    ScriptedFileSystem fs({{Call::Open, "", EACCES}});
    fs.AddFile("01 A.mp3");
    const RunReport report = RunType(fs, FileType::Mp3);
    EXPECT_EQ(report.directoryError(), EACCES);
    EXPECT_EQ(report.size(), 0u);
    EXPECT_FALSE(report.succeeded());
    EXPECT_TRUE(fs.calls().empty());
}

// A read cut short renames nothing: a partial list would silently leave entries out. The folder
// is read once for every mask.
TEST(RenameBatchFaultTest, ReadCutShortRenamesNothingAndIsReported) {
    ScriptedFileSystem fs({{Call::List, "", EIO}});
    fs.AddFile("01 A.mp3");
    fs.AddFile("02 B.mp3");
    // AllAudio brings several masks, where Mp3 would not show whether each mask reads the folder
    // again: a second read would log a second "list".
    const RunReport report = RunType(fs, FileType::AllAudio);
    EXPECT_EQ(report.directoryError(), EIO);
    EXPECT_EQ(report.size(), 0u);
    EXPECT_FALSE(report.succeeded());
    EXPECT_EQ(fs.calls(), (std::vector<std::string>{"list"}));
    EXPECT_EQ(NamesOf(fs), (std::set<std::string>{"01 A.mp3", "02 B.mp3"}));
}

TEST(RenameBatchFaultTest, EntriesThatVanishAreReportedAndTheRunGoesOn) {
    // ENOENT gets a reason of its own, GoneMeanwhile, instead of SystemError, but the errno is
    // still kept in the row.
    ScriptedFileSystem fs({{Call::RenameNoReplace, "01 A.mp3", ENOENT}});
    fs.AddFile("01 A.mp3");
    fs.AddFile("02 B.mp3");
    const RunReport report = RunType(fs, FileType::Mp3);
    ExpectReport(report,
                 {
                     {"01 A.mp3", "A.mp3", Outcome::NotRenamed, Reason::GoneMeanwhile, ENOENT},
                     {"02 B.mp3", "B.mp3", Outcome::Renamed, Reason::None, 0},
                 });
}

// Notes the plan it is shown and answers with a fixed errno: 0 lets the renames go ahead, any
// other value cancels them and becomes the error of each planned entry. The names are copied into
// strings so that they can be compared after the run has returned.
class PlanObserver : public RunObserver {
public:
    explicit PlanObserver(int answer) : answer_(answer) {}
    int BeforeRenames(FileSystem&, int, std::span<const PlannedRename> plan) override {
        for (const PlannedRename& rename : plan) {
            planned.push_back(std::string(rename.from) + " -> " + std::string(rename.to));
        }
        return answer_;
    }
    std::vector<std::string> planned;

private:
    int answer_;
};

TEST(RenameBatchFaultTest, PlanHoldsOnlyTheRenamesThatWillBeAskedFor) {
    ScriptedFileSystem fs;
    // Two of the four must stay out of the plan: "B.mp3" is clean already, and "01.mp3" would
    // become the hidden ".mp3".
    for (const char* name : {"01 A.mp3", "B.mp3", "01.mp3", "02 C.mp3"}) {
        fs.AddFile(name);
    }
    PlanObserver observer(0);
    RenameBatch(fs, "/music/", MasksOf(FileType::Mp3), RunChoices{}, observer);
    EXPECT_EQ(observer.planned,
              (std::vector<std::string>{"01 A.mp3 -> A.mp3", "02 C.mp3 -> C.mp3"}));
}

TEST(RenameBatchFaultTest, CancelledPlanRenamesNothingAndSaysWhy) {
    ScriptedFileSystem fs;
    fs.AddFile("01 A.mp3");
    fs.AddFile("B.mp3");
    // Only the planned entry takes over EROFS. "B.mp3" was never part of the plan, so it keeps
    // AlreadyClean with error 0.
    PlanObserver observer(EROFS);
    const RunReport report =
        RenameBatch(fs, "/music/", MasksOf(FileType::Mp3), RunChoices{}, observer);
    ExpectReport(report, {
                             {"01 A.mp3", "A.mp3", Outcome::NotRenamed, Reason::SystemError, EROFS},
                             {"B.mp3", "B.mp3", Outcome::AlreadyClean, Reason::None, 0},
                         });
    EXPECT_EQ(fs.calls(), std::vector<std::string>{"list"});
}

// Records what the run tells and asks, and answers "stop" to the question numbered `stopAt`
// (counting from 0); never when negative.
class RecordingObserver : public RunObserver {
public:
    explicit RecordingObserver(int stopAt = -1) : stopAt_(stopAt) {}
    int BeforeRenames(FileSystem&, int, std::span<const PlannedRename> plan) override {
        for (const PlannedRename& rename : plan) {
            planned.push_back(std::string(rename.from) + " -> " + std::string(rename.to));
        }
        return 0;
    }
    void SetPosition(std::size_t position) override { positions.push_back(position); }
    // The number is compared before it is raised, so `questions` also counts the one answered with
    // "stop": with stopAt 1, the second question stops the run and `questions` ends at 2. A
    // negative stopAt equals no number reached.
    bool StopRequested() override { return questions++ == stopAt_; }

    std::vector<std::string> planned;
    std::vector<std::size_t> positions;
    int questions = 0;

private:
    int stopAt_;
};

TEST(RenameBatchChoiceTest, LeftOutEntriesAreReportedAndNeitherPlannedNorRenamed) {
    ScriptedFileSystem fs;
    for (const char* name : {"01 A.mp3", "02 B.mp3", "03 D.mp3", "C.mp3"}) {
        fs.AddFile(name);
    }
    RecordingObserver observer;
    // The list is neither sorted nor limited to names that exist: "09 Absent.mp3" gets no row and
    // does no harm. "C.mp3" is clean already, and shows that LeftOut wins over AlreadyClean.
    const RunChoices options{.leftOut = {"C.mp3", "02 B.mp3", "09 Absent.mp3"}};
    const RunReport report = RenameBatch(fs, "/music/", MasksOf(FileType::Mp3), options, observer);
    ExpectReport(report, {
                             {"01 A.mp3", "A.mp3", Outcome::Renamed, Reason::None, 0},
                             {"02 B.mp3", "B.mp3", Outcome::LeftOut, Reason::None, 0},
                             {"03 D.mp3", "D.mp3", Outcome::Renamed, Reason::None, 0},
                             {"C.mp3", "C.mp3", Outcome::LeftOut, Reason::None, 0},
                         });
    EXPECT_EQ(observer.planned,
              (std::vector<std::string>{"01 A.mp3 -> A.mp3", "03 D.mp3 -> D.mp3"}));
    // Left out entries still move the bar.
    EXPECT_EQ(observer.positions, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(report.leftOut(), 2u);
    // Leaving entries out is the caller's choice, not a failure, so the run still counts as a
    // success.
    EXPECT_TRUE(report.succeeded());
    EXPECT_EQ(NamesOf(fs), (std::set<std::string>{"A.mp3", "02 B.mp3", "D.mp3", "C.mp3"}));
}

// A stop ends the run after the entry at hand: the entries before it are done whole, the rest
// are listed as not reached, once each, also those of the masks after it.
TEST(RenameBatchChoiceTest, StopLeavesExactlyTheRestNotReached) {
    // `reached` counts the entries renamed before the stop, `planned` the renames shown to
    // BeforeRenames over all masks. A mask's plan is shown only after the question about its first
    // entry: a stop at question 1 comes after the plan of both mp3 files, so 2 are planned and 1
    // is done, while a stop at question 2 comes before the plan of "*.ogg", so it stays at 2.
    struct Case {
        const char* when;
        int stopAt;
        std::size_t reached;
        std::size_t planned;
    };
    // "*.mp3" meets the first two entries, "*.ogg" the third, "*.wav" the fourth.
    const Case cases[] = {
        {"at the first entry", 0, 0, 0},
        {"in the middle of a mask", 1, 1, 2},
        {"between masks", 2, 2, 2},
        {"at the last entry", 3, 3, 3},
        {"never", -1, 4, 4},
    };
    // The names are in the order the masks meet them, and `cleaned` runs parallel to them. An
    // index below `reached` therefore means done, and any other means untouched.
    const char* const names[] = {"01 a.mp3", "02 b.mp3", "03 c.ogg", "04 d.wav"};
    const char* const cleaned[] = {"a.mp3", "b.mp3", "c.ogg", "d.wav"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        ScriptedFileSystem fs;
        for (const char* name : names) {
            fs.AddFile(name);
        }
        RecordingObserver observer(c.stopAt);
        const RunReport report =
            RenameBatch(fs, "/music/", MasksOf(FileType::AllAudio), RunChoices{}, observer);

        std::vector<Expected> expected;
        std::set<std::string> after;
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const bool reached = i < c.reached;
            // An entry not reached still reports the name it would have got; only the outcome
            // tells that nothing happened to it.
            expected.push_back({names[i], cleaned[i],
                                reached ? Outcome::Renamed : Outcome::NotReached, Reason::None, 0});
            after.insert(reached ? cleaned[i] : names[i]);
        }
        ExpectReport(report, expected);
        EXPECT_EQ(NamesOf(fs), after);
        EXPECT_EQ(report.notReached(), std::size(names) - c.reached);
        // A stop at the last entry leaves just one entry undone, but the run still counts as
        // stopped and not as succeeded.
        EXPECT_EQ(report.stopped(), c.stopAt >= 0);
        EXPECT_EQ(report.succeeded(), c.stopAt < 0);
        // Asked once per entry up to the stop, never after it.
        EXPECT_EQ(observer.questions, c.stopAt >= 0 ? c.stopAt + 1 : 4);
        EXPECT_EQ(observer.planned.size(), c.planned);
        // The bar moves for the entries reached only.
        EXPECT_EQ(observer.positions.size(), 1 + c.reached);
        EXPECT_TRUE(fs.replaced().empty());
    }
}

// Masks that overlap meet an entry once, also under the name the first of them gave it and
// where its identity cannot be read; a file another program put under a met name is met.
TEST(RenameBatchChoiceTest, AnEntryIsMetOnceHoweverManyMasksAcceptIt) {
    // "*3" accepts both files again under their new names. Meeting one twice would show: "01%2002
    // Song.mp3" becomes " 02 Song.mp3", and the rule would turn that into "Song.mp3". Only the
    // last case expects this, for the new file, whose row comes last because a later mask met it.
    const std::string_view masks[] = {"*.mp3", "*.MP3", "*3"};
    const struct {
        const char* label;
        std::vector<Fault> faults;
        bool replacedBetweenMasks;
        std::vector<Expected> expected;
    } cases[] = {
        {"Identities",
         {},
         false,
         {{"01%2002 Song.mp3", " 02 Song.mp3", Outcome::Renamed, Reason::None, 0},
          {"03 x.MP3", "x.MP3", Outcome::Renamed, Reason::None, 0}}},
        {"NamesWhereIdentitiesCannotBeRead",
         {{Call::Stat, "", EIO}},
         false,
         {{"01%2002 Song.mp3", " 02 Song.mp3", Outcome::Renamed, Reason::None, 0},
          {"03 x.MP3", "x.MP3", Outcome::Renamed, Reason::None, 0}}},
        {"AnotherFileUnderAMetName",
         {},
         true,
         {{"01%2002 Song.mp3", " 02 Song.mp3", Outcome::Renamed, Reason::None, 0},
          {"03 x.MP3", "x.MP3", Outcome::Renamed, Reason::None, 0},
          {" 02 Song.mp3", "Song.mp3", Outcome::Renamed, Reason::None, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScriptedFileSystem fs(c.faults);
        fs.AddFile("01%2002 Song.mp3");
        fs.AddFile("03 x.MP3");
        // The renamed file's identity is read once after the first mask, and once more when
        // the next mask meets its name: another file takes that name in between.
        int stats = 0;
        fs.MeddleBeforeEachCall([&](ScriptedFileSystem& inner, const std::string& call) {
            // The two spaces after "stat" are one separator and the leading space of the name
            // itself. `stats` is declared inside the loop, so each case counts from 0.
            if (call == "stat  02 Song.mp3" && ++stats == 2 && c.replacedBetweenMasks) {
                // Naming the base class goes straight to the in-memory directory, past the
                // scripted class's own versions of these calls. The new file has the same name as
                // the renamed one but another identity, which is what the run has to notice.
                inner.MemoryFileSystem::Unlink(3, " 02 Song.mp3");
                inner.MemoryFileSystem::AddFile(" 02 Song.mp3");
            }
        });
        RunObserver observer;
        const RunReport report = RenameBatch(
            fs, "/music/", masks, RunChoices{.naming = {.replaceEscapedSpaces = true}}, observer);
        ExpectReport(report, c.expected);
    }
}

// The run's journal, should it be an entry of the directory, is never renamed; an entry that
// only bears its name is.
TEST(RenameBatchChoiceTest, TheRunsOwnJournalIsLeftAlone) {
    // Claims "01 run.mp3" as the run's journal in both passes. Only the identity differs, so the
    // test shows that the name alone does not protect an entry.
    class JournalObserver : public RunObserver {
    public:
        explicit JournalObserver(FileIdentity journal) : journal_(journal) {}
        bool OwnJournal(std::string& name, FileIdentity& identity) override {
            name = "01 run.mp3";
            identity = journal_;
            return true;
        }

    private:
        FileIdentity journal_;
    };
    for (const bool isJournal : {true, false}) {
        SCOPED_TRACE(isJournal ? "the journal" : "another file of its name");
        ScriptedFileSystem fs;
        fs.AddFile("01 run.mp3");
        // "other" lends its identity to the second pass. It does not match the mp3 mask, so it
        // gets no row of its own.
        fs.AddFile("other");
        FileIdentity journal;
        ASSERT_EQ(fs.MemoryFileSystem::Stat(3, isJournal ? "01 run.mp3" : "other", journal), 0);
        JournalObserver observer(journal);
        const RunReport report =
            RenameBatch(fs, "/music/", MasksOf(FileType::Mp3), RunChoices{}, observer);
        // The journal is reported as left out with a reason of its own, and still carries the name
        // "run.mp3" it would have got.
        ExpectReport(
            report,
            {isJournal ? Expected{"01 run.mp3", "run.mp3", Outcome::LeftOut, Reason::OwnJournal, 0}
                       : Expected{"01 run.mp3", "run.mp3", Outcome::Renamed, Reason::None, 0}});
    }
}

}  // namespace
}  // namespace kestrava
