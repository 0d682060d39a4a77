// Renaming a directory of 100,000 mp3 files through the window (offscreen, the start button
// pressed, the journal written, the run on its own thread while the bar repaints, the list
// and count read again, the closing box built) next to the core run alone, without a journal,
// over an identical directory; and the window's preview of such a directory (from the button to
// the dialog shown and scrolled to its end) next to the core's dry run of it, in the same process;
// and the window's count of a tree of 100,000 mp3 files in 5,000 folders ("с подпапками" ticked,
// until the number is shown) next to the core's count of it.
//
// Run: build/<dir>/bench/app/kestrava_window_bench [--benchmark_repetitions=3]
// Trees are made under $KESTRAVA_BENCH_DIR (default /var/tmp) and removed afterwards; making
// and removing them is not timed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Unit1.h"
#include "bench_tree.h"
#include "holding_progress_bar.h"
#include "journal/journal_store.h"
#include "journal/journaling_observer.h"
#include "platform/file_types.h"
#include "platform/memory_file_system.h"
#include "preview_dialog.h"
#include "preview_model.h"
#include "run/batch_rename.h"
#include "run/tree_run.h"
#include "tree_counter.h"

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
                                            kestrava::RunChoices{}, silent)
                          .renamed();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["renamed"] = static_cast<double>(renamed);
}
BENCHMARK(BM_CoreRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The core run with only the journal added, written where the window writes it: what the
// journal itself costs, apart from the window.
void BM_CoreRunWithJournal(benchmark::State& state) {
    kestrava::JournalStore journals(kestrava::JournalStore::DefaultDirectory());
    for (auto _ : state) {
        state.PauseTiming();
        {
            Tree tree;
            kestrava::RunObserver silent;
            kestrava::JournalWriter journal;
            std::string journalPath;
            state.ResumeTiming();
            if (journals.Begin(tree.path(), kestrava::SystemFileSystem(), journal, journalPath) !=
                0) {
                state.SkipWithError("cannot write the journal");
                break;
            }
            kestrava::JournalingObserver observer(silent, &journal, journalPath);
            kestrava::RenameBatch(
                kestrava::SystemFileSystem(), kestrava::DirectoryPath(tree.path()),
                kestrava::MasksOf(kestrava::FileType::Mp3), kestrava::RunChoices{}, observer);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CoreRunWithJournal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The core's preview of the same run: a copy of the directory's names in memory and the run over
// it, as the command line's --dry-run does.
void BM_CoreDryRun(benchmark::State& state) {
    const Tree tree;
    std::size_t renamed = 0;
    for (auto _ : state) {
        kestrava::MemoryFileSystem copy;
        if (copy.CopyDirectory(kestrava::SystemFileSystem(), tree.path()) != 0) {
            state.SkipWithError("cannot read the tree");
            break;
        }
        kestrava::RunObserver silent;
        renamed = kestrava::RenameBatch(copy, kestrava::DirectoryPath(tree.path()),
                                        kestrava::MasksOf(kestrava::FileType::Mp3),
                                        kestrava::RunChoices{}, silent)
                      .renamed();
    }
    state.counters["renamed"] = static_cast<double>(renamed);
}
BENCHMARK(BM_CoreDryRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The preview button pressed, until its dialog is on screen, has read every name and is scrolled
// to its last line.
void BM_WindowPreview(benchmark::State& state) {
    const Tree tree;
    if (::chdir(tree.path().c_str()) != 0) {
        state.SkipWithError("cannot enter the tree");
        return;
    }
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    int rows = 0;
    form.SetDialogPresenter([&state, &rows](QDialog& dialog) {
        auto& preview = dynamic_cast<PreviewDialog&>(dialog);
        preview.show();
        while (preview.reading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        preview.table->scrollToBottom();
        QCoreApplication::processEvents();
        state.PauseTiming();
        rows = preview.model->rowCount();
        preview.reject();
    });
    for (auto _ : state) {
        form.Button2->click();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    if (::chdir("/") != 0) {
        state.SkipWithError("cannot leave the tree");
    }
}
BENCHMARK(BM_WindowPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Counts the paints of one widget: the progress bar must keep moving on screen during a run.
// Notes when one widget paints: while the run renames, the progress bar must keep moving on
// screen, never going longer than a tenth of a second without a paint. (While the run still
// reads the directory the bar has nothing new to show.)
class PaintCounter : public QObject {
public:
    PaintCounter() { clock_.start(); }

    int paints = 0;
    qint64 longestGapMs = 0;

    // Paints a second, from the first paint to the last.
    double Rate() const {
        return paints < 2 ? 0.0 : 1000.0 * (paints - 1) / static_cast<double>(last_ - first_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const qint64 now = clock_.elapsed();
            if (paints++ == 0) {
                first_ = now;
            } else {
                longestGapMs = std::max(longestGapMs, now - last_);
            }
            last_ = now;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer clock_;
    qint64 first_ = 0;
    qint64 last_ = 0;
};

void BM_WindowRun(benchmark::State& state) {
    QString shown;
    int barPaints = 0;
    double paintsPerSecond = 0;
    qint64 longestGapMs = 0;
    qint64 guiStallMs = 0;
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
            PaintCounter counter;
            form.ProgressBar1->installEventFilter(&counter);
            // How long the window's thread ever goes without handling a 10 ms timer.
            QElapsedTimer sinceTick;
            QTimer ticks;
            qint64 longestStall = 0;
            QObject::connect(&ticks, &QTimer::timeout,
                             [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
            sinceTick.start();
            ticks.start(10);
            state.ResumeTiming();
            form.Button1->click();
            untilEnd.exec();
            state.PauseTiming();
            ticks.stop();
            guiStallMs = std::max(guiStallMs, longestStall);
            barPaints = counter.paints;
            paintsPerSecond = counter.Rate();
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
    state.counters["gui_stall_ms"] = static_cast<double>(guiStallMs);
}
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

constexpr int kLibraryFolders = 5'000;

// kLibraryFolders folders of kFiles / kLibraryFolders mp3 files each, made once: counting
// changes nothing.
const kestrava::bench::BenchLibrary& Library() {
    static const kestrava::bench::BenchLibrary library("library", kLibraryFolders,
                                                       kFiles / kLibraryFolders);
    return library;
}

void BM_CoreTreeCount(benchmark::State& state) {
    const std::string root = kestrava::DirectoryPath(Library().path());
    kestrava::TreeCount count;
    for (auto _ : state) {
        count = kestrava::CountTree(kestrava::SystemFileSystem(), root,
                                    kestrava::MasksOf(kestrava::FileType::Mp3));
    }
    state.counters["entries"] = static_cast<double>(count.entries);
    state.counters["folders"] = static_cast<double>(count.folders);
}
BENCHMARK(BM_CoreTreeCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// From ticking the box to the number shown; the count runs on another thread meanwhile.
void BM_WindowTreeCount(benchmark::State& state) {
    TForm1 form(nullptr, QByteArray::fromStdString(Library().path()));
    form.show();
    QCoreApplication::processEvents();
    auto* counter = form.findChild<TreeCounter*>();
    QString shown;
    for (auto _ : state) {
        QEventLoop counted;
        QObject::connect(counter, &TreeCounter::counted, &counted, &QEventLoop::quit);
        form.CheckBox3->setChecked(true);
        counted.exec();
        state.PauseTiming();
        shown = form.Label2->text();
        form.CheckBox3->setChecked(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(shown.toStdString());
}
BENCHMARK(BM_WindowTreeCount)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    // The window's journals go beside the trees, on the same file system, and are removed after.
    const char* base = std::getenv("KESTRAVA_BENCH_DIR");
    std::string state = std::string(base ? base : "/var/tmp") + "/kestrava-state-XXXXXX";
    if (::mkdtemp(state.data()) == nullptr) {
        std::perror(state.c_str());
        return 1;
    }
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(state, ignored);
    return 0;
}
