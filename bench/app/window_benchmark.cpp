// Renaming a directory of 100,000 mp3 files through the window (offscreen, the start button
// pressed, the run on its own thread while the bar repaints, the list and count read again, the
// closing box built) next to the core run alone over an identical directory, in the same process.
//
// Run: build/<dir>/bench/app/kestrava_window_bench [--benchmark_repetitions=3]
// Trees are made under $KESTRAVA_BENCH_DIR (default /var/tmp) and removed afterwards; making
// and removing them is not timed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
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

// Notes when one widget paints: the progress bar must keep moving on screen during a run,
// never going longer than a tenth of a second without a paint.
class PaintCounter : public QObject {
public:
    PaintCounter() { clock_.start(); }

    int paints = 0;
    qint64 longestGapMs = 0;

    // The run ended: the gap since the last paint counts too.
    void End() { Note(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            Note();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Note() { longestGapMs = std::max(longestGapMs, clock_.restart()); }

    QElapsedTimer clock_;
};

void BM_WindowRun(benchmark::State& state) {
    QString shown;
    int barPaints = 0;
    double paintsPerSecond = 0;
    qint64 longestGapMs = 0;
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
            QEventLoop untilEnd;
            QObject::connect(&form, &TForm1::runFinished, &untilEnd, &QEventLoop::quit);
            QElapsedTimer run;
            run.start();
            PaintCounter counter;
            form.ProgressBar1->installEventFilter(&counter);
            state.ResumeTiming();
            form.Button1->click();
            untilEnd.exec();
            state.PauseTiming();
            counter.End();
            barPaints = counter.paints;
            paintsPerSecond = 1000.0 * counter.paints / static_cast<double>(run.elapsed());
            longestGapMs = std::max(longestGapMs, counter.longestGapMs);
            if (::chdir("/") != 0) {
                state.SkipWithError("cannot leave the tree");
            }
        }
        state.ResumeTiming();
    }
    state.SetLabel(shown.toStdString());
    state.counters["bar_paints_per_run"] = barPaints;
    state.counters["bar_paints_per_s"] = paintsPerSecond;
    state.counters["longest_gap_ms"] = static_cast<double>(longestGapMs);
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
