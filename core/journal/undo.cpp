#include "journal/undo.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "naming/case_folding.h"
#include "platform/folder_stack.h"
#include "platform/no_replace_rename.h"
#include "run/calls_in_flight.h"
#include "run/folders_in_flight.h"
#include "run/independent_renames.h"

namespace kestrava {
namespace {

// Both the journal and the disk know the volume, and they differ: whatever bears the names now is
// not what the run renamed, however alike.
bool OnAnotherVolume(const JournalEntry& entry, std::uint64_t volume) {
    return entry.stamped && entry.volume != 0 && volume != 0 && entry.volume != volume;
}

// Whether another inode number surely means another file: the entry is on the device and the
// volume the run saw, which keeps its inode numbers. An old journal knows nothing better than
// the device. Remounts (another device number) and FUSE file systems (no volume identity: one
// volume cannot be told from another, and some number their inodes afresh) are where it cannot.
bool InodesCanBeTrusted(const FileIdentity& found, const JournalEntry& entry,
                        std::uint64_t volume) {
    return found.device == entry.identity.device &&
           (!entry.stamped || (entry.volume != 0 && entry.volume == volume));
}

bool SameDeviceAndInode(const FileIdentity& found, const JournalEntry& entry,
                        std::uint64_t volume) {
    // A zero inode: the entry could not be read when the journal was written; nothing matches.
    return entry.identity.inode != 0 && InodesCanBeTrusted(found, entry, volume) &&
           found.inode == entry.identity.inode;
}

// Where inode numbers cannot be trusted: the size and the modification time to the nanosecond
// agree.
bool SameSizeAndTime(const FileIdentity& found, const JournalEntry& entry, std::uint64_t volume) {
    const FileIdentity& recorded = entry.identity;
    // Only a placeholder's line records its kind.
    const bool sameKind =
        entry.record == JournalRecord::Rename || found.is_directory == recorded.is_directory;
    return entry.stamped && recorded.inode != 0 && !InodesCanBeTrusted(found, entry, volume) &&
           sameKind && found.size == recorded.size && found.modified_ns == recorded.modified_ns;
}

UndoMatch Matching(const FileIdentity& found, const JournalEntry& entry, std::uint64_t volume) {
    if (SameDeviceAndInode(found, entry, volume)) {
        return UndoMatch::SameDeviceAndInode;
    }
    return SameSizeAndTime(found, entry, volume) ? UndoMatch::SameSizeAndTime : UndoMatch::None;
}

class Undoer {
public:
    // `ways`: what the journal's volume refuses, learned once for all its folders.
    Undoer(FileSystem& fs, const Journal& journal, RenameWays& ways)
        : fs_(fs), announcementsSawFreeNames_(journal.version >= 5), ways_(ways) {}

    // From now on the entries are in the folder open as `handle`, on `volume`.
    void In(int handle, std::uint64_t volume) {
        handle_ = handle;
        volume_ = volume;
    }

    // Returns false when there was nothing to report: the run did not make this rename.
    bool Rename(const JournalEntry& entry, UndoResult& result) {
        if (entry.made == RenameMade::NotMade) {
            return MadeAfterAll(entry, result);
        }
        result = RenameMadeBack(entry);
        return true;
    }

