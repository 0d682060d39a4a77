// The portable-names rule over 100,000 names in memory, next to the cleaning rule over the same
// names, so that the cost the rule adds to a run shows per name. The mix is a music library's:
// mostly plain ASCII "00042 - Title 00042.mp3", some composed Unicode, a few names the rule
// changes; each kind is also timed alone. Run: build/release/bench/core/kestrava_portable_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_tree.h"
#include "naming/name_cleaning.h"
#include "naming/portable_names.h"

namespace {

constexpr int kNames = 100'000;

enum class Kind { Mixed, PlainAscii, ComposedUnicode, NeedsChanges };

// One name of each 100: 85 plain ASCII, 10 composed Unicode, 5 that the rule changes.
std::string NameOf(int index, Kind kind) {
    const int slot = kind == Kind::Mixed             ? index % 100
                     : kind == Kind::PlainAscii      ? 0
                     : kind == Kind::ComposedUnicode ? 85
                                                     : 95 + index % 5;
    const std::string number = std::to_string(10'000 + index).substr(1);
    if (slot < 85) {
        return kestrava::bench::NumberedTitle(index, "mp3");
    }
    if (slot < 95) {
        return number + " - Песня Café " + number + ".flac";
    }
    static const char* const changed[] = {
        " - Act 1: Overture",     // a colon
        " - Who Are You?",        // a question mark
        " - Cafe\u0301 del Mar",  // decomposed, as a Mac writes it
        " - Live...",             // dots before the extension
        " - \"Heroes\" <Remix>",  // quotes and angle brackets
    };
    return number + changed[slot - 95] + ".mp3";
}

const std::vector<std::string>& Names(Kind kind) {
    static std::vector<std::vector<std::string>> names(4);
    std::vector<std::string>& list = names[static_cast<int>(kind)];
    if (list.empty()) {
        for (int i = 0; i < kNames; ++i) {
            list.push_back(NameOf(i, kind));
        }
    }
    return list;
}

Kind KindOf(const benchmark::State& state) {
    return static_cast<Kind>(state.range(0));
}

void BM_CleanFileName(benchmark::State& state) {
    const std::vector<std::string>& names = Names(KindOf(state));
    std::string cleaned;
    for (auto _ : state) {
        for (const std::string& name : names) {
            kestrava::CleanFileName(name, {}, cleaned);
            benchmark::DoNotOptimize(cleaned.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_CleanFileName)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MakePortable(benchmark::State& state) {
    const std::vector<std::string>& names = Names(KindOf(state));
    kestrava::PortableName portable;
    std::size_t changed = 0;
    for (auto _ : state) {
        changed = 0;
        for (const std::string& name : names) {
            kestrava::MakePortable(name, false, portable);
            changed += portable.changes.Empty() ? 0 : 1;
        }
        benchmark::DoNotOptimize(changed);
    }
    state.SetItemsProcessed(state.iterations() * kNames);
    state.counters["changed"] = static_cast<double>(changed);
}
BENCHMARK(BM_MakePortable)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// What a run with the option does per name: the cleaning rule, then the portable one.
void BM_CleanThenMakePortable(benchmark::State& state) {
    const std::vector<std::string>& names = Names(KindOf(state));
    std::string cleaned;
    kestrava::PortableName portable;
    for (auto _ : state) {
        for (const std::string& name : names) {
            kestrava::CleanFileName(name, {}, cleaned);
            kestrava::MakePortable(cleaned, false, portable);
            benchmark::DoNotOptimize(portable.name.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_CleanThenMakePortable)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
