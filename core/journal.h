// The undo journal: the renames a run is about to make, on disk before the first of them, so
// that a run that is killed or loses power half way can still be undone.
//
// A text file, one record a line, names as the hex of their exact bytes. Every line after the
// first ends in " <checksum>": the CRC-32 of its line number and its text, eight hex digits, so
// that a line damaged on disk, or one moved, lost or repeated in the middle, is known as such.
//   kestrava-journal 5
//   directory <absolute directory path, hex>
//   folder <up> <path, hex>             the lines after it are about the entries of this folder:
//                                       <up> folders up from the folder of the lines before it
//                                       (at first the directory itself), then down the path
//                                       (names joined by '/'; empty: none), so that a deep tree
//                                       costs each line only what changed
//   <device> <inode> <size> <mtime ns> <volume, hex> <old name, hex> <new name, hex>
//                                       a planned rename; an entry that had vanished by the time
//                                       its line was written has none
//   reserving <n> <name, hex>           the last resort is about to reserve the new name of the
//                                       n-th rename line (from 0), just seen free, with an empty
//                                       entry
//   placeholder <n> <device> <inode> <size> <mtime ns> <volume, hex> <d|f> <name, hex>
//                                       that empty entry, as created
//   linking <n>                         the fallback is about to give the n-th rename's file its
//                                       new name as a second name (a hard link)
//   linked <n>                          it did: the old name is removed next
//   done <n>                            the n-th rename line was made; written with the next
//                                       line that is written, so a kill may lose the last few
//   end                                 the run ended: a rename without its "done" was not made
// "reserving" and "placeholder" are flushed on their own, before the name is taken and before
// anything is renamed onto it; "linking" and "linked" are written (not flushed: a killed program
// loses no write) before the link is made and before the old name goes; the rename lines of a
// batch are flushed before its first rename. Every "done" held back is written before each of
// these, so a "reserving" line follows the "done" of every rename made before it.
// A folder's lines name its subfolders as they were when the line was written; a run over a tree
// renames a folder only after everything below it, so no later line names a folder by a new name.
// Version 4 journals lack the checksums and "linking"/"linked", and their "reserving" and
// "placeholder" lines name no rename line; version 3 journals also lack "folder"; version 2
// journals also lack "reserving", "done" and "end"; version 1 journals, whose rename lines hold
// only "<device> <inode> <old> <new>", also lack "placeholder". All still read.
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

class JournalWriter final : public FallbackLog {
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

    // The rename at `planned` in the last Append's plan is asked for next: what the fallbacks
    // record until the next call is about it.
    void Renaming(std::size_t planned);
    // Notes that the rename at `planned` in the last Append's plan was made; written with the
    // next line that is written.
    void Renamed(std::size_t planned);

    // The last resort's intent to reserve `name`, and the placeholder it then made, for the
    // rename at hand: each flushed to disk before the name is taken and before anything is
    // renamed onto it. The link fallback's intent, and its link once made, each written before
    // the next step. Fail as Append does.
    int Reserving(std::string_view name) override;
    int Reserved(std::string_view name, const FileIdentity& placeholder) override;
    int Linking(std::string_view name) override;
    int Linked(std::string_view name) override;

    // Records that the run ended, so that a rename without its "done" line is known not made.
    int Finish();

    // The journal file's own device and inode, once created: a run in the directory that holds
    // it must not rename it.
    const FileIdentity& identity() const { return identity_; }

private:
    // Writes the "done" lines held back, then `lines` (each ending in '\n'), each with its
    // checksum, and flushes them to disk where `flush` says so.
    int Write(std::string_view lines, bool flush = true);
    // The rename line of the rename at hand, for a line about it ("reserving 12 ").
    std::string AboutRenameAtHand(std::string_view tag) const;

    FileSystem* fs_ = nullptr;  // where the journal is written
    int fd_ = -1;
    int appendError_ = 0;
    std::uint64_t volume_ = 0;
    FileIdentity identity_;
    std::uint64_t lines_ = 0;             // lines written so far, the header included
    std::uint64_t renameLines_ = 0;       // rename lines written so far
    std::vector<std::uint64_t> planned_;  // the last plan's rename lines; kNoLine where none
    std::uint64_t renaming_ = 0;          // the rename line of the rename at hand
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
    // A rename: the link fallback was about to make the new name a second name of the file, and
    // whether it did (so that, until the old name went, the file bore both).
    bool linking = false;
    bool linked = false;
    // A placeholder only announced, by the journal's last line: the run was cut short before it
    // could record whether the name was reserved. An announcement followed by any other line was
    // given up (the name was taken) and is not read at all.
    bool announcedLast = false;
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
    // The journal's version, 1 to 5.
    int version = 0;
    // The run wrote its "end" line (versions 3 and later).
    bool ended = false;
    // The last line lacks its line end, as a run cut short while writing it leaves it, or a
    // journal cut short later. It is left out; whatever it and anything after it recorded is
    // unknown.
    bool endsInPartialLine = false;
    std::size_t lines = 0;  // the complete lines read, the header included
};

enum class JournalProblem : std::uint8_t {
    None,
    SystemError,  // the file could not be read; see `error`
    NotAJournal,  // no journal of ours, or one cut short before any rename
    NoDirectory,  // the journal names no directory
    DamagedLine,  // see `line`: its checksum does not match, or it is not a line a run writes
};

struct JournalReadResult {
    JournalProblem problem = JournalProblem::None;
    int error = 0;         // errno, for SystemError
    std::size_t line = 0;  // 1-based, for DamagedLine
};

// Reads the journal at `path` into `journal`, unless it cannot be trusted at all.
JournalReadResult ReadJournal(const std::string& path, Journal& journal);

}  // namespace kestrava
