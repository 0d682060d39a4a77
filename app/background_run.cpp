#include "background_run.h"

#include <exception>
#include <utility>

#include "holding_progress_bar.h"

namespace {

// Often enough for a bar that moves smoothly, rarely enough to cost the run nothing.
constexpr int kRepaintIntervalMs = 40;

}  // namespace

BackgroundRun::BackgroundRun(std::unique_ptr<RunWork> work, HoldingProgressBar& bar,
                             std::unique_ptr<kestrava::JournalWriter> journal,
                             std::string journalPath, QObject* parent)
    : QObject(parent),
      bar_(bar),
      work_(std::move(work)),
      journal_(std::move(journal)),
      observer_(work_->Listener(progress_), journal_.get(), std::move(journalPath)) {
    connect(&repaint_, &QTimer::timeout, this, [this] { progress_.ShowOn(bar_); });
    repaint_.start(kRepaintIntervalMs);
    thread_ = std::thread([this] {
        try {
            work_->Run(observer_);
        } catch (const std::exception& failure) {
            // What the run journaled stays on disk, as after a kill: undo reads it.
            failure_ = failure.what();
        }
        // Handled on the window's thread; dropped if this object is gone by then.
        QMetaObject::invokeMethod(this, &BackgroundRun::End, Qt::QueuedConnection);
    });
}

BackgroundRun::~BackgroundRun() {
    if (thread_.joinable()) {
        progress_.RequestStop();
        thread_.join();
    }
}

void BackgroundRun::RequestStop() {
    progress_.RequestStop();
}

void BackgroundRun::End() {
    thread_.join();
    repaint_.stop();
    progress_.ShowOn(bar_);
    emit finished();
}
