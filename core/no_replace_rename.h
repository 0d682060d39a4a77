// Renaming an entry within its directory without ever replacing another entry, on any file
// system.
#pragma once

#include "file_system.h"

namespace kestrava {

// Renames `from` to `to` in the open directory. Returns 0 when renamed, EEXIST when another entry
// already bears `to` (nothing changed), or the errno of the failure (nothing lost).
//
// The no-replace rename comes first; where the file system refuses that flag, a hard link plus
// unlink of the old name; where hard links are refused too (FAT-like file systems,
// directories), a check that `to` is absent followed by a plain rename.
int RenameWithoutReplacing(FileSystem& fs, int handle, const char* from, const char* to);

}  // namespace kestrava
