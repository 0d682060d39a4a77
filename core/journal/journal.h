// journal/ owns the record of a run on disk, written as it goes and read back in any version,
// the window's store of journals, and undo, which puts back what a journal records.
//
// The undo journal: the renames a run is about to make, on disk before the first of them, so
// that a run that is killed or loses power half way can still be undone.
//
// A text file, one record a line, names as the hex of their exact bytes. Every line after the
// first ends in " <checksum>": the CRC-32 of its line number and its text, eight hex digits, so
// that a line damaged on disk, or one moved, lost or repeated in the middle, is known as such.
//   kestrava-journal 6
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
// Folders of a tree may write their lines at once (on a share), each line whole and written
// with a "folder" line before it where it is about another folder than the line before: an
// announcement is then given up only by a later line about its own folder ("done", "linking"
// and "linked" are about their rename's folder), and one with nothing after it about its folder
// is an announcement the run was cut short after. Version 5 journals were written one folder at
// a time: any line after an announcement but its placeholder gives it up.
// Version 4 journals lack the checksums and "linking"/"linked", and their "reserving" and
// "placeholder" lines name no rename line; version 3 journals also lack "folder"; version 2
// journals also lack "reserving", "done" and "end"; version 1 journals, whose rename lines hold
// only "<device> <inode> <old> <new>", also lack "placeholder". All still read.
// Lines are only ever appended, so a crash can leave at most the last line cut short.
// JournalWriter (journal_writer.h) writes the latest version; ReadJournal reads each version by
// its grammar (journal_versions.h) and gathers the lines into entries (journal_entries.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_writer.h"
#include "platform/file_system.h"

namespace kestrava {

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
    // could record whether the name was reserved.
    bool announcedLast = false;
    // A placeholder announced, then given up by a later line: the run was told the name could not
    // be reserved, which a share that dropped answers also where the empty entry was made and its
    // reply lost. Read from journals whose reservations name their rename.
    bool givenUp = false;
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
    // The journal's version, 1 to 6.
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
