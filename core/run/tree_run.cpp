#include "run/tree_run.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/directory_search.h"
#include "platform/file_types.h"
#include "platform/memory_file_system.h"
#include "run/batch_rename.h"
#include "run/calls_in_flight.h"
#include "run/folders_in_flight.h"
#include "run/forwarding_observer.h"
#include "run/rename_plan.h"
#include "run/tree_observers.h"
#include "run/tree_walk.h"

namespace kestrava {
namespace {

class TreeRun final : public TreeVisitor {
public:
    TreeRun(std::span<const std::string_view> masks, const TreeRunChoices& choices,
            RunObserver& observer)
        : masks_(masks),
          choices_(choices),
          observer_(observer),
          folderObserver_(observer, choices.expectedEntries) {
        for (const std::string_view mask : masks) {
            if (!mask.empty()) {
                accepted_.emplace_back(mask);
            }
        }
    }

    const TreeReport& report() const { return report_; }

    bool StopRequested() override {
        const std::lock_guard held(mutex_);
        report_.stopped = report_.stopped || observer_.StopRequested();
        return report_.stopped;
    }

    void Visit(FileSystem& fs, int handle, std::string_view path,
               const NameList& listing) override {
        if (!decided_) {
            Decide(fs, handle, path);
        }
        if (folders_ != nullptr && HandOver(fs, handle, path, listing)) {
            return;
        }
        if (previews_ != nullptr) {
            if (HandOverPreview(fs, handle, path, listing)) {
                return;
            }
            WaitForPreviews();  // told in the walk's order: those handed over first
        }
        // One folder at a time: everything below it is done.
        inFlight_.WaitForAll();
        observer_.FolderEntered(path);
        folderObserver_.StartFolder();
        RunChoices run = ChoicesFor(path);
        std::unique_ptr<TagSource> tags =
            choices_.tagsOf && ReadsTags(run.naming) ? choices_.tagsOf(handle) : nullptr;
        run.tags = tags.get();
        const RunReport folder =
            choices_.preview
                ? RunOverCopy(fs, handle, listing, run)
                : RenameListedFolder(fs, handle, listing, masks_, run, folderObserver_, &ways_);
        const std::lock_guard held(mutex_);
        Tally(path, folder);
    }

    void Skipped(std::string_view path, FolderProblem problem, int error) override {
        const std::lock_guard held(mutex_);
        if (!LeftOutByChoice(problem)) {
            ++(problem == FolderProblem::Unreadable ? report_.foldersUnreadable
                                                    : report_.foldersSkipped);
        }
        observer_.FolderSkipped(path, problem, error);
    }

    // Waits for the folders still in flight, and those that wait for them.
    void Finish() {
        if (folders_ != nullptr) {
            inFlight_.WaitForAll();
            folders_->Wait();
        }
        if (previews_ != nullptr) {
            WaitForPreviews();
        }
    }

private:
    // Whether folders run several at once: where calls are slow (a share) and each folder's
    // record can be kept apart. A preview runs over copies in memory, one folder at a time.
    void Decide(FileSystem& fs, int handle, std::string_view path) {
        decided_ = true;
        const std::size_t inFlight = choices_.run.callsInFlight != 0
                                         ? choices_.run.callsInFlight
                                         : fs.CallsWorthKeepingInFlight(handle);
        if (inFlight > 1 && choices_.preview) {
            // A preview renames nothing on disk: each folder's copy is read and run on its own,
            // as many at once as the run's calls, and told in the walk's order.
            previews_ = std::make_unique<CallsInFlight>(inFlight, inFlight);
            return;
        }
        if (inFlight <= 1 || choices_.preview || observer_.FolderRecorder(path) == nullptr) {
            return;
        }
        // The walk reads on while as many folders again wait for their turn, so that those of
        // the next branch are ready once folders in flight are done.
        folders_ = std::make_unique<CallsInFlight>(inFlight, inFlight);
        mostQueued_ = 2 * inFlight;
        entriesInFlight_ = std::min<std::size_t>(inFlight, kEntriesInFlightPerFolder);
    }

