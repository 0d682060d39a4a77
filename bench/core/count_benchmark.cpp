// Counting a directory of 100,000 entries per type row, next to a bare opendir/readdir loop over
// the same directory; and counting a tree of 100,000 files in 5,000 folders, as the window will
// for its subfolders box, next to one folder of as many files. Run:
// build/release/bench/kestrava_count_bench [--benchmark_repetitions=5] The tree is made under
// $KESTRAVA_BENCH_DIR (default /var/tmp) and removed afterwards.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <string>

#include "bench_tree.h"

#include "platform/directory_search.h"
#include "platform/file_types.h"
#include "run/tree_run.h"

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
const kestrava::bench::BenchLibrary& Library() {
    static const kestrava::bench::BenchLibrary library("count-tree", kFolders, kEntries / kFolders);
    return library;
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
