// The floor for the command line's speed: the least a correct tool must do to tidy a directory,
// one read of its entries and one renameat2(RENAME_NOREPLACE) per audio file that changes,
// with no report, no sorting and no fallbacks. Also makes the trees the comparison runs on.
//
//   bare_rename create DIR COUNT     makes DIR with COUNT empty files "NNNNN - Title NNNNN.ext"
//   bare_rename rename DIR EXT...    strips the leading digits, spaces, '#', '_' and '-' from
//                                    the names that end in ".EXT" (any case) for one of EXT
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

int Create(const char* path, long count) {
    if (::mkdir(path, 0755) != 0) {
        std::fprintf(stderr, "mkdir %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY);
    static const char* const kExtensions[] = {"ogg", "wav", "txt"};
    char name[64];
    for (long i = 0; i < count; ++i) {
        // Mostly mp3, one in twenty each ogg, wav and txt.
        const char* extension = i % 20 < 3 ? kExtensions[i % 20] : "mp3";
        std::snprintf(name, sizeof name, "%05ld - Title %05ld.%s", i, i, extension);
        const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "create %s: %s\n", name, std::strerror(errno));
            return 1;
        }
        ::close(fd);
    }
    ::close(dir);
    return 0;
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
    const int dir = ::dirfd(stream);
    int failures = 0;
    for (const std::string& name : names) {
        const std::size_t keep = name.find_first_not_of("1234567890 #_-");
        if (keep == 0 || keep == std::string::npos || name[keep] == '.') {
            continue;
        }
        if (::renameat2(dir, name.c_str(), dir, name.c_str() + keep, RENAME_NOREPLACE) != 0) {
            ++failures;
        }
    }
    ::closedir(stream);
    return failures == 0 ? 0 : 1;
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
    std::fprintf(stderr, "usage: bare_rename create DIR COUNT | bare_rename rename DIR EXT...\n");
    return 2;
}