    // Hands the folder's run over to the folders in flight, to start once every folder below it
    // is done (its run renames them); the walk goes on meanwhile. False where it needs to run
    // here: its handle cannot be had twice.
    bool HandOver(FileSystem& fs, int handle, std::string_view path, const NameList& listing) {
        WaitForRoomToQueue();
        auto task = std::make_shared<FolderTask>();
        if (fs.DuplicateHandle(handle, task->handle) != 0) {
            return false;
        }
        task->path.assign(path);
        task->listing = listing;
        task->record = observer_.FolderRecorder(path);
        // Made here, one at a time; a tag source reads for several threads at once.
        if (choices_.tagsOf && ReadsTags(choices_.run.naming)) {
            task->tags = choices_.tagsOf(task->handle);
        }
        std::function<void()> run = [this, &fs, task] { RunTask(fs, *task); };
        if (inFlight_.EnterOrQueue(task->path, run)) {
            folders_->Run(std::move(run));
        } else {
            const std::lock_guard held(queueMutex_);
            ++queued_;
        }
        return true;
    }

    // A folder set aside until those below it are done holds a handle, its listing and its tag
    // source: the walk waits while many are set aside, so that a wide or deep tree cannot run
    // out of descriptors. Those set aside are freed by folders already in flight, never by the
    // walk, so the wait ends.
    void WaitForRoomToQueue() {
        std::unique_lock held(queueMutex_);
        queueRoom_.wait(held, [&] { return queued_ < mostQueued_; });
    }

    // Runs the folder's run, then hands the folders above that waited only for it to the pool,
    // however its run ended: they run from the pool's loop, never nested in this one.
    void RunTask(FileSystem& fs, FolderTask& task) {
        struct Leave {
            TreeRun& run;
            FileSystem& fs;
            FolderTask& task;
            ~Leave() {
                fs.CloseDirectory(task.handle);
                std::vector<std::function<void()>> freed = run.inFlight_.Leave(task.path);
                {
                    const std::lock_guard held(run.queueMutex_);
                    run.queued_ -= freed.size();
                }
                run.queueRoom_.notify_all();
                for (std::function<void()>& next : freed) {
                    run.folders_->RunWithoutWaiting(std::move(next));
                }
            }
        } leave{*this, fs, task};
        RunFolder(fs, task);
    }

    void RunFolder(FileSystem& fs, FolderTask& task) {
        FolderTaskObserver observer(*task.record, observer_, mutex_);
        RunChoices run = ChoicesFor(task.path);
        run.callsInFlight = entriesInFlight_;
        run.tags = task.tags.get();
        const RunReport folder =
            RenameListedFolder(fs, task.handle, task.listing, masks_, run, observer, &ways_);
        const std::lock_guard held(mutex_);
        TellFolderRunApart(task.path, observer.steps(), folder);
    }

    // Tells a folder's run made apart: the folder entered, its progress as it went, its report.
    // The caller holds `mutex_`.
    void TellFolderRunApart(std::string_view path,
                            const std::vector<FolderTaskObserver::Step>& steps,
                            const RunReport& folder) {
        observer_.FolderEntered(path);
        folderObserver_.StartFolder();
        for (const FolderTaskObserver::Step& step : steps) {
            if (step.maximum) {
                folderObserver_.SetMaximum(step.value);
            } else {
                folderObserver_.SetPosition(step.value);
            }
        }
        Tally(path, folder);
    }

    RunChoices ChoicesFor(std::string_view path) const {
        RunChoices run = choices_.run;
        const auto leftOut = choices_.leftOutByFolder.find(path);
        run.leftOut = leftOut == choices_.leftOutByFolder.end() ? std::vector<std::string>{}
                                                                : leftOut->second;
        return run;
    }

