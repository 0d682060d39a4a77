/*
 * Walks a journal backwards and tries to give each recorded file its old name, through one
 * directory handle. For each entry the file system is asked what bears the new name and, if need
 * be, the old one, and the answers pick the outcome. An entry that fails is recorded with its
 * reason and the walk goes on.
 */
#include "undo.h"

#include <cerrno>
#include <cstring>

#include "no_replace_rename.h"

namespace kestrava::cli {
namespace {

bool IsSameFile(const FileIdentity& found, const JournalEntry& entry) {
    // An entry recorded with inode 0 matches nothing, so it ends as NotRestored whatever bears its
    // names.
    return entry.inode != 0 && found.device == entry.device && found.inode == entry.inode;
}

UndoResult UndoOne(FileSystem& fs, int handle, const JournalEntry& entry) {
    FileIdentity found;
    const int newError = fs.Stat(handle, entry.newName.c_str(), found);
    if (newError == 0 && IsSameFile(found, entry)) {
        const int error =
            RenameWithoutReplacing(fs, handle, entry.newName.c_str(), entry.oldName.c_str());
        if (error == 0) {
            return {&entry, UndoOutcome::Restored, {}};
        }
        if (error == EEXIST) {
            return {&entry, UndoOutcome::NotRestored, "another entry bears the old name"};
        }
        return {&entry, UndoOutcome::NotRestored, std::strerror(error)};
    }
    // ENOENT still leaves the old name to try; another error does not tell what bears the new
    // name, so the entry ends here.
    if (newError != 0 && newError != ENOENT) {
        return {&entry, UndoOutcome::NotRestored, std::strerror(newError)};
    }
    if (fs.Stat(handle, entry.oldName.c_str(), found) == 0 && IsSameFile(found, entry)) {
        return {&entry, UndoOutcome::AlreadyInPlace, {}};
    }
    if (newError == 0) {
        return {&entry, UndoOutcome::NotRestored, "another file bears the new name now"};
    }
    return {&entry, UndoOutcome::NotRestored, "it is no longer under either name"};
}

}  // namespace

UndoReport UndoJournal(FileSystem& fs, const Journal& journal) {
    UndoReport report;
    int handle = -1;
    if (const int error = fs.OpenDirectory(journal.directory, handle); error != 0) {
        report.directoryError = error;
        return report;
    }
    report.results.reserve(journal.entries.size());
    for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
        // Each result points into the journal's entries, so the journal has to outlive the report.
        report.results.push_back(UndoOne(fs, handle, *entry));
        ++report.totals[static_cast<std::size_t>(report.results.back().outcome)];
    }
    fs.CloseDirectory(handle);
    return report;
}

}  // namespace kestrava::cli
