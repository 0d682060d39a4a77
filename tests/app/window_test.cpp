// The real window, driven as a person would, in a temporary directory on the offscreen platform.
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QThreadPool>
#include <filesystem>
#include <memory>
#include <semaphore>
#include <set>
#include <string>

#include "Unit1.h"
#include "directory_lines.h"
#include "directory_list.h"
#include "gated_file_system.h"
#include "holding_progress_bar.h"
#include "link_label.h"
#include "reason_text.h"
#include "run/batch_rename.h"
#include "temp_directory.h"
#include "url_catcher.h"
#include "volume_picker.h"
#include "window_fixture.h"
#include "window_language.h"
#include "window_settings.h"

using kestrava::testing::Describe;
using kestrava::testing::OpenWindow;
using kestrava::testing::ShownBox;
using kestrava::testing::TempDirectory;
using Names = std::set<std::string>;

namespace {

// Paths go into a QByteArray unchanged, so a comparison works on the bytes themselves. A name that
// is not valid UTF-8, such as "bad\xff name", would lose its odd byte in a QString.
QByteArray Bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

// The names of a directory, readable in a failure message.
QString Listed(const Names& names) {
    return QString::fromStdString(Describe(names));
}

}  // namespace

// The tests share state that belongs to the process: its current directory, the installed
// language, the global thread pool and the handler for https addresses. A test that changes one of
// these has to put it back, because QTest runs the slots one after another in the same process.
// Folders, windows and gated file systems are locals of a test. A slot whose name ends in _data
// supplies the rows for the slot of the same name, which then runs once per row.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Russian, as the program shows by default; journals go to a directory of the test's own.
    void initTestCase() {
        // The language has to be set before a window is built. The expected texts in these tests
        // are Russian literals, apart from those in the English test, which switches back to
        // Russian itself.
        InstallWindowLanguage(QLocale(QLocale::Russian));
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state_.path()));
    }
    // QTest calls this after each test function and each data row, also after a failed one. By
    // then the test's own folder and window are destroyed, and moving to "/" keeps the next test
    // from starting inside a folder of the last.
    void cleanup() { QVERIFY(::chdir("/") == 0); }

    void windowAsDescribed() {
        TempDirectory directory;
        OpenWindow window(directory.path());
        TForm1& form = window.form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Kestrava v2.0"));
        QCOMPARE(form.size(), QSize(286, 371));
        // Equal minimum and maximum sizes mean the window cannot be resized, which is why the
        // status bar has no size grip either.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!form.StatusBar1->isSizeGripEnabled());
        QCOMPARE(form.Label2->text(), QStringLiteral("0 файлов"));
        QCOMPARE(form.StatusBar1->currentMessage(), QString::fromUtf8(kestrava::settings::kCredit));
        QCOMPARE(form.Label1->text(), QString::fromUtf8(kestrava::settings::kWebAddress));
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("mp3"));
        QCOMPARE(form.ComboBox1->count(), 5);
        // Rows count from 0, so this is the fourth of the five types. The run test for all audio
        // and the recount test choose it by this same text.
        QCOMPARE(form.ComboBox1->itemText(3), QStringLiteral("все аудио"));
        QVERIFY(!form.CheckBox1->isChecked());
        QCOMPARE(form.CheckBox4->text(), QStringLiteral("для флешки"));
        QCOMPARE(form.CheckBox4->parentWidget(), form.GroupBox1);
        QVERIFY(!form.CheckBox4->isChecked());
        QCOMPARE(form.PadNumbersBox->parentWidget(), form.GroupBox1);
        QVERIFY(!form.PadNumbersBox->isChecked());
        // The box is whole, in its group, and clear of its neighbour in its row and of the
        // preview button.
        const QRect pad = form.PadNumbersBox->geometry();
        QVERIFY(pad.width() >= form.PadNumbersBox->sizeHint().width());
        // geometry() is given in the parent's coordinates, the same ones GroupBox1->rect() uses.
        // The comparison means something only because the box's parent was checked above.
        QVERIFY(form.GroupBox1->rect().contains(pad));
        QCOMPARE(pad.y(), form.CheckBox4->y());
        // Both pointers are cast to QWidget* because the element type of a braced list in a
        // range-for is deduced, and a check box and a button next to each other would not agree on
        // one.
        for (QWidget* other :
             {static_cast<QWidget*>(form.CheckBox4), static_cast<QWidget*>(form.Button2)}) {
            QVERIFY2(!pad.intersects(other->geometry()), qPrintable(other->objectName()));
        }
        QCOMPARE(form.ProgressBar1->orientation(), Qt::Vertical);
        QCOMPARE(form.ProgressBar1->maximum(), 100);
        QCOMPARE(form.ProgressBar1->value(), 0);
        // The list starts in the process's current directory, its own line selected.
        QCOMPARE(window.Directory(), Bytes(directory.path()));
        QCOMPARE(form.DirectoryListBox1->currentRow(),
                 form.DirectoryListBox1->CurrentDirectoryRow());
    }

    // The track number is taken away ("только номер") or kept at the folder's width ("номер 01"),
    // never both: ticking one box clears the other, and clearing leaves the other be.
    void albumAndPadTakeTurns() {
        TempDirectory directory;
        OpenWindow window(directory.path());
        TForm1& form = window.form;
        // Each tick is checked by its effect on the other box: the second tick clears CheckBox2,
        // and the third clears PadNumbersBox in turn.
        form.CheckBox2->setChecked(true);
        form.PadNumbersBox->setChecked(true);
        QVERIFY(!form.CheckBox2->isChecked());
        form.CheckBox2->setChecked(true);
        QVERIFY(!form.PadNumbersBox->isChecked());
        // Both boxes may be off together. Clearing one must not bring the other back, even though
        // the other was ticked a moment ago.
        form.CheckBox2->setChecked(false);
        QVERIFY(!form.PadNumbersBox->isChecked());
        // CheckBox4 is outside this pair, so it stays ticked when PadNumbersBox is ticked after
        // it.
        form.CheckBox4->setChecked(true);
        form.PadNumbersBox->setChecked(true);
        QVERIFY(form.CheckBox4->isChecked());
    }

    void firstCount_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("count");
        QTest::newRow("empty directory") << QStringList{} << "0 файлов";
        QTest::newRow("no mp3 among others") << QStringList{"a.ogg", "b.txt"} << "0 файлов";
        QTest::newRow("one") << QStringList{"01 Intro.mp3"} << "1 файл";
        // Three of the four count: "a.mp3", "B.MP3" whatever its case, and the hidden ".c.mp3".
        // "d.mp3.txt" does not, since only the end of the name decides.
        QTest::newRow("any case, dot-files")
            << QStringList{"a.mp3", "B.MP3", ".c.mp3", "d.mp3.txt"} << "3 файла";
    }
    void firstCount() {
        QFETCH(QStringList, files);
        QFETCH(QString, count);
        TempDirectory directory;
        for (const QString& file : files) {
            directory.AddFile(file.toStdString());
        }
        OpenWindow window(directory.path());
        QCOMPARE(window.Count(), count);
        // The start button follows the count: with nothing of the chosen type in the folder there
        // is nothing to start.
        QCOMPARE(window.form.Button1->isEnabled(), count != "0 файлов");
    }

    void typeChangeRecounts_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("count");
        QTest::newRow("ogg") << "ogg"
                             << "2 файла";
        QTest::newRow("wav") << "wav"
                             << "1 файл";
        // The counts come from the folder built in the test: one mp3, two ogg, one wav, one txt
        // and one subdirectory. All audio gives 1 + 2 + 1 = 4, and all files gives 5 files plus
        // the subdirectory, 6.
        QTest::newRow("all audio") << "все аудио"
                                   << "4 файла";
        QTest::newRow("all files, subdirectory too") << "все файлы"
                                                     << "6 файлов";
        QTest::newRow("typed in capitals") << "OGG"
                                           << "2 файла";
        // A typed text that matches no known type, like an empty one, counts nothing. It does not
        // fall back to the type chosen before.
        QTest::newRow("names no type") << "flac"
                                       << "0 файлов";
        QTest::newRow("empty text") << ""
                                    << "0 файлов";
    }
    void typeChangeRecounts() {
        QFETCH(QString, type);
        QFETCH(QString, count);
        TempDirectory directory;
        for (const char* name : {"01 a.mp3", "02 b.ogg", "03 c.ogg", "04 d.wav", "05 e.txt"}) {
            directory.AddFile(name);
        }
        directory.AddDirectory("06 Live");
        OpenWindow window(directory.path());
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));
        window.ChooseType(type);
        QCOMPARE(window.Count(), count);
        QCOMPARE(window.form.Button1->isEnabled(), count != "0 файлов");
    }

    void startDoesNothingForUnknownType() {
        TempDirectory directory;
        directory.AddFile("01 a.mp3");
        OpenWindow window(directory.path());
        window.ChooseType("flac");
        // The slot is called directly because the button is disabled when the count is zero, so a
        // click would not reach it. The slot itself must also do nothing: no box, and "01 a.mp3"
        // keeps its number.
        window.form.Button1Click();
        QVERIFY(window.boxes.empty());
        QCOMPARE(Listed(directory.Names()), Listed(Names{"01 a.mp3"}));
    }

    void openingLines() {
        TempDirectory directory;
        directory.AddFile("top.mp3");
        directory.AddDirectory("Disc 1");
        directory.AddFile("Disc 1/x.mp3");
        directory.AddFile("Disc 1/y.mp3");
        OpenWindow window(directory.path());
        // The spy is made after the window has opened, so it counts only the moves made below: 1
        // after "Disc 1", still 1 after the folder's own line, 2 after the parent.
        QSignalSpy changes(window.form.DirectoryListBox1, &DirectoryList::directoryChanged);
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));

        window.DoubleClick(window.LineOf("Disc 1"));
        QCOMPARE(window.Directory(), Bytes(directory.PathOf("Disc 1")));
        QCOMPARE(window.Count(), QStringLiteral("2 файла"));
        QCOMPARE(changes.count(), 1);

        // The current directory's own line opens nothing, so the count stays as it was.
        directory.AddFile("Disc 1/z.mp3");
        // The third file was added without telling the window. If this double click reread the
        // folder, the count would become 3 instead of staying at 2.
        window.DoubleClick(window.form.DirectoryListBox1->CurrentDirectoryRow());
        QCOMPARE(window.Count(), QStringLiteral("2 файла"));
        QCOMPARE(changes.count(), 1);

        // Enter opens the selected line: here the parent.
        DirectoryList* list = window.form.DirectoryListBox1;
        // The parent's line stands directly above the current directory's line, and subdirectories
        // start directly below it.
        list->setCurrentRow(list->CurrentDirectoryRow() - 1);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(window.Directory(), Bytes(directory.path()));
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));
        QCOMPARE(changes.count(), 2);
    }

    // Many subdirectories, made in no particular order, are listed as a person reads them, and
    // one far down the list opens as any other. So many that the sort takes a while are shown
    // a moment after the path, sorted all the same.
    void manySubdirectoriesSortedAndOpened_data() {
        QTest::addColumn<int>("artists");
        QTest::newRow("sorted at once") << 500;
        // The size is built from the constant, so this row stays above the limit if the limit is
        // changed. The count has to be even: with an odd one, both loops in the test would make
        // odd numbers and the even names would be missing. It must also be at least 499, as that
        // folder is opened by name.
        QTest::newRow("sorted on another thread")
            << static_cast<int>(DirectoryLines::kSortedAtOnce) + 500;
    }
    void manySubdirectoriesSortedAndOpened() {
        QFETCH(int, artists);
        TempDirectory directory;
        // With 500 artists this makes "Artist 500", "Artist 498" and so on down to "Artist 2"; the
        // next loop makes "artist 1" up to "artist 499". Neither the order of creation nor the
        // case of the letters matches the order expected in the list.
        for (int i = artists; i >= 1; i -= 2) {
            directory.AddDirectory("Artist " + std::to_string(i));
        }
        for (int i = 1; i <= artists; i += 2) {
            directory.AddDirectory("artist " + std::to_string(i));
        }
        directory.AddFile("artist 499/01 a.mp3");
        OpenWindow window(directory.path());
        const DirectoryList* list = window.form.DirectoryListBox1;
        const int first = list->CurrentDirectoryRow() + 1;
        // The wait lets the event loop run until a sort on the other thread has delivered its
        // lines. Before that, the count below would be too small.
        QTRY_VERIFY_WITH_TIMEOUT(!list->sorting(), kPatienceMs);
        QCOMPARE(list->count(), first + artists);
        // The lines must run 1, 2, 3 to the end with the two spellings alternating. A plain byte
        // order would put all the capital names first, and "Artist 10" ahead of "Artist 2".
        for (int i = 1; i <= artists; ++i) {
            const QString expected =
                QStringLiteral("%1 %2").arg(i % 2 ? "artist" : "Artist").arg(i);
            QCOMPARE(list->TextOfLine(first + i - 1), expected);
        }
        window.DoubleClick(window.LineOf("artist 499"));
        QCOMPARE(window.Directory(), Bytes(directory.PathOf("artist 499")));
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));
        // This folder holds a file but no subdirectory, so the list ends at the folder's own line.
        // Files are counted but not listed.
        QCOMPARE(list->count(), list->CurrentDirectoryRow() + 1);
    }

    // The list moves on while a big directory's subdirectories are being sorted: their lines,
    // once sorted, never show up under the directory moved to.
    void lateSortOfDirectoryLeftIsDropped() {
        TempDirectory directory;
        // Counting from 0 up to and including the constant makes one folder more than it, just
        // enough for the sort to be handed to the pool.
        for (std::size_t i = 0; i <= DirectoryLines::kSortedAtOnce; ++i) {
            directory.AddDirectory("Album " + std::to_string(i));
        }
        directory.AddDirectory("Album 7/CD1");
        // The pool's one thread is kept busy, so the sort waits in its queue until the list has
        // moved on however fast this machine sorts. (A reserved thread would not hold it: the
        // pool still starts one thread of its own beside those reserved.) The pool starts that
        // thread afresh and the gate is a standard semaphore, so that ThreadSanitizer, which
        // cannot see the pool's own locks, sees the sort handed over through them.
        QThreadPool* pool = QThreadPool::globalInstance();
        // Work still running from earlier has to end first, or it could occupy the single thread
        // in place of the task that waits at the gate.
        pool->waitForDone();
        // The pool is shared by the whole process, so its limit is kept here and put back once the
        // sort has run.
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        std::binary_semaphore gate{0};
        pool->start([&gate] { gate.acquire(); });
        OpenWindow window(directory.path());
        DirectoryList* list = window.form.DirectoryListBox1;
        // The sort is queued behind the blocked task, so for now the list holds only the path down
        // to the folder's own line.
        QVERIFY(list->sorting());
        QCOMPARE(list->count(), list->CurrentDirectoryRow() + 1);
        list->SetDirectory(Bytes(directory.PathOf("Album 7")));
        // The gate opens only after the list has moved to "Album 7". Opened earlier, the sort
        // could finish while its folder was still shown, and its result would rightly be accepted.
        gate.release();
        pool->waitForDone();
        pool->setMaxThreadCount(threads);
        // Whatever the pool's thread posted to this thread is delivered here. Without this call
        // the checks below could pass before a late result had a chance to reach the list.
        QCoreApplication::processEvents();
        QVERIFY(!list->sorting());
        // "Album 7" has its own line and one more for "CD1". Lines from the big folder would show
        // up as a larger count.
        QCOMPARE(list->count(), list->CurrentDirectoryRow() + 2);
        QCOMPARE(list->TextOfLine(list->CurrentDirectoryRow() + 1), QStringLiteral("CD1"));
    }

    // The directory shown is removed (as when its stick is pulled out): opening the volume
    // list moves the list to the nearest existing parent, recounts, and says so.
    void vanishedDirectoryMovesListToParent() {
        TempDirectory directory;
        directory.AddFile("01 a.mp3");
        directory.AddDirectory("stick");
        directory.AddDirectory("stick/Album");
        OpenWindow window(directory.path() + "/stick/Album");
        QCOMPARE(window.Count(), QStringLiteral("0 файлов"));
        // The process steps out to "/" before the removal, so what goes stale is the directory the
        // list shows, not the process's current one.
        QVERIFY(::chdir("/") == 0);
        std::filesystem::remove_all(directory.PathOf("stick"));

        // Opening the volume list is what makes the window notice the loss. Both "stick/Album" and
        // "stick" are gone, so the nearest parent left is the temporary directory, where "01
        // a.mp3" makes the count 1.
        window.form.DriveComboBox1->showPopup();
        window.form.DriveComboBox1->hidePopup();
        QCOMPARE(window.Directory(), Bytes(directory.path()));
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));
        // The box may come after showPopup() has returned, so the test waits for it instead of
        // checking at once.
        QTRY_COMPARE_WITH_TIMEOUT(window.boxes.size(), std::size_t{1}, kPatienceMs);
        QCOMPARE(window.boxes.front().icon, QMessageBox::Warning);
        QCOMPARE(window.boxes.front().text,
                 QStringLiteral("Папки %1 больше нет (или её диск отключён). Открыта ближайшая "
                                "существующая папка: %2.")
                     .arg(QString::fromStdString(directory.PathOf("stick/Album")),
                          QString::fromStdString(directory.path())));
    }

    void selectingLineResetsProgressOnly() {
        TempDirectory directory;
        directory.AddFile("a.mp3");
        directory.AddDirectory("sub");
        directory.AddFile("sub/b.mp3");
        OpenWindow window(directory.path());
        HoldingProgressBar* bar = window.form.ProgressBar1;
        // The file is added after the window has counted, so a recount caused by the click would
        // show 2. The folder is checked as well, because "sub" also holds exactly one mp3 and the
        // count alone would not reveal that it had been opened.
        directory.AddFile("c.mp3");

        bar->setValue(40);
        window.Click(window.LineOf("sub"));
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));
        QCOMPARE(window.Directory(), Bytes(directory.path()));

        bar->setValue(30);
        QTest::keyClick(window.form.DirectoryListBox1, Qt::Key_Up);
        QCOMPARE(bar->value(), 0);

        // The list's own rebuild selects a line without it being a click.
        bar->setValue(25);
        // The bar keeps its 25 because a rebuild is not the user choosing a line. If it reset the
        // bar, the full bar left by a run could be lost to a mere refresh of the list.
        window.form.DirectoryListBox1->Rebuild();
        QCOMPARE(bar->value(), 25);
    }

    void startRenamesAndSaysDone() {
        TempDirectory directory;
        for (const char* name : {"01 - Intro.mp3", "02_Outro.mp3", "Clean.mp3", "03 Other.ogg"}) {
            directory.AddFile(name);
        }
        OpenWindow window(directory.path());
        QCOMPARE(window.Count(), QStringLiteral("3 файла"));
        window.PressStart();

        QCOMPARE(Listed(directory.Names()),
                 Listed(Names{"Intro.mp3", "Outro.mp3", "Clean.mp3", "03 Other.ogg"}));
        QCOMPARE(window.boxes.size(), std::size_t{1});
        const ShownBox& box = window.boxes.front();
        QCOMPARE(box.text, QStringLiteral("Готово!!!"));
        QCOMPARE(box.title, QStringLiteral("Information"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.defaultButton, QStringLiteral("OK"));
        QVERIFY(box.details.isEmpty());
        // The maximum is the number of mp3 files, and a file that needs no new name still moves
        // the bar: "Clean.mp3" is the third step. "03 Other.ogg" keeps its number, since its type
        // was not chosen.
        QCOMPARE(window.form.ProgressBar1->maximum(), 3);
        QCOMPARE(window.form.ProgressBar1->value(), 3);
        QCOMPARE(window.Count(), QStringLiteral("3 файла"));
    }

    void refusedRenameShowsTally() {
        TempDirectory directory;
        directory.AddFile("01 Intro.mp3");
        // Both names lose their number and become "Intro.mp3". The first takes the name, the
        // second finds it occupied and keeps its own, so no file is overwritten.
        directory.AddFile("02 Intro.mp3");
        OpenWindow window(directory.path());
        window.PressStart();

        QCOMPARE(Listed(directory.Names()), Listed(Names{"Intro.mp3", "02 Intro.mp3"}));
        QCOMPARE(window.boxes.size(), std::size_t{1});
        const ShownBox& box = window.boxes.front();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY2(box.text.startsWith(QStringLiteral("Готово!!!\n")), qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("Переименовано: 1, не переименовано: 1.")),
                 qPrintable(box.text));
        // The expected reason is produced by DescribeReason from a report filled in by hand. The
        // test thus checks which reason the window gives, without repeating its wording.
        kestrava::EntryReport refused{"02 Intro.mp3", "Intro.mp3", kestrava::Outcome::NotRenamed,
                                      kestrava::Reason::TargetExists, 0};
        QCOMPARE(box.details,
                 QStringLiteral("02 Intro.mp3 → Intro.mp3: ") + DescribeReason(refused));
    }

    void runShowsDirectoryAsItNowIs() {
        TempDirectory directory;
        directory.AddDirectory("01 Live");
        directory.AddFile("02 notes.txt");
        OpenWindow window(directory.path());
        window.ChooseType("все файлы");
        window.PressStart();

        QCOMPARE(Listed(directory.Names()), Listed(Names{"Live", "notes.txt"}));
        // The list was reread after the run, so the old name has no line and the new one opens.
        // The folder was renamed at all because "все файлы" takes in subdirectories.
        QCOMPARE(window.LineOf("01 Live"), -1);
        window.DoubleClick(window.LineOf("Live"));
        QCOMPARE(window.Directory(), Bytes(directory.PathOf("Live")));
    }

    // The types are run one after another, each with its own maximum: 3 for mp3, 1 for ogg, 2 for
    // wav. The bar ends with the figures of the last type, not with the total of 6, and one box
    // closes the whole run.
    void allAudioHoldsPositionWithinEachMaximum() {
        TempDirectory directory;
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.ogg", "e.wav", "f.wav"}) {
            directory.AddFile(name);
        }
        OpenWindow window(directory.path());
        window.ChooseType("все аудио");
        window.PressStart();
        // 3 mp3, then the maximum drops to 1 and the position with it, then rises to 2.
        QCOMPARE(window.form.ProgressBar1->maximum(), 2);
        QCOMPARE(window.form.ProgressBar1->value(), 2);
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QCOMPARE(window.boxes.front().text, QStringLiteral("Готово!!!"));
    }

    void escapedSpacesOption() {
        TempDirectory directory;
        directory.AddFile("01%20Intro%20Song.mp3");
        OpenWindow window(directory.path());
        // The click is aimed near the left edge, where the mark is. A check box answers only over
        // its mark and text, so the centre of a wide one may miss.
        QTest::mouseClick(window.form.CheckBox1, Qt::LeftButton, {}, QPoint(4, 8));
        QVERIFY(window.form.CheckBox1->isChecked());
        window.PressStart();
        // Stripping comes first: the space that replaced the leading "%20" stays.
        QCOMPARE(Listed(directory.Names()), Listed(Names{" Intro Song.mp3"}));
    }

    void namesShownAsPlainTextAndOpenedByBytes() {
        TempDirectory directory;
        directory.AddDirectory("<img src=cover.png>");
        directory.AddDirectory("bad\xff name");
        directory.AddFile("bad\xff name/01 x.mp3");
        OpenWindow window(directory.path());
        QVERIFY(window.LineOf("<img src=cover.png>") >= 0);

        // The byte 0xff cannot occur in UTF-8, so the line shows U+FFFD in its place and has to be
        // looked up by that text. The shown text cannot be turned back into the name, so the
        // folder opens only if the list has kept the real bytes.
        const int bad = window.LineOf(QStringLiteral("bad\uFFFD name"));
        QVERIFY(bad >= 0);
        window.DoubleClick(bad);
        QCOMPARE(window.Directory(), Bytes(directory.PathOf("bad\xff name")));
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));
        window.PressStart();
        QCOMPARE(window.boxes.front().text, QStringLiteral("Готово!!!"));
    }

    void countTakesPluralForms_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Russian picks the form by the last digits: 1, 21 and 101 take "файл", 2 and 22 take
        // "файла", and the rest here take "файлов". 11 and 111 are the traps, as they end in 1 but
        // do not take the singular. The list's type is spelled out because nested braces alone
        // give the loop nothing to deduce it from.
        for (const auto& [count, text] : std::initializer_list<std::pair<int, const char*>>{
                 {0, "0 файлов"},
                 {1, "1 файл"},
                 {2, "2 файла"},
                 {5, "5 файлов"},
                 {11, "11 файлов"},
                 {21, "21 файл"},
                 {22, "22 файла"},
                 {25, "25 файлов"},
                 {101, "101 файл"},
                 {111, "111 файлов"},
                 {1000000, "1000000 файлов"},
             }) {
            QTest::addRow("%d", count) << count << QString::fromUtf8(text);
        }
    }
    void countTakesPluralForms() {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(FileCount(count), text);
    }

    void englishLocaleSpeaksEnglish() {
        InstallWindowLanguage(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TempDirectory directory;
        directory.AddFile("01 a.mp3");
        OpenWindow window(directory.path());
        const QString count = window.Count();
        const QString start = window.form.Button1->text();
        const QString album = window.form.CheckBox2->text();
        const QString portable = window.form.CheckBox4->accessibleDescription();
        const QString pad = window.form.PadNumbersBox->text();
        // The longer English words still leave the box whole and clear of the preview button.
        const QRect padBox = window.form.PadNumbersBox->geometry();
        const bool padWhole = window.form.GroupBox1->rect().contains(padBox) &&
                              !padBox.intersects(window.form.Button2->geometry()) &&
                              !padBox.intersects(window.form.CheckBox4->geometry());
        // 21 tells the two languages apart: Russian uses the singular form for it, English the
        // plural. It must be asked for while English is still installed.
        const QString twentyOne = FileCount(21);
        // Russian comes back before the first check. QCOMPARE and QVERIFY leave the function when
        // they fail, so checking earlier could leave the later tests running in English. That is
        // why the results above are first collected in locals.
        InstallWindowLanguage(QLocale(QLocale::Russian));
        QCOMPARE(count, QStringLiteral("1 file"));
        QCOMPARE(twentyOne, QStringLiteral("21 files"));
        QCOMPARE(start, QStringLiteral("Go!!!"));
        QCOMPARE(album, QStringLiteral("number only"));
        QCOMPARE(pad, QStringLiteral("number 01"));
        QVERIFY(padWhole);
        QVERIFY2(portable.startsWith(QStringLiteral("Each new name becomes one that FAT, exFAT and "
                                                    "Windows accept")),
                 qPrintable(portable));
    }

    void countLabelTakesPluralForms() {
        TempDirectory directory;
        for (int i = 1; i <= 21; ++i) {
            directory.AddFile(std::to_string(i) + ".mp3");
        }
        OpenWindow window(directory.path());
        QCOMPARE(window.Count(), QStringLiteral("21 файл"));
        window.ChooseType("ogg");
        QCOMPARE(window.Count(), QStringLiteral("0 файлов"));
    }

    // A stop pressed while the run waits in the middle of an entry (on a slow drive) ends the
    // run once that entry is done: the rest are reported not reached, nothing is lost.
    void stopEndsRunAfterEntryAtHand_data() {
        QTest::addColumn<int>("stopAt");  // the entry at hand when Stop is pressed, from 1
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("first entry, button") << 1 << false;
        QTest::newRow("middle entry, Esc") << 4 << true;
        // A stop during the last entry leaves nothing unreached, so this row expects the ordinary
        // closing text instead of the one for a stopped run.
        QTest::newRow("last entry, button") << 6 << false;
    }
    void stopEndsRunAfterEntryAtHand() {
        QFETCH(int, stopAt);
        QFETCH(bool, byEscape);
        constexpr int kTracks = 6;
        TempDirectory directory;
        Names before;
        for (int i = 1; i <= kTracks; ++i) {
            // Both places marked %1 take the same number, giving "01 - Track 1.mp3" to "06 - Track
            // 6.mp3". The new names are all different, so no rename is refused for a clash.
            before.insert(QStringLiteral("0%1 - Track %1.mp3").arg(i).toStdString());
        }
        for (const std::string& name : before) {
            directory.AddFile(name);
        }
        // Declared before the window, it is destroyed after it, so the window does not outlive the
        // file system it was given.
        GatedFileSystem fs;
        OpenWindow window(directory.path());
        window.form.SetFileSystem(fs);
        TForm1& form = window.form;
        QSignalSpy finished(&form, &TForm1::runFinished);
        // One rename fewer than stopAt is let through, so the run halts inside that entry. For
        // stopAt 4, three pass and the fourth is asked for and waits, which makes asked() 4.
        fs.Allow(stopAt - 1);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(fs.asked(), stopAt, kPatienceMs);

        // The window is alive while the run waits: its controls take no input but Stop's.
        QVERIFY(form.running());
        QCOMPARE(form.Button1->text(), QStringLiteral("Стоп"));
        QVERIFY(form.Button1->isEnabled());
        QVERIFY(!form.DirectoryListBox1->isEnabled());
        QVERIFY(!form.ComboBox1->isEnabled());
        QVERIFY(!form.CheckBox1->isEnabled());
        QVERIFY(!form.DriveComboBox1->isEnabled());
        if (byEscape) {
            QTest::keyClick(&form, Qt::Key_Escape);
        } else {
            QTest::mouseClick(form.Button1, Qt::LeftButton);
        }
        // The stop has been taken and cannot be pressed again, but the run is still inside its
        // entry until the gate lets it through.
        QVERIFY(!form.Button1->isEnabled());
        fs.Allow(1);  // the entry at hand goes through
        QVERIFY(finished.wait(kPatienceMs));

        // No further rename was asked for after the stop, so the request takes effect before the
        // next entry begins.
        QCOMPARE(fs.asked(), stopAt);
        QVERIFY(!form.running());
        QCOMPARE(form.Button1->text(), QStringLiteral("Вперед!!!"));
        QVERIFY(form.DirectoryListBox1->isEnabled());
        const Names after = directory.Names();
        // The same number of names as before means that no file was lost or overwritten. The loop
        // below then counts the names that were not there at the start, which are the renamed
        // ones.
        QCOMPARE(after.size(), before.size());
        int renamed = 0;
        for (const std::string& name : after) {
            renamed += before.count(name) == 0 ? 1 : 0;
        }
        QCOMPARE(renamed, stopAt);
        QCOMPARE(window.boxes.size(), std::size_t{1});
        const QString text = window.boxes.front().text;
        const int notReached = kTracks - stopAt;
        if (notReached == 0) {
            // Nothing was left to stop before: the run simply ended.
            QCOMPARE(text, QStringLiteral("Готово!!!"));
        } else {
            // For stopAt 4 of 6 tracks the box reads 4 renamed, 0 not renamed and 2 not reached.
            // Entries the run did not get to are counted apart from refused ones.
            QCOMPARE(text, QStringLiteral("Остановлено.\nПереименовано: %1, не переименовано: 0.\n"
                                          "Не дошла очередь: %2.")
                               .arg(stopAt)
                               .arg(notReached));
        }
    }

    // Closing the window during a run asks first: "no" lets the run go on, "yes" stops it after
    // the entry at hand and closes the window once the run has ended.
    void closingDuringRunAsks() {
        TempDirectory directory;
        for (const char* name : {"01 a.mp3", "02 b.mp3", "03 c.mp3"}) {
            directory.AddFile(name);
        }
        GatedFileSystem fs;
        OpenWindow window(directory.path());
        window.form.SetFileSystem(fs);
        TForm1& form = window.form;
        QSignalSpy finished(&form, &TForm1::runFinished);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(fs.asked(), 1, kPatienceMs);

        window.answers = {QStringLiteral("Нет")};
        QVERIFY(!form.close());
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QCOMPARE(window.boxes.back().icon, QMessageBox::Question);
        QVERIFY(window.boxes.back().text.startsWith(
            QStringLiteral("Переименование ещё идёт. Остановить его и закрыть окно?")));
        QVERIFY(form.isVisible());
        // After "no" the run has to go on as if nothing had been asked: letting the first entry
        // through brings it to the second.
        fs.Allow(1);
        QTRY_COMPARE_WITH_TIMEOUT(fs.asked(), 2, kPatienceMs);
        QVERIFY(form.running());

        window.answers = {QStringLiteral("Да")};
        // close() returns false for "yes" too. The window must stay until the run has ended, and
        // only then closes itself.
        QVERIFY(!form.close());
        QCOMPARE(window.boxes.size(), std::size_t{2});
        fs.Allow(1);
        QVERIFY(finished.wait(kPatienceMs));
        QCOMPARE(fs.asked(), 2);
        QVERIFY(!form.isVisible());
        // The third box is the run's own closing report, after the two questions. It is shown even
        // though the window is on its way out.
        QCOMPARE(window.boxes.size(), std::size_t{3});
        QVERIFY(window.boxes.back().text.startsWith(QStringLiteral("Остановлено.")));
        // The second entry was at hand when "yes" was given, so it is finished, while the third
        // keeps its number.
        QCOMPARE(Listed(directory.Names()), Listed(Names{"a.mp3", "b.mp3", "03 c.mp3"}));
    }

    void linkOpensAddress() {
        TempDirectory directory;
        OpenWindow window(directory.path());
        UrlCatcher catcher;
        // For the time of the click, https addresses go to the catcher's "open" slot, so no
        // browser is started and the address can be compared.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QTest::mouseClick(window.form.Label1, Qt::LeftButton);
        // The handler is removed before the check, because a failing QCOMPARE returns at once and
        // would leave Qt with a handler whose object is gone.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://") +
                                  QString::fromUtf8(kestrava::settings::kWebAddress))});
    }

    void pickingVolumeMovesList() {
        TempDirectory directory;
        directory.AddDirectory("A");
        directory.AddDirectory("B");
        directory.AddDirectory("B/deep");
        directory.AddFile("B/deep/x.mp3");
        OpenWindow window(directory.path());
        VolumePicker* picker = window.form.DriveComboBox1;
        // Two plain folders stand in for volumes, so the test does not depend on what is mounted
        // on the machine.
        picker->SetVolumes(
            {{Bytes(directory.PathOf("A")), "A"}, {Bytes(directory.PathOf("B")), "B"}});
        // QComboBox emits activated() only when a person makes the choice, not for
        // setCurrentIndex(), so the signal is sent by hand after the index is set.
        const auto pick = [picker](int index) {
            picker->setCurrentIndex(index);
            emit picker->activated(index);
        };

        pick(1);
        QCOMPARE(window.Directory(), Bytes(directory.PathOf("B")));
        window.DoubleClick(window.LineOf("deep"));
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));

        pick(0);
        QCOMPARE(window.Directory(), Bytes(directory.PathOf("A")));
        QCOMPARE(window.Count(), QStringLiteral("0 файлов"));

        // Back on B, the list returns to the directory last opened there.
        pick(1);
        // The picker still has B at index 1, but the list goes to "B/deep", which was opened
        // before the move to A, and not to the top of B.
        QCOMPARE(window.Directory(), Bytes(directory.PathOf("B/deep")));
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));
        QCOMPARE(picker->currentIndex(), 1);
    }

private:
    // A member and not a local of initTestCase, so that the directory named in XDG_STATE_HOME
    // lasts as long as the test object and serves the runs of all the tests.
    TempDirectory state_;
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