    // Returns false when there was nothing to report.
    bool RemovePlaceholder(const JournalEntry& entry, UndoResult& result) {
        // Renamed over, or on another volume: no placeholder of the run's is there.
        if (entry.made == RenameMade::Made || entry.oldName.empty() ||
            OnAnotherVolume(entry, volume_)) {
            return false;
        }
        FileIdentity found;
        if (fs_.Stat(handle_, entry.newName.c_str(), found) != 0 ||
            (entry.stamped && found.is_directory != entry.identity.is_directory) ||
            (!found.is_directory && found.size != 0)) {
            return false;
        }
        // Once the old name is gone, the entry under the new name is the renamed one (a FUSE
        // file system may give it the placeholder's time and number); while the old name is
        // there, the rename over the placeholder never happened.
        FileIdentity atOld;
        if (fs_.Stat(handle_, entry.oldName.c_str(), atOld) != 0) {
            return false;
        }
        // Only announced: the run was cut short before it recorded the placeholder, or was told
        // it could not be made (whose answer may have been lost). From version 5 on, a name is
        // announced only once seen free, so the empty entry there is the run's; before, the
        // name may have been taken by another program's.
        UndoMatch match = UndoMatch::None;
        if (entry.announcedLast || entry.givenUp) {
            if (!announcementsSawFreeNames_) {
                result =
                    Result(entry, UndoOutcome::PlaceholderNotRemoved, UndoReason::CannotTell, 0);
                return true;
            }
        } else if ((match = Matching(found, entry, volume_)) == UndoMatch::None) {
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

    UndoResult RenameMadeBack(const JournalEntry& entry) {
        if (OnAnotherVolume(entry, volume_)) {
            return Result(entry, UndoOutcome::NotRestored, UndoReason::AnotherVolume, 0);
        }
        FileIdentity atNew;
        const int newError = fs_.Stat(handle_, entry.newName.c_str(), atNew);
        if (newError != 0 && newError != ENOENT) {
            return Result(entry, UndoOutcome::NotRestored, UndoReason::SystemError, newError);
        }
        FileIdentity atOld;
        const int oldError = fs_.Stat(handle_, entry.oldName.c_str(), atOld);
        const bool newTaken = newError == 0;
        const bool oldTaken = oldError == 0;
        const UndoMatch newMatch = newTaken ? Matching(atNew, entry, volume_) : UndoMatch::None;
        const UndoMatch oldMatch = oldTaken ? Matching(atOld, entry, volume_) : UndoMatch::None;

        if (newMatch != UndoMatch::None && oldTaken && BothNamesOfOneFile(entry, atNew, atOld)) {
            return RemoveSecondName(entry);
        }
        if (entry.linking && newTaken && oldTaken && CanBeTwoLinks(entry, atNew, atOld)) {
            // Where each name has a number of its own (sshfs), the journal tells that the run
            // made the new name a second one and was cut short before the old went.
            if (entry.linked && AlikeBySizeAndTime(atNew, atOld)) {
                return RemoveSecondName(entry);
            }
            if (!entry.linked && newMatch != UndoMatch::None &&
                !InodesCanBeTrusted(atNew, entry, volume_)) {
                return Result(entry, UndoOutcome::NotRestored, UndoReason::PerhapsBothNames, 0);
            }
        }
        if (newMatch == UndoMatch::SameDeviceAndInode) {
            return RenameBack(entry, newMatch);
        }
        // The old name first: a rename the run was refused leaves the file there, and another
        // file of the same size and time may bear the new name.
        if (oldMatch != UndoMatch::None) {
            return Result(entry, UndoOutcome::AlreadyInPlace, UndoReason::None, 0, oldMatch);
        }
        if (newMatch != UndoMatch::None) {
            return RenameBack(entry, newMatch);
        }
        // The run made the new name its own with a placeholder, and the old name is gone: the
        // rename over the placeholder happened, whatever time or number the file bears now.
        if (newTaken && !oldTaken && entry.reserved) {
            return RenameBack(entry, UndoMatch::ReservedName);
        }
        if (newTaken) {
            return Result(entry, UndoOutcome::NotRestored,
                          InodesCanBeTrusted(atNew, entry, volume_) ? UndoReason::NewNameTaken
                                                                    : UndoReason::CannotTell,
                          0);
        }
        if (oldTaken && !InodesCanBeTrusted(atOld, entry, volume_)) {
            return Result(entry, UndoOutcome::AlreadyInPlace, UndoReason::None, 0,
                          UndoMatch::OldNameOnly);
        }
        return Result(entry, UndoOutcome::NotRestored, UndoReason::NoLongerThere, 0);
    }

    // A rename the run was told failed may have been made all the same, its answer lost (a
    // share that dropped; the fallbacks are the shares' ways). A link asked for may have left
    // the file under both names, or under the new one alone; a rename over the run's own
    // placeholder made leaves the old name free and the new one on the entry. A rename with no
    // fallback step is the run's no more: another program (another run) may have made it.
    bool MadeAfterAll(const JournalEntry& entry, UndoResult& result) {
        // A link refused by the file system is followed by a placeholder: both are looked at.
        if (entry.linking && NotMadeLinkLeftItsMark(entry, result)) {
            return true;
        }
        FileIdentity atNew;
        FileIdentity atOld;
        if (!entry.reserved || OnAnotherVolume(entry, volume_) ||
            fs_.Stat(handle_, entry.newName.c_str(), atNew) != 0 ||
            fs_.Stat(handle_, entry.oldName.c_str(), atOld) != ENOENT) {
            return false;
        }
        // The entry renamed, known by what the journal recorded of it, or a file with contents,
        // which no placeholder has. An empty entry that is not known may be the placeholder left
        // behind while another program took the old name away: never given the old name.
        const bool renamed = Matching(atNew, entry, volume_) != UndoMatch::None ||
                             (!atNew.is_directory && atNew.size != 0);
        result = renamed ? RenameMadeBack(entry)
                         : Result(entry, UndoOutcome::NotRestored, UndoReason::CannotTell, 0);
        return true;
    }

    // A rename the run did not make, whose link was asked for. Once the journal says the link
    // was made, the new name is undone as for a rename made. Else, where both names are still
    // there and the new one is the file's second name, it goes; where that cannot be told, the
    // entry is named. Nothing to report where the new name is free or bears another file.
    bool NotMadeLinkLeftItsMark(const JournalEntry& entry, UndoResult& result) {
        FileIdentity atNew;
        if (OnAnotherVolume(entry, volume_) ||
            fs_.Stat(handle_, entry.newName.c_str(), atNew) != 0) {
            return false;
        }
        if (entry.linked) {
            result = RenameMadeBack(entry);
            return true;
        }
        FileIdentity atOld;
        if (fs_.Stat(handle_, entry.oldName.c_str(), atOld) != 0 ||
            !CanBeTwoLinks(entry, atNew, atOld)) {
            return false;
        }
        if (BothNamesOfOneFile(entry, atNew, atOld)) {
            result = RemoveSecondName(entry);
            return true;
        }
        if (Matching(atNew, entry, volume_) == UndoMatch::None ||
            InodesCanBeTrusted(atNew, entry, volume_)) {
            return false;
        }
        result = Result(entry, UndoOutcome::NotRestored, UndoReason::PerhapsBothNames, 0);
        return true;
    }

    // Two names of one file: a link made and the old name not yet removed. Names that differ only
    // in letter case may be one name in a directory that ignores case, never two links.
    static bool BothNamesOfOneFile(const JournalEntry& entry, const FileIdentity& atNew,
                                   const FileIdentity& atOld) {
        return atNew == atOld && CanBeTwoLinks(entry, atNew, atOld);
    }
    // Two files (never folders, which have no links) under names that cannot be one name.
    static bool CanBeTwoLinks(const JournalEntry& entry, const FileIdentity& atNew,
                              const FileIdentity& atOld) {
        return !atNew.is_directory && !atOld.is_directory &&
               FoldedCase(entry.oldName) != FoldedCase(entry.newName);
    }
    static bool AlikeBySizeAndTime(const FileIdentity& a, const FileIdentity& b) {
        return a.size == b.size && a.modified_ns == b.modified_ns;
    }

    UndoResult RemoveSecondName(const JournalEntry& entry) {
        const int error = fs_.Unlink(handle_, entry.newName.c_str());
        if (error != 0) {
            return Result(entry, UndoOutcome::NotRestored, UndoReason::SystemError, error);
        }
        return Result(entry, UndoOutcome::Restored, UndoReason::None, 0, UndoMatch::SecondName);
    }

    UndoResult RenameBack(const JournalEntry& entry, UndoMatch match) {
        const int error = RenameWithoutReplacing(fs_, handle_, entry.newName.c_str(),
                                                 entry.oldName.c_str(), nullptr, &ways_);
        if (error == 0) {
            return Result(entry, UndoOutcome::Restored, UndoReason::None, 0, match);
        }
        if (error == EEXIST) {
            return Result(entry, UndoOutcome::NotRestored, UndoReason::OldNameTaken, 0, match);
        }
        return Result(entry, UndoOutcome::NotRestored, UndoReason::SystemError, error, match);
    }

    FileSystem& fs_;
    bool announcementsSawFreeNames_;
    int handle_ = -1;
    std::uint64_t volume_ = 0;
    RenameWays& ways_;

public:
    bool Settled() const { return ways_.settled.load(); }
};

std::uint64_t VolumeOf(FileSystem& fs, int handle) {
    std::uint64_t volume = 0;
    return fs.VolumeIdentity(handle, volume) == 0 ? volume : 0;
}

// Handles one folder's entries, in the order given: several at once where `inFlight` says so,
// the entries whose names another of them bears one at a time, in their turn. Each result is
// the entry's, empty where there was nothing to report.
std::vector<std::optional<UndoResult>> UndoFolder(Undoer& undoer,
                                                  std::span<const JournalEntry* const> entries,
                                                  std::size_t inFlight) {
    std::vector<std::optional<UndoResult>> results(entries.size());
    const auto undoOne = [&](std::size_t i) {
        const JournalEntry& entry = *entries[i];
        UndoResult result{};
        const bool news = entry.record == JournalRecord::Placeholder
                              ? undoer.RemovePlaceholder(entry, result)
                              : undoer.Rename(entry, result);
        if (news) {
            results[i] = result;
        }
    };
    if (inFlight <= 1 || entries.size() <= 1) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            undoOne(i);
        }
        return results;
    }
    // A placeholder bears its rename's new name: the two are never handled at once.
    std::vector<PlannedRename> renames;
    renames.reserve(entries.size());
    for (const JournalEntry* entry : entries) {
        renames.push_back({entry->newName, entry->oldName});
    }
    const std::vector<bool> independent = IndependentRenames(renames);
    CallsInFlight calls(inFlight);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool alone = !independent[i] || !undoer.Settled();
        if (alone) {
            calls.Wait();
        }
        calls.Run([&, i] { undoOne(i); });
        if (alone) {
            calls.Wait();
        }
    }
    calls.Wait();
    return results;
}

// A run of a folder's entries in the journal, taken last first.
struct FolderBlock {
    std::size_t folder;
    std::vector<const JournalEntry*> entries;
};

bool OnOnePath(std::string_view a, std::string_view b) {
    return a == b || IsBelowFolder(a, b) || IsBelowFolder(b, a);
}

// The journal's entries last first, a folder's entries at a time. Folders that ran at once
// wrote their lines in turns: a folder's earlier lines join its block past the blocks of the
// folders beside it, never past one above or below it (their renames wait for each other).
std::vector<FolderBlock> BlocksOf(const Journal& journal) {
    std::vector<FolderBlock> blocks;
    std::vector<std::string> paths;                     // each block's folder
    std::unordered_map<std::size_t, std::size_t> last;  // a folder's latest block
    std::size_t current = 0;
    for (auto entry = journal.entries.rbegin(); entry != journal.entries.rend(); ++entry) {
        if (blocks.empty() || blocks[current].folder != entry->folder) {
            current = blocks.size();
            const auto found = last.find(entry->folder);
            if (found != last.end()) {
                const std::string& path = paths[found->second];
                const bool beside = std::none_of(
                    paths.begin() + static_cast<std::ptrdiff_t>(found->second) + 1, paths.end(),
                    [&](const std::string& between) { return OnOnePath(between, path); });
                if (beside) {
                    current = found->second;
                }
            }
            if (current == blocks.size()) {
                blocks.push_back({entry->folder, {}});
                paths.push_back(journal.PathOf(entry->folder));
            }
            last[entry->folder] = current;
        }
        blocks[current].entries.push_back(&*entry);
    }
    return blocks;
}

// What the undo of a block reports where its folder cannot be reached: each rename made is not
// restored (its placeholders cannot be there to remove either).
std::vector<UndoResult> Unreached(const FolderBlock& block, int error) {
    std::vector<UndoResult> results;
    for (const JournalEntry* met : block.entries) {
        if (met->record == JournalRecord::Rename && met->made != RenameMade::NotMade) {
            results.push_back(
                {met, UndoOutcome::NotRestored, UndoReason::SystemError, error, UndoMatch::None});
        }
    }
    return results;
}

std::vector<UndoResult> Reported(const std::vector<std::optional<UndoResult>>& results) {
    std::vector<UndoResult> reported;
    for (const std::optional<UndoResult>& result : results) {
        if (result) {
            reported.push_back(*result);
        }
    }
    return reported;
}

// The undo with several folders at once: each block waits for those before it on its folder's
// path (they put back the names that lead to it), and then goes on its own handle.
std::vector<std::vector<UndoResult>> UndoFoldersInFlight(FileSystem& fs, const Journal& journal,
                                                         const std::vector<FolderBlock>& blocks,
                                                         std::size_t inFlight) {
    std::vector<std::vector<UndoResult>> results(blocks.size());
    RenameWays ways;
    FoldersInFlight running;
    CallsInFlight folders(inFlight);
    const std::size_t entriesInFlight = std::min(inFlight, kEntriesInFlightPerFolder);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // The folders on its path were renamed back by the blocks before it.
        std::string path = journal.PathOf(blocks[b].folder);
        running.Enter(path, true);
        folders.Run([&, b, path = std::move(path)] {
            struct Done {
                FoldersInFlight& running;
                const std::string& path;
                ~Done() { running.Leave(path); }
            } done{running, path};
            FolderStack stack(fs);
            int error = stack.OpenRoot(journal.directory);
            if (error == 0) {
                error = stack.MoveTo(path);
            }
            if (error != 0) {
                results[b] = Unreached(blocks[b], error);
                return;
            }
            Undoer undoer(fs, journal, ways);
            undoer.In(stack.handle(), VolumeOf(fs, stack.handle()));
            results[b] = Reported(UndoFolder(undoer, blocks[b].entries, entriesInFlight));
        });
    }
    folders.Wait();
    return results;
}

}  // namespace

