// The directory list on big directories: opening a directory of N subdirectories from its
// parent in the window (read, sorted, shown, counted and painted) and leaving it again, next to
// the core listing of the same directory alone, for N from 12,500 to 100,000.
//
// Run: build/<dir>/bench/app/kestrava_directory_list_bench [--benchmark_repetitions=3]
// Trees are made under $KESTRAVA_BENCH_DIR (default /var/tmp), once per size, and removed at the
// end; making and removing them is not timed.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "Unit1.h"
#include "bench_tree.h"
#include "directory_list.h"
#include "platform/subdirectories.h"

namespace {

// A parent holding one directory, "many", of N subdirectories named as artists are.
class Library {
public:
    explicit Library(int subdirectories)
        : parent_(
              "library", 1, [](int) { return std::string("many"); },
              kestrava::bench::Made::Directories) {
        many_ = parent_.path() + "/many";
        char name[64];
        for (int i = 0; i < subdirectories; ++i) {
            std::snprintf(name, sizeof name, "%s/Artist %d", many_.c_str(), (i * 7919) % 100'003);
            if (::mkdir(name, 0755) != 0) {
                std::perror(name);
                std::exit(1);
            }
        }
        ::sync();
    }
    const std::string& parent() const { return parent_.path(); }
    const std::string& many() const { return many_; }

private:
    kestrava::bench::BenchTree parent_;
    std::string many_;
};

Library& LibraryOf(int subdirectories) {
    static std::map<int, std::unique_ptr<Library>> made;
    auto& library = made[subdirectories];
    if (!library) {
        library = std::make_unique<Library>(subdirectories);
    }
    return *library;
}

void BM_CoreListing(benchmark::State& state) {
    const Library& library = LibraryOf(static_cast<int>(state.range(0)));
    std::size_t listed = 0;
    for (auto _ : state) {
        listed =
            kestrava::ListSubdirectories(kestrava::SystemFileSystem(), library.many()).names.size();
    }
    state.counters["listed"] = static_cast<double>(listed);
}

// The window in the parent; each iteration moves the list into "many" (`enter`) or back out of
// it, and paints, timing only that move.
void MoveThroughWindow(benchmark::State& state, bool enter) {
    const Library& library = LibraryOf(static_cast<int>(state.range(0)));
    if (::chdir(library.parent().c_str()) != 0) {
        state.SkipWithError("cannot enter the library");
        return;
    }
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    const QByteArray parent = QByteArray::fromStdString(library.parent());
    const QByteArray many = QByteArray::fromStdString(library.many());
    for (auto _ : state) {
        state.PauseTiming();
        form.DirectoryListBox1->SetDirectory(enter ? parent : many);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        form.DirectoryListBox1->SetDirectory(enter ? many : parent);
        while (form.DirectoryListBox1->sorting()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        form.repaint();
    }
    state.counters["lines"] = form.DirectoryListBox1->count();
    if (::chdir("/") != 0) {
        state.SkipWithError("cannot leave the library");
    }
}

void BM_WindowOpens(benchmark::State& state) {
    MoveThroughWindow(state, true);
}
void BM_WindowLeaves(benchmark::State& state) {
    MoveThroughWindow(state, false);
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(12'500)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
    benchmark->UseRealTime()->MinTime(0.5);
}
BENCHMARK(BM_CoreListing)->Apply(Sizes);
BENCHMARK(BM_WindowOpens)->Apply(Sizes);
BENCHMARK(BM_WindowLeaves)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
