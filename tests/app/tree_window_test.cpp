// "с подпапками": the window counts, previews, renames and puts back a whole tree, in real
// temporary trees on the offscreen platform.
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "Unit1.h"
#include "decoded_name.h"
#include "forwarding_file_system.h"
#include "gated_file_system.h"
#include "holding_progress_bar.h"
#include "preview_dialog.h"
#include "preview_model.h"
#include "temp_directory.h"
#include "tree_counter.h"
#include "volume_picker.h"
#include "window_fixture.h"
#include "window_language.h"

using kestrava::testing::Describe;
using kestrava::testing::OpenWindow;
using kestrava::testing::TempDirectory;
using Names = std::set<std::string>;

namespace {

// Every path below `root`, relative to it, folders included.
Names TreeOf(const TempDirectory& root) {
    Names names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
        names.insert(std::filesystem::relative(entry.path(), root.path()).string());
    }
    return names;
}

QString Listed(const Names& names) {
    return QString::fromStdString(Describe(names));
}

// Artist/Album/CD1 with a track at each level, and a hidden folder the run leaves alone.
void AddLibrary(TempDirectory& top) {
    for (const char* folder : {"Artist", "Artist/Album", "Artist/Album/CD1", ".hidden"}) {
        top.AddDirectory(folder);
    }
    for (const char* file :
         {"01 - Loose.mp3", "Artist/Album/02 - Title.mp3", "Artist/Album/CD1/03 - Deep.mp3",
          "Artist/Album/CD1/Clean.mp3", ".hidden/04 - Secret.mp3"}) {
        top.AddFile(file);
    }
}

const Names kLibraryBefore{".hidden",
                           ".hidden/04 - Secret.mp3",
                           "01 - Loose.mp3",
                           "Artist",
                           "Artist/Album",
                           "Artist/Album/02 - Title.mp3",
                           "Artist/Album/CD1",
                           "Artist/Album/CD1/03 - Deep.mp3",
                           "Artist/Album/CD1/Clean.mp3"};
const Names kLibraryAfter{".hidden",
                          ".hidden/04 - Secret.mp3",
                          "Loose.mp3",
                          "Artist",
                          "Artist/Album",
                          "Artist/Album/Title.mp3",
                          "Artist/Album/CD1",
                          "Artist/Album/CD1/Deep.mp3",
                          "Artist/Album/CD1/Clean.mp3"};

// The real file system, except that a folder listed a second time through the same handle
// yields only "." and "..", as smbnetfs (SMB over FUSE) does after a rewind.
class ListedOnce : public kestrava::testing::ForwardingFileSystem {
public:
    int OpenDirectory(const std::string& path, int& handle) override {
        const int error = real_.OpenDirectory(path, handle);
        return Opened(error, handle);
    }
    int OpenSubdirectory(int handle, const char* name, int& subdirectory) override {
        const int error = real_.OpenSubdirectory(handle, name, subdirectory);
        return Opened(error, subdirectory);
    }
    int ListEntries(int handle, const kestrava::EntryVisitor& visit) override {
        return ListEntriesWithKind(
            handle, [&](std::string_view name, kestrava::EntryKind) { visit(name); });
    }
    int ListEntriesWithKind(int handle, const kestrava::KindedEntryVisitor& visit) override {
        {
            std::lock_guard lock(mutex_);
            if (!listed_.insert(handle).second) {
                visit(".", kestrava::EntryKind::Directory);
                visit("..", kestrava::EntryKind::Directory);
                return 0;
            }
        }
        return real_.ListEntriesWithKind(handle, visit);
    }

private:
    int Opened(int error, int handle) {
        if (error == 0) {
            std::lock_guard lock(mutex_);
            listed_.erase(handle);
        }
        return error;
    }
    std::mutex mutex_;  // the count lists on a thread of its own
    std::set<int> listed_;
};

// Ticks "с подпапками" and waits for the tree's count.
void CountWholeTree(OpenWindow& window) {
    window.form.CheckBox3->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(!window.Count().startsWith(QStringLiteral("считаю")), kPatienceMs);
}

// The real file system, whose listings off the window's thread wait until let through: a
// count held up as on a slow drive, while the window's own reads go ahead.
class HeldListings : public kestrava::testing::ForwardingFileSystem {
public:
    void Release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    bool waiting() const { return waiting_.load(); }

