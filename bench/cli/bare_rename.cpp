// The floor for the command line's speed: the least a correct tool must do to tidy a directory,
// one read of its entries and one renameat2(RENAME_NOREPLACE) per audio file that changes,
// with no report, no sorting and no fallbacks. Also makes the trees the comparison runs on.
//
//   bare_rename create DIR COUNT     makes DIR with COUNT empty files "NNNNN - Title NNNNN.ext"
//   bare_rename rename DIR EXT...    strips the leading digits, spaces, '#', '_' and '-' from
//                                    the names that end in ".EXT" (any case) for one of EXT
//   bare_rename create-tree DIR COUNT FOLDERS (create-album-tree: each folder's mp3 files
//                                    numbered from 01, as an album's tracks)
//                                    makes DIR with FOLDERS folders "Artist NNN/Album NNN" (fifty
//                                    albums an artist), COUNT files spread evenly over them
//   bare_rename rename-tree DIR EXT...
//                                    the rename of every folder of the tree, a bare walk: each
//                                    folder opened relative to its parent, then its files renamed
//   bare_rename create-mixed DIR COUNT
//                                    makes DIR with COUNT empty files named as a library copied
//                                    from many sources is: of each 100, 85 plain ASCII as create
//                                    makes them, 10 in Cyrillic and accented Latin (composed), and
//                                    5 that portable names change (":" "?" quotes and "<>", a
//                                    decomposed accent, dots before the extension)
//   bare_rename plain-rename-tree DIR EXT...
//                                    the same with a plain rename(2), which replaces what bears
//                                    the new name: the least any serial renamer costs on a share
//                                    that refuses RENAME_NOREPLACE
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// plain-rename-tree: no RENAME_NOREPLACE.
bool plainRename = false;

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) {
        return false;
    }
    return ::strncasecmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) ==
           0;
}

bool HasExtension(std::string_view name, const std::vector<std::string>& extensions) {
    for (const std::string& extension : extensions) {
        if (EndsWithIgnoringCase(name, extension)) {
            return true;
        }
    }
    return false;
}

// Makes the files of one folder, numbered from `first`; the folder is open as `dir`.
// create-album-tree: each folder an album, its mp3 files numbered from 01 as tracks.
bool albumNames = false;

int Fill(int dir, long first, long count) {
    static const char* const kExtensions[] = {"ogg", "wav", "txt"};
    char name[64];
    for (long i = first; i < first + count; ++i) {
        const char* extension = i % 20 < 3 ? kExtensions[i % 20] : "mp3";
        if (albumNames) {
            std::snprintf(name, sizeof name, "%02ld - Title %05ld.mp3", i - first + 1, i);
        } else {
            std::snprintf(name, sizeof name, "%05ld - Title %05ld.%s", i, i, extension);
        }
        const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "create %s: %s\n", name, std::strerror(errno));
            return 1;
        }
        ::close(fd);
    }
    return 0;
}

// The name of file `i` of create-mixed, into `name`.
void MixedName(long i, char* name, std::size_t size) {
    static const char* const kChanged[] = {
        "%05ld - Act %ld: Overture.mp3",
        "%05ld - Who Are You? %ld.mp3",
        "%05ld - \"Heroes\" <Remix %ld>.mp3",
        "%05ld - Cafe\u0301 del Mar %ld.mp3",
        "%05ld - Live %ld....mp3",
    };
    const long slot = i % 100;
    if (slot < 85) {
        std::snprintf(name, size, "%05ld - Title %05ld.%s", i, i, slot < 3 ? "ogg" : "mp3");
    } else if (slot < 95) {
        std::snprintf(name, size, "%05ld - %s %05ld.mp3", i,
                      slot < 90 ? "Песня о ёлке" : "Café Noël", i);
    } else {
        std::snprintf(name, size, kChanged[slot - 95], i, i);
    }
}

int CreateMixed(const char* path, long count) {
    if (::mkdir(path, 0755) != 0) {
        std::fprintf(stderr, "mkdir %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY);
    char name[128];
    for (long i = 0; i < count; ++i) {
        MixedName(i, name, sizeof name);
        const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "create %s: %s\n", name, std::strerror(errno));
            ::close(dir);
            return 1;
        }
        ::close(fd);
    }
    ::close(dir);
    return 0;
}

