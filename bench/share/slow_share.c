/* A network share in a box, for benchmarks: a FUSE passthrough to a local folder that answers
 * every call a fixed delay late, many calls at once (one thread per call in flight), as a file
 * server at the other end of a network does. Like sshfs it refuses the no-replace flag of
 * rename(2) and gives hard links; with -o nolinks it refuses those too, as SMB through FUSE does.
 *
 *   slow_share BACKING MOUNTPOINT [-o delay_us=2000] [-o nolinks] [-o tally=FILE] [FUSE options]
 *
 * With tally=FILE it writes, when unmounted, how many calls of each kind it answered. FUSE's own
 * -o max_threads=N sets how many calls it answers at once (libfuse's default: 10).
 *
 * Unmount with fusermount3 -u MOUNTPOINT. */
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

struct options {
    unsigned delay_us;
    int nolinks;
    char* tally;
};

static struct options options = {2000, 0, NULL};
static int backing = -1; /* the backing folder, open */

static const struct fuse_opt option_spec[] = {
    {"delay_us=%u", offsetof(struct options, delay_us), 0},
    {"nolinks", offsetof(struct options, nolinks), 1},
    {"tally=%s", offsetof(struct options, tally), 0},
    FUSE_OPT_END,
};

/* How many calls of each kind were answered, by the name of the function that answered. */
#define TALLY_SLOTS 32
static const char* tally_names[TALLY_SLOTS];
static unsigned long tally_counts[TALLY_SLOTS];

static void count_call(const char* name) {
    for (int i = 0; i < TALLY_SLOTS; ++i) {
        const char* seen = __atomic_load_n(&tally_names[i], __ATOMIC_ACQUIRE);
        if (seen == NULL) {
            const char* expected = NULL;
            if (!__atomic_compare_exchange_n(&tally_names[i], &expected, name, 0, __ATOMIC_ACQ_REL,
                                             __ATOMIC_ACQUIRE)) {
                seen = expected;
            } else {
                seen = name;
            }
        }
        if (seen == name) {
            __atomic_add_fetch(&tally_counts[i], 1, __ATOMIC_RELAXED);
            return;
        }
    }
}

/* The network's round trip, paid by every call. */
#define wait_for_the_wire() (count_call(__func__), wait_on_the_wire())
static void wait_on_the_wire(void) {
    struct timespec delay = {options.delay_us / 1000000, (long)(options.delay_us % 1000000) * 1000};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

/* FUSE paths start with '/': relative to the backing folder, "/" itself is ".". */
static const char* relative(const char* path) {
    return path[1] == '\0' ? "." : path + 1;
}

static int result(int status) {
    return status < 0 ? -errno : 0;
}

static int share_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    wait_for_the_wire();
    if (fi != NULL) {
        return result(fstat((int)fi->fh, st));
    }
    return result(fstatat(backing, relative(path), st, AT_SYMLINK_NOFOLLOW));
}

static int share_readlink(const char* path, char* buffer, size_t size) {
    wait_for_the_wire();
    const ssize_t length = readlinkat(backing, relative(path), buffer, size - 1);
    if (length < 0) {
        return -errno;
    }
    buffer[length] = '\0';
    return 0;
}

static int share_mkdir(const char* path, mode_t mode) {
    wait_for_the_wire();
    return result(mkdirat(backing, relative(path), mode));
}

static int share_unlink(const char* path) {
    wait_for_the_wire();
    return result(unlinkat(backing, relative(path), 0));
}

static int share_rmdir(const char* path) {
    wait_for_the_wire();
    return result(unlinkat(backing, relative(path), AT_REMOVEDIR));
}

static int share_symlink(const char* target, const char* path) {
    wait_for_the_wire();
    return result(symlinkat(target, backing, relative(path)));
}

static int share_rename(const char* from, const char* to, unsigned int flags) {
    wait_for_the_wire();
    if (flags != 0) {
        return -EINVAL; /* as sshfs and smbnetfs answer RENAME_NOREPLACE */
    }
    return result(renameat(backing, relative(from), backing, relative(to)));
}

static int share_link(const char* from, const char* to) {
    wait_for_the_wire();
    if (options.nolinks) {
        return -EPERM;
    }
    return result(linkat(backing, relative(from), backing, relative(to), 0));
}

static int share_chmod(const char* path, mode_t mode, struct fuse_file_info* fi) {
    (void)fi;
    wait_for_the_wire();
    return result(fchmodat(backing, relative(path), mode, 0));
}

static int share_truncate(const char* path, off_t size, struct fuse_file_info* fi) {
    wait_for_the_wire();
    if (fi != NULL) {
        return result(ftruncate((int)fi->fh, size));
    }
    const int fd = openat(backing, relative(path), O_WRONLY);
    if (fd < 0) {
        return -errno;
    }
    const int status = result(ftruncate(fd, size));
    close(fd);
    return status;
}

