/*
 * Builds throwaway directory trees for benchmarks and deletes them when the object goes. The base
 * constructor makes a uniquely named root and fills it through a descriptor of that directory; the
 * library constructor then adds files to the folders the base made. A system call that fails in a
 * checked step prints its reason and ends the process.
 */
#include "bench_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace kestrava::bench {

BenchTree::BenchTree(const char* label, int entries, const NameOf& nameOf, Made made,
                     std::string_view content) {
    const char* base = std::getenv("KESTRAVA_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/var/tmp") + "/kestrava-" + label + "-XXXXXX";
    // mkdtemp writes the chosen suffix over the six X's in place, so `pattern` is the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(pattern.c_str());
        std::exit(1);
    }
    path_ = pattern;
    const int dir = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < entries; ++i) {
        const std::string name = nameOf(i);
        // "Album 0" to "Album 11" add 10 * 8 + 2 * 9 = 98 bytes.
        nameBytes_ += name.size() + 1;
        // O_EXCL makes a name that `nameOf` yields twice fail, as mkdirat does by itself. mkdirat
        // returns 0 rather than a descriptor, so only files are written and closed below.
        const int fd = made == Made::Files ? ::openat(dir, name.c_str(),
                                                      O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644)
                                           : ::mkdirat(dir, name.c_str(), 0755);
        if (fd < 0) {
            std::perror((path_ + "/" + name).c_str());
            std::exit(1);
        }
        if (made == Made::Files) {
            if (!content.empty() && ::write(fd, content.data(), content.size()) !=
                                        static_cast<ssize_t>(content.size())) {
                std::perror((path_ + "/" + name).c_str());
                std::exit(1);
            }
            ::close(fd);
        }
    }
    ::close(dir);
    // Start every measurement with the names on disk, not in the middle of their write-back.
    ::sync();
}

BenchTree::~BenchTree() {
    // The error_code overload drops a failed removal instead of throwing it out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

BenchLibrary::BenchLibrary(const char* label, int folders, int filesPerFolder)
    : BenchTree(
          label, folders, [](int i) { return "Album " + std::to_string(i); }, Made::Directories) {
    for (int folder = 0; folder < folders; ++folder) {
        const std::string path = this->path() + "/Album " + std::to_string(folder);
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < filesPerFolder; ++i) {
            const std::string name = NumberedTitle(i, "mp3");
            const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (file < 0) {
                std::perror((path + "/" + name).c_str());
                std::exit(1);
            }
            ::close(file);
        }
        ::close(fd);
    }
    ::sync();
}

std::string NumberedTitle(int index, const char* extension) {
    char name[64];
    // Five digits are a minimum: index 42 gives "00042", 123456 keeps all six. Names over 63 bytes
    // are cut.
    std::snprintf(name, sizeof name, "%05d - Title %05d.%s", index, index, extension);
    return name;
}

}  // namespace kestrava::bench
