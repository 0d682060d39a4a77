/*
 * Reads a directory once and passes each entry both to a counter for the masks and to a filter
 * that collects visible subdirectories, then returns both results with the error that stopped the
 * read, if any.
 */
#include "platform/subdirectories.h"

namespace kestrava {

Subdirectories ListSubdirectories(FileSystem& fs, const std::string& directoryPath,
                                  std::span<const std::string_view> countedMasks) {
    Subdirectories found;
    MatchCounter counter(countedMasks);
    int handle = -1;
    if (const int error = fs.OpenDirectory(directoryPath, handle); error != 0) {
        found.error = error;
        found.matching = counter.Result(error);
        return found;
    }
    std::string name;  // NUL-terminated for the stat, reused
    found.error = fs.ListEntriesWithKind(handle, [&](std::string_view entry, EntryKind kind) {
        // Counted before the filter, so that files and hidden names reach the counter although
        // they are not listed.
        counter.Meet(entry);
        if (entry.empty() || entry.front() == '.' || kind == EntryKind::Other) {
            return;
        }
        if (kind != EntryKind::Directory) {
            // A dangling symlink or a loop leads to no directory: it is left out.
            name.assign(entry);
            FileIdentity target;
            if (fs.StatFollowing(handle, name.c_str(), target) != 0 || !target.is_directory) {
                return;
            }
        }
        found.names.Add(entry);
    });
    // Closed after a failed read too; the names met until then stay in the result.
    fs.CloseDirectory(handle);
    found.matching = counter.Result(found.error);
    return found;
}

}  // namespace kestrava
