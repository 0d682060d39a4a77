// The subdirectories of one directory, as a directory list offers them to be opened.
#pragma once

#include <string>

#include "file_system.h"
#include "name_list.h"

namespace kestrava {

struct Subdirectories {
    // Names as the system yields them, unsorted: directories and symlinks to directories, never
    // "." or "..", nor names starting with "." (hidden).
    NameList names;
    // Why the directory could not be opened or read to its end, else 0. The names read before a
    // read failed stay listed.
    int error = 0;
};

// One read of the directory; a stat only for symlinks and entries the listing gives no kind.
Subdirectories ListSubdirectories(FileSystem& fs, const std::string& directoryPath);

}  // namespace kestrava
