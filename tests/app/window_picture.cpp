// Renders the window, opened on a small folder of tracks, its preview, the window while a run
// works, and the closing boxes of a run with a refused rename and of a stopped run, then the
// window opened on a folder named on its command line and the box for a folder that is missing,
// the window and its preview in album mode, with numbers that sort and with names for a stick, and
// the window, the preview and the closing box over a tree ("с подпапками"), to PNG files in the
// build directory so a person can look at them.
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "Unit1.h"
#include "directory_list.h"
#include "forwarding_file_system.h"
#include "gated_file_system.h"
#include "holding_progress_bar.h"
#include "link_label.h"
#include "platform/memory_file_system.h"
#include "preview_dialog.h"
#include "temp_directory.h"
#include "window_fixture.h"
#include "window_language.h"

namespace {

// Opens the window's preview, saves it to `path` and cancels it; whether it was saved.
bool SavePreview(TForm1& form, const QString& path) {
    bool saved = false;
    form.SetDialogPresenter([&saved, &path](QDialog& dialog) {
        kestrava::testing::WaitUntilRead(dynamic_cast<PreviewDialog&>(dialog));
        dialog.show();
        if (QTest::qWaitForWindowExposed(&dialog)) {
            saved = dialog.grab().save(path);
        }
        dynamic_cast<PreviewDialog&>(dialog).cancelButton->click();
    });
    form.Button2->click();
    return saved;
}

// Shows each box the window opens and saves it to `path` (as it reads when the box comes);
// `saved` tells whether it was.
void SaveBoxes(TForm1& form, const QString& path, bool& saved) {
    form.SetBoxPresenter([&path, &saved](QMessageBox& box) {
        box.show();
        if (QTest::qWaitForWindowExposed(&box)) {
            saved = box.grab().save(path);
        }
    });
}

// Starts a run with the start button and saves its closing box to `path`; whether it was saved.
bool SaveClosingBox(TForm1& form, const QString& path) {
    bool saved = false;
    SaveBoxes(form, path, saved);
    QSignalSpy finished(&form, &TForm1::runFinished);
    form.Button1->click();
    const bool ended = finished.wait(kPatienceMs);
    form.SetBoxPresenter([](QMessageBox&) {});
    return ended && saved;
}

// A picture's path in the build directory; "-x2" at twice the scale (QT_SCALE_FACTOR=2).
QString PictureOf(const QString& name) {
    const QString scale = qApp->devicePixelRatio() > 1.5 ? QStringLiteral("-x2") : QString();
    return QStringLiteral(KESTRAVA_PICTURES "/%1%2.png").arg(name, scale);
}

}  // namespace

