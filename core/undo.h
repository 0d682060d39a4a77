// Putting back the names a journal records, without ever replacing or losing an entry.
#pragma once

#include <cstdint>
#include <vector>

#include "file_system.h"
#include "journal.h"

namespace kestrava {

enum class UndoOutcome : std::uint8_t {
    Restored,
    AlreadyInPlace,
    NotRestored,
    PlaceholderRemoved,     // an empty placeholder the run had reserved is gone again
    PlaceholderNotRemoved,  // it is still ours and empty, but could not be removed (`error`)
};

enum class UndoReason : std::uint8_t {
    None,
    OldNameTaken,   // another entry bears the old name
    NewNameTaken,   // another file bears the new name now
    CannotTell,     // an entry bears the new name, but the device, inode, size or time
                    // changed: whether it is the same file cannot be told
    NoLongerThere,  // the file is under neither name
    SystemError,    // see `error`
};

// How the file was known again.
enum class UndoMatch : std::uint8_t {
    None,
    SameDeviceAndInode,
    SameSizeAndTime,  // device or inode changed (a remount); size, modification time to the
                      // nanosecond and the volume, where both journal and disk know it, agree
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

    std::size_t count(UndoOutcome outcome) const {
        return totals[static_cast<std::size_t>(outcome)];
    }
};

// Handles the journal's entries last first, so that names freed by later renames are back
// before earlier ones need them. An entry is renamed back only when the same file bears its new
// name and no entry bears its old name; an entry found under its old name already counts as in
// place, so undoing twice changes nothing the second time. The same file is the one with the
// recorded device and inode or, since those change when a volume is mounted again, the one with
// the recorded size and modification time on the same volume. A placeholder is removed only
// while it is still the run's own and empty; one that is gone, or was renamed over, is no news.
UndoReport UndoJournal(FileSystem& fs, const Journal& journal);

}  // namespace kestrava
