// A folder handed to the window from outside: named on the command line (`kestrava [FOLDER]`) or
// dropped on the window. Names are raw bytes, so a folder whose name is not UTF-8 opens too.
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <string>
#include <vector>

#include "Unit1.h"
#include "command_line.h"
#include "decoded_name.h"
#include "directory_list.h"
#include "gated_file_system.h"
#include "handed_folder.h"
#include "holding_progress_bar.h"
#include "temp_directory.h"
#include "volume_picker.h"
#include "window_fixture.h"
#include "window_language.h"
#include "without_privileges.h"

using kestrava::testing::OpenWindow;
using kestrava::testing::ShownBox;
using kestrava::testing::TempDirectory;

namespace {

// A folder in a name that is not UTF-8 ("Альбом" in Windows-1251).
const QByteArray kLegacyName("\xc0\xeb\xfc\xe1\xee\xec");

// A temporary directory holding two tracks at its top, and a folder "Album" and a folder in a
// legacy name, each with one track; the process works in it.
class Music {
public:
    Music() {
        top.AddFile("01 - Intro.mp3");
        top.AddFile("02 - Rain.mp3");
        top.AddFile("notes.txt");
        for (const std::string& name : {std::string("Album"), kLegacyName.toStdString()}) {
            top.AddDirectory(name);
            top.AddFile(name + "/01 - Song.mp3");
        }
        if (::chdir(top.path().c_str()) != 0) {
            qFatal("cannot enter %s", top.path().c_str());
        }
    }
    ~Music() { static_cast<void>(::chdir("/")); }

    QByteArray Path(const QByteArray& name = {}) const {
        const QByteArray root = QByteArray::fromStdString(top.path());
        return name.isEmpty() ? root : root + '/' + name;
    }
    // The address a file manager gives for `name`: its bytes percent-encoded.
    QUrl Url(const QByteArray& name) const {
        return QUrl::fromEncoded("file://" + Path(name).toPercentEncoding("/"));
    }

    TempDirectory top;
};

// Form1 opened on `folder` from the process's current directory, its boxes recorded instead of
// shown.
class HandedWindow : public OpenWindow {
public:
    explicit HandedWindow(const QByteArray& folder) : OpenWindow(".", {}, folder) {}

    // The mount point of the volume the picker shows.
    QByteArray Volume() const {
        const int index = form.DriveComboBox1->currentIndex();
        return index < 0 ? QByteArray() : form.DriveComboBox1->volumes()[index].mountPoint;
    }
    // The texts of the boxes shown.
    QStringList Texts() const {
        QStringList texts;
        for (const ShownBox& box : boxes) {
            texts << box.text;
        }
        return texts;
    }

