// The undo journal: the renames a run is about to make, on disk before the first of them, so
// that a run that is killed or loses power half way can still be undone.
//
// A text file, one record a line, names as the hex of their exact bytes:
//   kestrava-journal 1
//   directory <absolute directory path, hex>
//   <device> <inode> <old name, hex> <new name, hex>     one line per planned rename
// Lines are only ever appended, so a crash can leave at most the last line cut short.
#pragma once

#include <sys/types.h>

#include <span>
#include <string>
#include <vector>

#include "batch_rename.h"
#include "file_system.h"

namespace kestrava::cli {

class JournalWriter {
public:
    JournalWriter() = default;
    ~JournalWriter();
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

private:
    int fd_ = -1;
    int appendError_ = 0;
};

struct JournalEntry {
    dev_t device = 0;
    ino_t inode = 0;
    std::string oldName;
    std::string newName;
};

struct Journal {
    std::string directory;
    std::vector<JournalEntry> entries;
    // The last line lacks its line end, as a run cut short while writing it leaves it; it is
    // left out (none of its renames had started).
    bool endsInPartialLine = false;
};

// Reads the journal at `path`. Returns an empty string, or what kept it from being read (the
// system's reason, that it is no journal of ours, or which line is damaged).
std::string ReadJournal(const std::string& path, Journal& journal);

}  // namespace kestrava::cli
