// A journal that cannot be written to its end (the disk full at some line, a flush that fails):
// the run renames nothing it could not record first, says why, and what the journal does hold
// still undoes cleanly.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal.h"
#include "journal/journaling_observer.h"
#include "journal/undo.h"
#include "run/batch_rename.h"
#include "scripted_file_system.h"
#include "temp_directory.h"

namespace kestrava::testing {
namespace {

enum class JournalCall { Append, Flush };

// A directory in memory whose journal, on this machine's disk, fails at its `failAt`-th append
// or flush (the header's are the first).
class FailingJournalFileSystem : public ScriptedFileSystem {
public:
    FailingJournalFileSystem(std::vector<Fault> faults, JournalCall failing, int failAt, int error)
        : ScriptedFileSystem(std::move(faults)),
          failing_(failing),
          failAt_(failAt),
          error_(error) {}

    int AppendToJournal(int fd, std::string_view bytes) override {
        return ++appends_ == failAt_ && failing_ == JournalCall::Append
                   ? error_
                   : ScriptedFileSystem::AppendToJournal(fd, bytes);
    }
    int FlushJournal(int fd) override {
        return ++flushes_ == failAt_ && failing_ == JournalCall::Flush
                   ? error_
                   : ScriptedFileSystem::FlushJournal(fd);
    }

private:
    JournalCall failing_;
    int failAt_;
    int error_;
    int appends_ = 0;
    int flushes_ = 0;
};

struct FailureCase {
    const char* label;
    std::vector<Fault> faults;  // which renames the directory refuses
    JournalCall failing;
    int failAt;
    int error;
    std::size_t files = 3;  // "01 Track 1.mp3", "02 Track 2.mp3", ...
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.label;
}

// FAT over FUSE: neither no-replace renames nor links, so each rename first reserves its name.
const std::vector<Fault> kPlaceholdersOnly = {{Call::RenameNoReplace, "", EINVAL},
                                              {Call::Link, "", EPERM}};

const FailureCase kFailureCases[] = {
    {"NoSpaceForThePlan", {}, JournalCall::Append, 2, ENOSPC},
    {"ThePlanNotFlushed", {}, JournalCall::Flush, 2, EIO},
    {"NoSpaceToAnnounceAPlaceholder", kPlaceholdersOnly, JournalCall::Append, 3, ENOSPC},
    {"APlaceholderNotFlushed", kPlaceholdersOnly, JournalCall::Flush, 4, EIO},
    // A plan of this size goes out in more than one write: the second fails, the first stays.
    {"NoSpaceForThePlansSecondPiece", {}, JournalCall::Append, 3, ENOSPC, 12000},
};

class JournalWriteFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(JournalWriteFailureTest, NothingUnrecordedIsRenamedAndTheRunSaysWhy) {
    const FailureCase& c = GetParam();
    FailingJournalFileSystem fs(c.faults, c.failing, c.failAt, c.error);
    for (std::size_t i = 1; i <= c.files; ++i) {
        const std::string number = std::to_string(i);
        fs.AddFile((i < 10 ? "0" : "") + number + " Track " + number + ".mp3");
    }
    const auto before = fs.entries();
    TempDirectory home;
    const std::string path = home.PathOf("run.journal");
    JournalWriter writer;
    ASSERT_EQ(writer.Create(fs, path, "/music"), 0);
    RunObserver progress;
    JournalingObserver observer(progress, &writer, path);
    const std::string_view masks[] = {"*.mp3"};

    const RunReport report = RenameBatch(fs, "/music", masks, RunChoices{}, observer);

    EXPECT_EQ(observer.journalError(), c.error);
    EXPECT_EQ(report.renamed(), 0U);
    EXPECT_EQ(report.notRenamed(), c.files);
    for (std::size_t i = 0; i < report.size(); ++i) {
        EXPECT_EQ(report[i].reason, Reason::SystemError) << report[i].name;
        EXPECT_EQ(report[i].error, c.error) << report[i].name;
    }
    EXPECT_EQ(fs.entries(), before);  // no rename, no placeholder left

    Journal journal;
    ASSERT_EQ(ReadJournal(path, journal).problem, JournalProblem::None);
    const UndoReport undo = UndoJournal(fs, journal);
    EXPECT_EQ(undo.count(UndoOutcome::NotRestored), 0U);
    EXPECT_EQ(fs.entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Core, JournalWriteFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kestrava::testing