    int ListEntriesWithKind(int handle, const kestrava::KindedEntryVisitor& visit) override {
        if (QThread::currentThread() != qApp->thread()) {
            std::unique_lock lock(mutex_);
            waiting_ = true;
            // A forgotten Release fails the test instead of hanging it.
            released_.wait_for(lock, std::chrono::seconds(20), [this] { return !held_; });
            waiting_ = false;
        }
        return ForwardingFileSystem::ListEntriesWithKind(handle, visit);
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = true;
    std::atomic<bool> waiting_{false};
};

// A folder named "Locked" that the process may not enter, as for a user without the right.
class LockedFolder : public kestrava::testing::ForwardingFileSystem {
public:
    int OpenSubdirectory(int handle, const char* name, int& subdirectory) override {
        if (std::string_view(name) == "Locked") {
            return EACCES;
        }
        return ForwardingFileSystem::OpenSubdirectory(handle, name, subdirectory);
    }
};

}  // namespace

class TreeWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallWindowLanguage(QLocale(QLocale::Russian)); }
    void cleanup() { QVERIFY(::chdir("/") == 0); }

    void treeCountTakesPluralForms_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("folders");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        QTest::newRow("1 in 1") << 1 << 1 << "1 файл в 1 папке"
                                << "1 file in 1 folder";
        QTest::newRow("2 in 2") << 2 << 2 << "2 файла в 2 папках"
                                << "2 files in 2 folders";
        QTest::newRow("5 in 21") << 5 << 21 << "5 файлов в 21 папке"
                                 << "5 files in 21 folders";
        QTest::newRow("0 in 11") << 0 << 11 << "0 файлов в 11 папках"
                                 << "0 files in 11 folders";
    }
    void treeCountTakesPluralForms() {
        QFETCH(int, files);
        QFETCH(int, folders);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        QCOMPARE(TreeFileCount(files, folders), russian);
        InstallWindowLanguage(QLocale(QLocale::English));
        const QString inEnglish = TreeFileCount(files, folders);
        InstallWindowLanguage(QLocale(QLocale::Russian));
        QCOMPARE(inEnglish, english);
    }

    // The box off at start counts the directory alone; on, the tree without its hidden folder;
    // off again, the directory alone.
    void boxCountsWholeTree() {
        TempDirectory top;
        AddLibrary(top);
        OpenWindow window(top.path());
        QVERIFY(!window.form.CheckBox3->isChecked());
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));
        CountWholeTree(window);
        QCOMPARE(window.WholeCount(), QStringLiteral("4 файла в 4 папках"));
        // Shown in the room right of the volume picker, in fewer words where they do not fit.
        const QRect count = window.form.Label2->geometry();
        QVERIFY(count.left() > window.form.DriveComboBox1->geometry().right());
        QVERIFY(count.right() < window.form.ProgressBar1->x());
        QVERIFY2(window.WholeCount().startsWith(window.Count()), qPrintable(window.Count()));
        QVERIFY(window.form.Button1->isEnabled());
        window.ChooseType("ogg");
        QTRY_COMPARE_WITH_TIMEOUT(window.WholeCount(), QStringLiteral("0 файлов в 4 папках"),
                                  kPatienceMs);
        QVERIFY(!window.form.Button1->isEnabled());
        window.form.CheckBox3->setChecked(false);
        QCOMPARE(window.Count(), QStringLiteral("0 файлов"));
    }

    // The count is made off the window's thread: the window answers while it waits, and a count
    // whose choice changed meanwhile is never shown.
    void countWaitsOffTheWindowsThread() {
        TempDirectory top;
        AddLibrary(top);
        top.AddFile("Artist/Album/05 - Other.ogg");
        HeldListings fs;
        OpenWindow window(top.path());
        window.form.SetFileSystem(fs);
        window.form.CheckBox3->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(fs.waiting(), kPatienceMs);

        QCOMPARE(window.Count(), QStringLiteral("считаю…"));
        QVERIFY(!window.form.Button1->isEnabled());
        QVERIFY(!window.form.Button2->isEnabled());
        // The window takes input meanwhile.
        QTest::mouseClick(window.form.CheckBox1, Qt::LeftButton, {}, QPoint(4, 8));
        QVERIFY(window.form.CheckBox1->isChecked());

        // Another type: the held count is dropped, and stops at its next folder once let go.
        window.form.SetFileSystem(kestrava::SystemFileSystem());
        window.ChooseType("ogg");
        QTRY_COMPARE_WITH_TIMEOUT(window.WholeCount(), QStringLiteral("1 файл в 4 папках"),
                                  kPatienceMs);
        fs.Release();
        // Once the dropped count has ended and been joined, it can no longer change the count.
        const auto* counter = window.form.findChild<TreeCounter*>();
        QVERIFY(counter != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(counter->idle(), kPatienceMs);
        QCOMPARE(window.WholeCount(), QStringLiteral("1 файл в 4 папках"));
    }

    // One run renames the whole tree (hidden folders left alone), the bar counts over all of
    // it, the box sums it up, and one undo puts every name back.
    void runOverTreeAndUndo() {
        TempDirectory state;
        TempDirectory top;
        AddLibrary(top);
        OpenWindow window(top.path(), state.path());
        CountWholeTree(window);
        window.PressStart();

        QCOMPARE(Listed(TreeOf(top)), Listed(kLibraryAfter));
        QCOMPARE(window.form.ProgressBar1->maximum(), 4);
        QCOMPARE(window.form.ProgressBar1->value(), 4);
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QCOMPARE(window.boxes[0].icon, QMessageBox::Information);
        QCOMPARE(window.boxes[0].text,
                 QStringLiteral("Готово!!!\nПройдено папок: 4.\n"
                                "Переименовано: 3, уже чистых: 1, не переименовано: 0."));
        QCOMPARE(window.boxes[0].buttons, QStringList({"OK", "Вернуть имена"}));
        QTRY_COMPARE_WITH_TIMEOUT(window.WholeCount(), QStringLiteral("4 файла в 4 папках"),
                                  kPatienceMs);

        // One old name taken meanwhile: the undo names that entry by its path in the tree.
        top.AddFile("Artist/Album/CD1/03 - Deep.mp3");
        window.answers = {QStringLiteral("Вернуть имена")};
        window.form.UndoLastRun();
        Names undone = kLibraryBefore;
        undone.insert("Artist/Album/CD1/Deep.mp3");
        QCOMPARE(Listed(TreeOf(top)), Listed(undone));
        QCOMPARE(window.boxes.size(), std::size_t{3});
        QCOMPARE(window.boxes[2].text,
                 QStringLiteral("Имена возвращены: 2 файла.\nНе удалось вернуть: 1 файл."));
        QCOMPARE(window.boxes[2].details,
                 QStringLiteral("Artist/Album/CD1/Deep.mp3 → 03 - Deep.mp3: прежнее имя уже "
                                "носит другой файл"));
    }

    // A stop in the middle of the tree ends the run after the entry at hand: the folders after
    // it are not entered, and their entries count as not reached (B's second and C's), so that
    // the box adds up to the count.
    void stopMidTree() {
        TempDirectory top;
        for (const char* folder : {"A", "B", "C"}) {
            top.AddDirectory(folder);
        }
        for (const char* file :
             {"A/01 a.mp3", "A/02 b.mp3", "B/01 c.mp3", "B/02 d.mp3", "C/01 e.mp3"}) {
            top.AddFile(file);
        }
        GatedFileSystem fs;
        OpenWindow window(top.path());
        window.form.SetFileSystem(fs);
        CountWholeTree(window);
        QSignalSpy finished(&window.form, &TForm1::runFinished);
        fs.Allow(2);
        QTest::mouseClick(window.form.Button1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(fs.asked(), 3, kPatienceMs);  // B's first entry waits
        QVERIFY(!window.form.CheckBox3->isEnabled());
        QTest::mouseClick(window.form.Button1, Qt::LeftButton);
        fs.Allow(1);
        QVERIFY(finished.wait(kPatienceMs));

        QCOMPARE(Listed(TreeOf(top)), Listed(Names{"A", "A/a.mp3", "A/b.mp3", "B", "B/c.mp3",
                                                   "B/02 d.mp3", "C", "C/01 e.mp3"}));
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QCOMPARE(window.boxes[0].text,
                 QStringLiteral("Остановлено.\nПройдено папок: 2.\n"
                                "Переименовано: 3, уже чистых: 0, не переименовано: 0.\n"
                                "Не дошла очередь: 2."));
        QCOMPARE(window.form.ProgressBar1->maximum(), 5);
        QCOMPARE(window.form.ProgressBar1->value(), 3);
    }

    // The preview lists each folder's entries under the folder's own line; clearing that line
    // clears its entries, and the run leaves them alone.
    void folderLineChoosesItsEntries() {
        TempDirectory state;
        TempDirectory top;
        for (const char* folder : {"A", "B"}) {
            top.AddDirectory(folder);
        }
        for (const char* file : {"A/01 a.mp3", "A/02 b.mp3", "B/01 c.mp3"}) {
            top.AddFile(file);
        }
        OpenWindow window(top.path(), state.path());
        CountWholeTree(window);
        QStringList shown;
        window.onDialog = [&shown](QDialog& dialog) {
            auto& preview = dynamic_cast<PreviewDialog&>(dialog);
            PreviewModel& model = *preview.model;
            const auto name = [&model](int row) {
                return model.data(model.index(row, PreviewModel::CurrentName), Qt::DisplayRole)
                    .toString();
            };
            const auto check = [&model](int row) {
                return model.data(model.index(row, PreviewModel::CurrentName), Qt::CheckStateRole);
            };
            const auto set = [&model](int row, Qt::CheckState state) {
                QVERIFY(model.setData(model.index(row, PreviewModel::CurrentName), state,
                                      Qt::CheckStateRole));
            };
            for (int row = 0; row < model.rowCount(); ++row) {
                shown << name(row);
            }
            QCOMPARE(shown, QStringList({"A/", "01 a.mp3", "02 b.mp3", "B/", "01 c.mp3"}));
            QVERIFY(model.IsFolderRow(0));
            QVERIFY(!model.IsFolderRow(1));
            QCOMPARE(preview.summary->text(), QStringLiteral("Будут переименованы: 3 файла из 3."));

            set(1, Qt::Unchecked);
            QCOMPARE(check(0), QVariant(Qt::PartiallyChecked));
            set(0, Qt::Checked);
            QCOMPARE(check(1), QVariant(Qt::Checked));
            set(0, Qt::Unchecked);
            QCOMPARE(check(1), QVariant(Qt::Unchecked));
            QCOMPARE(check(2), QVariant(Qt::Unchecked));
            QCOMPARE(check(4), QVariant(Qt::Checked));
            QCOMPARE(preview.summary->text(), QStringLiteral("Будут переименованы: 1 файл из 3."));
            preview.renameButton->click();
        };
        window.PressPreview();

        QVERIFY(!shown.isEmpty());
        QCOMPARE(Listed(TreeOf(top)),
                 Listed(Names{"A", "A/01 a.mp3", "A/02 b.mp3", "B", "B/c.mp3"}));
    }

    // A folder that cannot be read is named in the closing box, and the rest of the tree is
    // renamed.
    // Where a folder gives its entries once only, the count, the preview and the run still
    // find every entry.
    void everyFolderReadOnce() {
        TempDirectory top;
        AddLibrary(top);
        ListedOnce fs;
        OpenWindow window(top.path());
        window.form.SetFileSystem(fs);
        CountWholeTree(window);
        QCOMPARE(window.WholeCount(), QStringLiteral("4 файла в 4 папках"));
        QString summary;
        window.onDialog = [&summary](QDialog& dialog) {
            auto& preview = dynamic_cast<PreviewDialog&>(dialog);
            summary = preview.summary->text();
            preview.renameButton->click();
        };
        window.PressPreview();
        QCOMPARE(summary, QStringLiteral("Будут переименованы: 3 файла из 4."));
        QCOMPARE(Listed(TreeOf(top)), Listed(kLibraryAfter));
    }

    void unreadableFolderNamed() {
        TempDirectory top;
        for (const char* folder : {"Locked", "Open"}) {
            top.AddDirectory(folder);
        }
        top.AddFile("Locked/01 a.mp3");
        top.AddFile("Open/01 b.mp3");
        LockedFolder fs;
        OpenWindow window(top.path());
        window.form.SetFileSystem(fs);
        CountWholeTree(window);
        QCOMPARE(window.WholeCount(), QStringLiteral("1 файл в 2 папках"));
        QCOMPARE(window.form.Label2->toolTip(),
                 QStringLiteral("1 файл в 2 папках\nНе удалось прочитать папок: 1"));
        window.PressStart();

        QCOMPARE(Listed(TreeOf(top)),
                 Listed(Names{"Locked", "Locked/01 a.mp3", "Open", "Open/b.mp3"}));
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QCOMPARE(window.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(window.boxes[0].text,
                 QStringLiteral("Готово!!!\nПройдено папок: 2.\n"
                                "Переименовано: 1, уже чистых: 0, не переименовано: 0.\n"
                                "Не удалось прочитать папки: 1.\nLocked: ") +
                     SystemErrorText(EACCES));
    }
};

QTEST_MAIN(TreeWindowTest)
#include "tree_window_test.moc"
