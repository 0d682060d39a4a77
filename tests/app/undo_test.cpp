// Putting names back from the window: the closing box's "Вернуть имена", Ctrl+Z after a restart,
// the question when no journal can be written, and journals that cannot be trusted.
#include <unistd.h>

#include <QLocale>
#include <QProcess>
#include <QTest>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "decoded_name.h"
#include "forwarding_file_system.h"
#include "journal/journal_store.h"
#include "temp_directory.h"
#include "window_fixture.h"
#include "window_language.h"

using kestrava::testing::Describe;
using kestrava::testing::OpenWindow;
using kestrava::testing::TempDirectory;
using Names = std::set<std::string>;

namespace {

// Matched after the fixture strips the "&" shortcut marker. The same caption serves both as an
// answer to press and as the button expected in the closing box and in the Ctrl+Z question.
const QString kUndo = QStringLiteral("Вернуть имена");

// Comparing strings instead of sets lets a failed QCOMPARE print both lists of names. The sets are
// sorted, so the order in which the directory yields its entries does not matter.
QString Listed(const Names& names) {
    return QString::fromStdString(Describe(names));
}

// The journals (and marks) in a state home's store.
Names StoreFiles(const TempDirectory& state) {
    Names names;
    std::error_code error;
    // With the error_code overload, a store directory that does not exist gives an empty set
    // instead of an exception, so tests can ask about the store before anything has created it.
    for (const auto& entry : std::filesystem::directory_iterator(state.PathOf("kestrava"), error)) {
        names.insert(entry.path().filename().native());
    }
    return names;
}

// The real file system, but the journal's flush of the run's plan (the second flush: the first
// is the header's) fails as a disk that went away would.
class PlanNotFlushed : public kestrava::testing::ForwardingFileSystem {
public:
    int FlushJournal(int fd) override {
        // Only the second call fails; the first and all later ones reach the real flush. The
        // counter is never reset, so one object serves one run. The failure is returned as an
        // errno value.
        return ++flushes_ == 2 ? EIO : ForwardingFileSystem::FlushJournal(fd);
    }

private:
    int flushes_ = 0;
};

// A key sequence reaches the form's shortcut only while its window is active, hence the wait.
// Unlike PressStart this does not wait for a run to end: callers read the boxes and names right
// afterwards, so they count on the undo finishing within the key event.
void PressCtrlZ(OpenWindow& window) {
    window.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window.form, kPatienceMs));
    QTest::keyClick(&window.form, Qt::Key_Z, Qt::ControlModifier);
}

}  // namespace

// Each test makes its own state home, so it sees only the journals it caused or planted. The
// temporary directories are declared before the window and therefore outlive it, including the
// moment it restores the environment.
class UndoTest : public QObject {
    Q_OBJECT

private slots:
    // The expected captions and messages are Russian literals, so the language must not follow the
    // locale of the machine running the tests.
    void initTestCase() { InstallWindowLanguage(QLocale(QLocale::Russian)); }
    // OpenWindow changes the process's current directory to a temporary one. Stepping out after
    // each test keeps the next from starting in a directory that may be gone.
    void cleanup() { QVERIFY(::chdir("/") == 0); }

    // A journal that stops being written: nothing it does not hold is renamed, and the closing
    // box says so.
    void journalThatFailsRenamesNothingUnrecorded() {
        TempDirectory state;
        TempDirectory directory;
        const Names before{"01 - Intro.mp3", "02_Outro.mp3"};
        for (const std::string& name : before) {
            directory.AddFile(name);
        }
        // Declared before the window so that it is destroyed after it; the form is handed this
        // object and uses it for the run.
        PlanNotFlushed fs;
        OpenWindow window(directory.path(), state.path());
        window.form.SetFileSystem(fs);
        window.PressStart();
        QCOMPARE(Listed(directory.Names()), Listed(before));
        // The header's flush succeeded, so the run starts without the question about a missing
        // journal, and the closing box is the only one shown.
        QCOMPARE(window.boxes.size(), std::size_t{1});
        const QString text = window.boxes.front().text;
        QVERIFY2(text.contains(
                     QStringLiteral("Журнал перестал записываться (%1)").arg(SystemErrorText(EIO))),
                 qPrintable(text));
    }

