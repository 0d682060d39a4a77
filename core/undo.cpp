#include "undo.h"

#include <cerrno>

#include "no_replace_rename.h"

namespace kestrava {
namespace {

bool SameDeviceAndInode(const FileIdentity& found, const FileIdentity& recorded) {
    // A zero inode: the entry could not be read when the journal was written; nothing matches.
    return recorded.inode != 0 && found.device == recorded.device && found.inode == recorded.inode;
}

// Whether another inode number surely means another file: the entry is on the device and the
// volume the run saw, which keeps its inode numbers. An old journal knows nothing better than
// the device. Remounts (another device number) and FUSE file systems that number their inodes
// afresh (no volume identity) are where it cannot.
bool InodesCanBeTrusted(const FileIdentity& found, const JournalEntry& entry,
                        std::uint64_t volume) {
    return found.device == entry.identity.device &&
           (!entry.stamped || (entry.volume != 0 && entry.volume == volume));
}

// Where inode numbers cannot be trusted: the size and the modification time to the nanosecond
// agree, on the same volume where both the journal and the disk know it.
bool SameSizeAndTime(const FileIdentity& found, const JournalEntry& entry, std::uint64_t volume) {
    const FileIdentity& recorded = entry.identity;
    return entry.stamped && recorded.inode != 0 && !InodesCanBeTrusted(found, entry, volume) &&
           (entry.volume == 0 || volume == 0 || entry.volume == volume) &&
           found.is_directory == recorded.is_directory && found.size == recorded.size &&
           found.modified_ns == recorded.modified_ns;
}

class Undoer {
public:
    Undoer(FileSystem& fs, int handle, std::uint64_t volume)
        : fs_(fs), handle_(handle), volume_(volume) {}

    UndoResult Rename(const JournalEntry& entry) {
        FileIdentity atNew;
        const int newError = fs_.Stat(handle_, entry.newName.c_str(), atNew);
        if (newError != 0 && newError != ENOENT) {
            return Result(entry, UndoOutcome::NotRestored, UndoReason::SystemError, newError);
        }
        FileIdentity atOld;
        const int oldError = fs_.Stat(handle_, entry.oldName.c_str(), atOld);
        const bool newTaken = newError == 0;
        const bool oldTaken = oldError == 0;

        if (newTaken && SameDeviceAndInode(atNew, entry.identity)) {
            return RenameBack(entry, UndoMatch::SameDeviceAndInode);
        }
        if (oldTaken && SameDeviceAndInode(atOld, entry.identity)) {
            return Result(entry, UndoOutcome::AlreadyInPlace, UndoReason::None, 0,
                          UndoMatch::SameDeviceAndInode);
        }
        // The old name first: a rename the run was refused leaves the file there, and another
        // file of the same size and time may bear the new name.
        if (oldTaken && SameSizeAndTime(atOld, entry, volume_)) {
            return Result(entry, UndoOutcome::AlreadyInPlace, UndoReason::None, 0,
                          UndoMatch::SameSizeAndTime);
        }
        if (newTaken && SameSizeAndTime(atNew, entry, volume_)) {
            return RenameBack(entry, UndoMatch::SameSizeAndTime);
        }
        if (newTaken) {
            return Result(entry, UndoOutcome::NotRestored,
                          InodesCanBeTrusted(atNew, entry, volume_) ? UndoReason::NewNameTaken
                                                                    : UndoReason::CannotTell,
                          0);
        }
        if (oldTaken && !InodesCanBeTrusted(atOld, entry, volume_)) {
            return Result(entry, UndoOutcome::NotRestored, UndoReason::CannotTell, 0);
        }
        return Result(entry, UndoOutcome::NotRestored, UndoReason::NoLongerThere, 0);
    }

    // Returns false when there was nothing to report.
    bool RemovePlaceholder(const JournalEntry& entry, UndoResult& result) {
        FileIdentity found;
        if (fs_.Stat(handle_, entry.newName.c_str(), found) != 0 ||
            found.is_directory != entry.identity.is_directory ||
            (!found.is_directory && found.size != 0)) {
            return false;
        }
        const UndoMatch match =
            SameDeviceAndInode(found, entry.identity)
                ? UndoMatch::SameDeviceAndInode
                : (SameSizeAndTime(found, entry, volume_) ? UndoMatch::SameSizeAndTime
                                                          : UndoMatch::None);
        if (match == UndoMatch::None) {
            return false;
        }
        const char* name = entry.newName.c_str();
        const int error =
            found.is_directory ? fs_.RemoveDirectory(handle_, name) : fs_.Unlink(handle_, name);
        if (error == ENOENT || error == ENOTEMPTY) {
            return false;  // gone meanwhile, or no longer empty: not ours to remove
        }
        result = Result(
            entry,
            error == 0 ? UndoOutcome::PlaceholderRemoved : UndoOutcome::PlaceholderNotRemoved,
            error == 0 ? UndoReason::None : UndoReason::SystemError, error, match);
        return true;
    }

private:
    static UndoResult Result(const JournalEntry& entry, UndoOutcome outcome, UndoReason reason,
                             int error, UndoMatch match = UndoMatch::None) {
        return {&entry, outcome, reason, error, match};
    }

    UndoResult RenameBack(const JournalEntry& entry, UndoMatch match) {
        const int error =
            RenameWithoutReplacing(fs_, handle_, entry.newName.c_str(), entry.oldName.c_str());
        if (error == 0) {
            return Result(entry, UndoOutcome::Restored, UndoReason::None, 0, match);
        }
        if (error == EEXIST) {
            return Result(entry, UndoOutcome::NotRestored, UndoReason::OldNameTaken, 0, match);
        }
        return Result(entry, UndoOutcome::NotRestored, UndoReason::SystemError, error, match);
    }

    FileSystem& fs_;
    int handle_;
    std::uint64_t volume_;
};

}  // namespace

UndoReport UndoJournal(FileSystem& fs, const Journal& journal) {
    UndoReport report;
    int handle = -1;
    if (const int error = fs.OpenDirectory(journal.directory, handle); error != 0) {
        report.directoryError = error;
        return report;
    }
    std::uint64_t volume = 0;
    if (fs.VolumeIdentity(handle, volume) != 0) {
        volume = 0;
    }
    Undoer undoer(fs, handle, volume);
    report.results.reserve(journal.entries.size());
    for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
        UndoResult result{};
        if (entry->record == JournalRecord::Placeholder) {
            if (!undoer.RemovePlaceholder(*entry, result)) {
                continue;
            }
        } else {
            result = undoer.Rename(*entry);
        }
        report.results.push_back(result);
        ++report.totals[static_cast<std::size_t>(result.outcome)];
    }
    fs.CloseDirectory(handle);
    return report;
}

}  // namespace kestrava
