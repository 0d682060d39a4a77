// Passes a run's progress on to the front end's observer and writes each batch of planned
// renames to the run's journal before the first of them is asked for, then which were made.
#pragma once

#include <string>
#include <string_view>

#include "batch_rename.h"
#include "journal.h"

namespace kestrava {

class JournalingObserver : public RunObserver, public FallbackLog {
public:
    // Without a journal (`journal` null) the renames go ahead unrecorded. `journalPath` is where
    // the journal was created.
    JournalingObserver(RunObserver& progress, JournalWriter* journal, std::string journalPath)
        : progress_(progress), journal_(journal), journalPath_(std::move(journalPath)) {}

    void SetMaximum(std::size_t maximum) override { progress_.SetMaximum(maximum); }
    void SetPosition(std::size_t position) override { progress_.SetPosition(position); }
    bool StopRequested() override { return progress_.StopRequested(); }
    void FolderEntered(std::string_view path) override {
        if (journal_ != nullptr) {
            journal_->EnterFolder(path);
        }
        progress_.FolderEntered(path);
    }
    void FolderDone(std::string_view path, const RunReport& report) override {
        progress_.FolderDone(path, report);
    }
    void FolderSkipped(std::string_view path, FolderProblem problem, int error) override {
        progress_.FolderSkipped(path, problem, error);
    }
    // A batch whose lines could not be written is not renamed at all.
    int BeforeRenames(FileSystem& fs, int handle, std::span<const PlannedRename> plan) override {
        return journal_ == nullptr ? 0 : Noted(journal_->Append(fs, handle, plan));
    }
    void Renaming(std::size_t planned) override {
        if (journal_ != nullptr) {
            journal_->Renaming(planned);
        }
    }
    void Renamed(std::size_t planned) override {
        if (journal_ != nullptr) {
            journal_->Renamed(planned);
        }
    }
    void RunEnded() override {
        if (journal_ != nullptr) {
            Noted(journal_->Finish());
        }
    }
    FallbackLog* Fallbacks() override { return journal_ != nullptr ? this : nullptr; }
    int Reserving(std::string_view name) override { return Noted(journal_->Reserving(name)); }
    int Reserved(std::string_view name, const FileIdentity& placeholder) override {
        return Noted(journal_->Reserved(name, placeholder));
    }
    int Linking(std::string_view name) override { return Noted(journal_->Linking(name)); }
    int Linked(std::string_view name) override { return Noted(journal_->Linked(name)); }
    // A journal inside the run's directory is one of its entries, and must not be renamed.
    bool OwnJournal(std::string& name, FileIdentity& identity) override {
        if (journal_ == nullptr) {
            return false;
        }
        name = journalPath_.substr(journalPath_.rfind('/') + 1);
        identity = journal_->identity();
        return true;
    }

    // The errno of the first journal write that failed, else 0.
    int journalError() const { return journalError_; }

private:
    int Noted(int error) {
        if (error != 0 && journalError_ == 0) {
            journalError_ = error;
        }
        return error;
    }

    RunObserver& progress_;
    JournalWriter* journal_;
    std::string journalPath_;
    int journalError_ = 0;
};

}  // namespace kestrava
