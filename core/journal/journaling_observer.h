// Passes a run's progress on to the front end's observer and writes each batch of planned
// renames to the run's journal before the first of them is asked for, then which were made.
#pragma once

#include <atomic>
#include <memory>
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
    // A journal inside the run's directory is one of its entries, and must not be renamed.
    bool OwnJournal(std::string& name, FileIdentity& identity) override {
        if (journal_ == nullptr) {
            return false;
        }
        name = journalPath_.substr(journalPath_.rfind('/') + 1);
        identity = journal_->identity();
        return true;
    }

    // The record of one folder among several at once: its own part of the journal.
    std::unique_ptr<RunObserver> FolderRecorder(std::string_view path) override {
        return std::make_unique<FolderRecord>(*this, path);
    }
    // The errno of the first journal write that failed, else 0.
    int journalError() const { return journalError_.load(); }

private:
    class FolderRecord final : public RunObserver, public FallbackLog {
    public:
        FolderRecord(JournalingObserver& run, std::string_view path) : run_(run) {
            if (run.journal_ != nullptr) {
                part_ = std::make_unique<JournalPart>(*run.journal_, std::string(path));
            }
        }
        int BeforeRenames(FileSystem& fs, int handle,
                          std::span<const PlannedRename> plan) override {
            return part_ == nullptr ? 0 : run_.Noted(part_->Append(fs, handle, plan));
        }
        void Renaming(std::size_t planned) override {
            if (part_ != nullptr) {
                part_->Renaming(planned);
            }
        }
        void Renamed(std::size_t planned) override {
            if (part_ != nullptr) {
                part_->Renamed(planned);
            }
        }
        FallbackLog* Fallbacks() override { return part_ != nullptr ? this : nullptr; }
        int Reserving(std::string_view name) override { return run_.Noted(part_->Reserving(name)); }
        int Reserved(std::string_view name, const FileIdentity& placeholder) override {
            return run_.Noted(part_->Reserved(name, placeholder));
        }
        int Linking(std::string_view name) override { return run_.Noted(part_->Linking(name)); }
        int Linked(std::string_view name) override { return run_.Noted(part_->Linked(name)); }
        bool OwnJournal(std::string& name, FileIdentity& identity) override {
            return run_.OwnJournal(name, identity);
        }

    private:
        JournalingObserver& run_;
        std::unique_ptr<JournalPart> part_;
    };

    int Noted(int error) {
        int none = 0;
        if (error != 0) {
            journalError_.compare_exchange_strong(none, error);
        }
        return error;
    }

    JournalWriter* journal_;
    std::string journalPath_;
    std::atomic<int> journalError_ = 0;
};

}  // namespace kestrava
