// The window's own controls and the closing box's wording, each on its own.
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "closing_message.h"
#include "directory_list.h"
#include "forwarding_file_system.h"
#include "holding_progress_bar.h"
#include "platform/memory_file_system.h"
#include "reason_text.h"
#include "run/batch_rename.h"
#include "temp_directory.h"
#include "volume_picker.h"

using kestrava::testing::TempDirectory;

namespace {

// The real file system, except that chosen directories fail to open or to be read to the end.
class FailingDirectories : public kestrava::testing::ForwardingFileSystem {
public:
    // Both maps are keyed by the exact path the list opens, so the tests fill them with
    // TempDirectory::PathOf. Paths in neither map behave as on the real file system.
    std::map<std::string, int> openErrors;  // path -> errno
    std::map<std::string, int> readErrors;  // path -> errno after the first entries

    // A planned fault returns before the real call, so no handle is opened and there is none to
    // close. After a real success the path is remembered, because ListEntriesWithKind gets only
    // the handle and has to find the fault by path.
    int OpenDirectory(const std::string& path, int& handle) override {
        if (const auto fault = openErrors.find(path); fault != openErrors.end()) {
            return fault->second;
        }
        const int error = real_.OpenDirectory(path, handle);
        if (error == 0) {
            paths_[handle] = path;
        }
        return error;
    }
    // Forgetting the path together with the handle keeps a later directory that gets the same
    // number from being taken for this one.
    void CloseDirectory(int handle) override {
        paths_.erase(handle);
        real_.CloseDirectory(handle);
    }
    int ListEntriesWithKind(int handle, const kestrava::KindedEntryVisitor& visit) override {
        const auto fault = readErrors.find(paths_[handle]);
        if (fault == readErrors.end()) {
            return real_.ListEntriesWithKind(handle, visit);
        }
        int seen = 0;  // ".", ".." and one more, as a read cut short
        // The real read runs to its end, but names after the third are dropped. "." and ".." use
        // up places in the count although they are not passed on.
        real_.ListEntriesWithKind(handle, [&](std::string_view name, kestrava::EntryKind kind) {
            if (seen++ < 3 && name != "." && name != "..") {
                visit(name, kind);
            }
        });
        // The error comes after some entries have been delivered, whatever the real read returned,
        // so the caller has to cope with a partial listing.
        return fault->second;
    }

private:
    std::map<int, std::string> paths_;
};

// Holds every row, those of the path included; the tests cut these off with
// mid(CurrentDirectoryRow() + 1) to look at the subdirectories alone.
QStringList LinesOf(const DirectoryList& list) {
    QStringList lines;
    for (int row = 0; row < list.count(); ++row) {
        lines << list.TextOfLine(row);
    }
    return lines;
}

}  // namespace

class ControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the position set on a range of 0 to 10, the new maximum, and the position
    // that must remain, which is the smaller of the two: 5 with maximum 2 gives 2, while 5 with
    // maximum 20 stays 5.
    void progressBarHoldsPosition_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("heldPosition");
        QTest::newRow("maximum drops below the position") << 5 << 2 << 2;
        QTest::newRow("maximum rises") << 5 << 20 << 5;
        QTest::newRow("maximum drops to zero") << 7 << 0 << 0;
        QTest::newRow("position at the new maximum") << 3 << 3 << 3;
    }
    void progressBarHoldsPosition() {
        QFETCH(int, position);
        QFETCH(int, maximum);
        QFETCH(int, heldPosition);
        HoldingProgressBar bar;
        bar.setRange(0, 10);
        bar.setValue(position);
        // A plain QProgressBar resets itself when its value falls outside a new range, so position
        // 5 would be lost on a maximum of 2. This call has to clamp the position instead.
        bar.SetMaximumHoldingPosition(maximum);
        QCOMPARE(bar.maximum(), maximum);
        QCOMPARE(bar.value(), heldPosition);
    }

    // A run whose last mask met nothing ends on the range 0..0; the bar must then look empty,
    // not show the busy indicator of a run still at work.
    void progressBarOfEmptyRangeLooksEmpty() {
        // Draws a bar at value 0 with the given maximum. Size, orientation and hidden text are
        // fixed, so two pictures can differ only through the maximum.
        const auto picture = [](int maximum) {
            HoldingProgressBar bar;
            bar.setOrientation(Qt::Vertical);
            bar.setTextVisible(false);
            bar.resize(17, 120);
            bar.setRange(0, maximum);
            bar.setValue(0);
            return bar.grab().toImage();
        };
        // A range of 0 to 1 at value 0 is an ordinary empty bar and serves as the reference for
        // the range 0 to 0.
        QCOMPARE(picture(0), picture(1));
    }

    void directoryListLines() {
        TempDirectory directory;
        // The names cover what sorting and showing must handle: mixed case, an accent, numbers of
        // different length, a hidden directory, and a byte that is not valid UTF-8.
        for (const char* name : {"b", "A", ".hidden", "c", "Ä", "Disc 10", "disc 2", "bad\xff"}) {
            directory.AddDirectory(name);
        }
        // Of the file and the two links, only the link to a directory may appear in the list; the
        // file and the dangling link must stay out, as must ".hidden".
        directory.AddFile("file.mp3");
        directory.AddSymlink("link to c", "c");
        directory.AddSymlink("dangling", "nowhere");
        DirectoryList list;
        QSignalSpy changes(&list, &DirectoryList::directoryChanged);
        QSignalSpy selections(&list, &DirectoryList::lineSelected);
        // The detour through "." and "A/.." leads back to the directory itself, so the list must
        // report the plain path and signal one change. Moving by code is not a selection, hence no
        // lineSelected.
        list.SetDirectory(QByteArray::fromStdString(directory.path() + "/./A/../"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(selections.count(), 0);
        QCOMPARE(list.directory(), QByteArray::fromStdString(directory.path()));

        const QStringList lines = LinesOf(list);
        // For a path such as /tmp/x the split gives "", "tmp" and "x". The empty first part stands
        // for the root line, so the current directory is on row 2, the size less one.
        const QStringList path = QString::fromStdString(directory.path()).split('/');
        const int current = list.CurrentDirectoryRow();
        QCOMPARE(current, path.size() - 1);
        QCOMPARE(lines.first(), QStringLiteral("/"));
        QCOMPARE(lines[current], path.last());
        // As a person reads them: case aside, numbers by value, accents next to their letter.
        QCOMPARE(lines.mid(current + 1), (QStringList{"A", "Ä", "b", QStringLiteral("bad\uFFFD"),
                                                      "c", "disc 2", "Disc 10", "link to c"}));
        // Lines show only the last part of a path, while DirectoryOfLine gives the whole path as
        // bytes. Row 1 is the first directory below the root.
        QCOMPARE(list.DirectoryOfLine(1), "/" + path[1].toUtf8());
        QCOMPARE(list.DirectoryOfLine(current + 1),
                 QByteArray::fromStdString(directory.PathOf("A")));

        // Moving to where the list is already, or to what is no directory, changes nothing.
        list.SetDirectory(list.directory());
        list.SetDirectory(QByteArray::fromStdString(directory.PathOf("file.mp3")));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(list.directory(), QByteArray::fromStdString(directory.path()));
    }

    // A directory that cannot be read says so in a greyed line that cannot be opened, instead
    // of looking empty; what was read before a read failed is still shown.
    void directoryListShowsUnreadableDirectory() {
        TempDirectory directory;
        for (const char* name : {"refused", "cut short", "cut short/x", "cut short/y"}) {
            directory.AddDirectory(name);
        }
        // Declared before the list, so it is still there while the list, which is given it by
        // reference, is destroyed.
        FailingDirectories fs;
        fs.openErrors[directory.PathOf("refused")] = EACCES;
        fs.readErrors[directory.PathOf("cut short")] = EIO;
        DirectoryList list;
        // Has to come before SetDirectory, or the first read would go to a file system without the
        // planned faults.
        list.SetFileSystem(fs);
        QSignalSpy changes(&list, &DirectoryList::directoryChanged);

        list.SetDirectory(QByteArray::fromStdString(directory.PathOf("refused")));
        // The list moves to the directory although it cannot be opened, so the change is signalled
        // as for any other.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(list.readError(), EACCES);
        const int current = list.CurrentDirectoryRow();
        // Rows 0 to current hold the path, which makes current + 1 rows, and the error line is one
        // more.
        QCOMPARE(list.count(), current + 2);
        const QModelIndex errorLine = list.model()->index(current + 1, 0);
        QCOMPARE(list.TextOfLine(current + 1),
                 QStringLiteral("(не удалось прочитать: %1)").arg(std::strerror(EACCES)));
        QVERIFY(errorLine.data(Qt::ToolTipRole)
                    .toString()
                    .contains(QString::fromStdString(directory.PathOf("refused"))));
        QVERIFY(!(errorLine.flags() & Qt::ItemIsEnabled));
        // The row is disabled, but OpenLine can be called by code as well; the unchanged signal
        // count shows that it refuses the line.
        list.OpenLine(current + 1);
        QCOMPARE(changes.count(), 1);

        list.SetDirectory(QByteArray::fromStdString(directory.PathOf("cut short")));
        QCOMPARE(list.readError(), EIO);
        const QStringList lines = LinesOf(list).mid(list.CurrentDirectoryRow() + 1);
        // One subdirectory and the error line. Which of the two subdirectories is read first is up
        // to the file system, so either name is accepted.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.first() == "x" || lines.first() == "y", qPrintable(lines.join('|')));
        QVERIFY(lines.last().startsWith(QStringLiteral("(не удалось прочитать: ")));

        // Readable again: the line goes.
        fs.readErrors.clear();
        // The directory stays the same, so the list has to be told to read again. Both names are
        // now back, in sorted order.
        list.Rebuild();
        QCOMPARE(list.readError(), 0);
        QCOMPARE(LinesOf(list).mid(list.CurrentDirectoryRow() + 1), (QStringList{"x", "y"}));
    }

    // A directory removed under the list (or its volume unmounted) leaves the list on its
    // nearest existing parent, once the list looks again.
    void directoryListLeavesVanishedDirectory() {
        TempDirectory directory;
        directory.AddDirectory("a");
        directory.AddDirectory("a/b");
        directory.AddDirectory("a/b/c");
        DirectoryList list;
        list.SetDirectory(QByteArray::fromStdString(directory.PathOf("a/b/c")));
        // The spies are attached after the first SetDirectory, so they count only what Revisit
        // causes.
        QSignalSpy changes(&list, &DirectoryList::directoryChanged);
        QSignalSpy gone(&list, &DirectoryList::directoryGone);

        list.Revisit();  // still there: nothing happens
        QCOMPARE(changes.count(), 0);
        // Takes "c" away with its parent, so the nearest directory left is "a", two levels up, and
        // the list has to climb more than one step.
        std::filesystem::remove_all(directory.PathOf("a/b"));
        list.Revisit();
        QCOMPARE(list.directory(), QByteArray::fromStdString(directory.PathOf("a")));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(gone.count(), 1);
        // The signal carries the directory that was lost, not the one the list now shows.
        QCOMPARE(gone.first().first().toByteArray(),
                 QByteArray::fromStdString(directory.PathOf("a/b/c")));
        QCOMPARE(list.readError(), 0);
        // "a" has no subdirectories left, so its own line is the last one.
        QCOMPARE(list.count(), list.CurrentDirectoryRow() + 1);
    }

    void volumeListFollowsMounts() {
        std::vector<Volume> mounted = {{"/", "/"}, {"/media/u/STICK", "/media/u/STICK (STICK)"}};
        VolumePicker picker;
        // The lambda holds mounted by reference, so assigning to it below acts like a mount and an
        // unmount between two openings of the popup.
        picker.SetVolumeSource([&mounted] { return mounted; });
        picker.showPopup();
        QCOMPARE(picker.count(), 2);
        QCOMPARE(picker.itemText(1), QStringLiteral("/media/u/STICK (STICK)"));
        picker.hidePopup();

        mounted = {{"/", "/"}, {"/mnt/share", "/mnt/share"}};
        // The count is 2 both times, so only the text of the second item shows that the old list
        // was replaced rather than kept.
        picker.showPopup();
        QCOMPARE(picker.count(), 2);
        QCOMPARE(picker.itemText(1), QStringLiteral("/mnt/share"));
        picker.hidePopup();
    }

    void directoryListOfRootHasOneLine() {
        DirectoryList list;
        list.SetDirectory("/");
        QCOMPARE(list.CurrentDirectoryRow(), 0);
        QCOMPARE(list.TextOfLine(0), QStringLiteral("/"));
        QCOMPARE(list.DirectoryOfLine(0), QByteArray("/"));
        // Below its single path line the list still shows what it read from the real root
        // directory.
        QVERIFY(list.count() > 1);
    }

    // Neither column decides alone: tmpfs is offered at /tmp but not at /run/user/1000, and
    // overlay is offered as the root. "/running" guards against comparing "/run" as a bare prefix
    // instead of a whole path component.
    void userVolumes_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("mountPoint");
        QTest::addColumn<bool>("offered");
        QTest::newRow("root") << QByteArray("ext4") << QByteArray("/") << true;
        QTest::newRow("container root") << QByteArray("overlay") << QByteArray("/") << true;
        QTest::newRow("usb stick") << QByteArray("vfat") << QByteArray("/media/u/MUSIC") << true;
        QTest::newRow("tmp in memory") << QByteArray("tmpfs") << QByteArray("/tmp") << true;
        QTest::newRow("name that starts like /run")
            << QByteArray("ext4") << QByteArray("/running") << true;
        QTest::newRow("proc") << QByteArray("proc") << QByteArray("/proc") << false;
        QTest::newRow("sysfs") << QByteArray("sysfs") << QByteArray("/sys") << false;
        QTest::newRow("cgroup") << QByteArray("cgroup2") << QByteArray("/sys/fs/cgroup") << false;
        QTest::newRow("devpts") << QByteArray("devpts") << QByteArray("/dev/pts") << false;
        QTest::newRow("user runtime")
            << QByteArray("tmpfs") << QByteArray("/run/user/1000") << false;
        QTest::newRow("snap") << QByteArray("squashfs") << QByteArray("/snap/core/1") << false;
    }
    void userVolumes() {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, mountPoint);
        QFETCH(bool, offered);
        QCOMPARE(IsUserVolume(type, mountPoint), offered);
    }

    // Reads the mounts of the machine the test runs on, so it checks only what must hold anywhere:
    // at least one volume, real directories, labels that begin with the mount point, and order by
    // mount point.
    void mountedVolumesAreDirectories() {
        const std::vector<Volume> volumes = MountedUserVolumes();
        QVERIFY(!volumes.empty());
        for (const Volume& volume : volumes) {
            QVERIFY2(std::filesystem::is_directory(volume.mountPoint.toStdString()),
                     volume.mountPoint.constData());
            QVERIFY(volume.label.startsWith(QFile::decodeName(volume.mountPoint)));
        }
        QVERIFY(std::is_sorted(volumes.begin(), volumes.end(),
                               [](auto& a, auto& b) { return a.mountPoint < b.mountPoint; }));
    }

    void closingMessage_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        // "01 a.mp3" becomes "a.mp3" and "b.mp3" needs no change; neither counts as refused, so
        // the message has no numbers.
        QTest::newRow("all renamed or clean")
            << QStringList{"01 a.mp3", "b.mp3"} << int(QMessageBox::Information) << "Готово!!!";
        QTest::newRow("nothing to do")
            << QStringList{} << int(QMessageBox::Information) << "Готово!!!";
        // "01 a.mp3" and "02 a.mp3" both lead to "a.mp3", so one of them is refused; with "03
        // b.mp3" that makes 2 renamed and 1 not.
        QTest::newRow("one refused")
            << QStringList{"01 a.mp3", "02 a.mp3", "03 b.mp3"} << int(QMessageBox::Warning)
            << "Готово!!!\nПереименовано: 2, не переименовано: 1.";
        // Without its number "01.mp3" would be ".mp3", a hidden file, so it keeps its name and
        // only "02 b.mp3" is renamed.
        QTest::newRow("would become hidden")
            << QStringList{"01.mp3", "02 b.mp3"} << int(QMessageBox::Warning)
            << "Готово!!!\nПереименовано: 1, не переименовано: 1.";
    }
    void closingMessage() {
        QFETCH(QStringList, names);
        QFETCH(int, icon);
        QFETCH(QString, text);
        // The run works on files in memory, so the real code of RenameBatch produces the report
        // without touching the disk.
        kestrava::MemoryFileSystem fs;
        for (const QString& name : names) {
            fs.AddFile(name.toStdString());
        }
        kestrava::RunObserver silent;
        const std::string_view masks[] = {"*.mp3"};
        const kestrava::RunReport report = kestrava::RenameBatch(fs, "/", masks, {}, silent);
        const ClosingMessage message = DescribeRun(report, "/");
        QCOMPARE(int(message.icon), icon);
        QCOMPARE(message.text, text);
        // Details are given exactly when something failed, so a successful run, even over an empty
        // directory, has none.
        QCOMPARE(message.details.isEmpty(), report.succeeded());
    }

    void closingMessageForUnreadableDirectory() {
        kestrava::RunObserver silent;
        const std::string_view masks[] = {"*.mp3"};
        const kestrava::RunReport report = kestrava::RenameBatch(
            kestrava::SystemFileSystem(), "/no/such/directory/", masks, {}, silent);
        const ClosingMessage message = DescribeRun(report, "/no/such/directory");
        QCOMPARE(message.icon, QMessageBox::Warning);
        // Only the beginning is compared, because the system's own error text follows. The path
        // shown is the one passed to DescribeRun, without the trailing slash given to RenameBatch.
        QVERIFY2(message.text.startsWith(QStringLiteral("Готово!!!\nНе удалось прочитать папку "
                                                        "/no/such/directory: ")),
                 qPrintable(message.text));
    }

    void closingMessageSaysWhatWasLeftOutAndNotReached() {
        kestrava::MemoryFileSystem fs;
        for (const char* name : {"01 a.mp3", "02 b.mp3", "03 c.mp3"}) {
            fs.AddFile(name);
        }
        // Stops before the third entry; the first is left out by choice.
        struct StopAtThird : kestrava::RunObserver {
            int questions = 0;
            // Answers no twice and yes to the third question, so one entry is left out, one is
            // renamed and one is not reached, the three numbers in the message below.
            bool StopRequested() override { return ++questions == 3; }
        } observer;
        const std::string_view masks[] = {"*.mp3"};
        const kestrava::RunReport report =
            kestrava::RenameBatch(fs, "/", masks, {.leftOut = {"01 a.mp3"}}, observer);
        const ClosingMessage message = DescribeRun(report, "/");
        // A stop and a choice to leave a file out are not failures, so the box does not warn.
        QCOMPARE(message.icon, QMessageBox::Information);
        QCOMPARE(message.text,
                 QStringLiteral("Остановлено.\nПереименовано: 1, не переименовано: 0.\n"
                                "Оставлено по выбору: 1.\n"
                                "Не дошла очередь: 1."));
        kestrava::EntryReport leftOut = report[0];
        QCOMPARE(DescribeReason(leftOut), QStringLiteral("оставлено по выбору"));
        // Entries the run did not reach are in the report too, so index 2 is valid after the stop
        // and tells its own reason.
        QVERIFY(DescribeReason(report[2]).startsWith(QStringLiteral("не дошла очередь")));
        // Built by hand, as the file system in memory is not asked to fail here. The last field is
        // the errno, whose symbolic name has to appear in the text.
        const kestrava::EntryReport failed{"01 a.mp3", "a.mp3", kestrava::Outcome::NotRenamed,
                                           kestrava::Reason::SystemError, EACCES};
        QVERIFY2(DescribeReason(failed).contains(QStringLiteral("EACCES")),
                 qPrintable(DescribeReason(failed)));
    }

    void closingMessageListsAtMostAThousand() {
        // Filled directly, without a run, since only the wording of a long report matters here.
        kestrava::RunReport report;
        for (int i = 0; i < 1002; ++i) {
            const std::string name = std::to_string(i) + " x.mp3";
            report.Add(name, "x.mp3", kestrava::Outcome::NotRenamed, kestrava::Reason::TargetExists,
                       0);
        }
        const QStringList lines = DescribeRun(report, "/").details.split('\n');
        // A thousand entries are listed and one more line sums up the rest: 1002 less 1000 leaves
        // the 2 in the last line. A newline at the end would add an empty line and break this
        // count.
        QCOMPARE(lines.size(), 1001);
        QVERIFY(lines.first().startsWith(QStringLiteral("0 x.mp3 → x.mp3: ")));
        QCOMPARE(lines.last(), QStringLiteral("… и ещё 2"));
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
