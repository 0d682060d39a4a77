/*
 * Lists or counts the entries of a directory that masks accept, through a callback per entry that
 * drops "." and ".." before asking a mask. The search uses a handle its caller opened and leaves
 * it open, while the count opens and closes its own.
 */
#include "directory_search.h"

#include <vector>

#include "file_types.h"

namespace kestrava {

bool IsDotOrDotDot(std::string_view name) {
    return name == "." || name == "..";
}

int SearchDirectory(FileSystem& fs, int handle, std::string_view mask, NameList& matches) {
    const Mask accepted(mask);
    if (accepted.empty()) {
        return 0;
    }
    return fs.ListEntries(handle, [&](std::string_view name) {
        if (!IsDotOrDotDot(name) && accepted.Accepts(name)) {
            matches.Add(name);
        }
    });
}

MatchCount CountMatchingFiles(FileSystem& fs, const std::string& directoryPath,
                              std::span<const std::string_view> masks) {
    std::vector<Mask> searches;
    for (const std::string_view mask : masks) {
        if (!mask.empty()) {
            searches.emplace_back(mask);
        }
    }
    // With no mask left the directory is not opened, so even an unreadable path yields count 0 and
    // error 0.
    if (searches.empty()) {
        return {};
    }
    int handle = -1;
    if (const int error = fs.OpenDirectory(directoryPath, handle); error != 0) {
        return {0, error};
    }
    std::size_t count = 0;
    const int error = fs.ListEntries(handle, [&](std::string_view name) {
        if (IsDotOrDotDot(name)) {
            return;
        }
        for (const Mask& mask : searches) {
            count += mask.Accepts(name) ? 1 : 0;
        }
    });
    // Closed before the error is looked at, so a failed read releases the handle too.
    fs.CloseDirectory(handle);
    // A read that fails part way counts nothing, as a search that cannot be made at all.
    return error == 0 ? MatchCount{count, 0} : MatchCount{0, error};
}

}  // namespace kestrava
