// Renaming a directory of 100,000 mp3 files through the window (offscreen, the start button
// pressed, the progress bar kept alive, the list and count read again, the closing box built)
// next to the core run alone over an identical directory, in the same process.
//
// Run: build/<dir>/bench/app/kestrava_window_bench [--benchmark_repetitions=3]
// Trees are made under $KESTRAVA_BENCH_DIR (default /var/tmp) and removed afterwards; making
// and removing them is not timed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Unit1.h"
#include "batch_rename.h"
#include "bench_tree.h"
#include "file_types.h"
#include "holding_progress_bar.h"

namespace {

constexpr int kFiles = 100'000;

// A fresh directory of kFiles names that all need cleaning.
class Tree : public kestrava::bench::BenchTree {
public:
    Tree()
        : BenchTree("window", kFiles,
                    [](int i) { return kestrava::bench::NumberedTitle(i, "mp3"); }) {}
};

void BM_CoreRun(benchmark::State& state) {
    std::size_t renamed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Tree tree;
            kestrava::RunObserver silent;
            state.ResumeTiming();
            renamed = kestrava::RenameBatch(kestrava::SystemFileSystem(),
                                            kestrava::DirectoryPath(tree.path()),
                                            kestrava::MasksOf(kestrava::FileType::Mp3),
                                            kestrava::RunOptions{}, silent)
                          .renamed();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["renamed"] = static_cast<double>(renamed);
}
BENCHMARK(BM_CoreRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Counts the paints of one widget: the progress bar must keep moving on screen during a run.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

void BM_WindowRun(benchmark::State& state) {
    QString shown;
    int barPaints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Tree tree;
            if (::chdir(tree.path().c_str()) != 0) {
                state.SkipWithError("cannot enter the tree");
                break;
            }
            TForm1 form;
            form.SetBoxPresenter([&shown](QMessageBox& box) { shown = box.text(); });
            form.show();
            QCoreApplication::processEvents();
            PaintCounter counter;
            form.ProgressBar1->installEventFilter(&counter);
            state.ResumeTiming();
            form.Button1->click();
            state.PauseTiming();
            barPaints = counter.paints;
            if (::chdir("/") != 0) {
                state.SkipWithError("cannot leave the tree");
            }
        }
        state.ResumeTiming();
    }
    state.SetLabel(shown.toStdString());
    state.counters["bar_paints_per_run"] = barPaints;
}
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
