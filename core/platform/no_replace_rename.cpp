#include "platform/no_replace_rename.h"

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

// Removes the link `to` again, but only while both names still lead to the same file; should
// that fail, the file merely has two names and nothing is lost. Returns the errno of looking up
// `from` (ENOENT: the file lives on under `to` alone).
int UnlinkSecondName(FileSystem& fs, int handle, const char* from, const char* to) {
    FileIdentity old;
    FileIdentity linked;
    const int oldError = fs.Stat(handle, from, old);
    if (oldError == 0 && fs.Stat(handle, to, linked) == 0 && linked == old) {
        fs.Unlink(handle, to);
    }
    return oldError;
}

// The old name went between the link and its unlink: another program renamed or removed the
// file meanwhile. The new name is all this rename added, and goes again: the file keeps the name
// the other program left it, and a file the other program removed is gone as it would be without
// this run. Only where the file system counts names and `to` is the file's last (the old name
// went by an unlink of ours whose answer was lost, or by another program's) is the file kept
// under `to`: a rename after all. ENOENT: the entry is reported gone meanwhile.
int OldNameGoneAfterLink(FileSystem& fs, int handle, const char* to) {
    std::uint64_t links = 0;
    if (const int error = fs.LinkCount(handle, to, links); error != 0) {
        return error;
    }
    if (links == 1) {
        return 0;
    }
    const int error = fs.Unlink(handle, to);
    return error == 0 || error == ENOENT ? ENOENT : error;
}

int RenameByLink(FileSystem& fs, int handle, const char* from, const char* to) {
    const int unlinkError = fs.Unlink(handle, from);
    if (unlinkError == 0) {
        return 0;
    }
    if (unlinkError == ENOENT) {
        return OldNameGoneAfterLink(fs, handle, to);
    }
    // The old name may be gone despite another error too (a network or FUSE file system that did
    // the unlink and still answered with an error): undoing the link would then lose the file.
    // So the link is undone only while both names still lead to the same file; otherwise the
    // file keeps the names it has.
    if (UnlinkSecondName(fs, handle, from, to) == ENOENT) {
        return 0;
    }
    return unlinkError;
}

// The placeholder as created: the very same entry, and (a file) still empty. A directory
// that something was put into refuses to be renamed over, and its size says nothing.
bool StillOurPlaceholder(FileSystem& fs, int handle, const char* name,
                         const FileIdentity& placeholder) {
    FileIdentity found;
    return fs.Stat(handle, name, found) == 0 && found == placeholder &&
           (found.is_directory || found.size == 0);
}

void GiveUpPlaceholder(FileSystem& fs, int handle, const char* name,
                       const FileIdentity& placeholder) {
    if (!StillOurPlaceholder(fs, handle, name, placeholder)) {
        return;
    }
    // Should this fail, an empty entry is left behind; nothing is lost.
    if (placeholder.is_directory) {
        fs.RemoveDirectory(handle, name);
    } else {
        fs.Unlink(handle, name);
    }
}

int RenameOntoPlaceholder(FileSystem& fs, int handle, const char* from, const char* to,
                          FallbackLog* log, FileIdentity& source) {
    if (const int error = fs.Stat(handle, from, source); error != 0) {
        return error;
    }
    // A name already taken is not announced: an announcement the run was cut short after then
    // tells undo that the name was free right before, so that the empty entry it finds there is
    // the run's placeholder.
    FileIdentity taken;
    if (const int error = fs.Stat(handle, to, taken); error != ENOENT) {
        return error == 0 ? EEXIST : error;
    }
    if (log != nullptr) {
        if (const int error = log->Reserving(to); error != 0) {
            return error;
        }
    }
    // The exclusive create is the check that `to` is free which no other program can slip
    // past; the name is ours from here on.
    if (const int error = fs.CreateExclusive(handle, to, source.is_directory); error != 0) {
        return error;
    }
    FileIdentity placeholder;
    const int statError = fs.Stat(handle, to, placeholder);
    if (statError != 0) {
        placeholder = FileIdentity{};  // unknown: no entry matches it
    }
    // Recorded even when its identity is unknown, so that the name is known to be the run's.
    const int logError = log != nullptr ? log->Reserved(to, placeholder) : 0;
    if (statError != 0) {
        // Which entry bears `to` now is unknown: it is left as it is.
        return statError;
    }
    if (logError != 0) {
        GiveUpPlaceholder(fs, handle, to, placeholder);
        return logError;
    }
    // Right before the rename: replaced or written to by another program, the name holds what
    // is not ours to replace; removed, it is in use by someone else.
    FileIdentity found;
    const int checkError = fs.Stat(handle, to, found);
    if (checkError != 0) {
        return checkError == ENOENT ? EAGAIN : checkError;
    }
    if (found != placeholder || (!found.is_directory && found.size != 0)) {
        return EEXIST;
    }
    const int renameError = fs.RenameReplacing(handle, from, to);
    if (renameError != 0) {
        GiveUpPlaceholder(fs, handle, to, placeholder);
        // A directory placeholder that something was put into refuses to be replaced.
        return renameError == ENOTEMPTY ? EEXIST : renameError;
    }
    return 0;
}

}  // namespace

namespace {

int RenameLearning(FileSystem& fs, int handle, const char* from, const char* to, FallbackLog* log,
                   RenameWays* ways) {
    if (ways == nullptr || !ways->noReplaceRefused.load()) {
        const int renameError = fs.RenameNoReplace(handle, from, to);
        if (!NoReplaceFlagRefused(renameError)) {
            return renameError;
        }
    }
    // Learned only from a rename that then succeeded: the names were fine, so the refusal was of
    // the flag (EINVAL also answers names a file system cannot hold).
    const auto learn = [&](int error, std::atomic<bool> RenameWays::*refused) {
        if (error == 0 && ways != nullptr) {
            (ways->*refused).store(true);
        }
        return error;
    };

    const bool linksRefused = ways != nullptr && ways->linksRefused.load();
    int linkError = EPERM;
    if (!linksRefused) {
        if (log != nullptr) {
            if (const int error = log->Linking(to); error != 0) {
                return error;
            }
        }
        linkError = fs.Link(handle, from, to);
        if (linkError == 0) {
            if (log != nullptr) {
                if (const int error = log->Linked(to); error != 0) {
                    // Unrecorded, the second name would be taken for another file: it goes again
                    // while both names still lead to the same file.
                    UnlinkSecondName(fs, handle, from, to);
                    return error;
                }
            }
            return learn(RenameByLink(fs, handle, from, to), &RenameWays::noReplaceRefused);
        }
        if (!HardLinkRefused(linkError)) {
            return linkError;
        }
    }

    FileIdentity source;
    const int error = learn(RenameOntoPlaceholder(fs, handle, from, to, log, source),
                            &RenameWays::noReplaceRefused);
    // Folders are never given links: only a file's refusal says the file system gives none.
    if (!linksRefused && !source.is_directory && linkError != EMLINK) {
        learn(error, &RenameWays::linksRefused);
    }
    return error;
}

}  // namespace

int RenameWithoutReplacing(FileSystem& fs, int handle, const char* from, const char* to,
                           FallbackLog* log, RenameWays* ways) {
    const int error = RenameLearning(fs, handle, from, to, log, ways);
    if (log != nullptr) {
        log->RenameDone();
    }
    if (error == 0 && ways != nullptr) {
        ways->settled.store(true);
    }
    return error;
}

}  // namespace kestrava
