// A fresh directory of files for a benchmark, empty unless given a content, made under
// $KESTRAVA_BENCH_DIR (default /var/tmp, disk-backed) and removed again when done with. Making it
// is never timed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace kestrava::bench {

// The name of the entry numbered `index`.
using NameOf = std::function<std::string(int index)>;

// What a tree's entries are.
enum class Made { Files, Directories };

class BenchTree {
public:
    // Every file holds `content` (a tagged template, say); directories hold nothing.
    BenchTree(const char* label, int entries, const NameOf& nameOf, Made made = Made::Files,
              std::string_view content = {});
    ~BenchTree();
    BenchTree(const BenchTree&) = delete;
    BenchTree& operator=(const BenchTree&) = delete;

    const std::string& path() const { return path_; }
    // The bytes of all names, each with its terminator: what a list of them must hold at least.
    std::size_t nameBytes() const { return nameBytes_; }

private:
    std::string path_;
    std::size_t nameBytes_ = 0;
};

// `folders` album folders ("Album 0", "Album 1", ...) of `filesPerFolder` empty mp3 files each:
// a music library as a tree.
class BenchLibrary : public BenchTree {
public:
    BenchLibrary(const char* label, int folders, int filesPerFolder);
};

// "00042 - Title 00042.mp3" and the like: `extensions` cycles over the entries.
std::string NumberedTitle(int index, const char* extension);

}  // namespace kestrava::bench
