#include "no_replace_rename.h"

#include <cerrno>

namespace kestrava {
namespace {

// NFS and most FUSE file systems answer RENAME_NOREPLACE with one of these.
bool NoReplaceFlagRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// FAT and exFAT over FUSE, and every file system for directories, refuse hard links so.
bool HardLinkRefused(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

int RenameByLink(FileSystem& fs, int handle, const char* from, const char* to) {
    const int unlinkError = fs.Unlink(handle, from);
    if (unlinkError == 0 || unlinkError == ENOENT) {
        // ENOENT: another program removed the old name meanwhile; the file lives on under `to`.
        return 0;
    }
    // The old name may be gone despite another error too (a network or FUSE file system that did
    // the unlink and still answered with an error): undoing the link would then lose the file.
    // So the link is undone only while both names still lead to the same file; otherwise the
    // file keeps the names it has.
    FileIdentity old;
    FileIdentity linked;
    const int oldError = fs.Stat(handle, from, old);
    if (oldError == ENOENT) {
        return 0;
    }
    if (oldError == 0 && fs.Stat(handle, to, linked) == 0 && linked == old) {
        // Should this fail too, the file merely has two names; nothing is lost.
        fs.Unlink(handle, to);
    }
    return unlinkError;
}

}  // namespace

int RenameWithoutReplacing(FileSystem& fs, int handle, const char* from, const char* to) {
    const int renameError = fs.RenameNoReplace(handle, from, to);
    if (!NoReplaceFlagRefused(renameError)) {
        return renameError;
    }

    const int linkError = fs.Link(handle, from, to);
    if (linkError == 0) {
        return RenameByLink(fs, handle, from, to);
    }
    if (!HardLinkRefused(linkError)) {
        return linkError;
    }

    // Last resort: ask the file system itself (not a list of names, which would be wrong where
    // case does not matter) whether `to` exists, and rename only when it does not. This leaves a
    // window of a few microseconds in which another program could create `to` and have it
    // replaced; such file systems offer no call that closes it.
    FileIdentity existing;
    const int statError = fs.Stat(handle, to, existing);
    if (statError == 0) {
        return EEXIST;
    }
    if (statError != ENOENT) {
        return statError;
    }
    return fs.RenameReplacing(handle, from, to);
}

}  // namespace kestrava
