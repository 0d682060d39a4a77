// Renaming a directory of 100,000 entries "NNNNN - Title NNNNN.mp3" with the run (type row 0),
// next to a bare readdir + renameat2(RENAME_NOREPLACE) loop over an identical fresh tree, and
// the heap the run needs. Each iteration builds its fresh trees outside the timed region.
// Run: build/release/bench/core/kestrava_rename_bench
// The trees are made under $KESTRAVA_BENCH_DIR (default /var/tmp, disk-backed) and removed again.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#include "bench_tree.h"
#include "in_turn.h"
#include "naming/name_cleaning.h"
#include "platform/file_types.h"
#include "run/batch_rename.h"

// Counts every allocation of the process, with the bytes alive and their peak.
namespace {
std::atomic<std::size_t> allocations{0};
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* CountedAllocation(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t live =
        liveBytes.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
        malloc_usable_size(block);
    std::size_t peak = peakBytes.load(std::memory_order_relaxed);
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return block;
}

void CountedRelease(void* block) {
    if (block != nullptr) {
        liveBytes.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
        std::free(block);
    }
}
}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
void operator delete(void* block) noexcept {
    CountedRelease(block);
}
void operator delete[](void* block) noexcept {
    CountedRelease(block);
}
void operator delete(void* block, std::size_t) noexcept {
    CountedRelease(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    CountedRelease(block);
}

namespace {

constexpr int kEntries = 100'000;

// Name styles: 0 = "00042 - Title 00042.mp3" (the new name fits a short string), 1 = a longer
// title whose new name does not.
std::string NameOf(int i, int style) {
    char name[96];
    if (style == 0) {
        std::snprintf(name, sizeof name, "%05d - Title %05d.mp3", i, i);
    } else {
        std::snprintf(name, sizeof name, "%05d - Some Artist - A Longer Title %05d.mp3", i, i);
    }
    return name;
}

// One fresh directory of kEntries empty files, removed when done with.
class FreshTree : public kestrava::bench::BenchTree {
public:
    explicit FreshTree(int style)
        : BenchTree("rename", kEntries, [style](int i) { return NameOf(i, style); }) {}
};

// The bare loop: rename each "*.mp3" entry to its cleaned name as readdir yields it.
std::size_t BareRenameLoop(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    const int fd = ::dirfd(dir);
    std::size_t renamed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() < 4 || name.substr(name.size() - 4) != ".mp3") {
            continue;
        }
        const std::size_t keep = name.find_first_not_of(kestrava::StripChars);
        if (keep == 0 || keep == std::string_view::npos) {
            continue;
        }
        if (::renameat2(fd, entry->d_name, fd, entry->d_name + keep, RENAME_NOREPLACE) == 0) {
            ++renamed;
        }
    }
    ::closedir(dir);
    return renamed;
}

struct BatchFigures {
    std::size_t renamed = 0;
    std::size_t allocations = 0;
    std::size_t peakHeap = 0;
};

BatchFigures RunBatch(const std::string& path) {
    kestrava::RunObserver observer;
    const std::size_t allocationsBefore = allocations.load();
    const std::size_t liveBefore = liveBytes.load();
    peakBytes.store(liveBefore);
    BatchFigures figures;
    {
        const kestrava::RunReport report = kestrava::RenameBatch(
            kestrava::SystemFileSystem(), kestrava::DirectoryPath(path),
            kestrava::MasksOf(kestrava::FileType::Mp3), kestrava::RunChoices{}, observer);
        figures.renamed = report.renamed();
        benchmark::DoNotOptimize(report.size());
    }
    figures.allocations = allocations.load() - allocationsBefore;
    figures.peakHeap = peakBytes.load() - liveBefore;
    return figures;
}

long MaxRssKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_BareRenameLoop(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        {
            const FreshTree tree(static_cast<int>(state.range(0)));
            state.ResumeTiming();
            if (BareRenameLoop(tree.path()) != kEntries) {
                state.SkipWithError("not every entry was renamed");
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareRenameLoop)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RenameBatch(benchmark::State& state) {
    BatchFigures figures;
    std::size_t nameBytes = 0;
    const long rssBefore = MaxRssKilobytes();
    for (auto _ : state) {
        state.PauseTiming();
        {
            const FreshTree tree(static_cast<int>(state.range(0)));
            nameBytes = tree.nameBytes();
            state.ResumeTiming();
            figures = RunBatch(tree.path());
            state.PauseTiming();
        }
        if (figures.renamed != kEntries) {
            state.SkipWithError("not every entry was renamed");
        }
        state.ResumeTiming();
    }
    state.counters["allocs_per_entry"] = static_cast<double>(figures.allocations) / kEntries;
    state.counters["peak_heap_MB"] = static_cast<double>(figures.peakHeap) / 1e6;
    state.counters["peak_heap_per_name_byte"] =
        static_cast<double>(figures.peakHeap) / static_cast<double>(nameBytes);
    state.counters["maxrss_growth_MB"] = static_cast<double>(MaxRssKilobytes() - rssBefore) / 1e3;
}
BENCHMARK(BM_RenameBatch)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// Both ways in one iteration, in turn first, each over its own fresh tree: the ratio of the
// run's time to the bare loop's. The reported time is the run's.
void BM_RenameBatchVsBareLoop(benchmark::State& state) {
    const int style = static_cast<int>(state.range(0));
    const auto timed = [&state, style](const std::function<std::size_t(const std::string&)>& way) {
        const FreshTree tree(style);
        const auto start = std::chrono::steady_clock::now();
        const std::size_t renamed = way(tree.path());
        const double seconds = kestrava::bench::SecondsSince(start);
        if (renamed != kEntries) {
            state.SkipWithError("not every entry was renamed");
        }
        return seconds;
    };
    kestrava::bench::TimeInTurn(
        state, "batch",
        [&] { return timed([](const std::string& path) { return RunBatch(path).renamed; }); },
        "bare", [&] { return timed(BareRenameLoop); });
}
BENCHMARK(BM_RenameBatchVsBareLoop)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
