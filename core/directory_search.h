// Searches of one directory: which entries a mask accepts, and how many a type row counts.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "file_system.h"
#include "name_list.h"

namespace kestrava {

// Reads the open directory once and adds to `matches` every entry that `mask` accepts, of any
// kind (files, dot-files, subdirectories, symlinks themselves, others), never "." or "..".
// Returns 0, or the errno that stopped the reading (the entries read before it stay added).
int SearchDirectory(FileSystem& fs, int handle, std::string_view mask, NameList& matches);

struct MatchCount {
    std::size_t count = 0;
    int error = 0;  // why the directory could not be read; the count is then 0
};

// Adds up, over the given masks in order, the entries each accepts (an entry that two masks
// accept counts twice; an empty mask adds nothing). One fresh read of the directory; nothing
// is cached between counts.
MatchCount CountMatchingFiles(FileSystem& fs, const std::string& directoryPath,
                              std::span<const std::string_view> masks);

bool IsDotOrDotDot(std::string_view name);

}  // namespace kestrava