    // Adds a folder's run to the tree's report and tells it; the caller holds `mutex_`.
    void Tally(std::string_view path, const RunReport& folder) {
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

    RunReport RunOverCopy(FileSystem& fs, int handle, const NameList& listing,
                          const RunChoices& run) {
        return RunOverCopy(fs, handle, listing, run, folderObserver_);
    }

    RunReport RunOverCopy(FileSystem& fs, int handle, const NameList& listing,
                          const RunChoices& run, RunObserver& observer) {
        MemoryFileSystem copy;
        // Only the entries the masks accept are read: the rest only take their names.
        copy.CopyListedDirectory(fs, handle, listing, [this](std::string_view name) {
            return std::any_of(accepted_.begin(), accepted_.end(),
                               [&](const Mask& mask) { return mask.Accepts(name); });
        });
        int copyHandle = -1;
        copy.OpenDirectory({}, copyHandle);
        return RenameFolder(copy, copyHandle, masks_, run, observer);
    }

    // A folder's preview among several at once: read and run over its copy on a thread of the
    // pool; told by the walk's thread once it and every folder handed over before it are done.
    struct PreviewTask {
        FolderTask folder;
        RunObserver silent;  // a preview records nothing
        std::unique_ptr<FolderTaskObserver> observer;
        RunReport report;
        bool done = false;  // under `mutex_`
    };

    bool HandOverPreview(FileSystem& fs, int handle, std::string_view path,
                         const NameList& listing) {
        auto task = std::make_shared<PreviewTask>();
        if (fs.DuplicateHandle(handle, task->folder.handle) != 0) {
            return false;
        }
        task->folder.path.assign(path);
        task->folder.listing = listing;
        if (choices_.tagsOf && ReadsTags(choices_.run.naming)) {
            task->folder.tags = choices_.tagsOf(task->folder.handle);
        }
        task->observer = std::make_unique<FolderTaskObserver>(task->silent, observer_, mutex_);
        {
            const std::lock_guard held(mutex_);
            previewsHandedOver_.push_back(task);
        }
        previews_->Run([this, &fs, task] {
            struct Done {
                TreeRun& run;
                FileSystem& fs;
                PreviewTask& task;
                ~Done() {
                    fs.CloseDirectory(task.folder.handle);
                    const std::lock_guard held(run.mutex_);
                    task.done = true;
                }
            } done{*this, fs, *task};
            RunChoices run = ChoicesFor(task->folder.path);
            run.tags = task->folder.tags.get();
            task->report =
                RunOverCopy(fs, task->folder.handle, task->folder.listing, run, *task->observer);
        });
        TellPreviewsDone();
        return true;
    }

    // Tells the previews done, in the order handed over, up to the first still in flight.
    void TellPreviewsDone() {
        const std::lock_guard held(mutex_);
        while (!previewsHandedOver_.empty() && previewsHandedOver_.front()->done) {
            const PreviewTask& task = *previewsHandedOver_.front();
            TellFolderRunApart(task.folder.path, task.observer->steps(), task.report);
            previewsHandedOver_.pop_front();
        }
    }

    void WaitForPreviews() {
        previews_->Wait();
        TellPreviewsDone();
    }

    std::span<const std::string_view> masks_;
    std::vector<Mask> accepted_;  // the masks, for the entries a preview reads
    const TreeRunChoices& choices_;
    RunObserver& observer_;
    FolderObserver folderObserver_;
    TreeReport report_;
    // The walk stays on one volume: what one folder's renames learn of it holds for the rest.
    RenameWays ways_;

    // Folders in flight, where they run several at once.
    bool decided_ = false;
    std::size_t entriesInFlight_ = 1;
    std::mutex mutex_;  // the observer and the report
    FoldersInFlight inFlight_;
    // Folders set aside until those below them are done, and how many may be.
    std::mutex queueMutex_;
    std::condition_variable queueRoom_;
    std::size_t queued_ = 0;
    std::size_t mostQueued_ = 0;
    std::deque<std::shared_ptr<PreviewTask>> previewsHandedOver_;  // under `mutex_`
    // Last: their destructors wait for the folders in flight, which use all of the above.
    std::unique_ptr<CallsInFlight> folders_;
    std::unique_ptr<CallsInFlight> previews_;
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
    const int error = WalkTree(fs, root, run, choices.run.callsInFlight);
    run.Finish();
    if (error != 0) {
        TreeReport report;
        report.directoryError = error;
        return report;
    }
    observer.RunEnded();
    TreeReport report = run.report();
    CountUnreachedEntries(report, choices.expectedEntries);
    return report;
}

void CountUnreachedEntries(TreeReport& report, std::size_t expectedEntries) {
    std::size_t met = 0;
    for (const std::size_t total : report.totals) {
        met += total;
    }
    if (report.stopped && expectedEntries > met) {
        report.totals[static_cast<std::size_t>(Outcome::NotReached)] += expectedEntries - met;
    }
}

TreeCount CountTree(FileSystem& fs, const std::string& root,
                    std::span<const std::string_view> masks,
                    const std::function<bool()>& stopRequested,
                    const std::function<void(std::string_view, FolderProblem, int)>& skipped,
                    std::size_t callsInFlight) {
    TreeCounter counter(masks, stopRequested, skipped);
    if (const int error = WalkTree(fs, root, counter, callsInFlight); error != 0) {
        TreeCount count;
        count.directoryError = error;
        return count;
    }
    return counter.Result();
}

}  // namespace kestrava
