// The album numbering over one folder of N names, next to the default rule over the same names,
// and the plain dry run (the run over an in-memory copy of the folder) with and without the album
// numbering before it: their ratio is what the album mode may cost (at most 1.3x). The
// Complexity lines show the growth in N. The padding is timed beside it: over the same names and
// ("unpadded") over "D-T Title NNNNN.mp3" whose tracks 0 to 99 are padded, as a dry run with
// padding next to the same dry run in album mode (at most 1.3x).
// Names: "DD-TTT Title NNNNN.mp3" (99 discs of up to 1,000 tracks, numbered by the folder) with
// the last 1% "Bonus NNNNN.mp3"; or ("on_its_own") "TTT - 7 Days NNNNN.mp3" whose numbers repeat,
// so that no numbering holds and every name is decided on its own. Run:
// build/release/bench/core/kestrava_album_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "in_turn.h"
#include "naming/album_numbering.h"
#include "naming/name_cleaning.h"
#include "naming/name_list.h"
#include "naming/track_padding.h"
#include "platform/file_types.h"
#include "platform/memory_file_system.h"
#include "run/batch_rename.h"

namespace {

const std::string kFolder = "/album";

std::string NameOf(int i, int count, int style) {
    char name[64];
    if (style == 1) {
        std::snprintf(name, sizeof name, "%03d - 7 Days %05d.mp3", i % 1000, i);
    } else if (style == 2 && i < count - count / 100) {
        std::snprintf(name, sizeof name, "%d-%d Title %05d.mp3", i / 1000 + 1, i % 1000, i);
    } else if (i < count - count / 100) {
        std::snprintf(name, sizeof name, "%02d-%03d Title %05d.mp3", i / 1000 + 1, i % 1000, i);
    } else {
        std::snprintf(name, sizeof name, "Bonus %05d.mp3", i);
    }
    return name;
}

// The folder in memory, and its names in byte order as a plan step holds them.
struct Folder {
    kestrava::MemoryFileSystem files;
    std::vector<std::string_view> names;

    Folder(int count, int style) {
        for (int i = 0; i < count; ++i) {
            files.AddFile(NameOf(i, count, style));
        }
        for (const auto& entry : files.entries()) {
            names.push_back(entry.first);
        }
    }
};

std::size_t DryRun(Folder& folder, const kestrava::NamingChoices& naming = {}) {
    kestrava::MemoryFileSystem copy;
    copy.CopyDirectory(folder.files, kFolder);
    kestrava::RunObserver silent;
    const kestrava::RunReport report = kestrava::RenameBatch(
        copy, kestrava::DirectoryPath(kFolder), kestrava::MasksOf(kestrava::FileType::Mp3),
        {.naming = naming}, silent);
    return report.renamed();
}

void BM_CleanFileName(benchmark::State& state, int style) {
    Folder folder(static_cast<int>(state.range(0)), style);
    for (auto _ : state) {
        kestrava::NameList newNames;
        std::string newName;
        for (const std::string_view name : folder.names) {
            kestrava::CleanFileName(name, {}, newName);
            newNames.Add(newName);
        }
        benchmark::DoNotOptimize(newNames.byteCount());
    }
    state.SetComplexityN(state.range(0));
}

void BM_NumberAlbum(benchmark::State& state, int style) {
    Folder folder(static_cast<int>(state.range(0)), style);
    for (auto _ : state) {
        const kestrava::AlbumNumbering numbering = kestrava::NumberAlbum(folder.names, {});
        benchmark::DoNotOptimize(numbering.newNames.byteCount());
    }
    state.SetComplexityN(state.range(0));
}

// The plain dry run and the dry run with the album numbering first, in turn first in each
// iteration: their ratio is the album mode's cost. The reported time is the album dry run's.
void BM_AlbumDryRunVsDryRun(benchmark::State& state, int style) {
    Folder folder(static_cast<int>(state.range(0)), style);
    kestrava::bench::TimeInTurn(
        state, "album_dry_run",
        [&] {
            const auto start = std::chrono::steady_clock::now();
            const kestrava::AlbumNumbering numbering = kestrava::NumberAlbum(folder.names, {});
            benchmark::DoNotOptimize(numbering.newNames.byteCount());
            benchmark::DoNotOptimize(DryRun(folder));
            return kestrava::bench::SecondsSince(start);
        },
        "dry_run",
        [&] {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(DryRun(folder));
            return kestrava::bench::SecondsSince(start);
        });
    state.SetComplexityN(state.range(0));
}

void BM_PadTrackNumbers(benchmark::State& state, int style) {
    Folder folder(static_cast<int>(state.range(0)), style);
    for (auto _ : state) {
        const kestrava::TrackPadding padding =
            kestrava::PadTrackNumbers(folder.names, {.pad = true});
        benchmark::DoNotOptimize(padding.newNames.byteCount());
    }
    state.SetComplexityN(state.range(0));
}

// The dry run with padding and the dry run in album mode (what kestrava-cli --pad -n and
// --album -n do over a folder), in turn: their ratio is what padding costs beside the album
// mode. The reported time is the padding's.
void BM_PadDryRunVsAlbumDryRun(benchmark::State& state, int style) {
    Folder folder(static_cast<int>(state.range(0)), style);
    kestrava::bench::TimeInTurn(
        state, "pad_dry_run",
        [&] {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(DryRun(folder, {.pad = true}));
            return kestrava::bench::SecondsSince(start);
        },
        "album_dry_run",
        [&] {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(DryRun(folder, {.album = true}));
            return kestrava::bench::SecondsSince(start);
        });
    state.SetComplexityN(state.range(0));
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(25'000)->Arg(50'000)->Arg(100'000);
    benchmark->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

constexpr int kNumbered = 0;
constexpr int kOnItsOwn = 1;
constexpr int kUnpadded = 2;
BENCHMARK_CAPTURE(BM_CleanFileName, numbered, kNumbered)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_NumberAlbum, numbered, kNumbered)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_AlbumDryRunVsDryRun, numbered, kNumbered)->Apply(Sizes)->UseManualTime();
BENCHMARK_CAPTURE(BM_CleanFileName, on_its_own, kOnItsOwn)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_NumberAlbum, on_its_own, kOnItsOwn)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_AlbumDryRunVsDryRun, on_its_own, kOnItsOwn)->Apply(Sizes)->UseManualTime();
BENCHMARK_CAPTURE(BM_PadTrackNumbers, numbered, kNumbered)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PadTrackNumbers, unpadded, kUnpadded)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PadDryRunVsAlbumDryRun, numbered, kNumbered)->Apply(Sizes)->UseManualTime();
BENCHMARK_CAPTURE(BM_PadDryRunVsAlbumDryRun, unpadded, kUnpadded)->Apply(Sizes)->UseManualTime();
BENCHMARK_CAPTURE(BM_PadDryRunVsAlbumDryRun, on_its_own, kOnItsOwn)->Apply(Sizes)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
