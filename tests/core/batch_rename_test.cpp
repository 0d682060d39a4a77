// The run over the scripted in-memory directory: every entry gets its outcome, whatever the
// platform answers, and a failed run never looks like a success.
#include "batch_rename.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "file_types.h"
#include "scripted_file_system.h"

namespace kestrava {
namespace {

using testing::Call;
using testing::Fault;
using testing::ScriptedFileSystem;

struct Expected {
    const char* name;
    const char* newName;
    Outcome outcome;
    Reason reason;
    int error;
};

// Entries are compared by position, so the expected rows must stand in the report's order. That is
// the byte order of the old names, whatever the order of adding: digits come before letters, so
// "06 F.mp3" precedes "E.mp3".
void ExpectReport(const RunReport& report, const std::vector<Expected>& expected) {
    // Checked first and fatally, because the loop reads the report at every index of the expected
    // rows.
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

std::set<std::string> NamesOf(const MemoryFileSystem& fs) {
    std::set<std::string> names;
    for (const auto& entry : fs.entries()) {
        names.insert(entry.first);
    }
    return names;
}

// The row selects the masks: the tests below use row 0 for .mp3 names and row 4 where names
// without an extension must be taken too.
RunReport RunRow(FileSystem& fs, int row, bool replaceEscapedSpaces = false) {
    RunObserver observer;
    return RenameBatch(fs, "/music/", MasksOfRow(row), replaceEscapedSpaces, observer);
}

TEST(RenameBatchFaultTest, ErrorsInTheMiddleOfABatchLeaveEachEntryItsOutcome) {
    // Each fault is tied to one old name, so three neighbouring entries fail with different errors
    // while those before and after them go through the normal path.
    ScriptedFileSystem fs({{Call::RenameNoReplace, "02 B.mp3", EACCES},
                           {Call::RenameNoReplace, "03 C.mp3", EROFS},
                           {Call::RenameNoReplace, "04 D.mp3", EIO}});
    for (const char* name :
         {"01 A.mp3", "02 B.mp3", "03 C.mp3", "04 D.mp3", "05 E.mp3", "E.mp3", "06 F.mp3"}) {
        fs.AddFile(name);
    }

    const RunReport report = RunRow(fs, 0);

    // "05 E.mp3" has no scripted fault. It fails because "E.mp3" is there from the start, and it
    // carries error 0 since the reason already says everything.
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
    EXPECT_EQ(report.renamed(), 2u);
    EXPECT_EQ(report.alreadyClean(), 1u);
    EXPECT_EQ(report.notRenamed(), 4u);
    EXPECT_EQ(report.directoryError(), 0);
    EXPECT_FALSE(report.succeeded());
    EXPECT_EQ(NamesOf(fs), (std::set<std::string>{"A.mp3", "02 B.mp3", "03 C.mp3", "04 D.mp3",
                                                  "05 E.mp3", "E.mp3", "F.mp3"}));
    // A system error is described by the text of its errno value. A taken target has no errno
    // value but still gets a text, while renamed and clean entries have nothing to explain and
    // give an empty one.
    EXPECT_EQ(DescribeReason(report[1]), std::strerror(EACCES));
    EXPECT_EQ(DescribeReason(report[2]), std::strerror(EROFS));
    EXPECT_EQ(DescribeReason(report[3]), std::strerror(EIO));
    EXPECT_FALSE(DescribeReason(report[4]).empty());
    EXPECT_TRUE(DescribeReason(report[0]).empty());
    EXPECT_TRUE(DescribeReason(report[6]).empty());
}

TEST(RenameBatchFaultTest, NoRenameRequestForCleanOrUnusableNames) {
    ScriptedFileSystem fs;
    for (const char* name : {"Clean.mp3", "2009", "01.mp3", "12.", "1..", ".03 Hidden.mp3"}) {
        fs.AddFile(name);
    }
    const RunReport report = RunRow(fs, 4);
    // The log holds the one directory read, so the refusals come from the run's own checks and not
    // from the file system.
    EXPECT_EQ(fs.calls(), std::vector<std::string>{"list"});
    // "1.." and "12." clean to ".." and ".", which name directories and can be no file's name.
    // Both also start with a dot, but they are reported as unusable rather than hidden, so that
    // check takes precedence.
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
    // EINVAL is how Linux answers a rename flag that the file system does not support, and EPERM
    // is how link answers where there are no hard links.
    ScriptedFileSystem fs({{Call::RenameNoReplace, "", EINVAL}, {Call::Link, "", EPERM}});
    for (const char* name : {"01 Intro.mp3", "02 Intro.mp3", "03 Outro.mp3", "Outro.mp3"}) {
        fs.AddFile(name);
    }
    const RunReport report = RunRow(fs, 0);
    // The two refused entries meet different obstacles: "02 Intro.mp3" finds a name that the run
    // itself has just made, and "03 Outro.mp3" finds one that was there before it.
    ExpectReport(report,
                 {
                     {"01 Intro.mp3", "Intro.mp3", Outcome::Renamed, Reason::None, 0},
                     {"02 Intro.mp3", "Intro.mp3", Outcome::NotRenamed, Reason::TargetExists, 0},
                     {"03 Outro.mp3", "Outro.mp3", Outcome::NotRenamed, Reason::TargetExists, 0},
                     {"Outro.mp3", "Outro.mp3", Outcome::AlreadyClean, Reason::None, 0},
                 });
    EXPECT_TRUE(fs.replaced().empty());
    EXPECT_EQ(NamesOf(fs),
              (std::set<std::string>{"Intro.mp3", "02 Intro.mp3", "03 Outro.mp3", "Outro.mp3"}));
}

TEST(RenameBatchFaultTest, DirectoryThatCannotBeOpenedIsReported) {
    ScriptedFileSystem fs({{Call::Open, "", EACCES}});
    fs.AddFile("01 A.mp3");
    const RunReport report = RunRow(fs, 0);
    EXPECT_EQ(report.directoryError(), EACCES);
    EXPECT_EQ(report.size(), 0u);
    EXPECT_FALSE(report.succeeded());
    // No read follows the failed open. Opening is not logged, as the runs that succeed in it show
    // just their "list" calls.
    EXPECT_TRUE(fs.calls().empty());
}

// A read cut short renames nothing: a partial list would silently leave entries out.
TEST(RenameBatchFaultTest, ReadCutShortRenamesNothingAndIsReported) {
    ScriptedFileSystem fs({{Call::List, "", EIO}});
    fs.AddFile("01 A.mp3");
    fs.AddFile("02 B.mp3");
    const RunReport report = RunRow(fs, 3);
    EXPECT_EQ(report.directoryError(), EIO);
    EXPECT_EQ(report.size(), 0u);
    EXPECT_FALSE(report.succeeded());
    // This row's run reads the directory three times. A failed read does not stop the later ones,
    // but no rename request follows them.
    EXPECT_EQ(fs.calls(), (std::vector<std::string>{"list", "list", "list"}));
    EXPECT_EQ(NamesOf(fs), (std::set<std::string>{"01 A.mp3", "02 B.mp3"}));
}

TEST(RenameBatchFaultTest, EntriesThatVanishAreReportedAndTheRunGoesOn) {
    // ENOENT is what a rename returns when the entry was listed and then removed by someone else
    // before its turn came.
    ScriptedFileSystem fs({{Call::RenameNoReplace, "01 A.mp3", ENOENT}});
    fs.AddFile("01 A.mp3");
    fs.AddFile("02 B.mp3");
    const RunReport report = RunRow(fs, 0);
    ExpectReport(report,
                 {
                     {"01 A.mp3", "A.mp3", Outcome::NotRenamed, Reason::SystemError, ENOENT},
                     {"02 B.mp3", "B.mp3", Outcome::Renamed, Reason::None, 0},
                 });
}

// Notes the plan as text and answers with a fixed code: 0 lets the renames go ahead, and an error
// number cancels them. The names are copied into strings, so nothing here refers to the plan once
// the call has returned.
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
    for (const char* name : {"01 A.mp3", "B.mp3", "01.mp3", "02 C.mp3"}) {
        fs.AddFile(name);
    }
    PlanObserver observer(0);
    RenameBatch(fs, "/music/", MasksOfRow(0), false, observer);
    // "B.mp3" is already clean and "01.mp3" would become the hidden ".mp3", so neither is in the
    // plan. Both are sorted out before the observer is called.
    EXPECT_EQ(observer.planned,
              (std::vector<std::string>{"01 A.mp3 -> A.mp3", "02 C.mp3 -> C.mp3"}));
}

TEST(RenameBatchFaultTest, CancelledPlanRenamesNothingAndSaysWhy) {
    ScriptedFileSystem fs;
    fs.AddFile("01 A.mp3");
    fs.AddFile("B.mp3");
    PlanObserver observer(EROFS);
    const RunReport report = RenameBatch(fs, "/music/", MasksOfRow(0), false, observer);
    // The observer's answer becomes the error of each planned entry, as if the system had refused
    // it. The clean entry was not in the plan, so its outcome stays the same.
    ExpectReport(report, {
                             {"01 A.mp3", "A.mp3", Outcome::NotRenamed, Reason::SystemError, EROFS},
                             {"B.mp3", "B.mp3", Outcome::AlreadyClean, Reason::None, 0},
                         });
    EXPECT_EQ(fs.calls(), std::vector<std::string>{"list"});
}

}  // namespace
}  // namespace kestrava
