#include "run/tree_run.h"

#include <algorithm>
#include <utility>

#include "platform/directory_search.h"
#include "platform/memory_file_system.h"
#include "run/batch_rename.h"
#include "run/forwarding_observer.h"
#include "run/rename_plan.h"
#include "run/tree_walk.h"

namespace kestrava {
namespace {

// One folder's run as the tree's observer sees it: the folder's progress moved on by the entries
// of the folders before it, everything else passed on but the run's end, which the tree tells
// once. A folder's run sets its maximum once per mask and moves its position once per entry,
// after a first position of 0.
class FolderObserver final : public ForwardingObserver {
public:
    FolderObserver(RunObserver& tree, std::size_t expected)
        : ForwardingObserver(tree), expected_(expected) {}

    void StartFolder() {
        done_ += advanced_;
        advanced_ = 0;
        folderEntries_ = 0;
        started_ = false;
    }
    std::size_t done() const { return done_ + advanced_; }

    // Changed: the tree's maximum, which grows as folders show more entries than expected.
    void SetMaximum(std::size_t maximum) override {
        folderEntries_ += maximum;
        const std::size_t total = std::max(expected_, done_ + folderEntries_);
        if (total != shownMaximum_) {
            shownMaximum_ = total;
            next().SetMaximum(total);
        }
    }
    // Changed: the tree's position.
    void SetPosition(std::size_t) override {
        if (started_) {
            ++advanced_;
        }
        started_ = true;
        next().SetPosition(std::min(done(), shownMaximum_));
    }
    // Withheld: one folder's run is not the tree's.
    void RunEnded() override {}

private:
    std::size_t expected_;
    std::size_t done_ = 0;      // entries of the folders before this one
    std::size_t advanced_ = 0;  // entries of this folder met so far
    std::size_t folderEntries_ = 0;
    std::size_t shownMaximum_ = 0;
    bool started_ = false;
};

class TreeRun final : public TreeVisitor {
public:
    TreeRun(std::span<const std::string_view> masks, const TreeRunChoices& choices,
            RunObserver& observer)
        : masks_(masks),
          choices_(choices),
          observer_(observer),
          folderObserver_(observer, choices.expectedEntries) {}

    const TreeReport& report() const { return report_; }

    bool StopRequested() override {
        report_.stopped = report_.stopped || observer_.StopRequested();
        return report_.stopped;
    }

    void Visit(FileSystem& fs, int handle, std::string_view path,
               const NameList& listing) override {
        observer_.FolderEntered(path);
        folderObserver_.StartFolder();
        RunChoices run = choices_.run;
        const auto leftOut = choices_.leftOutByFolder.find(path);
        run.leftOut = leftOut == choices_.leftOutByFolder.end() ? std::vector<std::string>{}
                                                                : leftOut->second;
        std::unique_ptr<TagSource> tags =
            choices_.tagsOf && ReadsTags(run.naming) ? choices_.tagsOf(handle) : nullptr;
        run.tags = tags.get();
        const RunReport folder =
            choices_.preview
                ? RunOverCopy(fs, handle, listing, run)
                : RenameListedFolder(fs, handle, listing, masks_, run, folderObserver_, &ways_);
        ++report_.folders;
        for (std::size_t i = 0; i < report_.totals.size(); ++i) {
            report_.totals[i] += folder.count(static_cast<Outcome>(i));
        }
        report_.stopped = report_.stopped || folder.stopped();
        if (folder.directoryError() != 0) {
            ++report_.foldersUnreadable;
            if (path.empty()) {
                report_.directoryError = folder.directoryError();
            }
        }
        observer_.FolderDone(path, folder);
    }

    void Skipped(std::string_view path, FolderProblem problem, int error) override {
        if (!LeftOutByChoice(problem)) {
            ++(problem == FolderProblem::Unreadable ? report_.foldersUnreadable
                                                    : report_.foldersSkipped);
        }
        observer_.FolderSkipped(path, problem, error);
    }

private:
    RunReport RunOverCopy(FileSystem& fs, int handle, const NameList& listing,
                          const RunChoices& run) {
        MemoryFileSystem copy;
        copy.CopyListedDirectory(fs, handle, listing);
        int copyHandle = -1;
        copy.OpenDirectory({}, copyHandle);
        return RenameFolder(copy, copyHandle, masks_, run, folderObserver_);
    }

    std::span<const std::string_view> masks_;
    const TreeRunChoices& choices_;
    RunObserver& observer_;
    FolderObserver folderObserver_;
    TreeReport report_;
    // The walk stays on one volume: what one folder's renames learn of it holds for the rest.
    RenameWays ways_;
};

class TreeCounter final : public TreeVisitor {
public:
    TreeCounter(std::span<const std::string_view> masks, const std::function<bool()>& stop,
                const std::function<void(std::string_view, FolderProblem, int)>& skipped)
        : masks_(masks), folder_(masks), stop_(stop), skipped_(skipped) {}

    TreeCount Result() { return count_; }
    bool StopRequested() override {
        count_.stopped = count_.stopped || (stop_ && stop_());
        return count_.stopped;
    }
    void Met(std::string_view name) override { folder_.Meet(name); }
    // A folder read only in part counts nothing, as its run renames nothing.
    void Listed(int error) override {
        if (error == 0) {
            count_.entries += folder_.Result(0).count;
        }
        folder_ = MatchCounter(masks_);
    }
    void Visit(FileSystem&, int, std::string_view, const NameList&) override { ++count_.folders; }
    void Skipped(std::string_view path, FolderProblem problem, int error) override {
        if (!LeftOutByChoice(problem)) {
            ++(problem == FolderProblem::Unreadable ? count_.foldersUnreadable
                                                    : count_.foldersSkipped);
        }
        if (skipped_) {
            skipped_(path, problem, error);
        }
    }

private:
    std::span<const std::string_view> masks_;
    MatchCounter folder_;  // the folder being listed
    const std::function<bool()>& stop_;
    const std::function<void(std::string_view, FolderProblem, int)>& skipped_;
    TreeCount count_;
};

}  // namespace

TreeReport RenameTree(FileSystem& fs, const std::string& root,
                      std::span<const std::string_view> masks, const TreeRunChoices& choices,
                      RunObserver& observer) {
    observer.SetPosition(0);
    TreeRun run(masks, choices, observer);
    if (const int error = WalkTree(fs, root, run); error != 0) {
        TreeReport report;
        report.directoryError = error;
        return report;
    }
    observer.RunEnded();
    return run.report();
}

TreeCount CountTree(FileSystem& fs, const std::string& root,
                    std::span<const std::string_view> masks,
                    const std::function<bool()>& stopRequested,
                    const std::function<void(std::string_view, FolderProblem, int)>& skipped) {
    TreeCounter counter(masks, stopRequested, skipped);
    if (const int error = WalkTree(fs, root, counter); error != 0) {
        TreeCount count;
        count.directoryError = error;
        return count;
    }
    return counter.Result();
}

}  // namespace kestrava
