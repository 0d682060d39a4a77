// Putting back the names a journal records, without ever replacing or losing an entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file_system.h"
#include "journal.h"

namespace kestrava::cli {

enum class UndoOutcome : std::uint8_t { Restored, AlreadyInPlace, NotRestored };

struct UndoResult {
    const JournalEntry* entry;
    UndoOutcome outcome;
    std::string reason;  // why it was not restored; empty otherwise
};

struct UndoReport {
    std::vector<UndoResult> results;  // in the order the entries were handled
    std::size_t totals[3] = {0, 0, 0};
    int directoryError = 0;  // errno when the journal's directory cannot be opened
};

// Handles the journal's entries last first, so that names freed by later renames are back
// before earlier ones need them. An entry is renamed back only when the very same file (device
// and inode) bears its new name and no entry bears its old name; an entry found under its old
// name already counts as in place, so undoing twice changes nothing the second time.
UndoReport UndoJournal(FileSystem& fs, const Journal& journal);

}  // namespace kestrava::cli
