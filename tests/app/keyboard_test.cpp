// The whole job without a mouse: key events only, sent where the keyboard focus is, on the real
// window in a temporary directory (offscreen platform).
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "Unit1.h"
#include "directory_list.h"
#include "link_label.h"
#include "temp_directory.h"
#include "url_catcher.h"
#include "volume_picker.h"
#include "window_fixture.h"
#include "window_language.h"
#include "window_settings.h"

using kestrava::testing::OpenWindow;
using kestrava::testing::TempDirectory;

namespace {

// Presses a key where the keyboard focus is, as a keyboard would.
void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus != nullptr, "nothing has the keyboard focus");
    QTest::keyClick(focus, key, modifiers);
}

// Form1, shown and active, opened in a directory; each closing box is answered with a key.
class KeyboardWindow {
public:
    explicit KeyboardWindow(const std::string& directory) : window(directory) {
        form.SetBoxPresenter([this](QMessageBox& box) { Answer(box); });
        form.activateWindow();
    }

    // The key that answers the next closing box.
    Qt::Key answer = Qt::Key_Return;
    // How each box went: its text, and whether the key closed it.
    QStringList texts;
    int closedByKey = 0;
    OpenWindow window;
    TForm1& form = window.form;

private:
    // The box runs modally, as for a person; the key reaches whatever in it has the focus. A box
    // that ignores the key is closed after a while so that the test fails instead of hanging.
    void Answer(QMessageBox& box) {
        bool timedOut = false;
        QTimer::singleShot(0, &box, [&box, this] {
            QWidget* focus = box.focusWidget() != nullptr ? box.focusWidget() : &box;
            QTest::keyClick(focus, answer);
        });
        QTimer::singleShot(5000, &box, [&box, &timedOut] {
            timedOut = true;
            box.done(QMessageBox::Cancel);
        });
        box.exec();
        texts << box.text();
        closedByKey += timedOut ? 0 : 1;
    }
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Russian, as the program shows by default.
    void initTestCase() { InstallWindowLanguage(QLocale(QLocale::Russian)); }
    void cleanup() { QVERIFY(::chdir("/") == 0); }

    // Tab walks the controls top to bottom, then the link, and comes round again; every control
    // that takes the focus is on the way.
    void tabReachesEveryControlInOrder() {
        TempDirectory directory;
        directory.AddFile("01 - Intro.mp3");
        KeyboardWindow window(directory.path());
        TForm1& form = window.form;
        QVERIFY(QTest::qWaitForWindowActive(&form, kPatienceMs));
        const QList<QWidget*> expected{
            form.DriveComboBox1, form.DirectoryListBox1, form.Button1,   form.ComboBox1,
            form.CheckBox3,      form.CheckBox1,         form.CheckBox2, form.CheckBox4,
            form.PadNumbersBox,  form.Button2,           form.Label1};
        QCOMPARE(QApplication::focusWidget(), form.DriveComboBox1);

        QList<QWidget*> visited{QApplication::focusWidget()};
        for (int step = 1; step < expected.size(); ++step) {
            Press(Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, expected);
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.DriveComboBox1);
        Press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form.Label1);

        for (QWidget* widget : form.findChildren<QWidget*>()) {
            const bool takesTab = (widget->focusPolicy() & Qt::TabFocus) != 0 &&
                                  widget->isEnabled() && widget->isVisibleTo(&form) &&
                                  widget->focusProxy() == nullptr;
            if (takesTab && widget->parentWidget() != nullptr &&
                !expected.contains(widget->parentWidget())) {
                QVERIFY2(expected.contains(widget),
                         qPrintable(widget->objectName() + " takes the focus but Tab "
                                                           "never reaches it"));
            }
        }
    }

    // Open a directory line, choose the type, tick the options, start, answer the box: keys only.
    void wholeJobWithKeysOnly() {
        TempDirectory directory;
        directory.AddDirectory("Album");
        directory.AddFile("Album/01 - Intro.mp3");
        directory.AddFile("Album/02_Rain%20Song.ogg");
        directory.AddFile("Album/notes.txt");
        KeyboardWindow window(directory.path());
        TForm1& form = window.form;
        QVERIFY(QTest::qWaitForWindowActive(&form, kPatienceMs));
        QVERIFY2(!form.Button1->isEnabled(), "no mp3 here: nothing to start");

        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.DirectoryListBox1);
        Press(Qt::Key_Down);
        QCOMPARE(form.DirectoryListBox1->TextOfLine(form.DirectoryListBox1->currentRow()),
                 QStringLiteral("Album"));
        Press(Qt::Key_Return);
        QCOMPARE(form.DirectoryListBox1->directory(),
                 QByteArray::fromStdString(directory.PathOf("Album")));
        QCOMPARE(form.Label2->text(), QStringLiteral("1 файл"));

        // The start button comes next, then the type list, opened with Alt+Down.
        Press(Qt::Key_Tab);
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.ComboBox1);
        Press(Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* types = form.ComboBox1->view();
        QTRY_VERIFY_WITH_TIMEOUT(types->isVisible(), kPatienceMs);
        QCOMPARE(QApplication::focusWidget(), types);
        for (int step = 0; step < 3; ++step) {
            Press(Qt::Key_Down);
        }
        Press(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!types->isVisible(), kPatienceMs);
        QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("все аудио"));
        QCOMPARE(form.Label2->text(), QStringLiteral("2 файла"));

        // "с подпапками" stays off: this directory alone.
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.CheckBox3);
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.CheckBox1);
        Press(Qt::Key_Space);
        QVERIFY(form.CheckBox1->isChecked());
        Press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.CheckBox2);
        Press(Qt::Key_Space);
        QVERIFY(form.CheckBox2->isChecked());

        // Back to the start button; Space presses it, Enter answers the box.
        for (int step = 0; step < 4; ++step) {
            Press(Qt::Key_Backtab);
        }
        QCOMPARE(QApplication::focusWidget(), form.Button1);
        Press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(window.texts, QStringList{QStringLiteral("Готово!!!")},
                                  kPatienceMs);
        QCOMPARE(window.closedByKey, 1);
        QStringList names =
            QDir(QString::fromStdString(directory.PathOf("Album"))).entryList(QDir::Files);
        names.sort();
        QCOMPARE(names, (QStringList{"Intro.mp3", "Rain Song.ogg", "notes.txt"}));

        // The same box answers Esc; the focus is back on the button for another run.
        // With no window manager here, the window is given the activation back by hand.
        QCOMPARE(form.focusWidget(), form.Button1);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form, kPatienceMs));
        QCOMPARE(QApplication::focusWidget(), form.Button1);
        window.answer = Qt::Key_Escape;
        Press(Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(window.texts.size(), 2, kPatienceMs);
        QCOMPARE(window.closedByKey, 2);
    }

    // The link answers Enter as it answers a click.
    void linkOpensWithEnter() {
        TempDirectory directory;
        KeyboardWindow window(directory.path());
        TForm1& form = window.form;
        QVERIFY(QTest::qWaitForWindowActive(&form, kPatienceMs));
        Press(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), form.Label1);
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        Press(Qt::Key_Return);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(catcher.opened,
                 QList<QUrl>{QUrl(QStringLiteral("https://") +
                                  QString::fromUtf8(kestrava::settings::kWebAddress))});
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
