/*
 * Counts a tree on a background thread and emits the result on this object's own thread. Dropped
 * counts stay in the list until Collect joins them, and only the current one is announced.
 */
#include "tree_counter.h"

TreeCounter::~TreeCounter() {
    for (Count& count : counts_) {
        // All flags are raised before any join, so the counts stop side by side.
        count.stop = true;
    }
    for (Count& count : counts_) {
        count.thread.join();
    }
}

void TreeCounter::Start(kestrava::FileSystem& fs, std::string root,
                        std::span<const std::string_view> masks) {
    Drop();
    Count& count = counts_.emplace_back();
    current_ = &count;
    count.thread = std::thread([this, &count, &fs, root = std::move(root), masks] {
        count.result = kestrava::CountTree(fs, root, masks, [&count] { return count.stop.load(); });
        count.done = true;
        // Handled on the window's thread; this object outlives the thread (its destructor joins).
        QMetaObject::invokeMethod(this, &TreeCounter::Collect, Qt::QueuedConnection);
    });
}

void TreeCounter::Drop() {
    if (current_ != nullptr) {
        current_->stop = true;
        current_ = nullptr;
    }
}

void TreeCounter::Collect() {
    for (auto count = counts_.begin(); count != counts_.end();) {
        if (!count->done) {
            ++count;
            continue;
        }
        count->thread.join();
        const bool current = &*count == current_;
        // Copied out first, since the erase destroys the count that holds it.
        const kestrava::TreeCount result = count->result;
        count = counts_.erase(count);
        if (current) {
            // Cleared before the signal, so a slot that starts a new count finds no erased one to
            // drop.
            current_ = nullptr;
            emit counted(result);
        }
    }
}
