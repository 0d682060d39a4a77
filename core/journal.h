// The undo journal: the renames a run is about to make, on disk before the first of them, so
// that a run that is killed or loses power half way can still be undone.
//
// A text file, one record a line, names as the hex of their exact bytes:
//   kestrava-journal 4
//   directory <absolute directory path, hex>
//   folder <up> <path, hex>             the lines after it are about the entries of this folder:
//                                       <up> folders up from the folder of the lines before it
//                                       (at first the directory itself), then down the path
//                                       (names joined by '/'; empty: none), so that a deep tree
//                                       costs each line only what changed
//   <device> <inode> <size> <mtime ns> <volume, hex> <old name, hex> <new name, hex>
//                                       a planned rename; an entry that had vanished by the time
//                                       its line was written has none
//   reserving <name, hex>               the last resort is about to reserve the new name of the
//                                       rename before it with an empty entry
//   placeholder <device> <inode> <size> <mtime ns> <volume, hex> <d|f> <name, hex>
//                                       that empty entry, as created
//   done <n>                            the n-th rename line (from 0) was made; written with the
//                                       next line that is flushed, so a kill may lose the last few
//   end                                 the run ended: a rename without its "done" was not made
// Only "reserving" and "placeholder" are flushed on their own, before the name is taken and before
// anything is renamed onto it; the rename lines of a batch before its first rename.
// A folder's lines name its subfolders as they were when the line was written; a run over a tree
// renames a folder only after everything below it, so no later line names a folder by a new name.
// Version 3 journals lack "folder"; version 2 journals also lack "reserving", "done" and "end";
// version 1 journals, whose rename lines hold only "<device> <inode> <old> <new>", also lack
// "placeholder". All still read.
// Lines are only ever appended, so a crash can leave at most the last line cut short.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "no_replace_rename.h"
#include "run_observer.h"

namespace kestrava {

class JournalWriter final : public PlaceholderLog {
public:
    JournalWriter() = default;
    ~JournalWriter() override;
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Creates the file at `path` through `fs` (never replacing an existing one), records
    // `directory` and flushes the file and the directory that holds it to disk. Returns 0 or
    // errno. Every later write goes through `fs` too, which must outlive those writes.
    int Create(FileSystem& fs, const std::string& path, const std::string& directory);

    // Records each planned rename with the identity of the entry it applies to (none for an
    // entry that is gone), then flushes the file to disk. Returns 0 or errno. Once a write has
    // failed, every later one fails with the same errno: the file may end in a line cut short,
    // and a line appended after it would leave a damaged line in the middle, which makes the
    // whole journal unreadable.
    int Append(FileSystem& fs, int handle, std::span<const PlannedRename> plan);

    // The folder, relative to the journal's directory, whose plan the next Append records;
    // written with that plan.
    void EnterFolder(std::string_view path);

    // Notes that the rename at `planned` in the last Append's plan was made; written with the
    // next line that is flushed.
    void Renamed(std::size_t planned);

    // The last resort's intent to reserve `name`, and the placeholder it then made, in the
    // directory of the last Append: each flushed to disk before the name is taken and before
    // anything is renamed onto it. Fail as Append does.
    int Reserving(std::string_view name) override;
    int Reserved(std::string_view name, const FileIdentity& placeholder) override;

    // Records that the run ended, so that a rename without its "done" line is known not made.
    int Finish();

    // The journal file's own device and inode, once created: a run in the directory that holds
    // it must not rename it.
    const FileIdentity& identity() const { return identity_; }

private:
    // Writes the "done" lines held back, then `lines`, and flushes.
    int Write(std::string_view lines);

    FileSystem* fs_ = nullptr;  // where the journal is written
    int fd_ = -1;
    int appendError_ = 0;
    std::uint64_t volume_ = 0;
    FileIdentity identity_;
    std::uint64_t renameLines_ = 0;       // rename lines written so far
    std::vector<std::uint64_t> planned_;  // the last plan's rename lines; kNoLine where none
    std::string done_;                    // "done" lines not yet written
    std::string folder_;                  // the folder of the next plan
    std::string written_;                 // the folder the journal's last lines are about
};

enum class JournalRecord : std::uint8_t {
    Rename,       // oldName was to become newName
    Placeholder,  // newName was reserved by an empty entry of the run's own
};

// Whether the run made a rename, as far as its journal tells.
enum class RenameMade : std::uint8_t {
    Unknown,  // no "done" line, and the run did not end (or the journal predates those lines)
    Made,
    NotMade,  // no "done" line in the journal of a run that ended
};

struct JournalEntry {
    JournalRecord record = JournalRecord::Rename;
    // The folder of the entry, as the journal's `folders` holds it.
    std::size_t folder = 0;
    // The entry as it was before the run asked for its rename (a placeholder: as created).
    // Zero when it could not be read, or for a placeholder only announced; no entry matches that.
    FileIdentity identity;
    // Size and modification time were recorded (version 2), and the volume where it has one.
    bool stamped = false;
    std::uint64_t volume = 0;
    // A placeholder: the old name and the fate of the rename it reserved the new name for; empty
    // where the journal holds no such rename.
    std::string oldName;
    std::string newName;
    RenameMade made = RenameMade::Unknown;
    // A rename: the last resort reserved its new name with a placeholder of the run's own.
    bool reserved = false;
};

struct Journal {
    std::string directory;
    // The folders the entries are in, each a name in its parent; the first is the directory.
    struct Folder {
        std::size_t parent;
        std::string name;
    };
    std::vector<Folder> folders{{0, std::string()}};

    // The path of `folder` relative to `directory`, names joined by '/'; "" for the directory.
    std::string PathOf(std::size_t folder) const;
    std::vector<JournalEntry> entries;
    // The last line lacks its line end, as a run cut short while writing it leaves it; it is
    // left out (none of its renames had started).
    bool endsInPartialLine = false;
};

enum class JournalProblem : std::uint8_t {
    None,
    SystemError,  // the file could not be read; see `error`
    NotAJournal,  // no journal of ours, or one cut short before any rename
    NoDirectory,  // the journal names no directory
    DamagedLine,  // see `line`
};

struct JournalReadResult {
    JournalProblem problem = JournalProblem::None;
    int error = 0;         // errno, for SystemError
    std::size_t line = 0;  // 1-based, for DamagedLine
};

// Reads the journal at `path` into `journal`, unless it cannot be trusted at all.
JournalReadResult ReadJournal(const std::string& path, Journal& journal);

}  // namespace kestrava
