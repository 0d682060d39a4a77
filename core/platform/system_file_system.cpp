#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/file_system.h"

namespace kestrava {
namespace {

// Renames in flight at once on a share: enough to hide a round trip of a few milliseconds behind
// the others, few enough for a small server.
constexpr std::size_t kCallsInFlightOnAShare = 32;

class PosixFileSystem final : public FileSystem {
public:
    int OpenDirectory(const std::string& path, int& handle) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        handle = fd;
        return 0;
    }

    void CloseDirectory(int handle) override { ::close(handle); }

    int OpenSubdirectory(int handle, const char* name, int& subdirectory) override {
        const int fd = ::openat(handle, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        subdirectory = fd;
        return 0;
    }

    int DuplicateHandle(int handle, int& copy) override {
        const int fd = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            return errno;
        }
        copy = fd;
        return 0;
    }

    int HandleIdentity(int handle, FileIdentity& identity) override {
        struct stat info {};
        if (::fstat(handle, &info) != 0) {
            return errno;
        }
        identity = IdentityOf(info);
        return 0;
    }

    int ListEntries(int handle, const EntryVisitor& visit) override {
        return Read(handle, [&](const dirent64& entry) { visit(entry.d_name); });
    }

    int ListEntriesWithKind(int handle, const KindedEntryVisitor& visit) override {
        return Read(handle, [&](const dirent64& entry) { visit(entry.d_name, KindOf(entry)); });
    }

