// What reading tags costs: a dry run over 10,000 tagged mp3 files "NNNNN - 7 Years NNNNN.mp3"
// with tags, the same dry run without them, and a bare loop that lists the directory and opens
// each file and reads its first 4 KB. The tree is made once (copies of one small tagged file)
// and only read, so every benchmark and every turn uses the same files, warm in the page cache.
// Run: build/release/bench/core/kestrava_tags_bench
// The tree is made under $KESTRAVA_BENCH_DIR (default /var/tmp, disk-backed) and removed again.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench_tree.h"
#include "platform/file_system.h"
#include "platform/memory_file_system.h"
#include "run/batch_rename.h"
#include "run/run_choices.h"
#include "tags/taglib_tag_source.h"

namespace {

constexpr int kEntries = 10'000;
constexpr std::string_view kMasks[] = {"*.mp3"};

std::string BigEndian32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string TextFrame(const char* id, std::string_view text) {
    return id + BigEndian32(static_cast<std::uint32_t>(text.size() + 1)) + std::string(2, '\0') +
           '\0' + std::string(text);
}

// An ID3v2.3 tag (title, artist, album, 1 KB of padding) in front of 16 silent MPEG frames:
// about 8 KB, the first 4 KB of which hold the whole tag.
std::string TaggedTemplate() {
    std::string frames = TextFrame("TIT2", "7 Years") + TextFrame("TPE1", "Lukas Graham") +
                         TextFrame("TALB", "Blue Album");
    frames.resize(frames.size() + 1024, '\0');
    const auto size = static_cast<std::uint32_t>(frames.size());
    std::string tag = std::string("ID3\x03\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7) {
        tag += static_cast<char>((size >> shift) & 0x7F);
    }
    std::string audio("\xFF\xFB\x90\x64", 4);
    audio.resize(417, '\0');
    tag += frames;
    for (int i = 0; i < 16; ++i) {
        tag += audio;
    }
    return tag;
}

const kestrava::bench::BenchTree& Tree() {
    static const kestrava::bench::BenchTree tree(
        "tags", kEntries,
        [](int i) {
            char name[64];
            std::snprintf(name, sizeof name, "%05d - 7 Years %05d.mp3", i, i);
            return std::string(name);
        },
        kestrava::bench::Made::Files, TaggedTemplate());
    return tree;
}

// The bare loop: list the directory, open each "*.mp3" and read its first 4 KB.
std::size_t OpenAndReadLoop(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    const int fd = ::dirfd(dir);
    std::array<char, 4096> head;
    std::size_t read = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.ends_with(".mp3")) {
            continue;
        }
        const int file = ::openat(fd, entry->d_name, O_RDONLY | O_CLOEXEC);
        if (file >= 0 && ::read(file, head.data(), head.size()) > 0) {
            ++read;
        }
        ::close(file);
    }
    ::closedir(dir);
    return read;
}

// The command line's dry run: the same run over a copy of the names held in memory.
std::size_t DryRun(const std::string& path, bool useTags) {
    kestrava::MemoryFileSystem preview;
    preview.CopyDirectory(kestrava::SystemFileSystem(), path);
    const kestrava::TagLibTagSource tags(path);
    kestrava::RunChoices options;
    options.naming.useTags = useTags;
    options.tags = &tags;
    kestrava::RunObserver observer;
    const kestrava::RunReport report =
        kestrava::RenameBatch(preview, path, kMasks, options, observer);
    std::size_t keptByTitle = 0;
    for (std::size_t i = 0; i < report.size(); ++i) {
        keptByTitle += report[i].keptBy == kestrava::KeptBy::Title ? 1 : 0;
    }
    return useTags ? keptByTitle : report.renamed();
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The three in one iteration, in turn first, so that the ratios are free of drift between
// separate benchmarks. The reported time is the run with tags; the others stand in counters.
void BM_TagsVsBareLoop(benchmark::State& state) {
    const std::string& path = Tree().path();
    OpenAndReadLoop(path);  // warm the page cache
    std::array<double, 3> total{};
    int iteration = 0;
    for (auto _ : state) {
        std::array<double, 3> seconds{};
        for (int turn = 0; turn < 3; ++turn) {
            const int which = (turn + iteration) % 3;
            const auto start = std::chrono::steady_clock::now();
            const std::size_t done = which == 0   ? DryRun(path, true)
                                     : which == 1 ? DryRun(path, false)
                                                  : OpenAndReadLoop(path);
            seconds[which] = Seconds(start);
            if (done != kEntries) {
                state.SkipWithError("not every entry was read, renamed or kept by its title");
            }
        }
        for (int which = 0; which < 3; ++which) {
            total[which] += seconds[which];
        }
        ++iteration;
        state.SetIterationTime(seconds[0]);
    }
    state.counters["with_tags_ms"] = total[0] * 1e3 / iteration;
    state.counters["without_tags_ms"] = total[1] * 1e3 / iteration;
    state.counters["open_read_ms"] = total[2] * 1e3 / iteration;
    state.counters["ratio_to_open_read"] = total[0] / total[2];
}
BENCHMARK(BM_TagsVsBareLoop)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
