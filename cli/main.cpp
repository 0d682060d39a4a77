// kestrava-cli: the rename run of the window, from a terminal or a script.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "failure.h"
#include "journal/journal.h"
#include "journal/journaling_observer.h"
#include "journal/undo.h"
#include "name_escaping.h"
#include "options.h"
#include "platform/directory_search.h"
#include "platform/memory_file_system.h"
#include "progress_bar.h"
#include "report_output.h"
#include "run/batch_rename.h"
#include "run/rename_plan.h"
#include "stop_signals.h"
#include "tags/taglib_tag_source.h"
#include "tree_command.h"

namespace kestrava::cli {
namespace {

// Progress on the terminal, when there is one to draw on, and a stop asked for by a signal.
class TerminalProgress final : public RunObserver {
public:
    explicit TerminalProgress(ProgressBar* bar) : bar_(bar) {}

    void SetMaximum(std::size_t maximum) override {
        if (bar_ != nullptr) {
            bar_->SetMaximum(maximum);
        }
    }
    void SetPosition(std::size_t position) override {
        if (bar_ != nullptr) {
            bar_->SetPosition(position);
        }
    }
    bool StopRequested() override { return StopSignal() != 0; }

private:
    ProgressBar* bar_;
};

std::unique_ptr<ProgressBar> ProgressBarFor(const Options& options) {
    if (options.quiet || options.json || ::isatty(STDERR_FILENO) == 0) {
        return nullptr;
    }
    return std::make_unique<ProgressBar>(stderr);
}

// The journal names the directory by its absolute path, so that undo finds it from anywhere.
int AbsolutePath(const std::string& path, std::string& absolute) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return errno;
    }
    absolute = resolved;
    std::free(resolved);
    return 0;
}

int RunCount(const Options& options) {
    const std::vector<std::string_view> masks = MaskViews(options);
    const MatchCount count = CountMatchingFiles(SystemFileSystem(), options.directory, masks);
    if (count.error != 0) {
        return Fail(kExitUsage, "cannot read directory", options.directory,
                    std::strerror(count.error));
    }
    PrintCount(stdout, count.count, {options.json, options.quiet, false});
    return kExitSuccess;
}

int RunRename(const Options& options) {
    const std::vector<std::string_view> masks = MaskViews(options);
    const OutputStyle style = RunStyle(options);
    std::unique_ptr<ProgressBar> bar = ProgressBarFor(options);

    std::string directory = options.directory;
    JournalWriter journal;
    if (!options.journalPath.empty()) {
        if (const int error = AbsolutePath(options.directory, directory); error != 0) {
            return Fail(kExitUsage, "cannot open directory", options.directory,
                        std::strerror(error));
        }
        if (const int error = journal.Create(SystemFileSystem(), options.journalPath, directory);
            error != 0) {
            return Fail(kExitUsage, "cannot create journal", options.journalPath,
                        std::strerror(error));
        }
    }
    TerminalProgress progress(bar.get());
    // The one place where the flags become the run's choices, for a tree and a dry run too.
    RunChoices choices{.naming = options.naming, .callsInFlight = options.jobs};
    if (options.recursive) {
        return RunTreeRename(options, choices, directory,
                             options.journalPath.empty() ? nullptr : &journal, progress, bar.get());
    }
    JournalingObserver observer(progress, options.journalPath.empty() ? nullptr : &journal,
                                options.journalPath);

    // A preview is the very same run over a copy of the directory's names held in memory.
    MemoryFileSystem preview;
    if (options.dryRun) {
        if (const int error = preview.CopyDirectory(SystemFileSystem(), directory); error != 0) {
            return Fail(kExitUsage, "cannot read directory", directory, std::strerror(error));
        }
    }
    FileSystem& fs = options.dryRun ? static_cast<FileSystem&>(preview) : SystemFileSystem();
    // Tags come from the real files, for a preview too, so that it shows what a run would do.
    std::optional<TagLibTagSource> tags;
    if (ReadsTags(choices.naming)) {
        choices.tags = &tags.emplace(directory);
    }
    const RunReport report = RenameBatch(fs, directory, masks, choices, observer);
    if (bar) {
        bar->Clear();
    }

    PrintRunReport(stdout, report, style);
    if (observer.journalError() != 0) {
        return FailJournalWrite(options.journalPath, observer.journalError());
    }
    if (report.directoryError() != 0) {
        return Fail(kExitUsage, "cannot read directory", directory,
                    std::strerror(report.directoryError()));
    }
    if (StopSignal() != 0) {
        return ExitStatusForSignal(StopSignal());
    }
    return report.succeeded() ? kExitSuccess : kExitNotRenamed;
}

