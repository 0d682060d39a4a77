// How a rename run reports its progress and plan, and how its caller can stop it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/no_replace_rename.h"
#include "run/run_report.h"

namespace kestrava {

// Why a tree run left a folder out.
enum class FolderProblem : std::uint8_t {
    OtherFileSystem,  // a mount point: not entered
    AlreadyMet,       // the same folder was met before (a bind mount): not entered
    Unreadable,       // could not be opened or read, or vanished meanwhile: see the errno
    HiddenFolder,     // its name starts with ".": left alone by choice
    SymbolicLink,     // a symbolic link to a folder: never followed, by choice
    // On a volume that gives folders no lasting identity (a share), a folder that lists exactly
    // what a folder above it lists: a link to it that the server follows. Not entered.
    ContainsItself,
};

// Whether a folder left out is left out by the walk's own rule (hidden folders, links) rather
// than by what it met there: such a folder is named, and is no fault of the run.
inline bool LeftOutByChoice(FolderProblem problem) {
    return problem == FolderProblem::HiddenFolder || problem == FolderProblem::SymbolicLink;
}

// An entry's identity as read right before its plan was told, so that the plan's record need
// not read it again. `error` is the errno of that read (ENOENT: the entry had vanished).
struct KnownIdentity {
    int error = 0;
    FileIdentity identity;
};

struct PlannedRename {
    std::string_view from;
    std::string_view to;
    // Where the run read the entry's identity already; else null.
    const KnownIdentity* known = nullptr;
};

// Progress, plan and stop, as plain calls. The position is held within 0..maximum.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void SetMaximum(std::size_t maximum) { (void)maximum; }
    virtual void SetPosition(std::size_t position) { (void)position; }
    // Called once per mask, after its entries are read and before the first of its renames, with
    // the renames about to be asked for. A nonzero errno cancels them: each is then reported as
    // not renamed with that error.
    virtual int BeforeRenames(FileSystem& fs, int handle, std::span<const PlannedRename> plan) {
        (void)fs, (void)handle, (void)plan;
        return 0;
    }
    // Told before each rename is asked for, by its position in the last BeforeRenames plan.
    virtual void Renaming(std::size_t planned) { (void)planned; }
    // Told after each rename the run made, by its position in the last BeforeRenames plan.
    virtual void Renamed(std::size_t planned) { (void)planned; }
    // Told once the run has asked for its last rename (not when it could not open the directory).
    virtual void RunEnded() {}
    // Asked once before each entry (before a mask's plan for its first entry), never while an
    // entry is being renamed. Once it answers true, no further rename is asked for: the entries
    // left are reported as not reached and the report as stopped.
    virtual bool StopRequested() { return false; }

    // A tree run's folders, each by its path relative to the chosen folder (names joined by '/',
    // "" for the chosen folder itself). Told before a folder's entries are read; all that the
    // observer is told after it, up to FolderDone, is about that folder's entries.
    virtual void FolderEntered(std::string_view path) { (void)path; }
    // What the folder's run did; the report is gone once the call returns.
    virtual void FolderDone(std::string_view path, const RunReport& report) {
        (void)path, (void)report;
    }
    // A folder not entered, or entered but not read: none of its entries are renamed.
    virtual void FolderSkipped(std::string_view path, FolderProblem problem, int error) {
        (void)path, (void)problem, (void)error;
    }

    // Where the fallbacks record each step a crash could strand (the journal), if anywhere; all
    // they record until the next Renaming is about the rename it named.
    virtual FallbackLog* Fallbacks() { return nullptr; }
    // This run's journal, which may be an entry of the directory: asked once, before anything
    // else, for the name it would bear there and its identity (device and inode). The entry of
    // that name is never renamed while it is that file; it is reported as left out. False: the
    // run has no journal.
    virtual bool OwnJournal(std::string& name, FileIdentity& identity) {
        (void)name, (void)identity;
        return false;
    }
    // For a tree run that works on several folders at once: an observer of the run's record
    // (BeforeRenames, Renaming, Renamed, Fallbacks, OwnJournal) for the folder at `path` alone,
    // called while those of other folders are. Null where this observer cannot record folders
    // at once: the tree's folders then run one at a time.
    virtual std::unique_ptr<RunObserver> FolderRecorder(std::string_view path) {
        (void)path;
        return nullptr;
    }
};

}  // namespace kestrava
