// Counting a directory of 100,000 entries per type row, next to a bare opendir/readdir loop over
// the same directory; and counting a tree of 100,000 files in 5,000 folders, as the window will
// for its subfolders box, next to one folder of as many files. Run:
// build/release/bench/kestrava_count_bench [--benchmark_repetitions=5] The tree is made under
// $KESTRAVA_BENCH_DIR (default /var/tmp) and removed afterwards.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "bench_tree.h"

#include "directory_search.h"
#include "file_types.h"
#include "tree_run.h"

namespace {

constexpr int kEntries = 100'000;

const kestrava::bench::BenchTree& Tree() {
    static const kestrava::bench::BenchTree tree("count", kEntries, [](int i) {
        static const char* const extensions[] = {"mp3", "mp3", "mp3", "mp3", "mp3",
                                                 "mp3", "ogg", "wav", "txt"};
        return kestrava::bench::NumberedTitle(i, extensions[i % 9]);
    });
    return tree;
}

void BM_BareReaddirLoop(benchmark::State& state) {
    const std::string& path = Tree().path();
    for (auto _ : state) {
        DIR* dir = ::opendir(path.c_str());
        std::size_t entries = 0;
        while (const dirent* entry = ::readdir(dir)) {
            benchmark::DoNotOptimize(entry->d_name[0]);
            ++entries;
        }
        ::closedir(dir);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_BareReaddirLoop)->Unit(benchmark::kMillisecond);

void BM_CountMatchingFiles(benchmark::State& state) {
    const std::string path = kestrava::DirectoryPath(Tree().path());
    const auto type = static_cast<kestrava::FileType>(state.range(0));
    std::size_t count = 0;
    for (auto _ : state) {
        count = kestrava::CountMatchingFiles(kestrava::SystemFileSystem(), path,
                                             kestrava::MasksOf(type))
                    .count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["count"] = static_cast<double>(count);
}
BENCHMARK(BM_CountMatchingFiles)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

constexpr int kFolders = 5'000;

// 5,000 album folders of 20 files each.
const kestrava::bench::BenchTree& Library() {
    static const kestrava::bench::BenchTree tree(
        "count-tree", kFolders, [](int i) { return "Album " + std::to_string(i); },
        kestrava::bench::Made::Directories);
    static const bool filled = [] {
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string path = tree.path() + "/Album " + std::to_string(folder);
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (int i = 0; i < kEntries / kFolders; ++i) {
                const std::string name = kestrava::bench::NumberedTitle(i, "mp3");
                ::close(::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            }
            ::close(fd);
        }
        return true;
    }();
    (void)filled;
    return tree;
}

void BM_CountTree(benchmark::State& state) {
    const std::string& path = Library().path();
    kestrava::TreeCount count;
    for (auto _ : state) {
        count = kestrava::CountTree(kestrava::SystemFileSystem(), path,
                                    kestrava::MasksOf(kestrava::FileType::Mp3));
        benchmark::DoNotOptimize(count.entries);
    }
    state.counters["count"] = static_cast<double>(count.entries);
    state.counters["folders"] = static_cast<double>(count.folders);
}
BENCHMARK(BM_CountTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