UndoReport UndoJournal(FileSystem& fs, const Journal& journal, std::size_t callsInFlight) {
    UndoReport report;
    report.journal = &journal;
    FolderStack folders(fs);
    if (const int error = folders.OpenRoot(journal.directory); error != 0) {
        report.directoryError = error;
        return report;
    }
    std::uint64_t volume = VolumeOf(fs, folders.handle());
    report.volumeUnknown =
        volume == 0 ||
        std::any_of(journal.entries.begin(), journal.entries.end(),
                    [](const JournalEntry& entry) { return entry.stamped && entry.volume == 0; });
    report.results.reserve(journal.entries.size());
    const auto add = [&](const std::vector<UndoResult>& results) {
        for (const UndoResult& result : results) {
            report.results.push_back(result);
            ++report.totals[static_cast<std::size_t>(result.outcome)];
        }
    };
    // A tree's folders, deepest renames last in the journal, so first here.
    const std::vector<FolderBlock> blocks = BlocksOf(journal);
    const std::size_t inFlight =
        callsInFlight != 0 ? callsInFlight : fs.CallsWorthKeepingInFlight(folders.handle());
    if (inFlight > 1 && blocks.size() > 1) {
        for (const std::vector<UndoResult>& results :
             UndoFoldersInFlight(fs, journal, blocks, inFlight)) {
            add(results);
        }
        return report;
    }
    RenameWays ways;
    Undoer undoer(fs, journal, ways);
    std::size_t current = 0;  // the folder open, at first the directory
    int folderError = 0;      // why `current` cannot be reached
    for (const FolderBlock& block : blocks) {
        if (block.folder != current) {
            current = block.folder;
            folderError = folders.MoveTo(journal.PathOf(block.folder));
        }
        if (folderError != 0) {
            add(Unreached(block, folderError));
            continue;
        }
        volume = VolumeOf(fs, folders.handle());
        undoer.In(folders.handle(), volume);
        add(Reported(UndoFolder(undoer, block.entries, inFlight)));
    }
    return report;
}

}  // namespace kestrava
