// The preview: what it lists is what the run then does; the entries cleared there are left
// alone, "Отмена" changes nothing, and lines that lose more than a track number stand out.
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <set>
#include <string>

#include "platform/memory_file_system.h"
#include "preview_dialog.h"
#include "preview_model.h"
#include "tagged_audio.h"
#include "temp_directory.h"
#include "window_fixture.h"
#include "window_language.h"

using kestrava::testing::Describe;
using kestrava::testing::OpenWindow;
using kestrava::testing::TempDirectory;
using Names = std::set<std::string>;

namespace {

// A folder on a file system that may refuse to rename any folder (fusefat).
class RefusingFolderRenames : public kestrava::MemoryFileSystem {
public:
    // The base class keeps its files in memory, and only this answer differs. It ignores the
    // handle, so every folder gets the same answer. The test that uses it stops at the preview and
    // presses no rename button, so no refusal has to be simulated.
    bool MayRefuseFolderRenames(int) override { return true; }
};

// Both sides of a comparison go through here. A set has no reading order, so the order in which
// the directory gives its names cannot fail a test, and QCOMPARE can print two QStrings when they
// differ.
QString Listed(const Names& names) {
    return QString::fromStdString(Describe(names));
}

// One line of the preview as a person reads it.
struct Line {
    // The displayed text, not the bytes: a byte that is not UTF-8 shows as U+FFFD, so two
    // different files can have equal text here.
    QString name;
    QString newName;
    QString outcome;
    QVariant check;  // Qt::Checked, Qt::Unchecked, or none for an entry without a check box
    // Whether the new name has a background of its own. "02 - 99 Luftballons.mp3" has one, as it
    // loses the 99 along with the track number 02.
    bool marked;
};

// Asks the model by column and role, as a table view does, so the tests see what is shown and not
// how the model stores it. The check state belongs to the current-name column and the background
// to the new-name column. A row without a check box gives an invalid QVariant.
Line LineOf(const PreviewModel& model, int row) {
    const auto at = [&model, row](int column, int role) {
        return model.data(model.index(row, column), role);
    };
    // The values fill Line by position, so their order must stay that of its fields; the three
    // texts could be swapped without a complaint from the compiler. Any valid background counts as
    // marked, whatever its colour.
    return {at(PreviewModel::CurrentName, Qt::DisplayRole).toString(),
            at(PreviewModel::NewName, Qt::DisplayRole).toString(),
            at(PreviewModel::Outcome, Qt::DisplayRole).toString(),
            at(PreviewModel::CurrentName, Qt::CheckStateRole),
            at(PreviewModel::NewName, Qt::BackgroundRole).isValid()};
}

// A line as one text: "name → new name: what will be", with " [!]" where it is marked.
QString Shown(const Line& line) {
    // The check state is left out, so a test that compares these texts says nothing about check
    // boxes.
    return line.name + QStringLiteral(" → ") + line.newName + QStringLiteral(": ") + line.outcome +
           (line.marked ? QStringLiteral(" [!]") : QString());
}

// Searches by displayed text and gives the first match, or -1 where no row bears the name. Names
// that differ only in bytes that are not UTF-8 look alike here, so such a row is better reached by
// its number.
int RowOf(const PreviewModel& model, const QString& name) {
    for (int row = 0; row < model.rowCount(); ++row) {
        if (LineOf(model, row).name == name) {
            return row;
        }
    }
    return -1;
}

// Clears a row's check box through setData, the call a click in a view ends in. A failed QVERIFY
// returns from this helper alone: the failure is recorded, but the calling test goes on.
void Clear(PreviewModel& model, const QString& name) {
    const int row = RowOf(model, name);
    QVERIFY2(row >= 0, qPrintable(name));
    QVERIFY(model.setData(model.index(row, PreviewModel::CurrentName), Qt::Unchecked,
                          Qt::CheckStateRole));
}

}  // namespace

