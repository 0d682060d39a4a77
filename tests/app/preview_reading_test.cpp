// The preview reads on a thread of its own: while a share holds its reads, the preview is on
// screen with the rows read so far and how many files are still being read, answers clicks and
// keys, and closes at once (its close button, Esc), dropping the reading; the window repaints,
// moves and closes meanwhile. Nothing here is timed: the reads stay held until the test lets
// them go.
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "forwarding_file_system.h"
#include "preview_dialog.h"
#include "preview_model.h"
#include "temp_directory.h"
#include "window_fixture.h"
#include "window_language.h"

using kestrava::testing::OpenWindow;
using kestrava::testing::TempDirectory;

namespace {

// The real file system, with the look-up of one name held until the test releases it, as a
// share that does not answer.
class HeldLookup : public kestrava::testing::ForwardingFileSystem {
public:
    explicit HeldLookup(std::string held) : held_(std::move(held)) {}
    ~HeldLookup() override { Release(); }

    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    // Look-ups of the held name waiting now.
    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    int Stat(int handle, const char* name, kestrava::FileIdentity& identity) override {
        if (name == held_) {
            std::unique_lock lock(mutex_);
            ++waiting_;
            changed_.wait(lock, [this] { return released_; });
            --waiting_;
        }
        return ForwardingFileSystem::Stat(handle, name, identity);
    }

private:
    const std::string held_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int waiting_ = 0;
};

// Lets the event loop run until `done` holds.
void Until(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Counts the paints a widget gets.
class Paints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

class PreviewReadingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallWindowLanguage(QLocale(QLocale::Russian)); }
    void cleanup() { QVERIFY(::chdir("/") == 0); }

    void windowAnswersWhileTheSharePlaysDead() {
        TempDirectory state;
        TempDirectory directory;
        directory.AddDirectory("A Album");
        directory.AddDirectory("B Album");
        for (const char* name : {"A Album/01 - a.mp3", "A Album/02 - b.mp3",
                                 "B Album/01 - held.mp3", "03 - root.mp3"}) {
            directory.AddFile(name);
        }
        HeldLookup share("01 - held.mp3");
        {
            OpenWindow window(directory.path(), state.path());
            TForm1& form = window.form;
            form.SetFileSystem(share);
            form.CheckBox3->setChecked(true);
            Until([&form] { return form.Button2->isEnabled(); });
            window.readPreview = false;

            // The first preview: "A Album" is read and shown, "B Album" held; a click chooses a
            // row, Space clears it, and the dialog's close button closes it.
            int previews = 0;
            window.onDialog = [&](QDialog& dialog) {
                auto& preview = dynamic_cast<PreviewDialog&>(dialog);
                preview.show();
                ++previews;
                Until(
                    [&] { return share.waiting() == previews && preview.model->rowCount() == 3; });
                QVERIFY(preview.reading());
                QVERIFY(preview.readingNote->isVisible());
                QCOMPARE(preview.readingNote->text(), QStringLiteral("Ещё читаются: 2 файла…"));
                QVERIFY(!preview.renameButton->isEnabled());
                QCOMPARE(preview.summary->text(),
                         QStringLiteral("Будут переименованы: 2 файла из 2."));

                if (previews == 1) {
                    QTableView* table = preview.table;
                    const QModelIndex first = preview.model->index(1, PreviewModel::CurrentName);
                    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                                      table->visualRect(first).center());
                    QCOMPARE(table->currentIndex().row(), 1);
                    QTest::keyClick(table, Qt::Key_Space);
                    QCOMPARE(preview.model->data(first, Qt::CheckStateRole),
                             QVariant(Qt::Unchecked));
                    QCOMPARE(preview.summary->text(),
                             QStringLiteral("Будут переименованы: 1 файл из 2."));
                    preview.close();
                } else {
                    QTest::keyClick(preview.table, Qt::Key_Escape);
                }
                QVERIFY(!preview.isVisible());
                QCOMPARE(preview.result(), int(QDialog::Rejected));
                QVERIFY(!preview.reading());
            };
            form.Button2->click();
            QCOMPARE(previews, 1);
            QCOMPARE(share.waiting(), 1);

            // The window, its preview gone and the reading still held, repaints and moves.
            Paints paints;
            form.installEventFilter(&paints);
            form.update();
            Until([&paints] { return paints.count > 0; });
            const QPoint place = form.pos() + QPoint(20, 10);
            form.move(place);
            QCoreApplication::processEvents();
            QCOMPARE(form.pos(), place);

            // The second preview is read afresh and closed with Esc.
            form.Button2->click();
            QCOMPARE(previews, 2);
            QCOMPARE(share.waiting(), 2);

            // Both readings still held: the window closes, and nothing was renamed.
            QVERIFY(form.close());
            QVERIFY(!form.isVisible());
            QCOMPARE(window.boxes.size(), std::size_t{0});
            QVERIFY(std::filesystem::exists(directory.PathOf("A Album/01 - a.mp3")));
            share.Release();
        }
        // The window waited for the readings it dropped before it went.
        QCOMPARE(share.waiting(), 0);
    }
};

QTEST_MAIN(PreviewReadingTest)
#include "preview_reading_test.moc"
