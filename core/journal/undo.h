// Putting back the names a journal records, without ever replacing or losing an entry.
#pragma once

#include <cstdint>
#include <vector>

#include "journal/journal.h"
#include "platform/file_system.h"

namespace kestrava {

enum class UndoOutcome : std::uint8_t {
    Restored,
    AlreadyInPlace,
    NotRestored,
    PlaceholderRemoved,     // an empty placeholder the run had reserved is gone again
    PlaceholderNotRemoved,  // it is still ours and empty, but could not be removed (`error`),
                            // or (CannotTell) the run was cut short right after announcing it:
                            // the empty entry there may be another program's
};

enum class UndoReason : std::uint8_t {
    None,
    OldNameTaken,      // another entry bears the old name
    NewNameTaken,      // another file bears the new name now
    CannotTell,        // an entry bears the new name, but the device, inode, size or time
                       // changed: whether it is the same file cannot be told
    NoLongerThere,     // the file is under neither name
    SystemError,       // see `error`
    AnotherVolume,     // the directory is on another volume than the run's (both volumes known)
    PerhapsBothNames,  // the run was cut short while giving the file its new name as a second
                       // one, on a volume where two names of one file cannot be told from two
                       // files: the new name is left
};

// How the file was known again.
enum class UndoMatch : std::uint8_t {
    None,
    SameDeviceAndInode,
    SameSizeAndTime,  // device or inode changed (a remount), or the volume cannot be told
                      // apart; size and modification time to the nanosecond agree
    ReservedName,     // the run had reserved the new name with a placeholder of its own and
                      // the old name is free: the entry under the new name is the renamed one
    SecondName,       // both names lead to the same file (a run cut short between making the
                      // new name and removing the old): the new name was removed
    OldNameOnly,      // the entry bears its old name and nothing bears the new one, on a
                      // volume where it cannot be known by more (a folder whose contents were
                      // put back has another time)
};

struct UndoResult {
    const JournalEntry* entry;
    UndoOutcome outcome;
    UndoReason reason;
    int error;  // errno for SystemError and PlaceholderNotRemoved, else 0
    UndoMatch match;
};

struct UndoReport {
    std::vector<UndoResult> results;  // in the order the entries were handled
    std::size_t totals[5] = {0, 0, 0, 0, 0};
    int directoryError = 0;  // errno when the journal's directory cannot be opened
    // The journal undone, which names each result's folder (Journal::PathOf). An entry whose
    // folder cannot be reached is not restored (SystemError).
    const Journal* journal = nullptr;
    // The run's volume or the directory's has no identity (FUSE file systems): files are known
    // again only by size and modification time, and a volume like it cannot be told apart.
    bool volumeUnknown = false;

    std::size_t count(UndoOutcome outcome) const {
        return totals[static_cast<std::size_t>(outcome)];
    }
};

// Handles the journal's entries last first, so that names freed by later renames are back
// before earlier ones need them. Only renames the run made are undone: one the journal of a run
// that ended does not mark as made is no news, unless the names show it was made all the same
// (its answer lost on a share that dropped). An entry is renamed back only when the same file
// bears its new name and no entry bears its old name; an entry found under its old name already
// counts as in place, so undoing twice changes nothing the second time. The same file is the one
// with the recorded device and inode on the same volume or, since those change when a volume is
// mounted again and FUSE file systems keep none, the one with the recorded size and modification
// time; on another volume nothing is undone. Where the run reserved the new name with a
// placeholder, the names decide: while the old name is there the rename over the placeholder
// never happened, and an empty placeholder still the run's own is removed; once the old name is
// gone, what bears the new name is the renamed entry.
// Where the file system suggests it (FileSystem::CallsWorthKeepingInFlight), or `callsInFlight`
// asks for more than one, a folder's entries whose names no other of its entries bears are
// handled several at once; the others one at a time, in their turn.
UndoReport UndoJournal(FileSystem& fs, const Journal& journal, std::size_t callsInFlight = 0);

}  // namespace kestrava