// Most tests put a hook in window.onDialog and then call PressPreview. The hook gets the open
// dialog, reads its rows and presses a button; when PressPreview returns, the dialog is closed and
// any run it started has ended, so the directory and the boxes can be checked at once. The tests
// of the dialog alone load a PreviewDialog themselves and need no window. Hooks and answers must
// be set before the call that uses them.
class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    // The expected texts below are Russian and are compared word for word, so the language must be
    // set before any window or dialog is made.
    void initTestCase() { InstallWindowLanguage(QLocale(QLocale::Russian)); }
    // Runs after each test function and each data row, when their temporary directories are
    // already removed, so that the next one does not start in a directory that is gone.
    void cleanup() { QVERIFY(::chdir("/") == 0); }

    // Six of the seven files are mp3 and get a line. Two of them can be renamed, three are
    // refused, each for a different reason, and one is clean already; notes.txt is not listed at
    // all.
    void listsWhatTheRunThenDoes() {
        TempDirectory state;
        TempDirectory directory;
        for (const char* name : {"01 - Intro.mp3", "02 - Intro.mp3", "02 - 99 Luftballons.mp3",
                                 "05 Song.mp3", "Song.mp3", "2009.mp3", "notes.txt"}) {
            directory.AddFile(name);
        }
        OpenWindow window(directory.path(), state.path());
        QList<Line> lines;
        // The lines are copied out while the dialog is open and checked after the run, so the same
        // preview can be held against what the run did.
        window.onDialog = [&lines](QDialog& dialog) {
            // A cast to a reference throws std::bad_cast for another kind of dialog, so a wrong
            // one cannot pass unnoticed.
            auto& preview = dynamic_cast<PreviewDialog&>(dialog);
            for (int row = 0; row < preview.model->rowCount(); ++row) {
                lines << LineOf(*preview.model, row);
            }
            QCOMPARE(preview.summary->text(), QStringLiteral("Будут переименованы: 2 файла из 6."));
            // isHidden tells whether the note itself was hidden, while isVisible would also be
            // false whenever the dialog around it is not on screen.
            QVERIFY(preview.modeNote->isHidden());
            // Comes last, as it ends the dialog and starts the run: whatever is to be read from
            // the preview must be read before.
            preview.renameButton->click();
        };
        window.PressPreview();

        // In the order the run meets them: by their bytes.
        QCOMPARE(lines.size(), 6);
        // A mismatch returns from this lambda only, so the rows after it are still compared. The
        // texts are UTF-8 literals and are decoded as such.
        const auto expect = [&lines](int row, const char* name, const char* newName,
                                     const char* outcome, QVariant check, bool marked) {
            const Line& line = lines[row];
            QCOMPARE(line.name, QString::fromUtf8(name));
            QCOMPARE(line.newName, QString::fromUtf8(newName));
            QCOMPARE(line.outcome, QString::fromUtf8(outcome));
            QCOMPARE(line.check, check);
            QCOMPARE(line.marked, marked);
        };
        // An invalid QVariant, which is what the model gives for a row without a check box: an
        // entry that cannot be renamed offers nothing to clear.
        const QVariant none;
        const QVariant checked = Qt::Checked;
        expect(0, "01 - Intro.mp3", "Intro.mp3", "будет переименован", checked, false);
        // Stands before "02 - Intro.mp3" because the byte of "9" (0x39) is smaller than that of
        // "I" (0x49). Both 02 and 99 are dropped, so the line is marked.
        expect(1, "02 - 99 Luftballons.mp3", "Luftballons.mp3", "будет переименован", checked,
               true);
        // Row 0 comes first and gets Intro.mp3, so this row, which would end in the same name, is
        // refused and names the winner.
        expect(2, "02 - Intro.mp3", "Intro.mp3",
               "не будет переименован: это имя получит «01 - Intro.mp3»", none, false);
        // Here the holder is a file that already bears the name, and it counts although its own
        // line comes later, in row 5.
        expect(3, "05 Song.mp3", "Song.mp3", "не будет переименован: это имя уже носит «Song.mp3»",
               none, false);
        // The name is nothing but digits before its extension; with them gone only ".mp3" is left.
        expect(4, "2009.mp3", ".mp3",
               "не будет переименован: новое имя начиналось бы с точки и скрыло бы файл", none,
               false);
        expect(5, "Song.mp3", "Song.mp3", "уже чистое", none, false);

        QCOMPARE(Listed(directory.Names()),
                 Listed(Names{"Intro.mp3", "Luftballons.mp3", "02 - Intro.mp3", "05 Song.mp3",
                              "Song.mp3", "2009.mp3", "notes.txt"}));
        // The report agrees with the preview: rows 0 and 1 are renamed, and rows 2, 3 and 4 are
        // not. The clean Song.mp3 is in neither number, so the two add up to 5 and not 6.
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QVERIFY2(window.boxes[0].text.contains(QStringLiteral("Переименовано: 2, не "
                                                              "переименовано: 3.")),
                 qPrintable(window.boxes[0].text));
    }

    // An entry cleared by the user is counted apart from those that could not be renamed, and the
    // run's undo must not touch it.
    void clearedEntryIsLeftAloneAndCounted() {
        TempDirectory state;
        TempDirectory directory;
        for (const char* name : {"01 a.mp3", "02 b.mp3", "03 c.mp3"}) {
            directory.AddFile(name);
        }
        OpenWindow window(directory.path(), state.path());
        window.onDialog = [](QDialog& dialog) {
            auto& preview = dynamic_cast<PreviewDialog&>(dialog);
            Clear(*preview.model, QStringLiteral("02 b.mp3"));
            // Row 1 is "02 b.mp3". Clearing keeps the check box, now unchecked, unlike a refused
            // entry, which has none.
            const Line cleared = LineOf(*preview.model, 1);
            QCOMPARE(cleared.check, QVariant(Qt::Unchecked));
            QCOMPARE(cleared.outcome, QStringLiteral("оставлен как есть"));
            // The cleared entry leaves the first number but stays in the total: 2 of 3.
            QCOMPARE(preview.summary->text(), QStringLiteral("Будут переименованы: 2 файла из 3."));
            preview.renameButton->click();
        };
        // The report box comes up inside PressPreview, so its answer has to be waiting beforehand.
        window.answers = {QStringLiteral("OK")};
        window.PressPreview();

        QCOMPARE(Listed(directory.Names()), Listed(Names{"a.mp3", "02 b.mp3", "c.mp3"}));
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QCOMPARE(window.boxes[0].text,
                 QStringLiteral("Готово!!!\nПереименовано: 2, оставлено по выбору: 1."));
        // Leaving an entry out by choice is no failure, so the box stays a plain message.
        QCOMPARE(window.boxes[0].icon, QMessageBox::Information);

        // The preview's run is undone like any other.
        window.answers = {QStringLiteral("Вернуть имена")};
        // Asks first, and the answer set above agrees. Two names are put back; "02 b.mp3" was
        // never changed and stays as it is.
        window.form.UndoLastRun();
        QCOMPARE(Listed(directory.Names()), Listed(Names{"01 a.mp3", "02 b.mp3", "03 c.mp3"}));
    }

    void cancelChangesNothing() {
        TempDirectory state;
        TempDirectory directory;
        directory.AddFile("01 a.mp3");
        OpenWindow window(directory.path(), state.path());
        // Set by the hook. Without it the test would also pass if no dialog came up at all, since
        // nothing would be renamed then either.
        bool shown = false;
        window.onDialog = [&shown](QDialog& dialog) {
            shown = true;
            dynamic_cast<PreviewDialog&>(dialog).cancelButton->click();
        };
        window.PressPreview();
        QVERIFY(shown);
        QCOMPARE(Listed(directory.Names()), Listed(Names{"01 a.mp3"}));
        QVERIFY(window.boxes.empty());
        // A cancelled preview leaves nothing in the state directory either. The order of the two
        // conditions matters: is_empty throws for a path that does not exist, so exists has to be
        // asked first.
        QVERIFY(!std::filesystem::exists(state.PathOf("kestrava")) ||
                std::filesystem::is_empty(state.PathOf("kestrava")));

        // Closed without an answer, as Esc closes it: the same.
        window.onDialog = nullptr;
        window.PressPreview();
        QCOMPARE(Listed(directory.Names()), Listed(Names{"01 a.mp3"}));
        QVERIFY(window.boxes.empty());
    }

    // "01 x.mp3" and "02 x.mp3" both want x.mp3, and the first gets it. Clearing the first must
    // pass the name on to the second, and checking it again must take the name back.
    void clearingFreesANameForAnother() {
        TempDirectory directory;
        for (const char* name : {"01 x.mp3", "02 x.mp3", "03 y.mp3"}) {
            directory.AddFile(name);
        }
        PreviewDialog preview;
        // The dialog is loaded directly, without a window or a run. Load only starts the reading,
        // which goes on in another thread, so the rows may be looked at only after WaitUntilRead.
        preview.Load(kestrava::SystemFileSystem(), QByteArray::fromStdString(directory.path()),
                     std::vector<std::string_view>{"*.mp3"}, {});
        kestrava::testing::WaitUntilRead(preview);
        PreviewModel& model = *preview.model;
        // The second entry has no check box while the first holds x.mp3.
        QCOMPARE(LineOf(model, 1).check, QVariant());

        Clear(model, QStringLiteral("01 x.mp3"));
        // Now the second entry would take the name: it is checked, and can be cleared too.
        QCOMPARE(LineOf(model, 1).outcome, QStringLiteral("будет переименован"));
        QCOMPARE(LineOf(model, 1).check, QVariant(Qt::Checked));

        // Reaches the second entry too, which has a check box since the first was cleared. So all
        // three are left out, and with nothing to rename the button is off.
        preview.clearAll->click();
        QCOMPARE(model.willBeRenamed(), std::size_t{0});
        QVERIFY(!preview.renameButton->isEnabled());
        QCOMPARE(preview.LeftOut(), (std::vector<std::string>{"01 x.mp3", "02 x.mp3", "03 y.mp3"}));

        // The first entry takes x.mp3 again and the second is refused again: 2 will be renamed,
        // "01 x.mp3" and "03 y.mp3". LeftOut is empty because the second is blocked by a name and
        // not left out by choice.
        preview.checkAll->click();
        QCOMPARE(model.willBeRenamed(), std::size_t{2});
        QVERIFY(preview.renameButton->isEnabled());
        QVERIFY(preview.LeftOut().empty());
        QCOMPARE(LineOf(model, 1).check, QVariant());
    }

    // A rename the file system may refuse is not promised: the line says so and why, the
    // summary counts it apart, and it keeps its check box, as the run will ask for it.
    void folderRenameThatMayBeRefusedIsNotPromised() {
        // Declared before the dialog, so it is destroyed after it and outlasts any reading the
        // dialog still does.
        RefusingFolderRenames source;
        source.AddDirectory("01 - Folder");
        source.AddFile("02 - Song.mp3");
        PreviewDialog preview;
        // The pattern "*.*" lists the folder as well, although its name has no dot.
        preview.Load(source, QByteArrayLiteral("/music"), std::vector<std::string_view>{"*.*"}, {});
        kestrava::testing::WaitUntilRead(preview);
        PreviewModel& model = *preview.model;

        QCOMPARE(LineOf(model, 0).outcome,
                 QStringLiteral("может быть не переименован: эта файловая система может отказать "
                                "в переименовании любой папки (fusefat отказывает)"));
        QCOMPARE(LineOf(model, 0).check, QVariant(Qt::Checked));
        QCOMPARE(LineOf(model, 1).outcome, QStringLiteral("будет переименован"));
        // The two counts do not overlap: the song is in the first, the folder in the second, and
        // together they make the 2 entries of the summary.
        QCOMPARE(model.willBeRenamed(), std::size_t{1});
        QCOMPARE(model.mayBeRefused(), std::size_t{1});
        QCOMPARE(preview.summary->text(),
                 QStringLiteral(
                     "Будут переименованы: 1 файл из 2. Могут быть не переименованы: 1 файл."));

        Clear(model, QStringLiteral("02 - Song.mp3"));
        // Nothing is certain to be renamed now, yet the folder is still checked and may be. An
        // entry that may be refused is enough to keep the button on.
        QVERIFY(preview.renameButton->isEnabled());
        preview.clearAll->click();
        QCOMPARE(preview.LeftOut(), (std::vector<std::string>{"01 - Folder", "02 - Song.mp3"}));
        QVERIFY(!preview.renameButton->isEnabled());
    }

    // The run goes by the directory as it is when the button is pressed, not by the lines read
    // earlier, but it keeps the user's choice: "04 d.mp3", cleared before the changes, is still
    // left alone.
    void directoryChangedWhileOpenIsReadAgain() {
        TempDirectory state;
        TempDirectory directory;
        for (const char* name : {"01 a.mp3", "02 b.mp3", "03 c.mp3", "04 d.mp3"}) {
            directory.AddFile(name);
        }
        OpenWindow window(directory.path(), state.path());
        window.onDialog = [&directory](QDialog& dialog) {
            auto& preview = dynamic_cast<PreviewDialog&>(dialog);
            Clear(*preview.model, QStringLiteral("04 d.mp3"));
            // Meanwhile: one entry vanishes, one new name is taken.
            std::filesystem::remove(directory.PathOf("02 b.mp3"));
            // Takes the name that the preview has just promised to "03 c.mp3". Its content tells
            // the two files apart afterwards.
            directory.AddFile("c.mp3", "other");
            preview.renameButton->click();
        };
        window.PressPreview();

        QCOMPARE(Listed(directory.Names()),
                 Listed(Names{"a.mp3", "03 c.mp3", "c.mp3", "04 d.mp3"}));
        // The newcomer still has its own content, so the refused rename did not write over it.
        QCOMPARE(directory.ContentOf("c.mp3"), std::string("other"));
        QCOMPARE(window.boxes.size(), std::size_t{1});
        // "01 a.mp3" is the one renamed and "03 c.mp3" the one refused. The vanished "02 b.mp3" is
        // in neither number.
        QVERIFY2(window.boxes[0].text.contains(QStringLiteral("Переименовано: 1, не "
                                                              "переименовано: 1.")),
                 qPrintable(window.boxes[0].text));
        // Only the names are checked; the reason after the colon is left open.
        QVERIFY2(window.boxes[0].details.startsWith(QStringLiteral("03 c.mp3 → c.mp3: ")),
                 qPrintable(window.boxes[0].details));
    }
    // With "для флешки", names that are one on a stick are refused as a name already taken, each
    // naming the entry that takes or bears it, and a name that is not UTF-8 is said to be so;
    // the run does what the preview said, and is undone like any other.
    void namesForAStickThatClashAreRefusedNamingTheHolder() {
        TempDirectory state;
        TempDirectory directory;
        // Listed in the order of the rows, which is by bytes: digits, then "B", then "i". Each \x
        // escape is followed by a character that is not a hexadecimal digit, or the compiler would
        // read that character as part of the escape.
        const Names before{"01 Song.mp3",     "02 SONG.mp3", "03 Intro?.mp3",
                           "04 Bad\xff?.mp3", "Bad\xfe.mp3", "intro.mp3"};
        for (const std::string& name : before) {
            // Each file holds its first name, so that after the run it can be told which file now
            // bears a name.
            directory.AddFile(name, "content of " + name);
        }
        OpenWindow window(directory.path(), state.path());
        // Must be ticked before the preview is opened, as the new names and the clashes depend on
        // it.
        window.form.CheckBox4->setChecked(true);
        QStringList shown;
        window.onDialog = [&shown](QDialog& dialog) {
            auto& preview = dynamic_cast<PreviewDialog&>(dialog);
            for (int row = 0; row < preview.model->rowCount(); ++row) {
                shown << Shown(LineOf(*preview.model, row));
            }
            preview.renameButton->click();
        };
        window.answers = {QStringLiteral("OK")};
        window.PressPreview();
        // Added to a line whether or not the entry is renamed. "Bad\xff.mp3" and "Bad\xfe.mp3"
        // look the same on screen but differ in their bytes, so they do not clash. "Song" and
        // "SONG", or "Intro" and "intro", differ only in case and do.
        const QString notUtf8 = QStringLiteral("имя не в UTF-8: флешка может его не принять");
        QCOMPARE(
            shown,
            (QStringList{
                "01 Song.mp3 → Song.mp3: будет переименован",
                "02 SONG.mp3 → SONG.mp3: не будет переименован: на флешке это имя получит "
                "«01 Song.mp3»",
                "03 Intro?.mp3 → Intro.mp3: не будет переименован: на флешке это имя уже носит "
                "«intro.mp3»; для флешки: без «?»",
                "04 Bad\uFFFD?.mp3 → Bad\uFFFD.mp3: будет переименован; для флешки: без "
                "«?»; " +
                    notUtf8,
                "Bad\uFFFD.mp3 → Bad\uFFFD.mp3: уже чистое; " + notUtf8,
                "intro.mp3 → intro.mp3: уже чистое",
            }));

        QCOMPARE(Listed(directory.Names()),
                 Listed(Names{"Song.mp3", "02 SONG.mp3", "03 Intro?.mp3", "Bad\xff.mp3",
                              "Bad\xfe.mp3", "intro.mp3"}));
        // The name went to the first claimant, "01 Song.mp3", and not to "02 SONG.mp3".
        QCOMPARE(directory.ContentOf("Song.mp3"), std::string("content of 01 Song.mp3"));
        QCOMPARE(window.boxes.size(), std::size_t{1});
        // Renamed are the entries 01 and 04, refused are 02 and 03; the two clean names are not
        // counted.
        QVERIFY2(window.boxes[0].text.contains(QStringLiteral("Переименовано: 2, не "
                                                              "переименовано: 2.")),
                 qPrintable(window.boxes[0].text));
        // The run words its reason more briefly than the preview: it says that the name would
        // match another one, without naming the holder.
        QVERIFY2(window.boxes[0].details.startsWith(
                     QStringLiteral("02 SONG.mp3 → SONG.mp3: на флешке новое имя совпало бы с "
                                    "другим\n")),
                 qPrintable(window.boxes[0].details));

        window.answers = {QStringLiteral("Вернуть имена")};
        window.form.UndoLastRun();
        // Undo also brings back the "?" that was dropped from the name of entry 04.
        QCOMPARE(Listed(directory.Names()), Listed(before));
    }

    // A naming box ("только номер", "номер 01", "для флешки"), off at start: ticked, the
    // preview says for
    // each name what the box does and why, the start button then does just that (in album mode
    // reading tags where the folder leaves a doubt), the run is undone like any other, and the
    // count stays as it is.
    void namingBoxSaysAndDoes_data() {
        // The object name of the check box, by which the test finds it in the window. The lines
        // must stand in the byte order of the names, as they are compared row by row; the order of
        // "after" does not matter, since it goes into a set.
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("lines");  // as Shown gives them
        QTest::addColumn<QStringList>("after");
        const QByteArray album = "CheckBox2";
        const QByteArray portable = "CheckBox4";
        const QByteArray pad = "PadNumbersBox";
        // Only the track number goes and the title keeps its digits: "01 - 7 Days.mp3" becomes "7
        // Days.mp3". With the box off, "02 - 99 Luftballons.mp3" loses both numbers, as
        // listsWhatTheRunThenDoes shows.
        QTest::newRow("titles with digits")
            << album
            << QStringList{"01 - 7 Days.mp3", "02 - 1984.mp3", "03 - Intro.mp3"}
            << QStringList{"01 - 7 Days.mp3 → 7 Days.mp3: будет переименован: только номер "
                           "дорожки 1",
                           "02 - 1984.mp3 → 1984.mp3: будет переименован: только номер дорожки 2",
                           "03 - Intro.mp3 → Intro.mp3: будет переименован"}
            << QStringList{"1984.mp3", "7 Days.mp3", "Intro.mp3"};
        // These are the names the row above ends with: a second pass over a cleaned folder must
        // not eat into the titles.
        QTest::newRow("tidy folder")
            << album << QStringList{"1984.mp3", "7 Days.mp3", "Intro.mp3"}
            << QStringList{"1984.mp3 → 1984.mp3: имя остаётся: нет номера дорожки",
                           "7 Days.mp3 → 7 Days.mp3: имя остаётся: не подходит к нумерации папки",
                           "Intro.mp3 → Intro.mp3: уже чистое"}
            << QStringList{"1984.mp3", "7 Days.mp3", "Intro.mp3"};
        // The disc is part of the track token: no line is marked.
        QTest::newRow("two discs")
            << album << QStringList{"1-01 Intro.mp3", "1-02 99 Luftballons.mp3", "2-01 Outro.mp3"}
            << QStringList{"1-01 Intro.mp3 → Intro.mp3: будет переименован",
                           "1-02 99 Luftballons.mp3 → 99 Luftballons.mp3: будет переименован: "
                           "только номер: диск 1, дорожка 2",
                           "2-01 Outro.mp3 → Outro.mp3: будет переименован"}
            << QStringList{"99 Luftballons.mp3", "Intro.mp3", "Outro.mp3"};
        // The side letter and the number behind it go together as one track number, while the 7 of
        // "7 Days" stays.
        QTest::newRow("vinyl sides")
            << album << QStringList{"A1 Intro.mp3", "A2 7 Days.mp3", "B1 Outro.mp3"}
            << QStringList{"A1 Intro.mp3 → Intro.mp3: будет переименован: только номер: сторона "
                           "A, дорожка 1",
                           "A2 7 Days.mp3 → 7 Days.mp3: будет переименован: только номер: "
                           "сторона A, дорожка 2",
                           "B1 Outro.mp3 → Outro.mp3: будет переименован: только номер: сторона "
                           "B, дорожка 1"}
            << QStringList{"7 Days.mp3", "Intro.mp3", "Outro.mp3"};
        // A lone name is in doubt, with no numbering to fit; without evidence it keeps its name.
        QTest::newRow("lone name")
            << album << QStringList{"7 Days.mp3"}
            << QStringList{"7 Days.mp3 → 7 Days.mp3: имя остаётся: один в папке, нумерацию "
                           "узнать не из чего"}
            << QStringList{"7 Days.mp3"};
        // A lone name is in doubt: its title tag ("4 Minutes") decides.
        QTest::newRow("title tag")
            << album << QStringList{"4 Minutes.mp3"}
            << QStringList{"4 Minutes.mp3 → 4 Minutes.mp3: имя остаётся: оставлено по тегу "
                           "названия"}
            << QStringList{"4 Minutes.mp3"};
        // The folder's numbers written at its width; a number that is not the folder's stays.
        QTest::newRow("numbers that sort")
            << pad
            << QStringList{"1 - Intro.mp3", "2 - 7 Days.mp3", "3 - Outro.mp3",
                           "99 Luftballons.mp3"}
            << QStringList{"1 - Intro.mp3 → 01 - Intro.mp3: будет переименован: номер дорожки 1 "
                           "выровнен",
                           "2 - 7 Days.mp3 → 02 - 7 Days.mp3: будет переименован: номер дорожки "
                           "2 выровнен",
                           "3 - Outro.mp3 → 03 - Outro.mp3: будет переименован: номер дорожки 3 "
                           "выровнен",
                           "99 Luftballons.mp3 → 99 Luftballons.mp3: имя остаётся: не подходит к "
                           "нумерации папки"}
            << QStringList{"01 - Intro.mp3", "02 - 7 Days.mp3", "03 - Outro.mp3",
                           "99 Luftballons.mp3"};
        // The disc stays as it is; its track is padded.
        QTest::newRow("numbers that sort, two discs")
            << pad << QStringList{"CD1 - 1 - Intro.mp3", "CD1 - 2 - Rain.mp3", "CD2 - 1 - Snow.mp3"}
            << QStringList{"CD1 - 1 - Intro.mp3 → CD1 - 01 - Intro.mp3: будет переименован: диск "
                           "1, номер дорожки 1 выровнен",
                           "CD1 - 2 - Rain.mp3 → CD1 - 02 - Rain.mp3: будет переименован: диск 1, "
                           "номер дорожки 2 выровнен",
                           "CD2 - 1 - Snow.mp3 → CD2 - 01 - Snow.mp3: будет переименован: диск 2, "
                           "номер дорожки 1 выровнен"}
            << QStringList{"CD1 - 01 - Intro.mp3", "CD1 - 02 - Rain.mp3", "CD2 - 01 - Snow.mp3"};
        // After the track number, what FAT, exFAT and Windows refuse; a safe name stays.
        QTest::newRow("names for a stick")
            << portable
            << QStringList{"01 - Who? Me: Live.mp3", "02 \"Quoted\" <Mix>.mp3", "03 Outro .mp3",
                           "04 con.mp3", "05 Cafe\u0301.mp3", "06 ???.mp3", "Safe.mp3"}
            << QStringList{"01 - Who? Me: Live.mp3 → Who Me - Live.mp3: будет переименован; для "
                           "флешки: без «:» «?»",
                           "02 \"Quoted\" <Mix>.mp3 → 'Quoted' - Mix.mp3: будет переименован; "
                           "для флешки: без «\"» «<» «>»",
                           "03 Outro .mp3 → Outro .mp3: будет переименован",
                           "04 con.mp3 → con_.mp3: будет переименован; для флешки: «_» после "
                           "имени устройства",
                           "05 Cafe\u0301.mp3 → Caf\u00e9.mp3: будет переименован; для флешки: "
                           "буквы со значками (é, ё) записаны одним знаком",
                           "06 ???.mp3 → \uFF1F\uFF1F\uFF1F.mp3: будет переименован; для "
                           "флешки: похожие знаки там, где иначе ничего бы не осталось (？ "
                           "вместо ?)",
                           "Safe.mp3 → Safe.mp3: уже чистое"}
            << QStringList{"'Quoted' - Mix.mp3", "Caf\u00e9.mp3", "Outro .mp3", "Safe.mp3",
                           "Who Me - Live.mp3", "con_.mp3", "\uFF1F\uFF1F\uFF1F.mp3"};
    }
    // Runs each row through the same steps: tick the box, read the preview and cancel it, start
    // the run with the button, then undo it if it renamed anything.
    void namingBoxSaysAndDoes() {
        QFETCH(QByteArray, box);
        QFETCH(QStringList, names);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, after);
        using kestrava::testing::Id3v2Tag;
        using kestrava::testing::MpegFrames;
        // The text begins with a zero byte, the encoding mark of an ID3v2 text frame. The literal
        // is split after it, since "\04" would be read as one octal escape, and the length is
        // given, since the string would otherwise end at the zero: 1 + 9 characters make 10.
        const std::string titled = Id3v2Tag({{"TIT2", std::string("\0"
                                                                  "4 Minutes",
                                                                  10)}}) +
                                   MpegFrames();
        TempDirectory state;
        TempDirectory directory;
        Names before;
        for (const QString& name : names) {
            before.insert(name.toStdString());
            directory.AddFile(name.toStdString(),
                              name == QStringLiteral("4 Minutes.mp3") ? titled : std::string());
        }
        OpenWindow window(directory.path(), state.path());
        auto* ticked = window.form.findChild<QCheckBox*>(QString::fromLatin1(box));
        // findChild gives null for a name that no check box bears; stopping here keeps a mistyped
        // row from crashing the test.
        QVERIFY(ticked != nullptr);
        // The box must start unticked, or ticking it would change nothing and the row would prove
        // nothing.
        QVERIFY(!ticked->isChecked());
        const QString count = window.Count();
        ticked->setChecked(true);
        // The box decides how files are named, not which ones are chosen, so the count shown must
        // not move.
        QCOMPARE(window.Count(), count);

        QStringList shown;
        // Stays false if the hook never runs. In the hook, isHidden has to differ from "this is
        // the note's box": for the ticked box false != true holds, for the other two true !=
        // false.
        bool explained = false;
        window.onDialog = [&shown, &explained, &box](QDialog& dialog) {
            auto& preview = dynamic_cast<PreviewDialog&>(dialog);
            for (int row = 0; row < preview.model->rowCount(); ++row) {
                shown << Shown(LineOf(*preview.model, row));
            }
            // Each box's own note, and only that.
            explained = preview.modeNote->isHidden() != (box == "CheckBox2") &&
                        preview.padNote->isHidden() != (box == "PadNumbersBox") &&
                        preview.portableNote->isHidden() != (box == "CheckBox4");
            // Cancelled, so that the start button below meets the same untouched folder and its
            // result can be compared with what the preview said.
            preview.cancelButton->click();
        };
        window.PressPreview();
        QCOMPARE(shown, lines);
        QVERIFY(explained);

        window.answers = {QStringLiteral("OK")};
        // Starts the run without a preview, so the texts collected above and the names left on
        // disk come from two separate readings.
        window.PressStart();
        Names renamed;
        for (const QString& name : after) {
            renamed.insert(name.toStdString());
        }
        QCOMPARE(Listed(directory.Names()), Listed(renamed));
        // Rows that keep all their names, such as "tidy folder" and "lone name", have no rename to
        // take back.
        if (renamed != before) {
            window.answers = {QStringLiteral("Вернуть имена")};
            window.form.UndoLastRun();
            QCOMPARE(Listed(directory.Names()), Listed(before));
        }
    }
};

// Supplies main and the QApplication that widgets need. The class with Q_OBJECT is defined in a
// .cpp file, so the moc output has to be included after it, or its meta-object would be missing at
// link time.
QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