int Create(const char* path, long count) {
    if (::mkdir(path, 0755) != 0) {
        std::fprintf(stderr, "mkdir %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY);
    const int failed = Fill(dir, 0, count);
    ::close(dir);
    return failed;
}

// Strips the leading run from each name of the folder open as `dir`; the renames that failed.
int StripAll(int dir, const std::vector<std::string>& names) {
    int failures = 0;
    for (const std::string& name : names) {
        const std::size_t keep = name.find_first_not_of("1234567890 #_-");
        if (keep == 0 || keep == std::string::npos || name[keep] == '.') {
            continue;
        }
        if (::renameat2(dir, name.c_str(), dir, name.c_str() + keep,
                        plainRename ? 0 : RENAME_NOREPLACE) != 0) {
            ++failures;
        }
    }
    return failures;
}

int Rename(const char* path, const std::vector<std::string>& extensions) {
    DIR* stream = ::opendir(path);
    if (stream == nullptr) {
        std::fprintf(stderr, "opendir %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // Read everything first: renaming while reading could meet an entry twice.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream)) {
        if (HasExtension(entry->d_name, extensions)) {
            names.emplace_back(entry->d_name);
        }
    }
    const int failures = StripAll(::dirfd(stream), names);
    ::closedir(stream);
    return failures == 0 ? 0 : 1;
}

int CreateTree(const char* path, long count, long folders) {
    if (::mkdir(path, 0755) != 0) {
        std::fprintf(stderr, "mkdir %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const int root = ::open(path, O_RDONLY | O_DIRECTORY);
    char name[64];
    long made = 0;
    for (long folder = 0; folder < folders; ++folder) {
        std::snprintf(name, sizeof name, "Artist %03ld", folder / 50);
        ::mkdirat(root, name, 0755);  // fifty albums share one
        const int artistFd = ::openat(root, name, O_RDONLY | O_DIRECTORY);
        std::snprintf(name, sizeof name, "Album %03ld", folder % 50);
        ::mkdirat(artistFd, name, 0755);
        const int album = ::openat(artistFd, name, O_RDONLY | O_DIRECTORY);
        const long files = count * (folder + 1) / folders - made;
        const int failed = Fill(album, made, files);
        made += files;
        ::close(album);
        ::close(artistFd);
        if (failed != 0) {
            return 1;
        }
    }
    ::close(root);
    return 0;
}

// Renames the files of the folder open as `dir`, then walks its subfolders; takes `dir`.
int RenameTree(int dir, const std::vector<std::string>& extensions) {
    DIR* stream = ::fdopendir(dir);
    if (stream == nullptr) {
        ::close(dir);
        return 1;
    }
    std::vector<std::string> names;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(stream)) {
        if (entry->d_type == DT_DIR && entry->d_name[0] != '.') {
            folders.emplace_back(entry->d_name);
        } else if (HasExtension(entry->d_name, extensions)) {
            names.emplace_back(entry->d_name);
        }
    }
    int failures = StripAll(dir, names);
    for (const std::string& folder : folders) {
        const int sub = ::openat(dir, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        failures += sub < 0 ? 1 : RenameTree(sub, extensions);
    }
    ::closedir(stream);
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "create") == 0) {
        return Create(argv[2], std::strtol(argv[3], nullptr, 10));
    }
    if (argc >= 4 && std::strcmp(argv[1], "rename") == 0) {
        std::vector<std::string> extensions;
        for (int i = 3; i < argc; ++i) {
            extensions.push_back(std::string(".") + argv[i]);
        }
        return Rename(argv[2], extensions);
    }
    if (argc == 4 && std::strcmp(argv[1], "create-mixed") == 0) {
        return CreateMixed(argv[2], std::strtol(argv[3], nullptr, 10));
    }
    if (argc == 5 && (std::strcmp(argv[1], "create-tree") == 0 ||
                      std::strcmp(argv[1], "create-album-tree") == 0)) {
        albumNames = std::strcmp(argv[1], "create-album-tree") == 0;
        return CreateTree(argv[2], std::strtol(argv[3], nullptr, 10),
                          std::strtol(argv[4], nullptr, 10));
    }
    plainRename = argc >= 4 && std::strcmp(argv[1], "plain-rename-tree") == 0;
    if (argc >= 4 && (plainRename || std::strcmp(argv[1], "rename-tree") == 0)) {
        std::vector<std::string> extensions;
        for (int i = 3; i < argc; ++i) {
            extensions.push_back(std::string(".") + argv[i]);
        }
        return RenameTree(::open(argv[2], O_RDONLY | O_DIRECTORY), extensions) == 0 ? 0 : 1;
    }
    std::fprintf(stderr,
                 "usage: bare_rename create[-mixed] DIR COUNT | bare_rename rename DIR EXT... |\n"
                 "       bare_rename create[-album]-tree DIR COUNT FOLDERS | "
                 "bare_rename [plain-]rename-tree DIR EXT...\n");
    return 2;
}
