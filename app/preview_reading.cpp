/*
 * Reads the folders of a preview on a worker thread and hands them to the owner's thread in
 * batches. The worker runs Read, which adds folders to the reading's ready list under its mutex
 * and queues Collect; Collect takes that list, joins finished threads and calls the listeners. A
 * dropped reading stays in readings_ until its thread is done, so several may run while at most
 * one is current. The list, current_ and the listeners have no lock, so Start, Drop and Collect
 * belong on the owner's thread.
 */
#include "preview_reading.h"

#include <cerrno>
#include <utility>

#include "run/rename_plan.h"
#include "run/tree_walk.h"

namespace {

// The reading's stop, asked before each entry of a folder's run (which may read its tags).
class ReadingStop final : public kestrava::RunObserver {
public:
    explicit ReadingStop(const std::atomic<bool>& stop) : stop_(stop) {}
    bool StopRequested() override { return stop_.load(); }

private:
    const std::atomic<bool>& stop_;
};

using AddFolder = std::function<void(std::unique_ptr<PreviewFolder>)>;

// Copies each folder's names as the walk meets it, in the order a run meets the folders, and
// runs the rename over the copy.
class FolderCopier final : public kestrava::TreeVisitor {
public:
    FolderCopier(const PreviewRequest& request, const std::atomic<bool>& stop, AddFolder add)
        : request_(request), stop_(stop), add_(std::move(add)) {}

    bool StopRequested() override { return stop_.StopRequested(); }
    void Visit(kestrava::FileSystem& fs, int handle, std::string_view path,
               const kestrava::NameList& listing) override {
        auto folder = New(path);
        folder->names.CopyListedDirectory(fs, handle, listing);
        if (kestrava::ReadsTags(request_.choices.naming)) {
            folder->tagFiles = std::make_unique<kestrava::TagLibTagSource>(handle);
            folder->tags = std::make_unique<kestrava::RememberedTags>(*folder->tagFiles);
        }
        RunPreview(*folder, request_.masks, request_.choices, stop_);
        add_(std::move(folder));
    }
    void Skipped(std::string_view path, kestrava::FolderProblem problem, int error) override {
        // Any other problem adds no folder to the preview; these two add one with an error and no
        // names.
        if (problem == kestrava::FolderProblem::Unreadable) {
            auto folder = New(path);
            folder->error = error;
            add_(std::move(folder));
        } else if (problem == kestrava::FolderProblem::ContainsItself) {
            auto folder = New(path);
            folder->error = ELOOP;  // a loop of links, on the server
            add_(std::move(folder));
        }
    }

private:
    static std::unique_ptr<PreviewFolder> New(std::string_view path) {
        auto folder = std::make_unique<PreviewFolder>();
        folder->path = path;
        return folder;
    }

    const PreviewRequest& request_;
    ReadingStop stop_;
    AddFolder add_;
};

}  // namespace

PreviewReading::~PreviewReading() {
    // Every flag is raised before the first join, so the threads wind down side by side instead of
    // one after another.
    for (Reading& reading : readings_) {
        reading.stop = true;
    }
    for (Reading& reading : readings_) {
        reading.thread.join();
    }
}

void PreviewReading::Start(PreviewRequest request, FoldersRead read, ReadingEnded ended) {
    Drop();
    // A std::list keeps its elements in place, so the thread's reference and current_ stay valid
    // while other readings come and go.
    Reading& reading = readings_.emplace_back();
    reading.request = std::move(request);
    current_ = &reading;
    read_ = std::move(read);
    ended_ = std::move(ended);
    reading.thread = std::thread([this, &reading] {
        // Handled on the owner's thread; this object outlives the thread (its destructor joins).
        const auto handOver = [this] {
            QMetaObject::invokeMethod(this, &PreviewReading::Collect, Qt::QueuedConnection);
        };
        const int error = Read(reading, handOver);
        {
            std::lock_guard lock(reading.mutex);
            reading.done = true;
            reading.error = error;
        }
        // Needed even when no folder is waiting: without it a finished thread might not be joined,
        // nor its end told.
        handOver();
    });
}

void PreviewReading::Drop() {
    if (current_ != nullptr) {
        // Only asks the thread to stop, without waiting; Collect joins and erases it later.
        current_->stop = true;
        current_ = nullptr;
    }
    read_ = nullptr;
    ended_ = nullptr;
}

int PreviewReading::Read(Reading& reading, const std::function<void()>& handOver) {
    const PreviewRequest& request = reading.request;
    const AddFolder add = [&reading, &handOver](std::unique_ptr<PreviewFolder> folder) {
        bool waiting = false;  // a hand-over is on its way already
        {
            std::lock_guard lock(reading.mutex);
            // Collect empties the list under the same mutex, so a folder either joins the waiting
            // batch or finds the list empty and queues a new call. Three folders added before
            // Collect runs cause one call that takes all three.
            waiting = !reading.ready.empty();
            reading.ready.push_back(std::move(folder));
        }
        if (!waiting) {
            handOver();
        }
    };
    if (request.wholeTree) {
        FolderCopier copier(request, reading.stop, add);
        return kestrava::WalkTree(*request.fs, request.path, copier);
    }
    auto folder = std::make_unique<PreviewFolder>();
    folder->namesPath = request.path;
    folder->error = folder->names.CopyDirectory(*request.fs, request.path);
    const int error = folder->error;
    if (error == 0) {
        ReadingStop stop(reading.stop);
        RunPreview(*folder, request.masks, request.choices, stop);
    }
    // Handed over on failure too, so the listener gets a folder that carries the errno.
    add(std::move(folder));
    return error;
}

void PreviewReading::Collect() {
    Folders read;
    bool ended = false;
    int error = 0;
    for (auto reading = readings_.begin(); reading != readings_.end();) {
        const bool current = &*reading == current_;
        bool done = false;
        {
            std::lock_guard lock(reading->mutex);
            done = reading->done;
            if (current) {
                read.swap(reading->ready);
                error = reading->error;
            }
        }
        if (!done) {
            ++reading;
            continue;
        }
        // done is set when the thread has only a hand-over left, so this wait is short; the erase
        // must follow it, as the thread holds a reference to the element.
        reading->thread.join();
        reading = readings_.erase(reading);
        if (current) {
            current_ = nullptr;
            ended = true;
        }
    }
    // Told last, through copies: what the listeners do may start or drop a reading.
    const FoldersRead tellRead = read_;
    const ReadingEnded tellEnded = ended ? std::exchange(ended_, nullptr) : nullptr;
    if (ended) {
        read_ = nullptr;
    }
    if (!read.empty() && tellRead) {
        tellRead(std::move(read));
    }
    if (tellEnded) {
        tellEnded(error);
    }
}