    // Drags `urls` over the window and, where the window takes them, drops them; says whether
    // it took them.
    bool Drop(const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        const QPoint middle = form.rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(middle, enter.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
        return drop.isAccepted();
    }
};

}  // namespace

class HandedFolderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallWindowLanguage(QLocale(QLocale::Russian)); }

    void folderOfPath_data() {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("folder");  // below the temporary directory; "." for it
        QTest::addColumn<int>("error");
        QTest::newRow("absolute folder") << QByteArray("<top>/Album") << QByteArray("Album") << 0;
        QTest::newRow("relative folder") << QByteArray("Album") << QByteArray("Album") << 0;
        QTest::newRow("file stands for its folder")
            << QByteArray("Album/01 - Song.mp3") << QByteArray("Album") << 0;
        QTest::newRow("any file does") << QByteArray("notes.txt") << QByteArray(".") << 0;
        QTest::newRow("name not in UTF-8") << kLegacyName << kLegacyName << 0;
        QTest::newRow("missing") << QByteArray("Albun") << QByteArray("Albun") << ENOENT;
        QTest::newRow("below a file")
            << QByteArray("notes.txt/Album") << QByteArray("notes.txt/Album") << ENOTDIR;
        QTest::newRow("empty name") << QByteArray() << QByteArray() << ENOENT;
    }
    void folderOfPath() {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, folder);
        QFETCH(int, error);
        Music music;
        const HandedFolder handed = FolderOf(given.replace("<top>", music.Path()));
        const QByteArray expected =
            folder.isEmpty() ? QByteArray() : (folder == "." ? music.Path() : music.Path(folder));
        QCOMPARE(handed.folder, expected);
        QCOMPARE(handed.error, error);
    }

    // Root opens any folder; a user who may not read it is told so.
    void unreadableFolder() {
        Music music;
        music.top.AddDirectory("Locked");
        QCOMPARE(::chmod(music.top.path().c_str(), 0755), 0);
        QCOMPARE(::chmod(music.top.PathOf("Locked").c_str(), 0), 0);
        const std::string error = kestrava::testing::AnswerWithoutPrivileges(
            [&] { return std::to_string(FolderOf(music.Path("Locked")).error); });
        QCOMPARE(error, std::to_string(EACCES));
    }

    void windowOpensOnFolder_data() {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("folder");
        QTest::newRow("absolute folder") << QByteArray("<top>/Album") << QByteArray("Album");
        QTest::newRow("relative file in a folder not named in UTF-8")
            << kLegacyName + "/01 - Song.mp3" << kLegacyName;
    }
    void windowOpensOnFolder() {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, folder);
        Music music;
        HandedWindow window(given.replace("<top>", music.Path()));
        QCOMPARE(window.Directory(), music.Path(folder));
        QCOMPARE(window.Count(), QStringLiteral("1 файл"));
        QVERIFY(!window.Volume().isEmpty());
        QVERIFY(window.Directory().startsWith(window.Volume()));
        QVERIFY(window.boxes.empty());
    }

    void missingFolderIsNamedAndWindowOpensHere() {
        Music music;
        HandedWindow window("Albun");
        QCOMPARE(window.Directory(), music.Path());
        QCOMPARE(window.Count(), QStringLiteral("2 файла"));
        QCOMPARE(window.boxes.size(), std::size_t{1});
        QVERIFY2(window.Texts()[0].contains(QString::fromLatin1(music.Path("Albun"))),
                 qPrintable(window.Texts()[0]));
        QVERIFY2(window.Texts()[0].contains(SystemErrorText(ENOENT)),
                 qPrintable(window.Texts()[0]));
    }

    void noFolderOpensHereWithoutBox() {
        Music music;
        HandedWindow window({});
        QCOMPARE(window.Directory(), music.Path());
        QVERIFY(window.boxes.empty());
    }

    void drop_data() {
        QTest::addColumn<QList<QByteArray>>("dropped");  // names below the temporary directory
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QByteArray>("folder");  // where the window then is; "" for its start
        QTest::newRow("folder") << QList<QByteArray>{"Album"} << true << QByteArray("Album");
        QTest::newRow("audio file")
            << QList<QByteArray>{"Album/01 - Song.mp3"} << true << QByteArray("Album");
        QTest::newRow("two folders: the first")
            << QList<QByteArray>{kLegacyName, "Album"} << true << kLegacyName;
        QTest::newRow("web address, then a folder")
            << QList<QByteArray>{"https://kestrava.app/", "Album"} << true << QByteArray("Album");
        QTest::newRow("web address alone")
            << QList<QByteArray>{"https://kestrava.app/"} << false << QByteArray();
        QTest::newRow("file that is not audio")
            << QList<QByteArray>{"notes.txt"} << false << QByteArray();
        QTest::newRow("missing folder") << QList<QByteArray>{"Albun"} << false << QByteArray();
    }
    void drop() {
        QFETCH(QList<QByteArray>, dropped);
        QFETCH(bool, taken);
        QFETCH(QByteArray, folder);
        Music music;
        HandedWindow window({});
        window.form.ProgressBar1->setValue(40);
        QList<QUrl> urls;
        for (const QByteArray& name : dropped) {
            urls << (name.startsWith("https:") ? QUrl::fromEncoded(name) : music.Url(name));
        }
        QCOMPARE(window.Drop(urls), taken);
        QCOMPARE(window.Directory(), music.Path(folder));
        QCOMPARE(window.Count(), taken ? QStringLiteral("1 файл") : QStringLiteral("2 файла"));
        QCOMPARE(window.form.ProgressBar1->value(), taken ? 0 : 40);
    }

    // A run renames in the directory at hand: until it ends, a drop does not move the window.
    void dropDuringRunIsRefused() {
        Music music;
        HandedWindow window({});
        GatedFileSystem slow;
        window.form.SetFileSystem(slow);
        window.form.Button1->click();
        QTRY_COMPARE_WITH_TIMEOUT(slow.asked(), 1, kPatienceMs);
        QVERIFY(!window.Drop({music.Url("Album")}));
        slow.Allow(2);
        QTRY_VERIFY_WITH_TIMEOUT(!window.form.running(), kPatienceMs);
        QCOMPARE(window.Directory(), music.Path());
    }

    // What a file manager puts on the clipboard: a list of addresses, one per line.
    void dropOfAddressListKeepsBytes() {
        Music music;
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), music.Url(kLegacyName).toEncoded() + "\r\n");
        QCOMPARE(DroppedFolder(data.urls()), music.Path(kLegacyName));
    }

    // A screen reader tells what a drop does, as the window's own description.
    void dropIsDescribed() {
        Music music;
        HandedWindow window({});
        QAccessibleInterface* described = QAccessible::queryAccessibleInterface(&window.form);
        QVERIFY(described != nullptr);
        QCOMPARE(described->text(QAccessible::Description),
                 QStringLiteral("Папку можно перетащить на окно, и оно откроет её; аудиофайл "
                                "открывает свою папку"));
    }

    void commandLine_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<int>("exitStatus");  // -1: the window opens
        QTest::newRow("none") << QList<QByteArray>{} << QByteArray() << -1;
        QTest::newRow("folder") << QList<QByteArray>{"Album"} << QByteArray("Album") << -1;
        QTest::newRow("name not in UTF-8") << QList<QByteArray>{kLegacyName} << kLegacyName << -1;
        QTest::newRow("folder after --")
            << QList<QByteArray>{"--", "-Album"} << QByteArray("-Album") << -1;
        QTest::newRow("-- as the folder")
            << QList<QByteArray>{"--", "--"} << QByteArray("--") << -1;
        QTest::newRow("--version") << QList<QByteArray>{"--version", "Album"} << QByteArray() << 0;
        QTest::newRow("-h") << QList<QByteArray>{"-h"} << QByteArray() << 0;
        QTest::newRow("unknown option") << QList<QByteArray>{"--bogus"} << QByteArray() << 2;
        QTest::newRow("two folders")
            << QList<QByteArray>{"Album", kLegacyName} << QByteArray() << 2;
    }
    void commandLine() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, folder);
        QFETCH(int, exitStatus);
        arguments.prepend("kestrava");
        std::vector<const char*> argv;
        for (const QByteArray& argument : arguments) {
            argv.push_back(argument.constData());
        }
        const CommandLine line = ReadCommandLine(static_cast<int>(argv.size()), argv.data());
        QCOMPARE(line.folder, folder);
        QCOMPARE(line.exitStatus.value_or(-1), exitStatus);
    }
};

QTEST_MAIN(HandedFolderTest)
#include "handed_folder_test.moc"
