// An observer that passes every call on to another, for observers that change or withhold only
// a few: each overrides just those, and says which.
#pragma once

#include "run/run_observer.h"

namespace kestrava {

class ForwardingObserver : public RunObserver {
public:
    explicit ForwardingObserver(RunObserver& next) : next_(&next) {}

    void SetMaximum(std::size_t maximum) override { next_->SetMaximum(maximum); }
    void SetPosition(std::size_t position) override { next_->SetPosition(position); }
    int BeforeRenames(FileSystem& fs, int handle, std::span<const PlannedRename> plan) override {
        return next_->BeforeRenames(fs, handle, plan);
    }
    void Renaming(std::size_t planned) override { next_->Renaming(planned); }
    void Renamed(std::size_t planned) override { next_->Renamed(planned); }
    void RunEnded() override { next_->RunEnded(); }
    bool StopRequested() override { return next_->StopRequested(); }
    void FolderEntered(std::string_view path) override { next_->FolderEntered(path); }
    void FolderDone(std::string_view path, const RunReport& report) override {
        next_->FolderDone(path, report);
    }
    void FolderSkipped(std::string_view path, FolderProblem problem, int error) override {
        next_->FolderSkipped(path, problem, error);
    }
    FallbackLog* Fallbacks() override { return next_->Fallbacks(); }
    std::unique_ptr<RunObserver> FolderRecorder(std::string_view path) override {
        return next_->FolderRecorder(path);
    }
    bool OwnJournal(std::string& name, FileIdentity& identity) override {
        return next_->OwnJournal(name, identity);
    }

protected:
    // For an observer told the next one only after it is made: until ForwardTo, the calls go to
    // an observer that does nothing.
    ForwardingObserver() : next_(&Nobody()) {}
    void ForwardTo(RunObserver& next) { next_ = &next; }
    RunObserver& next() const { return *next_; }

private:
    static RunObserver& Nobody() {
        static RunObserver nobody;
        return nobody;
    }

    RunObserver* next_;
};

}  // namespace kestrava
