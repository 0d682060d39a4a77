// Renaming an entry within its directory without ever replacing another entry, on any file
// system.
#pragma once

#include <atomic>
#include <string_view>

#include "platform/file_system.h"

namespace kestrava {

// Told of each step of the fallbacks that leaves a trace a crash could strand: the name the last
// resort is about to reserve, before the placeholder is made, and the placeholder once made,
// before anything is renamed onto it, so that a crash at any point leaves no placeholder that
// cannot be found and removed; and the new name the link fallback is about to make, and once
// made, before the old name is removed, so that a file left under both names is known. A nonzero
// errno gives the step up and leaves the entry as it was. The identity is all zero where the
// placeholder could not be read back.
class FallbackLog {
public:
    virtual ~FallbackLog() = default;
    virtual int Reserving(std::string_view name) = 0;
    virtual int Reserved(std::string_view name, const FileIdentity& placeholder) = 0;
    virtual int Linking(std::string_view name) = 0;
    virtual int Linked(std::string_view name) = 0;
    // The rename's steps are over, whatever became of it.
    virtual void RenameDone() {}
};

// What the renames in one folder have learned of its file system: a way of renaming it refused
// for one entry whose rename then succeeded another way is skipped for the rest, since its
// answer would be the same, and on a share each question costs a round trip. Several renames in
// flight may learn at once.
struct RenameWays {
    std::atomic<bool> noReplaceRefused{false};  // the no-replace flag of rename(2)
    std::atomic<bool> linksRefused{false};      // hard links to files
    // A rename succeeded: the ways refused before it are known. Renames in flight at once all
    // ask what the first of them learns, so the first waits for no other and none waits for it
    // until then.
    std::atomic<bool> settled{false};
};

// Renames `from` to `to` in the open directory. Returns 0 when renamed, EEXIST when another entry
// already bears `to` (nothing changed), or the errno of the failure (nothing lost).
//
// The no-replace rename comes first; where the file system refuses that flag, a hard link plus
// unlink of the old name (each step told to `log` first); where hard links are refused too
// (FAT-like file systems, directories), the last resort: `to` is noted in `log` when there is one,
// reserved by creating an empty file (or an empty directory, for a directory) that must not exist
// yet, noted again, checked to be still that empty placeholder, and only then renamed over. Between
// that check and the rename another program could still remove the placeholder and put a file of
// its own there, or write into it; such file systems offer no call that closes that.
// With `ways`, a way the folder's file system refused before is not asked again.
int RenameWithoutReplacing(FileSystem& fs, int handle, const char* from, const char* to,
                           FallbackLog* log = nullptr, RenameWays* ways = nullptr);

}  // namespace kestrava