    int RenameNoReplace(int handle, const char* from, const char* to) override {
        return ::renameat2(handle, from, handle, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
    }

    int Link(int handle, const char* from, const char* to) override {
        return ::linkat(handle, from, handle, to, 0) == 0 ? 0 : errno;
    }

    int Unlink(int handle, const char* name) override {
        return ::unlinkat(handle, name, 0) == 0 ? 0 : errno;
    }

    int RenameReplacing(int handle, const char* from, const char* to) override {
        return ::renameat(handle, from, handle, to) == 0 ? 0 : errno;
    }

    int Stat(int handle, const char* name, FileIdentity& identity) override {
        struct stat info {};
        if (::fstatat(handle, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno;
        }
        identity = IdentityOf(info);
        identity.mount_root = identity.is_directory && IsMountRoot(handle, name, info);
        return 0;
    }

    int LinkCount(int handle, const char* name, std::uint64_t& links) override {
        struct stat info {};
        if (::fstatat(handle, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno;
        }
        // SFTP carries no link count: sshfs says 1 of every file.
        struct statfs volume {};
        const bool counted = ::fstatfs(handle, &volume) != 0 || volume.f_type != FUSE_SUPER_MAGIC ||
                             MountTypeOf(info.st_dev) != "fuse.sshfs";
        links = counted ? static_cast<std::uint64_t>(info.st_nlink) : 0;
        return 0;
    }

    int CreateExclusive(int handle, const char* name, bool directory) override {
        if (directory) {
            return ::mkdirat(handle, name, 0700) == 0 ? 0 : errno;
        }
        const int fd = ::openat(handle, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            return errno;
        }
        ::close(fd);
        return 0;
    }

    int RemoveDirectory(int handle, const char* name) override {
        return ::unlinkat(handle, name, AT_REMOVEDIR) == 0 ? 0 : errno;
    }

    int WriteAccess(int handle) override {
        struct statvfs volume {};
        if (::fstatvfs(handle, &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) {
            return EROFS;
        }
        // As the rename will be checked: with the effective ids, writing and searching.
        if (::faccessat(handle, ".", W_OK | X_OK, AT_EACCESS) != 0 && errno == EACCES) {
            return EACCES;
        }
        return 0;
    }

    int VolumeIdentity(int handle, std::uint64_t& volume) override {
        struct statfs info {};
        if (::fstatfs(handle, &info) != 0) {
            return errno;
        }
        std::uint32_t halves[2];
        static_assert(sizeof halves == sizeof info.f_fsid);
        std::memcpy(halves, &info.f_fsid, sizeof halves);
        volume = (static_cast<std::uint64_t>(halves[0]) << 32) | halves[1];
        return 0;
    }

    bool MayRefuseFolderRenames(int handle) override {
        struct statfs volume {};
        if (::fstatfs(handle, &volume) != 0 || volume.f_type != FUSE_SUPER_MAGIC) {
            return false;
        }
        // FUSE tells its file systems apart only by the type its mount was given.
        struct stat folder {};
        return ::fstat(handle, &folder) == 0 && MountTypeOf(folder.st_dev) == "fuse.fusefat";
    }

    std::size_t CallsWorthKeepingInFlight(int handle) override {
        struct statfs volume {};
        if (::fstatfs(handle, &volume) != 0) {
            return 1;
        }
        switch (static_cast<std::uint32_t>(volume.f_type)) {
            case NFS_SUPER_MAGIC:
            case SMB_SUPER_MAGIC:
            case CIFS_SUPER_MAGIC:
            case SMB2_SUPER_MAGIC:
                return kCallsInFlightOnAShare;
            case FUSE_SUPER_MAGIC:
                break;
            default:
                return 1;
        }
        // FUSE drivers of disks here answer at once, and most run one call at a time; smbnetfs
        // answers one call at a time however many wait (measured: calls in flight there only
        // made undo slower); every other FUSE file system (sshfs, the desktop's share mounts)
        // is a share.
        struct stat folder {};
        if (::fstat(handle, &folder) != 0) {
            return 1;
        }
        const std::string type = MountTypeOf(folder.st_dev);
        const bool localDisk = type == "fuseblk" || type == "fuse.fusefat" ||
                               type == "fuse.exfat" || type == "fuse.ntfs-3g" ||
                               type == "fuse.bindfs";
        return localDisk || type == "fuse.smbnetfs" ? 1 : kCallsInFlightOnAShare;
    }

    int StatFollowing(int handle, const char* name, FileIdentity& identity) override {
        struct stat info {};
        if (::fstatat(handle, name, &info, 0) != 0) {
            return errno;
        }
        identity = {info.st_dev, info.st_ino, S_ISDIR(info.st_mode)};
        return 0;
    }

private:
    // The file-system type of the mount whose device is `device` (/proc/self/mountinfo's
    // field after the " - "); empty when none is found.
    static std::string MountTypeOf(dev_t device) {
        std::ifstream mounts("/proc/self/mountinfo");
        const std::string wanted =
            std::to_string(major(device)) + ":" + std::to_string(minor(device));
        std::string line;
        while (std::getline(mounts, line)) {
            // "36 35 0:40 / /mnt rw,relatime shared:1 - fuse.fusefat fusefat rw"
            std::istringstream fields(line);
            std::string id, parent, numbers;
            fields >> id >> parent >> numbers;
            const std::size_t separator = line.find(" - ");
            if (numbers != wanted || separator == std::string::npos) {
                continue;
            }
            std::istringstream after(line.substr(separator + 3));
            std::string type;
            after >> type;
            return type;
        }
        return {};
    }

    // Whether a file system is mounted on the folder `name` (whose stat is `info`).
    static bool IsMountRoot(int handle, const char* name, const struct stat& info) {
        struct statx extended {};
        if (::statx(handle, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &extended) ==
                0 &&
            (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
            return (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        }
        // A kernel before 5.8 does not say: another device than the folder's is another file
        // system (a bind mount of the same one goes unseen, a btrfs subvolume is taken for one).
        struct stat folder {};
        return ::fstat(handle, &folder) == 0 && folder.st_dev != info.st_dev;
    }

    static FileIdentity IdentityOf(const struct stat& info) {
        FileIdentity identity;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        identity.is_directory = S_ISDIR(info.st_mode);
        identity.size = static_cast<std::uint64_t>(info.st_size);
        identity.modified_ns =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
        return identity;
    }

    static EntryKind KindOf(const dirent64& entry) {
        switch (entry.d_type) {
            case DT_DIR:
                return EntryKind::Directory;
            case DT_LNK:
                return EntryKind::Symlink;
            case DT_UNKNOWN:
                return EntryKind::Unknown;
            default:
                return EntryKind::Other;
        }
    }

    // Calls `visit` for each entry of the open directory; 0 or the errno that cut the read short.
    // Read straight from the handle: no descriptor or stream of its own to make, which a tree of
    // small folders would pay for once per read. Never rewound: a handle is read once (see
    // ListEntries).
    template <typename Visit>
    static int Read(int handle, Visit visit) {
        alignas(dirent64) char buffer[32 * 1024];
        for (;;) {
            const ssize_t got = ::getdents64(handle, buffer, sizeof buffer);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            if (got == 0) {
                return 0;
            }
            for (ssize_t offset = 0; offset < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
                visit(*entry);
                offset += entry->d_reclen;
            }
        }
    }
};

}  // namespace

// The journal's calls, on this machine's disk for every file system.

int FileSystem::CreateJournal(const std::string& path, int& fd, FileIdentity& identity) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return errno;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        fd = -1;
        return error;
    }
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    return 0;
}

int FileSystem::AppendToJournal(int fd, std::string_view bytes) {
    const off_t start = ::lseek(fd, 0, SEEK_END);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            // Lines written in part (a disk that filled up) are taken back, so that the journal
            // ends in whole lines and undo need not wonder what a line cut short recorded.
            if (start >= 0) {
                (void)::ftruncate(fd, start);
            }
            return error;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

int FileSystem::FlushJournal(int fd) {
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

int FileSystem::FlushDirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int FileSystem::RemoveJournal(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

FileSystem& SystemFileSystem() {
    static PosixFileSystem system;
    return system;
}

}  // namespace kestrava