    void closingBoxPutsEveryNameBack() {
        TempDirectory state;
        TempDirectory directory;
        // Two names carry a number to strip, "Clean.mp3" has none, and the .ogg is not of the
        // chosen type. So two names come back out of four files, while the window counts three.
        const Names before{"01 - Intro.mp3", "02_Outro.mp3", "Clean.mp3", "03 Other.ogg"};
        for (const std::string& name : before) {
            directory.AddFile(name);
        }
        OpenWindow window(directory.path(), state.path());
        // One answer is queued for the closing box. The result box that follows finds the queue
        // empty and is closed as Esc would close it.
        window.answers = {kUndo};
        window.PressStart();

        QCOMPARE(Listed(directory.Names()), Listed(before));
        QCOMPARE(window.boxes.size(), std::size_t{2});
        const auto& closing = window.boxes[0];
        QCOMPARE(closing.text, QStringLiteral("Готово!!!"));
        QVERIFY(closing.buttons.contains(kUndo));
        // Enter and Esc close the box; neither puts names back.
        QCOMPARE(closing.defaultButton, QStringLiteral("OK"));
        QCOMPARE(closing.escapeButton, QStringLiteral("OK"));
        QCOMPARE(window.boxes[1].icon, QMessageBox::Information);
        QCOMPARE(window.boxes[1].text, QStringLiteral("Имена возвращены: 2 файла."));
        QCOMPARE(window.Count(), QStringLiteral("3 файла"));

        // The run is undone: Ctrl+Z finds nothing left.
        PressCtrlZ(window);
        // Boxes pile up over the window's life: closing, result, and now a single notice. A fourth
        // would mean that Ctrl+Z had still found a run to ask about.
        QCOMPARE(window.boxes.size(), std::size_t{3});
        QVERIFY2(window.boxes[2].text.startsWith(QStringLiteral("Отменять нечего")),
                 qPrintable(window.boxes[2].text));
    }

    // A share gives files no lasting numbers: the first undo's box says how each file was known
    // instead, and the next one no more.
    void undoOnAShareSaysOnceHowFilesWereKnown() {
        class Share : public kestrava::testing::ForwardingFileSystem {
            // Success with a volume of 0 is how a file system reports that it has no lasting
            // identity to give; a nonzero return would be an error instead.
            int VolumeIdentity(int, std::uint64_t& volume) override {
                volume = 0;
                return 0;
            }
        } share;
        TempDirectory state;
        TempDirectory directory;
        OpenWindow window(directory.path(), state.path());
        window.form.SetFileSystem(share);
        const QString said = QStringLiteral(
            "Имена возвращены: 1 файл.\nПапка лежит на сетевом диске, а он не даёт файлам "
            "постоянных номеров, поэтому перед возвратом имени каждый файл сверялся по размеру и "
            "времени изменения.");
        // Both rounds use the same window and the same state home, so the second shows that the
        // explanation is not repeated once given.
        for (const QString& expected : {said, QStringLiteral("Имена возвращены: 1 файл.")}) {
            directory.AddFile("01 - Intro.mp3");
            window.form.SetFileSystem(share);
            window.answers = {kUndo};
            // Clearing keeps the indexes the same in both rounds: box 0 is the closing box and box
            // 1 the undo's result. The answer is queued anew because the first round consumed it.
            window.boxes.clear();
            window.PressStart();
            QCOMPARE(window.boxes.size(), std::size_t{2});
            QCOMPARE(window.boxes[1].text, expected);
            std::filesystem::remove(directory.PathOf("01 - Intro.mp3"));
        }
    }

    void enterClosesWithoutUndo() {
        TempDirectory state;
        TempDirectory directory;
        directory.AddFile("01 Intro.mp3");
        OpenWindow window(directory.path(), state.path());
        // Pressing OK by caption stands in for Enter, since closingBoxPutsEveryNameBack checks
        // that OK is the default button.
        window.answers = {QStringLiteral("OK")};
        window.PressStart();
        QCOMPARE(Listed(directory.Names()), Listed(Names{"Intro.mp3"}));
        QCOMPARE(window.boxes.size(), std::size_t{1});
    }

