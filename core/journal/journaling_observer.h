// Passes a run's progress on to the front end's observer and writes each batch of planned
// renames to the run's journal before the first of them is asked for, then which were made.
#pragma once

#include <string>
#include <string_view>

#include "journal/journal.h"
#include "run/batch_rename.h"
#include "run/forwarding_observer.h"

namespace kestrava {

// Takes the journal's calls (the plan, each rename, the fallbacks' steps, the run's end and its
// own entry) and withholds them from `progress`; passes every other call on.
class JournalingObserver : public ForwardingObserver, public FallbackLog {
public:
    // Without a journal (`journal` null) the renames go ahead unrecorded. `journalPath` is where
    // the journal was created.
    JournalingObserver(RunObserver& progress, JournalWriter* journal, std::string journalPath)
        : ForwardingObserver(progress), journal_(journal), journalPath_(std::move(journalPath)) {}

    // Noted in the journal too, then passed on.
    void FolderEntered(std::string_view path) override {
        if (journal_ != nullptr) {
            journal_->EnterFolder(path);
        }
        ForwardingObserver::FolderEntered(path);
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
    void RenameDone() override { journal_->RenameDone(); }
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

    JournalWriter* journal_;
    std::string journalPath_;
    int journalError_ = 0;
};

}  // namespace kestrava