class WindowPicture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallWindowLanguage(QLocale(QLocale::Russian)); }

    void renderWindow() {
        kestrava::testing::TempDirectory directory;
        for (const char* name : {"01 - Intro.mp3", "02 - Morning.mp3", "03_Rain%20Song.mp3",
                                 "04 - 99 Luftballons.mp3", "05 - Intro.mp3", "2009.mp3"}) {
            directory.AddFile(name);
        }
        for (const char* name : {"Demos", "Live 1999", "Бонус"}) {
            directory.AddDirectory(name);
        }
        kestrava::testing::OpenWindow window(directory.path());
        TForm1& form = window.form;
        form.ProgressBar1->setValue(40);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage picture = form.grab().toImage();
        QCOMPARE(picture.size() / picture.devicePixelRatio(), QSize(286, 371));
        QVERIFY(picture.save(QStringLiteral(KESTRAVA_PICTURES "/kestrava-window.png")));
        qInfo("pictures in %s", KESTRAVA_PICTURES);

        // Where Tab has gone shows on the link too, which a label would not draw by itself.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form, kPatienceMs));
        QTest::keyClick(form.focusWidget(), Qt::Key_Backtab);
        QVERIFY(form.Label1->hasFocus());
        QVERIFY(
            form.grab().save(QStringLiteral(KESTRAVA_PICTURES "/kestrava-window-link-focus.png")));

        QVERIFY(SavePreview(form, QStringLiteral(KESTRAVA_PICTURES "/kestrava-preview.png")));

        QVERIFY(
            SaveClosingBox(form, QStringLiteral(KESTRAVA_PICTURES "/kestrava-closing-box.png")));

        // A run held in its second entry, as on a slow drive, then stopped.
        for (const char* name : {"05 - Rain.mp3", "06 - Snow.mp3", "07 - Wind.mp3"}) {
            directory.AddFile(name);
        }
        GatedFileSystem slow;
        form.SetFileSystem(slow);
        const QString boxPicture =
            QStringLiteral(KESTRAVA_PICTURES "/kestrava-closing-box-stopped.png");
        bool saved = false;
        SaveBoxes(form, boxPicture, saved);
        QSignalSpy finished(&form, &TForm1::runFinished);
        slow.Allow(1);
        form.Button1->click();
        QTRY_COMPARE_WITH_TIMEOUT(slow.asked(), 2, kPatienceMs);
        QTest::qWait(100);  // the bar's next repaint
        QVERIFY(form.grab().save(QStringLiteral(KESTRAVA_PICTURES "/kestrava-window-running.png")));
        form.Button1->click();
        slow.Allow(1);
        QVERIFY(finished.wait(kPatienceMs));
        QVERIFY(saved);
        QVERIFY(::chdir("/") == 0);
    }

    // A naming box ticked, in Russian and in English, and the preview of a folder it changes:
    // "только номер" over an album, "для флешки" over names a stick refuses, two that clash there
    // and one that is not UTF-8. The pictures are named by the row.
    void renderNamingBox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QByteArrayList>("names");
        QTest::newRow("album") << QStringLiteral("CheckBox2")
                               << QByteArrayList{"01 - 7 Days.mp3", "02 - 1984.mp3",
                                                 "03 - Intro.mp3",  "04 - 99 Luftballons.mp3",
                                                 "4 Minutes.mp3",   "Bonus.mp3"};
        QTest::newRow("pad") << QStringLiteral("PadNumbersBox")
                             << QByteArrayList{
                                    "1 - Intro.mp3",      "2 - 7 Days.mp3", "3 - 1984.mp3",
                                    "4 - Rain.mp3",       "5 - Snow.mp3",   "6 - Wind.mp3",
                                    "7 - Sun.mp3",        "8 - Moon.mp3",   "9 - Stars.mp3",
                                    "10 - Sea.mp3",       "11 - Outro.mp3", "99 Luftballons.mp3",
                                    "CD2 - 1 - Bonus.mp3"};
        QTest::newRow("portable") << QStringLiteral("CheckBox4")
                                  << QByteArrayList{"01 - Who? Me: Live.mp3",
                                                    "02 \"Quoted\" <Mix>.mp3",
                                                    "03 Outro .mp3",
                                                    "04 con.mp3",
                                                    "05 Cafe\u0301.mp3",
                                                    "06 - Song.mp3",
                                                    "07 - SONG.mp3",
                                                    "08 Bad\xff?.mp3",
                                                    "LIVE.mp3",
                                                    "Live.mp3"};
    }
    void renderNamingBox() {
        QFETCH(QString, box);
        QFETCH(QByteArrayList, names);
        kestrava::testing::TempDirectory directory;
        for (const QByteArray& name : names) {
            directory.AddFile(name.toStdString());
        }
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        for (const auto& [language, suffix] :
             {std::pair{QLocale::English, "-en"}, std::pair{QLocale::Russian, ""}}) {
            InstallWindowLanguage(QLocale(language));
            kestrava::testing::OpenWindow window(directory.path());
            TForm1& form = window.form;
            form.findChild<QCheckBox*>(box)->setChecked(true);
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.grab().save(
                QStringLiteral(KESTRAVA_PICTURES "/kestrava-window-%1%2.png").arg(row, suffix)));
            QVERIFY(SavePreview(
                form,
                QStringLiteral(KESTRAVA_PICTURES "/kestrava-preview-%1%2.png").arg(row, suffix)));
        }
        QVERIFY(::chdir("/") == 0);
    }

    // "с подпапками" ticked over a small library with a folder that cannot be read.
    void renderTree() {
        kestrava::testing::TempDirectory directory;
        for (const char* name :
             {"Artist", "Artist/Album", "Artist/Album/CD1", "Artist/Album/CD2", "Locked"}) {
            directory.AddDirectory(name);
        }
        for (const char* name :
             {"01 - Intro.mp3", "Artist/Album/CD1/01 - Morning.mp3",
              "Artist/Album/CD1/02 - Rain.mp3", "Artist/Album/CD2/01 - Morning.mp3",
              "Artist/Album/CD2/Morning.mp3", "Artist/Album/CD2/03 - Snow.mp3",
              "Locked/01 a.mp3"}) {
            directory.AddFile(name);
        }
        // Root reads everything: "Locked" is kept shut by the file system the window reads.
        class Locked : public kestrava::testing::ForwardingFileSystem {
            int OpenSubdirectory(int handle, const char* name, int& subdirectory) override {
                return std::string_view(name) == "Locked"
                           ? EACCES
                           : ForwardingFileSystem::OpenSubdirectory(handle, name, subdirectory);
            }
        } locked;
        kestrava::testing::OpenWindow window(directory.path());
        TForm1& form = window.form;
        form.SetFileSystem(locked);
        form.CheckBox3->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(form.Button1->isEnabled(), kPatienceMs);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.grab().save(QStringLiteral(KESTRAVA_PICTURES "/kestrava-window-tree.png")));
        QVERIFY(SavePreview(form, QStringLiteral(KESTRAVA_PICTURES "/kestrava-preview-tree.png")));

        QVERIFY(SaveClosingBox(form,
                               QStringLiteral(KESTRAVA_PICTURES "/kestrava-closing-box-tree.png")));
        QVERIFY(::chdir("/") == 0);
    }

    void renderWindowOnFolder() {
        kestrava::testing::TempDirectory directory;
        directory.AddDirectory("Альбом");
        for (const char* name : {"Альбом/01 - Утро.mp3", "Альбом/02 - Дождь.mp3"}) {
            directory.AddFile(name);
        }
        QVERIFY(::chdir("/") == 0);
        TForm1 form(nullptr, QByteArray::fromStdString(directory.PathOf("Альбом")));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.grab().save(QStringLiteral(KESTRAVA_PICTURES "/kestrava-window-folder.png")));

        QVERIFY(::chdir(directory.path().c_str()) == 0);
        TForm1 missing(nullptr, "Альбомы");
        const QString boxPicture =
            QStringLiteral(KESTRAVA_PICTURES "/kestrava-folder-missing-box.png");
        bool saved = false;
        SaveBoxes(missing, boxPicture, saved);
        missing.show();
        QTRY_VERIFY_WITH_TIMEOUT(saved, kPatienceMs);
        QVERIFY(::chdir("/") == 0);
    }

    // A preview on a file system that may refuse to rename any folder (fusefat): the folder's
    // line says so instead of promising the rename.
    void renderPreviewThatMayBeRefused() {
        struct RefusingFolderRenames : kestrava::MemoryFileSystem {
            bool MayRefuseFolderRenames(int) override { return true; }
        } source;
        source.AddDirectory("01 - Сборник");
        source.AddFile("02 - Утро.mp3");
        source.AddFile("03 - Дождь.mp3");
        PreviewDialog preview;
        preview.Load(source, QByteArrayLiteral("/music"), std::vector<std::string_view>{"*.*"}, {});
        kestrava::testing::WaitUntilRead(preview);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QVERIFY(preview.grab().save(
            QStringLiteral(KESTRAVA_PICTURES "/kestrava-preview-may-be-refused.png")));
    }

    // Long texts: the count of a large library ("с подпапками"), and the preview of a tree whose
    // folders have long names that differ at their ends and whose lines have long reasons.
    void renderLongNames() {
        kestrava::testing::TempDirectory library;
        // 12546 files in 1887 folders, as a large library counts.
        for (int folder = 0; folder < 1886; ++folder) {
            const std::string name = "Album " + std::to_string(folder);
            library.AddDirectory(name);
            for (int track = 0; track < (folder < 1230 ? 7 : 6); ++track) {
                library.AddFile(name + "/0" + std::to_string(track) + " - Song.mp3");
            }
        }
        kestrava::testing::OpenWindow large(library.path());
        large.form.CheckBox3->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(large.form.Button1->isEnabled(), kPatienceMs);
        QCOMPARE(large.form.Label2->toolTip(), QStringLiteral("12546 файлов в 1887 папках"));
        QVERIFY(QTest::qWaitForWindowExposed(&large.form));
        QVERIFY(large.form.grab().save(PictureOf(QStringLiteral("kestrava-window-long-count"))));

        kestrava::testing::TempDirectory directory;
        const std::string album =
            "Очень длинное имя исполнителя - Полное собрание студийных записей (ремастеринг)/"
            "Диск с бонусами, демозаписями и редкостями";
        directory.AddDirectory(album.substr(0, album.find('/')));
        directory.AddDirectory(album);
        for (const char* disc : {"/CD1", "/CD2"}) {
            directory.AddDirectory(album + disc);
            for (const char* name :
                 {"/01 - Вступление к очень длинному концерту в зале консерватории.mp3",
                  "/02 - Who? Me: Live at the Royal Albert Hall <Remastered> \"Extended\".mp3",
                  "/03 - Вступление к очень длинному концерту в зале консерватории.mp3",
                  "/Вступление к очень длинному концерту в зале консерватории.mp3"}) {
                directory.AddFile(album + disc + name);
            }
        }
        kestrava::testing::OpenWindow window(directory.path());
        TForm1& form = window.form;
        form.CheckBox3->setChecked(true);
        form.CheckBox4->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(form.Button1->isEnabled(), kPatienceMs);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(SavePreview(form, PictureOf(QStringLiteral("kestrava-preview-long-names"))));
        QVERIFY(::chdir("/") == 0);
    }

    // Undo of a journal whose last line was cut short: the box says what it cannot tell.
    void renderUndoOfAJournalCutShort() {
        kestrava::testing::TempDirectory state;
        kestrava::testing::TempDirectory folder;
        folder.AddFile("01 - Утро.mp3");
        folder.AddFile("02 - Дождь.mp3");
        {
            kestrava::testing::OpenWindow window(folder.path(), state.path());
            window.PressStart();
        }
        const std::filesystem::path store = state.PathOf("kestrava");
        std::filesystem::path journal;
        for (const auto& entry : std::filesystem::directory_iterator(store)) {
            journal = entry.path();
        }
        std::string text;
        {
            std::ifstream in(journal, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Cut inside the fourth line, the second rename's.
        std::size_t fourth = 0;
        for (int line = 1; line < 4; ++line) {
            fourth = text.find('\n', fourth) + 1;
        }
        std::ofstream(journal, std::ios::binary | std::ios::trunc) << text.substr(0, fourth + 5);

        kestrava::testing::OpenWindow window(folder.path(), state.path());
        bool saved = false;
        window.form.SetBoxPresenter([&saved](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                if (QString(button->text()).remove('&') == QStringLiteral("Вернуть имена")) {
                    button->click();
                    return;
                }
            }
            box.show();
            if (QTest::qWaitForWindowExposed(&box)) {
                saved = box.grab().save(
                    QStringLiteral(KESTRAVA_PICTURES "/kestrava-undo-cut-short-box.png"));
            }
        });
        window.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.form, kPatienceMs));
        QTest::keyClick(&window.form, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(saved, kPatienceMs);
    }
};

QTEST_MAIN(WindowPicture)
#include "window_picture.moc"
