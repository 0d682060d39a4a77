// The rename run over a folder and every folder below it (see WalkTree for which are entered):
// each folder's entries are handled exactly as a one-folder run handles them, a folder after all
// of its subfolders, so that a subfolder's own name is cleaned (with the masks that accept it)
// only once its contents are done. One folder's names are held at a time.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "run/run_choices.h"
#include "run/run_observer.h"
#include "run/run_report.h"
#include "tags/tag_source.h"

namespace kestrava {

// A tree run's choices: those of every folder's run, and what is the tree's own.
struct TreeRunChoices {
    // The choices every folder's run makes; its `tags` and `leftOut` are replaced per folder by
    // the two below.
    RunChoices run;
    // Entries to leave alone, by the path of their folder relative to the chosen one.
    std::map<std::string, std::vector<std::string>, std::less<>> leftOutByFolder;
    // The tags of the entries of the folder open as `handle` in the walked file system, asked
    // for only where the naming reads tags (ReadsTags); no tags are read when unset.
    std::function<std::unique_ptr<TagSource>(int handle)> tagsOf;
    // Each folder's run goes over an in-memory copy of its names (MemoryFileSystem), the walk
    // over the real folders: a preview that holds one folder's names at a time, or, where calls
    // are slow (a share), as many folders' as calls go in flight, read at once and told in the
    // walk's order. Only the entries the masks accept are read; the others only take their names.
    bool preview = false;
    // The progress maximum, when counted beforehand (CountTree); else it grows as the run meets
    // folders.
    std::size_t expectedEntries = 0;
};

// What a tree run did, in sum; each folder's entries went to the observer's FolderDone.
struct TreeReport {
    std::array<std::size_t, kOutcomeCount> totals{};  // by Outcome
    std::size_t folders = 0;                          // folders whose entries were run
    std::size_t foldersSkipped = 0;                   // mount points and folders met before
    // Hidden folders and symlinks to folders are told to the observer, and counted nowhere.
    std::size_t foldersUnreadable = 0;
    // Why the chosen folder could not be opened or read, else 0; one folder's mask that could
    // not be read is counted among the unreadable folders.
    int directoryError = 0;
    bool stopped = false;

    std::size_t count(Outcome outcome) const { return totals[static_cast<std::size_t>(outcome)]; }
    std::size_t renamed() const { return count(Outcome::Renamed); }
    std::size_t alreadyClean() const { return count(Outcome::AlreadyClean); }
    std::size_t notRenamed() const { return count(Outcome::NotRenamed); }
    std::size_t leftOut() const { return count(Outcome::LeftOut); }
    std::size_t notReached() const { return count(Outcome::NotReached); }
    std::size_t mayBeRefused() const { return count(Outcome::MayBeRefused); }
    // Every folder could be read, the run went to its end, and every entry met was renamed,
    // already clean or left out by choice (a preview: none may be refused either).
    bool succeeded() const {
        return directoryError == 0 && foldersUnreadable == 0 && notRenamed() == 0 &&
               mayBeRefused() == 0 && !stopped;
    }
};

// The run over the tree under `root`, through `fs`. The observer hears each folder
// (FolderEntered, then its run's calls, then FolderDone, or FolderSkipped), its progress over
// the whole tree, and RunEnded once. Once it asks for a stop, the run ends after the entry at
// hand and enters no further folder.
TreeReport RenameTree(FileSystem& fs, const std::string& root,
                      std::span<const std::string_view> masks, const TreeRunChoices& choices,
                      RunObserver& observer);

// A stopped run never meets the entries of the folders it did not enter: where the tree's
// entries were counted (`expectedEntries`, 0: not counted), those the report does not hold are
// added to the entries not reached, so that its totals add up to the tree.
void CountUnreachedEntries(TreeReport& report, std::size_t expectedEntries);

struct TreeCount {
    std::size_t entries = 0;         // entries the masks accept, over every folder read
    std::size_t folders = 0;         // folders read, the chosen one included
    std::size_t foldersSkipped = 0;  // as in TreeReport
    std::size_t foldersUnreadable = 0;
    int directoryError = 0;  // the chosen folder could not be read: nothing was counted
    bool stopped = false;
};

// Counts what RenameTree would meet, with one read of each folder. `stopRequested`, when set,
// is asked before each folder (a window counts on another thread and may go elsewhere); the
// count then ends there. `skipped`, when set, hears each folder left out. On a share folders
// are read several at once, `callsInFlight` as in RunChoices.
TreeCount CountTree(FileSystem& fs, const std::string& root,
                    std::span<const std::string_view> masks,
                    const std::function<bool()>& stopRequested = {},
                    const std::function<void(std::string_view path, FolderProblem problem,
                                             int error)>& skipped = {},
                    std::size_t callsInFlight = 0);

}  // namespace kestrava
