// A rename run on a thread of its own: the window repaints, moves and answers while it works,
// and can stop it between two entries.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>

#include "journal/journal.h"
#include "journal/journaling_observer.h"
#include "run_progress.h"
#include "run_work.h"

class HoldingProgressBar;

class BackgroundRun : public QObject {
    Q_OBJECT

public:
    // Starts `work` at once, recording its renames in `journal` (created at `journalPath`)
    // before it asks for them; without a journal (null) they go unrecorded. `bar` must outlive
    // the run.
    BackgroundRun(std::unique_ptr<RunWork> work, HoldingProgressBar& bar,
                  std::unique_ptr<kestrava::JournalWriter> journal, std::string journalPath,
                  QObject* parent = nullptr);
    // A run still working is stopped after the entry at hand and waited for.
    ~BackgroundRun() override;

    // Asks the run to stop before its next entry; the entries left are reported not reached.
    void RequestStop();

    // What the run did; complete once finished() was emitted.
    const RunWork& work() const { return *work_; }
    // The errno of the first journal write that failed, else 0; once finished() was emitted.
    int journalError() const { return observer_.journalError(); }
    // What ended the run before its end (a failure of the system it could not go on after),
    // else empty; once finished() was emitted.
    const std::string& failure() const { return failure_; }

signals:
    // The run's thread has ended and the bar shows where it stopped.
    void finished();

private:
    void End();

    HoldingProgressBar& bar_;
    RunProgress progress_;
    std::unique_ptr<RunWork> work_;
    std::unique_ptr<kestrava::JournalWriter> journal_;
    kestrava::JournalingObserver observer_;
    QTimer repaint_;
    std::string failure_;  // written by the run's thread before it ends
    std::thread thread_;
};