    void undoSaysWhatItCouldNotPutBack() {
        TempDirectory state;
        TempDirectory directory;
        for (const char* name : {"01 a.mp3", "02 b.mp3", "03 c.mp3"}) {
            directory.AddFile(name);
        }
        OpenWindow window(directory.path(), state.path());
        // No answer is queued, so the closing box is dismissed without undoing and the run stays
        // available to Ctrl+Z.
        window.PressStart();
        // Since the run: one old name taken by a new file, one renamed file gone.
        directory.AddFile("01 a.mp3", "newer");
        std::filesystem::remove(directory.PathOf("b.mp3"));

        window.answers = {kUndo};
        PressCtrlZ(window);
        // Only c.mp3 gets its old name back. a.mp3 keeps its new name because "01 a.mp3" is
        // occupied, and b.mp3 no longer exists, which makes one returned and two failed.
        QCOMPARE(Listed(directory.Names()), Listed(Names{"01 a.mp3", "a.mp3", "03 c.mp3"}));
        // The file that took the old name must survive: an undo that renamed over it would leave
        // the old content here.
        QCOMPARE(directory.ContentOf("01 a.mp3"), std::string("newer"));
        const auto& result = window.boxes.back();
        QCOMPARE(result.icon, QMessageBox::Warning);
        QCOMPARE(result.text,
                 QStringLiteral("Имена возвращены: 1 файл.\nНе удалось вернуть: 2 файла."));
        // Each line of the details reads from the present name to the old one, followed by a
        // reason; the check stops before the reason.
        QVERIFY2(result.details.contains(QStringLiteral("a.mp3 → 01 a.mp3: ")),
                 qPrintable(result.details));
        QVERIFY2(result.details.contains(QStringLiteral("b.mp3 → 02 b.mp3: ")),
                 qPrintable(result.details));
    }

    void ctrlZAfterRestartUndoesNewestRunOnce() {
        TempDirectory state;
        TempDirectory first;
        TempDirectory second;
        first.AddFile("01 a.mp3");
        second.AddFile("01 x.mp3");
        second.AddFile("02 y.mp3");
        {
            // The inner scopes destroy each window before the next opens, as quitting the program
            // would. Only the shared state home carries the runs over.
            OpenWindow window(first.path(), state.path());
            window.PressStart();
        }
        {
            OpenWindow window(second.path(), state.path());
            window.PressStart();
        }
        // Opened in the first folder although the newest run was in the second, so what gets
        // undone must come from the journals and not from where the window stands.
        OpenWindow window(first.path(), state.path());

        // Esc keeps everything as it is.
        PressCtrlZ(window);
        QCOMPARE(window.boxes.size(), std::size_t{1});
        // A reference into window.boxes, good only until another box is recorded and the vector
        // may move. All its uses come before the next PressCtrlZ.
        const auto& question = window.boxes[0];
        QVERIFY2(question.text.contains(QString::fromStdString(second.path())),
                 qPrintable(question.text));
        QVERIFY2(question.text.contains(QStringLiteral("Переименовано: 2 файла")),
                 qPrintable(question.text));
        QVERIFY2(
            question.text.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
            qPrintable(question.text));
        QCOMPARE(question.defaultButton, kUndo);
        QCOMPARE(question.escapeButton, QStringLiteral("Отмена"));
        QCOMPARE(Listed(second.Names()), Listed(Names{"x.mp3", "y.mp3"}));

        // The newest run first, then the one before it, then nothing.
        window.answers = {kUndo, {}, kUndo, {}};
        // Each undo shows two boxes, the question and then the result, so the queued answers
        // alternate between the button and an empty string that just closes the result.
        PressCtrlZ(window);
        QCOMPARE(Listed(second.Names()), Listed(Names{"01 x.mp3", "02 y.mp3"}));
        QCOMPARE(Listed(first.Names()), Listed(Names{"a.mp3"}));
        PressCtrlZ(window);
        // The last box is the second undo's result; the one before it is the question, which must
        // now name the first folder.
        const QString asked = window.boxes[window.boxes.size() - 2].text;
        QVERIFY2(asked.contains(QString::fromStdString(first.path())), qPrintable(asked));
        QCOMPARE(Listed(first.Names()), Listed(Names{"01 a.mp3"}));
        PressCtrlZ(window);
        QVERIFY2(window.boxes.back().text.startsWith(QStringLiteral("Отменять нечего")),
                 qPrintable(window.boxes.back().text));
    }