std::string DescribeJournalProblem(const JournalReadResult& result) {
    switch (result.problem) {
        case JournalProblem::None:
            return {};
        case JournalProblem::SystemError:
            return std::strerror(result.error);
        case JournalProblem::NotAJournal:
            return "not a kestrava journal (or one cut short before any rename)";
        case JournalProblem::NoDirectory:
            return "the journal names no directory";
        case JournalProblem::DamagedLine:
            return "line " + std::to_string(result.line) + " is damaged";
    }
    return {};
}

int RunUndo(const Options& options) {
    Journal journal;
    if (const JournalReadResult read = ReadJournal(options.undoPath, journal);
        read.problem != JournalProblem::None) {
        return Fail(kExitUsage, "cannot read journal", options.undoPath,
                    DescribeJournalProblem(read));
    }
    const UndoReport report = UndoJournal(SystemFileSystem(), journal, options.jobs);
    if (report.directoryError != 0) {
        return Fail(kExitUsage, "cannot open directory", journal.directory,
                    std::strerror(report.directoryError));
    }
    PrintUndoReport(stdout, report, {options.json, options.quiet, false});

    // What the journal cannot tell is said, never guessed: a last line cut short is left out, and
    // whatever it and any lost lines after it recorded was not put back.
    if (journal.endsInPartialLine) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "kestrava-cli: journal %s: its last line was cut short after line %zu and was "
                     "left out; renames it or any line lost after it recorded, if any, were not "
                     "put back\n",
                     QuotedForTerminal(options.undoPath).c_str(), journal.lines);
        return kExitNotRenamed;
    }
    if (journal.version >= 3 && !journal.ended && !options.quiet) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "kestrava-cli: journal %s does not record the end of its run (the run was "
                     "stopped short, or the journal was cut short): what it records was put back\n",
                     QuotedForTerminal(options.undoPath).c_str());
    }
    return report.count(UndoOutcome::NotRestored) == 0 ? kExitSuccess : kExitNotRenamed;
}

// A directory that cannot be opened is reported before anything else happens.
int CheckDirectory(const std::string& path) {
    int handle = -1;
    const int error = SystemFileSystem().OpenDirectory(path, handle);
    if (error == 0) {
        SystemFileSystem().CloseDirectory(handle);
    }
    return error;
}

int Main(int argc, char** argv) {
    Options options;
    if (const std::optional<int> status = ParseOptions(argc, argv, options)) {
        return *status;
    }
    if (!options.undoPath.empty() || options.count) {
        DefaultSignals();
    }
    if (!options.undoPath.empty()) {
        return RunUndo(options);
    }
    if (const int error = CheckDirectory(options.directory); error != 0) {
        return Fail(kExitUsage, "cannot open directory", options.directory, std::strerror(error));
    }
    if (options.count) {
        return options.recursive ? RunTreeCount(options) : RunCount(options);
    }
    return RunRename(options);
}

// A report that did not reach its reader must not pass for one that did: a full disk or a closed
// pipe turns any status into 2, with the reason on stderr.
int FinishOutput(int status) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && std::ferror(stdout) == 0) {
        return status;
    }
    std::fprintf(stderr, "kestrava-cli: cannot write the output: %s\n",
                 flushed || error == 0 ? "an earlier write failed" : std::strerror(error));
    return kExitUsage;
}

}  // namespace
}  // namespace kestrava::cli

int main(int argc, char** argv) {
    // One report line per entry: a large buffer keeps 100,000 of them cheap.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    // From the start, so that a stop asked for at any moment of a run is a stop.
    kestrava::cli::StopOnSignals();
    int status = kestrava::cli::kExitUsage;
    try {
        status = kestrava::cli::Main(argc, argv);
    } catch (const std::exception& failure) {
        // Whatever the run had journaled stays on disk, as after a kill: undo reads it.
        std::fflush(stdout);
        std::fprintf(stderr, "kestrava-cli: the run failed: %s\n", failure.what());
    }
    return kestrava::cli::FinishOutput(status);
}
