#include "tree_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "failure.h"
#include "journal/journaling_observer.h"
#include "report_output.h"
#include "run/forwarding_observer.h"
#include "run/tree_run.h"
#include "stop_signals.h"
#include "tags/taglib_tag_source.h"

namespace kestrava::cli {
namespace {

// Prints each folder as the run is done with it; the bar goes on meanwhile.
class FolderPrinter final : public ForwardingObserver {
public:
    FolderPrinter(RunObserver& progress, const OutputStyle& style)
        : ForwardingObserver(progress), style_(style) {}

    // Withheld from `progress`: the folders' reports and problems, printed here instead.
    void FolderDone(std::string_view path, const RunReport& report) override {
        PrintFolderReport(stdout, path, report, style_);
    }
    void FolderSkipped(std::string_view path, FolderProblem problem, int error) override {
        PrintFolderProblem(stdout, path, problem, error, style_);
    }

private:
    const OutputStyle& style_;
};

}  // namespace

int RunTreeRename(const Options& options, const RunChoices& choices, const std::string& directory,
                  JournalWriter* journal, RunObserver& progress, ProgressBar* bar) {
    const std::vector<std::string_view> masks = MaskViews(options);
    const OutputStyle style = RunStyle(options);
    FolderPrinter printer(progress, style);
    JournalingObserver observer(printer, journal, options.journalPath);

    TreeRunChoices tree;
    tree.run = choices;  // in album mode each folder is an album of its own
    tree.preview = options.dryRun;
    // From the real folders, for a preview too; the run asks only where its naming reads tags.
    tree.tagsOf = [](int handle) { return std::make_unique<TagLibTagSource>(handle); };
    if (bar != nullptr) {
        // The bar runs over the whole tree: one walk more, only where someone watches it.
        tree.expectedEntries =
            CountTree(SystemFileSystem(), directory, masks, {}, {}, choices.callsInFlight).entries;
    }
    TreeReport report = RenameTree(SystemFileSystem(), directory, masks, tree, observer);
    if (bar != nullptr) {
        bar->Clear();
    }
    if (report.stopped && tree.expectedEntries == 0) {
        // The entries of the folders the run never entered, counted now: renames keep them.
        CountUnreachedEntries(
            report,
            CountTree(SystemFileSystem(), directory, masks, {}, {}, choices.callsInFlight).entries);
    }
    if (report.directoryError != 0) {
        return Fail(kExitUsage, "cannot read directory", directory,
                    std::strerror(report.directoryError));
    }
    PrintTreeSummary(stdout, report, style);
    if (observer.journalError() != 0) {
        return FailJournalWrite(options.journalPath, observer.journalError());
    }
    if (StopSignal() != 0) {
        return ExitStatusForSignal(StopSignal());
    }
    return report.succeeded() ? kExitSuccess : kExitNotRenamed;
}

int RunTreeCount(const Options& options) {
    const std::vector<std::string_view> masks = MaskViews(options);
    const OutputStyle style{options.json, options.quiet, false, false};
    const TreeCount count = CountTree(
        SystemFileSystem(), options.directory, masks, {},
        [&](std::string_view path, FolderProblem problem, int error) {
            PrintFolderProblem(stdout, path, problem, error, style);
        },
        options.jobs);
    if (count.directoryError != 0) {
        return Fail(kExitUsage, "cannot read directory", options.directory,
                    std::strerror(count.directoryError));
    }
    PrintTreeCount(stdout, count, style);
    return count.foldersUnreadable == 0 ? kExitSuccess : kExitNotRenamed;
}

}  // namespace kestrava::cli