static int share_utimens(const char* path, const struct timespec times[2],
                         struct fuse_file_info* fi) {
    (void)fi;
    wait_for_the_wire();
    return result(utimensat(backing, relative(path), times, AT_SYMLINK_NOFOLLOW));
}

static int share_open(const char* path, struct fuse_file_info* fi) {
    wait_for_the_wire();
    const int fd = openat(backing, relative(path), fi->flags & ~O_NOFOLLOW);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = (uint64_t)fd;
    return 0;
}

static int share_create(const char* path, mode_t mode, struct fuse_file_info* fi) {
    wait_for_the_wire();
    const int fd = openat(backing, relative(path), fi->flags, mode);
    if (fd < 0) {
        return -errno;
    }
    fi->fh = (uint64_t)fd;
    return 0;
}

static int share_read(const char* path, char* buffer, size_t size, off_t offset,
                      struct fuse_file_info* fi) {
    (void)path;
    wait_for_the_wire();
    const ssize_t read = pread((int)fi->fh, buffer, size, offset);
    return read < 0 ? -errno : (int)read;
}

static int share_write(const char* path, const char* buffer, size_t size, off_t offset,
                       struct fuse_file_info* fi) {
    (void)path;
    wait_for_the_wire();
    const ssize_t written = pwrite((int)fi->fh, buffer, size, offset);
    return written < 0 ? -errno : (int)written;
}

static int share_statfs(const char* path, struct statvfs* st) {
    (void)path;
    wait_for_the_wire();
    return result(fstatvfs(backing, st));
}

static int share_release(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int share_fsync(const char* path, int datasync, struct fuse_file_info* fi) {
    (void)path;
    wait_for_the_wire();
    return result(datasync ? fdatasync((int)fi->fh) : fsync((int)fi->fh));
}

static int share_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                         struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)offset, (void)fi, (void)flags;
    wait_for_the_wire();
    const int fd = openat(backing, relative(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return -errno;
    }
    DIR* dir = fdopendir(fd);
    if (dir == NULL) {
        const int error = errno;
        close(fd);
        return -error;
    }
    struct dirent* entry;
    while ((entry = readdir(dir)) != NULL) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = entry->d_ino;
        st.st_mode = (mode_t)DTTOIF(entry->d_type);
        if (fill(buffer, entry->d_name, &st, 0, 0) != 0) {
            break;
        }
    }
    closedir(dir);
    return 0;
}

static void* share_init(struct fuse_conn_info* connection, struct fuse_config* config) {
    (void)connection;
    /* What a share's client knows is what the server told it last: no caching of names. */
    config->use_ino = 1;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return NULL;
}

static void share_destroy(void* data) {
    (void)data;
    if (options.tally == NULL) {
        return;
    }
    FILE* out = fopen(options.tally, "w");
    if (out == NULL) {
        return;
    }
    for (int i = 0; i < TALLY_SLOTS && tally_names[i] != NULL; ++i) {
        fprintf(out, "%s %lu\n", tally_names[i] + strlen("share_"), tally_counts[i]);
    }
    fclose(out);
}

static const struct fuse_operations operations = {
    .destroy = share_destroy,
    .getattr = share_getattr,
    .readlink = share_readlink,
    .mkdir = share_mkdir,
    .unlink = share_unlink,
    .rmdir = share_rmdir,
    .symlink = share_symlink,
    .rename = share_rename,
    .link = share_link,
    .chmod = share_chmod,
    .truncate = share_truncate,
    .open = share_open,
    .read = share_read,
    .write = share_write,
    .statfs = share_statfs,
    .release = share_release,
    .fsync = share_fsync,
    .readdir = share_readdir,
    .init = share_init,
    .create = share_create,
    .utimens = share_utimens,
};

int main(int argc, char* argv[]) {
    struct fuse_args args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&args, &options, option_spec, NULL) != 0) {
        return 2;
    }
    /* The first argument that is not an option is the backing folder; FUSE takes the rest. */
    for (int i = 1; i < args.argc; ++i) {
        if (strcmp(args.argv[i], "-o") == 0) {
            ++i; /* FUSE's own options, such as max_threads=N */
        } else if (args.argv[i][0] != '-') {
            backing = open(args.argv[i], O_RDONLY | O_DIRECTORY);
            if (backing < 0) {
                fprintf(stderr, "slow_share: cannot open %s: %s\n", args.argv[i], strerror(errno));
                return 2;
            }
            for (int j = i; j + 1 < args.argc; ++j) {
                args.argv[j] = args.argv[j + 1];
            }
            --args.argc;
            break;
        }
    }
    if (backing < 0) {
        fprintf(stderr, "usage: slow_share BACKING MOUNTPOINT [-o delay_us=N] [-o nolinks]\n");
        return 2;
    }
    const int status = fuse_main(args.argc, args.argv, &operations, NULL);
    fuse_opt_free_args(&args);
    return status;
}
