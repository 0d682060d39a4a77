// Renders the window, opened on a small folder of tracks, and the closing box of a run with a
// refused rename, to PNG files in the build directory so a person can look at them.
#include <unistd.h>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "Unit1.h"
#include "directory_list.h"
#include "holding_progress_bar.h"
#include "link_label.h"
#include "temp_directory.h"

class WindowPicture : public QObject {
    Q_OBJECT

private slots:
    void renderWindow() {
        kestrava::testing::TempDirectory directory;
        for (const char* name : {"01 - Intro.mp3", "02 - Morning.mp3", "03_Rain%20Song.mp3"}) {
            directory.AddFile(name);
        }
        for (const char* name : {"Demos", "Live 1999", "Бонус"}) {
            directory.AddDirectory(name);
        }
        QVERIFY(::chdir(directory.path().c_str()) == 0);
        TForm1 form;
        form.ProgressBar1->setValue(40);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage picture = form.grab().toImage();
        QCOMPARE(picture.size() / picture.devicePixelRatio(), QSize(286, 371));
        QVERIFY(picture.save(QStringLiteral(KESTRAVA_PICTURES "/kestrava-window.png")));
        qInfo("pictures in %s", KESTRAVA_PICTURES);

        // Where Tab has gone shows on the link too, which a label would not draw by itself.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.focusWidget(), Qt::Key_Backtab);
        QVERIFY(form.Label1->hasFocus());
        QVERIFY(
            form.grab().save(QStringLiteral(KESTRAVA_PICTURES "/kestrava-window-link-focus.png")));

        directory.AddFile("04 - Intro.mp3");
        bool saved = false;
        form.SetBoxPresenter([&saved](QMessageBox& box) {
            box.show();
            if (QTest::qWaitForWindowExposed(&box)) {
                saved =
                    box.grab().save(QStringLiteral(KESTRAVA_PICTURES "/kestrava-closing-box.png"));
            }
        });
        form.Button1->click();
        QVERIFY(saved);
        QVERIFY(::chdir("/") == 0);
    }
};

QTEST_MAIN(WindowPicture)
#include "window_picture.moc"
