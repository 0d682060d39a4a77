// Passes a run's progress on to the window's observer and writes each batch of planned renames
// to the run's journal before the first of them is asked for.
#pragma once

#include "batch_rename.h"
#include "journal.h"

class JournalingObserver : public kestrava::RunObserver {
public:
    // Without a journal (`journal` null) the renames go ahead unrecorded.
    JournalingObserver(kestrava::RunObserver& progress, kestrava::JournalWriter* journal)
        : progress_(progress), journal_(journal) {}

    void SetMaximum(std::size_t maximum) override { progress_.SetMaximum(maximum); }
    void SetPosition(std::size_t position) override { progress_.SetPosition(position); }
    bool StopRequested() override { return progress_.StopRequested(); }
    // A batch whose lines could not be written is not renamed at all.
    int BeforeRenames(kestrava::FileSystem& fs, int handle,
                      std::span<const kestrava::PlannedRename> plan) override {
        const int error = journal_ == nullptr ? 0 : journal_->Append(fs, handle, plan);
        if (error != 0 && journalError_ == 0) {
            journalError_ = error;
        }
        return error;
    }

    // The errno of the first journal write that failed, else 0.
    int journalError() const { return journalError_; }

private:
    kestrava::RunObserver& progress_;
    kestrava::JournalWriter* journal_;
    int journalError_ = 0;
};
