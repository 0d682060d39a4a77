// The subdirectories of one directory, as a directory list offers them to be opened.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "naming/name_list.h"
#include "platform/directory_search.h"
#include "platform/file_system.h"

namespace kestrava {

struct Subdirectories {
    // Names as the system yields them, unsorted: directories and symlinks to directories, never
    // "." or "..", nor names starting with "." (hidden).
    NameList names;
    // Why the directory could not be opened or read to its end, else 0. The names read before a
    // read failed stay listed.
    int error = 0;
    // What CountMatchingFiles would have counted with the masks asked for, from the same read.
    MatchCount matching;
};

// One read of the directory; a stat only for symlinks and entries the listing gives no kind.
// With `countedMasks`, the same read also counts the entries they accept, so that a window
// showing both the subdirectories and the count reads a big directory once.
Subdirectories ListSubdirectories(FileSystem& fs, const std::string& directoryPath,
                                  std::span<const std::string_view> countedMasks = {});

}  // namespace kestrava
