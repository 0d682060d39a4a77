// platform/ owns the seam to the file system and its two sides (the system's, one in memory),
// the no-replace rename with its fallbacks, the directory searches and the masks they use.
//
// The few platform calls the core makes on one directory, behind one interface so that tests can
// reach every fault and a preview can run the same code over an in-memory copy.
//
// Every call addresses entries by bare name relative to an open directory, and reports failure
// as an errno value (0 = success); none of them throws.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrava {

// Which file a name refers to; equal identities (device, inode, kind) mean the same file.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool is_directory = false;
    // What a remount keeps when the device or inode numbers change: looked at only where those
    // cannot be trusted, and no part of equality.
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;  // modification time, nanoseconds since the epoch
    // A folder on which a file system is mounted: the system refuses to rename it (EBUSY). Set
    // by Stat only; no part of equality.
    bool mount_root = false;
    friend bool operator==(const FileIdentity& a, const FileIdentity& b) {
        return a.device == b.device && a.inode == b.inode && a.is_directory == b.is_directory;
    }
};

using EntryVisitor = std::function<void(std::string_view name)>;

// What kind of entry a listing met, as far as the system says without a stat.
enum class EntryKind { Directory, Symlink, Other, Unknown };
using KindedEntryVisitor = std::function<void(std::string_view name, EntryKind kind)>;

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens `path` as a directory. On success stores a handle in `handle` and returns 0.
    virtual int OpenDirectory(const std::string& path, int& handle) = 0;
    virtual void CloseDirectory(int handle) = 0;

    // Calls `visit` once for each entry name, "." and ".." as the system yields them. A handle
    // is listed at most once: rewound and read again, a folder on some file systems (smbnetfs
    // over FUSE) yields only "." and "..", so the real file system does not rewind, and a
    // second listing of the same handle yields nothing there.
    virtual int ListEntries(int handle, const EntryVisitor& visit) = 0;

    // Renames `from` to `to` only if no entry named `to` exists (EEXIST otherwise).
    virtual int RenameNoReplace(int handle, const char* from, const char* to) = 0;
    // Makes `to` a second name of `from`'s file; EEXIST when `to` exists.
    virtual int Link(int handle, const char* from, const char* to) = 0;
    // Removes the name of a non-directory entry.
    virtual int Unlink(int handle, const char* name) = 0;
    // A rename that may replace `to`. Only ever called after Stat found `to` absent.
    virtual int RenameReplacing(int handle, const char* from, const char* to) = 0;
    // The identity of the entry itself (a symlink is not followed), a mount point marked as
    // such; ENOENT when absent.
    virtual int Stat(int handle, const char* name, FileIdentity& identity) = 0;

    // How many names the file `name` bears (its hard links), where the file system counts them;
    // 0 where it does not (sshfs says 1 of every file). This default does not count.
    virtual int LinkCount(int handle, const char* name, std::uint64_t& links) {
        FileIdentity identity;
        links = 0;
        return Stat(handle, name, identity);
    }

    // Listing subdirectories: a directory list trusts the kinds a listing gives and stats only
    // the symlinks and the entries of unknown kind.
    //
    // As ListEntries, each name with its kind; this default says Unknown for every entry.
    virtual int ListEntriesWithKind(int handle, const KindedEntryVisitor& visit) {
        return ListEntries(handle, [&](std::string_view name) { visit(name, EntryKind::Unknown); });
    }
    // The identity of what `name` leads to, a symlink followed (ELOOP for a loop). The default
    // suits file systems without symlinks.
    virtual int StatFollowing(int handle, const char* name, FileIdentity& identity) {
        return Stat(handle, name, identity);
    }

    // Walking a tree. A file system that holds one folder only refuses to enter any (ENOSYS).
    //
    // Opens the subfolder `name` of the open folder `handle` (".." for its parent) without
    // following a symlink: ELOOP or ENOTDIR for a symlink, ENOTDIR for any other non-folder.
    virtual int OpenSubdirectory(int handle, const char* name, int& subdirectory) {
        (void)handle, (void)name, (void)subdirectory;
        return ENOSYS;
    }
    // A second handle to the open folder `handle`, to be closed on its own; the default opens
    // "." again, which on a share waits for the server.
    virtual int DuplicateHandle(int handle, int& copy) {
        return OpenSubdirectory(handle, ".", copy);
    }
    // The identity of the open folder itself; a file system without identities answers zeros.
    virtual int HandleIdentity(int handle, FileIdentity& identity) {
        (void)handle;
        identity = FileIdentity{};
        identity.is_directory = true;
        return 0;
    }

    // Reserving a name, and knowing a volume again after a remount. A file system that cannot
    // reserve names refuses (ENOSYS); one without an identity of its own answers 0.

    // Creates an empty file, or an empty directory, named `name`; EEXIST when an entry exists.
    virtual int CreateExclusive(int handle, const char* name, bool directory) {
        (void)handle, (void)name, (void)directory;
        return ENOSYS;
    }
    // Removes an empty directory (ENOTEMPTY when it holds anything).
    virtual int RemoveDirectory(int handle, const char* name) {
        (void)handle, (void)name;
        return ENOSYS;
    }
    // Whether entries of the open directory may be renamed: EROFS on a read-only mount, EACCES
    // where this process may not write the directory, else 0. A file system that cannot tell
    // answers 0, and so do overlay folders whose renames will fail with EXDEV.
    virtual int WriteAccess(int handle) {
        (void)handle;
        return 0;
    }
    // Whether the file system holding the open directory may refuse to rename any folder in it,
    // whatever its name: fusefat refuses each (EPERM). False where nothing says so.
    virtual bool MayRefuseFolderRenames(int handle) {
        (void)handle;
        return false;
    }
    // Whether the rename this file system has just made to `name` stands for one that the real
    // file system may refuse: an in-memory copy of a folder whose file system may refuse to
    // rename folders renames its folders all the same, and says so here. Renames on a real file
    // system happened: false.
    virtual bool RenameUncertain(int handle, const char* name) {
        (void)handle, (void)name;
        return false;
    }
    // How many calls on the open directory are worth keeping in flight at once: several where
    // each call waits for a server (a share), one where the calls are answered at once (a local
    // disk, where the directory's lock takes renames one at a time anyway, and a copy in memory).
    virtual std::size_t CallsWorthKeepingInFlight(int handle) {
        (void)handle;
        return 1;
    }
    // The identity the file system holding the open directory keeps across remounts (statfs's
    // f_fsid, which ext4, btrfs and xfs derive from the volume); 0 where it has none.
    virtual int VolumeIdentity(int handle, std::uint64_t& volume) {
        (void)handle;
        volume = 0;
        return 0;
    }

    // The run's journal: a file of its own, addressed by path, created anew, appended to and
    // flushed to disk. It lives on this machine's disk whatever the run's directory is held in,
    // so these answer as the real file system does unless a file system says otherwise.

    // Creates the file at `path`, never replacing an entry, open for appending, and gives its
    // descriptor (one of this process's, which the writer closes itself: it may outlive the file
    // system it was written through) and identity. Returns 0 or errno.
    virtual int CreateJournal(const std::string& path, int& fd, FileIdentity& identity);
    // Writes all of `bytes` at the end of the file.
    virtual int AppendToJournal(int fd, std::string_view bytes);
    // Flushes what was written to disk (its data, and the size that reaches it).
    virtual int FlushJournal(int fd);
    // Flushes the directory holding `path`, so that a new name in it survives a power loss.
    virtual int FlushDirectoryOf(const std::string& path);
    virtual int RemoveJournal(const std::string& path);
};

// The real file system of this machine.
FileSystem& SystemFileSystem();

}  // namespace kestrava
