// The undo journal: the renames a run is about to make, on disk before the first of them, so
// that a run that is killed or loses power half way can still be undone.
//
// A text file, one record a line, names as the hex of their exact bytes:
//   kestrava-journal 2
//   directory <absolute directory path, hex>
//   <device> <inode> <size> <mtime ns> <volume, hex> <old name, hex> <new name, hex>
//                                       one line per planned rename
//   placeholder <device> <inode> <size> <mtime ns> <volume, hex> <d|f> <name, hex>
//                                       an empty entry reserved by the last resort
// Version 1 journals, whose rename lines hold only "<device> <inode> <old> <new>", still read.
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

    // Creates the file at `path` (never replacing an existing one), records `directory` and
    // flushes the file and the directory that holds it to disk. Returns 0 or errno.
    int Create(const std::string& path, const std::string& directory);

    // Records each planned rename with the identity of the entry it applies to, then flushes
    // the file to disk. Returns 0 or errno. Once an append has failed, every later one fails
    // with the same errno: the file may end in a line cut short, and a line appended after it
    // would leave a damaged line in the middle, which makes the whole journal unreadable.
    int Append(FileSystem& fs, int handle, std::span<const PlannedRename> plan);

    // Records a placeholder the last resort made in the directory of the last Append, flushed
    // to disk before anything is renamed onto it. Fails as Append does.
    int Reserved(std::string_view name, const FileIdentity& placeholder) override;

    // The journal file's own device and inode, once created: a run in the directory that holds
    // it must not rename it.
    const FileIdentity& identity() const { return identity_; }

private:
    int Write(const std::string& lines);

    int fd_ = -1;
    int appendError_ = 0;
    std::uint64_t volume_ = 0;
    FileIdentity identity_;
};

enum class JournalRecord : std::uint8_t {
    Rename,       // oldName was to become newName
    Placeholder,  // newName was reserved by an empty entry of the run's own
};

struct JournalEntry {
    JournalRecord record = JournalRecord::Rename;
    // The entry as it was before the run asked for its rename (a placeholder: as created).
    // Zero when it could not be read; no entry matches that.
    FileIdentity identity;
    // Size and modification time were recorded (version 2), and the volume where it has one.
    bool stamped = false;
    std::uint64_t volume = 0;
    std::string oldName;  // empty for a placeholder
    std::string newName;
};

struct Journal {
    std::string directory;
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
