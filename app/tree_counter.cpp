#include "tree_counter.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using CountWatcher = QFutureWatcher<kestrava::TreeCount>;

}  // namespace

TreeCounter::~TreeCounter() {
    Drop();
    // A watcher stays a child of this object until its count has ended.
    for (CountWatcher* watcher : findChildren<CountWatcher*>()) {
        watcher->waitForFinished();
    }
}

void TreeCounter::Start(kestrava::FileSystem& fs, std::string root,
                        std::span<const std::string_view> masks) {
    Drop();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    stop_ = stop;
    auto* watcher = new CountWatcher(this);
    connect(watcher, &CountWatcher::finished, this, [this, watcher, stop] {
        watcher->deleteLater();
        if (stop_ == stop) {
            stop_.reset();
            emit counted(watcher->result());
        }
    });
    watcher->setFuture(QtConcurrent::run([&fs, root = std::move(root), masks, stop] {
        return kestrava::CountTree(fs, root, masks, [&stop] { return stop->load(); });
    }));
}

void TreeCounter::Drop() {
    if (stop_ != nullptr) {
        stop_->store(true);
        stop_.reset();
    }
}