    // A journal whose last line was cut short is undone as far as its lines go, and the box says
    // that what it lost is unknown rather than reporting every name back.
    void journalCutShortIsSaidToBe() {
        TempDirectory state;
        TempDirectory folder;
        folder.AddFile("01 a.mp3");
        folder.AddFile("02 b.mp3");
        {
            OpenWindow window(folder.path(), state.path());
            window.PressStart();
        }
        std::string journalPath;
        // One run leaves one file in the store, so the loop ends with that journal's path.
        for (const std::string& name : StoreFiles(state)) {
            journalPath = state.PathOf("kestrava/" + name);
        }
        std::string text;
        {
            std::ifstream in(journalPath, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Cut inside the second rename line (the fourth line): the first rename is recorded, the
        // second is lost.
        std::size_t lineStart = 0;
        // Three steps past a newline lead from the first line to the start of the fourth. The
        // lines are the header, the directory, the rename of a.mp3 and the rename of b.mp3.
        for (int line = 1; line < 4; ++line) {
            lineStart = text.find('\n', lineStart) + 1;
        }
        // Keeps three whole lines and five bytes of the fourth, with no newline at the end. The
        // temporary stream is closed at the end of this statement, so the cut file is on disk
        // before the window opens.
        std::ofstream(journalPath, std::ios::binary | std::ios::trunc)
            << text.substr(0, lineStart + 5);

        OpenWindow window(folder.path(), state.path());
        window.answers = {kUndo, {}};
        PressCtrlZ(window);
        const QString said = window.boxes.back().text;
        QVERIFY2(said.contains(QStringLiteral("Последняя строка журнала оборвана")),
                 qPrintable(said));
        // b.mp3 keeps its new name because the only record of its old one was in the lost line.
        QCOMPARE(Listed(folder.Names()), Listed(Names{"01 a.mp3", "b.mp3"}));
    }

    void runThatRenamedNothingLeavesNoJournal() {
        TempDirectory state;
        TempDirectory directory;
        directory.AddFile("Clean.mp3");
        OpenWindow window(directory.path(), state.path());
        window.PressStart();
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QVERIFY(!window.boxes[0].buttons.contains(kUndo));
        // Holds whether the store was never created or was left empty, as StoreFiles returns an
        // empty set for both.
        QCOMPARE(Listed(StoreFiles(state)), Listed(Names{}));
    }

    void unwritableStoreAsksFirst() {
        TempDirectory state;
        // A file where the store's directory would go: not even root can make it.
        state.AddFile("kestrava");
        TempDirectory directory;
        directory.AddFile("01 a.mp3");
        OpenWindow window(directory.path(), state.path());

        window.answers = {QStringLiteral("Не переименовывать")};
        window.PressStart();
        QCOMPARE(Listed(directory.Names()), Listed(Names{"01 a.mp3"}));
        // A refusal ends the run at once: no closing box follows the question.
        QCOMPARE(window.boxes.size(), std::size_t{1});
        const auto& question = window.boxes[0];
        QCOMPARE(question.icon, QMessageBox::Warning);
        QCOMPARE(question.defaultButton, QStringLiteral("Не переименовывать"));
        QCOMPARE(question.escapeButton, QStringLiteral("Не переименовывать"));

        // Unanswered (Esc) is no as well.
        window.PressStart();
        QCOMPARE(Listed(directory.Names()), Listed(Names{"01 a.mp3"}));

        window.answers = {QStringLiteral("Переименовать без журнала")};
        window.PressStart();
        QCOMPARE(Listed(directory.Names()), Listed(Names{"a.mp3"}));
        QCOMPARE(window.boxes.back().text, QStringLiteral("Готово!!!"));
        // Without a journal there is nothing to undo from, so the closing box must not offer it.
        QVERIFY(!window.boxes.back().buttons.contains(kUndo));
    }

    void forgedJournalIsRefused_data() {
        // The column name must match the variable named in QFETCH below. Qt Test calls this
        // function first, then runs the test once for each row.
        QTest::addColumn<QByteArray>("journal");
        const QByteArray header =
            "kestrava-journal 1\ndirectory " + QByteArray("/tmp").toHex() + "\n";
        // Names are stored as hex, so the slash is seen only after decoding. Joined to the
        // directory, such a name would lead out of it.
        QTest::newRow("name with a slash")
            << header + "1 2 " + QByteArray("../x").toHex() + " " + QByteArray("x").toHex() + "\n";
        QTest::newRow("dot-dot") << header + "1 2 " + QByteArray("..").toHex() + " " +
                                        QByteArray("x").toHex() + "\n";
        // "zz" is not hex, and a good line follows it, so this cannot be a write cut short. Unlike
        // the torn last line in journalCutShortIsSaidToBe, it condemns the whole journal.
        QTest::newRow("damaged line before the last") << header + "1 2 zz\n1 2 " +
                                                             QByteArray("a").toHex() + " " +
                                                             QByteArray("b").toHex() + "\n";
        QTest::newRow("not a journal") << QByteArray("hello\n");
    }
    void forgedJournalIsRefused() {
        QFETCH(QByteArray, journal);
        TempDirectory state;
        TempDirectory directory;
        state.AddDirectory("kestrava");
        state.AddFile("kestrava/20991231-235959-999.journal", journal.toStdString());
        OpenWindow window(directory.path(), state.path());
        // The answer is there to be taken if the undo is wrongly offered; a single critical box
        // shows that the question never came.
        window.answers = {kUndo};
        PressCtrlZ(window);
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QCOMPARE(window.boxes[0].icon, QMessageBox::Critical);
        QVERIFY2(window.boxes[0].text.contains(QStringLiteral("20991231-235959-999.journal")),
                 qPrintable(window.boxes[0].text));
    }

#ifdef KESTRAVA_CLI
    void commandLineUndoesWindowRun() {
        TempDirectory state;
        TempDirectory directory;
        directory.AddFile("01 - Intro.mp3");
        OpenWindow window(directory.path(), state.path());
        window.PressStart();
        QCOMPARE(Listed(directory.Names()), Listed(Names{"Intro.mp3"}));
        const Names stored = StoreFiles(state);
        // Also guards the dereference of stored.begin() below, since a failed QCOMPARE returns
        // from the test.
        QCOMPARE(stored.size(), std::size_t{1});

        QProcess cli;
        // The journal is passed by its full path, so the separate process need not look up the
        // state home to find it.
        cli.start(QStringLiteral(KESTRAVA_CLI),
                  {QStringLiteral("--undo"),
                   QString::fromStdString(state.PathOf("kestrava/" + *stored.begin()))});
        QVERIFY(cli.waitForFinished());
        QCOMPARE(cli.exitCode(), 0);
        QCOMPARE(Listed(directory.Names()), Listed(Names{"01 - Intro.mp3"}));
    }
#endif

    void storeKeepsNewestFiftyJournals() {
        TempDirectory state;
        state.AddDirectory("kestrava");
        for (int i = 0; i < 55; ++i) {
            // Starting at 10 keeps the number two digits wide, from 000010 to 000064, so sorting
            // the names as text also sorts them by age.
            const std::string stem = "kestrava/20200101-0000" + std::to_string(10 + i) + "-000";
            state.AddFile(stem + ".journal", "");
            state.AddFile(stem + ".undone", "");
        }
        TempDirectory directory;
        directory.AddFile("01 a.mp3");
        OpenWindow window(directory.path(), state.path());
        window.PressStart();

        Names journals;
        for (const std::string& name : StoreFiles(state)) {
            // Marks share the directory with the journals and must not count towards the limit.
            if (name.ends_with(".journal")) {
                journals.insert(name);
            }
        }
        QCOMPARE(journals.size(), kestrava::JournalStore::kKept);
        // 56 journals: the 6 oldest go, with their marks.
        QVERIFY(!journals.contains("20200101-000015-000.journal"));
        // Numbers 10 to 15 are the six removed, so 16 is the oldest of the old journals to stay;
        // checking both sides of the edge catches a limit that is off by one.
        QVERIFY(journals.contains("20200101-000016-000.journal"));
        QVERIFY(!StoreFiles(state).contains("20200101-000015-000.undone"));
        QVERIFY(StoreFiles(state).contains("20200101-000016-000.undone"));
        // The newest is this run's, the one Ctrl+Z offers.
        QVERIFY(!journals.rbegin()->starts_with("2020"));
    }
};

// Supplies main with the application object that widgets need. The class has Q_OBJECT inside a
// .cpp file, so its generated .moc has to be included after the class definition.
QTEST_MAIN(UndoTest)
#include "undo_test.moc"
